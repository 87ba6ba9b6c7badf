// RunLoop: the event loop of one platform thread (plat::Thread), as the
// phone gives every thread its own run loop: calls queued from any thread
// run on the loop's thread in the order they were queued, timers fire there
// in due order, reading time from plat::Clock (a manual clock drives them in
// tests), and a caller may wait until its queued call has run.
//
// The loop exists before its thread runs it, so calls queued early wait and
// run on the first pass. The main thread has plat::MainLoop instead.
// Thread-safe; owned by its plat::Thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/MainLoop.h"

namespace plat {

class RunLoop {
 public:
  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The loop of the calling thread when it is a plat::Thread; null on any
  // other thread.
  static RunLoop* current();
  bool isCurrent() const;

  // Queues `fn` for the loop's thread (FIFO). Never runs inline.
  void perform(std::function<void()> fn);
  // Runs `fn` on the loop's thread and returns when it has run; on the
  // loop's own thread it runs at once. The loop must be running (or about
  // to run), or the caller waits for ever.
  void performAndWait(const std::function<void()>& fn);

  // A timer that fires on the loop's thread after `interval`, and again
  // every `interval` when `repeats` (missed firings are skipped).
  TimerId addTimer(Duration interval, bool repeats, std::function<void()> fn);
  // Safe from any thread and from inside the timer's own callback.
  void cancel(TimerId id);
  bool isScheduled(TimerId id) const;

  // One pass of the loop, on its own thread: waits until a queued call or a
  // due timer is there, runs the calls queued by then and the due timers,
  // and returns.
  void runOnce();

 private:
  friend class Thread;
  void bindToCurrentThread();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
