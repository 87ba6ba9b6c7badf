#include "imkit/DrxSDK/source/net/NetworkBlockChecker.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/CNetworkResponseSO.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrObserver.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"

namespace {
}

NetworkBlockChecker::NetworkBlockChecker(DRXPacketModule* packets,
                                         IDRXNetworkBlockCheckResult* result)
    : packets_(packets), result_(result) {
  checkCallback_ = {&NetworkBlockChecker::CheckThunk, this};
  switchCallback_ = {&NetworkBlockChecker::SwitchThunk, this};
}

void NetworkBlockChecker::CheckThunk(void* self) {
  static_cast<NetworkBlockChecker*>(self)->onCheckTimeout();
}

void NetworkBlockChecker::SwitchThunk(void* self) {
  static_cast<NetworkBlockChecker*>(self)->onSwitchToHttpTimeout();
}

void NetworkBlockChecker::doCheck() {
  if (checkSeq_ > 0) return;
  DRX_LOG(1, kDrxTagGeneral, "tcp block check ...");
  checkSeq_ = NetSeqIdMgr::shared().NextNetSeq();
  switchTimer_ = std::make_unique<CDRXTimer>();
  switchTimer_->Start(false, &switchCallback_, kSwitchSeconds);
  checkTimer_ = std::make_unique<CDRXTimer>();
  checkTimer_->Start(false, &checkCallback_, kCheckSeconds);
  auto probe = std::make_unique<CNetworkRequestSO>();
  probe->event = CNetworkEvent(kHeartbeatCommand, CAccountUin(CAccountUin::kDefaultType, "0"),
                               std::string("\x00\x00\x00\x04", 4));
  probe->answerFlag = CNetworkRequestSO::kAnswerExpected;
  probe->seq = checkSeq_;
  probe->timeout = int32_t(kCheckSeconds);
  probe->retryTimeout = probe->timeout;
  if (packets_) packets_->SendUrgentPacket(std::move(probe));
}

void NetworkBlockChecker::onResponse(const CNetworkResponseSO& response) {
  if (checkSeq_ == 0 || checkSeq_ != response.seq) return;
  checkTimer_.reset();
  switchTimer_.reset();
  checkSeq_ = 0;
  DRX_LOG(1, kDrxTagGeneral, "tcp block check: no block");
  if (result_) result_->onDRXNetworkBlockCheckResult(false);
}

void NetworkBlockChecker::onCheckTimeout() {
  if (checkSeq_ == 0) return;
  DRX_LOG(1, kDrxTagGeneral, "tcp block check: blocked");
  if (result_) result_->onDRXNetworkBlockCheckResult(true);
}

void NetworkBlockChecker::onSwitchToHttpTimeout() {
  if (!DrxCurrentParams().openQuickHttp) return;
  DRX_LOG(1, kDrxTagGeneral, "onSwitchToHttpTimeout");
  Reset();
  if (auto* mgr = DrxGlobals::shared().networkMgr) mgr->onPacketTimeout();
}

void NetworkBlockChecker::Reset() {
  checkTimer_.reset();
  switchTimer_.reset();
  checkSeq_ = 0;
}
