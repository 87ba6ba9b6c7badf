/*
 * Keeps timers by absolute due second and runs them on one worker thread. The worker sleeps until
 * State::nextDue, then walks the whole map, runs what is due and works out the next earliest time
 * on the way. AddTimer lowers nextDue when needed and bumps wakeups, which ends the sleep early.
 * The queue and the worker share the State through a shared_ptr, so a worker that is still
 * finishing keeps it alive after the queue is gone.
 */
#include "imkit/imcore/src/TimerQueue.h"

#include <chrono>

#include "imkit/imcore/src/IMCoreCtx.h"

namespace imcore {

namespace {

// Added to a time in seconds: it bounds nextDue when no timer is queued, so the sleep has a finite
// deadline.
constexpr int64_t kIdleWake = 86400;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             plat::Clock::current().wallNow().time_since_epoch())
      .count();
}

}  // namespace

uint64_t TimerNowSeconds() { return static_cast<uint64_t>(NowMicros() / 1000000); }

// The current time is cut to whole seconds before the interval is added. At 1000.9 s an interval
// of 5 gives due 1005, which is 4.1 s away, not 5.
Timer::Timer(std::string timerId, uint64_t intervalSeconds, bool repeats, std::function<void()> fn)
    : id(std::move(timerId)),
      interval(intervalSeconds),
      repeat(repeats),
      function(std::move(fn)),
      due(TimerNowSeconds() + intervalSeconds) {}

std::string TimerQueue::NameFor(const std::string& identifier) {
  return identifier + "_timer_queue";
}

TimerQueue::TimerQueue(std::string name) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->nextDue = static_cast<int64_t>(TimerNowSeconds()) + kIdleWake;
  // The lambda holds its own reference to the State, not a pointer to the queue. The worker may
  // already be running when started is written, hence the lock.
  const bool started =
      IMCoreCtx::GetInstance().CreateThread([state = state_] { Loop(*state); });
  std::lock_guard<std::mutex> lock(state_->wake.mutex());
  state_->started = started;
}

TimerQueue::~TimerQueue() {
  State& state = *state_;
  // Inside a timer function the worker holds the lock: only flag the stop.
  if (state.worker == std::this_thread::get_id()) {
    // Taking the mutex here would deadlock, since this very thread holds it. The worker id is
    // atomic because it is read without that lock.
    state.stop = true;
    return;
  }
  std::map<std::string, Timer> remaining;
  {
    std::unique_lock<std::mutex> lock(state.wake.mutex());
    state.stop = true;
    state.wake.notifyAllLocked();
    if (state.started) state.stoppedSignal.wait(lock, [&state] { return state.stopped.load(); });
    // Moved out under the lock but destroyed after it is released, because the map is declared
    // outside the block.
    remaining.swap(state.timers);
  }
}

bool TimerQueue::AddTimer(const Timer& timer) {
  IMCORE_LOGD("add timer: id=%s", timer.id.c_str());
  State& state = *state_;
  bool inserted = false;
  {
    std::lock_guard<std::mutex> lock(state.wake.mutex());
    inserted = state.timers.emplace(timer.id, timer).second;
    if (inserted && static_cast<int64_t>(timer.due) < state.nextDue)
      state.nextDue = static_cast<int64_t>(timer.due);
    // The worker compares this count with the one it saw before sleeping, so any change ends its
    // wait.
    ++state.wakeups;
  }
  state.wake.notifyAll();
  return inserted;
}

void TimerQueue::Loop(State& state) {
  IMCORE_LOGD("timer runloop: %s", state.name.c_str());
  std::unique_lock<std::mutex> lock(state.wake.mutex());
  state.worker = std::this_thread::get_id();
  for (;;) {
    // The monotonic reading comes first: should the clock move between the
    // two readings, the deadline is early (the loop looks again), never
    // late by the move (a moved manual clock would then not reach it).
    const plat::MonoTime monoNow = plat::Clock::current().monotonicNow();
    // With nextDue 1005 and the clock at 1000.9 s, 4100000 microseconds are left. Zero or less
    // skips the wait.
    const int64_t left = state.nextDue * 1000000 - NowMicros();
    if (left > 0) {
      const uint64_t seen = state.wakeups;
      const plat::MonoTime deadline = monoNow + std::chrono::microseconds(left);
      state.wake.waitUntil(lock, deadline,
                           [&state, seen] { return state.stop.load() || state.wakeups != seen; });
    }
    if (state.stop) break;
    const uint64_t now = TimerNowSeconds();
    // Starts from the idle bound again; the pass below lowers it to the earliest due time among
    // the timers that stay.
    state.nextDue = static_cast<int64_t>(now) + kIdleWake;
    for (auto it = state.timers.begin(); it != state.timers.end();) {
      Timer& timer = it->second;
      if (timer.due > now) {
        if (static_cast<int64_t>(timer.due) < state.nextDue)
          state.nextDue = static_cast<int64_t>(timer.due);
        ++it;
        continue;
      }
      IMCORE_LOGD("Run Timer: %s %llu %llu", timer.id.c_str(),
                  static_cast<unsigned long long>(timer.due), static_cast<unsigned long long>(now));
      IMCORE_LOGD("before add time %llu", static_cast<unsigned long long>(timer.due));
      // Counts on from the old due time, not from now, so late runs don't shift the schedule. With
      // interval 5, due 100 and now 112, the passes run it for 100, 105 and 110, and then wait for
      // 115.
      timer.due += timer.interval;
      IMCORE_LOGD("add firetime : %llu to %llu", static_cast<unsigned long long>(timer.interval),
                  static_cast<unsigned long long>(timer.due));
      if (timer.function) timer.function();
      if (!timer.repeat) {
        it = state.timers.erase(it);
        continue;
      }
      if (static_cast<int64_t>(timer.due) < state.nextDue)
        state.nextDue = static_cast<int64_t>(timer.due);
      ++it;
    }
  }
  state.stopped = true;
  // The destructor waits on stoppedSignal while holding the wake mutex.
  state.stoppedSignal.notify_all();
}

}  // namespace imcore
