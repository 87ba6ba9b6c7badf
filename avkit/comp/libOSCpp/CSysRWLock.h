// The audio engine's reader/writer lock: many readers at once, or one
// writer. Each operation answers the platform's result (0 on success, else
// an error number such as EBUSY for a busy Try). Used where readers are
// frequent and the writer rare, such as the log writers and the callback
// they call. Not copyable; owns its primitive.
#pragma once

#include <pthread.h>

class CSysRWLockBase {
 public:
  virtual int ReadLock() = 0;
  virtual int WriteLock() = 0;
  virtual int TryReadLock() = 0;
  virtual int TryWriteLock() = 0;
  virtual int Unlock() = 0;
  virtual ~CSysRWLockBase() = default;

 protected:
  CSysRWLockBase() = default;
  CSysRWLockBase(const CSysRWLockBase&) = delete;
  CSysRWLockBase& operator=(const CSysRWLockBase&) = delete;
};

class CSysRWLock : public CSysRWLockBase {
 public:
  CSysRWLock();
  ~CSysRWLock() override;

  int ReadLock() override;
  int WriteLock() override;
  int TryReadLock() override;
  int TryWriteLock() override;
  int Unlock() override;

 private:
  pthread_rwlock_t lock_;
};
