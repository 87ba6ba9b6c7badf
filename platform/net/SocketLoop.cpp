#include "platform/net/SocketLoop.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace plat::net {

struct SocketLoop::Impl {
  uv_loop_t loop;
  uv_async_t wake;
  std::mutex mutex;
  std::deque<std::function<void(uv_loop_t*)>> work;
  std::thread thread;
  std::thread::id id;

  static void onWake(uv_async_t* handle) {
    auto* self = static_cast<Impl*>(handle->data);
    std::deque<std::function<void(uv_loop_t*)>> batch;
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      batch.swap(self->work);
    }
    for (auto& fn : batch) fn(&self->loop);
  }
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
  std::mutex started;
  std::condition_variable ready;
  bool running = false;
  impl_->thread = std::thread([this, &started, &ready, &running] {
    pthread_setname_np(pthread_self(), "plat.sockets");
    {
      std::lock_guard<std::mutex> lock(started);
      impl_->id = std::this_thread::get_id();
      running = true;
    }
    ready.notify_all();
    uv_run(&impl_->loop, UV_RUN_DEFAULT);
  });
  std::unique_lock<std::mutex> lock(started);
  ready.wait(lock, [&] { return running; });
  impl_->thread.detach();
}

void SocketLoop::post(std::function<void(uv_loop_t*)> fn) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->work.push_back(std::move(fn));
  }
  uv_async_send(&impl_->wake);
}

void SocketLoop::sync(const std::function<void(uv_loop_t*)>& fn) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  post([&](uv_loop_t* loop) {
    fn(loop);
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return done; });
}

bool SocketLoop::isLoopThread() const { return std::this_thread::get_id() == impl_->id; }

}  // namespace plat::net
