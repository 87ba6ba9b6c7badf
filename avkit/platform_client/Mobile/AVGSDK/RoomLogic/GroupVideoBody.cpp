/*
 * Turns group video request and response envelopes into bytes and back, and strips fields the
 * schema does not know. Both ParseBody overloads go through one template that checks the length,
 * parses, and then calls drop on the envelope. The drop overloads walk down the message tree, each
 * clearing its own level before visiting the nested messages listed for it. DropUnknownFields runs
 * the same walk on a message already in memory, while SerializeBody writes a message as it stands,
 * unknown fields included.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

#include <climits>

#include "GroupVideoAccess.pb.h"

namespace corvane::im::groupvideo::access {

namespace gvbody {

// A message without message fields: its own unknown fields only.
template <class M>
void drop(M& m) {
  // This template accepts every message type, so a type that gains a message field needs an
  // overload of its own; otherwise the unknown fields inside that nested message stay, with no
  // compile error. Where both match, the overload wins over the template.
  m.mutable_unknown_fields()->clear();
}

// The messages that hold messages, declared first so that each finds the
// others whatever the order of the definitions.
void drop(AccessHead& m);
// A type defined below but left out of this list would match the template in any body placed above
// its definition. That still compiles, but clears only the type's own level.
void drop(GroupVideoHead& m);
void drop(GroupVideoBodyReq& m);
void drop(GroupVideoBodyRes& m);
void drop(CreateRoomAndInReq& m);
void drop(CreateRoomAndInRes& m);
void drop(GetInRoomReq& m);
void drop(GetInRoomRes& m);
void drop(ChangeAbilityReq& m);
void drop(ChangeAbilityRes& m);
void drop(SelectAbilityReq& m);
void drop(AbilityOption& m);
void drop(GeneralLimit& m);
void drop(VideoLimit& m);
void drop(CameraLimit& m);
void drop(SpeciParam& m);
void drop(AbilityOptionRes& m);
void drop(LostDataUploadReq& m);
void drop(LostDataUploadRes& m);
void drop(AudioReportState& m);
void drop(VideoReportState& m);
void drop(VideoControl& m);
void drop(NetControl& m);
void drop(RoomStateReq& m);
void drop(RoomStateRes& m);
void drop(CreateRoomRes& m);
void drop(QueryRoomInfoRes& m);
void drop(PstnStatusReportReq& m);
void drop(ApplyAudioMixerRes& m);
void drop(C2SCommonChannelReq& m);
void drop(C2SCommonChannelRes& m);
void drop(S2CCommonChannelReq& m);
void drop(S2CCommonChannelRes& m);

// The has_ test matters because mutable_ creates an absent message, which would then be serialized
// as an empty but present field.
#define GVBODY_ONE(field) \
  if (m.has_##field()) drop(*m.mutable_##field());
// Entries are taken by reference and changed in place; an empty list runs no turn and gains no
// entry.
#define GVBODY_ALL(field) \
  for (auto& entry : *m.mutable_##field()) drop(entry);
// The fields argument is a run of GVBODY_ONE and GVBODY_ALL uses with no commas between them, so
// that it counts as one macro argument and expands to consecutive statements. A message field not
// listed is not visited, and its unknown fields survive.
#define GVBODY_DROP(Type, fields) \
  void drop(Type& m) {            \
    m.mutable_unknown_fields()->clear(); \
    fields                        \
  }

// Expands to a function that clears AccessHead's own unknown fields, then calls drop on
// msg_server_ext and on msg_simple_body_ext, each only if it is set.
GVBODY_DROP(AccessHead, GVBODY_ONE(msg_server_ext) GVBODY_ONE(msg_simple_body_ext))
GVBODY_DROP(GroupVideoHead, GVBODY_ONE(msg_access_head) GVBODY_ONE(msg_audio_mixer_head))
// The envelopes: the same members at the same numbers, "_req" or "_res".
#define GVBODY_ENVELOPE(Type, s)                               \
  GVBODY_DROP(Type,                                            \
              GVBODY_ONE(msg_create_room_and_in_##s)           \
              GVBODY_ONE(msg_get_in_room_##s)                  \
              GVBODY_ONE(msg_lost_data_upload_##s)             \
              GVBODY_ONE(msg_select_ability_##s)               \
              GVBODY_ONE(msg_change_ability_##s)               \
              GVBODY_ONE(msg_room_state_##s)                   \
              GVBODY_ONE(msg_create_room_##s)                  \
              GVBODY_ONE(msg_destory_room_##s)                 \
              GVBODY_ONE(msg_privilege_diff_notify_##s)        \
              GVBODY_ONE(msg_query_room_info_##s)              \
              GVBODY_ONE(msg_pstn_status_report_##s)           \
              GVBODY_ONE(msg_apply_audio_mixer_##s)            \
              GVBODY_ONE(msg_c2s_common_channel_##s)           \
              GVBODY_ONE(msg_s2c_common_channel_##s)           \
              GVBODY_ONE(msg_third_srv_status_report_##s)      \
              GVBODY_ONE(msg_s2c_ip_redirect_##s)              \
              GVBODY_ONE(msg_s2s_pstn_proxy_send_to_mixer_##s) \
              GVBODY_ONE(msg_s2s_mixer_send_to_pstn_proxy_##s) \
              GVBODY_ONE(msg_transfer_msg_##s))
GVBODY_ENVELOPE(GroupVideoBodyReq, req)
GVBODY_ENVELOPE(GroupVideoBodyRes, res)
#undef GVBODY_ENVELOPE
GVBODY_DROP(CreateRoomAndInReq, GVBODY_ONE(msg_ability_option))
GVBODY_DROP(CreateRoomAndInRes, GVBODY_ONE(msg_ability_option_res) GVBODY_ALL(rpt_msg_auto_rec_video_user_info))
GVBODY_DROP(GetInRoomReq, GVBODY_ONE(msg_ability_option))
GVBODY_DROP(GetInRoomRes, GVBODY_ALL(rpt_msg_account_info) GVBODY_ONE(msg_ability_option_res))
GVBODY_DROP(ChangeAbilityReq, GVBODY_ONE(msg_ability_option))
GVBODY_DROP(ChangeAbilityRes, GVBODY_ONE(msg_ability_option_res))
GVBODY_DROP(SelectAbilityReq,
            GVBODY_ONE(msg_audio_control) GVBODY_ONE(msg_video_control) GVBODY_ONE(msg_net_control))
GVBODY_DROP(AbilityOption,
            GVBODY_ONE(msg_general_limit) GVBODY_ONE(msg_audio_limit) GVBODY_ONE(msg_video_limit)
                GVBODY_ONE(msg_speci_param) GVBODY_ONE(msg_pstn_audio_proto) GVBODY_ONE(msg_function_limit))
GVBODY_DROP(GeneralLimit, GVBODY_ONE(msg_cpu_limit))
GVBODY_DROP(VideoLimit,
            GVBODY_ONE(msg_camera_limit) GVBODY_ALL(rpt_msg_video_codec_limit) GVBODY_ALL(rpt_msg_video_pac))
GVBODY_DROP(CameraLimit, GVBODY_ALL(rpt_msg_video_format))
GVBODY_DROP(SpeciParam,
            GVBODY_ONE(msg_speci_udt_param) GVBODY_ONE(msg_speci_vid_param) GVBODY_ONE(msg_speci_aud_param))
GVBODY_DROP(AbilityOptionRes, GVBODY_ONE(msg_video_limit_res))
GVBODY_DROP(LostDataUploadReq, GVBODY_ONE(msg_audio_report_state) GVBODY_ONE(msg_video_report_state))
GVBODY_DROP(LostDataUploadRes, GVBODY_ALL(rpt_msg_report_res))
GVBODY_DROP(AudioReportState, GVBODY_ALL(rpt_msg_channel_info))
GVBODY_DROP(VideoReportState, GVBODY_ALL(rpt_msg_video_enc_state) GVBODY_ALL(rpt_msg_video_dec_state))
GVBODY_DROP(VideoControl, GVBODY_ONE(msg_view_1) GVBODY_ONE(msg_view_2) GVBODY_ONE(msg_view_3))
GVBODY_DROP(NetControl, GVBODY_ONE(msg_udt_param))
GVBODY_DROP(RoomStateReq,
            GVBODY_ALL(rpt_msg_user_state) GVBODY_ONE(msg_tab_state) GVBODY_ALL(rpt_msg_ppt_state)
                GVBODY_ONE(msg_pip_state) GVBODY_ALL(rpt_msg_white_board_state))
GVBODY_DROP(RoomStateRes,
            GVBODY_ALL(rpt_msg_user_state) GVBODY_ONE(msg_tab_state) GVBODY_ALL(rpt_msg_ppt_state)
                GVBODY_ONE(msg_pip_state) GVBODY_ALL(rpt_msg_white_board_state))
GVBODY_DROP(CreateRoomRes, GVBODY_ALL(rpt_msg_user_state))
GVBODY_DROP(QueryRoomInfoRes, GVBODY_ALL(rpt_msg_account_info))
GVBODY_DROP(PstnStatusReportReq, GVBODY_ONE(msg_pstn_audio_proto))
GVBODY_DROP(ApplyAudioMixerRes, GVBODY_ONE(msg_audio_mixer_info))
GVBODY_DROP(C2SCommonChannelReq, GVBODY_ONE(noise_notify_c2s_req))
GVBODY_DROP(C2SCommonChannelRes, GVBODY_ONE(noise_notify_c2s_res))
GVBODY_DROP(S2CCommonChannelReq, GVBODY_ONE(noise_notify_s2c_req))
GVBODY_DROP(S2CCommonChannelRes, GVBODY_ONE(noise_notify_s2c_res))

#undef GVBODY_DROP
#undef GVBODY_ALL
#undef GVBODY_ONE

template <class Envelope>
bool parse(const unsigned char* bytes, uint32_t length, Envelope& body) {
  // The parser takes an int, so 2147483647 is the largest length that passes; one more would turn
  // negative in the cast. Null bytes are let through only with length 0, which parses as an empty
  // message.
  if (length > static_cast<uint32_t>(INT_MAX) || (!bytes && length)) return false;
  // Parsing first clears the body, so earlier contents are lost even on failure, and a failed
  // parse can leave some fields filled in. Callers should use the body only after true.
  if (!body.ParseFromArray(bytes, static_cast<int>(length))) return false;
  // Runs after the parse because that is what collects the unknown fields; without it they would
  // be written out again when the message is serialized.
  drop(body);
  return true;
}

}  // namespace gvbody

bool SerializeBody(const google::protobuf::MessageLite& body, CBIBuffer& out) {
  // This call also stores the nested sizes that SerializeWithCachedSizesToArray relies on below,
  // so the message must not change between the two.
  const size_t size = body.ByteSizeLong();
  // A message with nothing set has size 0 and is reported as a failure, with the output buffer
  // left untouched.
  if (size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  unsigned char* at = out.Resize(static_cast<uint32_t>(size));
  if (!at) return false;
  // The serializer returns the position after its last byte: for a size of 10 that must be at +
  // 10, or the result is false. By then the buffer has already been resized.
  return body.SerializeWithCachedSizesToArray(at) == at + size;
}

bool ParseBody(const unsigned char* bytes, uint32_t length, GroupVideoBodyReq& body) {
  return gvbody::parse(bytes, length, body);
}
bool ParseBody(const unsigned char* bytes, uint32_t length, GroupVideoBodyRes& body) {
  return gvbody::parse(bytes, length, body);
}

// Meant for messages that did not come from ParseBody, which has already made this walk; repeating
// it changes nothing.
void DropUnknownFields(GroupVideoBodyReq& body) { gvbody::drop(body); }
void DropUnknownFields(GroupVideoBodyRes& body) { gvbody::drop(body); }

}  // namespace corvane::im::groupvideo::access
