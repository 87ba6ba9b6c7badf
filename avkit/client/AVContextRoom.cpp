// The context's room chains: entering (the enter-room command over the IM
// channel, the room object, the video streams, the audio and then the video
// device enumeration, the camera from the control configuration, the
// encoding parameters, the room request) and leaving, each reported to the
// room delegate once; and the session events the context itself handles.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/ViewListOperImpl.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVGSessionSinkMgr.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "platform/MainLoop.h"

namespace corvane::av {

namespace avcontextroom_detail {

constexpr const char* kSource = "client/av_context_impl";
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;

constexpr uint32_t kRoomTypeSingle = 1;
constexpr uint32_t kRoomTypeMulti = 2;
constexpr uint32_t kServiceTypeMulti = 7;
constexpr uint32_t kRelationTypeMulti = 6;
constexpr uint32_t kCommandValueMulti = 6;
constexpr uint32_t kImChannelTimeout = 6012;
constexpr uint32_t kExitCode = 121;
constexpr uint32_t kStreamEncode = 1;
constexpr uint32_t kStreamDecode = 2;
constexpr uint32_t kOutputModeSpeaker = 1;

// The capture widths, by preset index.
constexpr int32_t kCaptureWidths[] = {192, 320, 480, 640, 960, 1280};

// Wall-clock time, not a steady clock: it can step when the system time is set, so a difference
// between two readings has to allow for the later one being smaller, as OnExitRoomComplete does.
uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}
// Whole seconds, rounded down: 1999 ms gives 1.
uint32_t NowSeconds() { return static_cast<uint32_t>(NowMs() / 1000); }

// Reads the four bytes as they lie in memory, so an address kept in network order prints correctly
// on a host of either byte order without a swap.
std::string IpText(uint32_t network_order) {
  const auto* b = reinterpret_cast<const unsigned char*>(&network_order);
  // The longest dotted text has 15 characters, and the terminator fills the sixteenth.
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// An integer value of `map` at `key`, else -1.
int IntOr(const AVConfigValue& map, const char* key) {
  // A missing key, a value of another type and a stored -1 all look alike to the caller, so this
  // suits only settings for which a negative number has no meaning. The callers here test for
  // below zero or above zero before they use the result.
  const AVConfigValue value = map.Get(key);
  return value.GetType() == AVConfigValue::kInt ? value.GetInt() : -1;
}

}  // namespace avcontextroom_detail

namespace acr = avcontextroom_detail;

// Being a macro, it makes __LINE__ the line of the logging call. The function name is passed by
// hand and need not match the enclosing method: OnApplyEnterRoomCallbackInternal logs as
// "InitForRoom".
#define AVCONTEXT_ROOM_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, acr::kModule, acr::kSource, __LINE__, function, __VA_ARGS__)

// Looks in the role's audio map first, then in the default one, and falls back to 0. The fallback
// is by whole map, not by key: a role map that exists but has no integer "au_scheme" yields 0 and
// the default map is not consulted.
uint32_t AVContextImpl::AudioCategoryOf(const AVConfigValue& tree, const std::string& role) {
  AVConfigValue audio;
  if (!role.empty()) audio = GetRoleAudioConfig(tree, role);
  if (audio.GetType() != AVConfigValue::kMap) audio = GetDefaultAudioConfig(tree);
  if (audio.GetType() != AVConfigValue::kMap) return 0;
  const int scheme = acr::IntOr(audio, "au_scheme");
  return scheme < 0 ? 0 : static_cast<uint32_t>(scheme);
}

// Exact match only, with no rounding to a near width: 640 gives 3, 1280 gives 5, and 500 gives -1.
// Callers must test for a negative result before handing it to the camera. The order of the width
// table is therefore part of the contract, since the index is the preset.
int32_t AVContextImpl::PresetOfWidth(int32_t width) {
  for (size_t i = 0; i < std::size(acr::kCaptureWidths); ++i) {
    if (acr::kCaptureWidths[i] == width) return static_cast<int32_t>(i);
  }
  return -1;
}

// --- entering ------------------------------------------------------------------

int AVContextImpl::EnterRoom(AVRoomMulti::Delegate* delegate, const EnterRoomParam* param) {
  // A return value other than AV_OK means the enter never began and the delegate hears nothing.
  // Once AV_OK is returned, the outcome, good or bad, comes through OnEnterRoomComplete on the
  // delegate, even if the command could not be sent.
  AVTimePathStart(kAVTimePathEnterRoom);
  AVCONTEXT_ROOM_LOG(acr::kLogTrace, "EnterRoom", "******EnterRoom. room_delegate = %p, param = %p.",
                     static_cast<void*>(delegate), static_cast<const void*>(param));
  if (!HVXBase::IsMainThread()) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "EnterRoom", "ERROR. AV_ERR_NOT_IN_MAIN_THREAD.");
    return AV_ERR_NOT_IN_MAIN_THREAD;
  }
  // The single room type is refused here with the same code as a null argument.
  if (!delegate || !param || param->room_type == acr::kRoomTypeSingle) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "EnterRoom",
                       "******ERROR. EnterRoom failed. room_delegate == NULL || param == NULL.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  if (context_state_ != CONTEXT_STATE_STARTED) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "EnterRoom",
                       "******ERROR. EnterRoom failed. AV_ERR_CONTEXT_NOT_EXIST. context_state_ = %d.",
                       static_cast<int>(context_state_));
    return AV_ERR_CONTEXT_NOT_EXIST;
  }
  // Only ROOM_STATE_NONE gets past these three tests. Each busy state has its own code, so the
  // caller can tell a leave in progress from a room already entered and from a second call during
  // an enter. Nothing has been changed yet when they return.
  if (room_state_ == ROOM_STATE_EXITING) return AV_ERR_EXCLUSIVE_OPERATION;
  if (room_state_ == ROOM_STATE_ENTERED) return AV_ERR_HAS_IN_THE_STATE;
  if (room_state_ == ROOM_STATE_ENTERING) return AV_ERR_REPEATED_OPERATION;

  app_info_->SetServiceType(acr::kServiceTypeMulti);
  app_info_->SetCommandValue(acr::kCommandValueMulti);
  app_info_->SetRelationId(param->relation_id);

  // Starts from a fresh record so that nothing of an earlier room, such as its authority buffer or
  // role, carries over into this one.
  room_info_ = RoomInfoInternal();
  room_info_.room_type = param->room_type;
  room_info_.room_id = 0;
  room_info_.relation_type = acr::kRelationTypeMulti;
  room_info_.relation_id = param->relation_id;
  room_info_.mode = 1;
  room_info_.auth_bits = param->auth_bits;
  room_info_.auto_create_room = param->auto_create_room;
  room_info_.video_recv_mode = param->video_recv_mode;
  if (!param->auth_buffer.empty()) room_info_.auth_buffer = param->auth_buffer;
  room_info_.av_control_role = param->av_control_role;
  // The role is held twice, here and in room_info_; SetAVControlRole also writes both, and the two
  // must stay equal.
  av_control_role_ = param->av_control_role;

  AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
  tagAVGRoomEntryFields& entry = statistics->EntryFields();
  entry.dwEntryState = 2;
  if (param->video_recv_mode == 1) entry.u64SemiAutoStartMs = acr::NowMs();

  // The audio category is the control configuration's, not the caller's.
  AVConfigValue tree;
  control_config_->GetValue(&tree);
  room_info_.audio_category = AudioCategoryOf(tree, room_info_.av_control_role);
  AVCONTEXT_ROOM_LOG(acr::kLogDetail, "EnterRoom", "PrepareEncParam tagAudCategory:%d",
                     static_cast<int>(room_info_.audio_category));
  // The authority buffer's bytes stay out of the log: only its length.
  AVCONTEXT_ROOM_LOG(acr::kLogTrace, "EnterRoom",
                     "room_delegate = %p, room_type = %u, room_id = %llu, relation_type = %u, relation_id = %u, "
                     "peer_identifier = %s, mode = %u, auth_bits = %llu, auth_buffer_size = %u, audio_category = %u, "
                     "av_control_role = %s, auto_create_room = %d, video_recv_mode = %u.",
                     static_cast<void*>(delegate), room_info_.room_type,
                     static_cast<unsigned long long>(room_info_.room_id), room_info_.relation_type,
                     room_info_.relation_id, room_info_.peer_identifier.c_str(), room_info_.mode,
                     static_cast<unsigned long long>(room_info_.auth_bits),
                     static_cast<unsigned>(room_info_.auth_buffer.size()), room_info_.audio_category,
                     room_info_.av_control_role.c_str(), room_info_.auto_create_room ? 1 : 0,
                     room_info_.video_recv_mode);

  // From here until OnEnterRoomCompleteInternal runs, the state marks the enter as live. The steps
  // of the chain test it first, so a callback that arrives after the enter has ended does nothing.
  room_state_ = ROOM_STATE_ENTERING;
  // Kept as a plain pointer, not owned. The caller must keep the delegate alive until it hears a
  // failed enter or the end of the exit, the two points at which the pointer is dropped.
  room_delegate_ = delegate;
  // The high-quality wish the audio control stored before the room stays.
  const int32_t high_quality = info_for_enter_room_.high_quality;
  // Clears the server list and key of an earlier enter before the new reply fills them in.
  info_for_enter_room_ = InfoForEnterRoom();
  info_for_enter_room_.high_quality = high_quality;
  info_for_enter_room_.room_id_is_zero = true;
  info_for_enter_room_.audio_category = room_info_.audio_category;

  // Quality reporting is tied to the multi type, here as well as in the failure and exit paths. A
  // room of another type goes through the same chain without these records.
  if (room_info_.room_type == acr::kRoomTypeMulti) {
    statistics->Reset();
    tagAVGRoomEntryFields& fresh = statistics->EntryFields();
    fresh.dwEntryState = 2;
    if (param->video_recv_mode == 1) fresh.u64SemiAutoStartMs = entry.u64SemiAutoStartMs;
    tagAVGQualityBasicInfo& basic = statistics->GetRecord()->basic;
    basic.strAppIdAt3rd = config_.app_id_at3rd;
    basic.strIdentifier = config_.identifier;
    basic.u64TinyId = app_info_->GetTinyId();
    basic.dwClientType = acr::kServiceTypeMulti;
    basic.dwRelationType = acr::kRelationTypeMulti;
    basic.dwSdkAppId = config_.sdk_app_id;
    basic.dwSdkVersionCode = GetSDKVersionCode();
    fresh.dwEntryFlag1 = 1;
    fresh.dwEntryFlag2 = 1;
    TwoSecondReport* report = TwoSecondReport::GetInstance();
    report->SetUin(app_info_->GetTinyId());
    report->DoReport();
  }

  tag_bi_buf auth;
  auth.SetBuf(room_info_.auth_buffer.data(), static_cast<uint32_t>(room_info_.auth_buffer.size()));
  tag_bi_buf extra;
  AVTimePathStamp(kAVTimePathEnterRoom, 401);
  IAVMultiAppLogic* app_logic = nullptr;
  bool sent = false;
  // GetPtr hands out a counted pointer, so the Release below balances it. A holder with nothing to
  // give leaves sent false and takes the same path as a command that was refused.
  if (app_logic_holder_->GetPtr(app_logic) && app_logic) {
    sent = app_logic->EnterRoom(room_info_.auth_bits, auth, extra, room_info_.auto_create_room, enter_room_callback_);
    app_logic->Release();
  }
  if (!sent) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "EnterRoom", "******EnterRooming...");
    // A command that could not go out ends the enter, on a later turn.
    FailEnterLater(AV_ERR_FAILED);
  }
  return AV_OK;
}

// Posts the failure instead of handling it in place. The teardown deletes the room object and both
// device managers, and the failure may be reported from inside a callback one of them is making; a
// direct call would destroy that object while its method is still on the stack. It also keeps the
// delegate from being called before EnterRoom has returned.
void AVContextImpl::FailEnterLater(int32_t code) {
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE(acr::kSource),
      HVXBase::Bind(&AVContextImpl::OnEnterRoomCompleteInternal, HVXBase::Unretained(this), code));
}

// Turns the reply to the enter-room command into an SDK code, filling info only on success. The
// server list decides: with at least one server the result is AV_OK and code is not looked at.
// Without one, code 6012 gives AV_ERR_TIMEOUT, and other codes go through the converter. The
// result is never AV_OK with an empty list.
int32_t AVContextImpl::ReadEnterReply(uint32_t code, const tag_bi_buf* key, uint8_t count,
                                      const AVMulti::App::tagRoomServerEntry* servers, InfoForEnterRoom* info) {
  const char* fn = "AppEnterRoomCompelete";
  if (count != 0 && servers) {
    AVTimePathStamp(kAVTimePathEnterRoom, 402);
    info->int_server_list.clear();
    AVCONTEXT_ROOM_LOG(acr::kLogTrace, fn, "roomSvrCount=%d", static_cast<int>(count));
    // The counter has the same width as count and the test is strict, so even a count of 255 ends
    // the loop: i reaches 255 and stops before it could wrap to 0.
    for (uint8_t i = 0; i < count; ++i) {
      InfoForEnterRoom::ServerEntry entry;
      entry.ip = servers[i].dwIp;
      entry.port = servers[i].wPort;
      entry.is_tcp = servers[i].cIsTcp != 0;
      info->int_server_list.push_back(entry);
      AVCONTEXT_ROOM_LOG(acr::kLogTrace, fn, "int_server_info. i = %d, ip = %s, port = %d, is tcp = %d", i + 1,
                         acr::IpText(entry.ip).c_str(), static_cast<int>(entry.port), entry.is_tcp ? 1 : 0);
    }
    // The key is binary and may hold zero bytes, so it is copied by length and not as a C string.
    // An absent or empty key clears the old one.
    if (key && key->GetSize() > 0) {
      info->key.assign(reinterpret_cast<const char*>(key->GetBuf()), key->GetSize());
    } else {
      info->key.clear();
    }
    return AV_OK;
  }
  if (code == acr::kImChannelTimeout) return AV_ERR_TIMEOUT;
  int mapped = CAVResultConverter::GetInstance()->ConvertEnterRoomResult(static_cast<int32_t>(code));
  // A reply that grants the room but names no server enters nothing.
  if (mapped == AV_OK) mapped = AV_ERR_SERVER_FAILED;
  AVCONTEXT_ROOM_LOG(acr::kLogError, fn, "ERROR. SERVER_ERROR. server ret_code = %d, sdk ret_code = %d.",
                     static_cast<int>(code), mapped);
  return mapped;
}

// Second step of the enter, run when the command's reply arrives. A reply that comes when no enter
// is in progress is dropped before it can touch info_for_enter_room_.
void AVContextImpl::AppEnterRoomCompelete(uint32_t code, tag_bi_buf* key, uint8_t count,
                                          AVMulti::App::tagRoomServerEntry* servers) {
  if (room_state_ != ROOM_STATE_ENTERING) return;
  const int32_t result = ReadEnterReply(code, key, count, servers, &info_for_enter_room_);
  if (result == AV_OK) {
    OnApplyEnterRoomCallbackInternal();
  } else {
    OnEnterRoomComplete(result);
  }
}

// Third step: builds the room object from the server reply, starts the video streams, and hands
// over to the audio device enumeration. The room object must exist before the later steps, since
// RequestToEnterRoom fails without it.
void AVContextImpl::OnApplyEnterRoomCallbackInternal() {
  if (video_ctrl_) video_ctrl_->ResetState();
  AVCONTEXT_ROOM_LOG(acr::kLogDetail, "InitForRoom", "InitForRoom");
  // Frees a room object that may be left from before; deleting a null pointer does nothing.
  delete av_room_multi_;
  av_room_multi_ = new AVRoomMultiImpl(app_info_, this);
  if (!av_room_multi_->Init(info_for_enter_room_, session_)) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "InitForRoom", "ERROR. Init failed.");
    delete av_room_multi_;
    av_room_multi_ = nullptr;
    OnEnterRoomComplete(AV_ERR_FAILED);
    return;
  }
  CAVGVideoLogic* video = nullptr;
  if (session_ && session_->QueryCoreVideoLogic(&video) && video) {
    // Encoding and decoding are both started now, before the room request goes out. UninitForRoom
    // stops the same set, so a stream added here needs its stop there.
    video->AsynStartStream(acr::kStreamEncode);
    video->AsynStartStream(acr::kStreamDecode);
    video->StartSubDecode();
    // Gives back the reference taken by the query, and must be the last use of the pointer.
    video->Release();
  }
  if (AVVideoDeviceMgrImpl* mgr = GetVideoDeviceMgrInternal()) {
    // Forgets whose pictures were rendered in an earlier room, so that the new one starts with
    // nobody to draw.
    if (AVRemoteVideoDeviceImpl* remote = mgr->GetRemoteVideo()) remote->ClearRenderTinyId();
    if (AVRemoteScreenVideoDeviceImpl* screen = mgr->GetRemoteScreenVideo()) screen->ClearRenderTinyId();
  }
  AVTimePathStart(kAVTimePathInitDevice);
  AVAudioDeviceMgrImpl* audio_mgr = GetAudioDeviceMgrInternal();
  if (!audio_mgr) {
    OnInitAudioDeviceCallback(AV_ERR_FAILED);
    return;
  }
  // When enumeration starts, its outcome comes through the callback. Any other return is fed to
  // the same method by hand, so the chain goes on from one place. That includes
  // AV_ERR_HAS_IN_THE_STATE, which the method accepts as good.
  const int32_t result = audio_mgr->Init(LiveCallback(&AVContextImpl::OnInitAudioDeviceCallback));
  if (result != AV_OK) OnInitAudioDeviceCallback(result);
}

// Binds a member method to the context's holder instead of to the context itself. The copies of
// the closure share one counted reference, which the deleter gives back when the last copy goes.
// The owner is looked up at call time, so a device manager may call late without reaching a
// destroyed context.
AVDeviceInitCallback AVContextImpl::LiveCallback(void (AVContextImpl::*method)(int32_t)) {
  // The holder outlives the context; a context gone (or one that dropped
  // its closures) hears nothing.
  BindTarget::Holder* holder = GetClosureHolder();
  holder->AddRef();
  std::shared_ptr<BindTarget::Holder> kept(holder, [](BindTarget::Holder* h) { h->Release(); });
  return [kept, method](int32_t code) {
    if (auto* self = static_cast<AVContextImpl*>(kept->GetOwner())) (self->*method)(code);
  };
}

void AVContextImpl::OnInitAudioDeviceCallback(int32_t code) {
  if (room_state_ != ROOM_STATE_ENTERING) return;
  // Already being initialised is as good as a fresh success: the devices are there, and the chain
  // goes on to the video side.
  if (code != AV_OK && code != AV_ERR_HAS_IN_THE_STATE) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnInitAudioDeviceCallback", "ERROR. Enum audio device failed. ret_code = %d.",
                       static_cast<int>(code));
    OnEnterRoomComplete(code);
    return;
  }
  // Stamp 1 marks a fresh enumeration only, while stamp 2 is set whenever the chain moves on.
  if (code == AV_OK) AVTimePathStamp(kAVTimePathInitDevice, 1);
  AVTimePathStamp(kAVTimePathInitDevice, 2);
  AVVideoDeviceMgrImpl* video_mgr = GetVideoDeviceMgrInternal();
  if (!video_mgr) {
    OnInitVideoDeviceCallback(AV_ERR_FAILED);
    return;
  }
  // Same pattern as the audio step: a start that did not return AV_OK is handed to the callback
  // directly, where an already initialised manager passes.
  const int32_t result = video_mgr->Init(LiveCallback(&AVContextImpl::OnInitVideoDeviceCallback));
  if (result != AV_OK) OnInitVideoDeviceCallback(result);
}

// Last step before the room request. Unlike the audio step, which passes its own code on, a video
// failure reaches the delegate as AV_ERR_FAILED, and the real code is found only in the log.
void AVContextImpl::OnInitVideoDeviceCallback(int32_t code) {
  if (room_state_ != ROOM_STATE_ENTERING) return;
  if (code != AV_OK && code != AV_ERR_HAS_IN_THE_STATE) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnInitVideoDeviceCallback",
                       "ERROR. Enum video device failed. enum_video_ret_code_ = %d.", static_cast<int>(code));
    OnEnterRoomComplete(AV_ERR_FAILED);
    return;
  }
  if (code == AV_OK) {
    AVTimePathStamp(kAVTimePathInitDevice, 3);
    AVCONTEXT_ROOM_LOG(acr::kLogDetail, "OnInitVideoDeviceCallback", "Enum video device successfully.");
  }
  AVCameraDeviceIOS* camera = video_device_mgr_ ? AVCameraDeviceIOS::GetInstance() : nullptr;
  // Without a role the camera keeps its present rate and preset.
  if (camera && !room_info_.av_control_role.empty()) {
    AVConfigValue tree;
    control_config_->GetValue(&tree);
    const AVConfigValue video = GetRoleVideoConfig(tree, room_info_.av_control_role);
    if (video.GetType() == AVConfigValue::kMap) {
      const int fps = acr::IntOr(video, "fps");
      const int width = acr::IntOr(video, "format_fix_width");
      const int height = acr::IntOr(video, "format_fix_height");
      // Rate and size are applied independently. With fps 15, width 640 and height 480 the camera
      // gets rate 15 and preset 3. With width 500 it gets the rate alone, since no preset matches.
      // The height only has to be positive; it does not affect which preset is chosen.
      if (fps > 0) camera->SetFps(fps);
      const int32_t preset = PresetOfWidth(width);
      if (width > 0 && height > 0 && preset >= 0) camera->SetPresetBeforeOpen(preset);
    }
  }
  RequestToEnterRoom();
}

// Encoding parameters are prepared before the request goes out. The context passes itself to the
// room to hear the outcome; only an immediate refusal is reported from here.
void AVContextImpl::RequestToEnterRoom() {
  AVTimePathStamp(kAVTimePathEnterRoom, 403);
  PrepareEncParam();
  AVCONTEXT_ROOM_LOG(acr::kLogDetail, "RequestToEnterRoom", "RequestToEnterRoom.");
  const int32_t result = av_room_multi_ ? av_room_multi_->EnterRoom(this, &room_info_) : AV_ERR_FAILED;
  if (result != AV_OK) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "RequestToEnterRoom", "ERROR. RequestToEnterRoom failed. ret_code = %d.",
                       static_cast<int>(result));
    OnEnterRoomComplete(result);
  }
}

// Success is handled in place, while a failure waits for a later turn because it tears down the
// objects that may be reporting it.
void AVContextImpl::OnEnterRoomComplete(int32_t result) {
  if (result == AV_OK) {
    AVTimePathStamp(kAVTimePathEnterRoom, 404);
    OnEnterRoomCompleteInternal(AV_OK);
    return;
  }
  FailEnterLater(result);
}

void AVContextImpl::OnEnterRoomCompleteInternal(int32_t code) {
  // Lets one outcome through per enter. Both branches below leave ROOM_STATE_ENTERING, so a second
  // report, for example a posted failure behind another one, stops here and the delegate is not
  // called twice.
  if (room_state_ != ROOM_STATE_ENTERING) return;
  if (code == AV_OK) {
    // Lives as long as the room is entered; OnExitRoomCompleteInternal destroys it.
    ViewListOperImpl::CreateInstance(this);
    room_state_ = ROOM_STATE_ENTERED;
    if (AVAudioCtrlImpl* audio = static_cast<AVAudioCtrlImpl*>(GetAudioCtrl())) {
      // Applies the microphone switch that was held back until there was a room.
      audio->EnableMic(audio->PendingMicSwitch());
      audio->SetAudioOutputMode(acr::kOutputModeSpeaker);
    }
    AVTimePathStamp(kAVTimePathEnterRoom, 405);
    AVTimePathStart(kAVTimePathRecvFirstAudioPkg);
    AVTimePathStart(kAVTimePathSemiAutoRecvFirstCameraVideoFrame);
    AVCONTEXT_ROOM_LOG(acr::kLogTrace, "OnEnterRoomCompleteInternal",
                       "******EnterRoom OK. ret_code = %d, room_state_ = %d.", static_cast<int>(code),
                       static_cast<int>(room_state_));
  } else {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnEnterRoomCompleteInternal", "******ERROR. Enter Room Failed.");
    // The room part goes first because it still uses the video device manager to detach the
    // capture and clear the render lists. The state returns to ROOM_STATE_NONE before the delegate
    // is called, so the delegate may start a new enter from inside that call.
    UninitForRoom();
    UninitAudioDeviceMgr();
    UninitVideoDeviceMgr();
    room_state_ = ROOM_STATE_NONE;
    if (room_info_.room_type == acr::kRoomTypeMulti) {
      AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
      statistics->EntryFields().dwEndTime = acr::NowSeconds();
      statistics->EntryFields().dwResultKind = 2;
      statistics->DoReport();
    }
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnEnterRoomCompleteInternal",
                       "******ERROR. EnterRoom failed. ret_code = %d, room_state_ = %d.", static_cast<int>(code),
                       static_cast<int>(room_state_));
    // Nothing reaches the delegate after a failed enter; it is let go, so
    // that the caller may destroy it on hearing the outcome.
    AVRoomMulti::Delegate* delegate = room_delegate_;
    room_delegate_ = nullptr;
    if (delegate) delegate->OnEnterRoomComplete(code);
    return;
  }
  if (room_delegate_) room_delegate_->OnEnterRoomComplete(code);
}

// --- leaving -------------------------------------------------------------------

int AVContextImpl::ExitRoom() { return ExitRoomCommon(false); }
int AVContextImpl::TerminalRoom() { return ExitRoomCommon(true); }

// Both ways of leaving share these checks. With at_once the request is made inside this call,
// otherwise on a later turn. In either case the delegate hears of the end later, because
// OnExitRoomComplete always posts its last step.
int AVContextImpl::ExitRoomCommon(bool at_once) {
  const char* fn = at_once ? "TerminalRoom" : "ExitRoom";
  AVTimePathStart(kAVTimePathExitRoom);
  if (room_info_.room_type == acr::kRoomTypeMulti) AVGQualityStatistics::GetInstance()->EntryFields().dwExitCode = acr::kExitCode;
  AVCONTEXT_ROOM_LOG(acr::kLogTrace, fn, at_once ? "******TerminalRoom." : "******ExitRoom.");
  if (!HVXBase::IsMainThread()) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, fn, "ERROR. AV_ERR_NOT_IN_MAIN_THREAD.");
    return AV_ERR_NOT_IN_MAIN_THREAD;
  }
  if (audio_ctrl_) audio_ctrl_->UnregistAudioDataCallbackAll();
  if (context_state_ != CONTEXT_STATE_STARTED) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, fn, "******ERROR. ExitRoom failed. AV_ERR_CONTEXT_NOT_EXIST context_state_ = %d.",
                       static_cast<int>(context_state_));
    return AV_ERR_CONTEXT_NOT_EXIST;
  }
  // Only an entered room can be left. An enter in progress cannot be cancelled from here: it
  // answers AV_ERR_EXCLUSIVE_OPERATION, and the caller has to wait for its outcome.
  if (room_state_ == ROOM_STATE_EXITING) return AV_ERR_REPEATED_OPERATION;
  if (room_state_ == ROOM_STATE_ENTERING) return AV_ERR_EXCLUSIVE_OPERATION;
  if (room_state_ == ROOM_STATE_NONE) return AV_ERR_HAS_IN_THE_STATE;
  room_state_ = ROOM_STATE_EXITING;
  AVCONTEXT_ROOM_LOG(acr::kLogTrace, fn, "******ExitRooming...");
  if (at_once) {
    RequestToExitRoom(0);
  } else {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(acr::kSource),
        HVXBase::Bind(&AVContextImpl::RequestToExitRoom, HVXBase::Unretained(this), static_cast<int32_t>(0)));
  }
  return AV_OK;
}

void AVContextImpl::RequestToExitRoom(int32_t reason) {
  AVTimePathStamp(kAVTimePathExitRoom, 1001);
  AVCONTEXT_ROOM_LOG(acr::kLogTrace, "RequestToExitRoom", "RequestToExitRoom. reason = %d.", static_cast<int>(reason));
  // Start of the exit duration that OnExitRoomComplete works out.
  AVGQualityStatistics::GetInstance()->EntryFields().u64ExitStartMs = acr::NowMs();
  if (!av_room_multi_) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "RequestToExitRoom", "ERROR. RequestToExitRoom failed. ret_code = %d.",
                       AV_ERR_ROOM_NOT_EXIST);
    OnExitRoomComplete(AV_ERR_ROOM_NOT_EXIST);
    return;
  }
  // AV_OK means the leave is under way. An error is treated as the end of the leave, so the
  // context is cleaned up and does not stay in ROOM_STATE_EXITING.
  const int32_t result = av_room_multi_->ExitRoom(reason);
  if (result != AV_OK) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "RequestToExitRoom",
                       "ExitRoom. ERROR. ret_code = %d, leave room failed, reset room state.", static_cast<int>(result));
    OnExitRoomComplete(result);
  }
}

void AVContextImpl::OnExitRoomComplete(int32_t result) {
  if (result == AV_OK) AVTimePathStamp(kAVTimePathExitRoom, 1002);
  if (room_info_.room_type == acr::kRoomTypeMulti) {
    AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
    tagAVGRoomEntryFields& entry = statistics->EntryFields();
    const uint64_t now = acr::NowMs();
    entry.dwEndTime = static_cast<uint32_t>(now / 1000);
    entry.dwResultKind = result == AV_OK ? 1 : 2;
    // A start of 5000 and a present time of 5320 give 320. A start of 0, meaning none was
    // recorded, or a clock that has stepped back gives 0; without the test the unsigned
    // subtraction would wrap to a huge number.
    entry.dwExitDurationMs = entry.u64ExitStartMs && now >= entry.u64ExitStartMs
                                 ? static_cast<uint32_t>(now - entry.u64ExitStartMs)
                                 : 0;
    entry.dwSdkVersion = GetSDKVersionCode();
    statistics->DoReport();
  }
  // The cleanup deletes the room object, which may be the caller of this method, so it waits for a
  // later turn.
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE(acr::kSource),
      HVXBase::Bind(&AVContextImpl::OnExitRoomCompleteInternal, HVXBase::Unretained(this), result));
}

void AVContextImpl::OnExitRoomCompleteInternal(int32_t code) {
  // A second report of the same exit finds the state already reset and does nothing.
  if (room_state_ == ROOM_STATE_NONE) return;
  // The cleanup is the same whether or not the leave succeeded: a failed leave still ends with no
  // room and the state at ROOM_STATE_NONE. The room part needs the video device manager and so
  // runs before it is deleted.
  UninitForRoom();
  UninitAudioDeviceMgr();
  UninitVideoDeviceMgr();
  ViewListOperImpl::DestroyInstance();
  // Copied out first, so that the members are already reset when the delegate is called. It may
  // then enter another room, or be destroyed, from inside the call.
  AVRoomMulti::Delegate* delegate = room_delegate_;
  room_state_ = ROOM_STATE_NONE;
  room_delegate_ = nullptr;
  if (code == AV_OK) {
    AVCONTEXT_ROOM_LOG(acr::kLogTrace, "OnExitRoomCompleteInternal",
                       "******ExitRoom OK. ret_code = %d, room_state_ = %d.", static_cast<int>(code),
                       static_cast<int>(room_state_));
    AVTimePathStamp(kAVTimePathExitRoom, 1005);
  } else {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnExitRoomCompleteInternal",
                       "******ERROR. ExitRoom failed. ret_code = %d, room_state_ = %d.", static_cast<int>(code),
                       static_cast<int>(room_state_));
  }
  if (delegate) delegate->OnExitRoomComplete(code);
}

// Undoes OnApplyEnterRoomCallbackInternal. It also runs after an enter that failed halfway, so
// each part is tested for being there. Capture and streams stop before the room object is deleted,
// so that nothing feeds a room that has gone.
void AVContextImpl::UninitForRoom() {
  AVCONTEXT_ROOM_LOG(acr::kLogDetail, "UninitForRoom", "UninitForRoom");
  if (video_device_mgr_) {
    // No camera frame reaches the room once it goes.
    video_device_mgr_->DetachCapture();
    if (AVRemoteVideoDeviceImpl* remote = video_device_mgr_->GetRemoteVideo()) remote->ClearRenderTinyId();
    if (AVRemoteScreenVideoDeviceImpl* screen = video_device_mgr_->GetRemoteScreenVideo()) screen->ClearRenderTinyId();
  }
  CAVGVideoLogic* video = nullptr;
  if (session_ && session_->QueryCoreVideoLogic(&video) && video) {
    video->AsynStopStream(acr::kStreamEncode);
    video->AsynStopStream(acr::kStreamDecode);
    video->StopSubDecode();
    video->Release();
  }
  AVTimePathStamp(kAVTimePathExitRoom, 1003);
  if (av_room_multi_) {
    av_room_multi_->Uninit();
    delete av_room_multi_;
    av_room_multi_ = nullptr;
  }
  AVTimePathStamp(kAVTimePathExitRoom, 1004);
}

// Starts the timing path that UninitVideoDeviceMgr continues with stamps 2 and 3, so the audio
// side has to be taken down first.
void AVContextImpl::UninitAudioDeviceMgr() {
  AVTimePathStart(kAVTimePathUninitDevice);
  if (audio_device_mgr_) {
    audio_device_mgr_->Uninit();
    delete audio_device_mgr_;
    audio_device_mgr_ = nullptr;
  }
  AVTimePathStamp(kAVTimePathUninitDevice, 0);
  AVTimePathStamp(kAVTimePathUninitDevice, 1);
}

void AVContextImpl::UninitVideoDeviceMgr() {
  AVTimePathStamp(kAVTimePathUninitDevice, 2);
  if (video_device_mgr_) {
    video_device_mgr_->Uninit();
    delete video_device_mgr_;
    // Cleared at once because other methods test this pointer to decide whether the camera and the
    // remote video may be used.
    video_device_mgr_ = nullptr;
  }
  AVTimePathStamp(kAVTimePathUninitDevice, 3);
}

// A change of role also changes the encoding parameters, so they are prepared again after both
// copies are written.
void AVContextImpl::SetAVControlRole(const std::string& role) {
  room_info_.av_control_role = role;
  av_control_role_ = role;
  PrepareEncParam();
}

// --- relayed room events -------------------------------------------------------

void AVContextImpl::OnEndpointsUpdateInfo(AVRoom::EndpointEventId event, const std::vector<std::string>& identifiers) {
  // Called off the main thread, the method posts itself with the same arguments and returns. The
  // room state and the delegate are therefore read only on the main thread, as they stand when the
  // task runs.
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(acr::kSource),
        HVXBase::Bind(&AVContextImpl::OnEndpointsUpdateInfo, HVXBase::Unretained(this), event, identifiers));
    return;
  }
  for (const std::string& id : identifiers) {
    AVCONTEXT_ROOM_LOG(acr::kLogDetail, "OnEndpointsUpdateInfo", "OnEndpointsUpdateInfo. eventid = %d, identifier = %s",
                       static_cast<int>(event), id.c_str());
  }
  if (room_state_ == ROOM_STATE_ENTERED && room_delegate_) {
    // The delegate gets its own copy, so the list stays intact even if the call leads to a change
    // in the caller's vector.
    const std::vector<std::string> copy(identifiers);
    room_delegate_->OnEndpointsUpdateInfo(event, copy);
  }
}

void AVContextImpl::OnPrivilegeDiffNotify(int32_t privilege) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(acr::kSource),
        HVXBase::Bind(&AVContextImpl::OnPrivilegeDiffNotify, HVXBase::Unretained(this), privilege));
    return;
  }
  AVCONTEXT_ROOM_LOG(acr::kLogDetail, "OnPrivilegeDiffNotify", "OnPrivilegeDiffNotify. privilege = %d.",
                     static_cast<int>(privilege));
  // The room state is not tested, unlike in the two neighbouring events: a privilege change is
  // passed on whenever a delegate is set, which includes the time of entering and leaving.
  if (room_delegate_) room_delegate_->OnPrivilegeDiffNotify(privilege);
}

void AVContextImpl::OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(acr::kSource),
        HVXBase::Bind(&AVContextImpl::OnSemiAutoRecvCameraVideo, HVXBase::Unretained(this), identifiers));
    return;
  }
  for (const std::string& id : identifiers) {
    AVCONTEXT_ROOM_LOG(acr::kLogDetail, "OnSemiAutoRecvCameraVideo", "OnSemiAutoRecvCameraVideo. identifier = %s",
                       id.c_str());
  }
  if (room_state_ != ROOM_STATE_ENTERED) return;
  AVRemoteVideoDeviceImpl* remote = video_device_mgr_ ? video_device_mgr_->GetRemoteVideo() : nullptr;
  if (!remote) {
    AVCONTEXT_ROOM_LOG(acr::kLogError, "OnSemiAutoRecvCameraVideo", "ERROR. AV_ERR_DEVICE_NOT_EXIST. device == NULL.");
    return;
  }
  // The view list and the render list are updated before the delegate is told, so the members are
  // already registered for rendering when the application reacts.
  if (ViewListOperImpl* views = ViewListOperImpl::GetInstance()) views->SetAutoReceivedCameraMembers(identifiers);
  for (const std::string& id : identifiers) {
    remote->AddRenderTinyId(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier(id));
  }
  if (room_delegate_) {
    const std::vector<std::string> copy(identifiers);
    room_delegate_->OnSemiAutoRecvCameraVideo(copy);
  }
}

// --- the context's session events --------------------------------------------

void AVContextImpl::OnAudioDeviceStart(const char* device_id, int32_t result) {
  // The identifier is copied into a string because the posted task runs after this call has
  // returned and the caller's pointer may no longer be valid. A null pointer becomes an empty
  // string. The 1 here and the 2 in OnAudioDeviceStop are cast to AVDevice::DeviceOperation in
  // OnAudioDeviceOperation, so they must match that enumeration.
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE(acr::kSource),
      HVXBase::Bind(&AVContextImpl::OnAudioDeviceOperation, HVXBase::Unretained(this), static_cast<int32_t>(1),
                    std::string(device_id ? device_id : ""), result));
}

void AVContextImpl::OnAudioDeviceStop(const char* device_id, int32_t result) {
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE(acr::kSource),
      HVXBase::Bind(&AVContextImpl::OnAudioDeviceOperation, HVXBase::Unretained(this), static_cast<int32_t>(2),
                    std::string(device_id ? device_id : ""), result));
}

void AVContextImpl::OnAudioDeviceOperation(int32_t operation, std::string device_id, int32_t result) {
  // Runs on the UI loop, after the device event itself, and looks up the manager only then.
  if (AVAudioDeviceMgrImpl* mgr = GetAudioDeviceMgrInternal()) mgr->OnDeviceOperation(static_cast<AVDevice::DeviceOperation>(operation), device_id, result);
}

void AVContextImpl::OnRecvQosPush(ICoreRoomLogic*, const Sc0x11B_0x11C::tagAudioControl*,
                                  const Sc0x11B_0x11C::tagVideoControl* video) {
  // Only the first view is used; a push without one changes nothing.
  if (!video || !video->pView[0]) return;
  const Sc0x11B_0x11C::tagViewRecord& view = *video->pView[0];
  // The numbers are taken out before posting, so the task does not depend on the push structure
  // still being there.
  const uint32_t width = view.dwValue[Sc0x11B_0x11C::kViewWidth];
  const uint32_t second = view.dwValue[Sc0x11B_0x11C::kViewHeight];
  const uint32_t fps = view.dwValue[Sc0x11B_0x11C::kViewFps];
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE(acr::kSource),
      HVXBase::Bind(&AVContextImpl::OnRecvQosPushInternal, HVXBase::Unretained(this), width, second, fps));
}

void AVContextImpl::OnRecvQosPushInternal(uint32_t width, uint32_t, uint32_t fps) {
  int32_t chosen = static_cast<int32_t>(width);
  const std::string& identifier = config_.identifier;
  // The search only sorts out most identifiers cheaply; the scan needs "TEST" at the very start.
  // With "TEST640_480" the width becomes 640 whatever the push asked for, giving preset 3. Both
  // numbers must be at least 1, but the second is otherwise unused, and the frame rate still comes
  // from the push.
  if (identifier.find("TEST") != std::string::npos) {
    int first = 0;
    int second = 0;
    if (std::sscanf(identifier.c_str(), "TEST%d_%d", &first, &second) == 2 && first >= 1 && second >= 1) {
      chosen = first;
    }
  }
  AVCameraDeviceIOS* camera = video_device_mgr_ ? AVCameraDeviceIOS::GetInstance() : nullptr;
  if (!camera) return;
  const int32_t preset = PresetOfWidth(chosen);
  // A rate of 0 leaves the present one alone, and a width outside the table leaves the preset
  // alone, so either setting can change without the other.
  if (fps != 0) camera->SetFps(static_cast<int32_t>(fps));
  if (preset >= 0) camera->SetPreset(preset);
}

// Wraps the raw report in a buffer and passes it to the channel directly, on the calling thread,
// without the hop to the UI loop that the other session events make.
void AVContextImpl::OnQualityReport(const unsigned char* data, uint32_t length) {
  CBIBuffer body;
  body.SetData(data, length);
  channel_->QualityReportRequest(body, nullptr);
}

}  // namespace corvane::av
