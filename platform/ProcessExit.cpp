/*
 * Ends the process through a replaceable handler, and counts forks so that caches can tell a child
 * from its parent.
 */
#include "platform/ProcessExit.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace plat {

namespace {
// Allocated once and not freed, so it outlasts static destruction.
std::function<void(int)>& handler() {
  static std::function<void(int)>* h = new std::function<void(int)>();
  return *h;
}
}  // namespace

void exitProcess(int code) {
  if (handler()) {
    // With a handler installed, control returns to the caller.
    handler()(code);
    return;
  }
  std::exit(code);
}

void setProcessExitHandlerForTesting(std::function<void(int code)> h) { handler() = std::move(h); }

namespace {
std::atomic<unsigned> gForkGeneration{0};
}  // namespace

unsigned forkGeneration() {
  // Registered before any cache is filled under the value answered here.
  static std::once_flag registered;
  // Registering once keeps each fork to a single increment.
  std::call_once(registered, [] {
    ::pthread_atfork(nullptr, nullptr, [] { gForkGeneration.fetch_add(1, std::memory_order_relaxed); });
  });
  return gForkGeneration.load(std::memory_order_relaxed);
}

}  // namespace plat
