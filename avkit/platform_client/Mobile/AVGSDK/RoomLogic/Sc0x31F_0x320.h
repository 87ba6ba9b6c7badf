// The IP redirect push of the protobuf path, 0x31F, answered with 0x320: a
// GroupVideoBodyReq that must carry the redirect request with both its
// fields (the redirect data and value); the answer is a GroupVideoBodyRes
// carrying an empty redirect response.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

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

class CCmdCodec : public CBICmdCodecBase<tagDataReply, tagDataRecv> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Sc0x31F_0x320
