// WifiNetwork: the name (SSID) and access-point address (BSSID) of the WiFi
// network the device is on, as the phone's captive-network service tells
// them. Linux gives no such answer to an unprivileged process, so the
// network is the one the host (or a test) sets; none is set at start.
// Thread-safe; process-wide.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace plat::net {

struct WifiNetworkInfo {
  std::string ssid;
  std::string bssid;
};

class WifiNetwork {
 public:
  static WifiNetwork& shared();
  // The current WiFi network, none when not on WiFi or not known.
  std::optional<WifiNetworkInfo> current() const;
  void setCurrent(std::optional<WifiNetworkInfo> info);

 private:
  mutable std::mutex mutex_;
  std::optional<WifiNetworkInfo> current_;
};

}  // namespace plat::net
