#include "imkit/DrxSDK/source/base/DRXTimerImpl.h"

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "platform/Thread.h"

DRXTimerImpl::~DRXTimerImpl() { StopTimer(); }

void DRXTimerImpl::StartTimer(double seconds, bool repeat, TTimerCallBack* callback) {
  // A second platform timer could never be stopped again and would outlive
  // this object: a restart replaces the running one.
  StopTimer();
  callback_ = callback;
  timerLoop_ = plat::RunLoop::current();
  auto tick = [this] { timer_callback(); };
  const plat::Duration interval = plat::seconds(seconds);
  timerId_ = timerLoop_ ? timerLoop_->addTimer(interval, repeat, tick)
                        : plat::MainLoop::main().addTimer(interval, repeat, tick);
}

void DRXTimerImpl::StopTimer() {
  if (timerId_ == 0) return;
  if (timerLoop_) {
    timerLoop_->cancel(timerId_);
  } else {
    plat::MainLoop::main().cancel(timerId_);
  }
  timerId_ = 0;
  timerLoop_ = nullptr;
}

void DRXTimerImpl::timer_callback() {
  TTimerCallBack* record = callback_;
  if (!record) return;
  DrxRunloop& network = DrxRunloop::instance();
  const std::string name = plat::Thread::currentName();
  if (!name.empty() && name == network.getThreadName()) {
    if (record->callback) record->callback(record->userData);
    return;
  }
  DRX_LOG(6, "@XX", "calling thread is not the network thread, dispatching to network thread");
  network.thread()->perform([this] { timer_callback(); }, true);
}
