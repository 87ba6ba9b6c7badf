// MainLoop: the application's one main thread.
//
// All user-interface work and every callback that the system promises "on
// the main thread" runs here. Work can be posted from any thread; it never
// runs inline but on a later turn, in FIFO order. Timers fire on the loop's
// thread, in due order, reading time from plat::Clock. The host binds the
// loop to its main thread; tests bind it to the test's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/TimerSchedule.h"

namespace plat {

class MainLoop {
 public:
  // The process's main loop, created on first use, bound to the first
  // thread that calls bindToCurrentThread() (or run()).
  static MainLoop& main();

  // Makes the calling thread the main thread.
  void bindToCurrentThread();
  bool isMainThread() const;

  // Queues `fn` for a later turn of the loop (FIFO). Thread-safe.
  void post(std::function<void()> fn);
  // Runs `fn` on the loop no earlier than `delay` from now.
  TimerId postDelayed(Duration delay, std::function<void()> fn);
  // A timer that fires after `interval`, and again every `interval` when
  // `repeats`. A repeating timer that was held up fires once and resumes
  // on its schedule (missed firings are skipped).
  TimerId addTimer(Duration interval, bool repeats, std::function<void()> fn);
  // Cancels a delayed call or timer; safe from any thread and from inside
  // the timer's own callback. Unknown ids are ignored.
  void cancel(TimerId id);
  bool isScheduled(TimerId id) const;

  // Runs until quit() (the host's loop). A quit ends every run of the loop
  // out to the outermost (run, runFor, runUntil): one that work of a turn
  // runs inside another returns early and leaves the quit asked; the
  // outermost takes it back.
  void run();
  // Runs ready work and due timers until nothing is ready now, a repeating
  // timer at most once a call; returns the number of items run. Does not
  // move the clock.
  size_t runUntilIdle();
  // Runs for `span` of clock time. With a manual clock the clock is
  // advanced through each due timer; with the system clock it waits.
  void runFor(Duration span);
  // Runs until `done()` holds or `limit` of real time passed; returns
  // done(). Between turns it waits for posted work, and at most a few
  // milliseconds, since another thread may meet the condition without
  // posting anything.
  bool runUntil(const std::function<bool()>& done, Duration limit);
  void quit();
  bool quitRequested() const;

  // The earliest due time of a timer, if any (monotonic).
  bool nextDue(MonoTime* due) const;
  // Runs timers due at or before the clock's current time (called by the
  // manual clock as it advances).
  size_t runDueTimers();

  // Drops every queued item and timer, clears quit, unbinds the thread.
  void resetForTesting();

  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

 private:
  MainLoop();
  ~MainLoop();
  // Runs the timers due now, each once, and of the repeating ones only
  // those due by `repeatingDueBy`.
  size_t runTimersDue(MonoTime repeatingDueBy);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True on the thread the main loop is bound to; every part of the system
// asks this one question.
bool isMainThread();

// Shorthands on the main loop.
inline void postToMain(std::function<void()> fn) { MainLoop::main().post(std::move(fn)); }

// Runs `fn` now when on the main thread, else posts it there.
void runOnMain(std::function<void()> fn);

// A timer owned by an object: invalidated on destruction.
class Timer {
 public:
  Timer() = default;
  Timer(Duration interval, bool repeats, std::function<void()> fn);
  ~Timer();
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void invalidate();
  bool isValid() const;

 private:
  TimerId id_ = 0;
};

}  // namespace plat
