/*
 * Runs the life of one room on top of a shared session: adopt the session, request the room,
 * report the outcome, close, and let the session go. Init has to come before EnterRoom, because
 * the server list and key it stores are what the request sends. Answers come back through counted
 * adapters whose hooks lead to private methods here, and these turn a transport result and a
 * server reply into one code for the delegate. Failed entries and normal exits use separate quit
 * adapters, so each ends in its own delegate call. Session events enter through small hooks that
 * pass them on to the RoomLogic and AudioLogic handlers.
 */
#include "avkit/client/AVRoomMultiImpl.h"

#include <iterator>
#include <list>
#include <memory>
#include <string>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVRoomMultiCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/Timer/AVTimer.h"
#include "avkit/client/AVEndpointImpl.h"
#include "avkit/client/IMChannel/IMChannelCallbacks.h"
#include "avkit/client/OpenLogic/IdToIdJob.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVGSessionSinkMgr.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x4F_0x50.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace corvane::av {

namespace avroom_detail {

constexpr const char* kSource = "client/av_room_multi_impl";
constexpr const char* kModule = "Client";
constexpr int kLogDetail = 1;
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;

// The speaking check and the member fetch a room runs while entered.
constexpr uint32_t kSpeakingCheckPeriodMs = 1000;
constexpr uint32_t kSpeakingCheckLimit = 3;
constexpr uint32_t kFetchAllPeriodMs = 20000;
constexpr uint32_t kFetchAllFailLimit = 3;

// The request and quit callbacks treat a result other than these two as a timeout.
constexpr int32_t kCallbackOk = 0;
constexpr int32_t kCallbackFail = -1;
constexpr uint32_t kCloseNormal = 0;
constexpr uint32_t kCloseAtOnce = 2;
constexpr uint32_t kServiceTypeMulti = 7;

// The network class of each room-layer network type 0 to 13.
constexpr uint32_t kPeerClass[] = {0, 1, 3, 3, 3, 3, 3, 3, 2, 2, 2, 4, 4, 4};

// Gives an empty string for a missing reply or text, because the result feeds a %s in the log and
// a std::string must not be built from a null pointer.
std::string RetMsg(const tagCsCmdDataReply* reply) {
  if (!reply) return std::string();
  tag_bi_str utf8;
  utf8 = reply->strRetMsg;
  return utf8.GetStr() ? utf8.GetStr() : "";
}

}  // namespace avroom_detail

namespace ard = avroom_detail;

// A macro rather than a function, so that __LINE__ is the line of the caller.
#define AVROOM_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, ard::kModule, ard::kSource, __LINE__, function, __VA_ARGS__)

// Each adapter is made with this room as its host, and the room keeps one reference to it until
// the destructor. The hooks are set here, but no session event arrives before Init registers the
// sink.
AVRoomMultiImpl::AVRoomMultiImpl(CAVMultiAppInfo* app_info, AVContextImpl* context)
    : app_info_(app_info),
      context_(context),
      request_callback_(new CAVGRoomRequestCallback<AVRoomMultiImpl>(this)),
      enter_failed_quit_callback_(new CAVGRoomQuitCallback<AVRoomMultiImpl>(this)),
      quit_callback_(new CAVGRoomQuitCallback<AVRoomMultiImpl>(this)),
      session_sink_(new CAVGSessionSink<AVRoomMultiImpl>(this)),
      av_state_callback_(new CAVGChangeAVStateCallback<AVRoomMultiImpl>(this)),
      av_ability_callback_(new CAVGChangeAVAbilityCallback<AVRoomMultiImpl>(this)),
      redirect_timer_callback_(
          new CAVTimerCallBack<AVRoomMultiImpl>(this, &AVRoomMultiImpl::OnChangeAuthorityRedirectTimerCallback)),
      app_enter_room_callback_(new AVMulti::App::CEnterRoomCallback<AVRoomMultiImpl>(this)),
      app_change_authority_callback_(new AVMulti::App::CChangeAuthorityCallback<AVRoomMultiImpl>(this)),
      id_callback_(new IdToIdCallbackImpl<AVRoomMultiImpl>(this, &AVRoomMultiImpl::ToIdentifierSuccess,
                                                           &AVRoomMultiImpl::ToIdentifierError)) {
  // The app info is counted. The context is a plain pointer that the destructor still uses, so it
  // has to outlive the room.
  if (app_info_) app_info_->AddRef();
  av_state_callback_->Hook_OnCallback(&AVRoomMultiImpl::OnChangeAVStateCallbackInternal);
  av_ability_callback_->Hook_OnCallback(&AVRoomMultiImpl::OnChangeAVControlRoleComplete);
  app_enter_room_callback_->Hook_OnCompelete(&AVRoomMultiImpl::RedirectCompelete);
  app_change_authority_callback_->Hook_OnCompelete(&AVRoomMultiImpl::ChangeAuthorityCompelete);
  request_callback_->Hook_OnCallback(&AVRoomMultiImpl::OnRoomRequestCallbackInternal);
  // Both quit adapters have the same type and differ only in this hook. The one handed to Close
  // decides whether the delegate hears the end of a failed entry or of a stay in the room.
  enter_failed_quit_callback_->Hook_OnCallback(&AVRoomMultiImpl::OnEnterFailedQuitCallback);
  quit_callback_->Hook_OnCallback(&AVRoomMultiImpl::OnRoomQuitCallbackInternal);
  CAVGSessionSink<AVRoomMultiImpl>* sink = session_sink_;
  sink->Hook_RoomLogic_OnStateChanged(&AVRoomMultiImpl::OnStateChanged);
  sink->Hook_RoomLogic_OnUserDelete(&AVRoomMultiImpl::OnUserDelete);
  sink->Hook_RoomLogic_OnUserInfoUpdate(&AVRoomMultiImpl::OnUserInfoUpdate);
  sink->Hook_RoomLogic_OnUserJoin(&AVRoomMultiImpl::OnUserJoin);
  sink->Hook_RoomLogic_OnUserVideoStateChanged(&AVRoomMultiImpl::OnUserVideoStateChanged);
  sink->Hook_RoomLogic_OnHelloBegin(&AVRoomMultiImpl::OnHelloBegin);
  sink->Hook_RoomLogic_OnServerRefused(&AVRoomMultiImpl::OnServerRefused);
  sink->Hook_RoomLogic_OnConnectBreakup(&AVRoomMultiImpl::OnConnectBreakup);
  sink->Hook_RoomLogic_OnServerKickOut(&AVRoomMultiImpl::OnServerKickOut);
  sink->Hook_RoomLogic_OnSelfAudioBeSelected(&AVRoomMultiImpl::OnSelfAudioBeSelected);
  sink->Hook_RoomLogic_OnIpRedirect(&AVRoomMultiImpl::OnIpRedirect);
  sink->Hook_RoomLogic_OnIpRedirectStatus(&AVRoomMultiImpl::OnIpRedirectStatus);
  sink->Hook_AudioLogic_OnUserSwitch(&AVRoomMultiImpl::OnUserSwitch);
  AVROOM_LOG(ard::kLogInfo, "AVRoomMultiImpl", "AVRoomMultiImpl::AVRoomMultiImpl");
}

AVRoomMultiImpl::~AVRoomMultiImpl() {
  // Closures already posted to the main thread are cut off first, then the adapters, and only
  // after that are references dropped. A Release may leave an adapter alive in the session, and by
  // then it must no longer point here.
  InvalidateClosures();
  av_state_callback_->ClearHost();
  av_ability_callback_->ClearHost();
  app_change_authority_callback_->ClearHost();
  app_enter_room_callback_->ClearHost();
  redirect_timer_callback_->Clear();
  id_callback_->ClearHost();
  request_callback_->ClearHost();
  enter_failed_quit_callback_->ClearHost();
  quit_callback_->ClearHost();
  session_sink_->ClearHost();
  inited_ = false;
  room_delegate_ = nullptr;
  room_delegate_base_ = nullptr;
  AVROOM_LOG(ard::kLogInfo, "~AVRoomMultiImpl", "AVRoomMultiImpl::~AVRoomMultiImpl");
  // A room destroyed while still initialised leaves the sink manager too.
  if (session_ && context_ && context_->GetSessionSinkMgr()) context_->GetSessionSinkMgr()->RemoveSink(session_sink_);
  // Released only after the sink manager has let go of it, since RemoveSink needs the pointer.
  session_sink_->Release();
  if (session_) session_->Release();
  quit_callback_->Release();
  enter_failed_quit_callback_->Release();
  request_callback_->Release();
  app_change_authority_callback_->Release();
  app_enter_room_callback_->Release();
  // The timer exists only at times, so it is checked, and it is stopped before the release in case
  // another holder keeps it alive.
  if (redirect_timer_) {
    redirect_timer_->Stop();
    redirect_timer_->Release();
  }
  redirect_timer_callback_->Release();
  av_ability_callback_->Release();
  av_state_callback_->Release();
  if (app_info_) app_info_->Release();
  // The maps hold counted pointers, so clearing them drops the room's references to the jobs and
  // the parked member lists.
  id_job_map_.clear();
  pending_user_info_map_.clear();
  DeleteAllEndpoints();
  id_callback_->Release();
}

// --- initialisation ------------------------------------------------------------

bool AVRoomMultiImpl::Init(const InfoForEnterRoom& info, CAVGSession* session) {
  AVROOM_LOG(ard::kLogInfo, "Init", "AVRoomMultiImpl::Init()");
  // A second Init keeps the first session and the first entry info, and the new arguments are
  // ignored.
  if (session_) {
    AVROOM_LOG(ard::kLogError, "Init", "IS_ROOM_MULTI_INITED.");
    return true;
  }
  // Kept for EnterRoom, which reads the servers and the key from here. It is stored even when the
  // missing session makes Init fail.
  info_for_enter_room_ = info;
  if (!session) {
    AVROOM_LOG(ard::kLogError, "Init", "ERROR. session_ is null.");
    return false;
  }
  // This reference is given back by Uninit, or by the destructor when Uninit was not called.
  session->AddRef();
  session_ = session;
  if (CAVGSessionSinkMgr* mgr = context_ ? context_->GetSessionSinkMgr() : nullptr) {
    // The extra reference keeps the manager alive for the length of AddSink.
    mgr->AddRef();
    mgr->AddSink(session_sink_);
    mgr->Release();
  }
  session_->SetAudioCategory(static_cast<int32_t>(info_for_enter_room_.audio_category),
                             static_cast<int32_t>(info_for_enter_room_.audio_category_flag));
  session_->InitMediaEngine();
  // A reason left from an earlier stay would replace the code of the next quit, because the quit
  // callback prefers a non-zero reason.
  exit_reason_ = 0;
  inited_ = true;
  return true;
}

void AVRoomMultiImpl::Uninit() {
  AVROOM_LOG(ard::kLogInfo, "Uninit", "Uninit Start.");
  if (!session_) {
    AVROOM_LOG(ard::kLogError, "Uninit", "AV_ERR_ROOM_NOT_INITED.");
    return;
  }
  // The endpoints go first, while the session is still held.
  DeleteAllEndpoints();
  // The count is read from a matched AddRef and Release: if AddRef answers 4, the session had 3
  // references, the room's included.
  const int32_t count = session_->AddRef() - 1;
  session_->Release();
  AVROOM_LOG(ard::kLogInfo, "Uninit", "session_ ref count = %d.", static_cast<int>(count));
  if (CAVGSessionSinkMgr* mgr = context_ ? context_->GetSessionSinkMgr() : nullptr) mgr->RemoveSink(session_sink_);
  session_->Release();
  // Null tells the destructor that the sink is already removed and the reference already given
  // back, so neither is done twice.
  session_ = nullptr;
  inited_ = false;
  AVROOM_LOG(ard::kLogInfo, "Uninit", "Uninit End.");
}

// The three queries are only probes: each hands over a counted reference, which is released at
// once. The state is read first but counts only if the audio and video logic exist too, so a room
// logic in the room with no video logic still answers false.
bool AVRoomMultiImpl::IsEntered() const {
  if (!session_) return false;
  ICoreRoomLogic* room_logic = nullptr;
  if (!session_->GetRoomLogic(&room_logic) || !room_logic) return false;
  const uint32_t state = room_logic->GetRoomState();
  room_logic->Release();
  CAVGAudioLogic* audio = nullptr;
  if (!session_->QueryCoreAudioLogic(&audio) || !audio) return false;
  audio->Release();
  CAVGVideoLogic* video = nullptr;
  if (!session_->QueryCoreVideoLogic(&video) || !video) return false;
  video->Release();
  return state == kRoomStateInRoom;
}

uint32_t AVRoomMultiImpl::PeerClassOf(int32_t net_type) {
  // The range check guards the table index: type 7 gives class 3, type 8 gives 2, type 13 gives 4,
  // while -1 and 14 give 0.
  if (net_type < 0 || net_type >= static_cast<int32_t>(std::size(ard::kPeerClass))) return 0;
  return ard::kPeerClass[net_type];
}

// --- entering ------------------------------------------------------------------

int32_t AVRoomMultiImpl::EnterRoom(AVRoomMulti::Delegate* delegate, const RoomInfoInternal* info) {
  AVROOM_LOG(ard::kLogInfo, "EnterRoom", "EnterRoom. room_delegate = %p.", static_cast<void*>(delegate));
  // This check also covers the session pointer, which is used below without a test: Init sets both
  // and Uninit clears both.
  if (!inited_) {
    AVROOM_LOG(ard::kLogError, "EnterRoom", "ERROR. EnterRoom failed. AV_ERR_FAILED. IS_ROOM_MULTI_INITED == false.");
    return AV_ERR_FAILED;
  }
  if (!delegate || !info) return AV_ERR_INVALID_ARGUMENT;
  AVROOM_LOG(ard::kLogInfo, "EnterRoom", "EnterRoom. room_id = %llu.", static_cast<unsigned long long>(info->room_id));
  ICoreRoomLogic* room_logic = nullptr;
  // A session that yields no room logic yet is no obstacle here. Only a room logic that is
  // quitting, in the room or requesting turns the entry away.
  if (session_->GetRoomLogic(&room_logic) && room_logic) {
    const uint32_t state = room_logic->GetRoomState();
    room_logic->Release();
    if (state == kRoomStateQuitting) {
      AVROOM_LOG(ard::kLogError, "EnterRoom", "ERROR. EnterRoom failed. AV_ERR_EXCLUSIVE_OPERATION.");
      return AV_ERR_EXCLUSIVE_OPERATION;
    }
    if (state == kRoomStateInRoom) {
      AVROOM_LOG(ard::kLogError, "EnterRoom", "ERROR. EnterRoom failed. AV_ERR_HAS_IN_THE_STATE.");
      return AV_ERR_HAS_IN_THE_STATE;
    }
    if (state == kRoomStateRequesting) {
      AVROOM_LOG(ard::kLogError, "EnterRoom", "ERROR. EnterRoom failed. AV_ERR_REPEATED_OPERATION.");
      return AV_ERR_REPEATED_OPERATION;
    }
  }

  // The room owns this reference and gives it back right after Request, whether or not the request
  // was taken.
  tagAVGAbilityOption* ability = NewAbilityOption(true, "EnterRoom");
  // This vector ends with the call, so the pointer passed to Request is good only until EnterRoom
  // returns. With an empty list a null pointer and a count of 0 are passed.
  std::vector<tagAVGServerAddr> servers;
  servers.reserve(info_for_enter_room_.int_server_list.size());
  for (const InfoForEnterRoom::ServerEntry& entry : info_for_enter_room_.int_server_list) {
    tagAVGServerAddr addr;
    addr.dwIP = entry.ip;
    addr.wPort = entry.port;
    addr.cTcp = entry.is_tcp ? 1 : 0;
    servers.push_back(addr);
  }
  const std::string& key = info_for_enter_room_.key;
  const bool requested =
      session_->Request(0, servers.empty() ? nullptr : servers.data(), static_cast<uint32_t>(servers.size()), ability,
                        reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()),
                        request_callback_, info->video_recv_mode);
  ability->Release();
  // A request that was taken is still a failure when the session yields no room logic. The
  // delegate and the room info are stored only past both checks, so a failed call leaves the
  // earlier ones in place.
  if (requested) {
    room_logic = nullptr;
    if (session_->GetRoomLogic(&room_logic) && room_logic) {
      room_logic->Release();
      room_delegate_ = delegate;
      room_delegate_base_ = delegate;
      // The cast copies only the AVRoom::Info part. Members that RoomInfoInternal adds itself keep
      // the values they had.
      static_cast<AVRoom::Info&>(room_info_) = *info;
      return AV_OK;
    }
  }
  AVROOM_LOG(ard::kLogError, "EnterRoom", "ERROR. request to enter room failed.");
  return AV_ERR_FAILED;
}

tagAVGAbilityOption* AVRoomMultiImpl::NewAbilityOption(bool with_peer, const char* function) {
  // The parentheses value-initialise the option, and the flags set below mark which fields were
  // filled in.
  auto* ability = new tagAVGAbilityOption();
  if (with_peer) {
    ability->dwFlag |= EAOF_PEER;
    // With network type 9, for example, cPeer becomes 2.
    ability->general.cPeer = PeerClassOf(CNetTrafficStatistics::Instance()->GetApType());
    AVROOM_LOG(ard::kLogInfo, function, "ability->limitGeneral.cPeer = %d.", static_cast<int>(ability->general.cPeer));
  }
  // The version text goes along only for this one service type. Without app info it is left out.
  if (app_info_ && app_info_->GetServiceType() == ard::kServiceTypeMulti) {
    ability->dwFlag |= EAOF_TEXT12;
    ability->strText12 = GetSDKVersionString().c_str();
  }
  return ability;
}

int32_t AVRoomMultiImpl::MappedReplyCode(const char* function, const char* what, int32_t result,
                                         tagCsCmdDataReply* reply) {
  // The reply must not be null: it is read here without a test, and the callers check it first.
  // Both codes are logged, but only the server's nResult is mapped and returned.
  AVROOM_LOG(ard::kLogError, function, "%s: ERROR! relation_id = %u, eResult = %d, nRetCode = %d, strRetMsg = %s",
             what, static_cast<unsigned>(room_info_.relation_id), static_cast<int>(result),
             static_cast<int>(reply->nResult), ard::RetMsg(reply).c_str());
  return CAVResultConverter::GetInstance()->ConvertRoomCommandResult(static_cast<int32_t>(reply->nResult));
}

void AVRoomMultiImpl::OnRoomRequestCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id,
                                                    bool, uint32_t,
                                                    const std::vector<Cs0x109_0x10A::tagUserEntry>& entries) {
  const char* fn = "OnRoomRequestCallbackInternal";
  // An answer that arrives after Uninit stops here, since session_ is null by then and is used
  // below.
  if (!inited_) {
    AVROOM_LOG(ard::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  int32_t failure = AV_OK;
  // Two layers have to agree: the transport result must be 0 and the server's code, if there is a
  // reply, must be 0 too. A good transport result with a server code takes the next branch and
  // fails with the mapped code.
  if (result == ard::kCallbackOk && (!reply || reply->nResult == 0)) {
    AVROOM_LOG(ard::kLogInfo, fn, "OnRequestCallback: OK! relation_id = %u, eResult = %d, room_id = %u",
               static_cast<unsigned>(room_info_.relation_id), static_cast<int>(result), static_cast<unsigned>(room_id));
    // The id from the answer replaces the one the caller asked for, both in the app info and in
    // the room info the getters return.
    if (app_info_) app_info_->SetRoomId(room_id);
    room_info_.room_id = static_cast<uint64_t>(room_id);
    CAVGAudioLogic* audio = nullptr;
    if (session_->QueryCoreAudioLogic(&audio) && audio) {
      audio->SetSpeakingCheck(ard::kSpeakingCheckPeriodMs, ard::kSpeakingCheckLimit);
      audio->Release();
    }
    ICoreRoomLogic* room_logic = nullptr;
    if (session_->GetRoomLogic(&room_logic) && room_logic) {
      room_logic->SetFetchAllTimer(ard::kFetchAllPeriodMs, ard::kFetchAllFailLimit);
      room_logic->Release();
    }
  } else if (result == ard::kCallbackOk) {
    failure = MappedReplyCode(fn, "OnRequestCallback", result, reply);
  } else if (result == ard::kCallbackFail) {
    AVROOM_LOG(ard::kLogError, fn, "OnRequestCallback: ERROR! EAVGCALLBACK_FAIL.");
    // The server's own code says more than the general failure, so it is used when there is one. A
    // zero code counts as none, otherwise a failed entry could be mapped from a success value.
    failure = (reply && reply->nResult != 0) ? MappedReplyCode(fn, "OnRequestCallback", result, reply) : AV_ERR_FAILED;
  } else {
    AVROOM_LOG(ard::kLogError, fn, "OnRequestCallback: ERROR! AV_ERR_TIMEOUT.");
    failure = AV_ERR_TIMEOUT;
  }
  // With a timeout, for example, Close gets AV_ERR_TIMEOUT as its first argument. The return keeps
  // the success call at the end from being reached as well.
  if (failure != AV_OK) {
    // The room logic is idle after a failed request: the session answers
    // the enter-failure callback with the code, which the delegate hears.
    session_->Close(static_cast<uint32_t>(failure), enter_failed_quit_callback_);
    return;
  }
  // Only receive mode 1 uses the listed entries. In other modes, or with an empty list, the entry
  // is reported straight away.
  if (room_info_.video_recv_mode == 1 && !entries.empty()) {
    // The members whose camera video the room sends at once: entered, and
    // told to the delegate, once their identifiers are known.
    bi_array* users = nullptr;
    // If no array can be made, the members are skipped and the entry still completes.
    if (bi_create_array(&users) && users) {
      std::list<uint64_t> tiny_ids;
      for (const Cs0x109_0x10A::tagUserEntry& entry : entries) {
        auto* user = new tagAVGUserInfo();
        user->u64Uin = entry.u64Uin;
        // The entry's wide values are cut to 8 bits: 0x102 would be stored as 2.
        user->cFlag = static_cast<uint8_t>(entry.dwValue2);
        user->cClientType = static_cast<uint8_t>(entry.dwValue3);
        users->InsertObject(-1, user);
        // Drops the creator's reference, which leaves the record to the array.
        user->Release();
        // Ids and records are gathered in the same order, one of each per entry.
        tiny_ids.push_back(entry.u64Uin);
      }
      // The records are parked under this type, which later decides that they are replayed as
      // entering members, followed by the semi-automatic notice.
      TinyId2OpenId(tiny_ids, users, TINYID_TYPE_SEMI_AUTO);
      users->Release();
    }
  }
  // Success is reported whether or not there were members to convert, and this method does not
  // wait for a conversion job to finish.
  if (room_delegate_) room_delegate_->OnEnterRoomComplete(AV_OK);
}

void AVRoomMultiImpl::OnEnterFailedQuitCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t) {
  // The extra reference keeps the reply alive across the delegate call. Nothing of the room is
  // read after that call.
  if (reply) reply->AddRef();
  // The result is the failure code that was handed to Close, so it needs no mapping here. The
  // delegate stays set, unlike after a quit.
  if (room_delegate_) room_delegate_->OnEnterRoomComplete(result);
  if (reply) reply->Release();
}

// --- leaving -------------------------------------------------------------------

int32_t AVRoomMultiImpl::ExitRoom(int32_t reason) {
  AVROOM_LOG(ard::kLogInfo, "ExitRoom", "ExitRoom. reason = %d.", static_cast<int>(reason));
  // A room that is still requesting or already quitting is refused here as well, so a second exit
  // during a quit changes nothing.
  if (!IsEntered()) {
    AVROOM_LOG(ard::kLogError, "ExitRoom", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  TwoSecondReport::GetInstance()->SaveData();
  // Stored before Close, because the quit callback reads it and may run before Close returns.
  exit_reason_ = reason;
  // When the connection or the permission is gone, mode 2 is used: AV_ERR_TIMEOUT closes with 2, a
  // reason of 0 closes with 0.
  const bool at_once = reason == AV_ERR_TIMEOUT || reason == AV_ERR_SERVER_NO_PERMISSION;
  session_->Close(at_once ? ard::kCloseAtOnce : ard::kCloseNormal, quit_callback_);
  return AV_OK;
}

void AVRoomMultiImpl::OnRoomQuitCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id) {
  const char* fn = "OnRoomQuitCallbackInternal";
  // A quit answer that arrives after Uninit is dropped, and the delegate is not called for it.
  if (!inited_) {
    AVROOM_LOG(ard::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  int32_t code = AV_OK;
  if (result == ard::kCallbackOk) {
    if (reply && reply->nResult != 0) {
      code = MappedReplyCode(fn, "OnRoomQuitCallback", result, reply);
    } else {
      AVROOM_LOG(ard::kLogInfo, fn, "OnRoomQuitCallback: OK! relation_id = %u, eResult = %d, room_id = %u",
                 static_cast<unsigned>(room_info_.relation_id), static_cast<int>(result),
                 static_cast<unsigned>(room_id));
    }
  } else if (result == ard::kCallbackFail) {
    AVROOM_LOG(ard::kLogError, fn, "OnRoomQuitCallback: ERROR! EAVGCALLBACK_FAIL.");
    // Without a server code the quit reports AV_ERR_SERVER_FAILED, where a failed entry reports
    // AV_ERR_FAILED.
    code = (reply && reply->nResult != 0) ? MappedReplyCode(fn, "OnRoomQuitCallback", result, reply)
                                          : AV_ERR_SERVER_FAILED;
  } else {
    AVROOM_LOG(ard::kLogError, fn, "OnRoomQuitCallback: ERROR! AV_ERR_TIMEOUT.");
    code = AV_ERR_TIMEOUT;
  }
  // The delegate is taken out before it is called. If it enters again from inside the call,
  // EnterRoom stores a new delegate, which clearing afterwards would wipe out. It also means a
  // second quit answer finds nobody to tell.
  AVRoomMulti::Delegate* delegate = room_delegate_;
  room_delegate_ = nullptr;
  room_delegate_base_ = nullptr;
  // The reason given to ExitRoom wins over the outcome of the quit: reason 1005 with code AV_OK
  // reports 1005, and only reason 0 lets the code through.
  if (delegate) delegate->OnExitRoomComplete(exit_reason_ != 0 ? exit_reason_ : code);
}

// --- getters -------------------------------------------------------------------

const AVRoom::Info& AVRoomMultiImpl::GetRoomInfo() {
  // Being outside the room is only logged, and the stored info is returned all the same. The
  // reference points into the room object and lasts no longer than it.
  if (!IsEntered()) AVROOM_LOG(ard::kLogError, "GetRoomInfo", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  AVROOM_LOG(ard::kLogDetail, "GetRoomInfo",
             "GetRoomInfo. room_type = %d, relation_id = %d, room_id = %llu, audio_category = %d, "
             "av_control_role = %s.",
             static_cast<int>(room_info_.room_type), static_cast<int>(room_info_.relation_id),
             static_cast<unsigned long long>(room_info_.room_id), static_cast<int>(room_info_.audio_category),
             room_info_.av_control_role.c_str());
  return room_info_;
}

uint64_t AVRoomMultiImpl::GetRoomId() {
  // Here the entered check decides the answer: outside the room the caller gets 0, even if an id
  // is still stored.
  if (!IsEntered()) {
    AVROOM_LOG(ard::kLogError, "GetRoomId", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return 0;
  }
  AVROOM_LOG(ard::kLogDetail, "GetRoomId", "GetRoomId. room_id = %llu.",
             static_cast<unsigned long long>(room_info_.room_id));
  return room_info_.room_id;
}

int32_t AVRoomMultiImpl::GetRoomType() {
  // As with the room info, the stored type is returned even when the check fails.
  if (!IsEntered()) AVROOM_LOG(ard::kLogError, "GetRoomType", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  AVROOM_LOG(ard::kLogDetail, "GetRoomType", "GetRoomType. room_type = %d.", static_cast<int>(room_info_.room_type));
  return static_cast<int32_t>(room_info_.room_type);
}

// --- session events ------------------------------------------------------------

void AVRoomMultiImpl::OnStateChanged(uint32_t old_state, uint32_t new_state) {
  RoomLogic_OnStateChanged(old_state, new_state);
}
// In this and the next two hooks the raw pointer becomes a CScopePtr argument, which holds the
// list while the report hops to the main thread.
void AVRoomMultiImpl::OnUserDelete(bi_array* users) { RoomLogic_OnUserDeleteInternal(users); }
void AVRoomMultiImpl::OnUserInfoUpdate(bi_array* users) { RoomLogic_OnUserInfoUpdateInternal(users); }
void AVRoomMultiImpl::OnUserJoin(bi_array* users) { RoomLogic_OnUserJoinInternal(users); }
void AVRoomMultiImpl::OnUserVideoStateChanged(Sc0x4F_0x50::tagDataRecv* states) {
  // The report's member records, held in an array of the room's own.
  CScopePtr<bi_array> users;
  // A null report, or an array that cannot be made, leaves users null, and the handler below is
  // still called with it.
  if (states) {
    bi_array* array = nullptr;
    if (bi_create_array(&array) && array) {
      for (const CScopePtr<tagAVGUserInfo>& user : states->users) {
        // Empty slots are skipped, so the array holds real records only.
        if (user) array->InsertObject(-1, user.get());
      }
      users = array;
      // The scope pointer has its own reference by now, so the one from the creation is given
      // back.
      array->Release();
    }
  }
  RoomLogic_OnUserVideoStateChangedInternal(users);
}
void AVRoomMultiImpl::OnHelloBegin(uint32_t* clock, uint16_t* process_cpu, uint16_t* total_cpu) {
  // Passed straight through on the calling thread, because the results are written to the caller's
  // variables.
  RoomLogic_OnHelloBegin(clock, process_cpu, total_cpu);
}
void AVRoomMultiImpl::OnServerRefused(uint16_t sub_cmd, int32_t code) { RoomLogic_OnServerRefused(sub_cmd, code); }
void AVRoomMultiImpl::OnConnectBreakup() { RoomLogic_OnConnectBreakup(); }
void AVRoomMultiImpl::OnServerKickOut(uint8_t reason) { RoomLogic_OnServerKickOut(reason); }
void AVRoomMultiImpl::OnSelfAudioBeSelected(bool selected) { RoomLogic_OnSelfAudioBeSelected(selected); }
void AVRoomMultiImpl::OnIpRedirect(const tag_bi_buf* payload, uint32_t push_type, uint32_t reserved) {
  // The payload is handed over by value, so a hop to another thread does not depend on the
  // session's buffer. A null payload becomes an empty one.
  RoomLogic_OnIpRedirect(payload ? *payload : tag_bi_buf(), push_type, reserved);
}
void AVRoomMultiImpl::OnIpRedirectStatus(uint32_t error, uint32_t status) {
  RoomLogic_OnIpRedirectStatus(error, status);
}
void AVRoomMultiImpl::OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                                   const std::vector<uint64_t>& third, const std::vector<uint64_t>& fourth) {
  // The handler takes its vectors by value, so these references are copied here and the caller's
  // lists may end as soon as the hook returns.
  AudioLogic_OnUserSwitchInternal(started, stopped, third, fourth);
}

}  // namespace corvane::av
