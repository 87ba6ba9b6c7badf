// corvane::av::AVRoomMultiImpl: the context's one room object. The context
// makes it for each entry once the enter-room command has brought the key
// and the room servers; the room adopts the context's room session
// (Init), asks it to request the room (EnterRoom), turns the request and
// quit answers into its delegate's OnEnterRoomComplete / OnExitRoomComplete
// and leaves again (ExitRoom). Main thread only; no locks.
//
// The adapters the session holds (request and quit callbacks, session
// sink) are counted and outlive the room: the destructor clears their
// hooks first, so a late answer does nothing.
//
// "Initialised" means the room holds a session; "entered" that the session
// yields its room, audio and video logic and the room logic is in state 3.
//
// Members: one endpoint per member the room server reports, keyed by tiny
// id (AVRoomMultiMembers.cpp). Members whose identifiers the identifier
// cache does not know are parked under their reason and replayed when a
// conversion job brings the identifiers. Member reports and room events
// that arrive on another thread hop to the main thread; a hop that finds
// the room gone does nothing. The members a semi-automatic entry's reply
// lists enter once their identifiers are known.
//
// Authority (AVRoomMultiAuthority.cpp): a change of authority runs the
// CHANGE_AUTHORITY_STATE machine (request, wait at most 2000 ms for the
// redirect push, enter again with it, move the session) and ends once in
// its completion; the control role and the AV state go to the room logic.
// Quality (AVRoomMultiQuality.cpp): the quality text, record and
// statistics, the network type and the local frames' hand-over to the
// video logic with its ten-second summary.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/client/HVXBind.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"

class CAVGSession;
class CAVMultiAppInfo;
class CTinyIdToIdentifierJob;
class bi_array;
template <class THost>
class IdToIdCallbackImpl;
struct tagAVGUserInfo;
struct tagAVGAbilityOption;
class tag_bi_buf;
struct tagCsCmdDataReply;
template <class THost>
class CAVGRoomRequestCallback;
template <class THost>
class CAVGRoomQuitCallback;
template <class THost>
class CAVGSessionSink;
template <class THost>
class CAVGChangeAVStateCallback;
class IAVMultiAppLogic;
namespace AVMulti::App {
struct tagRoomServerEntry;
template <class THost>
class CEnterRoomCallback;
template <class THost>
class CChangeAuthorityCallback;
}  // namespace AVMulti::App
namespace Cs0x25_0x26 {
struct tagDataReply;
}
namespace Cs0x109_0x10A {
struct tagUserEntry;
}
namespace Sc0x4F_0x50 {
struct tagDataRecv;
}

namespace corvane::av {

class AVContextImpl;
class AVEndpoint;
class AVEndpointImpl;
class EndpointInfoInternal;
class AVTimer;
template <class TOwner>
class CAVTimerCallBack;
template <class THost>
class CAVGChangeAVAbilityCallback;
struct VideoFrame;

// The steps of a change of authority.
enum ChangeAuthorityState : uint32_t {
  CHANGE_AUTHORITY_STATE_NONE = 0,
  CHANGE_AUTHORITY_STATE_REQUEST = 1,
  CHANGE_AUTHORITY_STATE_WAIT_REDIRECT_PUSH = 2,
  CHANGE_AUTHORITY_STATE_REQUEST_REDIRECT_ROOM = 3,
  CHANGE_AUTHORITY_STATE_REDIRECT = 4,
  CHANGE_AUTHORITY_STATE_COMPLETE = 5,
  CHANGE_AUTHORITY_STATE_FAIL = 6,
};

// Why members wait for their identifiers, and how they are replayed.
enum TinyIdType : int32_t {
  TINYID_TYPE_JOIN = 1,          // entered
  TINYID_TYPE_VIDEO_STATE = 2,   // updated
  TINYID_TYPE_SPEAKING = 3,      // updated with audio on
  TINYID_TYPE_SEMI_AUTO = 4,     // entered, then the semi-automatic notice
};

class AVRoomMultiImpl : public AVRoomMulti, public HVXBase::BindTarget {
 public:
  AVRoomMultiImpl(CAVMultiAppInfo* app_info, AVContextImpl* context);
  ~AVRoomMultiImpl() override;
  AVRoomMultiImpl(const AVRoomMultiImpl&) = delete;
  AVRoomMultiImpl& operator=(const AVRoomMultiImpl&) = delete;

  const Info& GetRoomInfo() override;
  uint64_t GetRoomId() override;
  int32_t GetRoomType() override;

  // Adopts `session` (reference added), registers the room's sink with the
  // context's sink manager, gives the session the audio category and
  // starts its media engine. True when already initialised (nothing
  // changes), false without a session.
  bool Init(const InfoForEnterRoom& info, CAVGSession* session);
  void Uninit();
  // 1 before Init or when the session refuses, 1004 without a delegate,
  // 1001 / 1003 / 1002 while the room logic requests / is in the room /
  // quits; 0: the outcome comes as the delegate's OnEnterRoomComplete.
  int32_t EnterRoom(AVRoomMulti::Delegate* delegate, const RoomInfoInternal* info);
  // 1201 unless entered; 0: the outcome comes as OnExitRoomComplete (the
  // reason, when it is not 0, else the quit's code). Reasons 1005 and
  // 10003 close at once (mode 2).
  int32_t ExitRoom(int32_t reason);

  bool IsInited() const { return inited_; }
  bool IsEntered() const;
  AVRoomMulti::Delegate* GetDelegate() const { return room_delegate_; }
  const InfoForEnterRoom& GetInfoForEnterRoom() const { return info_for_enter_room_; }
  CAVGSession* GetSession() const { return session_; }

  // --- members (main thread) ---
  // Each answers 0 / null unless the room is entered.
  int32_t GetEndpointCount() override;
  // A new array (the caller's, endpoints not) in tiny id order; null when
  // there are none.
  int32_t GetEndpointList(AVEndpoint*** endpoints) override;
  AVEndpoint* GetEndpointById(const std::string& identifier) override;
  // Type 2 (screen): the first screen sender in tiny id order; others null.
  AVEndpoint* GetEndpointByVideoSrcType(int32_t type);
  AVEndpointImpl* FindEndpoint(uint64_t tiny_id);
  bool SelfAudioSelected() const { return self_audio_selected_; }
  // The running conversion jobs.
  size_t IdentifierJobCount() const { return id_job_map_.size(); }
  // The parked members of one reason.
  std::vector<uint64_t> PendingTinyIds(int32_t tinyid_type) const;

  // The member reports; from any thread (they hop to the main thread).
  void RoomLogic_OnUserJoinInternal(CScopePtr<bi_array> users);
  void RoomLogic_OnUserDeleteInternal(CScopePtr<bi_array> users);
  void RoomLogic_OnUserInfoUpdateInternal(CScopePtr<bi_array> users);
  // The complete list of members with a video state.
  void RoomLogic_OnUserVideoStateChangedInternal(CScopePtr<bi_array> users);
  void AudioLogic_OnUserSwitchInternal(std::vector<uint64_t> started, std::vector<uint64_t> stopped,
                                       std::vector<uint64_t> third, std::vector<uint64_t> fourth);
  // Main thread: who now speaks and who no longer does.
  void UpdateSpeakingEndpointList(const std::list<uint64_t>& started, const std::list<uint64_t>& stopped);
  // Parks `users` under `tinyid_type` and starts a conversion of `tiny_ids`.
  void TinyId2OpenId(const std::list<uint64_t>& tiny_ids, bi_array* users, int32_t tinyid_type);
  void ToIdentifierSuccess(uint32_t key, const AVIdPairList& pairs);
  void ToIdentifierError(uint32_t key, int32_t code, const std::string& description);

  // --- room events; from any thread except the hello ---
  void RoomLogic_OnStateChanged(uint32_t old_state, uint32_t new_state);
  void RoomLogic_OnServerRefused(uint16_t sub_cmd, int32_t code);
  void RoomLogic_OnServerKickOut(uint8_t reason);
  void RoomLogic_OnConnectBreakup();
  void RoomLogic_OnSelfAudioBeSelected(bool selected);
  // On the session's thread: the wall clock in ms (32 bits) and the
  // process's and the device's CPU loads in hundredths of a percent, the
  // process's no greater than the device's.
  void RoomLogic_OnHelloBegin(uint32_t* clock, uint16_t* app_load, uint16_t* system_load);
  // The loads the hello reads (percent); tests put theirs in place.
  using CpuLoadReader = float (*)(bool process);
  static void SetCpuLoadReaderForTesting(CpuLoadReader reader);

  // --- authority, control role, redirect and AV state (main thread) ---
  // 1201 unless entered, 1 while a change is pending or the app logic
  // refuses; 0: the completion hears 0 or 1 once.
  int32_t ChangeAuthority(uint64_t auth_bits, const std::string& auth_buffer, ChangeCompletion completion,
                          void* user_data) override;
  // 1007 off the main thread or without a context, 1201 unless the context
  // is started and in the room, 1 while one is pending or when the room
  // logic refuses; 0: the completion hears the result code once.
  int32_t ChangeAVControlRole(const std::string& role, ChangeCompletion completion, void* user_data) override;
  // 3 when the local user starts sending video, 1 when it stops: 0 handed
  // to the room logic, 1 refused, 1201 unless entered.
  int32_t ChangeAVState(int32_t av_state);
  uint32_t GetAVState();
  // The only writer of the change-authority state; false for a step the
  // state does not allow.
  bool SetChangeAuthorityState(uint32_t state);
  uint32_t GetChangeAuthorityState() const { return change_authority_state_; }
  void ChangeAuthorityComplete(int32_t code);
  // The app logic's answers, the session's redirect events and the timer.
  void ChangeAuthorityCompelete(uint32_t send_result, uint32_t server_code);
  void RedirectCompelete(uint32_t result, tag_bi_buf* key, uint8_t count, AVMulti::App::tagRoomServerEntry* servers);
  void RoomLogic_OnIpRedirect(tag_bi_buf payload, uint32_t push_type, uint32_t reserved);
  void RoomLogic_OnIpRedirectStatus(uint32_t error, uint32_t status);
  void AVRoomIPRedirectInternal();
  void OnChangeAuthorityRedirectTimerCallback();
  void OnChangeAVControlRoleComplete(int32_t result, tagCsCmdDataReply* reply);
  void OnChangeAVStateCallbackInternal(int32_t result, Cs0x25_0x26::tagDataReply* reply, uint32_t requested,
                                       uint32_t answered);
  bool HasRedirectTimer() const { return redirect_timer_ != nullptr; }

  // --- quality (main thread, except SendFrameToEnc) ---
  std::string GetQualityTips() override;
  bool GetQualityParam(RoomQualityParam* param) override;
  bool GetStatisticsParam(RoomStatisticsParam* param) override;
  // Passes the device's network type to the room logic.
  void SetNetType(int32_t net_type) override;
  // A local frame (colour 0 or 3, source 1 or 2) to the video logic, from
  // the thread that delivers it; true when the video logic took it.
  bool SendFrameToEnc(const VideoFrame& frame);
  // The summary's entries of the current ten-second window, as the log
  // line would show them (tests).
  static std::string LocalVideoSummaryForTesting();
  static void ResetLocalVideoSummaryForTesting();
  // AV state changes handed over and not answered yet (process-wide).
  static uint32_t PendingAVStateChanges();

  // The network class of a room-layer network type (0 to 13; others 0).
  static uint32_t PeerClassOf(int32_t net_type);


 private:
  void OnRoomRequestCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id, bool new_room,
                                     uint32_t extra, const std::vector<Cs0x109_0x10A::tagUserEntry>& entries);
  void OnEnterFailedQuitCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id);
  void OnRoomQuitCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id);
  // Maps a reply's server code; logs it with `what`.
  int32_t MappedReplyCode(const char* function, const char* what, int32_t result, tagCsCmdDataReply* reply);

  // IsEntered, else logs "ERROR. AV_ERR_ROOM_NOT_EXIST." for `function`.
  bool EnteredOrLog(const char* function) const;
  void EndpointsEnter(const std::list<EndpointInfoInternal>& infos);
  void EndpointsExit(const std::list<EndpointInfoInternal>& infos);
  void EndpointsUpdate(const std::list<EndpointInfoInternal>& infos);
  void OnSemiAutoRecvCameraVideo(const std::list<EndpointInfoInternal>& infos);
  // Delivers each non-empty list in order while there is a delegate.
  void DeliverEvents(const std::vector<std::pair<EndpointEventId, std::vector<std::string>>>& lists);
  void DeleteAllEndpoints();
  // Drops the parked records of a member.
  void UnparkMember(uint64_t tiny_id);
  void ReplayPending(int32_t tinyid_type);

  // The session sink's hooks.
  void OnStateChanged(uint32_t old_state, uint32_t new_state);
  void OnUserDelete(bi_array* users);
  void OnUserInfoUpdate(bi_array* users);
  void OnUserJoin(bi_array* users);
  void OnUserVideoStateChanged(Sc0x4F_0x50::tagDataRecv* states);
  void OnHelloBegin(uint32_t* clock, uint16_t* process_cpu, uint16_t* total_cpu);
  void OnServerRefused(uint16_t sub_cmd, int32_t code);
  void OnConnectBreakup();
  void OnServerKickOut(uint8_t client_type);
  void OnSelfAudioBeSelected(bool selected);
  void OnIpRedirect(const tag_bi_buf* addresses, uint32_t value, uint32_t reserved);
  void OnIpRedirectStatus(uint32_t error, uint32_t status);
  void OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                    const std::vector<uint64_t>& blacklisted, const std::vector<uint64_t>& unblacklisted);
  void OnChangeAVControlRoleCompleteInternal(int32_t result, bool has_reply, uint32_t reply_code);
  // The context's app logic, with a reference for the caller; null without.
  IAVMultiAppLogic* AppLogic() const;
  // A fresh ability option of the room's requests (without the peer class
  // when `with_peer` is false); the caller releases it.
  tagAVGAbilityOption* NewAbilityOption(bool with_peer, const char* function);
  void StopRedirectTimer();
  // The common checks of the quality getters; `function` names the log.
  bool QualityChecksPass(const char* function);

  CAVMultiAppInfo* app_info_;
  AVContextImpl* context_;
  AVRoomMulti::Delegate* room_delegate_ = nullptr;
  AVRoom::Delegate* room_delegate_base_ = nullptr;
  int32_t exit_reason_ = 0;
  CAVGRoomRequestCallback<AVRoomMultiImpl>* request_callback_;
  CAVGRoomQuitCallback<AVRoomMultiImpl>* enter_failed_quit_callback_;
  CAVGRoomQuitCallback<AVRoomMultiImpl>* quit_callback_;
  RoomInfoInternal room_info_;
  CAVGSession* session_ = nullptr;
  CAVGSessionSink<AVRoomMultiImpl>* session_sink_;
  bool inited_ = false;
  InfoForEnterRoom info_for_enter_room_;

  uint32_t statistics_cache_[16] = {};
  ChangeCompletion authority_completion_ = nullptr;
  void* authority_user_data_ = nullptr;
  ChangeCompletion role_completion_ = nullptr;
  void* role_user_data_ = nullptr;
  uint32_t change_authority_state_ = CHANGE_AUTHORITY_STATE_NONE;
  uint32_t av_state_ = 0;
  CAVGChangeAVStateCallback<AVRoomMultiImpl>* av_state_callback_;
  CAVGChangeAVAbilityCallback<AVRoomMultiImpl>* av_ability_callback_;
  CAVTimerCallBack<AVRoomMultiImpl>* redirect_timer_callback_;
  AVTimer* redirect_timer_ = nullptr;
  AVMulti::App::CEnterRoomCallback<AVRoomMultiImpl>* app_enter_room_callback_;
  AVMulti::App::CChangeAuthorityCallback<AVRoomMultiImpl>* app_change_authority_callback_;
  std::vector<RoomQualityParam::EncodeView> encode_views_;
  std::vector<RoomQualityParam::DecodeView> decode_views_;

  std::map<uint64_t, AVEndpointImpl*> endpoint_map_;
  std::map<int32_t, CScopePtr<bi_array>> pending_user_info_map_;
  std::map<uint32_t, CScopePtr<CTinyIdToIdentifierJob>> id_job_map_;
  bool self_audio_selected_ = false;
  IdToIdCallbackImpl<AVRoomMultiImpl>* id_callback_;
};

}  // namespace corvane::av
