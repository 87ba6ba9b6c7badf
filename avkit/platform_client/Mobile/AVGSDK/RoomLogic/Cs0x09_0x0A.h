// The binary room request 0x09 and its reply 0x0A: the client's ability
// option (TLV) and a reserved word 0 out; five words back (first value,
// room id, room tag, existing-room flag, fifth value).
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

  // Kept, not used by the client.
  uint32_t dwWord1 = 0;
  // The room's number from now on; 0: no room.
  uint32_t dwRoomID = 0;
  // The room tag every later frame carries.
  uint32_t dwRoomWord = 0;
  // 0: the request created the room.
  uint32_t dwExistingRoom = 0;
  // Handed to the request callback.
  uint32_t dwExtra = 0;
};

// The body: the ability option as its TLV codec writes it, then u32 0. An
// option that does not encode gives an empty body (the broken-codec lines
// are logged) and the request still goes out.
class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x09_0x0A
