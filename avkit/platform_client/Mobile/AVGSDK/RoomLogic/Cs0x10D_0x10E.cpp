/*
 * Encodes the accept request, which carries just the ability option, and decodes the room reply
 * with its member list. Members end up in the same record type as the full member list of 0x0C.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"

namespace Cs0x10D_0x10E {

namespace gva10d = corvane::im::groupvideo::access;

tagDataReply::tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
tagDataReply::~tagDataReply() = default;

bool CCmdCodec::EncodePBBody(tagDataSend* send, CBIBuffer& out) {
  gva10d::GroupVideoBodyReq body;
  gva10d::GetInRoomReq* request = body.mutable_msg_get_in_room_req();
  if (!AVGRoomLogic::CmdCodec::CodeAbilityOption(send->pAbilityOption, request->mutable_msg_ability_option()))
    return false;
  return gva10d::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) {
  gva10d::GroupVideoBodyRes body;
  if (!gva10d::ParseBody(bytes, length, body) || !body.has_msg_get_in_room_res()) return false;
  const gva10d::GetInRoomRes& room = body.msg_get_in_room_res();
  tagDataReply& r = *reply;
  if (room.has_uint32_1()) r.dwWord1 = room.uint32_1();
  if (room.has_uint32_2()) r.dwRoomID = room.uint32_2();
  // The numbering differs from 0x10A: the room tag is field 3 and the existing-room flag field 4
  // here, against 4 and 5 there.
  if (room.has_uint32_3()) r.dwRoomTag = room.uint32_3();
  if (room.has_uint32_4()) r.dwExistingRoom = room.uint32_4();
  if (room.has_uint32_5()) r.dwWord5 = room.uint32_5();
  for (const gva10d::AccountInfo& account : room.rpt_msg_account_info()) {
    tagRoomFields fields;
    if (!DecodeRoomFields(account, &fields)) continue;
    // Filled by position: cSecond becomes cFlag and cThird cClientType. Both are bytes, so
    // reordering tagUserItem would swap them without a compile error.
    r.members.push_back({fields.u64Value, fields.cSecond, fields.cThird});
  }
  return !room.has_msg_ability_option_res() ||
         AVGRoomLogic::CmdCodec::NewAbilityOptionRes(room.msg_ability_option_res(), r.pAbilityRes);
}

}  // namespace Cs0x10D_0x10E
