// The protobuf accept 0x10D and its reply 0x10E: a GroupVideoBodyReq
// carrying the get-in-room request (the client's ability option) out; a
// GroupVideoBodyRes carrying the get-in-room reply back (first value, room
// id, room tag, existing-room flag, fifth value, the member list and the
// ability result). The accept handler sends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

struct tagAbilityOptionRes;

namespace Cs0x10D_0x10E {

inline constexpr uint16_t kSubCmdSend = 0x10D;
inline constexpr uint16_t kSubCmdReply = 0x10E;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply();
  ~tagDataReply() override;

  // The get-in-room reply's fields 1 to 5, in order.
  uint32_t dwWord1 = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomTag = 0;
  uint32_t dwExistingRoom = 0;
  uint32_t dwWord5 = 0;
  // One record per member with a tiny id and a state byte, in list order.
  std::vector<Cs0x0B_0x0C::tagUserItem> members;
  std::unique_ptr<tagAbilityOptionRes> pAbilityRes;
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataSend, tagDataReply> {
 public:
  // False when the ability option cannot be filled or nothing serialises.
  bool EncodePBBody(tagDataSend* send, CBIBuffer& out) override;
  // False without the get-in-room reply; a member without its tiny id or
  // state byte is skipped.
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) override;
};

}  // namespace Cs0x10D_0x10E
