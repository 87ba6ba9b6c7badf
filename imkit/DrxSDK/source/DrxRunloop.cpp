#include "imkit/DrxSDK/source/DrxRunloop.h"

DrxRunloop& DrxRunloop::instance() {
  // Never destroyed: the thread runs until the process ends.
  static DrxRunloop* shared = new DrxRunloop();
  return *shared;
}

DrxRunloop::DrxRunloop() {
  setIsTerminal(false);
  start();
}

DrxRunloop::~DrxRunloop() = default;

void DrxRunloop::start() {
  if (thread_) return;
  thread_ = std::make_unique<plat::Thread>(kThreadName, [this] { runloopThreadEntry(); });
  thread_->start();
}

void DrxRunloop::runloopThreadEntry() {
  plat::RunLoop* loop = plat::RunLoop::current();
  loop_.store(loop);
  // Our run loop waits for input without running dry, so no idle source is
  // needed to keep it alive.
  while (!isTerminal()) loop->runOnce();
}
