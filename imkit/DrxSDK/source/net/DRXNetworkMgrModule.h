// DRXNetworkMgrModule: the connection manager, which decides when the
// transport connects, over which link, and how soon it tries again.
//
// Pending: it answers as a manager that was never asked to connect. It
// creates the network environment at Init and reports its status, stays
// disconnected (connect commands are logged and change nothing), refuses
// every send (insureConnected false) and handles no reconnect reason. The
// TCP and HTTP engines, the connect reasons and timers come with the
// module's own work. Created by the facade; used on "drxthread".
#pragma once

#include <memory>

#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"

class DRXNetworkMgrModule : public IDRXNetworkMgrInterface {
 public:
  void Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) override;
  void DrxConnect(bool isBgConn) override;
  void DrxSwitchIPConnect() override {}
  void DrxDisConnect() override;
  void TcpCheckOkConnect() override {}
  bool IsWifi() const override { return NetStatus() == 1; }
  int32_t GetConnState() const override { return 0; }
  std::string GetClientIP() const override { return {}; }

  int32_t NetStatus() const override { return netEnv_ ? netEnv_->netStatus() : 0; }
  int32_t GetConnMode() const override { return 1; }
  bool IsTcpConnected() const override { return false; }
  bool IsHttpConnected() const override { return false; }
  DRXTcpEngine* TcpEngine() override { return nullptr; }
  bool reconnectCheck(int32_t reason) override;
  bool reconnectCheckHttp(int32_t reason) override;
  bool insureConnected() override;
  void trySendPacket() override {}
  void onPacketTimeout() override {}
  void config(const std::string& delayConfig) override { (void)delayConfig; }

  DRXNetworkEnv* netEnv() const { return netEnv_.get(); }

 private:
  std::unique_ptr<DRXNetworkEnv> netEnv_;
};
