// LoopTasks: work handed to a loopback server's libuv loop from other
// threads, woken through one async handle. The loop closes that handle under
// the queue's lock once it stops taking work, so a late post is dropped,
// never sent to a closed handle. Owned by the server's state, which outlives
// its loop thread.
#pragma once

#include <uv.h>

#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace testnet {

class LoopTasks {
 public:
  LoopTasks() = default;
  LoopTasks(const LoopTasks&) = delete;
  LoopTasks& operator=(const LoopTasks&) = delete;

  // Before the loop runs: takes work from now on.
  void open(uv_loop_t* loop) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      accepting_ = true;
    }
    wake_.data = this;
    uv_async_init(loop, &wake_, [](uv_async_t* a) { static_cast<LoopTasks*>(a->data)->runQueued(); });
  }

  // Any thread: queues `fn` for the loop. False once the loop stopped
  // taking work (`fn` is dropped).
  bool post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accepting_) return false;
    tasks_.push_back(std::move(fn));
    uv_async_send(&wake_);
    return true;
  }

  // Runs `fn` on the loop and waits for it; at once on the loop's own
  // thread. Returns without running it when the loop takes no more work.
  void sync(const std::function<void()>& fn, std::thread::id loopThread) {
    if (loopThread == std::this_thread::get_id()) {
      fn();
      return;
    }
    std::promise<void> done;
    if (!post([&] {
          fn();
          done.set_value();
        })) {
      return;
    }
    done.get_future().wait();
  }

  // On the loop's thread, as it stops: takes no more work and closes the
  // wake-up handle (the loop's last turn completes the close).
  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    accepting_ = false;
    uv_close(reinterpret_cast<uv_handle_t*>(&wake_), nullptr);
  }

  // After the loop ended: drops work that came too late to run.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
  }

 private:
  void runQueued() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work.swap(tasks_);
    }
    for (auto& fn : work) fn();
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool accepting_ = false;
  uv_async_t wake_{};
};

}  // namespace testnet
