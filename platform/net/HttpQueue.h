// HttpQueue: runs HTTP requests, at most a given number at once.
//
// Requests wait in the order they were added and start as running ones end.
// A suspended queue starts nothing until it is resumed; requests already
// running go on. sharedQueue() is the client's own queue of width 4, on
// which HttpRequest::startAsynchronous() puts a request. Thread-safe; owned
// by whoever made it (the shared one lives for the process).
#pragma once

#include <cstddef>
#include <memory>

namespace plat::net {

class HttpRequest;

class HttpQueue {
 public:
  explicit HttpQueue(size_t maxConcurrentOperationCount);
  // Cancels the requests still waiting; running ones finish as usual.
  ~HttpQueue();
  HttpQueue(const HttpQueue&) = delete;
  HttpQueue& operator=(const HttpQueue&) = delete;

  static HttpQueue& sharedQueue();
  // Sets the HTTP and TLS libraries up on the calling thread (about a
  // millisecond), then the HTTP client's network thread on the global work
  // queue, once a process: the system's start calls it, so that the
  // application's first request finds it running.
  static void prepareInBackground();

  void addOperation(std::shared_ptr<HttpRequest> request);
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // Requests waiting or running.
  size_t operationCount() const;
  size_t maxConcurrentOperationCount() const;
  void cancelAllOperations();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace plat::net
