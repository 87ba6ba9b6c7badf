// SocketLoop: the one network thread of the asynchronous sockets (a libuv
// loop). Internal to platform/net: sockets hand it work and it posts their
// events to the delegate's queue.
//
// When the process exits the loop stops before the libraries' own exit
// clean-up runs: libuv tears down its worker threads then, and a name lookup
// started on the loop at that moment would abort the process. From then on
// work handed to the loop is dropped.
#pragma once

#include <uv.h>

#include <functional>

namespace plat::net {

class SocketLoop {
 public:
  static SocketLoop& shared();
  // Runs `fn` on the loop's thread (later, in order); dropped once the loop
  // has stopped at exit.
  void post(std::function<void(uv_loop_t*)> fn);
  // Runs `fn` there and waits for it; never call from the loop's thread.
  // Returns without running it once the loop has stopped at exit.
  void sync(const std::function<void(uv_loop_t*)>& fn);
  bool isLoopThread() const;

 private:
  SocketLoop();
  static void stopAtExit();
  struct Impl;
  Impl* impl_;
};

}  // namespace plat::net
