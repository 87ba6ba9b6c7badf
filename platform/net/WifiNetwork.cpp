#include "platform/net/WifiNetwork.h"

namespace plat::net {

WifiNetwork& WifiNetwork::shared() {
  // Never destroyed: "drxthread" reads it until the process ends.
  static WifiNetwork* network = new WifiNetwork();
  return *network;
}

std::optional<WifiNetworkInfo> WifiNetwork::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void WifiNetwork::setCurrent(std::optional<WifiNetworkInfo> info) {
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = std::move(info);
}

}  // namespace plat::net
