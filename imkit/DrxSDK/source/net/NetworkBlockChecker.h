// NetworkBlockChecker: probes a TCP connection that may have stopped
// carrying data. A check sends one "Heartbeat.Alive" at the highest
// priority; an answer within 30 s means the connection is alive, none means
// it is blocked; with the quick-HTTP switch on, no answer within 4 s hands
// the traffic to HTTP instead. Owned by the packet module, which receives
// the verdict; used on "drxthread".
#pragma once

#include <cstdint>
#include <memory>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"

class DRXPacketModule;
class IDRXNetworkBlockCheckResult;
class CNetworkResponseSO;

class NetworkBlockChecker {
 public:
  static constexpr double kCheckSeconds = 30.0;
  static constexpr double kSwitchSeconds = 4.0;

  NetworkBlockChecker(DRXPacketModule* packets, IDRXNetworkBlockCheckResult* result);

  void doCheck();
  void onResponse(const CNetworkResponseSO& response);
  void onCheckTimeout();
  void onSwitchToHttpTimeout();
  void Reset();

  int32_t checkSeq() const { return checkSeq_; }

 private:
  static void CheckThunk(void* self);
  static void SwitchThunk(void* self);

  DRXPacketModule* packets_;
  IDRXNetworkBlockCheckResult* result_;
  std::unique_ptr<CDRXTimer> checkTimer_;
  TTimerCallBack checkCallback_;
  int32_t checkSeq_ = 0;
  std::unique_ptr<CDRXTimer> switchTimer_;
  TTimerCallBack switchCallback_;
};
