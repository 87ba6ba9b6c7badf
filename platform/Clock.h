// Clock: the one source of time for the whole process.
//
// Every timer, delay, time-out and time stamp in the system reads this
// clock, never the OS directly. Tests install a ManualClock and advance it,
// so that long timers run in microseconds and nothing needs to sleep.
// Threads that wait for a deadline use ClockCondition, which a ManualClock
// wakes whenever its time moves.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

using Duration = std::chrono::nanoseconds;
// Monotonic time since an arbitrary epoch of the clock.
using MonoTime = std::chrono::nanoseconds;
// Wall time: since the Unix epoch.
using WallTime = std::chrono::system_clock::time_point;

inline constexpr Duration seconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
inline constexpr Duration millis(int64_t ms) { return std::chrono::milliseconds(ms); }
inline double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// Posted on the default notification centre when the user sets the wall
// clock (no object); the host posts it when the system tells it, tests when
// they set a ManualClock's wall time.
inline constexpr const char* kSystemClockDidChangeNotification = "plat.SystemClockDidChange";

class Clock {
 public:
  virtual ~Clock() = default;
  virtual MonoTime monotonicNow() const = 0;
  virtual WallTime wallNow() const = 0;

  // Wall time as Unix seconds with a fraction (the phone's "time interval
  // since 1970").
  double unixSeconds() const;
  int64_t unixMillis() const;

  virtual bool isManual() const { return false; }

  // The process-wide clock; a system clock until a test installs another.
  static Clock& current();
  static std::shared_ptr<Clock> currentShared();
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
 public:
  MonoTime monotonicNow() const override;
  WallTime wallNow() const override;
};

// A clock that stands still until told to move. advance() on the main
// thread also runs the main loop's timers that fall due on the way, in due
// order, each with the clock set to its own due time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime wallStart = WallTime(std::chrono::seconds(1767225600)));

  MonoTime monotonicNow() const override;
  WallTime wallNow() const override;
  bool isManual() const override { return true; }

  // Moves time forward by `d`. When called on the main loop's thread, due
  // main-loop timers and the work they post run on the way.
  void advance(Duration d);
  void advanceSeconds(double s) { advance(seconds(s)); }
  // Sets the wall time without moving monotonic time (a user changing the
  // phone's clock).
  void setWallTime(WallTime t);

  // Moves time to `t` without running anything (used by the main loop).
  void setMonotonic(MonoTime t);

 private:
  MonoTime mono() const { return MonoTime(mono_.load(std::memory_order_acquire)); }

  // Changes of the time and of the wall offset take the mutex; the
  // monotonic time is read without it (timers and the kits read it on
  // every step).
  mutable std::mutex mutex_;
  std::atomic<MonoTime::rep> mono_{std::chrono::duration_cast<MonoTime>(std::chrono::hours(1)).count()};
  Duration wallOffset_{};
};

// Installs a clock for one scope and puts the previous one back.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

// A condition variable whose deadlines are read on Clock::current(). Every
// live ClockCondition is woken when a manual clock moves or the current
// clock is replaced, so a waiter sees a deadline pass in manual time.
class ClockCondition {
 public:
  ClockCondition();
  ~ClockCondition();
  ClockCondition(const ClockCondition&) = delete;
  ClockCondition& operator=(const ClockCondition&) = delete;

  std::mutex& mutex() { return mutex_; }
  void notifyAll();
  // The same without taking mutex(): for a caller that holds it, or that
  // changed the waiters' state under it and has released it since.
  void notifyAllLocked();
  // Waits until pred() holds or the clock reaches `deadline`; returns pred().
  bool waitUntil(std::unique_lock<std::mutex>& lock, MonoTime deadline,
                 const std::function<bool()>& pred);
  void wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred);
  // Waits at most `realTime` of real time, whatever clock is installed
  // (bounded waits for work that other threads deliver); returns pred().
  bool waitForReal(std::unique_lock<std::mutex>& lock, Duration realTime,
                   const std::function<bool()>& pred);

  // Wakes every live condition (after the time moved) and calls every
  // clock-move listener.
  static void notifyEveryWaiter();

  // A waiter that cannot sleep on a ClockCondition (a select loop) learns
  // that time moved through a listener, called on the thread that moved
  // the clock or replaced it. Listeners run one at a time under a lock:
  // once removeMoveListener returns, the listener is not running and is
  // never called again. A listener must not add or remove listeners.
  using MoveListenerToken = uint64_t;
  static MoveListenerToken addMoveListener(std::function<void()> listener);
  // Unknown tokens are ignored.
  static void removeMoveListener(MoveListenerToken token);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace plat
