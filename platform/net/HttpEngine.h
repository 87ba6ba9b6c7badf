// HttpEngine: the HTTP client's one network thread (libcurl multi
// interface). Internal to platform/net: HttpQueue hands it requests, it
// runs their transfers and posts results and progress to the main loop.
//
// It lives to the end of the process: threads that run until then may hand
// it requests while statics are destroyed. When the process exits its
// thread ends, before the libraries' own exit clean-up; requests handed to
// it from then on are dropped.
#pragma once

#include <functional>
#include <memory>

namespace plat::net {

class HttpRequest;

// Takes a request out of the waiting line of its queue; false when it is not
// waiting there (running, or never queued).
bool httpQueueRemoveWaiting(const std::shared_ptr<void>& queueState, HttpRequest* request);

class HttpEngine {
 public:
  static HttpEngine& shared();
  // The HTTP and TLS libraries' process-wide set-up, on the calling thread
  // (once; later calls do nothing). The TLS library registers its own exit
  // clean-up as it sets itself up: a set-up still running on another
  // thread when the process exits would have its state torn down under it.
  static void setUpLibraries();

  // Runs the transfer of `request`; `ended` runs on the network thread when
  // the transfer is over (answered, failed or cancelled), before the result
  // reaches the main loop.
  void start(std::shared_ptr<HttpRequest> request, std::function<void()> ended);
  // Stops a running transfer without delivering anything.
  void cancel(const std::shared_ptr<HttpRequest>& request);

  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;
  ~HttpEngine() = delete;

 private:
  HttpEngine();
  static void stopAtExit();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net
