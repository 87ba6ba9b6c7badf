// IDRXNetEnvEvent: the network environment tells the connection manager of
// every reachability change (0 not reachable, 1 WiFi, 2 mobile), on
// "drxthread".
#pragma once

#include <cstdint>

class IDRXNetEnvEvent {
 public:
  virtual ~IDRXNetEnvEvent() = default;
  virtual void onNetChange(int32_t status) = 0;
};
