// CSysSemaphore: the counting semaphore the engine's device, observer and
// network threads wait on. Its timed wait runs on plat::Clock (a manual clock's
// move ends it), so a thread that wakes every few milliseconds to check
// its work follows manual time in tests.
//
// The audio threads hand every 20 ms packet on through one of these, so a
// signal and a wait cost no more than the kernel's own wake-up: the count
// is an atomic, a signal makes a system call only when a thread sleeps on
// it, and a sleeper takes no lock when it wakes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

class CSysSemaphore {
 public:
  CSysSemaphore();
  ~CSysSemaphore();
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
  bool TryTake();
  // Sleeps until the word moves on from `seen` (a signal or a clock move),
  // at most `limit` of real time when positive.
  void Sleep(uint32_t seen, plat::Duration limit);
  bool WaitUntil(const plat::MonoTime* deadline);

  std::atomic<int64_t> count_{0};
  // Moved on by every signal and every move or change of the clock; the
  // sleepers wait on it.
  std::atomic<uint32_t> word_{0};
  std::atomic<int32_t> sleepers_{0};
  plat::ClockCondition::MoveListenerToken listener_ = 0;
};
