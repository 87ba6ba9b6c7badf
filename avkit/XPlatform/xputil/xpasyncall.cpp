#include "avkit/XPlatform/xputil/xpasyncall.h"

#include <memory>

#include "avkit/XPlatform/xputil/xplog.h"
#include "platform/MainLoop.h"

int32_t CAsynCallProxy::Trampoline(CAsynCallArg* arg) {
  if (!arg) return 0;
  if (m_pOwner) arg->Invoke();
  arg->DeleteRecord();
  return 0;
}

void MainThreadHelpiOS::postTask(tagXPTaskCall* call) {
  // The main loop owns the copy until it runs; work the loop drops is
  // destroyed unrun, which releases the call's holder and argument.
  std::shared_ptr<tagXPTaskCall> owned(call);
  CScopePtr<MainThreadHelpiOS> self(this);
  plat::MainLoop::main().post([self, owned]() mutable {
    (void)self;
    processTask(owned.get());
    owned.reset();
  });
}

void MainThreadHelpiOS::processTask(tagXPTaskCall* call) {
  if (call) call->Run();
}

CMainThreadHelp::~CMainThreadHelp() {
  if (MainThreadHelpiOS* help = m_pHelp.exchange(nullptr)) help->Release();
}

int32_t CMainThreadHelp::Init() {
  if (m_pHelp.load(std::memory_order_acquire)) return 1;
  // The main thread is the one plat::MainLoop::main() is bound to: only
  // there can its id be read.
  if (!plat::isMainThread()) {
    xplog_print(XPLOG_ERROR, "MainThreadHelp", __LINE__,
                "CMainThreadHelp::Init called off the main thread, ThreadId[%llu]",
                static_cast<unsigned long long>(xpthread_selfid()));
    return 0;
  }
  m_mainThreadId.store(xpthread_selfid(), std::memory_order_release);
  m_pHelp.store(new MainThreadHelpiOS(), std::memory_order_release);
  return 1;
}

int32_t CMainThreadHelp::PostTask(const tagXPTaskCall* call) {
  MainThreadHelpiOS* help = m_pHelp.load(std::memory_order_acquire);
  if (!help || !call) return 0;
  help->postTask(new tagXPTaskCall(*call));
  return 1;
}

IMainThreadHelp* GetMainThreadHelp() {
  static CMainThreadHelp* help = new CMainThreadHelp();
  return help;
}

namespace xpasyncall_detail {

bool onOwnThread(CXPTaskBase* task) {
  if (task) return task->IsLoopThread();
  const uint64_t main = GetMainThreadHelp()->GetMainThreadId();
  return main != 0 && main == xpthread_selfid();
}

bool handOver(CXPTaskBase* task, const tagXPTaskCall& call, int64_t delayMs) {
  if (!task) return delayMs < 0 && GetMainThreadHelp()->PostTask(&call) != 0;
  if (delayMs < 0) return task->PushTask(&call) != 0;
  return task->PushDelayTask(&call, static_cast<uint64_t>(delayMs), 0) != 0;
}

}  // namespace xpasyncall_detail
