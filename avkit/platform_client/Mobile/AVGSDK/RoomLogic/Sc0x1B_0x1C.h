// The QoS parameter push 0x1B, answered with 0x1C: the server's QoS
// directions as an ability option TLV body (all bytes but the last four),
// then a trailing word. The room logic's push dispatch hands the decoded
// option to the quality strategies.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

struct tagAVGAbilityOption;

namespace Sc0x1B_0x1C {

inline constexpr uint16_t kSubCmdPush = 0x1B;
inline constexpr uint16_t kSubCmdReply = 0x1C;

struct tagDataRecv : public tagScPushDataRecv {
  ~tagDataRecv() override;
  tag_bi_buf bufAbility;
  // Held; null until the TLV body decodes.
  tagAVGAbilityOption* pAbilityOption = nullptr;
  uint32_t dwTrailing = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Sc0x1B_0x1C
