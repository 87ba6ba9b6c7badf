#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"

#include <atomic>

#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/DRXWifiWebAuthDetector.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/Clock.h"

namespace {

constexpr const char* kTagType = "@NC";
constexpr const char* kTagReach = "@NR";
constexpr double kRetrySeconds = 1.0;
constexpr int kWifiNameLength = 64;

std::atomic<uint32_t> gChangeCount{0};
std::atomic<int32_t> gClockChangeCount{0};

struct Technology {
  const char* name;
  int32_t code;
  int32_t rank;
};

namespace RAT = plat::RadioAccessTechnology;
constexpr Technology kTechnologies[] = {
    {RAT::kCDMA1x, 98, 4},        {RAT::kWCDMA, 99, 5},         {RAT::kGPRS, 101, 4},
    {RAT::kEdge, 102, 4},         {RAT::kCDMAEVDORev0, 105, 5}, {RAT::kCDMAEVDORevA, 106, 5},
    {RAT::kHSDPA, 108, 5},        {RAT::kHSUPA, 109, 5},        {RAT::kCDMAEVDORevB, 112, 5},
    {RAT::kLTE, 113, 6},          {RAT::kEHRPD, 114, 5},
};

}  // namespace

DRXNetworkEnv::DRXNetworkEnv() {
  retryCallback_ = {&DRXNetworkEnv::RetryThunk, this};
  reach_ = DRXNetReachability::reachabilityForInternetConnection();
  auto& center = plat::NotificationCenter::defaultCenter();
  if (reach_) {
    center.addObserver(
        this, kDRXNetworkReachabilityChangedNotification,
        [this](const plat::Notification& n) { reachabilityChanged(n); }, plat::NotificationObject(reach_));
    reach_->startNotifier();
  }
  center.addObserver(this, plat::kSystemClockDidChangeNotification,
                     [this](const plat::Notification&) { onSystemClockChanged(); });
  for (const Technology& t : kTechnologies) wwanDict_[t.name] = t.code;
  networkType_ = kUnknown;
  networkTypeBackup_ = kUnknown;
  updateNetworkType();
  Report();
}

DRXNetworkEnv::~DRXNetworkEnv() {
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  if (reach_) reach_->stopNotifier();
}

int32_t DRXNetworkEnv::netStatus() const { return reach_ ? reach_->currentReachabilityStatus() : kNone; }

int32_t DRXNetworkEnv::currentNetWorkType() {
  if (networkType_ == kUnknown) {
    updateNetworkType();
    Report();
  }
  return networkType_;
}

void DRXNetworkEnv::Report() const {
  if (DrxEventSink* sink = DrxGlobals::shared().eventSink) sink->OnPhoneNetworkType(networkType_);
}

void DRXNetworkEnv::updateNetworkType() {
  const int32_t status = netStatus();
  if (status == kDrxNotReachable) {
    DRX_LOG(1, kTagType, "## staReach == NotReachable????");
    networkType_ = kNone;
  } else if (status == kDrxReachableViaWiFi) {
    DRX_LOG(1, kTagType, "## staReach == ReachableViaWiFi????");
    networkType_ = kWifi;
  } else {
    networkType_ = kMobile;
    const auto technology = getTelephonyNetworkInfoInstance()->currentRadioAccessTechnology();
    if (!technology) DRX_LOG(1, kTagType, "## currentRadioAccessTechnology==nil????");
    std::optional<int32_t> code;
    if (technology) {
      auto it = wwanDict_.find(*technology);
      if (it != wwanDict_.end()) code = it->second;
      if (!code) DRX_LOG(1, kTagType, "## numType==nil????");
    }
    if (!code && DrxCurrentParams().updateTelephonyNetworkInfoInstance) {
      updateTelephonyNetworkInfoInstance();
      retryTimer_ = std::make_unique<CDRXTimer>();
      retryTimer_->Start(false, &retryCallback_, kRetrySeconds);
      return;
    }
    const int32_t c = code.value_or(kMobile);
    networkType_ = (c == 98 || c == 99 || (c >= 101 && c <= 114)) ? c : kMobile;
    updateNetworkTypeByBackup();
  }
  DRX_LOG(1, kTagType, "## networktype:%d", networkType_);
}

void DRXNetworkEnv::RetryThunk(void* self) { static_cast<DRXNetworkEnv*>(self)->reUpdateNetworkType(); }

void DRXNetworkEnv::reUpdateNetworkType() {
  DRX_LOG(1, kTagType, "## reUpdateNetworkType");
  updateNetworkType();
  Report();
}

void DRXNetworkEnv::updateNetworkTypeByBackup() {
  DRX_LOG(1, kTagType, "## updateNetworkTypeBackup:%d with:%d", networkTypeBackup_, networkType_);
  if (Rank(networkType_) < Rank(networkTypeBackup_)) {
    if (!getTelephonyNetworkInfoInstance()->currentRadioAccessTechnology()) {
      networkType_ = networkTypeBackup_;
    }
    return;
  }
  networkTypeBackup_ = networkType_;
}

plat::TelephonyNetworkInfo* DRXNetworkEnv::getTelephonyNetworkInfoInstance() {
  if (!info_) info_ = std::make_unique<plat::TelephonyNetworkInfo>();
  if (!telephonyObserved_) {
    telephonyObserved_ = true;
    info_->setSubscriberCellularProviderDidUpdateNotifier(
        [this, alive = std::weak_ptr<int>(alive_)] {
          DrxRunloop::instance().thread()->perform(
              [this, alive] {
                if (alive.expired()) return;
                updateNetworkType();
                Report();
              },
              false);
        });
    radioToken_ = plat::NotificationCenter::defaultCenter().addObserver(
        this, plat::kRadioAccessTechnologyDidChangeNotification,
        [this](const plat::Notification&) { OnNetworkThread(&DRXNetworkEnv::onRadioAccessChanged); });
  }
  return info_.get();
}

void DRXNetworkEnv::updateTelephonyNetworkInfoInstance() {
  DRX_LOG(1, kTagType, "## updateTelephonyNetworkInfoInstance:%p", static_cast<void*>(info_.get()));
  info_ = std::make_unique<plat::TelephonyNetworkInfo>();
  telephonyObserved_ = false;
  plat::NotificationCenter::defaultCenter().removeObserver(radioToken_);
  getTelephonyNetworkInfoInstance();
}

void DRXNetworkEnv::OnNetworkThread(void (DRXNetworkEnv::*fn)()) {
  DrxRunloop::instance().thread()->perform(
      [this, fn, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) (this->*fn)();
      },
      false);
}

void DRXNetworkEnv::reachabilityChanged(const plat::Notification& notification) {
  if (!reach_ || !notification.object.sameObject(plat::NotificationObject(reach_))) return;
  const int32_t status = reach_->currentReachabilityStatus();
  if (status == kDrxReachableViaWWAN) {
    const uint32_t count = ++gChangeCount;
    DRX_LOG(1, kTagReach, "## Reach XG, count:%d", int(count));
    if (eEvent_) eEvent_->onNetChange(kDrxReachableViaWWAN);
  } else if (status == kDrxReachableViaWiFi) {
    char ssid[kWifiNameLength + 1] = {0};
    SSIDMgr::instance().getSSID(ssid, kWifiNameLength, nullptr, 0);
    const uint32_t count = ++gChangeCount;
    DRX_LOG(1, kTagReach, "## Reach WiFi:%s, count:%d", ssid, int(count));
    if (eEvent_) eEvent_->onNetChange(kDrxReachableViaWiFi);
    DRXWifiWebAuthDetector::instance().startDetect();
  } else {
    const uint32_t count = ++gChangeCount;
    DRX_LOG(1, kTagReach, "## Reach Not, count:%d", int(count));
    if (eEvent_) eEvent_->onNetChange(kDrxNotReachable);
    DRXWifiWebAuthDetector::instance().startDetect();
  }
  updateNetworkType();
  Report();
}

void DRXNetworkEnv::onRadioAccessChanged() {
  const auto technology = getTelephonyNetworkInfoInstance()->currentRadioAccessTechnology();
  DRX_LOG(1, kTagReach, "radio changed:%s", technology ? technology->c_str() : "");
  updateNetworkType();
  Report();
}

void DRXNetworkEnv::onSystemClockChanged() {
  DRX_LOG(1, kTagReach, "SystemClockDidChangeNotification");
  OnNetworkThread(&DRXNetworkEnv::onSystemClockChangedImpl);
}

void DRXNetworkEnv::onSystemClockChangedImpl() {
  DrxGlobals::shared().idle.clockChanged = 1;
  if (gClockChangeCount.load() < kMaxClockCorrections) {
    if (auto* config = DrxGlobals::shared().configModule) config->SendCorrectTime(true);
  }
  ++gClockChangeCount;
}

int32_t DRXNetworkEnv::Rank(int32_t code) {
  if (code == kNone) return 1;
  if (code == kWifi) return 2;
  if (code == kMobile) return 3;
  for (const Technology& t : kTechnologies) {
    if (t.code == code) return t.rank;
  }
  if (code >= 103 && code <= 115) return 4;
  return 0;
}

uint32_t DRXNetworkEnv::changeCount() { return gChangeCount.load(); }

void DRXNetworkEnv::resetCountersForTesting() {
  gChangeCount.store(0);
  gClockChangeCount.store(0);
}
