// TaskQueue: a named job queue with one worker thread, started through the
// core context's CreateThread. Jobs run one at a time in posting order,
// outside the queue's lock, so a job may post to its own queue.
//
// With a limit, Post drops a job while more than `limit` jobs wait, so the
// queue holds at most limit + 1 ("LOG": 3000 -> 3001). Destruction stops
// the worker, waits until it has stopped, and runs none of the waiting
// jobs; it must not run on the queue's own worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace imcore {

class TaskQueue {
 public:
  TaskQueue(std::string name, int32_t limit);
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void Post(std::function<void()> job);
  const std::string& name() const { return name_; }

 private:
  void Loop();

  std::atomic<bool> stop_{false};
  std::atomic<bool> stopped_{false};
  std::condition_variable jobSignal_;
  std::condition_variable stoppedSignal_;
  std::mutex mutex_;
  std::string name_;
  int32_t limit_;
  std::deque<std::function<void()>> jobs_;
  // False when the environment did not start the worker (no environment):
  // then there is nobody to wait for.
  bool started_ = false;
};

}  // namespace imcore
