#include "avkit/client/HVXUILoopProxy.h"

#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/MainLoop.h"

namespace HVXBase {

void UILoopProxyiOSImpl::postTask(TaskMsg* msg) {
  // The main loop owns the record until it runs; a loop that drops its
  // queue unrun frees it, releasing the bind state.
  std::shared_ptr<TaskMsg> owned(msg);
  plat::MainLoop::main().post([owned]() mutable {
    processTask(owned.get());
    owned.reset();
  });
}

void UILoopProxyiOSImpl::processTask(TaskMsg* msg) {
  if (!msg) return;
  msg->closure.Run();
  // The record's reference to the bind state goes now, not when the
  // record is freed: the bound arguments die right after the run.
  msg->closure.Reset();
}

UILoopProxyiOS::UILoopProxyiOS()
    : main_thread_id_(xpthread_selfid()), impl_(std::make_shared<UILoopProxyiOSImpl>()) {}

void UILoopProxyiOS::PostTask(const Location& from, const Closure& task) {
  auto* msg = new TaskMsg();
  msg->location = from;
  msg->closure = task;
  impl_->postTask(msg);
}

UILoopProxy* GetUILoopProxy() {
  // Made once and never destroyed: threads that are never joined may post
  // while the process exits.
  static UILoopProxy* const proxy = [] {
    auto* made = new UILoopProxyiOS();
    made->AddRef();
    return made;
  }();
  return proxy;
}

bool IsMainThread() { return xpthread_selfid() == GetUILoopProxy()->MainThreadId(); }

}  // namespace HVXBase
