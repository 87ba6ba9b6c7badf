/*
 * Turns the application's room calls into calls on the native multi-user room and repackages the
 * answers as texts, maps and endpoint handles. A read typically finds the native room through the
 * weak context, gives an empty answer when there is none, and copies the native values out. A
 * change runs in two halves: the call passes a static function to the native room with this object
 * as its user data, and that function later takes the holds set on acceptance, tells the delegate
 * and lets them go.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"

#include <cstdio>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVEndpoint.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/ConsoleLog.h"
#include "platform/net/WifiNetwork.h"

namespace {

std::string HvxRoomDecimal(uint32_t value) { return std::to_string(value); }

void HvxRoomNsLog(const char* text) { plat::ConsoleLog::log(text); }

}  // namespace

HVXMultiRoomimpl::HVXMultiRoomimpl(const std::shared_ptr<HVXContextImpl>& context) { setContext(context); }

HVXMultiRoomimpl::~HVXMultiRoomimpl() { setContext(nullptr); }

// The pointer is borrowed: the context is locked just for this lookup, so use the result at once
// and don't store it. The cast turns a native room of another kind into null, which callers treat
// as no room.
corvane::av::AVRoomMulti* HVXMultiRoomimpl::getNativeObj() const {
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  if (!context || !context->nativeContext()) return nullptr;
  return dynamic_cast<corvane::av::AVRoomMulti*>(context->nativeContext()->GetRoom());
}

uint64_t HVXMultiRoomimpl::roomId() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  return room ? room->GetRoomId() : 0;
}

int HVXMultiRoomimpl::getEndpointCount() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  return room ? room->GetEndpointCount() : 0;
}

// An empty list means a room without endpoints, none means no room. The handles hold a copied
// identifier, so they don't depend on the native array freed at the end.
std::optional<std::vector<std::shared_ptr<HVXEndpointImpl>>> HVXMultiRoomimpl::GetEndpointList() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) return std::nullopt;
  std::vector<std::shared_ptr<HVXEndpointImpl>> list;
  corvane::av::AVEndpoint** endpoints = nullptr;
  // Fills in an array that this method must free; the endpoints it points to are left alone. If
  // the pointer stays null, the loop is skipped and delete[] does nothing.
  room->GetEndpointList(&endpoints);
  const int count = room->GetEndpointCount();
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  for (int i = 0; endpoints && i < count; ++i) {
    // A null slot is skipped, so the list can be shorter than getEndpointCount().
    if (!endpoints[i]) continue;
    auto endpoint = std::make_shared<HVXEndpointImpl>(context.get());
    endpoint->setId(endpoints[i]->GetId());
    list.push_back(std::move(endpoint));
  }
  delete[] endpoints;
  return list;
}

std::shared_ptr<HVXEndpointImpl> HVXMultiRoomimpl::GetEndpointByIndex(int) const { return nullptr; }

// Null stands both for no room and for an unknown identifier; the log line appears just for the
// first.
std::shared_ptr<HVXEndpointImpl> HVXMultiRoomimpl::GetEndpointById(const std::string& identifier) const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) {
    HvxRoomNsLog("no endpoint!");
    return nullptr;
  }
  corvane::av::AVEndpoint* native = room->GetEndpointById(identifier);
  if (!native) return nullptr;
  auto endpoint = std::make_shared<HVXEndpointImpl>(context_.lock().get());
  endpoint->setId(native->GetId());
  return endpoint;
}

std::optional<std::string> HVXMultiRoomimpl::getQualityTips() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) {
    HvxRoomNsLog("room is invalid");
    return std::nullopt;
  }
  std::string tips = room->GetQualityTips();
  // The name is appended without a separator: tips "loss 0" on the network "Home" give "loss
  // 0Home".
  if (std::optional<std::string> wifi = getWifiName()) tips += *wifi;
  return tips;
}

std::optional<std::string> HVXMultiRoomimpl::getWifiName() {
  std::optional<plat::net::WifiNetworkInfo> current = plat::net::WifiNetwork::shared().current();
  // An empty SSID counts as unknown, so a returned name has at least one character.
  if (!current || current->ssid.empty()) return std::nullopt;
  return current->ssid;
}

std::optional<std::map<std::string, std::string>> HVXMultiRoomimpl::GetQualityParam() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) {
    HvxRoomNsLog("no endpoint!");
    return std::nullopt;
  }
  corvane::av::RoomQualityParam q;
  room->GetQualityParam(&q);  // a refusal leaves the zeros
  std::map<std::string, std::string> out;
  const auto put = [&out](const char* key, uint32_t value) { out[key] = HvxRoomDecimal(value); };
  put("tick_count_begin", q.tick_count_begin);
  put("tick_count_end", q.tick_count_end);
  put("cpu_rate_app", q.app_cpu);
  put("cpu_rate_sys", q.sys_cpu);
  put("kbps_recv", q.recv_kbps);
  put("packet_recv", q.recv_packets);
  put("kbps_send", q.send_kbps);
  put("packet_send", q.send_packets);
  put("rtt", q.rtt);
  put("loss_model_recv", q.recv_loss_model);
  put("loss_rate_recv", q.recv_loss_rate);
  put("loss_model_send", q.send_loss_model);
  put("loss_rate_send", q.send_loss_rate);
  put("sample_rate", q.sample_rate);
  put("codec_type", q.codec_type);
  put("channel_count", q.channel_count);
  put("audio_bitrate", q.audio_bitrate);
  put("qos_big_width", q.qos_big_width);
  put("qos_big_height", q.qos_big_height);
  put("qos_big_fps", q.qos_big_fps);
  put("qos_big_bitrate", q.qos_big_bitrate);
  put("qos_small_width", q.qos_small_width);
  put("qos_small_height", q.qos_small_height);
  put("qos_small_fps", q.qos_small_fps);
  put("qos_small_bitrate", q.qos_small_bitrate);
  put("capture_width", q.capture_width);
  put("capture_height", q.capture_height);
  put("encode_count", q.encode_count);
  put("decode_count", q.decode_count);
  char text[160];
  // The count is reported above even when the view array is null; the check here then leaves out
  // the per-view entries.
  for (uint32_t i = 0; q.encode_views && i < q.encode_count; ++i) {
    const corvane::av::RoomQualityParam::EncodeView& v = q.encode_views[i];
    // Both view texts fit the buffer: the longer one, for decode views, has 48 characters of
    // labels and six numbers of at most 10 digits, so 108 plus the terminator.
    std::snprintf(text, sizeof text, "width=%u,height=%u,fps=%u,bitrate=%u", v.width, v.height, v.fps, v.bitrate);
    // The key comes from the view type, so two views with the same key leave the later one's text.
    // Types other than 0 and 1 share "sub_view".
    out[v.view_type == 0 ? "big_view" : v.view_type == 1 ? "small_view" : "sub_view"] = text;
  }
  for (uint32_t i = 0; q.decode_views && i < q.decode_count; ++i) {
    const corvane::av::RoomQualityParam::DecodeView& v = q.decode_views[i];
    std::snprintf(text, sizeof text, "tiny_id=%u,view_type=%u,width=%u,height=%u,fps=%u,bitrate=%u", v.tiny_id,
                  v.view_type, v.width, v.height, v.fps, v.bitrate);
    // The key holds the position in the array, not the member: the first view is "uin0", and the
    // member's tiny_id is inside the text.
    out["uin" + std::to_string(i)] = text;
  }
  return out;
}

std::optional<std::vector<std::string>> HVXMultiRoomimpl::getStatisticsParam() const {
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) {
    HvxRoomNsLog("no endpoint!");
    return std::nullopt;
  }
  corvane::av::RoomStatisticsParam param;
  // Unlike GetQualityParam, a refusal gives none here, so zeros in the result are real answers.
  if (!room->GetStatisticsParam(&param)) return std::nullopt;
  std::vector<std::string> words;
  for (uint32_t word : param.words) words.push_back(HvxRoomDecimal(word));
  return words;
}

// --- the changes -------------------------------------------------------------------

void HVXMultiRoomimpl::AuthorityDone(int32_t code, void* user_data) {
  auto* self = static_cast<HVXMultiRoomimpl*>(user_data);
  if (!self) return;
  // The pending change's holds go once the delegate has heard it.
  std::shared_ptr<HVXMultiRoomimpl> keep = std::move(self->authorityKeepAlive_);
  // Moving both holds into locals empties the members before the delegate runs, so a new change
  // started inside OnChangeAuthority can store its own holds. The locals keep this object and its
  // delegate alive until the callback has returned.
  std::shared_ptr<HVXChangeDelegate> delegate = std::move(self->authorityDelegateHeld_);
  self->ChangeAuthoritycallback(code);
}

// Works like AuthorityDone but on the role's own holds, so one authority change and one role
// change can be pending together without releasing each other's.
void HVXMultiRoomimpl::RoleDone(int32_t code, void* user_data) {
  auto* self = static_cast<HVXMultiRoomimpl*>(user_data);
  if (!self) return;
  std::shared_ptr<HVXMultiRoomimpl> keep = std::move(self->roleKeepAlive_);
  std::shared_ptr<HVXChangeRoleDelegate> delegate = std::move(self->roleDelegateHeld_);
  self->ChangeRolecallback(code);
}

int HVXMultiRoomimpl::ChangeAuthoritybyBit(uint64_t bits, const std::optional<std::string>& buffer,
                                           const std::shared_ptr<HVXChangeDelegate>& delegate) {
  avChangeDelegate_ = delegate;
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) return AV_ERR_ROOM_NOT_EXIST;
  // No buffer and an empty buffer are the same to the native room: both arrive as an empty string.
  const std::string auth = buffer && !buffer->empty() ? *buffer : std::string();
  std::shared_ptr<HVXMultiRoomimpl> self = weak_from_this().lock();
  const int result = room->ChangeAuthority(bits, auth, &HVXMultiRoomimpl::AuthorityDone, this);
  // authorityKeepAlive_ makes the object own itself until AuthorityDone empties it, so it is set
  // just for an accepted change. The completion must come after this block; one running inside
  // ChangeAuthority would find no hold to release.
  if (result == AV_OK) {
    authorityKeepAlive_ = std::move(self);
    authorityDelegateHeld_ = delegate;
  }
  return result;
}

int HVXMultiRoomimpl::ChangeAVControlRole(const std::optional<std::string>& role,
                                          const std::shared_ptr<HVXChangeRoleDelegate>& delegate) {
  // A missing role is refused before the stored delegate is replaced; an empty role text is passed
  // on to the native room.
  if (!role) return AV_ERR_FAILED;
  avChangeRoleDelegate_ = delegate;
  corvane::av::AVRoomMulti* room = getNativeObj();
  if (!room) return AV_ERR_ROOM_NOT_EXIST;
  std::shared_ptr<HVXMultiRoomimpl> self = weak_from_this().lock();
  const int result = room->ChangeAVControlRole(*role, &HVXMultiRoomimpl::RoleDone, this);
  if (result == AV_OK) {
    roleKeepAlive_ = std::move(self);
    roleDelegateHeld_ = delegate;
  }
  return result;
}

int HVXMultiRoomimpl::ChangeAuthoritycallback(int code) {
  std::shared_ptr<HVXChangeDelegate> delegate = avChangeDelegate_.lock();
  if (!delegate) return 1;
  delegate->OnChangeAuthority(code);
  return 0;
}

int HVXMultiRoomimpl::ChangeRolecallback(int code) {
  std::shared_ptr<HVXChangeRoleDelegate> delegate = avChangeRoleDelegate_.lock();
  if (!delegate) return 1;
  delegate->OnChangeRoleDelegate(code);
  return 0;
}
