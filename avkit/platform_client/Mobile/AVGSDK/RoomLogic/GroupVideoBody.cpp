#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

#include "avkit/XPlatform/xputil/CBIPack.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <type_traits>
#include <utility>

namespace corvane::im::groupvideo::access {

namespace gvbody {

using google::protobuf::internal::WireFormatLite;
constexpr const char* kPackage = "corvane.im.groupvideo.access.";

void putVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void putVarintField(std::string& out, uint32_t number, uint64_t value) {
  putVarint(out, (uint64_t{number} << 3) | WireFormatLite::WIRETYPE_VARINT);
  putVarint(out, value);
}

void putBytesField(std::string& out, uint32_t number, const std::string& bytes) {
  putVarint(out, (uint64_t{number} << 3) | WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
  putVarint(out, bytes.size());
  out += bytes;
}

// Walks the fields of `bytes`: `onField(number, wireType, input)` reads a
// field it knows (kRead), fails the parse (kFail) or has the field skipped
// (kSkip, also for every unknown field).
enum class FieldAction { kRead, kSkip, kFail };

template <class OnField>
bool walk(const std::string& bytes, OnField onField) {
  google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()));
  while (true) {
    const uint32_t tag = input.ReadTag();
    if (tag == 0) return input.ConsumedEntireMessage();
    const uint32_t number = WireFormatLite::GetTagFieldNumber(tag);
    const auto wireType = WireFormatLite::GetTagWireType(tag);
    const FieldAction action = onField(number, wireType, input);
    if (action == FieldAction::kFail) return false;
    if (action == FieldAction::kSkip && !WireFormatLite::SkipField(&input, tag)) return false;
  }
}

bool readBytes(google::protobuf::io::CodedInputStream& input, std::string& out) {
  uint32_t length = 0;
  return input.ReadVarint32(&length) && input.ReadString(&out, static_cast<int>(length));
}

// Generated members: written whole, read with their unknown fields dropped.
bool write(const google::protobuf::MessageLite& m, std::string* out) {
  return m.SerializeToString(out);
}
bool write(const AccessMessage& m, std::string* out) { return m.SerializeToString(out); }

template <class M>
void dropUnknown(M& m) {
  m.mutable_unknown_fields()->clear();
}
void dropNested(C2SCommonChannelReq& m) {
  if (m.has_noise_notify_c2s_req()) dropUnknown(*m.mutable_noise_notify_c2s_req());
}
void dropNested(C2SCommonChannelRes& m) {
  if (m.has_noise_notify_c2s_res()) dropUnknown(*m.mutable_noise_notify_c2s_res());
}
void dropNested(S2CCommonChannelReq& m) {
  if (m.has_noise_notify_s2c_req()) dropUnknown(*m.mutable_noise_notify_s2c_req());
}
void dropNested(S2CCommonChannelRes& m) {
  if (m.has_noise_notify_s2c_res()) dropUnknown(*m.mutable_noise_notify_s2c_res());
}
template <class M>
void dropNested(M&) {}

template <class M>
bool merge(M& m, const std::string& bytes) {
  if constexpr (std::is_base_of_v<AccessMessage, M>) {
    return m.MergeFromString(bytes);
  } else {
    if (!m.MergeFromString(bytes)) return false;
    dropUnknown(m);
    dropNested(m);
    return true;
  }
}

template <class Envelope>
bool serializeEnvelope(Envelope& envelope, std::string* out) {
  if (!out) return false;
  std::string bytes;
  const bool ok = envelope.VisitMembers([&](uint32_t number, bool& has, auto& member) {
    if (!has) return true;
    std::string inner;
    if (!write(member, &inner)) return false;
    putBytesField(bytes, number, inner);
    return true;
  });
  if (!ok) return false;
  *out = std::move(bytes);
  return true;
}

template <class Envelope>
bool mergeEnvelope(Envelope& envelope, const std::string& bytes) {
  return walk(bytes, [&](uint32_t number, WireFormatLite::WireType wireType,
                         google::protobuf::io::CodedInputStream& input) {
    if (wireType != WireFormatLite::WIRETYPE_LENGTH_DELIMITED) return FieldAction::kSkip;
    FieldAction action = FieldAction::kSkip;
    envelope.VisitMembers([&](uint32_t memberNumber, bool& has, auto& member) {
      if (memberNumber != number) return true;
      std::string inner;
      action = (readBytes(input, inner) && merge(member, inner)) ? FieldAction::kRead
                                                                 : FieldAction::kFail;
      if (action == FieldAction::kRead) has = true;
      return false;
    });
    return action;
  });
}

}  // namespace gvbody

// ---- pending messages ------------------------------------------------------

std::string PendingAccessMessage::GetTypeName() const { return std::string(gvbody::kPackage) + m_name; }
bool PendingAccessMessage::SerializeToString(std::string*) const { return false; }
bool PendingAccessMessage::MergeFromString(const std::string&) { return false; }

// ---- CreateRoomAndInReq ----------------------------------------------------

std::string CreateRoomAndInReq::GetTypeName() const {
  return std::string(gvbody::kPackage) + "CreateRoomAndInReq";
}

void CreateRoomAndInReq::Clear() {
  m_hasAbility = false;
  m_has2 = m_bool2 = m_has3 = false;
  m_uint3 = 0;
}

bool CreateRoomAndInReq::SerializeToString(std::string* out) const {
  if (!out || m_hasAbility) return false;
  std::string bytes;
  if (m_has2) gvbody::putVarintField(bytes, 2, m_bool2 ? 1 : 0);
  if (m_has3) gvbody::putVarintField(bytes, 3, m_uint3);
  *out = std::move(bytes);
  return true;
}

bool CreateRoomAndInReq::MergeFromString(const std::string& bytes) {
  using gvbody::FieldAction;
  using WFL = google::protobuf::internal::WireFormatLite;
  return gvbody::walk(bytes, [&](uint32_t number, WFL::WireType wireType,
                                 google::protobuf::io::CodedInputStream& input) {
    if (number == 1 && wireType == WFL::WIRETYPE_LENGTH_DELIMITED) return FieldAction::kFail;
    if ((number == 2 || number == 3) && wireType == WFL::WIRETYPE_VARINT) {
      uint64_t value = 0;
      if (!input.ReadVarint64(&value)) return FieldAction::kFail;
      if (number == 2) set_bool_2(value != 0);
      else set_uint32_3(static_cast<uint32_t>(value));
      return FieldAction::kRead;
    }
    return FieldAction::kSkip;
  });
}

// ---- CreateRoomAndInRes ----------------------------------------------------

int CreateRoomAndInRes::Slot(uint32_t number) {
  if (number >= 1 && number <= 7) return static_cast<int>(number) - 1;
  if (number == 12) return 7;
  if (number == 13) return 8;
  return -1;
}

bool CreateRoomAndInRes::has_uint32(uint32_t number) const {
  const int slot = Slot(number);
  return slot >= 0 && m_has[slot];
}
uint32_t CreateRoomAndInRes::uint32(uint32_t number) const {
  const int slot = Slot(number);
  return slot >= 0 ? m_values[slot] : 0;
}
void CreateRoomAndInRes::set_uint32(uint32_t number, uint32_t value) {
  const int slot = Slot(number);
  if (slot < 0) return;
  m_has[slot] = true;
  m_values[slot] = value;
}

std::string CreateRoomAndInRes::GetTypeName() const {
  return std::string(gvbody::kPackage) + "CreateRoomAndInRes";
}

void CreateRoomAndInRes::Clear() {
  for (int i = 0; i < 9; ++i) {
    m_values[i] = 0;
    m_has[i] = false;
  }
  m_hasAbilityRes = false;
  m_users.clear();
}

bool CreateRoomAndInRes::SerializeToString(std::string* out) const {
  if (!out || m_hasAbilityRes) return false;
  std::string bytes;
  for (uint32_t number = 1; number <= 7; ++number)
    if (has_uint32(number)) gvbody::putVarintField(bytes, number, uint32(number));
  for (const AutoRecVideoUserInfo& user : m_users)
    gvbody::putBytesField(bytes, 11, user.SerializeAsString());
  for (uint32_t number : {12u, 13u})
    if (has_uint32(number)) gvbody::putVarintField(bytes, number, uint32(number));
  *out = std::move(bytes);
  return true;
}

bool CreateRoomAndInRes::MergeFromString(const std::string& bytes) {
  using gvbody::FieldAction;
  using WFL = google::protobuf::internal::WireFormatLite;
  return gvbody::walk(bytes, [&](uint32_t number, WFL::WireType wireType,
                                 google::protobuf::io::CodedInputStream& input) {
    if (IsScalarField(number) && wireType == WFL::WIRETYPE_VARINT) {
      uint64_t value = 0;
      if (!input.ReadVarint64(&value)) return FieldAction::kFail;
      set_uint32(number, static_cast<uint32_t>(value));
      return FieldAction::kRead;
    }
    if (wireType != WFL::WIRETYPE_LENGTH_DELIMITED) return FieldAction::kSkip;
    if (number == 10) return FieldAction::kFail;
    if (number == 11) {
      std::string inner;
      AutoRecVideoUserInfo user;
      if (!gvbody::readBytes(input, inner) || !gvbody::merge(user, inner)) return FieldAction::kFail;
      m_users.push_back(std::move(user));
      return FieldAction::kRead;
    }
    return FieldAction::kSkip;
  });
}

// ---- envelopes -------------------------------------------------------------

#define TAVOLEN_VISIT(number, name) \
  if (!visit(number, m_has_##name, m_##name)) return false;

template <class Visit>
bool GroupVideoBodyReq::VisitMembers(Visit visit) {
  TAVOLEN_VISIT(1, msg_create_room_and_in_req)
  TAVOLEN_VISIT(2, msg_get_in_room_req)
  TAVOLEN_VISIT(3, msg_lost_data_upload_req)
  TAVOLEN_VISIT(4, msg_select_ability_req)
  TAVOLEN_VISIT(5, msg_change_ability_req)
  TAVOLEN_VISIT(6, msg_room_state_req)
  TAVOLEN_VISIT(7, msg_create_room_req)
  TAVOLEN_VISIT(8, msg_destory_room_req)
  TAVOLEN_VISIT(9, msg_privilege_diff_notify_req)
  TAVOLEN_VISIT(10, msg_query_room_info_req)
  TAVOLEN_VISIT(11, msg_pstn_status_report_req)
  TAVOLEN_VISIT(12, msg_apply_audio_mixer_req)
  TAVOLEN_VISIT(13, msg_c2s_common_channel_req)
  TAVOLEN_VISIT(14, msg_s2c_common_channel_req)
  TAVOLEN_VISIT(15, msg_third_srv_status_report_req)
  TAVOLEN_VISIT(16, msg_s2c_ip_redirect_req)
  TAVOLEN_VISIT(18, msg_s2s_pstn_proxy_send_to_mixer_req)
  TAVOLEN_VISIT(19, msg_s2s_mixer_send_to_pstn_proxy_req)
  TAVOLEN_VISIT(20, msg_transfer_msg_req)
  return true;
}

template <class Visit>
bool GroupVideoBodyRes::VisitMembers(Visit visit) {
  TAVOLEN_VISIT(1, msg_create_room_and_in_res)
  TAVOLEN_VISIT(2, msg_get_in_room_res)
  TAVOLEN_VISIT(3, msg_lost_data_upload_res)
  TAVOLEN_VISIT(4, msg_select_ability_res)
  TAVOLEN_VISIT(5, msg_change_ability_res)
  TAVOLEN_VISIT(6, msg_room_state_res)
  TAVOLEN_VISIT(7, msg_create_room_res)
  TAVOLEN_VISIT(8, msg_destory_room_res)
  TAVOLEN_VISIT(9, msg_privilege_diff_notify_res)
  TAVOLEN_VISIT(10, msg_query_room_info_res)
  TAVOLEN_VISIT(11, msg_pstn_status_report_res)
  TAVOLEN_VISIT(12, msg_apply_audio_mixer_res)
  TAVOLEN_VISIT(13, msg_c2s_common_channel_res)
  TAVOLEN_VISIT(14, msg_s2c_common_channel_res)
  TAVOLEN_VISIT(15, msg_third_srv_status_report_res)
  TAVOLEN_VISIT(16, msg_s2c_ip_redirect_res)
  TAVOLEN_VISIT(18, msg_s2s_pstn_proxy_send_to_mixer_res)
  TAVOLEN_VISIT(19, msg_s2s_mixer_send_to_pstn_proxy_res)
  TAVOLEN_VISIT(20, msg_transfer_msg_res)
  return true;
}

#undef TAVOLEN_VISIT

std::string GroupVideoBodyReq::GetTypeName() const {
  return std::string(gvbody::kPackage) + "GroupVideoBodyReq";
}
std::string GroupVideoBodyRes::GetTypeName() const {
  return std::string(gvbody::kPackage) + "GroupVideoBodyRes";
}

void GroupVideoBodyReq::Clear() {
  VisitMembers([](uint32_t, bool& has, auto& member) {
    has = false;
    member.Clear();
    return true;
  });
}
void GroupVideoBodyRes::Clear() {
  VisitMembers([](uint32_t, bool& has, auto& member) {
    has = false;
    member.Clear();
    return true;
  });
}

bool GroupVideoBodyReq::SerializeToString(std::string* out) const {
  return gvbody::serializeEnvelope(const_cast<GroupVideoBodyReq&>(*this), out);
}
bool GroupVideoBodyRes::SerializeToString(std::string* out) const {
  return gvbody::serializeEnvelope(const_cast<GroupVideoBodyRes&>(*this), out);
}
bool GroupVideoBodyReq::MergeFromString(const std::string& bytes) {
  return gvbody::mergeEnvelope(*this, bytes);
}
bool GroupVideoBodyRes::MergeFromString(const std::string& bytes) {
  return gvbody::mergeEnvelope(*this, bytes);
}

bool AppendBodyTo(const AccessMessage& body, CBIPack& pack) {
  std::string bytes;
  if (!body.SerializeToString(&bytes)) return false;
  return bytes.empty() || pack.AddBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool ParseRestOf(CBIPack& pack, AccessMessage& body) {
  const uint32_t length = pack.GetLeftLen();
  const unsigned char* bytes = nullptr;
  if (length && !pack.GetBufPtr(&bytes, length)) return false;
  return body.MergeFromString(std::string(reinterpret_cast<const char*>(bytes), bytes ? length : 0));
}

}  // namespace corvane::im::groupvideo::access
