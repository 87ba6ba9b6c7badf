// The protobuf room request 0x109 and its reply 0x10A: a GroupVideoBodyReq
// carrying the create-and-enter request (the client's ability option and
// the request value) out; a GroupVideoBodyRes carrying the room response
// back, whose numbers, ability result, member entries, field 12 and client
// address (field 13) the reader takes. The room request handler sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

struct tagAVGAbilityOption;
struct tagAbilityOptionRes;

namespace Cs0x109_0x10A {

inline constexpr uint16_t kSubCmdSend = 0x109;
inline constexpr uint16_t kSubCmdReply = 0x10A;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
};

// One entry of the room response's member list (its first four fields).
struct tagUserEntry {
  uint64_t u64Uin = 0;
  uint32_t dwValue2 = 0;
  uint32_t dwValue3 = 0;
  uint32_t dwValue4 = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply();
  ~tagDataReply() override;

  // Fields 1 to 5 of the room response, in order.
  uint32_t dwWord1 = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwExtra = 0;
  uint32_t dwRoomWord = 0;
  uint32_t dwNewRoom = 0;
  std::unique_ptr<tagAbilityOptionRes> pAbilityRes;
  std::vector<tagUserEntry> entries;
  uint32_t dwField12 = 0;
  uint32_t dwClientIP = 0;
};

// Writes and reads the whole protobuf body. The request fails while the
// ability message has no wire form.
class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x109_0x10A
