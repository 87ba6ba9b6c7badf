// DRXNetworkEnv: the transport's view of the device's network. It watches
// reachability (through DRXNetReachability) and tells the connection
// manager of every change, keeps the network type code that request heads
// carry and the TCP engine reports (-1 not yet known, 0 not reachable,
// 1 WiFi, 2 mobile of unknown technology, 98 to 114 the radio access
// technology, 113 LTE) and passes it to the state cache, keeps the best
// code seen for the current mobile connection while the telephony service
// briefly names no technology, and asks for a clock correction when the
// user changes the clock. Created by the connection manager at its Init;
// every field is touched on "drxthread" only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/net/DRXNetReachability.h"
#include "imkit/DrxSDK/source/net/IDRXNetEnvEvent.h"
#include "platform/NotificationCenter.h"
#include "platform/Telephony.h"

class DRXNetworkEnv {
 public:
  static constexpr int32_t kUnknown = -1;
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kWifi = 1;
  static constexpr int32_t kMobile = 2;
  static constexpr int32_t kLte = 113;
  // Clock changes of one process that still ask for a correction.
  static constexpr int32_t kMaxClockCorrections = 100;

  DRXNetworkEnv();
  ~DRXNetworkEnv();
  DRXNetworkEnv(const DRXNetworkEnv&) = delete;
  DRXNetworkEnv& operator=(const DRXNetworkEnv&) = delete;

  int32_t netStatus() const;
  int32_t networkType() const { return networkType_; }
  int32_t networkTypeBackup() const { return networkTypeBackup_; }
  int32_t currentNetWorkType();
  void updateNetworkType();
  void reUpdateNetworkType();
  void updateNetworkTypeByBackup();
  plat::TelephonyNetworkInfo* getTelephonyNetworkInfoInstance();
  void updateTelephonyNetworkInfoInstance();
  void reachabilityChanged(const plat::Notification& notification);
  void onRadioAccessChanged();
  void onSystemClockChanged();
  void onSystemClockChangedImpl();

  IDRXNetEnvEvent* event() const { return eEvent_; }
  void setEvent(IDRXNetEnvEvent* event) { eEvent_ = event; }

  // How much a code says: 0 for -1, 100 and unknown numbers, 1 for 0, 2 for
  // 1, 3 for 2, the table's rank for a technology, 4 for other numbers
  // from 103 to 115.
  static int32_t Rank(int32_t code);
  static uint32_t changeCount();
  static void resetCountersForTesting();

 private:
  void Report() const;
  // Runs `fn` on "drxthread", queued, while this object lives.
  void OnNetworkThread(void (DRXNetworkEnv::*fn)());
  static void RetryThunk(void* self);

  std::unique_ptr<plat::TelephonyNetworkInfo> info_;
  std::shared_ptr<DRXNetReachability> reach_;
  IDRXNetEnvEvent* eEvent_ = nullptr;
  int32_t networkType_ = kUnknown;
  std::map<std::string, int32_t> wwanDict_;
  int32_t networkTypeBackup_ = kUnknown;
  bool telephonyObserved_ = false;
  plat::ObserverToken radioToken_;
  std::unique_ptr<CDRXTimer> retryTimer_;
  TTimerCallBack retryCallback_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
