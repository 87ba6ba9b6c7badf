// Work queues off the main thread: the process-wide concurrent queue (a
// small pool of threads) and named serial queues with one thread each.
// Delayed work waits on plat::Clock, so a manual clock drives it in tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace plat {

class WorkQueue {
 public:
  // Serial queue on its own thread named `name` (at most 15 characters are
  // shown by the OS). Destruction runs the work already queued, then joins.
  explicit WorkQueue(std::string name, size_t threads = 1);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // The process-wide concurrent queue.
  static WorkQueue& global();

  void async(std::function<void()> fn);
  void after(Duration delay, std::function<void()> fn);
  // Runs `fn` once the monotonic clock reaches `due`; a repeating schedule
  // that names its due times this way never drifts by the time it takes to
  // queue the next one.
  void at(MonoTime due, std::function<void()> fn);
  // Runs `fn` on the queue and waits for it; must not be called from the
  // queue's own threads.
  void sync(const std::function<void()>& fn);
  bool isCurrent() const;
  const std::string& name() const;
  // Waits until nothing is queued, due or running (tests).
  void drain();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace plat
