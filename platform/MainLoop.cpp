#include "platform/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <thread>

namespace plat {

struct MainLoop::Impl {
  ClockCondition wake;
  std::deque<std::function<void()>> queue;
  TimerSchedule timers;
  bool quit = false;
  // The runs of the loop (run, runFor, runUntil) under way on its thread,
  // one inside another when a turn's work runs the loop itself (a touch
  // that a finger holds, a wait for a condition). Only that thread moves it.
  int runs = 0;
  std::atomic<std::thread::id> owner{};

  TimerId schedule(Duration delay, Duration interval, bool repeats, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(wake.mutex());
    return timers.add(Clock::current().monotonicNow(), delay, interval, repeats, std::move(fn));
  }

  // What ends the loop's wait for `until` (under the lock): quit, posted
  // work, or a timer added meanwhile (from another thread) that is due
  // before `until`, which the wait would otherwise sleep past.
  bool workOrEarlierTimer(MonoTime until) const {
    MonoTime due;
    return quit || !queue.empty() || (timers.nextDue(&due) && due < until);
  }

  void ensureBound() {
    std::thread::id none;
    owner.compare_exchange_strong(none, std::this_thread::get_id());
  }

  // Whether the run under way ends for a quit (under the lock). A quit
  // ends every run out to the outermost: a run inside another returns and
  // leaves the quit asked for the one around it; the outermost takes it,
  // so that the next run goes on until it is asked again.
  bool endsForQuit() {
    if (!quit) return false;
    if (runs == 1) quit = false;
    return true;
  }
};

namespace {
// Counts a run of the loop while it is under way.
class RunUnderWay {
 public:
  explicit RunUnderWay(int& runs) : runs_(runs) { ++runs_; }
  ~RunUnderWay() { --runs_; }
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;

 private:
  int& runs_;
};
}  // namespace

MainLoop& MainLoop::main() {
  // Never destroyed: threads may post to it while the process exits.
  static MainLoop* loop = new MainLoop();
  return *loop;
}

MainLoop::MainLoop() : impl_(std::make_unique<Impl>()) {}
MainLoop::~MainLoop() = default;

void MainLoop::bindToCurrentThread() { impl_->owner.store(std::this_thread::get_id()); }

bool MainLoop::isMainThread() const {
  return impl_->owner.load() == std::this_thread::get_id();
}

void MainLoop::post(std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->wake.mutex());
    impl_->queue.push_back(std::move(fn));
  }
  impl_->wake.notifyAll();
}

TimerId MainLoop::postDelayed(Duration delay, std::function<void()> fn) {
  if (!fn) return 0;
  TimerId id = impl_->schedule(delay, Duration::zero(), false, std::move(fn));
  impl_->wake.notifyAll();
  return id;
}

TimerId MainLoop::addTimer(Duration interval, bool repeats, std::function<void()> fn) {
  if (!fn) return 0;
  // A repeating timer with no interval would spin the loop.
  if (repeats && interval <= Duration::zero()) interval = millis(1);
  TimerId id = impl_->schedule(interval, interval, repeats, std::move(fn));
  impl_->wake.notifyAll();
  return id;
}

void MainLoop::cancel(TimerId id) {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  impl_->timers.cancel(id);
}

bool MainLoop::isScheduled(TimerId id) const {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  return impl_->timers.contains(id);
}

bool MainLoop::nextDue(MonoTime* due) const {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  return impl_->timers.nextDue(due);
}

size_t MainLoop::runDueTimers() { return runTimersDue(Clock::current().monotonicNow()); }

size_t MainLoop::runTimersDue(MonoTime repeatingDueBy) {
  impl_->ensureBound();
  size_t ran = 0;
  // Only what is due now: a timer whose work outlasts its interval is due
  // again when it returns, and taking it again here would hold the queue's
  // posted work back for as long as the timer stays behind.
  const MonoTime now = Clock::current().monotonicNow();
  for (;;) {
    TimerSchedule::Callback fn;
    {
      std::lock_guard<std::mutex> lock(impl_->wake.mutex());
      fn = impl_->timers.takeDue(now, repeatingDueBy);
    }
    if (!fn) break;
    (*fn)();
    ++ran;
  }
  return ran;
}

size_t MainLoop::runUntilIdle() {
  impl_->ensureBound();
  size_t ran = 0;
  // A repeating timer fires at most once a call: one that falls behind
  // (its work outlasts its interval) is due again each time it returns,
  // and the loop would never be idle.
  const MonoTime start = Clock::current().monotonicNow();
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(impl_->wake.mutex());
      batch.swap(impl_->queue);
    }
    const size_t timersRan = runTimersDue(start);
    ran += timersRan;
    if (batch.empty() && timersRan == 0) {
      std::lock_guard<std::mutex> lock(impl_->wake.mutex());
      if (impl_->queue.empty()) break;
      continue;
    }
    for (auto& fn : batch) {
      fn();
      ++ran;
    }
  }
  return ran;
}

void MainLoop::run() {
  impl_->ensureBound();
  const RunUnderWay counted(impl_->runs);
  for (;;) {
    runUntilIdle();
    std::unique_lock<std::mutex> lock(impl_->wake.mutex());
    if (impl_->endsForQuit()) return;
    MonoTime due = MonoTime::max();
    impl_->timers.nextDue(&due);
    impl_->wake.waitUntil(lock, due, [this, due] { return impl_->workOrEarlierTimer(due); });
  }
}

void MainLoop::runFor(Duration span) {
  impl_->ensureBound();
  std::shared_ptr<Clock> clock = Clock::currentShared();
  if (auto* manual = dynamic_cast<ManualClock*>(clock.get())) {
    manual->advance(span);
    return;
  }
  const RunUnderWay counted(impl_->runs);
  const MonoTime deadline = clock->monotonicNow() + span;
  for (;;) {
    runUntilIdle();
    std::unique_lock<std::mutex> lock(impl_->wake.mutex());
    if (impl_->endsForQuit()) return;
    if (clock->monotonicNow() >= deadline) return;
    MonoTime until = deadline;
    MonoTime due;
    if (impl_->timers.nextDue(&due)) until = std::min(until, due);
    impl_->wake.waitUntil(lock, until, [this, until] { return impl_->workOrEarlierTimer(until); });
  }
}

bool MainLoop::runUntil(const std::function<bool()>& done, Duration limit) {
  impl_->ensureBound();
  // The limit is real time: a manual clock is only ever moved by the test,
  // while work posted by other threads (sockets, queues) arrives in real time.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const bool manual = Clock::current().isManual();
  const RunUnderWay counted(impl_->runs);
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    // `done` is the caller's and runs without the loop's lock: it may do
    // anything, such as make a clock condition, whose registry a moving
    // clock holds while it takes each condition's lock.
    std::unique_lock<std::mutex> lock(impl_->wake.mutex());
    if (impl_->endsForQuit()) {
      lock.unlock();
      return done();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      lock.unlock();
      return done();
    }
    // A condition may be met by another thread that posts nothing to this
    // loop: look at it again every few milliseconds instead of sleeping to
    // the limit.
    Duration wait = std::min<Duration>(std::chrono::duration_cast<Duration>(deadline - now), millis(5));
    MonoTime due;
    if (!manual && impl_->timers.nextDue(&due)) {
      const Duration toDue = due - Clock::current().monotonicNow();
      wait = std::max(Duration::zero(), std::min(wait, toDue));
    }
    impl_->wake.waitForReal(lock, wait,
                            [this] { return impl_->quit || !impl_->queue.empty(); });
  }
}

void MainLoop::quit() {
  {
    std::lock_guard<std::mutex> lock(impl_->wake.mutex());
    impl_->quit = true;
  }
  impl_->wake.notifyAll();
}

bool MainLoop::quitRequested() const {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  return impl_->quit;
}

void MainLoop::resetForTesting() {
  // Dropped work is destroyed outside the lock: what it holds may post or
  // call back as it goes.
  std::deque<std::function<void()>> dropped;
  std::optional<TimerSchedule> droppedTimers;
  {
    std::lock_guard<std::mutex> lock(impl_->wake.mutex());
    dropped.swap(impl_->queue);
    // Moved out whole; the schedule left behind keeps counting timer ids
    // from where it was.
    droppedTimers.emplace(std::move(impl_->timers));
    impl_->timers.clear();
    impl_->quit = false;
  }
  impl_->owner.store(std::thread::id());
}

bool isMainThread() { return MainLoop::main().isMainThread(); }

void runOnMain(std::function<void()> fn) {
  if (!fn) return;
  if (isMainThread()) {
    fn();
  } else {
    MainLoop::main().post(std::move(fn));
  }
}

Timer::Timer(Duration interval, bool repeats, std::function<void()> fn)
    : id_(MainLoop::main().addTimer(interval, repeats, std::move(fn))) {}

Timer::~Timer() { invalidate(); }

Timer::Timer(Timer&& other) noexcept : id_(other.id_) { other.id_ = 0; }

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    invalidate();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void Timer::invalidate() {
  if (id_ != 0) MainLoop::main().cancel(id_);
  id_ = 0;
}

bool Timer::isValid() const { return id_ != 0 && MainLoop::main().isScheduled(id_); }

}  // namespace plat
