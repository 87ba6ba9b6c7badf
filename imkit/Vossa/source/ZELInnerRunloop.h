// ZELInnerRunloop: the kit's background thread "ZELInnerThread", whose run
// loop never ends. Other parts of the kit queue work on it (the bridge
// stores and resends its quality reports there); queued work runs in order
// and the caller does not wait. Made on first use (the start-up's first
// call is on the main thread); lives as long as the process.
#pragma once

#include <memory>
#include <string>

#include "platform/Thread.h"

inline constexpr const char* kZELInnerThreadName = "ZELInnerThread";

class ZELInnerRunloop {
 public:
  static ZELInnerRunloop& instance();
  // Makes and starts the thread once; later calls do nothing.
  void start();
  static std::string getThreadName() { return kZELInnerThreadName; }
  plat::Thread* thread() const { return thread_.get(); }
  plat::RunLoop* loop() const { return thread_ ? &thread_->runLoop() : nullptr; }

 private:
  ZELInnerRunloop() { start(); }

  std::unique_ptr<plat::Thread> thread_;
};
