#include "imkit/Vossa/source/ZELInnerRunloop.h"

#include "platform/ConsoleLog.h"

ZELInnerRunloop& ZELInnerRunloop::instance() {
  // Never destroyed: the thread runs until the process ends.
  static ZELInnerRunloop* runloop = new ZELInnerRunloop();
  return *runloop;
}

ZELInnerRunloop::ZELInnerRunloop() { start(); }

void ZELInnerRunloop::start() {
  if (thread_) return;
  thread_ = std::make_unique<plat::Thread>(kZELInnerThreadName, [this] { runloopThreadEntry(); });
  thread_->start();
}

void ZELInnerRunloop::runloopThreadEntry() {
  plat::RunLoop* loop = plat::RunLoop::current();
  loop_.store(loop);
  plat::ConsoleLog::log("sdk runloop ...");
  // The loop waits for queued calls and timers without running dry, so no
  // idle source is needed to keep it alive.
  for (;;) loop->runOnce();
}
