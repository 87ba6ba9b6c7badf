// The room logic's life cycle, its servers and processors, the state
// machine, the three steps and their relays, the member table and the
// processor's events.
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicLog.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicRecords.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomStateHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace avgroomlogic {

// The value the quality statistics' connection field 36 takes when a room
// request starts.
constexpr uint64_t kConnectRequestMark = 10200;
constexpr size_t kConnectRequestField = 36;

// Puts `value` (with a reference) in `slot` and answers the former
// occupant, whose reference the caller releases outside its lock.
template <class T>
T* exchangeHeld(T*& slot, T* value) {
  // The new reference is taken before the old pointer is handed back, so storing the held object
  // again is harmless: its count goes up by one here and down by one when the caller releases the
  // result.
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  return old;
}
template <class T>
void release(T* object) {
  if (object) object->Release();
}

}  // namespace avgroomlogic

// --- life cycle --------------------------------------------------------------------

CAVGRoomLogic::CAVGRoomLogic()
    : CXPTimer(1),
      m_pCsSink(new CAVGCsSink<CAVGRoomLogic>(this)),
      m_pWorkTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)),
      m_pNetworkTaskHelp(new CWorkTaskHelp(kWorkTaskNetwork)),
      m_pSelfProxy(new CRefObjectProxy<ICoreRoomLogic>()),
      m_pRoomInfo(new tagRoomInfo()),
      m_pProcessorProxy(new CRefObjectProxy<IAVGCsProcessor>()),
      m_pUserInfoMgr(new CAVGUserInfoMgr()),
      m_pUserInfoSink(new CAVGUserInfoSink<CAVGRoomLogic>(this)),
      m_pHelloInfo(new CHelloInfo()),
      m_pHelloCallback(new CHelloCallback<CAVGRoomLogic>(this)),
      m_pMicDataMgr(new CAVGMicDataMgr()) {
  m_nApType = CNetTrafficStatistics::Instance()->GetApType();
  // The hooks are in place before any processor exists, since ConnectNextServer creates the first
  // one. An event without a hook would be dropped silently by the holder.
  m_pCsSink->Hook_OnCsStateChanged(&CAVGRoomLogic::CsSink_OnCsStateChanged);
  m_pCsSink->Hook_OnRecvScPush(&CAVGRoomLogic::CsSink_OnRecvScPush);
  m_pCsSink->Hook_OnRecvScPBPush(&CAVGRoomLogic::CsSink_OnRecvScPBPush);
  m_pCsSink->Hook_OnRecvStream(&CAVGRoomLogic::CsSink_OnRecvStream);
  m_pCsSink->Hook_OnOcStateChange(&CAVGRoomLogic::CsSink_OnOcStateChange);
  m_pUserInfoSink->Hook_OnNeedFetchAll(&CAVGRoomLogic::UserInfo_OnNeedFetchAll);
  m_pUserInfoSink->Hook_OnServerRefused(&CAVGRoomLogic::UserInfo_OnServerRefused);
  m_pUserInfoSink->Hook_OnUserDelete(&CAVGRoomLogic::UserInfo_OnUserDelete);
  m_pUserInfoSink->Hook_OnUserInfoUpdate(&CAVGRoomLogic::UserInfo_OnUserInfoUpdate);
  m_pUserInfoSink->Hook_OnUserJoin(&CAVGRoomLogic::UserInfo_OnUserJoin);
  m_pUserInfoSink->Hook_OnUserPosChanged(&CAVGRoomLogic::UserInfo_OnUserPosChanged);
  m_pHelloCallback->Hook_OnCallback(&CAVGRoomLogic::Hello_OnCallback);
  CreatePushSinks();
  m_pUserInfoMgr->SetSink(m_pUserInfoSink);
  // The room's timers report on this task, so it has to be set before the first timer starts.
  SetTaskBase(m_pWorkTaskHelp->GetTask());
  // The self proxy holds a reference: the room lives at least until its
  // owner closes it.
  m_pSelfProxy->SetRefObject(this);
  AVGROOMLOGIC_LOG("CAVGRoomLogic", "CAVGRoomLogic::CAVGRoomLogic");
}

// Tears down from the outside in: first the timers and the processor that can still cause calls,
// then the jobs and handlers, then the coders and proxies they used, and the task helpers last.
// Most members may still be null here, because they are made on first use, hence the null-tolerant
// release helper.
CAVGRoomLogic::~CAVGRoomLogic() {
  AVGROOMLOGIC_LOG("~CAVGRoomLogic", "CAVGRoomLogic::~CAVGRoomLogic");
  KillTimer(kXPTimerAll);
  // The processor was given the coders and the sink, so it is destroyed before either of them is
  // released further down.
  DropProcessor();
  ReleasePushHandlers();
  // Releasing alone would not be enough: a job may still hold the callback object. ClearHost makes
  // its later events do nothing and waits for one running on another thread.
  m_pHelloCallback->ClearHost();
  m_pHelloCallback->Release();
  avgroomlogic::release(m_pHelloJob);
  m_pHelloInfo->Release();
  // The table is cut off from its sink and processor holder before the release, since that release
  // need not be the last one.
  m_pUserInfoMgr->SetSink(nullptr);
  m_pUserInfoMgr->SetProcessorProxy(nullptr);
  m_pUserInfoSink->ClearHost();
  m_pUserInfoSink->Release();
  m_pUserInfoMgr->Release();
  avgroomlogic::release(m_pFetchAllJob);
  m_embedCmdHandler.SetCsProcessor(nullptr);
  m_pMicDataMgr->SetCsProcessor(nullptr);
  m_pMicDataMgr->Release();
  avgroomlogic::release(m_pOCReportJob);
  avgroomlogic::release(m_pReleaseShareRightJob);
  avgroomlogic::release(m_pRequestShareRightJob);
  avgroomlogic::release(m_pRequestViewJob);
  avgroomlogic::release(m_pAbilityJob1B9);
  for (Cs0x1B9_0x1BA::CCsCmdJob* job : m_videoAbilityJobs) job->Release();
  m_videoAbilityJobs.clear();
  avgroomlogic::release(m_pAbilityJobB9);
  avgroomlogic::release(m_pChangeWorkModeJob);
  avgroomlogic::release(m_pModifyGAdminJob);
  avgroomlogic::release(m_pModifyOptionJob);
  avgroomlogic::release(m_pBanJob);
  avgroomlogic::release(m_pChangeAVStateJob);
  avgroomlogic::release(m_pAVStateCallback);
  m_requestViews.clear();
  avgroomlogic::release(m_pPBCmdCoder);
  avgroomlogic::release(m_pCmdCoder);
  avgroomlogic::release(m_pStateHandler);
  m_pProcessorProxy->Release();
  avgroomlogic::release(m_pRoomSink);
  avgroomlogic::release(m_pOwnerProxy);
  m_pSelfProxy->Release();
  m_pRoomInfo->Release();
  // Plain memory with a single owner, unlike the counted objects around it, so it is deleted and
  // not released.
  delete m_pUDTLimits;
  avgroomlogic::release(m_pSavedAbility);
  // Events the processor raised while it was being dropped could still arrive through this sink;
  // the CsSink handlers hold the room with TryScopePtr, which fails during destruction, so they
  // post nothing.
  m_pCsSink->ClearHost();
  m_pCsSink->Release();
  delete m_pNetworkTaskHelp;
  delete m_pWorkTaskHelp;
}

CXPTaskBase* CAVGRoomLogic::GetWorkTask() const { return m_pWorkTaskHelp->GetTask(); }

bool CAVGRoomLogic::Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
                           uint32_t keyLength, CRefObjectProxy<ICoreSession>* owner, IAVGRoomSink* sink) {
  // Bad arguments are refused before anything is stored, so a failed call leaves the room as it
  // was.
  if (!servers || count == 0 || !key || keyLength == 0) return false;
  m_pRoomInfo->dwRoomID = roomId;
  m_pRoomInfo->bufKey.SetData(key, keyLength);
  CRefObjectProxy<ICoreSession>* oldOwner = nullptr;
  IAVGRoomSink* oldSink = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // The servers are appended and not replaced. A second call keeps the earlier ones in front,
    // and the index set back to -1 makes the next connect start from the first of them again.
    m_servers.insert(m_servers.end(), servers, servers + count);
    m_nServerIndex = -1;
    oldOwner = avgroomlogic::exchangeHeld(m_pOwnerProxy, owner);
    oldSink = avgroomlogic::exchangeHeld(m_pRoomSink, sink);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const xp::strutf8 address = xp_inet_ntoa(servers[i].dwIP);
    AVGROOMLOGIC_LOG("Create", servers[i].cTcp ? "tcp server %s:%d" : "udp server %s:%d",
                     address.c_str() ? address.c_str() : "", static_cast<int>(servers[i].wPort));
  }
  // Released after the lock is gone: a last release runs a destructor, and if that called back
  // into the room it would wait for m_roomLock, a std::mutex the same thread cannot take twice.
  avgroomlogic::release(oldOwner);
  avgroomlogic::release(oldSink);
  return true;
}

void CAVGRoomLogic::Close() {
  // Clearing the self proxy may drop the owner's last reference but ours.
  AddRef();
  IAVGRoomSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // The member's reference moves to the local pointer, so the release below gives up exactly
    // that one. From here RoomSink() answers null and the owner hears nothing more, not even the
    // state change that follows.
    sink = m_pRoomSink;
    m_pRoomSink = nullptr;
  }
  avgroomlogic::release(sink);
  // A room closed while it quits never hears the quit's answer: it is idle
  // from now on, which lets the kit object release its owner.
  if (GetRoomState() == kRoomStateQuitting) SetRoomState(kRoomStateIdle);
  // This gives up the room's reference to itself. Holders of the proxy can no longer get at the
  // room, although the proxy object stays valid until the destructor releases it.
  m_pSelfProxy->SetRefObject(nullptr);
  KillTimer(kXPTimerAll);
  DropProcessor();
  tagAVGAbilityOption* saved = nullptr;
  {
    // Both values are cleared under the lock, but the counted one is released after it, like the
    // sink above.
    std::lock_guard<std::mutex> lock(m_redirectLock);
    delete m_pUDTLimits;
    m_pUDTLimits = nullptr;
    saved = m_pSavedAbility;
    m_pSavedAbility = nullptr;
  }
  avgroomlogic::release(saved);
  // This may be the last reference and destroy the room, so no member may be touched after it.
  Release();
}

// --- the room lock's holdings ----------------------------------------------------------

CScopePtr<ICoreCsProcessor> CAVGRoomLogic::Processor() {
  // The returned pointer takes its reference while the lock is still held. If it were taken later,
  // DropProcessor on another thread could release the last reference in between. The caller can
  // then use the object without the lock, even after it was replaced.
  std::lock_guard<std::mutex> lock(m_roomLock);
  return CScopePtr<ICoreCsProcessor>(m_pCsProcessor);
}

CScopePtr<IAVGRoomSink> CAVGRoomLogic::RoomSink() {
  std::lock_guard<std::mutex> lock(m_roomLock);
  return CScopePtr<IAVGRoomSink>(m_pRoomSink);
}

CScopePtr<CRoomStateHandler> CAVGRoomLogic::StateHandler() {
  std::lock_guard<std::mutex> lock(m_roomLock);
  return CScopePtr<CRoomStateHandler>(m_pStateHandler);
}

// The number changes whenever a processor is dropped or installed. Posted events carry the value
// of their time, and the bodies compare it to ignore events from a processor that has since been
// replaced.
uint32_t CAVGRoomLogic::ProcessorGeneration() {
  std::lock_guard<std::mutex> lock(m_roomLock);
  return m_dwProcessorGeneration;
}

// The proxy is pinned under the lock and the session is asked outside it, so a session that calls
// back into the room cannot deadlock. Answers 0 when there is no proxy or the session is already
// gone.
uint8_t CAVGRoomLogic::OwnerUsesPB() {
  CRefObjectProxy<ICoreSession>* proxy = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    proxy = m_pOwnerProxy;
    if (proxy) proxy->AddRef();
  }
  uint8_t usesPB = 0;
  ICoreSession* owner = nullptr;
  if (proxy && proxy->GetRefObject(&owner)) {
    usesPB = owner->IsUsePBProtocol();
    owner->Release();
  }
  avgroomlogic::release(proxy);
  return usesPB;
}

uint32_t CAVGRoomLogic::GetRoomID() { return m_pRoomInfo->dwRoomID; }

bool CAVGRoomLogic::GetCurServer(tagAVGServerAddr* out) {
  std::lock_guard<std::mutex> lock(m_roomLock);
  // The index is -1 until the first connect, so a room that has tried no server answers false and
  // leaves the output untouched.
  if (!out || m_nServerIndex < 0 || m_nServerIndex >= static_cast<int32_t>(m_servers.size())) return false;
  *out = m_servers[static_cast<size_t>(m_nServerIndex)];
  return true;
}

// --- servers and processors ------------------------------------------------------------

void CAVGRoomLogic::DropProcessor() {
  ICoreCsProcessor* processor = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // The pointer is taken out under the lock, so of two threads dropping at once only one gets it
    // and destroys it; the other finds null.
    processor = m_pCsProcessor;
    m_pCsProcessor = nullptr;
    // Events already queued by this processor now carry an old number and are ignored when
    // delivered.
    if (processor) ++m_dwProcessorGeneration;
  }
  // The jobs reach the processor through this proxy, so it is emptied before Destroy and no new
  // command can find the processor through it.
  m_pProcessorProxy->SetRefObject(nullptr);
  if (!processor) return;
  processor->Destroy();
  processor->Release();
}

bool CAVGRoomLogic::ConnectNextServer(ICoreCsProcessor** out) {
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // Checked before the drop, so running out of servers leaves the present connection alone. With
    // two servers the index goes -1, 0, 1; a third call sees 1 + 1 >= 2 and answers false.
    if (m_nServerIndex + 1 >= static_cast<int32_t>(m_servers.size())) return false;
  }
  DropProcessor();
  tagAVGServerAddr server;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // The index moves on before the channel is created. A server whose channel cannot be created
    // is therefore not tried again: the next call takes the one after it.
    ++m_nServerIndex;
    server = m_servers[static_cast<size_t>(m_nServerIndex)];
  }
  auto* processor = new CAVGCsProcessor();
  if (!processor->CreateChannel(&server, m_pCsSink)) {
    // The former processor is already gone at this point, so after this failure the room has none
    // until another connect succeeds.
    processor->Release();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    // The member takes over the reference the object was created with, so no AddRef is needed;
    // DropProcessor releases it.
    m_pCsProcessor = processor;
    // Replacing a processor moves the number twice, for example from 4 to 5 in DropProcessor and
    // to 6 here. Events stamped 4 or 5 are both stale afterwards.
    ++m_dwProcessorGeneration;
    // The coders are made at the first connect and kept for the room's life.
    if (!m_pCmdCoder) {
      m_pCmdCoder = new CCmdCoder();
      m_pCmdCoder->SetRoomInfo(m_pRoomInfo);
    }
    if (!m_pPBCmdCoder) m_pPBCmdCoder = new CPBCmdCoder(m_pRoomInfo);
  }
  m_pProcessorProxy->SetRefObject(processor);
  processor->SetCmdCoder(m_pCmdCoder);
  processor->SetPBCmdCoder(m_pPBCmdCoder);
  // These three receive the proxy, not the processor, so what they keep stays useful across
  // reconnects. Passing the same proxy at each connect does no harm.
  m_pUserInfoMgr->SetProcessorProxy(m_pProcessorProxy);
  m_embedCmdHandler.SetCsProcessor(m_pProcessorProxy);
  m_pMicDataMgr->SetCsProcessor(m_pProcessorProxy);
  if (out) {
    // The caller gets a reference of its own and must release it. Callers with no use for the
    // processor pass null.
    processor->AddRef();
    *out = processor;
  }
  return true;
}

// --- the state machine --------------------------------------------------------------

void CAVGRoomLogic::SetStateHandler(CRoomStateHandler* handler) {
  // Passing null removes the handler. The old one is released outside the lock, as its destructor
  // may run here.
  CRoomStateHandler* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    old = avgroomlogic::exchangeHeld(m_pStateHandler, handler);
  }
  avgroomlogic::release(old);
}

uint32_t CAVGRoomLogic::SetRoomState(uint32_t state) {
  uint32_t old = 0;
  {
    std::lock_guard<std::mutex> lock(m_roomLock);
    old = m_dwRoomState.load();
    // Setting the present state again tells nobody, so the sink and the kit object see real
    // changes only. The return value is the former state in either case.
    if (old == state) return old;
    m_dwRoomState = state;
  }
  AVGROOMLOGIC_LOG("SetRoomState", "Room State Changed - OldState = %lu, NewState = %lu",
                   static_cast<unsigned long>(old), static_cast<unsigned long>(state));
  // Fetched after the lock is released because RoomSink() takes the same lock. The reference keeps
  // the sink alive through the calls below even if Close drops it meanwhile.
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (state == kRoomStateQuitting || (state == kRoomStateIdle && old == kRoomStateQuitting)) {
    // The kit object keeps the owner alive while the room quits.
    CRefObjectProxy<ICoreSession>* proxy = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_roomLock);
      proxy = m_pOwnerProxy;
      if (proxy) proxy->AddRef();
    }
    ICoreSession* owner = nullptr;
    if (proxy && proxy->GetRefObject(&owner)) {
      // Entering the quitting state adds the owner and going from quitting to idle removes it. The
      // proxy and the owner are each pinned for the call and released again right after it.
      if (state == kRoomStateQuitting) CAVGSDK::GetInstance()->AddObject(owner);
      else CAVGSDK::GetInstance()->RemoveObject(owner);
      owner->Release();
    }
    avgroomlogic::release(proxy);
  } else if (state == kRoomStateInRoom) {
    m_media.RollSendWindows();
    // Reliable-UDP handling in the processor depends on being told that the room was entered. The
    // processor may have been dropped by another thread, hence the null case.
    if (CScopePtr<ICoreCsProcessor> processor = Processor()) {
      processor->SetUDTRoomState(kRoomStateInRoom);
    } else {
      AVGROOMLOGIC_LOG("SetRoomState", "SetRoomState_fail: m_pCsProcessor is NULL!");
    }
  } else if (state == kRoomStateIdle && old == kRoomStateInRoom && sink) {
    // A break-up is a direct step from in-room to idle. A normal leave goes from in-room to
    // quitting to idle and ends in the first branch, so it is not reported as one. The sink hears
    // of the break-up before the general state change below.
    sink->OnConnectBreakup(this);
  }
  if (sink) sink->OnStateChanged(this, old, state);
  return old;
}

// --- the three steps ----------------------------------------------------------------

template <class THandler, class FStart>
bool CAVGRoomLogic::StartStep(THandler* handler, tagAVGAbilityOption* option, bool saveOption, FStart start,
                              const char* function, const char* errorLine) {
  // Request and accept keep their ability option in the room beyond the call; a quit passes false,
  // which leaves the saved option alone where a null option would have erased it.
  if (saveOption) {
    tagAVGAbilityOption* former = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_redirectLock);
      former = avgroomlogic::exchangeHeld(m_pSavedAbility, option);
    }
    avgroomlogic::release(former);
  }
  // The handler gets the proxies and not the room or processor themselves, so it neither keeps the
  // room alive nor holds on to a processor that is replaced later.
  handler->SetRoomLogicProxy(m_pSelfProxy);
  handler->SetProcessorHolder(m_pProcessorProxy);
  // Installed before the start, so that a connection state change or a callback removal that
  // arrives while the step is starting already finds it through StateHandler().
  SetStateHandler(handler);
  const bool started = start(handler);
  if (!started) {
    AVGROOMLOGIC_LOG(function, "%s", errorLine);
    // A step that did not start must not stay behind, or it would receive the connection events of
    // whatever follows.
    SetStateHandler(nullptr);
  }
  // Gives up the reference from `new`. After a successful start the handler lives on through the
  // room's slot; after a failed one this may destroy it, which is why the result was saved first.
  handler->Release();
  return started;
}

bool CAVGRoomLogic::Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
                            uint32_t extra) {
  // The mark is written before the checks below, so a request they turn down sets it as well.
  // There may be no statistics record, in which case nothing is written.
  if (tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord())
    record->connect.u64Value[avgroomlogic::kConnectRequestField] = avgroomlogic::kConnectRequestMark;
  // The order matters: connecting drops the present processor and uses up a server, so it comes
  // last, after the cheap checks. The caller must already have moved the room to the requesting
  // state, as this method does not do it.
  if (GetRoomState() != kRoomStateRequesting || !RoomSink() || !ConnectNextServer(nullptr)) return false;
  // Both kinds are cast to the common base because the two branches of the conditional need one
  // type.
  CBaseRequestHandler* handler = usePB ? static_cast<CBaseRequestHandler*>(new CRoomPBRequestHandler())
                                       : static_cast<CBaseRequestHandler*>(new CRoomRequestHandler());
  const bool started = StartStep(
      handler, option, true, [&](CBaseRequestHandler* h) { return h->Request(m_pRoomInfo, option, callback, extra); },
      "Request", "Request Error");
  if (started) AVGROOMLOGIC_LOG("Request", "Request Start");
  return started;
}

bool CAVGRoomLogic::Accept(bool, tagAVGAbilityOption* option, IAVGRoomAcceptCallback* callback) {
  // As in Request, the connect comes last, so an accept in the wrong state or without a sink does
  // not cost a server.
  if (GetRoomState() != kRoomStateAccepting || !RoomSink() || !ConnectNextServer(nullptr)) return false;
  // The accept always goes out as the protobuf command.
  const bool started = StartStep(
      new CRoomPBAcceptHandler(), option, true,
      [&](CRoomPBAcceptHandler* h) { return h->Accept(m_pRoomInfo, option, callback); }, "Accept", "Accept Error");
  if (started) AVGROOMLOGIC_LOG("Accept", "Accept Start(dwRoomID=%lu)", static_cast<unsigned long>(GetRoomID()));
  return started;
}

bool CAVGRoomLogic::Quit(int32_t mode, IAVGRoomQuitCallback* callback) {
  // Comes ahead of the state check, so the media state is reset even when the quit itself is
  // refused.
  m_media.ResetForQuit();
  const uint32_t state = GetRoomState();
  // A quit makes sense only after an accept has begun or the room was entered; from idle,
  // requesting or quitting it answers false and the callback hears nothing.
  if (state != kRoomStateAccepting && state != kRoomStateInRoom) return false;
  // The early answer below may let the owner close this room at once.
  CScopePtr<CAVGRoomLogic> self(this);
  bool started = false;
  // Without a sink no quit is sent, yet a caller that does not wait still gets its early answer
  // below.
  if (RoomSink()) {
    // No new server is connected here, unlike in the other two steps: the quit has to go over the
    // connection the room already has.
    started = StartStep(
        new CRoomQuitHandler(), nullptr, false,
        [&](CRoomQuitHandler* h) { return h->Quit(m_pRoomInfo, static_cast<uint32_t>(mode), callback); }, "Quit",
        "Quit Error");
    if (started) AVGROOMLOGIC_LOG("Quit", "Quit Start(dwRoomID=%lu)", static_cast<unsigned long>(GetRoomID()));
  }
  // The caller does not wait: it hears -2 now, and the quit's outcome
  // when it comes. The quit is on its way first: a hearer that closes the
  // room at once (the session does) would otherwise keep it from going
  // out.
  if (mode == kRoomQuitModeNoWait && callback) Quit_AsynCallback(callback, kCsCmdResultTimeout, nullptr, GetRoomID());
  return started;
}

// The present handler may belong to another step by now, so its kind is checked before the cast.
// The answer is 1 whether or not anything was removed, and the pinned handler cannot vanish during
// the call.
int32_t CAVGRoomLogic::Request_RemoveCallback(IAVGRoomRequestCallback* callback) {
  CScopePtr<CRoomStateHandler> handler = StateHandler();
  if (handler && handler->GetKind() == kRoomHandlerRequest)
    if (auto* request = dynamic_cast<CBaseRequestHandler*>(handler.get())) request->RemoveCallback(callback);
  return 1;
}

int32_t CAVGRoomLogic::Accept_RemoveCallback(IAVGRoomAcceptCallback* callback) {
  CScopePtr<CRoomStateHandler> handler = StateHandler();
  if (handler && handler->GetKind() == kRoomHandlerAccept)
    if (auto* accept = dynamic_cast<CBaseAcceptHandler*>(handler.get())) accept->RemoveCallback(callback);
  return 1;
}

int32_t CAVGRoomLogic::Quit_RemoveCallback(IAVGRoomQuitCallback* callback) {
  AVGROOMLOGIC_LOG("Quit_RemoveCallback", "Quit_RemoveCallback");
  CScopePtr<CRoomStateHandler> handler = StateHandler();
  if (handler && handler->GetKind() == kRoomHandlerQuit) {
    // A null callback cancels whatever quit is under way; any other must be the one this quit was
    // started with, so one caller cannot cancel another's.
    auto* quit = dynamic_cast<CRoomQuitHandler*>(handler.get());
    // Cancel also withdraws the pending quit from the processor.
    if (quit && (!callback || callback == quit->GetCallback())) quit->Cancel();
  }
  return 1;
}

// --- the relays -----------------------------------------------------------------------

void CAVGRoomLogic::TakeHwCodecFlag(tagAbilityOptionRes* abilityRes) {
  // A reply without the ability value leaves the last known flag in place and the sink is not
  // called.
  if (!abilityRes || !abilityRes->pValue) return;
  m_dwHwCodecFlag = *abilityRes->pValue;
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnRecvHwCodecFlag(*abilityRes->pValue);
}

// The answers and the processor's events below are posted holding the
// room logic until they are delivered. One whose last holder let go (its
// destructor runs, and the processor it drops may still report) is not
// held again: it posts nothing, as its queued calls are dropped with it.
void CAVGRoomLogic::Request_AsynCallback(IAVGRoomRequestCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                                         uint32_t roomId, bool newRoom, uint32_t extra,
                                         tagAbilityOptionRes* abilityRes,
                                         const std::vector<Cs0x109_0x10A::tagUserEntry>& entries) {
  // Tried and not simply taken: when the count has already reached zero this yields null, and a
  // plain new reference would bring a room back to life in the middle of its destruction.
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!self) return;
  // The ability result belongs to the reply, which the record keeps.
  xp_asyn_call<tag_ac_CAVGRoomLogicRequest_AsynCallback>(
      nullptr, this, "Request_AsynCallback", std::move(self),
      CScopePtr<IAVGRoomRequestCallback>(callback), result, CScopePtr<tagCsCmdDataReply>(reply), roomId, newRoom,
      extra, abilityRes, entries);
}

// The unnamed first parameter is what keeps the room alive while the body runs, so it must stay
// although nothing reads it. The same holds for the other bodies below.
void CAVGRoomLogic::RequestCallbackBody(CScopePtr<CAVGRoomLogic>, CScopePtr<IAVGRoomRequestCallback> callback,
                                        int32_t result, CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId,
                                        bool newRoom, uint32_t extra, tagAbilityOptionRes* abilityRes,
                                        std::vector<Cs0x109_0x10A::tagUserEntry> entries) {
  // Taken before the callback runs, so a callback that looks at the room's codec flag already
  // finds the value from this reply.
  TakeHwCodecFlag(abilityRes);
  if (callback) callback->OnCallback(result, reply.get(), roomId, newRoom, extra, entries);
}

void CAVGRoomLogic::Accept_AsynCallback(IAVGRoomAcceptCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                                        uint32_t roomId, bi_array* members, uint32_t secondWord,
                                        tagAbilityOptionRes* abilityRes) {
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!self) return;
  xp_asyn_call<tag_ac_CAVGRoomLogicAccept_AsynCallback>(
      nullptr, this, "Accept_AsynCallback", std::move(self),
      CScopePtr<IAVGRoomAcceptCallback>(callback), result, CScopePtr<tagCsCmdDataReply>(reply), roomId,
      CScopePtr<bi_array>(members), secondWord, abilityRes);
}

void CAVGRoomLogic::AcceptCallbackBody(CScopePtr<CAVGRoomLogic>, CScopePtr<IAVGRoomAcceptCallback> callback,
                                       int32_t result, CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId,
                                       CScopePtr<bi_array> members, uint32_t secondWord,
                                       tagAbilityOptionRes* abilityRes) {
  TakeHwCodecFlag(abilityRes);
  // Unlike the request's callback, this one is also given the ability result itself, in addition
  // to the flag taken from it above.
  if (callback) callback->OnCallback(result, reply.get(), roomId, members.get(), secondWord, abilityRes);
}

void CAVGRoomLogic::Quit_AsynCallback(IAVGRoomQuitCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                                      uint32_t roomId) {
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!self) return;
  xp_asyn_call<tag_ac_CAVGRoomLogicQuit_AsynCallback>(nullptr, this, "Quit_AsynCallback", std::move(self),
                                                      CScopePtr<IAVGRoomQuitCallback>(callback), result,
                                                      CScopePtr<tagCsCmdDataReply>(reply), roomId);
}

void CAVGRoomLogic::QuitCallbackBody(CScopePtr<CAVGRoomLogic>, CScopePtr<IAVGRoomQuitCallback> callback,
                                     int32_t result, CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId) {
  // A quit can be started without a callback; its answer then ends here.
  if (callback) callback->OnCallback(result, reply.get(), roomId);
}

// --- the processor's events -------------------------------------------------------------

void CAVGRoomLogic::CsSink_OnCsStateChanged(uint32_t oldState, uint32_t newState) {
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!self) return;
  // The generation is read now, when the event occurs, and not when it is delivered; read later it
  // would always match and stale events could not be told apart.
  xp_asyn_call<tag_ac_CAVGRoomLogicOnCsStateChanged>(GetWorkTask(), this, "OnCsStateChanged", std::move(self),
                                                     ProcessorGeneration(), oldState, newState);
}

void CAVGRoomLogic::CsStateChangedBody(CScopePtr<CAVGRoomLogic>, uint32_t generation, uint32_t oldState,
                                       uint32_t newState) {
  // Example: the processor of generation 4 reports a close, but the room connects to the next
  // server before this runs. The number is then 6, and the old close does not disturb the new
  // connection.
  if (generation != ProcessorGeneration()) return;
  // The step in progress hears of the change before the room state follows, so it can finish while
  // the room is still in its former state.
  if (CScopePtr<CRoomStateHandler> handler = StateHandler()) handler->OnCsStateChanged(oldState, newState);
  // Only the loss of an established connection makes the room idle. A connect that fails before it
  // was ever connected goes to the handler alone.
  if (oldState == kCsStateConnected && newState == kCsStateIdle) SetRoomState(kRoomStateIdle);
}

void CAVGRoomLogic::CsSink_OnRecvStream(tagStreamPacket* packet, int fromOC) {
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!packet || !self) return;
  // The record holds a reference to the packet, because the processor's own use of it may end
  // before the work task gets to run the body.
  xp_asyn_call<tag_ac_CAVGRoomLogicOnRecvStream>(GetWorkTask(), this, "OnRecvStream", std::move(self),
                                                 ProcessorGeneration(), CScopePtr<tagStreamPacket>(packet), fromOC);
}

void CAVGRoomLogic::RecvStreamBody(CScopePtr<CAVGRoomLogic>, uint32_t generation, CScopePtr<tagStreamPacket> packet,
                                   int fromOC) {
  // The state is checked at delivery and not when the packet arrives: packets still queued when
  // the room starts to quit are dropped, as are those of a replaced processor.
  if (generation != ProcessorGeneration() || GetRoomState() != kRoomStateInRoom) return;
  // Counted before it is passed on and separately by path, so the packet is in the statistics even
  // when no sink is left to take it.
  m_media.CountRecv(packet.get(), fromOC != 0, m_pHelloInfo);
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnRecvStream(this, packet.get());
}

void CAVGRoomLogic::CsSink_OnOcStateChange(uint32_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                                           uint16_t selfPort) {
  CScopePtr<CAVGRoomLogic> self = TryScopePtr(this);
  if (!self) return;
  xp_asyn_call<tag_ac_CAVGRoomLogicOnOcStateChange>(GetWorkTask(), this, "OnOcStateChange", std::move(self), result,
                                                    ocIp, ocPort, selfIp, selfPort);
}

void CAVGRoomLogic::OcStateChangeBody(CScopePtr<CAVGRoomLogic>, uint32_t result, uint32_t ocIp, uint16_t ocPort,
                                      uint32_t selfIp, uint16_t selfPort) {
  // The result is 1 for success and 0 for failure, so cutting it to one byte loses nothing. Both
  // outcomes are reported; on a failure the client's own address and port are 0.
  SendOCReport(static_cast<uint8_t>(result), ocIp, ocPort, selfIp, selfPort);
}

// --- the member table ---------------------------------------------------------------

bool CAVGRoomLogic::SetFetchAllTimer(uint32_t periodMs, uint32_t failLimit) {
  // The limit is set first, so a timer started below never runs with the former one. A period of 0
  // stops the periodic fetch and still stores the limit.
  m_pUserInfoMgr->SetMaxFetchFail(failLimit);
  if (periodMs) m_pUserInfoMgr->StartFetchAllTimer(periodMs);
  else m_pUserInfoMgr->KillFetchAllTimer();
  return true;
}

bool CAVGRoomLogic::FetchAll() { return m_pUserInfoMgr->FetchAllNow(); }
uint32_t CAVGRoomLogic::GetUserCount() { return m_pUserInfoMgr->GetUserCount(); }
uint32_t CAVGRoomLogic::GetAVUserCount() { return m_pUserInfoMgr->GetActiveUserCount(); }
bool CAVGRoomLogic::GetUserList(bi_array** out) { return m_pUserInfoMgr->GetUserList(out); }
bool CAVGRoomLogic::GetAVUserList(bi_array** out) { return m_pUserInfoMgr->GetActiveUserList(out); }
bool CAVGRoomLogic::GetUserInfo(uint64_t uin, tagAVGUserInfo** out) { return m_pUserInfoMgr->GetUserInfo(uin, out); }

bool CAVGRoomLogic::ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>& members) {
  return m_pUserInfoMgr->ResetFromList(members);
}

void CAVGRoomLogic::UserInfo_OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** job) {
  // Outside the room the output is left as it was, so the caller must set it to null beforehand to
  // be able to tell that no job was given.
  if (!job || GetRoomState() != kRoomStateInRoom) return;
  // One job for the table, so a fetch while one is pending is refused.
  if (!m_pFetchAllJob) {
    m_pFetchAllJob = new Cs0x0B_0x0C::CCsCmdJob();
    // The job keeps the proxy and not the processor, so this one job goes on working after a
    // reconnect and needs no second setup.
    m_pFetchAllJob->SetProcessorProxy(m_pProcessorProxy);
  }
  // The reference is for the caller to release; the room keeps its own until it is destroyed.
  m_pFetchAllJob->AddRef();
  *job = m_pFetchAllJob;
}

void CAVGRoomLogic::UserInfo_OnServerRefused(uint16_t subCmd, int32_t code) {
  // This and the four relays below look the sink up at each event. After Close there is none and
  // the event is dropped; one already being delivered keeps its sink alive through the scoped
  // pointer.
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnServerRefused(this, subCmd, code);
}
void CAVGRoomLogic::UserInfo_OnUserDelete(bi_array* users) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUserDelete(this, users);
}
void CAVGRoomLogic::UserInfo_OnUserInfoUpdate(bi_array* users) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUserInfoUpdate(this, users);
}
void CAVGRoomLogic::UserInfo_OnUserJoin(bi_array* users) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUserJoin(this, users);
}
void CAVGRoomLogic::UserInfo_OnUserPosChanged(bi_array* users) {
  // The sink is called without m_roomLock held, so it may call back into the room, for example to
  // read the user list.
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUserPosChanged(this, users);
}
