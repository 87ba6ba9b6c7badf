// The template bodies of the room request and accept handlers (included by
// AVGRoomStateHandler.h only).
#pragma once

#include <type_traits>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"

// The handlers' outcome lines (level 5, module "CmdCode", function
// "Callback").
void AVGRoomLogRequestCallback(bool protobuf, int32_t result, int32_t retCode, uint32_t roomId, bool newRoom);
void AVGRoomLogAcceptCallback(int32_t result, int32_t retCode, uint32_t roomId);
void AVGRoomLogQuitCallback(int32_t result, int32_t retCode, uint32_t roomId);

// The proxy hands out the processor with a reference. The cast adds none, so on success that same
// reference passes to the caller, who must release it, as Start does. When the cast fails it is
// released here, so a null result leaves nothing to release.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
ICoreCsProcessor* CRoomEntryHandlerT<TSend, TReply, TCodec, TCallback, TBase>::AcquireCoreProcessor() {
  CRefObjectProxy<IAVGCsProcessor>* proxy = this->GetProcessorProxy();
  IAVGCsProcessor* processor = nullptr;
  if (!proxy || !proxy->GetRefObject(&processor) || !processor) return nullptr;
  ICoreCsProcessor* core = dynamic_cast<ICoreCsProcessor*>(processor);
  if (!core) processor->Release();
  return core;
}

// Takes over the caller's reference to send and gives it back on every path, so callers can pass a
// fresh object and forget it. The room must already be in requiredState, otherwise nothing is
// stored or sent. True means that this call began a connect or sent the request; the outcome is
// reported through Callback.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
bool CRoomEntryHandlerT<TSend, TReply, TCodec, TCallback, TBase>::Start(tagRoomInfo* info,
                                                                         tagAVGAbilityOption* option,
                                                                         TCallback* callback,
                                                                         uint32_t requiredState, TSend* send) {
  ICoreRoomLogic* roomLogic = nullptr;
  ICoreCsProcessor* processor = nullptr;
  bool started = false;
  if (info && option && (roomLogic = this->AcquireRoomLogic()) && (processor = AcquireCoreProcessor()) &&
      roomLogic->GetRoomState() == requiredState) {
    this->SetRoomInfo(info);
    send->SetAbilityOption(option);
    // The reference that came with send is dropped at the end, so the handler needs its own.
    // Adding it before the old record goes also keeps the object alive if both are the same.
    send->AddRef();
    if (m_pSend) m_pSend->Release();
    m_pSend = send;
    this->SetCallback(callback);
    switch (processor->GetCsState()) {
      case kCsStateConnecting:
        break;
      // Nothing can be sent yet. The record waits in m_pSend until OnCsStateChanged sees a state
      // that is neither connecting nor idle and calls SendHeld.
      case kCsStateIdle:
        processor->AsynConnect();
        roomLogic->SetRoomState(requiredState);
        started = true;
        break;
      default:
        if (SendHeld(roomLogic)) {
          roomLogic->SetRoomState(requiredState);
          started = true;
        }
        break;
    }
  }
  send->Release();
  if (processor) processor->Release();
  if (roomLogic) roomLogic->Release();
  return started;
}

// Serves both the first send and a resend after a reconnect. Handlers with m_bFillFromRoomState
// set refresh the ability option just before sending, so a record held through a connect does not
// go out with stale values.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
bool CRoomEntryHandlerT<TSend, TReply, TCodec, TCallback, TBase>::SendHeld(ICoreRoomLogic* roomLogic) {
  if (!m_pSend) return false;
  if (m_bFillFromRoomState && roomLogic) this->FillFromRoomState(roomLogic, m_pSend->pAbilityOption);
  return this->SendCmdData(m_pSend, 1);
}

// A fall back to idle counts as a timeout, which lets the outcome code try the next server; a
// failed send is treated the same way. For example, idle while requesting leads to Callback,
// NextServer and a new connect, and once that channel is up m_pSend is sent again.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
void CRoomEntryHandlerT<TSend, TReply, TCodec, TCallback, TBase>::OnCsStateChanged(uint32_t, uint32_t newState) {
  if (newState == kCsStateConnecting) return;
  // Callback can clear the room's current handler, which may be this object, so a reference is
  // held until the last use.
  this->AddRef();
  if (newState == kCsStateIdle) {
    this->Callback(kCsCmdResultTimeout, m_pSend, nullptr);
  } else {
    ICoreRoomLogic* roomLogic = this->AcquireRoomLogic();
    if (!SendHeld(roomLogic)) this->Callback(kCsCmdResultTimeout, m_pSend, nullptr);
    if (roomLogic) roomLogic->Release();
  }
  this->Release();
}

// True means another connect is under way, and the caller must then report nothing. False lets the
// timeout stand as the final result.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
bool CRoomEntryHandlerT<TSend, TReply, TCodec, TCallback, TBase>::NextServer(ICoreRoomLogic* roomLogic) {
  ICoreCsProcessor* next = nullptr;
  if (!roomLogic->ConnectNextServer(&next) || !next) return false;
  // The callback survives this outcome; the request goes out again when
  // the new channel connects.
  this->m_cReusable = 1;
  next->AsynConnect();
  next->Release();
  return true;
}

// Ends a step that failed: no current handler, state 0.
inline void AVGRoomEndStep(ICoreRoomLogic* roomLogic) {
  roomLogic->SetStateHandler(nullptr);
  roomLogic->SetRoomState(kRoomStateIdle);
}

// Takes the step's callback from the handler (the caller releases it).
template <class TJob, class TCallback>
TCallback* AVGRoomTakeCallback(TJob& job) {
  // The extra reference comes before the handler lets go, since the handler's may be the last one.
  // With the handler's pointer cleared, a second outcome finds null and stays silent, so one
  // callback is not reported twice.
  TCallback* callback = job.GetCallback();
  if (callback) callback->AddRef();
  job.SetCallback(nullptr);
  return callback;
}

// --- request handlers ------------------------------------------------------------

// The shared check of both request replies.
template <class TReply>
int32_t AVGRoomRequestReplyResult(tagRoomInfo* info, TReply* reply) {
  if (!reply || !info) return kCsCmdResultFail;
  // Both tests come before any write, so a refused reply leaves the room info as it was. An
  // nResult of 0 with room ID 0 still fails.
  if (reply->nResult != 0 || reply->dwRoomID == 0) return kCsCmdResultFail;
  info->dwRoomID = reply->dwRoomID;
  info->dwRoomWord = reply->dwRoomWord;
  AVGQualityStatistics::GetInstance()->m_dwRoomID = reply->dwRoomID;
  return kCsCmdResultOk;
}

// The shared outcome of both request handlers; `protobuf` picks the log
// line's source and the further values.
template <class THandler, class TReply>
void AVGRoomRequestOutcome(THandler& handler, ICoreRoomLogic* roomLogic, int32_t result, TReply* reply,
                           bool protobuf) {
  int32_t retCode = 1;
  uint32_t roomId = 0;
  bool newRoom = false;
  uint32_t extra = 0;
  // Room state changes only while the request is still pending. An outcome that arrives after the
  // room has moved on leaves that state alone but still uses up the callback below.
  if (roomLogic->GetRoomState() == kRoomStateRequesting) {
    // Returning before the callback is taken keeps it in the handler for the next server's
    // attempt.
    if (result == kCsCmdResultTimeout && handler.NextServer(roomLogic)) return;
    if (result == kCsCmdResultOk && reply) {
      retCode = static_cast<int32_t>(reply->nResult);
      roomId = reply->dwRoomID;
      newRoom = reply->dwExistingRoom == 0;
      extra = reply->dwExtra;
      // The room may drop its reference to the handler here while the handler is still needed
      // below, so the caller must keep it alive.
      roomLogic->SetStateHandler(nullptr);
      roomLogic->SetRoomState(kRoomStateInRoom);
    } else {
      AVGRoomEndStep(roomLogic);
    }
  }
  IAVGRoomRequestCallback* callback = AVGRoomTakeCallback<THandler, IAVGRoomRequestCallback>(handler);
  if (!callback) return;
  AVGRoomLogRequestCallback(protobuf, result, retCode, roomId, newRoom);
  static const std::vector<Cs0x109_0x10A::tagUserEntry> kNoEntries;
  tagAbilityOptionRes* abilityRes = nullptr;
  const std::vector<Cs0x109_0x10A::tagUserEntry>* entries = &kNoEntries;
  // Of the two reply types, this one has ability results and entries. For the other the branch is
  // not compiled, and the empty list stands in.
  if constexpr (std::is_same_v<TReply, Cs0x109_0x10A::tagDataReply>) {
    if (reply && result == kCsCmdResultOk) {
      abilityRes = reply->pAbilityRes.get();
      entries = &reply->entries;
    }
  }
  roomLogic->Request_AsynCallback(callback, result, reply, roomId, newRoom, extra, abilityRes, *entries);
  callback->Release();
}

template <class TCodec>
CRoomRequestHandlerT<TCodec>::CRoomRequestHandlerT() {
  this->m_dwKind = kRoomHandlerRequest;
  this->m_pszLogTag = "CmdCode";
}

// The last argument is ignored. The room must be in the requesting state before the call, or Start
// returns false.
template <class TCodec>
bool CRoomRequestHandlerT<TCodec>::Request(tagRoomInfo* info, tagAVGAbilityOption* option,
                                           IAVGRoomRequestCallback* callback, uint32_t) {
  return this->Start(info, option, callback, kRoomStateRequesting, new Cs0x09_0x0A::tagDataSend());
}

template <class TCodec>
void CRoomRequestHandlerT<TCodec>::HandleReplyData(int32_t& result, Cs0x09_0x0A::tagDataSend*,
                                                   Cs0x09_0x0A::tagDataReply* reply) {
  result = AVGRoomRequestReplyResult(this->GetRoomInfo(), reply);
}

template <class TCodec>
void CRoomRequestHandlerT<TCodec>::Callback(int32_t result, Cs0x09_0x0A::tagDataSend*,
                                            Cs0x09_0x0A::tagDataReply* reply) {
  ICoreRoomLogic* roomLogic = this->AcquireRoomLogic();
  if (!roomLogic) return;
  AVGRoomRequestOutcome(*this, roomLogic, result, reply, false);
  roomLogic->Release();
}

template <class TCodec>
CRoomPBRequestHandlerT<TCodec>::CRoomPBRequestHandlerT() {
  this->m_dwKind = kRoomHandlerRequest;
  this->m_pszLogTag = "CmdCode";
  this->m_bFillFromRoomState = true;
}

template <class TCodec>
bool CRoomPBRequestHandlerT<TCodec>::Request(tagRoomInfo* info, tagAVGAbilityOption* option,
                                             IAVGRoomRequestCallback* callback, uint32_t extra) {
  auto* send = new Cs0x109_0x10A::tagDataSend();
  // Set before Start, which may send the record at once.
  send->dwExtra = extra;
  return this->Start(info, option, callback, kRoomStateRequesting, send);
}

template <class TCodec>
void CRoomPBRequestHandlerT<TCodec>::HandleReplyData(int32_t& result, Cs0x109_0x10A::tagDataSend*,
                                                     Cs0x109_0x10A::tagDataReply* reply) {
  result = AVGRoomRequestReplyResult(this->GetRoomInfo(), reply);
}

template <class TCodec>
void CRoomPBRequestHandlerT<TCodec>::Callback(int32_t result, Cs0x109_0x10A::tagDataSend*,
                                              Cs0x109_0x10A::tagDataReply* reply) {
  ICoreRoomLogic* roomLogic = this->AcquireRoomLogic();
  if (!roomLogic) return;
  AVGRoomRequestOutcome(*this, roomLogic, result, reply, true);
  roomLogic->Release();
}

// --- accept handler ----------------------------------------------------------------

template <class TCodec>
CRoomPBAcceptHandlerT<TCodec>::CRoomPBAcceptHandlerT() {
  this->m_dwKind = kRoomHandlerAccept;
  this->m_pszLogTag = "CmdCode";
  this->m_bFillFromRoomState = true;
}

template <class TCodec>
bool CRoomPBAcceptHandlerT<TCodec>::Accept(tagRoomInfo* info, tagAVGAbilityOption* option,
                                           IAVGRoomAcceptCallback* callback) {
  return this->Start(info, option, callback, kRoomStateAccepting, new Cs0x10D_0x10E::tagDataSend());
}

// Unlike a request, an accept already knows its room, so the reply must name the same one: with
// 500 in the room info, a reply for 501 fails and changes nothing there.
template <class TCodec>
void CRoomPBAcceptHandlerT<TCodec>::HandleReplyData(int32_t& result, Cs0x10D_0x10E::tagDataSend*,
                                                    Cs0x10D_0x10E::tagDataReply* reply) {
  tagRoomInfo* info = this->GetRoomInfo();
  if (!reply || !info || reply->nResult != 0 || reply->dwRoomID != info->dwRoomID) {
    result = kCsCmdResultFail;
    return;
  }
  result = kCsCmdResultOk;
  // The reply's third value is the room tag every later frame carries.
  info->dwRoomWord = reply->dwRoomTag;
  AVGQualityStatistics::GetInstance()->m_dwRoomID = reply->dwRoomID;
}

// Follows the same path as AVGRoomRequestOutcome, with the member list added. A late outcome skips
// the state change but still reports.
template <class TCodec>
void CRoomPBAcceptHandlerT<TCodec>::Callback(int32_t result, Cs0x10D_0x10E::tagDataSend*,
                                             Cs0x10D_0x10E::tagDataReply* reply) {
  ICoreRoomLogic* roomLogic = this->AcquireRoomLogic();
  if (!roomLogic) return;
  int32_t retCode = 1;
  uint32_t roomId = 0;
  uint32_t secondWord = 0;
  bi_array* members = nullptr;
  bool report = true;
  if (roomLogic->GetRoomState() == kRoomStateAccepting) {
    if (result == kCsCmdResultTimeout && this->NextServer(roomLogic)) {
      report = false;
    } else if (result == kCsCmdResultOk && reply) {
      retCode = static_cast<int32_t>(reply->nResult);
      roomId = reply->dwRoomID;
      secondWord = reply->dwRoomTag;
      roomLogic->SetStateHandler(nullptr);
      roomLogic->SetRoomState(kRoomStateInRoom);
      // The order matters: the list fetched next must already hold the members of this reply.
      roomLogic->ResetUserList(reply->members);
      roomLogic->GetUserList(&members);
    } else {
      AVGRoomEndStep(roomLogic);
    }
  }
  if (report) {
    if (IAVGRoomAcceptCallback* callback = AVGRoomTakeCallback<CRoomPBAcceptHandlerT, IAVGRoomAcceptCallback>(*this)) {
      AVGRoomLogAcceptCallback(result, retCode, roomId);
      roomLogic->Accept_AsynCallback(callback, result, reply, roomId, members, secondWord,
                                     reply && result == kCsCmdResultOk ? reply->pAbilityRes.get() : nullptr);
      callback->Release();
    }
  }
  if (members) members->Release();
  roomLogic->Release();
}
