#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Cs0x1B9_0x1BA {

namespace gva1b9 = corvane::im::groupvideo::access;

tagDataReply::tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
tagDataReply::~tagDataReply() = default;

bool CCmdCodec::EncodePBBody(tagDataSend* send, CBIBuffer& out) {
  gva1b9::GroupVideoBodyReq body;
  gva1b9::ChangeAbilityReq* request = body.mutable_msg_change_ability_req();
  if (!AVGRoomLogic::CmdCodec::CodeAbilityOption(send->pAbilityOption, request->mutable_msg_ability_option()))
    return false;
  return gva1b9::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) {
  gva1b9::GroupVideoBodyRes body;
  if (!gva1b9::ParseBody(bytes, length, body) || !body.has_msg_change_ability_res()) return false;
  const gva1b9::ChangeAbilityRes& change = body.msg_change_ability_res();
  return !change.has_msg_ability_option_res() ||
         AVGRoomLogic::CmdCodec::NewAbilityOptionRes(change.msg_ability_option_res(), reply->pAbilityRes);
}

const tagAVGChangeAbilityLog kAbilityLog = {4, "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA"};

}  // namespace Cs0x1B9_0x1BA
