/*
 * Builds the create-and-enter request as a protobuf body and turns the answering body into a reply
 * record. Both directions wrap the room message in an outer group-video body, and the shared
 * ability codec converts the ability parts. Decoding also writes to the quality statistics
 * singleton, so it has an effect beyond the reply.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Cs0x109_0x10A {

namespace gva = corvane::im::groupvideo::access;

tagDataReply::tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
// Defined here because the header only forward-declares tagAbilityOptionRes, and the unique_ptr
// needs the full type to delete it.
tagDataReply::~tagDataReply() = default;

bool CCmdCodec::EncodePBBody(tagDataSend* send, CBIBuffer& out) {
  gva::GroupVideoBodyReq body;
  gva::CreateRoomAndInReq* request = body.mutable_msg_create_room_and_in_req();
  if (!AVGRoomLogic::CmdCodec::CodeAbilityOption(send->pAbilityOption, request->mutable_msg_ability_option()))
    return false;
  request->set_uint32_3(send->dwExtra);
  return gva::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) {
  gva::GroupVideoBodyRes body;
  if (!gva::ParseBody(bytes, length, body) || !body.has_msg_create_room_and_in_res()) return false;
  const gva::CreateRoomAndInRes& room = body.msg_create_room_and_in_res();
  tagDataReply& r = *reply;
  if (room.has_uint32_1()) r.dwWord1 = room.uint32_1();
  if (room.has_dwroomid()) r.dwRoomID = room.dwroomid();
  // The extra value is field 3 here, but the last of the five words in the binary reply 0x0A.
  if (room.has_uint32_3()) r.dwExtra = room.uint32_3();
  if (room.has_uint32_4()) r.dwRoomWord = room.uint32_4();
  if (room.has_uint32_5()) r.dwExistingRoom = room.uint32_5();
  for (const gva::AutoRecVideoUserInfo& user : room.rpt_msg_auto_rec_video_user_info()) {
    tagUserEntry entry;
    entry.u64Uin = user.uint64_tinyid();
    entry.dwValue2 = user.uint32_2();
    entry.dwValue3 = user.uint32_3();
    entry.dwValue4 = user.uint32_4();
    r.entries.push_back(entry);
  }
  tagAVGQualityBasicInfo& basic = AVGQualityStatistics::GetInstance()->GetRecord()->basic;
  if (room.has_uint32_12()) {
    r.dwField12 = room.uint32_12();
    basic.dwU32_18 = r.dwField12;
  }
  if (room.has_uint32_13()) {
    r.dwClientIP = room.uint32_13();
    basic.clientIps.insert(r.dwClientIP);
  }
  // A missing ability result is accepted; one that cannot be converted fails the decode after the
  // reply and statistics have been written.
  return !room.has_msg_ability_option_res() ||
         AVGRoomLogic::CmdCodec::NewAbilityOptionRes(room.msg_ability_option_res(), r.pAbilityRes);
}

}  // namespace Cs0x109_0x10A
