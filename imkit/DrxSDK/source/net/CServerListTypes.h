// The records the server lists travel in: a list as the configuration
// module parses it from a mobroute frame (CSsoServerList), one address the
// links are told to try (DrxAddrRecord), and the HTTP addresses handed to
// the state cache (CHttpIPListRecord).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CSsoServerAddr {
  std::string ip;
  uint32_t port = 0;
  bool operator==(const CSsoServerAddr&) const = default;
};

struct CSsoServerList {
  uint32_t iTimeout = 0;
  std::vector<CSsoServerAddr> tcpList;
  std::vector<CSsoServerAddr> httpList;
};

// The next address for a link to try.
struct DrxAddrRecord {
  std::string ip;
  int32_t port = 0;
  uint8_t protocol = 0;
  // Connect time-out in seconds; 0: the link's parameters decide.
  int32_t connTimeout = 0;
};

// The HTTP addresses of the WiFi network and of the mobile network.
struct CHttpIPListRecord {
  std::vector<CSsoServerAddr> wifiList;
  std::vector<CSsoServerAddr> mobileList;
};
