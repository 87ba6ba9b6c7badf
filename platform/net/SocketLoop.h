// SocketLoop: the one network thread of the asynchronous sockets (a libuv
// loop). Internal to platform/net: sockets hand it work and it posts their
// events to the delegate's queue.
#pragma once

#include <uv.h>

#include <functional>

namespace plat::net {

class SocketLoop {
 public:
  static SocketLoop& shared();
  // Runs `fn` on the loop's thread (later, in order).
  void post(std::function<void(uv_loop_t*)> fn);
  // Runs `fn` there and waits for it; never call from the loop's thread.
  void sync(const std::function<void(uv_loop_t*)>& fn);
  bool isLoopThread() const;

 private:
  SocketLoop();
  struct Impl;
  Impl* impl_;
};

}  // namespace plat::net
