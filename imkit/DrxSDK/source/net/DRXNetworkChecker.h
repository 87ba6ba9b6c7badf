// DRXNetworkChecker: after a network change, checks the TCP path with a
// probe connection to the first valid TCP address of the server lists and
// logs how it went. Owned by the connection manager; "drxthread" only.
#pragma once

#include <cstdint>

#include "imkit/DrxSDK/source/net/DRXTcpProbe.h"

class DRXNetworkChecker {
 public:
  DRXNetworkChecker();
  void Start();
  void Cancel();
  bool running() const { return running_; }
  int64_t startTime() const { return startTime_; }

 private:
  void OnConnected();
  void OnFailed();

  DRXTcpProbe probe_;
  bool running_ = false;
  int64_t startTime_ = 0;  // milliseconds since 1970
};
