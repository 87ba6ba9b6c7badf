#include "avkit/comp/libOSCpp/CSysSemaphore.h"

#include <mutex>

void CSysSemaphore::Signal() {
  {
    std::lock_guard<std::mutex> lock(cond_.mutex());
    ++count_;
  }
  // Woken after the unlock, a waiter takes the mutex at once instead of
  // blocking on it again. The count changed under the mutex, so a waiter
  // either sees it or already waits and gets this wake-up.
  cond_.notifyAllLocked();
}

bool CSysSemaphore::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> lock(cond_.mutex());
  const plat::MonoTime deadline = plat::Clock::current().monotonicNow() + plat::millis(ms);
  if (!cond_.waitUntil(lock, deadline, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

void CSysSemaphore::Wait() {
  std::unique_lock<std::mutex> lock(cond_.mutex());
  cond_.wait(lock, [this] { return count_ > 0; });
  --count_;
}

void CSysSemaphore::Reset() {
  std::lock_guard<std::mutex> lock(cond_.mutex());
  count_ = 0;
}
