// corvane::av::AVTimer: a timer for main-thread objects of the AV context.
// It arms a CXPTimer on the shared task thread "sdk_task_default" and hands
// each expiry to its callback on the main thread.
//
// Start and Stop act at once on the task thread; from any other thread they
// post themselves there and wait (without a time-out) until they ran, so
// the task thread must never call them through a thread that waits for it.
// An expiry always hops to the main thread; one already posted when the
// timer is stopped still reaches the callback. A one-shot timer stays
// "started" after it fired: Start does nothing again until Stop.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptimer.h"

class CWorkTaskHelp;

namespace corvane::av {

// The owner's side: called on the main thread for each expiry.
class AVTimerCallBack : public CRefCountSafe {
 public:
  virtual void OnTimer() = 0;
};

// Forwards the expiry to a member function of its owner until cleared.
template <class TOwner>
class CAVTimerCallBack : public AVTimerCallBack {
 public:
  using Hook = void (TOwner::*)();
  CAVTimerCallBack(TOwner* owner, Hook hook) : m_pOwner(owner), m_hook(hook) {}
  void Clear() {
    m_pOwner = nullptr;
    m_hook = nullptr;
  }
  void OnTimer() override {
    if (m_pOwner && m_hook) (m_pOwner->*m_hook)();
  }

 private:
  TOwner* m_pOwner;
  Hook m_hook;
};

// The one id of every AV timer (each has its own CXPTimer).
inline constexpr uint32_t kAVTimerId = 0xE00000;

class AVTimer : public CRefCountSafe, public CAsynCall, public CXPTimer {
 public:
  // A new timer (count 1, owned by the caller) in `*timer`; false, and
  // nothing made, when either pointer is null.
  static bool Create(AVTimerCallBack* callback, AVTimer** timer);

  explicit AVTimer(AVTimerCallBack* callback);
  ~AVTimer() override;

  // Arms the timer for `interval_ms` (once, or every interval) unless it
  // is started already.
  void Start(uint32_t interval_ms, bool once);
  // Disarms it when started.
  void Stop();
  // The CXPTimer's expiry, on the task thread: hops to the main thread.
  void OnTimer(uint32_t timer_id) override;

  // Whether it is started (changed on the task thread only).
  bool IsStarted() const { return m_bStarted; }
  // The task thread the timer runs on.
  CXPTaskBase* GetTaskBase() const;

  // The halves that run on the task thread and on the main thread.
  void StartInternal(uint32_t interval_ms, bool once);
  void StopInternal();
  void OnTimerInternal(uint32_t timer_id);

 private:
  CScopePtr<AVTimerCallBack> m_pCallback;
  uint32_t m_timerId = kAVTimerId;
  bool m_bStarted = false;
  CWorkTaskHelp* m_pTaskHelp;
};

}  // namespace corvane::av
