/*
 * Forwards start and stop to the owned DRXTimerImpl; the one-shot factory returns a heap object
 * that the caller must hand to DestroyOneShot, whose delete stops a timer still pending.
 */
#include "imkit/DrxSDK/source/base/CDRXTimer.h"

namespace {
constexpr double kShortestOneShot = 0.001;
}  // namespace

CDRXTimer::CDRXTimer() : impl_(std::make_unique<DRXTimerImpl>()) {}

CDRXTimer::~CDRXTimer() { Stop(); }

void CDRXTimer::Start(bool repeat, TTimerCallBack* callback, double seconds) {
  impl_->StartTimer(seconds, repeat, callback);
}

void CDRXTimer::Stop() { impl_->StopTimer(); }

CDRXTimer* CDRXTimer::CreateOneShot(TTimerCallBack* callback, double seconds) {
  auto* timer = new CDRXTimer();
  timer->Start(false, callback, seconds <= 0 ? kShortestOneShot : seconds);
  return timer;
}

void CDRXTimer::DestroyOneShot(CDRXTimer* timer) { delete timer; }
