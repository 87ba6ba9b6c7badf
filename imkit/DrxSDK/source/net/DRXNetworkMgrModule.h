// DRXNetworkMgrModule: the connection manager. It decides when the
// transport connects, over which link (TCP, or HTTP when TCP fails) and how
// soon it tries again. Every decision answers a numbered connect reason
// (the application, a network change, a socket error, a server command, a
// timer): the current connection is cleared and a new one started at once,
// after a delay or not at all, and connects that come too often are
// refused. It owns the network environment, the TCP engine, the HTTP link
// and the TCP and network checkers, tells the packet module (its observer)
// of every connect, success, failure and disconnect, and reports the
// connection state through the event sink. One instance, created by the
// facade; everything runs on "drxthread".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/DRXHttpEngineEx.h"
#include "imkit/DrxSDK/source/net/DRXNetworkChecker.h"
#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"
#include "imkit/DrxSDK/source/net/DRXTcpChecker.h"
#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"
#include "imkit/DrxSDK/source/net/IDRXHttpEngineExEvent.h"
#include "imkit/DrxSDK/source/net/IDRXNetEnvEvent.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/IDRXTcpEngineEvent.h"

// Connect reasons.
inline constexpr int32_t kDrxReasonAppDisconnect = 1;
inline constexpr int32_t kDrxReasonAppConnect = 2;
inline constexpr int32_t kDrxReasonAppSwitchIPConnect = 3;
inline constexpr int32_t kDrxReasonApnNotReachable = 11;
inline constexpr int32_t kDrxReasonApnReachableViaWWAN = 12;
inline constexpr int32_t kDrxReasonApnReachableViaWIFI = 13;
inline constexpr int32_t kDrxReasonApnReachableNeedVerify = 14;
inline constexpr int32_t kDrxReasonSocketReset = 21;
inline constexpr int32_t kDrxReasonSocketWriteError = 22;
inline constexpr int32_t kDrxReasonSocketReadError = 23;
inline constexpr int32_t kDrxReasonSocketStreamErrorOccurred = 24;
inline constexpr int32_t kDrxReasonSocketStreamEndEncountered = 25;
inline constexpr int32_t kDrxReasonInsureConnectCheck = 31;
inline constexpr int32_t kDrxReasonAutoCheckConnect = 41;
inline constexpr int32_t kDrxReasonModeToHttp = 51;
inline constexpr int32_t kDrxReasonModeToHttpM = 52;
inline constexpr int32_t kDrxReasonModeToTcp = 53;
inline constexpr int32_t kDrxReasonModeToTcpM = 54;
inline constexpr int32_t kDrxReasonHttpTimeout = 55;
inline constexpr int32_t kDrxReasonHttpError = 56;
inline constexpr int32_t kDrxReasonHttpRecvOther = 57;
inline constexpr int32_t kDrxReasonTcpCheckToTcp = 61;

// Connection states of the reports.
inline constexpr int32_t kDrxConnTooFrequent = 1;
inline constexpr int32_t kDrxConnConnecting = 2;
inline constexpr int32_t kDrxConnConnected = 3;
inline constexpr int32_t kDrxConnFailed = 4;
inline constexpr int32_t kDrxConnDisconnected = 5;
inline constexpr int32_t kDrxConnNetUnusable = 6;

// Who asked for the connection.
inline constexpr int32_t kDrxConnSourceNone = 0;
inline constexpr int32_t kDrxConnSourceForeground = 1;
inline constexpr int32_t kDrxConnSourceBackground = 2;

// Network states of OnApnState.
inline constexpr int32_t kDrxApnMobile = 1;
inline constexpr int32_t kDrxApnWifi = 2;
inline constexpr int32_t kDrxApnNotReachable = 3;

// The name of a connect reason as the log lines print it; "unknown" for
// any other value.
const char* DrxConnectReasonName(int32_t reason);

class DRXNetworkMgrModule : public IDRXNetworkMgrInterface,
                            public IDRXNetEnvEvent,
                            public IDRXTcpEngineEvent,
                            public IDRXHttpEngineExEvent {
 public:
  static constexpr int32_t kRingSize = 30;
  static constexpr int32_t kFrequencyWindowSeconds = 60;
  static constexpr int32_t kInsureMinSeconds = 3;
  static constexpr double kAutoCheckSeconds = 120.0;
  static constexpr double kSocketResetDelaySeconds = 1.0;
  static constexpr uint32_t kIdleLimitSeconds = 1200;

  DRXNetworkMgrModule();
  ~DRXNetworkMgrModule() override;

  // IDRXNetworkMgrInterface.
  void Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) override;
  void DrxConnect(bool isBgConn) override;
  void DrxSwitchIPConnect() override;
  void DrxDisConnect() override;
  void TcpCheckOkConnect() override;
  bool IsWifi() const override { return NetStatus() == kDrxReachableViaWiFi; }
  int32_t GetConnState() const override { return connState_; }
  std::string GetClientIP() const override;
  int32_t NetStatus() const override { return netEnv_ ? netEnv_->netStatus() : kDrxNotReachable; }
  int32_t GetConnMode() const override { return connMode_; }
  bool IsTcpConnected() const override { return tcpEngine_ && tcpEngine_->isConnected(); }
  bool IsHttpConnected() const override {
    return httpEngineEx_ && httpEngineEx_->state() == DRXHttpEngineEx::kConnected;
  }
  DRXTcpEngine* TcpEngine() override { return tcpEngine_.get(); }
  bool reconnectCheck(int32_t reason) override;
  bool reconnectCheckHttp(int32_t reason) override;
  bool insureConnected() override;
  void trySendPacket() override;
  void onPacketTimeout() override;
  void config(const std::string& delayConfig) override;

  // IDRXNetEnvEvent.
  void onNetChange(int32_t status) override;

  // IDRXTcpEngineEvent.
  void onConnectStartInternal() override;
  void onConnectStart() override;
  void onConnectEnd(bool ok) override;
  void onConnectError(int32_t code) override;
  void onDisConnect() override;
  void onSigleDisConnect() override;
  void onPreSendData(int32_t socketHandle) override;
  void onPreSendDataFail() override;

  // IDRXHttpEngineExEvent.
  void onHttpConnectStart() override;
  void onHttpConnectEnd(bool ok) override;
  void onHttpConnectError() override {}
  void onHttpDisConnect() override;
  void onHttpSigleDisConnect() override;
  void onHttpPreSendData() override;

  // Timer bodies.
  void DoAutoConnCheckTimeout();
  void OnAutoConnCheckTimeout();
  void DoNetChangeTimeout();

  DRXNetworkEnv* netEnv() const { return netEnv_.get(); }
  DRXHttpEngineEx* httpEngine() const { return httpEngineEx_.get(); }
  DRXTcpChecker* tcpChecker() const { return tcpChecker_.get(); }
  DRXNetworkChecker* networkChecker() const { return networkChecker_.get(); }
  int32_t reason() const { return reason_; }
  int32_t lastConnectReason() const { return lastConnectReason_; }
  bool isKeepDisconnect() const { return isKeepDisconnect_; }
  bool isNetworkNotStable() const { return isNetworkNotStable_; }
  bool isNetworkDelayConnect() const { return isNetworkDelayConnect_; }
  bool isConnectingNoNet() const { return isConnectingNoNet_; }
  bool isTooFrequent() const { return isTooFrequent_; }
  bool hasDelayConnect() const { return delayConnectTimer_ != nullptr; }
  bool hasAutoCheck() const { return autoCheckTimer_ != nullptr; }
  bool hasNetChangeWait() const { return netChangeTimer_ != nullptr; }
  float networkDelay(int i) const { return networkDelay_[size_t(i)]; }

 private:
  struct ConnectOp {
    int32_t reason = 0;
    int32_t time = 0;  // seconds since 1970; 0: empty
  };

  bool ConnectInProgress(bool log);
  void ReportReuse();
  void Report(int32_t reason, int32_t linkType, int32_t state);
  void ReportConnected(int32_t linkType);
  void ClearTcp(int32_t reason);
  void ClearHttp();
  void CancelCheckers();
  void startConnect(bool changeIP, double delaySeconds);
  void startConnectImpl(bool changeIP);
  bool isConnectOpTooFrequent(int32_t reason, bool* isStart);
  void startHttpConnect(bool changeIP);
  void DoAutoConnCheck_OnConnFail();
  void ModeCheck(int32_t reason);
  int32_t ModeFromInfo() const;
  static int32_t Now();
  static void DelayThunk(void* self);
  static void AutoCheckThunk(void* self);
  static void NetChangeThunk(void* self);

  IDRXNetworkMgrObserver* observer_ = nullptr;
  std::unique_ptr<DRXNetworkEnv> netEnv_;
  std::unique_ptr<DRXTcpEngine> tcpEngine_;
  std::unique_ptr<DRXHttpEngineEx> httpEngineEx_;
  int32_t reason_ = 0;
  int32_t lastConnectReason_ = 0;
  int32_t lastConnectNetStatus_ = 0;
  bool isKeepDisconnect_ = true;
  bool isNetworkNotStable_ = false;
  bool isNetworkDelayConnect_ = false;
  bool isConnectingNoNet_ = false;
  std::unique_ptr<CDRXTimer> delayConnectTimer_;
  TTimerCallBack delayConnectCallback_;
  bool delayConnectIsChangeIP_ = false;
  std::array<ConnectOp, kRingSize> connectOps_{};
  int32_t connectOpPos_ = 0;
  bool isTooFrequent_ = false;
  int32_t lastConnectOpTime_ = 0;
  std::unique_ptr<CDRXTimer> autoCheckTimer_;
  TTimerCallBack autoCheckCallback_;
  std::unique_ptr<CDRXTimer> netChangeTimer_;
  TTimerCallBack netChangeCallback_;
  int32_t connMode_ = kDrxConnModeTcp;
  std::unique_ptr<DRXTcpChecker> tcpChecker_;
  std::unique_ptr<DRXNetworkChecker> networkChecker_;
  int32_t connState_ = kDrxConnSourceNone;
  std::array<float, 3> networkDelay_{0.1f, 0.1f, 0.1f};
  // Queued tryWrite calls check that the manager still lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
