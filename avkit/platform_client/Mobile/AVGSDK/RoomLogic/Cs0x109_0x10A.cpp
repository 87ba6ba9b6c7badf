#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"

#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

namespace Cs0x109_0x10A {

namespace gva = corvane::im::groupvideo::access;

tagDataReply::tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
tagDataReply::~tagDataReply() = default;

bool CCmdCodec::EncodeBody() {
  gva::GroupVideoBodyReq body;
  gva::CreateRoomAndInReq* request = body.mutable_msg_create_room_and_in_req();
  if (!AVGRoomLogic::CmdCodec::CodeAbilityOption(m_pSend->pAbilityOption,
                                                 request->mutable_msg_ability_option()))
    return false;
  request->set_uint32_3(m_pSend->dwExtra);
  return gva::AppendBodyTo(body, *m_pEncPack);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  gva::GroupVideoBodyRes body;
  if (!gva::ParseRestOf(*m_pDecPack, body) || !body.has_msg_create_room_and_in_res()) {
    m_cResult = 0;
    return;
  }
  const gva::CreateRoomAndInRes& room = body.msg_create_room_and_in_res();
  tagDataReply& r = *m_pReply;
  uint32_t* words[] = {&r.dwWord1, &r.dwRoomID, &r.dwExtra, &r.dwRoomWord, &r.dwNewRoom};
  for (uint32_t number = 1; number <= 5; ++number)
    if (room.has_uint32(number)) *words[number - 1] = room.uint32(number);
  for (const gva::AutoRecVideoUserInfo& user : room.rpt_msg_auto_rec_video_user_info()) {
    tagUserEntry entry;
    entry.u64Uin = user.uint64_tinyid();
    entry.dwValue2 = user.uint32_2();
    entry.dwValue3 = user.uint32_3();
    entry.dwValue4 = user.uint32_4();
    r.entries.push_back(entry);
  }
  tagAVGQualityBasicInfo& basic = AVGQualityStatistics::GetInstance()->GetRecord()->basic;
  if (room.has_uint32(12)) {
    r.dwField12 = room.uint32(12);
    basic.dwU32_18 = r.dwField12;
  }
  if (room.has_uint32(13)) {
    r.dwClientIP = room.uint32(13);
    basic.clientIps.insert(r.dwClientIP);
  }
  if (room.has_msg_ability_option_res()) {
    r.pAbilityRes = std::make_unique<tagAbilityOptionRes>();
    if (!AVGRoomLogic::CmdCodec::DecodeAbilityOptionRes(room.msg_ability_option_res(),
                                                       r.pAbilityRes.get()))
      m_cResult = 0;
  }
}

}  // namespace Cs0x109_0x10A
