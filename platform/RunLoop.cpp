#include "platform/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace plat {

namespace {
thread_local RunLoop* tCurrentLoop = nullptr;
}  // namespace

struct RunLoop::Impl {
  struct TimerEntry {
    MonoTime due;
    Duration interval;
    bool repeats;
    uint64_t order;  // ties on the same due time keep creation order
    std::shared_ptr<std::function<void()>> fn;
  };
  using Key = std::pair<MonoTime, uint64_t>;

  ClockCondition wake;
  std::deque<std::function<void()>> queue;
  std::map<Key, TimerId> byDue;
  std::unordered_map<TimerId, TimerEntry> timers;
  TimerId nextId = 1;
  uint64_t nextOrder = 1;
  std::atomic<std::thread::id> owner{};

  // The first due timer's callback, rescheduling or dropping the timer; the
  // caller holds the mutex.
  std::shared_ptr<std::function<void()>> takeDueLocked(MonoTime now) {
    while (!byDue.empty() && byDue.begin()->first.first <= now) {
      auto first = byDue.begin();
      const TimerId id = first->second;
      byDue.erase(first);
      auto it = timers.find(id);
      if (it == timers.end()) continue;
      TimerEntry& entry = it->second;
      auto fn = entry.fn;
      if (entry.repeats) {
        MonoTime next = entry.due + entry.interval;
        if (next <= now) next = entry.due + entry.interval * ((now - entry.due) / entry.interval + 1);
        entry.due = next;
        entry.order = nextOrder++;
        byDue.emplace(Key{entry.due, entry.order}, id);
      } else {
        timers.erase(it);
      }
      return fn;
    }
    return nullptr;
  }

  bool hasDueLocked() const {
    return !byDue.empty() && byDue.begin()->first.first <= Clock::current().monotonicNow();
  }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop* RunLoop::current() { return tCurrentLoop; }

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
  if (isCurrent()) {
    fn();
    return;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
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
    id = impl_->nextId++;
    Impl::TimerEntry entry{Clock::current().monotonicNow() + interval, interval, repeats,
                           impl_->nextOrder++,
                           std::make_shared<std::function<void()>>(std::move(fn))};
    impl_->byDue.emplace(Impl::Key{entry.due, entry.order}, id);
    impl_->timers.emplace(id, std::move(entry));
  }
  impl_->wake.notifyAll();
  return id;
}

void RunLoop::cancel(TimerId id) {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return;
  impl_->byDue.erase(Impl::Key{it->second.due, it->second.order});
  impl_->timers.erase(it);
}

bool RunLoop::isScheduled(TimerId id) const {
  std::lock_guard<std::mutex> lock(impl_->wake.mutex());
  return impl_->timers.count(id) != 0;
}

void RunLoop::runOnce() {
  std::deque<std::function<void()>> batch;
  {
    std::unique_lock<std::mutex> lock(impl_->wake.mutex());
    auto ready = [this] { return !impl_->queue.empty() || impl_->hasDueLocked(); };
    while (!ready()) {
      const MonoTime until =
          impl_->byDue.empty() ? MonoTime::max() : impl_->byDue.begin()->first.first;
      impl_->wake.waitUntil(lock, until, ready);
    }
    batch.swap(impl_->queue);
  }
  for (auto& fn : batch) fn();
  for (;;) {
    std::shared_ptr<std::function<void()>> fn;
    {
      std::lock_guard<std::mutex> lock(impl_->wake.mutex());
      fn = impl_->takeDueLocked(Clock::current().monotonicNow());
    }
    if (!fn) break;
    (*fn)();
  }
}

}  // namespace plat
