// TimerQueue: one signed-in user's timers, run on a worker thread of their
// own with a resolution of one second. Time is read on plat::Clock, so a
// manual clock drives the queue in tests.
//
// The worker runs timer functions while it holds the queue's lock: a timer
// function must be short and must neither add timers to nor destroy its own
// queue (the core's timers only post a job to the user's "Task" queue).
// A repeating timer that fell behind runs once per missed period, back to
// back, until it has caught up. When the last owner of a queue lets go of
// it inside one of its timer functions, the worker ends after that pass and
// the queue's state lives on with it until then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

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
  const std::string& name() const { return state_->name; }

 private:
  // What the worker shares with the queue.
  struct State {
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    plat::ClockCondition wake;  // its mutex guards everything below
    std::condition_variable stoppedSignal;
    std::string name;
    int64_t nextDue = 0;
    std::map<std::string, Timer> timers;
    uint64_t wakeups = 0;
    std::atomic<std::thread::id> worker{};
    bool started = false;
  };
  static void Loop(State& state);

  std::shared_ptr<State> state_;
};

}  // namespace imcore
