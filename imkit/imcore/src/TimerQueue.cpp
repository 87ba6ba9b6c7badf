#include "imkit/imcore/src/TimerQueue.h"

#include <chrono>

#include "imkit/imcore/src/IMCoreCtx.h"

namespace imcore {

namespace {

constexpr int64_t kIdleWake = 86400;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             plat::Clock::current().wallNow().time_since_epoch())
      .count();
}

}  // namespace

uint64_t TimerNowSeconds() { return static_cast<uint64_t>(NowMicros() / 1000000); }

Timer::Timer(std::string timerId, uint64_t intervalSeconds, bool repeats, std::function<void()> fn)
    : id(std::move(timerId)),
      interval(intervalSeconds),
      repeat(repeats),
      function(std::move(fn)),
      due(TimerNowSeconds() + intervalSeconds) {}

std::string TimerQueue::NameFor(const std::string& identifier) {
  return identifier + "_timer_queue";
}

TimerQueue::TimerQueue(std::string name)
    : name_(std::move(name)), nextDue_(static_cast<int64_t>(TimerNowSeconds()) + kIdleWake) {
  const bool started = IMCoreCtx::GetInstance().CreateThread([this] { Loop(); });
  std::lock_guard<std::mutex> lock(wake_.mutex());
  started_ = started;
}

TimerQueue::~TimerQueue() {
  std::unique_lock<std::mutex> lock(wake_.mutex());
  stop_ = true;
  wake_.notifyAllLocked();
  if (started_) stoppedSignal_.wait(lock, [this] { return stopped_.load(); });
}

bool TimerQueue::AddTimer(const Timer& timer) {
  IMCORE_LOGD("add timer: id=%s", timer.id.c_str());
  bool inserted = false;
  {
    std::lock_guard<std::mutex> lock(wake_.mutex());
    inserted = timers_.emplace(timer.id, timer).second;
    if (inserted && static_cast<int64_t>(timer.due) < nextDue_) nextDue_ = static_cast<int64_t>(timer.due);
    ++wakeups_;
  }
  wake_.notifyAll();
  return inserted;
}

void TimerQueue::Loop() {
  IMCORE_LOGD("timer runloop: %s", name_.c_str());
  std::unique_lock<std::mutex> lock(wake_.mutex());
  for (;;) {
    const int64_t left = nextDue_ * 1000000 - NowMicros();
    if (left > 0) {
      const uint64_t seen = wakeups_;
      const plat::MonoTime deadline =
          plat::Clock::current().monotonicNow() + std::chrono::microseconds(left);
      wake_.waitUntil(lock, deadline, [this, seen] { return stop_.load() || wakeups_ != seen; });
    }
    if (stop_) break;
    const uint64_t now = TimerNowSeconds();
    nextDue_ = static_cast<int64_t>(now) + kIdleWake;
    for (auto it = timers_.begin(); it != timers_.end();) {
      Timer& timer = it->second;
      if (timer.due > now) {
        if (static_cast<int64_t>(timer.due) < nextDue_) nextDue_ = static_cast<int64_t>(timer.due);
        ++it;
        continue;
      }
      IMCORE_LOGD("Run Timer: %s %llu %llu", timer.id.c_str(),
                  static_cast<unsigned long long>(timer.due), static_cast<unsigned long long>(now));
      IMCORE_LOGD("before add time %llu", static_cast<unsigned long long>(timer.due));
      timer.due += timer.interval;
      IMCORE_LOGD("add firetime : %llu to %llu", static_cast<unsigned long long>(timer.interval),
                  static_cast<unsigned long long>(timer.due));
      if (timer.function) timer.function();
      if (!timer.repeat) {
        it = timers_.erase(it);
        continue;
      }
      if (static_cast<int64_t>(timer.due) < nextDue_) nextDue_ = static_cast<int64_t>(timer.due);
      ++it;
    }
  }
  stopped_ = true;
  // The destructor waits on stoppedSignal_ while holding wake_'s mutex.
  stoppedSignal_.notify_all();
}

}  // namespace imcore
