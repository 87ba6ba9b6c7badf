#include "imkit/DrxSDK/source/net/DRXTcpChecker.h"

#include <chrono>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "platform/Clock.h"

namespace {

int64_t monotonicSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(plat::Clock::current().monotonicNow())
      .count();
}

}  // namespace

DRXTcpChecker::DRXTcpChecker(std::function<void()> checkOk)
    : checkOk_(std::move(checkOk)),
      probe_({[this] { OnConnected(); }, [this] { OnPingAnswered(); }, [this] { OnFailed(); }}) {
  keepCallback_ = {&DRXTcpChecker::KeepThunk, this};
}

DRXTcpChecker::~DRXTcpChecker() { keepTimer_.Stop(); }

void DRXTcpChecker::Cancel() {
  if (state_ == kChecking) {
    DRX_LOG(1, kDrxTagNetwork, "cancel check");
    probe_.Drop();
    if (auto* lists = DrxGlobals::shared().serverList) lists->ResetAddrChoice();
    keepTimer_.Stop();
  }
  state_ = kIdle;
  armedAt_ = 0;
  answers_ = 0;
  keepTimePassed_ = false;
  probeConnected_ = false;
}

void DRXTcpChecker::Arm() {
  state_ = kArmed;
  armedAt_ = monotonicSeconds();
}

void DRXTcpChecker::Check() {
  if (state_ != kArmed || monotonicSeconds() - armedAt_ <= DrxCurrentParams().tcpCheckInterval) return;
  DRX_LOG(1, kDrxTagNetwork, "start check");
  state_ = kChecking;
  answers_ = 0;
  keepTimePassed_ = false;
  if (!probe_.Connect()) OnFailed();
}

void DRXTcpChecker::OnConnected() {
  probeConnected_ = true;
  keepTimer_.Start(false, &keepCallback_, DrxCurrentParams().tcpCheckOkKeepTime);
}

void DRXTcpChecker::OnPingAnswered() {
  ++answers_;
  if (keepTimePassed_) Succeed();
}

void DRXTcpChecker::OnKeepTime() {
  keepTimePassed_ = true;
  if (answers_ > 0) Succeed();
}

void DRXTcpChecker::Succeed() {
  if (state_ != kChecking) return;
  DRX_LOG(1, kDrxTagNetwork, "check ok");
  Cancel();
  if (checkOk_) checkOk_();
}

void DRXTcpChecker::OnFailed() {
  if (state_ != kChecking) return;
  DRX_LOG(1, kDrxTagNetwork, "tcp checker: check fail, arm again");
  probe_.Drop();
  keepTimer_.Stop();
  probeConnected_ = false;
  Arm();
}

void DRXTcpChecker::KeepThunk(void* self) { static_cast<DRXTcpChecker*>(self)->OnKeepTime(); }
