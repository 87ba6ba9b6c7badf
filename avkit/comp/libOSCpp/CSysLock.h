// Locks of the audio engine.
//
// CSysLockBase is the interface the engine's objects hold; CSysLock is a
// pthread mutex (created recursive, so a node may re-enter its own lock
// from a callback), CSysSpinLock a busy-waiting lock for the very short
// sections of the real-time audio threads (buffer queues, pool free lists).
// Each object owns its primitive; none is copyable.
#pragma once

#include <pthread.h>

#include <atomic>

class CSysLockBase {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // 0 when taken, non-zero when the lock is busy.
  virtual int TryLock() = 0;
  virtual ~CSysLockBase() = default;

 protected:
  CSysLockBase() = default;
  CSysLockBase(const CSysLockBase&) = delete;
  CSysLockBase& operator=(const CSysLockBase&) = delete;
};

class CSysLock : public CSysLockBase {
 public:
  // `recursive` gives a mutex that the holding thread may take again.
  explicit CSysLock(bool recursive = true);
  ~CSysLock() override;

  void Lock() override;
  void Unlock() override;
  // The pthread result: 0 when taken, EBUSY when another thread holds it.
  int TryLock() override;

 private:
  pthread_mutex_t mutex_;
};

class CSysSpinLock : public CSysLockBase {
 public:
  CSysSpinLock() = default;
  ~CSysSpinLock() override = default;

  void Lock() override;
  void Unlock() override;
  // 0 when taken, -1 at once when busy. Not recursive.
  int TryLock() override;

 private:
  std::atomic<bool> held_{false};
};

// Holds a lock for a scope.
class CSysAutoLock {
 public:
  explicit CSysAutoLock(CSysLockBase& lock) : lock_(lock) { lock_.Lock(); }
  ~CSysAutoLock() { lock_.Unlock(); }
  CSysAutoLock(const CSysAutoLock&) = delete;
  CSysAutoLock& operator=(const CSysAutoLock&) = delete;

 private:
  CSysLockBase& lock_;
};
