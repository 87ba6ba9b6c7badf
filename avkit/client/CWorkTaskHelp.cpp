#include "avkit/client/CWorkTaskHelp.h"

#include <mutex>

#include "avkit/XPlatform/xputil/xptask.h"

namespace {

// The two process-wide threads: made with new and never destroyed, since
// queued calls and timers may still reach them while the process exits.
CXPTaskIO* sharedWorkTask(uint32_t kind) {
  static std::mutex lock;
  static CXPTaskIO* tasks[2] = {nullptr, nullptr};
  const uint32_t slot = kind == kWorkTaskNetwork ? 1 : 0;
  std::lock_guard<std::mutex> guard(lock);
  if (!tasks[slot]) {
    tasks[slot] = new CXPTaskIO(slot == 1 ? kXPTaskNetwork : kXPTaskDefault);
    tasks[slot]->Start();
  }
  return tasks[slot];
}

}  // namespace

CWorkTaskHelp::CWorkTaskHelp(uint32_t kind) : m_pTask(sharedWorkTask(kind)) { m_pTask->AddRef(); }

CWorkTaskHelp::~CWorkTaskHelp() { m_pTask->Release(); }

uint64_t CWorkTaskHelp::GetThreadId() const { return m_pTask->LoopThreadId(); }

bool CWorkTaskHelp::IsWorkThread() const { return m_pTask->IsLoopThread(); }
