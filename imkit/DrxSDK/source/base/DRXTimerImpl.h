// DRXTimerImpl: a timer of the transport whose callback always runs on the
// network thread "drxthread". The platform timer is scheduled on the run
// loop of the thread that starts it (a plat::Thread's loop, or the main
// loop on the main thread and on threads without a loop); when it fires
// anywhere but on "drxthread" the callback hops there and the firing thread
// waits until it has run.
//
// The callback record is owned by the timer's owner, who keeps it alive as
// long as the timer may fire. Started, stopped and destroyed by its owner
// (CDRXTimer) on the network thread; not locked.
#pragma once

#include "platform/MainLoop.h"
#include "platform/RunLoop.h"

struct TTimerCallBack {
  void (*callback)(void* userData) = nullptr;
  void* userData = nullptr;
};

class DRXTimerImpl {
 public:
  DRXTimerImpl() = default;
  ~DRXTimerImpl();
  DRXTimerImpl(const DRXTimerImpl&) = delete;
  DRXTimerImpl& operator=(const DRXTimerImpl&) = delete;

  // Schedules a platform timer after `seconds`, once or repeatedly; a
  // timer that still runs is stopped first.
  void StartTimer(double seconds, bool repeat, TTimerCallBack* callback);
  // Invalidates the platform timer; nothing when none runs.
  void StopTimer();
  // What the platform timer calls on each tick.
  void timer_callback();

  // The platform timer (0 while none runs) and the callback record.
  plat::TimerId timer() const { return timerId_; }
  TTimerCallBack* callback() const { return callback_; }

 private:
  plat::TimerId timerId_ = 0;
  plat::RunLoop* timerLoop_ = nullptr;  // null: the main loop
  TTimerCallBack* callback_ = nullptr;
};
