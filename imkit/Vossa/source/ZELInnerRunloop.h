// ZELInnerRunloop: the kit's background thread "ZELInnerThread", a platform
// thread whose run loop waits for queued calls for the life of the process.
// Other parts of the kit queue work on it with thread()->perform (the video
// bridge stores its quality reports there). One process-wide instance,
// created on first use (start-up, main thread) and never destroyed.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/RunLoop.h"
#include "platform/Thread.h"

inline constexpr const char* kZELInnerThreadName = "ZELInnerThread";

class ZELInnerRunloop {
 public:
  // The instance; made on first use, which starts the thread.
  static ZELInnerRunloop& instance();
  // Creates, names and starts the thread when there is none yet.
  void start();
  static std::string getThreadName() { return kZELInnerThreadName; }

  plat::Thread* thread() const { return thread_.get(); }
  // The thread's run loop once the thread has begun; null before.
  plat::RunLoop* loop() const { return loop_.load(); }

 private:
  ZELInnerRunloop();
  void runloopThreadEntry();

  std::unique_ptr<plat::Thread> thread_;
  std::atomic<plat::RunLoop*> loop_{nullptr};
};
