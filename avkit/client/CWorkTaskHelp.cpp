#include "avkit/client/CWorkTaskHelp.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xptask.h"

namespace cworktaskhelp_detail {

// One kind's threads. The count changes under the lock, so that the user
// that moves it from 0 to 1 has stored the new thread before any later
// user reads it, and a stopped thread is never handed out.
struct Slot {
  std::mutex lock;
  std::atomic<int32_t> users{0};
  // The pool's reference to the kind's latest thread; once stopped it stays
  // until the next first user replaces it.
  CXPTaskIO* thread = nullptr;
  // Replaced threads that were still running their last calls (stopped by
  // a user on their own thread); each is let go once it has ended, never
  // on its own thread.
  std::vector<CXPTaskIO*> retired;
};

struct Pool {
  Slot slots[2];
  std::atomic<CWorkTaskHelp::ThreadFactory> factory{nullptr};
};

// Made once and never destroyed: task threads may still reach it while the
// process exits.
Pool& pool() {
  static Pool* shared = new Pool();
  return *shared;
}

bool knownKind(int32_t kind) { return kind == kWorkTaskDefault || kind == kWorkTaskNetwork; }

// Under the slot's lock: moves the retired threads that have ended to `out`.
void takeEnded(Slot& slot, std::vector<CXPTaskIO*>& out) {
  auto keep = slot.retired.begin();
  for (CXPTaskIO* thread : slot.retired) {
    if (thread->HasEnded()) out.push_back(thread);
    else *keep++ = thread;
  }
  slot.retired.erase(keep, slot.retired.end());
}

// Outside every lock: a thread's last release runs its destructor, which
// frees the calls still queued there and with them any object.
void releaseAll(const std::vector<CXPTaskIO*>& threads) {
  for (CXPTaskIO* thread : threads) thread->Release();
}

// A thread of `kind` with a reference for the caller, or null.
CXPTaskIO* acquire(int32_t kind) {
  if (!knownKind(kind)) return nullptr;
  Slot& slot = pool().slots[kind];
  std::vector<CXPTaskIO*> drop;
  CXPTaskIO* held = nullptr;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.users.load() == 0) {
      const XPTaskParams& params = kind == kWorkTaskNetwork ? kXPTaskNetwork : kXPTaskDefault;
      const CWorkTaskHelp::ThreadFactory factory = pool().factory.load();
      CXPTaskIO* fresh = factory ? factory(params) : new CXPTaskIO(params);
      if (fresh && fresh->Start() == 1) {
        if (CXPTaskIO* old = slot.thread) {
          if (old->HasEnded()) drop.push_back(old);
          else slot.retired.push_back(old);
        }
        slot.thread = fresh;
        slot.users.fetch_add(1);
      } else if (fresh) {
        drop.push_back(fresh);
      }
    } else {
      slot.users.fetch_add(1);
    }
    if (slot.users.load() != 0) {
      held = slot.thread;
      held->AddRef();
    }
    takeEnded(slot, drop);
  }
  releaseAll(drop);
  return held;
}

// Drops the user of `kind` that holds `thread` (and its reference).
void release(int32_t kind, CXPTaskIO* thread) {
  Slot& slot = pool().slots[kind];
  std::vector<CXPTaskIO*> drop;
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    last = slot.users.fetch_sub(1) == 1;
    takeEnded(slot, drop);
  }
  if (last) {
    thread->Finish();
    // A task thread does not wait: the thread may be running a call that
    // waits for it in turn. It lets the thread go instead, which then ends
    // without anyone joining it.
    if (!xptask_current()) thread->WaitEnded();
    else thread->LetGo();
  }
  // Never the last reference while the thread runs its loop: the pool
  // keeps one until it has ended.
  thread->Release();
  releaseAll(drop);
}

}  // namespace cworktaskhelp_detail

CWorkTaskHelp::CWorkTaskHelp(int32_t kind) : m_pTask(cworktaskhelp_detail::acquire(kind)), m_kind(kind) {}

CWorkTaskHelp::~CWorkTaskHelp() {
  if (m_pTask) cworktaskhelp_detail::release(m_kind, m_pTask);
  m_pTask = nullptr;
}

uint64_t CWorkTaskHelp::GetThreadId() const { return m_pTask ? m_pTask->LoopThreadId() : 0; }

bool CWorkTaskHelp::IsWorkThread() const { return m_pTask && m_pTask->IsLoopThread(); }

int32_t CWorkTaskHelp::UserCount(int32_t kind) {
  if (!cworktaskhelp_detail::knownKind(kind)) return 0;
  return cworktaskhelp_detail::pool().slots[kind].users.load();
}

void CWorkTaskHelp::SetThreadFactoryForTesting(ThreadFactory factory) {
  cworktaskhelp_detail::pool().factory.store(factory);
}
