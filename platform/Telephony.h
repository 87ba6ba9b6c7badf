// TelephonyNetworkInfo: what the phone's telephony service tells of the
// cellular network: the radio access technology of the current mobile data
// connection, with a notice whenever it changes, and a notifier called when
// the subscriber's cellular provider changes (the provider's codes are
// Device facts). A Linux machine has no radio, so the technology is the one
// the host or a test sets (none at start), and they tell of provider
// changes. Every object reads the one process-wide set of facts.
// Thread-safe; owned by the platform layer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

// The radio access technologies, by the names the telephony service gives.
namespace RadioAccessTechnology {
inline constexpr const char* kGPRS = "GPRS";
inline constexpr const char* kEdge = "Edge";
inline constexpr const char* kWCDMA = "WCDMA";
inline constexpr const char* kHSDPA = "HSDPA";
inline constexpr const char* kHSUPA = "HSUPA";
inline constexpr const char* kCDMA1x = "CDMA1x";
inline constexpr const char* kCDMAEVDORev0 = "CDMAEVDORev0";
inline constexpr const char* kCDMAEVDORevA = "CDMAEVDORevA";
inline constexpr const char* kCDMAEVDORevB = "CDMAEVDORevB";
inline constexpr const char* kEHRPD = "eHRPD";
inline constexpr const char* kLTE = "LTE";
}  // namespace RadioAccessTechnology

// Posted on the default notification centre, on the thread that set the
// new technology, with the technology's name as the object (a text).
inline constexpr const char* kRadioAccessTechnologyDidChangeNotification =
    "plat.RadioAccessTechnologyDidChange";

class TelephonyNetworkInfo {
 public:
  TelephonyNetworkInfo();
  ~TelephonyNetworkInfo();
  TelephonyNetworkInfo(const TelephonyNetworkInfo&) = delete;
  TelephonyNetworkInfo& operator=(const TelephonyNetworkInfo&) = delete;

  // Nothing when no mobile data connection names one.
  std::optional<std::string> currentRadioAccessTechnology() const;
  // Runs on the thread that tells of a provider change.
  void setSubscriberCellularProviderDidUpdateNotifier(std::function<void()> notifier);

  // Sets the technology; a change posts the notice.
  static void setCurrentRadioAccessTechnology(std::optional<std::string> technology);
  // The provider changed: every object's notifier runs, on the calling thread.
  static void notifyCellularProviderDidUpdate();

 private:
  uint64_t id_;
};

}  // namespace plat
