#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"

#include "platform/net/Reachability.h"

int32_t DRXNetworkEnv::netStatus() const {
  return static_cast<int32_t>(plat::net::Reachability::sharedInstance().currentReachabilityStatus());
}

int32_t DRXNetworkEnv::currentNetWorkType() const { return netStatus(); }
