#include "avkit/comp/libOSCpp/CSysLock.h"

#include <sched.h>

CSysLock::CSysLock(bool recursive) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}

CSysLock::~CSysLock() { pthread_mutex_destroy(&mutex_); }

void CSysLock::Lock() { pthread_mutex_lock(&mutex_); }

void CSysLock::Unlock() { pthread_mutex_unlock(&mutex_); }

int CSysLock::TryLock() { return pthread_mutex_trylock(&mutex_); }

void CSysSpinLock::Lock() {
  for (;;) {
    if (!held_.exchange(true, std::memory_order_acquire)) return;
    // Wait on a plain load so the cache line is not bounced while busy;
    // give the holder the core after a while in case it was preempted.
    int spins = 0;
    while (held_.load(std::memory_order_relaxed)) {
      if (++spins >= 64) {
        sched_yield();
        spins = 0;
      }
    }
  }
}

void CSysSpinLock::Unlock() { held_.store(false, std::memory_order_release); }

int CSysSpinLock::TryLock() {
  if (held_.load(std::memory_order_relaxed)) return -1;
  return held_.exchange(true, std::memory_order_acquire) ? -1 : 0;
}
