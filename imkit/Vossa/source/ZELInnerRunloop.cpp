#include "imkit/Vossa/source/ZELInnerRunloop.h"

ZELInnerRunloop& ZELInnerRunloop::instance() {
  static ZELInnerRunloop* runloop = new ZELInnerRunloop();
  return *runloop;
}

void ZELInnerRunloop::start() {
  if (thread_) return;
  thread_ = std::make_unique<plat::Thread>(kZELInnerThreadName, [] {
    plat::RunLoop* loop = plat::RunLoop::current();
    for (;;) loop->runOnce();
  });
  thread_->start();
}
