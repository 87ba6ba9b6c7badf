// DrxRunloop: owner of "drxthread", the transport's network thread, on
// which every framework module, connection, stream event and timer lives.
// Its loop runs pass after pass until the terminal flag is set (nothing in
// the system sets it). Calls are carried to the thread through its
// plat::Thread (perform, optionally waiting); calls queued before the loop
// runs wait and run on its first pass, in order.
//
// One shared instance, created (and its thread started) on first use and
// never destroyed.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/RunLoop.h"
#include "platform/Thread.h"

class DrxRunloop {
 public:
  static constexpr const char* kThreadName = "drxthread";

  static DrxRunloop& instance();

  // init: the terminal flag false, then start. Only the shared instance
  // exists in the system; tests make their own to end one.
  DrxRunloop();
  ~DrxRunloop();
  DrxRunloop(const DrxRunloop&) = delete;
  DrxRunloop& operator=(const DrxRunloop&) = delete;

  // Creates, names and starts the thread when there is none yet.
  void start();
  std::string getThreadName() const { return kThreadName; }

  plat::Thread* thread() const { return thread_.get(); }
  // The thread's run loop once the thread has begun; null before.
  plat::RunLoop* loop() const { return loop_.load(); }

  bool isTerminal() const { return isTerminal_.load(); }
  void setIsTerminal(bool terminal) { isTerminal_.store(terminal); }

 private:
  void runloopThreadEntry();

  std::unique_ptr<plat::Thread> thread_;
  std::atomic<plat::RunLoop*> loop_{nullptr};
  std::atomic<bool> isTerminal_{false};
};
