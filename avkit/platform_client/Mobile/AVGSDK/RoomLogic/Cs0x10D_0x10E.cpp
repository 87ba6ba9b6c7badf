#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

namespace Cs0x10D_0x10E {

namespace gva10d = corvane::im::groupvideo::access;

tagDataReply::tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
tagDataReply::~tagDataReply() = default;

bool CCmdCodec::EncodeBody() {
  gva10d::GroupVideoBodyReq body;
  gva10d::GetInRoomReq* request = body.mutable_msg_get_in_room_req();
  if (!AVGRoomLogic::CmdCodec::CodeAbilityOption(m_pSend->pAbilityOption, &request->msg_ability_option))
    return false;
  return gva10d::AppendBodyTo(body, *m_pEncPack);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  gva10d::GroupVideoBodyRes body;
  // A reply without the get-in-room member fails; one with it does not
  // parse while that message has no wire form, so no reply is taken yet.
  if (!gva10d::ParseRestOf(*m_pDecPack, body) || !body.has_msg_get_in_room_res()) m_cResult = 0;
}

}  // namespace Cs0x10D_0x10E
