#include "platform/WorkQueue.h"

#include <pthread.h>

#include <algorithm>
#include <deque>
#include <map>
#include <thread>
#include <vector>

namespace plat {
namespace {
thread_local const void* tCurrentQueue = nullptr;
}  // namespace

struct WorkQueue::Impl {
  // Each thread holds the queue's state: a queue destroyed from its own
  // work leaves that thread running on to its end.
  std::weak_ptr<Impl> self;
  std::string name;
  ClockCondition cond;
  std::deque<std::function<void()>> ready;
  std::multimap<MonoTime, std::function<void()>> delayed;
  std::vector<std::thread> threads;
  // A concurrent queue starts one thread and adds one, up to this many,
  // whenever work would otherwise wait for a busy one: most queues never
  // need more than one, and a thread costs its start on the thread that
  // first queues work.
  size_t maxThreads = 1;
  // Threads running no work (waiting, or not yet started); under the
  // mutex.
  size_t idle = 0;
  size_t running = 0;
  bool stopping = false;

  // Adds a thread when more work is due than idle threads can take (one
  // idle thread also waits for the next delayed item); the caller holds
  // the mutex.
  void growIfBusy() {
    if (stopping || threads.size() >= maxThreads) return;
    const size_t wanted = ready.size() + (delayed.empty() ? 0 : 1);
    if (idle >= wanted) return;
    addThread();
  }

  // The caller holds the mutex.
  void addThread() {
    ++idle;
    threads.emplace_back([keep = self.lock()] { keep->worker(); });
  }

  // Moves due delayed work to the ready queue; the caller holds the mutex.
  void promoteDue() {
    const MonoTime now = Clock::current().monotonicNow();
    while (!delayed.empty() && delayed.begin()->first <= now) {
      ready.push_back(std::move(delayed.begin()->second));
      delayed.erase(delayed.begin());
    }
  }

  void worker() {
    tCurrentQueue = this;
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(cond.mutex());
    for (;;) {
      promoteDue();
      if (!ready.empty()) {
        growIfBusy();
        auto fn = std::move(ready.front());
        ready.pop_front();
        --idle;
        ++running;
        lock.unlock();
        fn();
        // What the work held goes before the lock is taken again: it may
        // be the queue's last reference, whose destructor takes the lock.
        fn = nullptr;
        lock.lock();
        --running;
        ++idle;
        if (ready.empty() && running == 0) cond.notifyAllLocked();
        continue;
      }
      if (stopping) return;
      // Waits for the first delayed work, or for work queued meanwhile
      // that is due earlier (then the wait starts again for that one).
      const MonoTime first = delayed.empty() ? MonoTime::max() : delayed.begin()->first;
      auto wake = [this, first] {
        if (stopping || !ready.empty()) return true;
        if (delayed.empty()) return false;
        const MonoTime due = delayed.begin()->first;
        return due < first || due <= Clock::current().monotonicNow();
      };
      cond.waitUntil(lock, first, wake);
    }
  }
};

WorkQueue::WorkQueue(std::string name, size_t threads) : impl_(std::make_shared<Impl>()) {
  impl_->self = impl_;
  impl_->name = std::move(name);
  impl_->maxThreads = std::max<size_t>(threads, 1);
  std::lock_guard<std::mutex> lock(impl_->cond.mutex());
  impl_->addThread();
}

WorkQueue::~WorkQueue() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(impl_->cond.mutex());
    impl_->stopping = true;
    impl_->delayed.clear();
    // No thread is added once stopping is set.
    threads.swap(impl_->threads);
  }
  impl_->cond.notifyAll();
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // destroyed from its own work: cannot join itself
    } else {
      t.join();
    }
  }
}

WorkQueue& WorkQueue::global() {
  // Never destroyed: work may still be queued while the process exits.
  static WorkQueue* queue = new WorkQueue("plat.global", 4);
  return *queue;
}

void WorkQueue::async(std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->cond.mutex());
    impl_->ready.push_back(std::move(fn));
    impl_->growIfBusy();
  }
  impl_->cond.notifyAll();
}

void WorkQueue::after(Duration delay, std::function<void()> fn) {
  at(Clock::current().monotonicNow() + std::max(delay, Duration::zero()), std::move(fn));
}

void WorkQueue::at(MonoTime due, std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->cond.mutex());
    impl_->delayed.emplace(due, std::move(fn));
    impl_->growIfBusy();
  }
  impl_->cond.notifyAll();
}

void WorkQueue::sync(const std::function<void()>& fn) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  async([&] {
    fn();
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
}

bool WorkQueue::isCurrent() const { return tCurrentQueue == impl_.get(); }

const std::string& WorkQueue::name() const { return impl_->name; }

void WorkQueue::drain() {
  std::unique_lock<std::mutex> lock(impl_->cond.mutex());
  // Delayed work already due counts as queued: a worker that has not yet
  // woken to promote it would otherwise let a test step its clock past it.
  impl_->cond.wait(lock, [this] {
    if (!impl_->ready.empty() || impl_->running != 0) return false;
    return impl_->delayed.empty() || impl_->delayed.begin()->first > Clock::current().monotonicNow();
  });
}

}  // namespace plat
