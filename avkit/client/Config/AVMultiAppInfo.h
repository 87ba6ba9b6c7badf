// The room application record of an AV context: what the context tells
// the room layer about the application and the room being entered. One
// per context, counted. CAVAppInfo holds the account part.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

// The client type the context sets on construction, and the relation type
// of an entered room.
inline constexpr uint32_t kAVMultiClientType = 7;
inline constexpr uint32_t kAVMultiRelationType = 6;
// Terminal (SDK environment) type of this client.
inline constexpr uint32_t kAVAppTerminalType = 2;

class IAVAppInfo : public CRefCountSafe {};

struct CAVAppInfo {
  uint32_t dwSdkAppId = 0;
  uint64_t u64TinyId = 0;
  uint32_t dwAccountVersion = 0;
  uint32_t dwTerminalType = kAVAppTerminalType;
  std::string strDataDir;
};

class AVMultiAppInfo : public IAVAppInfo {
 public:
  uint32_t dwClientType = 0;
  uint32_t dwRelationType = 0;
  uint32_t dwRelationId = 0;
  // Set when the room request succeeds.
  uint32_t dwRoomId = 0;
  tag_bi_buf bufAppData;
  CAVAppInfo appInfo;
};

class CAVMultiAppInfo : public AVMultiAppInfo {};
