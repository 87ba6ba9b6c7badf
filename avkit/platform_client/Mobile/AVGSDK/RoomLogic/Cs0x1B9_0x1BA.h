// The protobuf ability change 0x1B9 and its reply 0x1BA: a
// GroupVideoBodyReq carrying the change-ability request (the client's
// ability option) out; a GroupVideoBodyRes carrying the change-ability
// reply, with or without the server's ability result, back.
#pragma once

#include <cstdint>
#include <memory>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

struct tagAbilityOptionRes;

namespace Cs0x1B9_0x1BA {

inline constexpr uint16_t kSubCmdSend = 0x1B9;
inline constexpr uint16_t kSubCmdReply = 0x1BA;

struct tagDataSend : public tagAVGAbilitySend {
  tagDataSend() : tagAVGAbilitySend(kSubCmdSend, kSubCmdReply) {}
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply();
  ~tagDataReply() override;

  // Null when the reply carried no negotiation result.
  std::unique_ptr<tagAbilityOptionRes> pAbilityRes;
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataSend, tagDataReply> {
 public:
  // True when the ability option was filled, the body has bytes, `out`
  // could grow and the body serialised.
  bool EncodePBBody(tagDataSend* send, CBIBuffer& out) override;
  // False when the body does not parse or lacks the change-ability reply;
  // with a negotiation result, the ability-result decoder's answer; true
  // otherwise.
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) override;
};

// Sent in the protobuf packet (the codec is protobuf-framed).
extern const tagAVGChangeAbilityLog kAbilityLog;

class CCsCmdJob : public CAVGChangeAVAbilityJobT<tagDataSend, tagDataReply, CCmdCodec, kAbilityLog> {};

}  // namespace Cs0x1B9_0x1BA
