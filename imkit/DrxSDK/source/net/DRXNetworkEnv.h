// DRXNetworkEnv: the transport's view of the device's network: the network
// type code written into request heads and reported with connections
// (-1 not yet known, 0 not reachable, 1 WiFi, 2 mobile of unknown
// technology, 98 to 114 the radio technology).
//
// Pending: the code comes from the platform's reachability alone (0, 1 or
// 2); the radio technologies, the reachability events for the connection
// manager and the clock-change notices come with the module's own work.
// Created by the connection manager; used on "drxthread".
#pragma once

#include <cstdint>

class DRXNetworkEnv {
 public:
  int32_t netStatus() const;
  int32_t currentNetWorkType() const;
};
