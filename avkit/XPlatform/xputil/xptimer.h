// Timers of the AV kit: periodic and one-shot callbacks, identified by a
// number the owner chooses, on the owner's task thread.
//
// A timer is a delayed task call whose target is a counted real timer
// (CXPRealTimer), not the owner: a callback that comes due after the owner
// has gone finds nobody to call. CXPTimer binds to one task (given, or the
// thread's own at the first SetTimer) and, without a lock, must be started
// on that task's thread; CXPTimer_MultiThread's real timer has a lock and
// may be stopped from any thread. OnTimer runs on the task's thread,
// outside the lock. No OnTimer comes for an id after KillTimer on the
// task's own thread, nor after the owner's destruction there.
#pragma once

#include <cstdint>
#include <map>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

class CXPTaskBase;

// KillTimer with this id stops every timer of the owner.
inline constexpr uint32_t kXPTimerAll = 0xffffffffu;

class CXPTimerBase {
 public:
  virtual void OnTimer(uint32_t timerId) = 0;
  virtual ~CXPTimerBase() = default;
};

// The argument of a timer's task call.
class CXPRealTimerArg : public CRefCount {
 public:
  explicit CXPRealTimerArg(uint32_t timerId) : m_timerId(timerId) {}
  uint32_t TimerId() const { return m_timerId; }

 private:
  uint32_t m_timerId;
};

class CXPRealTimer : public CRefCountSafe {
 public:
  explicit CXPRealTimer(bool useLock);
  ~CXPRealTimer() override;

  // Starts (or restarts) `timerId` on `task`. Without a lock only the
  // task's loop thread may do so.
  void Start(CXPTaskBase* task, uint32_t intervalMs, uint32_t timerId, bool oneShot);
  // kXPTimerAll stops every timer; an unknown id is ignored.
  void Stop(uint32_t timerId);
  // The timer's delayed call: 1 when the id is no longer running.
  int32_t Dispatch(CXPRealTimerArg* arg);

  void SetOwner(CXPTimerBase* owner);
  bool IsRunning(uint32_t timerId);

 private:
  struct Entry {
    CScopePtr<CXPTaskBase> task;
    uint32_t taskId = 0;
    bool oneShot = false;
  };
  void Lock();
  void Unlock();
  // Under the lock.
  void CancelLocked(const Entry& entry);

  xpmutex_t* m_lock;
  std::map<uint32_t, Entry> m_timers;
  CXPTimerBase* m_owner = nullptr;
};

class CXPTimer : public CXPTimerBase {
 public:
  explicit CXPTimer(int useLock = 0, CXPTaskBase* task = nullptr);
  ~CXPTimer() override;

  // Moves the timers to another task: the running ones are killed.
  void SetTask(CXPTaskBase* task);
  // The room layer's name for SetTask.
  void SetTaskBase(CXPTaskBase* task) { SetTask(task); }
  void SetTimer(uint32_t intervalMs, uint32_t timerId, bool oneShot = false);
  void KillTimer(uint32_t timerId);
  CXPTaskBase* GetTask() const { return m_task.get(); }
  bool IsTimerRunning(uint32_t timerId) { return m_realTimer->IsRunning(timerId); }

 private:
  CScopePtr<CXPRealTimer> m_realTimer;
  CScopePtr<CXPTaskBase> m_task;
};

class CXPTimer_MultiThread : public CXPTimerBase {
 public:
  CXPTimer_MultiThread();
  ~CXPTimer_MultiThread() override;
  void KillTimer(uint32_t timerId);

 protected:
  CXPRealTimer* RealTimer() const { return m_realTimer.get(); }

 private:
  CScopePtr<CXPRealTimer> m_realTimer;
};
