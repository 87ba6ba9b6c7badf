/*
 * Runs queued calls and timers on one thread, while other threads may add to both. Adding work
 * takes the mutex of wake, stores the work and notifies; runOnce sleeps on the same condition
 * until something is ready, then runs it with the mutex released. A thread must call
 * bindToCurrentThread before current and isCurrent recognise the loop there.
 */
#include "platform/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace plat {

namespace {
// Null on a thread that has bound no loop; a later bind on the same thread replaces it.
thread_local RunLoop* tCurrentLoop = nullptr;
}  // namespace

// queue and timers are touched only under wake's mutex. owner is atomic because isCurrent reads it
// without that mutex.
struct RunLoop::Impl {
  ClockCondition wake;
  std::deque<std::function<void()>> queue;
  TimerSchedule timers;
  std::atomic<std::thread::id> owner{};
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop* RunLoop::current() { return tCurrentLoop; }

// Before binding, owner is the default id, which equals no running thread, so this is false
// everywhere.
bool RunLoop::isCurrent() const { return impl_->owner.load() == std::this_thread::get_id(); }

void RunLoop::bindToCurrentThread() {
  impl_->owner.store(std::this_thread::get_id());
  tCurrentLoop = this;
}

void RunLoop::perform(std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->wake.mutex());
    impl_->queue.push_back(std::move(fn));
  }
  impl_->wake.notifyAll();
}

void RunLoop::performAndWait(const std::function<void()>& fn) {
  if (!fn) return;
  // Queued from the loop's own thread, the call would wait for itself forever. From another
  // thread, the loop must be running or the wait does not end.
  if (isCurrent()) {
    fn();
    return;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared, because the waiter may return while the loop's thread is still unlocking this mutex.
  // fn can be captured by reference, as the caller stays here until it has run.
  auto done = std::make_shared<Done>();
  perform([&fn, done] {
    fn();
    std::lock_guard<std::mutex> lock(done->mutex);
    done->done = true;
    done->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(done->mutex);
  done->cv.wait(lock, [&] { return done->done; });
}

TimerId RunLoop::addTimer(Duration interval, bool repeats, std::function<void()> fn) {
  if (!fn) return 0;
  if (interval < Duration::zero()) interval = Duration::zero();
  // A repeating timer with no interval would spin the loop.
  if (repeats && interval == Duration::zero()) interval = millis(1);
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(impl_->wake.mutex());
    id = impl_->timers.add(Clock::current().monotonicNow(), interval, interval, repeats,
                           std::move(fn));
  }
  impl_->wake.notifyAll();
  return id;
}

// A callback already taken by runOnce still runs.
void RunLoop::cancel(TimerId id) {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  impl_->timers.cancel(id);
}

bool RunLoop::isScheduled(TimerId id) const {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  return impl_->timers.contains(id);
}

void RunLoop::runOnce() {
  std::deque<std::function<void()>> batch;
  {
    std::unique_lock<std::mutex> lock(impl_->wake.mutex());
    // Must be called with wake's mutex held.
    auto ready = [this] {
      return !impl_->queue.empty() || impl_->timers.hasDue(Clock::current().monotonicNow());
    };
    while (!ready()) {
      // Stands when no timer is waiting: only new work then ends the sleep.
      MonoTime until = MonoTime::max();
      impl_->timers.nextDue(&until);
      // A timer added meanwhile (from another thread) that is due before
      // `until` ends the wait too: the wait starts again for it.
      impl_->wake.waitUntil(lock, until, [this, &ready, until] {
        MonoTime due;
        return ready() || (impl_->timers.nextDue(&due) && due < until);
      });
    }
    // Calls queued by this batch land in the emptied queue and wait for the next runOnce.
    batch.swap(impl_->queue);
  }
  for (auto& fn : batch) fn();
  // Only the timers due now: one whose work outlasts its interval would
  // otherwise be taken again and again, and the calls queued meanwhile wait.
  const MonoTime now = Clock::current().monotonicNow();
  for (;;) {
    TimerSchedule::Callback fn;
    {
      // Locked for each take and released for the call, so a callback can add or cancel timers,
      // including one due in this same pass.
      std::lock_guard<std::mutex> lock(impl_->wake.mutex());
      fn = impl_->timers.takeDue(now);
    }
    if (!fn) break;
    (*fn)();
  }
}

}  // namespace plat
