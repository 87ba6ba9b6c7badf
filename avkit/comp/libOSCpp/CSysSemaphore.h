// CSysSemaphore: the counting semaphore the engine's device, observer and
// network threads wait on. Its timed wait runs on plat::Clock (a manual clock's
// move ends it), so a thread that wakes every few milliseconds to check
// its work follows manual time in tests.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class CSysSemaphore {
 public:
  CSysSemaphore() = default;
  CSysSemaphore(const CSysSemaphore&) = delete;
  CSysSemaphore& operator=(const CSysSemaphore&) = delete;

  void Signal();
  // Takes one signal: true, or false when `ms` milliseconds of the clock
  // passed without one.
  bool Wait(uint32_t ms);
  // Takes one signal, waiting for it as long as it takes.
  void Wait();
  // Forgets the signals not yet taken.
  void Reset();

 private:
  plat::ClockCondition cond_;
  int64_t count_ = 0;
};
