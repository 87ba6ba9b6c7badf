// The address redirect push of the protobuf path, 0x31F, answered with
// 0x320: a GroupVideoBodyReq that must carry the redirect request with both
// its fields (the redirect text, kept as raw bytes, and a value); the
// answer is a GroupVideoBodyRes carrying an empty redirect response.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

namespace Sc0x31F_0x320 {

inline constexpr uint16_t kSubCmdPush = 0x31F;
inline constexpr uint16_t kSubCmdReply = 0x320;

struct tagDataRecv : public tagScPushDataRecv {
  CBIBuffer bufRedirect;
  uint32_t dwRedirect = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataReply, tagDataRecv> {
 public:
  bool EncodePBBody(tagDataReply* reply, CBIBuffer& out) override;
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataRecv* push) override;
};

}  // namespace Sc0x31F_0x320
