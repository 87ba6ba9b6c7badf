// Thread: a named thread of the system with its own run loop (plat::RunLoop),
// as the phone's thread objects are: created with an entry function, named,
// started once; other threads carry calls to it by queueing them on its run
// loop, optionally waiting until they have run.
//
// The name is the thread's name for the system too (at most 15 characters
// are shown there). Threads that run for the whole process are never
// destroyed; a Thread that is destroyed must have ended its entry function
// (the destructor joins it). Owned by whoever creates it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/RunLoop.h"

namespace plat {

class Thread {
 public:
  Thread(std::string name, std::function<void()> entry);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread once; later calls do nothing.
  void start();
  bool isStarted() const { return started_.load(); }
  // True once the entry function has returned.
  bool isFinished() const { return finished_.load(); }
  // Waits until the entry function has returned (never on the thread itself).
  void join();

  const std::string& name() const { return name_; }
  bool isCurrent() const;
  RunLoop& runLoop() { return loop_; }

  // Queues `fn` on the thread's run loop; with `waitUntilDone` the caller
  // blocks until it has run (at once when called on the thread itself).
  void perform(std::function<void()> fn, bool waitUntilDone);

  // The plat::Thread the caller runs on, or null.
  static Thread* current();
  // Its name; empty on threads that are not plat::Threads.
  static std::string currentName();

 private:
  const std::string name_;
  std::function<void()> entry_;
  RunLoop loop_;
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace plat
