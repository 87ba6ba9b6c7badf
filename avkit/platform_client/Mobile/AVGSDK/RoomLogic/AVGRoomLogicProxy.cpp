#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxy.h"

#include <cinttypes>
#include <utility>

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

struct tag_ac_base_CAVGRoomLogicProxy : tag_ac_base {};
struct tag_ac_CAVGRoomLogicProxyRequest_AsyncFire
    : xp_call_record<tag_ac_base_CAVGRoomLogicProxy, &CAVGRoomLogicProxy::RequestBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicProxyRequestTimeout_SafeCallback
    : xp_call_record<tag_ac_base_CAVGRoomLogicProxy, &CAVGRoomLogicProxy::RequestTimeoutBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicProxyRoomQuitCallBack_AsyncFire
    : xp_call_record<tag_ac_base_CAVGRoomLogicProxy, &CAVGRoomLogicProxy::QuitCallbackFireBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGRoomLogicProxyAsynSetTimer
    : xp_call_record<tag_ac_base_CAVGRoomLogicProxy, &CAVGRoomLogicProxy::SetTimerBody> {
  using xp_call_record::xp_call_record;
};

namespace avgroomproxy {

constexpr const char* kLogModule = "AVGSDK";
constexpr const char* kLogSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxy";
constexpr int kLogLevel = 4;
// The option's flag whose text the redirect carries over.
constexpr uint32_t kCarriedTextFlag = 0x400;
// What the redirect request tells of the client.
constexpr uint32_t kRedirectRequestFlags = 0x1001;
constexpr const char* kRedirectRequestOS = "Windows";
// The audio logic's speaking check once the redirect room is in.
constexpr uint32_t kCheckPeriodMs = 1000;
constexpr uint32_t kCheckMode = 3;
// View flag bits: main views, sub views.
constexpr uint32_t kMainViewBit = 1u << 0;
constexpr uint32_t kSubViewBit = 1u << 1;

template <class T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}
template <class T>
void hold(T*& slot, T* value) {
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  if (old) old->Release();
}

}  // namespace avgroomproxy

#define AVGROOMPROXY_LOG(function, ...)                                                          \
  LogWriter::Print(LogWriter::Instance(), avgroomproxy::kLogLevel, avgroomproxy::kLogModule,   \
                   avgroomproxy::kLogSource, __LINE__, function, __VA_ARGS__)

// --- life cycle --------------------------------------------------------------------

CAVGRoomLogicProxy::CAVGRoomLogicProxy()
    : CXPTimer(1),
      m_pEnumDeviceCallback(new CAVGEnumDeviceCallback<CAVGRoomLogicProxy>(this)),
      m_pRoomSink(new CAVGRoomSink<CAVGRoomLogicProxy>(this)),
      m_pRequestCallback(new CAVGRoomRequestCallback<CAVGRoomLogicProxy>(this)),
      m_pRedirectQuitCallback(new CAVGRoomQuitCallback<CAVGRoomLogicProxy>(this)),
      m_pOriginQuitCallback(new CAVGRoomQuitCallback<CAVGRoomLogicProxy>(this)),
      m_pChangeAVStateSink(new CAVGChangeAVStateCallback<CAVGRoomLogicProxy>(this)),
      m_pWorkTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {
  using P = CAVGRoomLogicProxy;
  m_pEnumDeviceCallback->Hook_OnEnumDeviceCallback(&P::OnEnumVideoDeviceCallback);
  m_pRequestCallback->Hook_OnCallback(&P::OnRoomRequestCallback);
  m_pRedirectQuitCallback->Hook_OnCallback(&P::OnQuitRoomCallback);
  m_pOriginQuitCallback->Hook_OnCallback(&P::OnOrginRoomQuitCallback);
  m_pChangeAVStateSink->Hook_OnCallback(&P::OnChangeAVStateCallback);
  CAVGRoomSink<P>* s = m_pRoomSink;
  s->Hook_OnStateChanged(&P::Room_OnStateChanged);
  s->Hook_OnUserDelete(&P::Room_OnUserDelete);
  s->Hook_OnUserInfoUpdate(&P::Room_OnUserInfoUpdate);
  s->Hook_OnUserJoin(&P::Room_OnUserJoin);
  s->Hook_OnUserPosChanged(&P::Room_OnUserPosChanged);
  s->Hook_OnUsertVideoStateChanged(&P::Room_OnUsertVideoStateChanged);
  s->Hook_OnChangeAbilityOption(&P::Room_OnChangeAbilityOption);
  s->Hook_OnHelloBegin(&P::Room_OnHelloBegin);
  s->Hook_OnHelloEnd(&P::Room_OnHelloEnd);
  s->Hook_OnRecv0x1BScPush(&P::Room_OnRecv0x1BScPush);
  s->Hook_OnRecvQosPush(&P::Room_OnRecvQosPush);
  s->Hook_OnUserNetStateNotify(&P::Room_OnUserNetStateNotify);
  s->Hook_OnSelfAudioBeSelected(&P::Room_OnSelfAudioBeSelected);
  s->Hook_OnRecvOtherScPush(&P::Room_OnRecvOtherScPush);
  s->Hook_OnRecvStream(&P::Room_OnRecvStream);
  s->Hook_OnServerRefused(&P::Room_OnServerRefused);
  s->Hook_OnConnectBreakup(&P::Room_OnConnectBreakup);
  s->Hook_OnServerKickOut(&P::Room_OnServerKickOut);
  s->Hook_OnBanNotify(&P::Room_OnBanNotify);
  s->Hook_OnRecvHwCodecFlag(&P::Room_OnRecvHwCodecFlag);
  s->Hook_OnGroupVideoSecuritySet(&P::Room_OnGroupVideoSecuritySet);
  s->Hook_OnRecvIpRedirectScPush(&P::Room_OnRecvIpRedirectScPush);
  SetTaskBase(m_pWorkTaskHelp->GetTask());
}

CAVGRoomLogicProxy::~CAVGRoomLogicProxy() {
  KillTimer(kXPTimerAll);
  // Every hook goes before its holder, so a late event reaches nothing.
  m_pEnumDeviceCallback->ClearHost();
  m_pRoomSink->ClearHost();
  m_pRequestCallback->ClearHost();
  m_pRedirectQuitCallback->ClearHost();
  m_pOriginQuitCallback->ClearHost();
  m_pChangeAVStateSink->ClearHost();
  Destroy();
  avgroomproxy::release(m_pDeferredViewOwner);
  avgroomproxy::release(m_pAVCallBack);
  avgroomproxy::release(m_pOptionOwner);
  avgroomproxy::release(m_pSavedOption);
  avgroomproxy::release(m_pSessionHolder);
  avgroomproxy::release(m_pUpperSink);
  avgroomproxy::release(m_pChangeAVStateSink);
  avgroomproxy::release(m_pOriginQuitCallback);
  avgroomproxy::release(m_pRedirectQuitCallback);
  avgroomproxy::release(m_pRequestCallback);
  avgroomproxy::release(m_pRoomSink);
  avgroomproxy::release(m_pEnumDeviceCallback);
  delete m_pWorkTaskHelp;
}

CXPTaskBase* CAVGRoomLogicProxy::GetWorkTask() const { return m_pWorkTaskHelp->GetTask(); }

bool CAVGRoomLogicProxy::Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
                                uint32_t keyLength, CRefObjectProxy<ICoreSession>* session, IAVGRoomSink* sink) {
  auto* room = new CAVGRoomLogic();
  if (!room->Create(roomId, servers, count, key, keyLength, session, m_pRoomSink)) {
    room->Close();
    room->Release();
    return false;
  }
  AVGROOMPROXY_LOG("Create", "room logic proxy create roomlogic");
  m_servers.assign(servers, servers + count);
  avgroomproxy::hold(m_pUpperSink, sink);
  avgroomproxy::hold(m_pSessionHolder, session);
  CAVGRoomLogic* former = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_proxyLock);
    former = m_pOriginRoom;
    m_pOriginRoom = room;
  }
  if (former) {
    former->Close();
    former->Release();
  }
  return true;
}

void CAVGRoomLogicProxy::Destroy() {
  CAVGRoomLogic* origin = nullptr;
  CAVGRoomLogic* redirect = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_proxyLock);
    origin = std::exchange(m_pOriginRoom, nullptr);
    redirect = std::exchange(m_pRedirectRoom, nullptr);
  }
  for (CAVGRoomLogic* room : {origin, redirect}) {
    if (!room) continue;
    room->Close();
    room->Release();
  }
}

// --- the rooms -----------------------------------------------------------------------

CScopePtr<CAVGRoomLogic> CAVGRoomLogicProxy::Origin() {
  std::lock_guard<std::mutex> lock(m_proxyLock);
  return CScopePtr<CAVGRoomLogic>(m_pOriginRoom);
}

CScopePtr<CAVGRoomLogic> CAVGRoomLogicProxy::Redirect() {
  std::lock_guard<std::mutex> lock(m_proxyLock);
  return CScopePtr<CAVGRoomLogic>(m_pRedirectRoom);
}

CAVGRoomLogic* CAVGRoomLogicProxy::OriginRoom() { return Origin().get(); }
CAVGRoomLogic* CAVGRoomLogicProxy::RedirectRoom() { return Redirect().get(); }

bool CAVGRoomLogicProxy::IsRedirect(ICoreRoomLogic* room) {
  std::lock_guard<std::mutex> lock(m_proxyLock);
  return room && room == static_cast<ICoreRoomLogic*>(m_pRedirectRoom);
}

bool CAVGRoomLogicProxy::RedirectInRoom() {
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  return redirect && redirect->GetRoomState() == kRoomStateInRoom;
}

CScopePtr<IAVGRoomSink> CAVGRoomLogicProxy::UpperSink() { return CScopePtr<IAVGRoomSink>(m_pUpperSink); }

CScopePtr<ICoreSession> CAVGRoomLogicProxy::Session() {
  ICoreSession* session = nullptr;
  if (!m_pSessionHolder || !m_pSessionHolder->GetRefObject(&session)) return CScopePtr<ICoreSession>();
  CScopePtr<ICoreSession> held(session);
  session->Release();
  return held;
}

bool CAVGRoomLogicProxy::GetRoomLogic(ICoreRoomLogic** out) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(m_proxyLock);
  CAVGRoomLogic* room = m_pOriginRoom;
  if (m_pRedirectRoom && m_pRedirectRoom->GetRoomState() == kRoomStateInRoom) room = m_pRedirectRoom;
  if (!room) return false;
  room->AddRef();
  *out = room;
  return true;
}

// --- the session's calls -------------------------------------------------------------------

void CAVGRoomLogicProxy::QuitRoom(CAVGRoomLogic* room, uint32_t reason, IAVGRoomQuitCallback* callback,
                                  bool stopFetch) {
  if (stopFetch) room->StopFetchAllTimer();
  room->Quit(static_cast<int32_t>(reason), callback);
}

bool CAVGRoomLogicProxy::Close(uint32_t reason, IAVGRoomQuitCallback* callback) {
  AVGROOMPROXY_LOG("Close", "Close Room");
  // A close at once reports the quit inside this call, and its hearer may
  // let the session (and with it this proxy) go.
  AddRef();
  struct ReleaseAtEnd {
    CAVGRoomLogicProxy* proxy;
    ~ReleaseAtEnd() { proxy->Release(); }
  } release_at_end{this};
  if (CScopePtr<CAVGRoomLogic> origin = Origin()) {
    switch (origin->GetRoomState()) {
      case kRoomStateRequesting:
        // A room still asking is simply given up. Its owner still hears
        // that it has left, as from an idle room; without that word an
        // exit would never complete.
        origin->SetRoomState(kRoomStateIdle);
        [[fallthrough]];
      case kRoomStateIdle:
        xp_asyn_call<tag_ac_CAVGRoomLogicProxyRoomQuitCallBack_AsyncFire>(
            GetWorkTask(), this, "RoomQuitCallBack_AsyncFire", CScopePtr<CAVGRoomLogicProxy>(this),
            CScopePtr<IAVGRoomQuitCallback>(callback), reason, origin->GetRoomID());
        break;
      case kRoomStateInRoom:
        QuitRoom(origin.get(), reason, callback, true);
        break;
      case kRoomStateAccepting:
        QuitRoom(origin.get(), reason, callback, false);
        break;
      default:
        break;
    }
  }
  if (CScopePtr<CAVGRoomLogic> redirect = Redirect()) {
    AVGROOMPROXY_LOG("Close", "Close Redirect Room");
    switch (redirect->GetRoomState()) {
      case kRoomStateInRoom:
        QuitRoom(redirect.get(), reason, nullptr, true);
        break;
      case kRoomStateAccepting:
        QuitRoom(redirect.get(), reason, nullptr, false);
        break;
      case kRoomStateRequesting:
        redirect->SetRoomState(kRoomStateIdle);
        break;
      default:
        break;
    }
  }
  return true;
}

void CAVGRoomLogicProxy::QuitCallbackFireBody(CScopePtr<CAVGRoomLogicProxy>, CScopePtr<IAVGRoomQuitCallback> callback,
                                              uint32_t reason, uint32_t roomId) {
  if (callback) callback->OnCallback(static_cast<int32_t>(reason), nullptr, roomId);
}

bool CAVGRoomLogicProxy::Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
                                 uint32_t extra) {
  CScopePtr<CAVGRoomLogic> origin = Origin();
  return origin && origin->Request(usePB, option, callback, extra);
}

bool CAVGRoomLogicProxy::SaveAVGAbilityOption(tagAVGAbilityOption* option, CRefCountSafe* owner) {
  if (!option) return false;
  AVGROOMPROXY_LOG("SaveAVGAbilityOption", "save avg ability option");
  if (!m_pSavedOption) m_pSavedOption = new tagAVGAbilityOption();
  if (option->dwFlag & avgroomproxy::kCarriedTextFlag) {
    m_pSavedOption->dwFlag |= avgroomproxy::kCarriedTextFlag;
    m_pSavedOption->strText12 = option->strText12;
  }
  avgroomproxy::hold(m_pOptionOwner, owner);
  return true;
}

void CAVGRoomLogicProxy::StartHello() {
  if (Redirect()) return;
  if (CScopePtr<CAVGRoomLogic> origin = Origin()) origin->AsynStartHello();
}

bool CAVGRoomLogicProxy::SendStreamData(const uint8_t* data, uint32_t length, uint32_t mediaType) {
  if (CScopePtr<CAVGRoomLogic> origin = Origin()) origin->SendStream(data, length, mediaType);
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (redirect && redirect->GetRoomState() == kRoomStateInRoom) redirect->SendStream(data, length, mediaType);
  return true;
}

uint32_t CAVGRoomLogicProxy::GetRoomState() {
  if (Redirect()) return 0;
  CScopePtr<CAVGRoomLogic> origin = Origin();
  return origin ? origin->GetRoomState() : 0;
}

uint32_t CAVGRoomLogicProxy::SetRoomState(uint32_t state) {
  if (Redirect()) return 0;
  CScopePtr<CAVGRoomLogic> origin = Origin();
  return origin ? origin->SetRoomState(state) : 0;
}

bool CAVGRoomLogicProxy::SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) {
  CScopePtr<CAVGRoomLogic> origin = Origin();
  if (origin && origin->GetRoomState() == kRoomStateInRoom) return origin->SendScPushReply(push, reply);
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (redirect && redirect->GetRoomState() == kRoomStateInRoom) return redirect->SendScPushReply(push, reply);
  return false;
}

void CAVGRoomLogicProxy::AsynSetTimer(uint32_t ms, uint32_t timerId) {
  xp_asyn_call<tag_ac_CAVGRoomLogicProxyAsynSetTimer>(GetWorkTask(), this, "AsynSetTimer",
                                                      CScopePtr<CAVGRoomLogicProxy>(this), ms, timerId);
}

void CAVGRoomLogicProxy::SetTimerBody(CScopePtr<CAVGRoomLogicProxy>, uint32_t ms, uint32_t timerId) {
  SetTimer(ms, timerId, true);
}

// --- the redirect -------------------------------------------------------------------------

bool CAVGRoomLogicProxy::RoomRedirect(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                                      tagAVGAbilityOption* request, const uint8_t* key, uint32_t keyLength) {
  if (Redirect()) {
    AVGROOMPROXY_LOG("RoomRedirect", "room redirect is processing");
    return false;
  }
  AVGROOMPROXY_LOG("RoomRedirect", "RoomRedirect");
  auto* room = new CAVGRoomLogic();
  if (!room->Create(roomId, servers, count, key, keyLength, m_pSessionHolder, m_pRoomSink)) {
    AVGROOMPROXY_LOG("RoomRedirect", "room redirect create room error");
    room->Close();
    room->Release();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_proxyLock);
    m_pRedirectRoom = room;
  }
  room->StopFetchAllTimer();
  m_bRedirectHelloEnded = 0;
  if (!request || !m_pSavedOption) return true;
  if (m_pSavedOption->dwFlag & avgroomproxy::kCarriedTextFlag) {
    request->dwFlag |= avgroomproxy::kCarriedTextFlag;
    request->strText12 = m_pSavedOption->strText12;
  }
  AVGROOMPROXY_LOG("RoomRedirect", "room_redirect request");
  m_dwRedirectStatus |= 1;
  room->SetRoomState(kRoomStateRequesting);
  xp_asyn_call<tag_ac_CAVGRoomLogicProxyRequest_AsyncFire>(GetWorkTask(), this, "Request_AsyncFire",
                                                           CScopePtr<CAVGRoomLogicProxy>(this),
                                                           CScopePtr<tagAVGAbilityOption>(request));
  return true;
}

void CAVGRoomLogicProxy::RequestBody(CScopePtr<CAVGRoomLogicProxy>, CScopePtr<tagAVGAbilityOption> request) {
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (!redirect || redirect->GetRoomState() != kRoomStateRequesting) return;
  if (!SendRedirectRequest(request.get()))
    xp_asyn_call<tag_ac_CAVGRoomLogicProxyRequestTimeout_SafeCallback>(
        nullptr, this, "RequestTimeout_SafeCallback", CScopePtr<CAVGRoomLogicProxy>(this));
}

bool CAVGRoomLogicProxy::SendRedirectRequest(tagAVGAbilityOption* request) {
  CScopePtr<ICoreSession> session = Session();
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (!session || !redirect || !request) return false;
  IMultiMediaEngine* engine = nullptr;
  CAVGAudioLogic* audio = nullptr;
  CAVGVideoLogic* video = nullptr;
  bool sent = false;
  tagMediaDeviceAbility ability;
  if (session->GetMediaEngine(&engine) && engine->GetDeviceAbility(&ability) && session->GetAudioLogic(&audio) &&
      session->GetVideoLogic(&video)) {
    // The device part of the request comes from the engine's ability.
    request->general.cpu.dwCount = ability.uiCpuCount;
    request->general.cpu.dwMHz = ability.uiCpuMhz;
    request->dwFlag |= avgroomproxy::kRedirectRequestFlags;
    request->general.cPeer = 0;
    request->general.cClientType = AVGAPI_GetEnvType();
    request->general.dwDevice = 0;
    request->general.strOS.SetStr(avgroomproxy::kRedirectRequestOS);
    audio->FillAudioLimit(&ability, request);
    video->FillVideoLimit(&ability, request);
    sent = redirect->Request(session->IsUsePBProtocol() != 0, request, m_pRequestCallback, 0);
  }
  if (video) video->Release();
  if (audio) audio->Release();
  if (engine) engine->Release();
  return sent;
}

void CAVGRoomLogicProxy::RequestTimeoutBody(CScopePtr<CAVGRoomLogicProxy>) {
  m_pRequestCallback->OnCallback(kCsCmdResultTimeout, nullptr, 0, false, 0, {});
}

void CAVGRoomLogicProxy::OnRoomRequestCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId,
                                               bool newRoom, uint32_t, const std::vector<Cs0x109_0x10A::tagUserEntry>&) {
  const int32_t code = reply ? static_cast<int32_t>(reply->nResult) : 1;
  AVGROOMPROXY_LOG("OnRoomRequestCallback",
                   "room-redirect request call back roomid = %u eresult = %d retcode = %d bnewroom = %d",
                   static_cast<unsigned>(roomId), static_cast<int>(result), static_cast<int>(code),
                   static_cast<int>(newRoom));
  if (result == kCsCmdResultTimeout || result == kCsCmdResultFail) {
    uint32_t reason = kRedirectErrorRequestTimeout;
    if (result == kCsCmdResultTimeout) {
      AVGROOMPROXY_LOG("OnRoomRequestCallback", "room-redirect request time out");
    } else {
      AVGROOMPROXY_LOG("OnRoomRequestCallback", "room-redirect callback fail");
      reason = kRedirectErrorRequestFailed;
    }
    m_dwRedirectStatus |= 1;
    RoomRedirectError(reason);
    return;
  }
  if (result != kCsCmdResultOk) {
    AVGROOMPROXY_LOG("OnRoomRequestCallback", "room-redirect request anou err");
    m_dwRedirectStatus |= 1;
    return;
  }
  if (code == 0) {
    if (CScopePtr<ICoreSession> session = Session()) {
      CAVGAudioLogic* audio = nullptr;
      if (session->GetAudioLogic(&audio)) {
        audio->SetSpeakingCheck(avgroomproxy::kCheckPeriodMs, avgroomproxy::kCheckMode);
        audio->Release();
      }
    }
    CScopePtr<CAVGRoomLogic> origin = Origin();
    CScopePtr<CAVGRoomLogic> redirect = Redirect();
    if (origin && redirect) {
      IAVGChangeAVStateCallback* carried = nullptr;
      m_dwAVState = origin->GetSavedAVState(&carried);
      if (carried == m_pChangeAVStateSink) {
        AVGROOMPROXY_LOG("OnRoomRequestCallback",
                         "Redirect Room Change AVState m_tAVState.pAVCallBack.refptr() == m_pChangeAVStateSink");
        carried->Release();
        carried = nullptr;
      }
      avgroomproxy::release(m_pAVCallBack);
      m_pAVCallBack = carried;
      AVGROOMPROXY_LOG("OnRoomRequestCallback", "Redirect Room Change AVState");
      redirect->ChangeAVState(m_dwAVState, m_pChangeAVStateSink);
      redirect->SetUDTMode(1);
      m_bRequested = 1;
    }
  }
  AVGROOMPROXY_LOG("OnRoomRequestCallback", "room-redirect request success");
}

void CAVGRoomLogicProxy::OnChangeAVStateCallback(int32_t result, Cs0x25_0x26::tagDataReply* reply,
                                                 uint32_t changeType, uint32_t changeResult) {
  if (m_pAVCallBack == m_pChangeAVStateSink) {
    AVGROOMPROXY_LOG("OnChangeAVStateCallback",
                     "Redirect Room Change AV StateCallback m_tAVState.pAVCallBack.refptr() == m_pChangeAVStateSink");
    avgroomproxy::release(m_pAVCallBack);
  } else if (m_pAVCallBack) {
    m_pAVCallBack->OnCallback(result, reply, changeType, changeResult);
    AVGROOMPROXY_LOG("OnChangeAVStateCallback", "Redirect Room Change AV StateCallback");
  }
}

void CAVGRoomLogicProxy::RequestView(Sc0x4F_0x50::tagDataRecv* states) {
  namespace p = avgroomproxy;
  if (!m_bRequested.load()) return;
  AVGROOMPROXY_LOG("RequestView", "Room Redirect RequestView bRequested[%u]",
                   static_cast<unsigned>(m_bRequested.load()));
  CScopePtr<CAVGRoomLogic> origin = Origin();
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (!origin || !redirect) return;
  const std::map<uint32_t, tagAVGRequestViewInfo> saved = origin->GetRequestViewInfo();
  if (saved.empty()) {
    AVGROOMPROXY_LOG("RequestView", "Get Origin Request View Info Null");
    m_bRequested = 0;
    RoomRedirectSuccess(kRedirectShortWaitMs);
    return;
  }
  const auto logEntries = [](const std::vector<Cs0x13_0x14::tagViewEntry>& views) {
    for (const Cs0x13_0x14::tagViewEntry& v : views)
      AVGROOMPROXY_LOG("RequestView", "\t\tuin [%llu] width[%u] height[%u] reserve[%u]",
                       static_cast<unsigned long long>(v.u64TinyID), static_cast<unsigned>(v.dwWidth),
                       static_cast<unsigned>(v.dwHeight), static_cast<unsigned>(v.dwReserve));
  };
  uint32_t mainFlag = 0;
  uint32_t subFlag = 0;
  CScopePtr<IAVGRequestViewCallback> mainOwner;
  std::vector<Cs0x13_0x14::tagViewEntry> mainEntries;
  for (const auto& [flag, info] : saved) {
    if (flag & p::kMainViewBit) {
      AVGROOMPROXY_LOG("RequestView", "Has Main Request View flag[%u] : ", static_cast<unsigned>(flag));
      logEntries(info.views);
      mainFlag = flag;
      mainOwner = info.callback;
      mainEntries = info.views;
    }
    if (flag & p::kSubViewBit) {
      AVGROOMPROXY_LOG("RequestView", "Has Sub Request View flag[%u] : ", static_cast<unsigned>(flag));
      logEntries(info.views);
      subFlag = flag;
    }
  }
  std::vector<Cs0x13_0x14::tagViewEntry> wanted;
  bool subNeeded = false;
  for (const CScopePtr<tagAVGUserInfo>& user : states ? states->users : std::vector<CScopePtr<tagAVGUserInfo>>{}) {
    if (!user) continue;
    AVGROOMPROXY_LOG("RequestView", "[%llu] RequestView cFlag[%u] cClientType[%u] hasVideo[%u]",
                     static_cast<unsigned long long>(user->u64Uin), static_cast<unsigned>(user->cFlag),
                     static_cast<unsigned>(user->cClientType), static_cast<unsigned>(user->HasVideo()));
    if (user->HasVideo()) {
      for (const Cs0x13_0x14::tagViewEntry& entry : mainEntries) {
        if (entry.u64TinyID != user->u64Uin) continue;
        wanted.push_back(entry);
        AVGROOMPROXY_LOG("RequestView", "Redirect Room Need request main view Uin[%llu]",
                         static_cast<unsigned long long>(user->u64Uin));
        break;
      }
    }
    const uint32_t sub = (user->cFlag >> 4) & 7;
    AVGROOMPROXY_LOG("RequestView", "Redirect Room  cFlag[%u]", static_cast<unsigned>(sub));
    if (sub != 0 && subFlag != 0) {
      AVGROOMPROXY_LOG("RequestView", "Redirect Room Need request sub view Uin[%llu]",
                       static_cast<unsigned long long>(user->u64Uin));
      subNeeded = true;
    }
  }
  if (subNeeded) {
    AVGROOMPROXY_LOG("RequestView", "Room Redirect Request Sub View dwFlag[%u]", static_cast<unsigned>(subFlag));
    redirect->RequestView(nullptr, 0, subFlag, nullptr);
  }
  if (!wanted.empty()) {
    AVGROOMPROXY_LOG("RequestView", "Room Redirect Request Main View dwFlag[%u] viewCount[%u]",
                     static_cast<unsigned>(mainFlag), static_cast<unsigned>(wanted.size()));
    if (subNeeded) {
      // Asked right after the sub view, the main views go out a little
      // later.
      m_dwDeferredViewFlag = mainFlag;
      m_deferredViews = wanted;
      avgroomproxy::hold(m_pDeferredViewOwner, mainOwner.get());
      AsynSetTimer(kRedirectViewDelayMs, kRedirectTimerRequestView);
    } else {
      redirect->RequestView(wanted.data(), static_cast<uint32_t>(wanted.size()), mainFlag, mainOwner.get());
    }
  }
  RoomRedirectSuccess(subNeeded || !wanted.empty() ? kRedirectViewWaitMs : kRedirectShortWaitMs);
  m_bRequested = 0;
}

void CAVGRoomLogicProxy::RoomRedirectSuccess(uint32_t waitMs) {
  if (CScopePtr<CAVGRoomLogic> origin = Origin()) {
    const uint32_t state = origin->GetRoomState();
    AVGROOMPROXY_LOG("RoomRedirectSuccess", "Room Redirect Success!, State[%u], WaitTime[%u]",
                     static_cast<unsigned>(state), static_cast<unsigned>(waitMs));
    switch (state) {
      case kRoomStateRequesting:
        origin->SetRoomState(kRoomStateIdle);
        [[fallthrough]];
      case kRoomStateIdle:
      case kRoomStateQuitting:
        AsynSetTimer(waitMs, kRedirectTimerSuccess);
        break;
      case kRoomStateAccepting:
        origin->Quit(0, m_pOriginQuitCallback);
        AVGROOMPROXY_LOG("RoomRedirectSuccess", "Accepting: Quit Origin Room");
        break;
      case kRoomStateInRoom:
        AsynSetTimer(waitMs, kRedirectTimerQuitOrigin);
        break;
      default:
        break;
    }
  }
  if (CScopePtr<IAVGRoomSink> upper = UpperSink()) upper->OnIpRedirectStatus(0, 0);
}

void CAVGRoomLogicProxy::RoomRedirectError(uint32_t reason) {
  m_dwRedirectError = reason;
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (!redirect) {
    if (CScopePtr<IAVGRoomSink> upper = UpperSink()) upper->OnIpRedirectStatus(reason, m_dwRedirectStatus.load());
    return;
  }
  AVGROOMPROXY_LOG("RoomRedirectError", "room-redirect Close Room");
  switch (redirect->GetRoomState()) {
    case kRoomStateRequesting:
      redirect->SetRoomState(kRoomStateIdle);
      [[fallthrough]];
    case kRoomStateIdle:
    case kRoomStateQuitting:
      AsynSetTimer(kRedirectShortWaitMs, kRedirectTimerError);
      break;
    case kRoomStateAccepting:
      QuitRoom(redirect.get(), 0, m_pRedirectQuitCallback, false);
      break;
    case kRoomStateInRoom:
      QuitRoom(redirect.get(), 0, m_pRedirectQuitCallback, true);
      break;
    default:
      break;
  }
}

void CAVGRoomLogicProxy::OnQuitRoomCallback(int32_t, tagCsCmdDataReply*, uint32_t) {
  if (!Redirect()) return;
  AVGROOMPROXY_LOG("OnQuitRoomCallback", "room-redirect redirect room quit room callback");
  AsynSetTimer(kRedirectShortWaitMs, kRedirectTimerError);
}

void CAVGRoomLogicProxy::OnOrginRoomQuitCallback(int32_t, tagCsCmdDataReply*, uint32_t) {
  if (!Origin()) return;
  AVGROOMPROXY_LOG("OnOrginRoomQuitCallback", "Origin room quit room callback");
  AsynSetTimer(kRedirectShortWaitMs, kRedirectTimerSuccess);
}

void CAVGRoomLogicProxy::OnTimer(uint32_t timerId) {
  switch (timerId) {
    case kRedirectTimerSuccess: {
      AVGROOMPROXY_LOG("OnTimer", "Timer: Room Redirect Success");
      CAVGRoomLogic* former = nullptr;
      {
        std::lock_guard<std::mutex> lock(m_proxyLock);
        if (m_pOriginRoom && m_pRedirectRoom) {
          former = m_pOriginRoom;
          m_pOriginRoom = std::exchange(m_pRedirectRoom, nullptr);
          AVGROOMPROXY_LOG("OnTimer", "Swap Room Logic");
        }
      }
      if (former) {
        former->Close();
        former->Release();
      }
      m_dwRedirectStatus = 0;
      break;
    }
    case kRedirectTimerError: {
      AVGROOMPROXY_LOG("OnTimer", "Timer: Room Redirect Error");
      CAVGRoomLogic* dropped = nullptr;
      {
        std::lock_guard<std::mutex> lock(m_proxyLock);
        dropped = std::exchange(m_pRedirectRoom, nullptr);
      }
      if (dropped) {
        dropped->Close();
        dropped->Release();
        if (CScopePtr<IAVGRoomSink> upper = UpperSink())
          upper->OnIpRedirectStatus(m_dwRedirectError.load(), m_dwRedirectStatus.load());
        m_dwRedirectError = 0;
        m_dwRedirectStatus = 0;
      }
      break;
    }
    case kRedirectTimerQuitOrigin: {
      AVGROOMPROXY_LOG("OnTimer", "Timer: Quit Origin Room");
      if (CScopePtr<CAVGRoomLogic> origin = Origin()) QuitRoom(origin.get(), 0, m_pOriginQuitCallback, true);
      break;
    }
    case kRedirectTimerRequestView: {
      AVGROOMPROXY_LOG("OnTimer", "Timer: Room Redirect Request View");
      CScopePtr<CAVGRoomLogic> redirect = Redirect();
      if (redirect && m_dwDeferredViewFlag) {
        redirect->RequestView(m_deferredViews.data(), static_cast<uint32_t>(m_deferredViews.size()),
                              m_dwDeferredViewFlag, m_pDeferredViewOwner);
        m_dwDeferredViewFlag = 0;
      }
      break;
    }
    default:
      break;
  }
}

// --- the rooms' events ----------------------------------------------------------------------

void CAVGRoomLogicProxy::Room_OnStateChanged(ICoreRoomLogic* room, uint32_t oldState, uint32_t newState) {
  if (IsRedirect(room)) {
    if (newState != kRoomStateInRoom) return;
    AVGROOMPROXY_LOG("OnStateChanged", "room-redirect start hello");
    room->AsynStartHello();
    AVGROOMPROXY_LOG("OnStateChanged", "room-redirect connected");
    m_dwRedirectStatus |= 1;
    return;
  }
  // While the redirect room is in, the origin room's leaving is no news for
  // the session.
  if ((newState == kRoomStateIdle || newState == kRoomStateQuitting) && RedirectInRoom()) return;
  if (CScopePtr<IAVGRoomSink> upper = UpperSink()) upper->OnStateChanged(room, oldState, newState);
}

#define AVGROOMPROXY_PASS_UP(call)                              \
  do {                                                          \
    if (CScopePtr<IAVGRoomSink> upper = UpperSink()) upper->call; \
  } while (0)

void CAVGRoomLogicProxy::Room_OnUserDelete(ICoreRoomLogic* room, bi_array* users) {
  AVGROOMPROXY_PASS_UP(OnUserDelete(room, users));
}
void CAVGRoomLogicProxy::Room_OnUserInfoUpdate(ICoreRoomLogic* room, bi_array* users) {
  AVGROOMPROXY_PASS_UP(OnUserInfoUpdate(room, users));
}
void CAVGRoomLogicProxy::Room_OnUserJoin(ICoreRoomLogic* room, bi_array* users) {
  AVGROOMPROXY_PASS_UP(OnUserJoin(room, users));
}
void CAVGRoomLogicProxy::Room_OnUserPosChanged(ICoreRoomLogic* room, bi_array* users) {
  AVGROOMPROXY_PASS_UP(OnUserPosChanged(room, users));
}

void CAVGRoomLogicProxy::Room_OnUsertVideoStateChanged(ICoreRoomLogic* room, Sc0x4F_0x50::tagDataRecv* states) {
  if (IsRedirect(room)) {
    AVGROOMPROXY_LOG("OnUsertVideoStateChanged", "Redirect Room Videostate Changed");
    RequestView(states);
  }
  AVGROOMPROXY_PASS_UP(OnUsertVideoStateChanged(room, states));
}

bool CAVGRoomLogicProxy::Room_OnChangeAbilityOption(ICoreRoomLogic* room, tagAVGAbilityOption* option) {
  CScopePtr<IAVGRoomSink> upper = UpperSink();
  return upper && upper->OnChangeAbilityOption(room, option);
}

void CAVGRoomLogicProxy::Room_OnHelloBegin(ICoreRoomLogic* room, tagHelloSend* hello) {
  AVGROOMPROXY_PASS_UP(OnHelloBegin(room, hello));
}

void CAVGRoomLogicProxy::Room_OnHelloEnd(ICoreRoomLogic* room, uint32_t rttMs, uint32_t uplinkLoss) {
  if (IsRedirect(room)) {
    if (m_bRedirectHelloEnded.exchange(1)) return;
    AVGROOMPROXY_LOG("OnHelloEnd", "Room Redirect Hello End");
    m_dwRedirectStatus |= 1;
    return;
  }
  AVGROOMPROXY_PASS_UP(OnHelloEnd(room, rttMs, uplinkLoss));
}

void CAVGRoomLogicProxy::Room_OnRecv0x1BScPush(ICoreRoomLogic* room, tagAVGAbilityOption* qos) {
  if (IsRedirect(room)) AVGROOMPROXY_LOG("OnRecv0x1BScPush", "room-redirect on recvscpush");
  AVGROOMPROXY_PASS_UP(OnRecv0x1BScPush(room, qos));
}

void CAVGRoomLogicProxy::Room_OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio,
                                            const Sc0x11B_0x11C::tagVideoControl* video) {
  if (IsRedirect(room)) AVGROOMPROXY_LOG("OnRecvQosPush", "room-redirect on recvqospush");
  AVGROOMPROXY_PASS_UP(OnRecvQosPush(room, audio, video));
}

void CAVGRoomLogicProxy::Room_OnUserNetStateNotify(ICoreRoomLogic* room, bi_array* states) {
  AVGROOMPROXY_PASS_UP(OnUserNetStateNotify(room, states));
}

void CAVGRoomLogicProxy::Room_OnSelfAudioBeSelected(ICoreRoomLogic* room, bool selected) {
  if (IsRedirect(room) && !RedirectInRoom()) return;
  AVGROOMPROXY_PASS_UP(OnSelfAudioBeSelected(room, selected));
}

void CAVGRoomLogicProxy::Room_OnRecvOtherScPush(ICoreRoomLogic* room, tagScPushPacketRecv* push) {
  if (IsRedirect(room) && !RedirectInRoom()) return;
  AVGROOMPROXY_PASS_UP(OnRecvOtherScPush(room, push));
}

void CAVGRoomLogicProxy::Room_OnRecvStream(ICoreRoomLogic* room, tagStreamPacket* packet) {
  if (IsRedirect(room) && !RedirectInRoom()) return;
  AVGROOMPROXY_PASS_UP(OnRecvStream(room, packet));
}

void CAVGRoomLogicProxy::Room_OnServerRefused(ICoreRoomLogic* room, uint16_t subCmd, int32_t code) {
  AVGROOMPROXY_PASS_UP(OnServerRefused(room, subCmd, code));
}
void CAVGRoomLogicProxy::Room_OnConnectBreakup(ICoreRoomLogic* room) { AVGROOMPROXY_PASS_UP(OnConnectBreakup(room)); }
void CAVGRoomLogicProxy::Room_OnServerKickOut(ICoreRoomLogic* room, uint8_t clientType) {
  AVGROOMPROXY_PASS_UP(OnServerKickOut(room, clientType));
}
void CAVGRoomLogicProxy::Room_OnBanNotify(ICoreRoomLogic* room, Sc0x29_0x2A::tagBanRecord* notice) {
  AVGROOMPROXY_PASS_UP(OnBanNotify(room, notice));
}
void CAVGRoomLogicProxy::Room_OnRecvHwCodecFlag(uint32_t flag) { AVGROOMPROXY_PASS_UP(OnRecvHwCodecFlag(flag)); }
void CAVGRoomLogicProxy::Room_OnGroupVideoSecuritySet(ICoreRoomLogic* room, uint8_t value) {
  AVGROOMPROXY_PASS_UP(OnGroupVideoSecuritySet(room, value));
}

void CAVGRoomLogicProxy::Room_OnRecvIpRedirectScPush(ICoreRoomLogic* room, const tag_bi_buf* data, uint32_t value,
                                                     uint32_t reserved) {
  m_dwRedirectStatus |= 1;
  AVGROOMPROXY_LOG("OnRecvIpRedirectScPush", "recv roomlogic ip redirect scpush");
  tag_bi_buf copy;
  if (data) copy = *data;
  AVGROOMPROXY_PASS_UP(OnRecvIpRedirectScPush(room, &copy, value, reserved));
}

#undef AVGROOMPROXY_PASS_UP

void CAVGRoomLogicProxy::OnEnumVideoDeviceCallback() {
  CScopePtr<CAVGRoomLogic> redirect = Redirect();
  if (!redirect) return;
  AVGROOMPROXY_LOG("OnEnumVideoDeviceCallback", "room-redirect start hello");
  redirect->AsynStartHello();
}
