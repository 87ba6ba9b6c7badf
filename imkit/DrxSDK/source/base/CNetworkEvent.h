// CNetworkEvent: the command, account and data of one SSO exchange, as the
// transport's layers hand it on (by value). For the IM core the data is a
// big-endian 32-bit length that counts itself, then a protobuf message.
#pragma once

#include <string>

#include "imkit/DrxSDK/source/base/CAccountUin.h"

class CNetworkEvent {
 public:
  CNetworkEvent() = default;
  CNetworkEvent(std::string command, CAccountUin account, std::string body)
      : cmd(std::move(command)), uin(std::move(account)), data(std::move(body)) {}
  CNetworkEvent(const CNetworkEvent&) = default;
  CNetworkEvent& operator=(const CNetworkEvent&) = default;
  virtual ~CNetworkEvent() = default;

  std::string cmd;  // e.g. "MessageSvc.PbSendMsg"
  CAccountUin uin;
  std::string data;
};
