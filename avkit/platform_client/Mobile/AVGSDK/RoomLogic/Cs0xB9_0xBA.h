// The ability change 0xB9 and its reply 0xBA: the client's ability option
// in its TLV form and a reserved word out; one word back.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0xB9_0xBA {

inline constexpr uint16_t kSubCmdSend = 0xB9;
inline constexpr uint16_t kSubCmdReply = 0xBA;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
  uint32_t dwReserved = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwValue = 0;
};

// An option that does not encode is sent as an empty body (the broken-codec
// lines say why).
class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

extern const tagAVGChangeAbilityLog kAbilityLog;

class CCsCmdJob : public CAVGChangeAVAbilityJobT<tagDataSend, tagDataReply, CCmdCodec, kAbilityLog> {};

}  // namespace Cs0xB9_0xBA
