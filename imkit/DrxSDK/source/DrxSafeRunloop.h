// DrxSafeRunloop: owner of "drxsafethread", the transport's delivery
// thread, on which every answered or failed request and every push reaches
// the access layer, away from the main thread. Its loop runs for the whole
// process. Calls are carried to it through its plat::Thread.
//
// One shared instance, created (and its thread started) on first use and
// never destroyed.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/RunLoop.h"
#include "platform/Thread.h"

class DrxSafeRunloop {
 public:
  static constexpr const char* kThreadName = "drxsafethread";

  static DrxSafeRunloop& instance();

  void start();
  std::string getThreadName() const { return kThreadName; }

  plat::Thread* thread() const { return thread_.get(); }
  plat::RunLoop* loop() const { return loop_.load(); }

 private:
  DrxSafeRunloop();  // init: start
  void safeRunloopThreadEntry();

  std::unique_ptr<plat::Thread> thread_;
  std::atomic<plat::RunLoop*> loop_{nullptr};
};
