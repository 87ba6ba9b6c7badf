// CNetworkResponseSO: one SSO response as the packet module builds it from a
// received frame: the command, the account number of the outer frame and
// the body, the sequence number, the SSO return code and the server's error
// text. Empty, with both numbers 0, when default-constructed.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/base/CNetworkEvent.h"

class CNetworkResponseSO {
 public:
  CNetworkResponseSO() = default;
  CNetworkResponseSO(const CNetworkResponseSO&) = default;
  CNetworkResponseSO& operator=(const CNetworkResponseSO&) = default;
  virtual ~CNetworkResponseSO() = default;

  CNetworkEvent event;
  int32_t seq = 0;
  int32_t retCode = 0;
  std::string errMsg;
};
