// The body envelopes of the room protocol's protobuf commands
// (GroupVideoBodyReq, GroupVideoBodyRes: one optional member per command at
// the same field number in both) and the members that go with them.
//
// Members whose fields are known here are the generated messages of
// GroupVideoAccess.proto (the common-channel messages at 13 and 14, the
// address redirect at 16) or hand-written messages with their numbered
// fields (CreateRoomAndInReq, CreateRoomAndInRes). The others are pending
// messages: they have their names and the fields their callers name, but
// are not yet known on the wire, so a present one fails to serialise and
// a received one fails the parse of its envelope; an envelope without them
// serialises and parses. The envelope constructors make every member empty
// and absent; fields are written in ascending number order, unknown field
// numbers are skipped on reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AbilityOptionMessages.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AccessReportMessages.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoPending.h"

class CBIPack;

namespace corvane::im::groupvideo::access {

#define TAVOLEN_PENDING_ACCESS_MESSAGE(Name)                    \
  class Name : public PendingAccessMessage {                   \
   public:                                                     \
    Name() : PendingAccessMessage(#Name) {}                    \
  };

TAVOLEN_PENDING_ACCESS_MESSAGE(GetInRoomRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(LostDataUploadReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(LostDataUploadRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(SelectAbilityReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(SelectAbilityRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(ChangeAbilityRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(RoomStateReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(RoomStateRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(CreateRoomReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(CreateRoomRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(DestoryRoomReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(DestoryRoomRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(PrivilegeDiffNotifyReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(PrivilegeDiffNotifyRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(QueryRoomInfoReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(QueryRoomInfoRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(PstnStatusReportReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(PstnStatusReportRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(ApplyAudioMixerReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(ApplyAudioMixerRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(ThirdSrvStatusReportReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(ThirdSrvStatusReportRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(S2SPstnProxySendToMixerReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(S2SPstnProxySendToMixerRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(S2SMixerSendToPstnProxyReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(S2SMixerSendToPstnProxyRes)
TAVOLEN_PENDING_ACCESS_MESSAGE(TransferMsgReq)
TAVOLEN_PENDING_ACCESS_MESSAGE(TransferMsgRes)

#undef TAVOLEN_PENDING_ACCESS_MESSAGE

class GetInRoomReq : public PendingAccessMessage {
 public:
  GetInRoomReq() : PendingAccessMessage("GetInRoomReq") {}
  AbilityOption msg_ability_option;
};

class ChangeAbilityReq : public PendingAccessMessage {
 public:
  ChangeAbilityReq() : PendingAccessMessage("ChangeAbilityReq") {}
  AbilityOption msg_ability_option;
};

// 1 AbilityOption, 2 bool, 3 uint32 request value.
class CreateRoomAndInReq : public AccessMessage {
 public:
  std::string GetTypeName() const override;
  void Clear() override;
  bool SerializeToString(std::string* out) const override;
  bool MergeFromString(const std::string& bytes) override;

  bool has_msg_ability_option() const { return m_hasAbility; }
  const AbilityOption& msg_ability_option() const { return m_ability; }
  AbilityOption* mutable_msg_ability_option() {
    m_hasAbility = true;
    return &m_ability;
  }
  bool has_bool_2() const { return m_has2; }
  bool bool_2() const { return m_bool2; }
  void set_bool_2(bool v) {
    m_has2 = true;
    m_bool2 = v;
  }
  bool has_uint32_3() const { return m_has3; }
  uint32_t uint32_3() const { return m_uint3; }
  void set_uint32_3(uint32_t v) {
    m_has3 = true;
    m_uint3 = v;
  }

 private:
  AbilityOption m_ability;
  bool m_hasAbility = false;
  bool m_has2 = false;
  bool m_bool2 = false;
  bool m_has3 = false;
  uint32_t m_uint3 = 0;
};

// 1 to 7 uint32 (2 room id, 4 room word), 10 ability option result, 11
// repeated member entries, 12 uint32, 13 uint32 client address.
class CreateRoomAndInRes : public AccessMessage {
 public:
  // Scalar field numbers 1 to 7, 12 and 13.
  static bool IsScalarField(uint32_t number) {
    return (number >= 1 && number <= 7) || number == 12 || number == 13;
  }

  std::string GetTypeName() const override;
  void Clear() override;
  bool SerializeToString(std::string* out) const override;
  bool MergeFromString(const std::string& bytes) override;

  bool has_uint32(uint32_t number) const;
  uint32_t uint32(uint32_t number) const;
  void set_uint32(uint32_t number, uint32_t value);

  bool has_msg_ability_option_res() const { return m_hasAbilityRes; }
  const AbilityOptionRes& msg_ability_option_res() const { return m_abilityRes; }
  AbilityOptionRes* mutable_msg_ability_option_res() {
    m_hasAbilityRes = true;
    return &m_abilityRes;
  }
  const std::vector<AutoRecVideoUserInfo>& rpt_msg_auto_rec_video_user_info() const {
    return m_users;
  }
  AutoRecVideoUserInfo* add_rpt_msg_auto_rec_video_user_info() {
    m_users.emplace_back();
    return &m_users.back();
  }

 private:
  static int Slot(uint32_t number);
  uint32_t m_values[9] = {};
  bool m_has[9] = {};
  AbilityOptionRes m_abilityRes;
  bool m_hasAbilityRes = false;
  std::vector<AutoRecVideoUserInfo> m_users;
};

class GroupVideoBodyReq : public AccessMessage {
 public:
  std::string GetTypeName() const override;
  void Clear() override;
  bool SerializeToString(std::string* out) const override;
  bool MergeFromString(const std::string& bytes) override;

  TAVOLEN_ACCESS_MEMBER(CreateRoomAndInReq, msg_create_room_and_in_req)
  TAVOLEN_ACCESS_MEMBER(GetInRoomReq, msg_get_in_room_req)
  TAVOLEN_ACCESS_MEMBER(LostDataUploadReq, msg_lost_data_upload_req)
  TAVOLEN_ACCESS_MEMBER(SelectAbilityReq, msg_select_ability_req)
  TAVOLEN_ACCESS_MEMBER(ChangeAbilityReq, msg_change_ability_req)
  TAVOLEN_ACCESS_MEMBER(RoomStateReq, msg_room_state_req)
  TAVOLEN_ACCESS_MEMBER(CreateRoomReq, msg_create_room_req)
  TAVOLEN_ACCESS_MEMBER(DestoryRoomReq, msg_destory_room_req)
  TAVOLEN_ACCESS_MEMBER(PrivilegeDiffNotifyReq, msg_privilege_diff_notify_req)
  TAVOLEN_ACCESS_MEMBER(QueryRoomInfoReq, msg_query_room_info_req)
  TAVOLEN_ACCESS_MEMBER(PstnStatusReportReq, msg_pstn_status_report_req)
  TAVOLEN_ACCESS_MEMBER(ApplyAudioMixerReq, msg_apply_audio_mixer_req)
  TAVOLEN_ACCESS_MEMBER(C2SCommonChannelReq, msg_c2s_common_channel_req)
  TAVOLEN_ACCESS_MEMBER(S2CCommonChannelReq, msg_s2c_common_channel_req)
  TAVOLEN_ACCESS_MEMBER(ThirdSrvStatusReportReq, msg_third_srv_status_report_req)
  TAVOLEN_ACCESS_MEMBER(S2CIpRedirectReq, msg_s2c_ip_redirect_req)
  TAVOLEN_ACCESS_MEMBER(S2SPstnProxySendToMixerReq, msg_s2s_pstn_proxy_send_to_mixer_req)
  TAVOLEN_ACCESS_MEMBER(S2SMixerSendToPstnProxyReq, msg_s2s_mixer_send_to_pstn_proxy_req)
  TAVOLEN_ACCESS_MEMBER(TransferMsgReq, msg_transfer_msg_req)

 public:
  // Calls visit(number, presence, member) in field order until it answers
  // false (used by the coding operations).
  template <class Visit>
  bool VisitMembers(Visit visit);
};

class GroupVideoBodyRes : public AccessMessage {
 public:
  std::string GetTypeName() const override;
  void Clear() override;
  bool SerializeToString(std::string* out) const override;
  bool MergeFromString(const std::string& bytes) override;

  TAVOLEN_ACCESS_MEMBER(CreateRoomAndInRes, msg_create_room_and_in_res)
  TAVOLEN_ACCESS_MEMBER(GetInRoomRes, msg_get_in_room_res)
  TAVOLEN_ACCESS_MEMBER(LostDataUploadRes, msg_lost_data_upload_res)
  TAVOLEN_ACCESS_MEMBER(SelectAbilityRes, msg_select_ability_res)
  TAVOLEN_ACCESS_MEMBER(ChangeAbilityRes, msg_change_ability_res)
  TAVOLEN_ACCESS_MEMBER(RoomStateRes, msg_room_state_res)
  TAVOLEN_ACCESS_MEMBER(CreateRoomRes, msg_create_room_res)
  TAVOLEN_ACCESS_MEMBER(DestoryRoomRes, msg_destory_room_res)
  TAVOLEN_ACCESS_MEMBER(PrivilegeDiffNotifyRes, msg_privilege_diff_notify_res)
  TAVOLEN_ACCESS_MEMBER(QueryRoomInfoRes, msg_query_room_info_res)
  TAVOLEN_ACCESS_MEMBER(PstnStatusReportRes, msg_pstn_status_report_res)
  TAVOLEN_ACCESS_MEMBER(ApplyAudioMixerRes, msg_apply_audio_mixer_res)
  TAVOLEN_ACCESS_MEMBER(C2SCommonChannelRes, msg_c2s_common_channel_res)
  TAVOLEN_ACCESS_MEMBER(S2CCommonChannelRes, msg_s2c_common_channel_res)
  TAVOLEN_ACCESS_MEMBER(ThirdSrvStatusReportRes, msg_third_srv_status_report_res)
  TAVOLEN_ACCESS_MEMBER(S2CIpRedirectRes, msg_s2c_ip_redirect_res)
  TAVOLEN_ACCESS_MEMBER(S2SPstnProxySendToMixerRes, msg_s2s_pstn_proxy_send_to_mixer_res)
  TAVOLEN_ACCESS_MEMBER(S2SMixerSendToPstnProxyRes, msg_s2s_mixer_send_to_pstn_proxy_res)
  TAVOLEN_ACCESS_MEMBER(TransferMsgRes, msg_transfer_msg_res)

 public:
  // Calls visit(number, presence, member) in field order until it answers
  // false (used by the coding operations).
  template <class Visit>
  bool VisitMembers(Visit visit);
};

// The protobuf command codecs' two ends: `body` serialised and appended
// to `pack` (false when it does not serialise or append), and the rest of
// `pack` parsed into `body` (false when it cannot be read or parsed).
bool AppendBodyTo(const AccessMessage& body, CBIPack& pack);
bool ParseRestOf(CBIPack& pack, AccessMessage& body);

}  // namespace corvane::im::groupvideo::access
