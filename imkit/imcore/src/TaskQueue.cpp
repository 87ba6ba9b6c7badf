#include "imkit/imcore/src/TaskQueue.h"

#include "imkit/imcore/src/IMCoreCtx.h"

namespace imcore {

TaskQueue::TaskQueue(std::string name, int32_t limit) : name_(std::move(name)), limit_(limit) {
  const bool started = IMCoreCtx::GetInstance().CreateThread([this] { Loop(); });
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = started;
}

TaskQueue::~TaskQueue() {
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = true;
  jobSignal_.notify_one();
  if (started_) stoppedSignal_.wait(lock, [this] { return stopped_.load(); });
  // Waiting jobs are destroyed with the deque, none of them run.
}

void TaskQueue::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (limit_ != -1 && jobs_.size() > static_cast<size_t>(limit_)) return;
    jobs_.push_back(std::move(job));
  }
  jobSignal_.notify_one();
}

void TaskQueue::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  try {
    for (;;) {
      jobSignal_.wait(lock, [this] { return stop_.load() || !jobs_.empty(); });
      if (stop_) break;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  } catch (...) {
    // A failing lock, wait or job ends the worker like a stop does, so
    // that the destructor still sees it stopped.
    if (!lock.owns_lock()) lock.lock();
  }
  stopped_ = true;
  stoppedSignal_.notify_all();
}

}  // namespace imcore
