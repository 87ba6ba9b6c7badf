#include "imkit/DrxSDK/source/net/DRXNetworkChecker.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "platform/Clock.h"

namespace {
}  // namespace

DRXNetworkChecker::DRXNetworkChecker()
    : probe_({[this] { OnConnected(); }, nullptr, [this] { OnFailed(); }}) {}

void DRXNetworkChecker::Start() {
  DRX_LOG(1, kDrxTagNetwork, "start check");
  running_ = true;
  startTime_ = plat::Clock::current().unixMillis();
  if (auto* lists = DrxGlobals::shared().serverList) lists->ResetAddrChoice();
  if (!probe_.Connect()) OnFailed();
}

void DRXNetworkChecker::Cancel() {
  DRX_LOG(1, kDrxTagNetwork, "cancel check");
  probe_.Drop();
  running_ = false;
  startTime_ = 0;
}

void DRXNetworkChecker::OnConnected() {
  DRX_LOG(1, kDrxTagNetwork, "network checker: check ok, cost:%lld",
          static_cast<long long>(probe_.connectCostMs()));
  probe_.Drop();
  running_ = false;
}

void DRXNetworkChecker::OnFailed() {
  DRX_LOG(1, kDrxTagNetwork, "network checker: check fail");
  probe_.Drop();
  running_ = false;
}
