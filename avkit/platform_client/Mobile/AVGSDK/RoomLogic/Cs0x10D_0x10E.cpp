#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"

#include <string>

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
  std::string bytes;
  if (!body.SerializeToString(&bytes)) return false;
  return bytes.empty() || m_pEncPack->AddBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  const uint32_t length = m_pDecPack->GetLeftLen();
  const unsigned char* bytes = nullptr;
  if (length && !m_pDecPack->GetBufPtr(&bytes, length)) {
    m_cResult = 0;
    return;
  }
  gva10d::GroupVideoBodyRes body;
  const std::string wire(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
  // A reply without the get-in-room member fails; one with it does not
  // parse while that message has no wire form, so no reply is taken yet.
  if (!body.MergeFromString(wire) || !body.has_msg_get_in_room_res()) m_cResult = 0;
}

}  // namespace Cs0x10D_0x10E
