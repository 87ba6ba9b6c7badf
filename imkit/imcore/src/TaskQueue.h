// TaskQueue: a named job queue with one worker thread, started through the
// core context's CreateThread. Jobs run one at a time in posting order,
// outside the queue's lock, so a job may post to its own queue.
//
// With a limit, Post drops a job while more than `limit` jobs wait, so the
// queue holds at most limit + 1 ("LOG": 3000 -> 3001). Destruction stops
// the worker, waits until it has stopped, and runs none of the waiting
// jobs; Stop does the same and leaves the queue in place, dropping what is
// posted after it. When the last owner of a queue lets go of it inside one of its own
// jobs, destruction cannot wait for the worker: the worker then ends after
// that job, and the queue's state lives on with it until then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

namespace imcore {

class TaskQueue {
 public:
  TaskQueue(std::string name, int32_t limit);
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void Post(std::function<void()> job);
  // Stops the worker and waits until it has stopped (unless called from
  // one of the queue's own jobs); the waiting jobs are dropped unrun.
  void Stop();
  const std::string& name() const { return name_; }

 private:
  // What the worker shares with the queue.
  struct State {
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    std::condition_variable jobSignal;
    std::condition_variable stoppedSignal;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    std::thread::id worker;
    // False when the environment did not start the worker (no
    // environment): then there is nobody to wait for.
    bool started = false;
  };
  static void Loop(State& state);

  std::shared_ptr<State> state_;
  std::string name_;
  int32_t limit_;
};

}  // namespace imcore
