#include "avkit/XPlatform/xputil/xptimer.h"

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"

namespace xptimer_detail {
constexpr const char* kModule = "Timer";
}  // namespace xptimer_detail

// --- CXPRealTimer ----------------------------------------------------------

CXPRealTimer::CXPRealTimer(bool useLock) : m_lock(nullptr) {
  if (useLock) {
    m_lock = new xpmutex_t;
    xplock_init(m_lock);
  }
}

CXPRealTimer::~CXPRealTimer() {
  if (m_lock) {
    xplock_destroy(m_lock);
    delete m_lock;
  }
}

void CXPRealTimer::Lock() {
  if (m_lock) xplock_lock(m_lock);
}

void CXPRealTimer::Unlock() {
  if (m_lock) xplock_unlock(m_lock);
}

void CXPRealTimer::CancelLocked(const Entry& entry) {
  if (entry.task) entry.task->CancelTask(entry.taskId);
}

void CXPRealTimer::Start(CXPTaskBase* task, uint32_t intervalMs, uint32_t timerId, bool oneShot) {
  if (!task) return;
  if (!m_lock && !task->IsLoopThread()) {
    xplog_print(XPLOG_ERROR, xptimer_detail::kModule, __LINE__,
                "SetTimer fail, in other thread curthread[%u] != [%u]",
                static_cast<unsigned>(xpthread_selfid()),
                static_cast<unsigned>(task->LoopThreadId()));
    return;
  }
  CScopePtr<CXPRealTimer> keep(this);
  Lock();
  auto found = m_timers.find(timerId);
  if (found != m_timers.end()) {
    CancelLocked(found->second);
    m_timers.erase(found);
  }
  {
    // The argument's count is plain: the local references are dropped
    // under the lock, which the task thread's dispatch takes first.
    auto* arg = new CXPRealTimerArg(timerId);
    tagXPTaskCall call(this, this, &CXPRealTimer::Dispatch, arg);
    arg->Release();
    const uint32_t taskId = task->PushDelayTask(&call, intervalMs, oneShot ? 0 : 1);
    if (taskId != 0) {
      Entry& entry = m_timers[timerId];
      entry.task = task;
      entry.taskId = taskId;
      entry.oneShot = oneShot;
    }
  }
  Unlock();
}

void CXPRealTimer::Stop(uint32_t timerId) {
  Lock();
  if (timerId == kXPTimerAll) {
    for (const auto& timer : m_timers) CancelLocked(timer.second);
    m_timers.clear();
  } else {
    auto found = m_timers.find(timerId);
    if (found != m_timers.end()) {
      CancelLocked(found->second);
      m_timers.erase(found);
    }
  }
  Unlock();
}

int32_t CXPRealTimer::Dispatch(CXPRealTimerArg* arg) {
  if (!arg) return 1;
  const uint32_t timerId = arg->TimerId();
  Lock();
  auto found = m_timers.find(timerId);
  if (found == m_timers.end()) {
    xplog_print(XPLOG_NOTICE, xptimer_detail::kModule, __LINE__, "Timer not Exist [%u]", timerId);
    Unlock();
    return 1;
  }
  // The entry's task reference may be the last one: it goes after the
  // lock.
  CScopePtr<CXPTaskBase> task;
  if (found->second.oneShot) {
    task = found->second.task;
    m_timers.erase(found);
  }
  CXPTimerBase* owner = m_owner;
  Unlock();
  if (owner) owner->OnTimer(timerId);
  return 0;
}

void CXPRealTimer::SetOwner(CXPTimerBase* owner) {
  Lock();
  m_owner = owner;
  Unlock();
}

bool CXPRealTimer::IsRunning(uint32_t timerId) {
  Lock();
  const bool running = m_timers.count(timerId) != 0;
  Unlock();
  return running;
}

// --- CXPTimer --------------------------------------------------------------

namespace xptimer_detail {

// A real timer owned by `owner` (the pointer takes the creator's reference).
CScopePtr<CXPRealTimer> makeRealTimer(bool useLock, CXPTimerBase* owner) {
  auto* timer = new CXPRealTimer(useLock);
  CScopePtr<CXPRealTimer> owned(timer);
  timer->Release();
  owned->SetOwner(owner);
  return owned;
}

// The owner's end: its timers stop and the real timer forgets it.
void retireRealTimer(CScopePtr<CXPRealTimer>& timer) {
  timer->Stop(kXPTimerAll);
  timer->SetOwner(nullptr);
  timer = nullptr;
}

}  // namespace xptimer_detail

CXPTimer::CXPTimer(int useLock, CXPTaskBase* task)
    : m_realTimer(xptimer_detail::makeRealTimer(useLock != 0, this)), m_task(task) {}

CXPTimer::~CXPTimer() {
  xptimer_detail::retireRealTimer(m_realTimer);
  m_task = nullptr;
}

void CXPTimer::SetTask(CXPTaskBase* task) {
  if (task == m_task.get()) return;
  if (m_task) KillTimer(kXPTimerAll);
  m_task = task;
}

void CXPTimer::SetTimer(uint32_t intervalMs, uint32_t timerId, bool oneShot) {
  if (!m_task) {
    m_task = xptask_current();
    if (!m_task) {
      xplog_print(XPLOG_ERROR, xptimer_detail::kModule, __LINE__, "SetTimer Fail, Task = NULL");
      return;
    }
  }
  m_realTimer->Start(m_task.get(), intervalMs, timerId, oneShot);
}

void CXPTimer::KillTimer(uint32_t timerId) {
  if (m_task) m_realTimer->Stop(timerId);
}

// --- CXPTimer_MultiThread --------------------------------------------------

CXPTimer_MultiThread::CXPTimer_MultiThread()
    : m_realTimer(xptimer_detail::makeRealTimer(true, this)) {}

CXPTimer_MultiThread::~CXPTimer_MultiThread() { xptimer_detail::retireRealTimer(m_realTimer); }

void CXPTimer_MultiThread::KillTimer(uint32_t timerId) { m_realTimer->Stop(timerId); }
