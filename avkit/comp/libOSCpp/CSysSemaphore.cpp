#include "avkit/comp/libOSCpp/CSysSemaphore.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace sys_semaphore_detail {

// A far limit would overflow the kernel's arithmetic; a sleeper that
// reaches this one looks at its deadline again.
constexpr plat::Duration kLongestSleep = std::chrono::hours(1);

void FutexWake(std::atomic<uint32_t>* word, int count) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace sys_semaphore_detail

CSysSemaphore::CSysSemaphore() {
  // A manual clock moves only when a test moves it: each move (and a change
  // of clock) wakes every sleeper to look at its deadline again.
  listener_ = plat::ClockCondition::addMoveListener([this] {
    word_.fetch_add(1);
    if (sleepers_.load() > 0) sys_semaphore_detail::FutexWake(&word_, INT_MAX);
  });
}

CSysSemaphore::~CSysSemaphore() { plat::ClockCondition::removeMoveListener(listener_); }

void CSysSemaphore::Signal() {
  count_.fetch_add(1);
  word_.fetch_add(1);
  // A sleeper counted itself before it looked at the count, so either it
  // saw this signal or it is counted here; the word moved, so one about to
  // sleep does not.
  if (sleepers_.load() > 0) sys_semaphore_detail::FutexWake(&word_, 1);
}

bool CSysSemaphore::TryTake() {
  int64_t c = count_.load();
  while (c > 0) {
    if (count_.compare_exchange_weak(c, c - 1)) return true;
  }
  return false;
}

void CSysSemaphore::Sleep(uint32_t seen, plat::Duration limit) {
  timespec relative{};
  timespec* timeout = nullptr;
  if (limit > plat::Duration::zero()) {
    const auto ns = std::min(limit, sys_semaphore_detail::kLongestSleep).count();
    relative.tv_sec = static_cast<time_t>(ns / 1000000000);
    relative.tv_nsec = static_cast<long>(ns % 1000000000);
    timeout = &relative;
  }
  // Returns at once when the word already moved on; an interruption or a
  // spurious return only sends the caller round its loop again.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}

bool CSysSemaphore::WaitUntil(const plat::MonoTime* deadline) {
  for (;;) {
    if (TryTake()) return true;
    const uint32_t seen = word_.load();
    sleepers_.fetch_add(1);
    if (TryTake()) {
      sleepers_.fetch_sub(1);
      return true;
    }
    plat::Duration limit = plat::Duration::zero();
    if (deadline != nullptr) {
      plat::Clock& clock = plat::Clock::current();
      const plat::MonoTime now = clock.monotonicNow();
      if (now >= *deadline) {
        sleepers_.fetch_sub(1);
        return TryTake();
      }
      // Manual time moves only through the listener, which wakes us.
      if (!clock.isManual()) limit = *deadline - now;
    }
    Sleep(seen, limit);
    sleepers_.fetch_sub(1);
  }
}

bool CSysSemaphore::Wait(uint32_t ms) {
  const plat::MonoTime deadline = plat::Clock::current().monotonicNow() + plat::millis(ms);
  return WaitUntil(&deadline);
}

void CSysSemaphore::Wait() { WaitUntil(nullptr); }

void CSysSemaphore::Reset() { count_.store(0); }
