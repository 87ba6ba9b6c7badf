// CDRXTimer: the small owner object around a DRXTimerImpl that every timer
// of the transport is (the packet time-out check, reconnect and check
// timers, the block checker, the TCP checker and engine). Its callback runs
// on "drxthread" (DRXTimerImpl). Destroying the owner stops the timer.
//
// The one-shot factory starts an owner once; an interval of 0 or less
// becomes 1 ms. Owned by the module that creates it; used on "drxthread".
#pragma once

#include <memory>

#include "imkit/DrxSDK/source/base/DRXTimerImpl.h"

class CDRXTimer {
 public:
  CDRXTimer();
  ~CDRXTimer();
  CDRXTimer(const CDRXTimer&) = delete;
  CDRXTimer& operator=(const CDRXTimer&) = delete;

  void Start(bool repeat, TTimerCallBack* callback, double seconds);
  void Stop();

  DRXTimerImpl& impl() { return *impl_; }

  // A one-shot timer after `seconds` (0 or less: 1 ms), released with
  // DestroyOneShot.
  static CDRXTimer* CreateOneShot(TTimerCallBack* callback, double seconds);
  static void DestroyOneShot(CDRXTimer* timer);

 private:
  std::unique_ptr<DRXTimerImpl> impl_;
};
