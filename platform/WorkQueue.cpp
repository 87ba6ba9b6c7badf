#include "platform/WorkQueue.h"

#include <pthread.h>

#include <deque>
#include <map>
#include <thread>
#include <vector>

namespace plat {
namespace {
thread_local const void* tCurrentQueue = nullptr;
}  // namespace

struct WorkQueue::Impl {
  std::string name;
  ClockCondition cond;
  std::deque<std::function<void()>> ready;
  std::multimap<MonoTime, std::function<void()>> delayed;
  std::vector<std::thread> threads;
  size_t running = 0;
  bool stopping = false;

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
        auto fn = std::move(ready.front());
        ready.pop_front();
        ++running;
        lock.unlock();
        fn();
        lock.lock();
        --running;
        if (ready.empty() && running == 0) cond.notifyAllLocked();
        continue;
      }
      if (stopping) return;
      auto wake = [this] {
        if (stopping || !ready.empty()) return true;
        return !delayed.empty() && delayed.begin()->first <= Clock::current().monotonicNow();
      };
      if (delayed.empty()) {
        cond.waitUntil(lock, MonoTime::max(), wake);
      } else {
        cond.waitUntil(lock, delayed.begin()->first, wake);
      }
    }
  }
};

WorkQueue::WorkQueue(std::string name, size_t threads) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::move(name);
  if (threads == 0) threads = 1;
  for (size_t i = 0; i < threads; ++i) {
    impl_->threads.emplace_back([impl = impl_.get()] { impl->worker(); });
  }
}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard<std::mutex> lock(impl_->cond.mutex());
    impl_->stopping = true;
    impl_->delayed.clear();
  }
  impl_->cond.notifyAll();
  for (auto& t : impl_->threads) {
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
  impl_->cond.wait(lock, [this] { return impl_->ready.empty() && impl_->running == 0; });
}

}  // namespace plat
