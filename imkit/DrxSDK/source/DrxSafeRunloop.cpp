#include "imkit/DrxSDK/source/DrxSafeRunloop.h"

#include "imkit/DrxSDK/source/DrxLog.h"

DrxSafeRunloop& DrxSafeRunloop::instance() {
  // Never destroyed: the thread runs until the process ends.
  static DrxSafeRunloop* shared = new DrxSafeRunloop();
  return *shared;
}

DrxSafeRunloop::DrxSafeRunloop() { start(); }

void DrxSafeRunloop::start() {
  if (thread_) return;
  thread_ = std::make_unique<plat::Thread>(kThreadName, [this] { safeRunloopThreadEntry(); });
  thread_->start();
}

void DrxSafeRunloop::safeRunloopThreadEntry() {
  plat::RunLoop* loop = plat::RunLoop::current();
  loop_.store(loop);
  // The system's run loop returns only when it runs dry, which it never
  // does here: the line is written once, when the loop starts.
  DRX_LOG(5, "@XX", "sdk safe runloop ...");
  for (;;) loop->runOnce();
}
