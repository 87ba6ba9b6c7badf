// SsoHeartbeat: the stand-alone "Heartbeat.Alive" frame that proves a link
// (the packet module's heartbeat packet, the TCP connections' pings) and
// the reading of its plain answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imkit/DrxSDK/source/net/CResponseContent.h"

inline constexpr const char* kHeartbeatCommand = "Heartbeat.Alive";

struct HeartbeatParams {
  int32_t seq = 0;
  uint32_t appId = 0;
  uint32_t openAppId = 0;
  uint8_t netType = 0;
  std::string imei;
  // "|" carrier code "|I" bundle version (BuildExtraField).
  std::string extra;
  // The account number; "0" with type 0 before sign-in.
  std::string uin = "0";
};

// A complete plain frame: outer version 2000, encryption type 0, account
// (type 0), content of version 2000 whose data is 00 00 00 04.
std::string BuildHeartbeatFrame(const HeartbeatParams& params);

// Reads a frame whose body is a plain (type 0) response content; false for
// any other frame.
bool ParsePlainResponse(std::string_view frame, CResponseContent* content);
