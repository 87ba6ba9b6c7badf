#include "platform/net/SocketLoop.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace plat::net {

namespace {
// How long exit waits for the loop to finish the callback it is in.
constexpr auto kStopWait = std::chrono::seconds(5);
}  // namespace

struct SocketLoop::Impl {
  uv_loop_t loop;
  uv_async_t wake;
  uv_async_t stop;
  std::mutex mutex;
  // Signalled when a synchronous call has run and when the loop has stopped.
  std::condition_variable changed;
  std::deque<std::function<void(uv_loop_t*)>> work;
  bool stopping = false;  // exit began: no more work runs
  bool stopped = false;   // the thread has left the loop for good
  std::thread thread;
  std::thread::id id;

  static void onWake(uv_async_t* handle) {
    auto* self = static_cast<Impl*>(handle->data);
    std::deque<std::function<void(uv_loop_t*)>> batch;
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      if (self->stopping) return;
      batch.swap(self->work);
    }
    for (auto& fn : batch) fn(&self->loop);
  }

  static void onStop(uv_async_t* handle) { uv_stop(handle->loop); }
};

SocketLoop& SocketLoop::shared() {
  // Never destroyed: sockets may still hand it work while the process exits.
  static SocketLoop* loop = new SocketLoop();
  return *loop;
}

SocketLoop::SocketLoop() : impl_(new Impl()) {
  uv_loop_init(&impl_->loop);
  uv_async_init(&impl_->loop, &impl_->wake, &Impl::onWake);
  impl_->wake.data = impl_;
  uv_async_init(&impl_->loop, &impl_->stop, &Impl::onStop);
  std::mutex started;
  std::condition_variable ready;
  bool running = false;
  impl_->thread = std::thread([this, &started, &ready, &running] {
    pthread_setname_np(pthread_self(), "plat.sockets");
    {
      // Notified under the lock: the waiter, whose stack holds the mutex
      // and the condition, cannot return and drop them before this is done.
      std::lock_guard<std::mutex> lock(started);
      impl_->id = std::this_thread::get_id();
      running = true;
      ready.notify_all();
    }
    uv_run(&impl_->loop, UV_RUN_DEFAULT);
    // Only the stop at exit ends the loop (the wake handle keeps it alive).
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopped = true;
    impl_->changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(started);
  ready.wait(lock, [&] { return running; });
  impl_->thread.detach();
  // Handlers registered now run before the shared libraries' clean-up.
  std::atexit(&SocketLoop::stopAtExit);
}

void SocketLoop::stopAtExit() {
  SocketLoop& self = shared();
  Impl* impl = self.impl_;
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    if (impl->stopping) return;
    impl->stopping = true;
  }
  // Exiting from a socket callback: the loop cannot be waited for here.
  if (self.isLoopThread()) return;
  uv_async_send(&impl->stop);
  std::unique_lock<std::mutex> lock(impl->mutex);
  impl->changed.wait_for(lock, kStopWait, [impl] { return impl->stopped; });
}

void SocketLoop::post(std::function<void(uv_loop_t*)> fn) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->work.push_back(std::move(fn));
  }
  uv_async_send(&impl_->wake);
}

void SocketLoop::sync(const std::function<void(uv_loop_t*)>& fn) {
  bool done = false;
  post([&](uv_loop_t* loop) {
    fn(loop);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    done = true;
    impl_->changed.notify_all();
  });
  // A call queued when exit began never runs; the stop ends the wait.
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->changed.wait(lock, [&] { return done || impl_->stopped; });
}

bool SocketLoop::isLoopThread() const { return std::this_thread::get_id() == impl_->id; }

}  // namespace plat::net
