// The binary room request 0x09 and its reply 0x0A: the client's ability
// option (TLV) and one extra word out; five words back (word 1, room id,
// room word, new-room indicator, extra word).
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

struct tagAVGAbilityOption;

namespace Cs0x09_0x0A {

inline constexpr uint16_t kSubCmdSend = 0x09;
inline constexpr uint16_t kSubCmdReply = 0x0A;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}

  uint32_t dwWord1 = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomWord = 0;
  uint32_t dwNewRoom = 0;
  uint32_t dwExtra = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x09_0x0A
