#include "imkit/DrxSDK/source/net/DRXNetReachability.h"

#include "imkit/DrxSDK/source/DrxLog.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

namespace {

constexpr int kTraceLevel = 8;
#define DRX_REACH_SCOPE(text) DrxMethodScope scope(kTraceLevel, __FILE__, __func__, __LINE__, text)

plat::net::Reachability& Platform() { return plat::net::Reachability::sharedInstance(); }

}  // namespace

std::shared_ptr<DRXNetReachability> DRXNetReachability::reachabilityForInternetConnection() {
  DRX_REACH_SCOPE("reachabilityForInternetConnection");
  // The platform watches the machine's interfaces as one handle for the
  // address 0.0.0.0, so creating it cannot fail here.
  return std::shared_ptr<DRXNetReachability>(new DRXNetReachability());
}

DRXNetReachability::~DRXNetReachability() { stopNotifier(); }

bool DRXNetReachability::startNotifier() {
  DRX_REACH_SCOPE("startNotifier");
  if (observer_ != 0) return true;
  loop_ = plat::RunLoop::current();
  std::weak_ptr<DRXNetReachability> weak = weak_from_this();
  plat::RunLoop* loop = loop_;
  observer_ = Platform().addObserver([weak, loop](plat::net::NetworkStatus) {
    auto hop = [weak] {
      if (auto self = weak.lock()) self->Changed();
    };
    if (loop) {
      loop->perform(hop);
    } else {
      plat::postToMain(hop);
    }
  });
  return observer_ != 0;
}

void DRXNetReachability::stopNotifier() {
  DRX_REACH_SCOPE("stopNotifier");
  if (observer_ == 0) return;
  Platform().removeObserver(observer_);
  observer_ = 0;
}

void DRXNetReachability::Changed() {
  if (observer_ == 0) return;
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kDRXNetworkReachabilityChangedNotification, plat::NotificationObject(shared_from_this()));
}

int32_t DRXNetReachability::currentReachabilityStatus() const {
  DRX_REACH_SCOPE("currentReachabilityStatus");
  const auto flags = Platform().currentFlags();
  if (!flags) return kDrxNotReachable;
  return networkStatusForFlags(*flags);
}

int32_t DRXNetReachability::networkStatusForFlags(uint32_t flags) {
  DRX_REACH_SCOPE("networkStatusForFlags");
  namespace F = plat::net::ReachabilityFlag;
  auto c = [flags](uint32_t bit, char letter) { return (flags & bit) ? letter : '-'; };
  DRX_LOG(3, "@XX", "Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s", c(F::kIsWWAN, 'W'),
          c(F::kReachable, 'R'), c(F::kTransientConnection, 't'), c(F::kConnectionRequired, 'c'),
          c(F::kConnectionOnTraffic, 'C'), c(F::kInterventionRequired, 'i'),
          c(F::kConnectionOnDemand, 'D'), c(F::kIsLocalAddress, 'l'), c(F::kIsDirect, 'd'),
          "networkStatusForFlags");
  if ((flags & F::kReachable) == 0) return kDrxNotReachable;
  if (flags & F::kIsWWAN) return kDrxReachableViaWWAN;
  if ((flags & F::kConnectionRequired) == 0) return kDrxReachableViaWiFi;
  const bool onTrafficOrDemand = (flags & (F::kConnectionOnTraffic | F::kConnectionOnDemand)) != 0;
  if (onTrafficOrDemand && (flags & F::kInterventionRequired) == 0) return kDrxReachableViaWiFi;
  return kDrxNotReachable;
}
