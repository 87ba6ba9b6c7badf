// TimerQueue: one signed-in user's timers, run on a worker thread of their
// own with a resolution of one second. Time is read on plat::Clock, so a
// manual clock drives the queue in tests.
//
// The worker runs timer functions while it holds the queue's lock: a timer
// function must be short and must neither add timers to nor destroy its own
// queue (the core's timers only post a job to the user's "Task" queue).
// A repeating timer that fell behind runs once per missed period, back to
// back, until it has caught up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Clock.h"

namespace imcore {

// Seconds since 1970 on the process clock.
uint64_t TimerNowSeconds();

struct Timer {
  Timer() = default;
  // Due at the current time plus the interval.
  Timer(std::string timerId, uint64_t intervalSeconds, bool repeats, std::function<void()> fn);

  std::string id;
  uint64_t interval = 0;
  bool repeat = false;
  std::function<void()> function;
  uint64_t due = 0;
};

class TimerQueue {
 public:
  // The name of a user's timer queue: the identifier + "_timer_queue".
  static std::string NameFor(const std::string& identifier);

  explicit TimerQueue(std::string name);
  // Stops and joins the worker; remaining timers are destroyed unrun.
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // False when a timer with the same id is queued (the old one stays).
  bool AddTimer(const Timer& timer);
  const std::string& name() const { return name_; }

 private:
  void Loop();

  std::atomic<bool> stop_{false};
  std::atomic<bool> stopped_{false};
  plat::ClockCondition wake_;       // its mutex guards everything below
  std::condition_variable stoppedSignal_;
  std::string name_;
  int64_t nextDue_;
  std::map<std::string, Timer> timers_;
  uint64_t wakeups_ = 0;
  bool started_ = false;
};

}  // namespace imcore
