// DRXNetReachability: the transport's wrapper of the platform reachability
// service for one address (the internet connection, 0.0.0.0): the current
// status (0 not reachable, 1 WiFi, 2 mobile) from the platform's flags, and
// a notifier that posts "kDRXNetworkReachabilityChangedNotification" on the
// default notification centre, with this object as the notice's object, on
// the run loop of the thread that started it. Created and used by the
// network environment on "drxthread".
#pragma once

#include <cstdint>
#include <memory>

#include "platform/RunLoop.h"
#include "platform/net/Reachability.h"

inline constexpr const char* kDRXNetworkReachabilityChangedNotification =
    "kDRXNetworkReachabilityChangedNotification";

inline constexpr int32_t kDrxNotReachable = 0;
inline constexpr int32_t kDrxReachableViaWiFi = 1;
inline constexpr int32_t kDrxReachableViaWWAN = 2;

class DRXNetReachability : public std::enable_shared_from_this<DRXNetReachability> {
 public:
  static std::shared_ptr<DRXNetReachability> reachabilityForInternetConnection();
  ~DRXNetReachability();
  DRXNetReachability(const DRXNetReachability&) = delete;
  DRXNetReachability& operator=(const DRXNetReachability&) = delete;

  bool startNotifier();
  void stopNotifier();
  int32_t currentReachabilityStatus() const;
  // Logs the flags and answers the status they mean.
  static int32_t networkStatusForFlags(uint32_t flags);

 private:
  DRXNetReachability() = default;
  void Changed();

  plat::net::ReachabilityObserverId observer_ = 0;
  plat::RunLoop* loop_ = nullptr;  // null: the main loop
};
