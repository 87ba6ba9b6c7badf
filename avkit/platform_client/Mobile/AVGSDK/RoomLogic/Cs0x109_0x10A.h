// The protobuf room request 0x109 and its reply 0x10A: a GroupVideoBodyReq
// carrying the create-and-enter request (the client's ability option and
// the request value) out; a GroupVideoBodyRes carrying the room response
// back, whose first five values, ability result, automatically received
// users, field 12 and client address (field 13) the reader takes. The room
// request handler sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

struct tagAVGAbilityOption;
struct tagAbilityOptionRes;

namespace Cs0x109_0x10A {

inline constexpr uint16_t kSubCmdSend = 0x109;
inline constexpr uint16_t kSubCmdReply = 0x10A;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
};

// One user the client receives video from automatically (tiny id and the
// entry's three values).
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
  // 0: the request created the room.
  uint32_t dwExistingRoom = 0;
  std::unique_ptr<tagAbilityOptionRes> pAbilityRes;
  std::vector<tagUserEntry> entries;
  uint32_t dwField12 = 0;
  uint32_t dwClientIP = 0;
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataSend, tagDataReply> {
 public:
  // False when the ability option cannot be filled or nothing serialises.
  bool EncodePBBody(tagDataSend* send, CBIBuffer& out) override;
  // False without the room response; fields 12 and 13 also go to the
  // room quality statistics.
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) override;
};

}  // namespace Cs0x109_0x10A
