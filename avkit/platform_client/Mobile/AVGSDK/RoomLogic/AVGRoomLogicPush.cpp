// The room logic's push handling: which pushes the room state lets in, the
// family each one goes to, the events they raise and their replies.
#include <cinttypes>
#include <cstdint>
#include <mutex>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicLog.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicRecords.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x1B_0x1C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x31F_0x320.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

namespace avgroompush {

// Push sub-commands the room handles itself.
constexpr uint16_t kMemberChanges = 0x19;
constexpr uint16_t kQosParams = 0x1B;
constexpr uint16_t kMergePart = 0x23;
constexpr uint16_t kBanNotice = 0x29;
constexpr uint16_t kNetState = 0x2D;
constexpr uint16_t kVideoState = 0x4F;
constexpr uint16_t kSecuritySet = 0x60;
constexpr uint16_t kKickOut = 0x62;
constexpr uint16_t kEmbedCmd = 0x64;
constexpr uint16_t kOCNotice = 0x6D;
constexpr uint16_t kMicData = 0x79;
constexpr uint16_t kSelfAudioSelected = 0x7F;
// Protobuf pushes.
constexpr uint32_t kPBQosPush = 0x11B;
constexpr uint32_t kPBIpRedirect = 0x31F;
// OC notice operations.
constexpr int32_t kOCStop = 0;
constexpr int32_t kOCStart = 1;
constexpr int kDetailLevel = 5;

template <class T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace avgroompush

#define AVGROOMPUSH_DETAIL_LOG(function, ...)                                                         \
  LogWriter::Print(LogWriter::Instance(), avgroompush::kDetailLevel, avgroomlogic::kLogModule,      \
                   avgroomlogic::kLogSource, __LINE__, function, __VA_ARGS__)

// --- the holders ---------------------------------------------------------------------

void CAVGRoomLogic::CreatePushSinks() {
  m_pMergeSink = new Sc0x23_0x24::CMergePacketSink<CAVGRoomLogic>(this);
  m_pMergeSink->Hook_OnNotify(&CAVGRoomLogic::Merge_OnNotify);
  m_pNetStateSink = new Sc0x2D_0x2E::CUserNetStateSink<CAVGRoomLogic>(this);
  m_pNetStateSink->Hook_OnNotify(&CAVGRoomLogic::UserNetState_OnNotify);
  m_pVideoStateSink = new Sc0x4F_0x50::CUserVideoStateSink<CAVGRoomLogic>(this);
  m_pVideoStateSink->Hook_OnNotify(&CAVGRoomLogic::UserVideoState_OnNotify);
  m_pKickOutSink = new Sc0x62_0x63::CServerKickOutSink<CAVGRoomLogic>(this);
  m_pKickOutSink->Hook_OnNotify(&CAVGRoomLogic::ServerKickOut_OnNotify);
  m_pBanSink = new CBanSink<CAVGRoomLogic>(this);
  m_pBanSink->Hook_OnNotify(&CAVGRoomLogic::Ban_OnNotify);
  m_pSecuritySink = new Sc0x60_0x61::CGroupVideoSecuritySetNotifySink<CAVGRoomLogic>(this);
  m_pSecuritySink->Hook_OnNotify(&CAVGRoomLogic::GroupVideoSecuritySet_OnNotify);
  m_pOCNotifySink = new Sc0x6D_0x6E::COCNotifySink<CAVGRoomLogic>(this);
  m_pOCNotifySink->Hook_OnOCNotify(&CAVGRoomLogic::OC_OnOCNotify);
}

void CAVGRoomLogic::ReleasePushHandlers() {
  avgroompush::release(m_pOCNotifyHandler);
  avgroompush::release(m_pKickOutHandler);
  avgroompush::release(m_pSecurityHandler);
  avgroompush::release(m_pNetStateHandler);
  avgroompush::release(m_pBanPushJob);
  avgroompush::release(m_pMergeHandler);
  // A holder's host is cleared before it goes, so a late event finds
  // nobody.
  m_pOCNotifySink->ClearHost();
  m_pSecuritySink->ClearHost();
  m_pBanSink->ClearHost();
  m_pKickOutSink->ClearHost();
  m_pVideoStateSink->ClearHost();
  m_pNetStateSink->ClearHost();
  m_pMergeSink->ClearHost();
  avgroompush::release(m_pOCNotifySink);
  avgroompush::release(m_pSecuritySink);
  avgroompush::release(m_pBanSink);
  avgroompush::release(m_pKickOutSink);
  avgroompush::release(m_pVideoStateSink);
  avgroompush::release(m_pNetStateSink);
  avgroompush::release(m_pMergeSink);
}

// --- admission -----------------------------------------------------------------------

void CAVGRoomLogic::CsSink_OnRecvScPush(tagScPushPacketRecv* push) {
  if (!push) return;
  xp_asyn_call<tag_ac_CAVGRoomLogicOnRecvScPush>(GetWorkTask(), this, "OnRecvScPush", CScopePtr<CAVGRoomLogic>(this),
                                                 ProcessorGeneration(), CScopePtr<tagScPushPacketRecv>(push));
}

void CAVGRoomLogic::RecvScPushBody(CScopePtr<CAVGRoomLogic>, uint32_t generation,
                                   CScopePtr<tagScPushPacketRecv> push) {
  // A push of a processor that has since been replaced is dropped.
  if (generation != ProcessorGeneration()) return;
  DispatchScPush(push.get());
}

void CAVGRoomLogic::CsSink_OnRecvScPBPush(tagPBCmdPacket* packet) {
  if (!packet) return;
  xp_asyn_call<tag_ac_CAVGRoomLogicOnRecvScPBPush>(GetWorkTask(), this, "OnRecvScPBPush",
                                                   CScopePtr<CAVGRoomLogic>(this), ProcessorGeneration(),
                                                   CScopePtr<tagPBCmdPacket>(packet));
}

void CAVGRoomLogic::RecvScPBPushBody(CScopePtr<CAVGRoomLogic>, uint32_t generation,
                                     CScopePtr<tagPBCmdPacket> packet) {
  if (generation != ProcessorGeneration()) return;
  DispatchScPBPush(packet.get());
}

void CAVGRoomLogic::DispatchScPush(tagScPushPacketRecv* push) {
  namespace p = avgroompush;
  if (!push) return;
  const uint32_t state = GetRoomState();
  // While accepting only the parts of a multi-part push are let in; their
  // whole frame comes through admission again once it is put together.
  const bool admitted = state == kRoomStateInRoom || (state == kRoomStateAccepting && push->wSubCmd == p::kMergePart);
  if (!admitted) {
    AVGROOMLOGIC_LOG("CsSink_OnRecvScPush", "ignore sc push:0x%x room state:%d", static_cast<unsigned>(push->wSubCmd),
                     static_cast<int>(state));
    return;
  }
  switch (push->wSubCmd) {
    case p::kMemberChanges:
      m_pUserInfoMgr->OnRecvScPush(push);
      break;
    case p::kQosParams:
      HandleQosParamPush(push);
      break;
    case p::kNetState:
      AVGObtainPushHandler(m_pNetStateHandler, m_pProcessorProxy, m_pNetStateSink)->OnRecvScPush(push);
      break;
    case p::kKickOut:
      AVGObtainPushHandler(m_pKickOutHandler, m_pProcessorProxy, m_pKickOutSink)->OnRecvScPush(push);
      break;
    case p::kEmbedCmd:
      m_embedCmdHandler.OnRecvEmbedPush(push);
      break;
    case p::kVideoState: {
      // A job of its own for every push.
      Sc0x4F_0x50::CScPushJob* job = nullptr;
      AVGObtainPushHandler(job, m_pProcessorProxy, m_pVideoStateSink)->OnRecvScPush(push);
      job->Release();
      break;
    }
    case p::kOCNotice:
      AVGObtainPushHandler(m_pOCNotifyHandler, m_pProcessorProxy, m_pOCNotifySink)->OnRecvScPush(push);
      break;
    case p::kMicData:
      m_pMicDataMgr->PushJob()->OnRecvScPush(push);
      break;
    case p::kSelfAudioSelected:
      // Reported by the next hello tick; no reply.
      m_cSelfAudioPending = 1;
      break;
    case p::kMergePart:
      // Its handler works on this task; the joined frame comes back
      // through Merge_OnNotify.
      AVGObtainPushHandler(m_pMergeHandler, m_pProcessorProxy, m_pMergeSink)->OnRecvScPush(push);
      break;
    case p::kBanNotice:
      AVGObtainPushHandler(m_pBanPushJob, m_pProcessorProxy, m_pBanSink)->OnRecvScPush(push);
      break;
    case p::kSecuritySet:
      AVGObtainPushHandler(m_pSecurityHandler, m_pProcessorProxy, m_pSecuritySink)->OnRecvScPush(push);
      break;
    default: {
      AVGROOMLOGIC_LOG("CsSink_OnRecvScPush", "RecvScPush. subcmd=%d, u64uin=%lld.", static_cast<int>(push->wSubCmd),
                       static_cast<long long>(push->u64Uin));
      if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnRecvOtherScPush(this, push);
      break;
    }
  }
}

void CAVGRoomLogic::HandleQosParamPush(tagScPushPacketRecv* push) {
  Sc0x1B_0x1C::CCmdCodec codec;
  Sc0x1B_0x1C::tagDataRecv* record = nullptr;
  if (!codec.Decode(push->bufBody.GetBuf(), push->bufBody.GetSize(), &record, nullptr) || !record) {
    if (record) record->Release();
    return;
  }
  record->cChannelMark = push->cChannelMark;
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnRecv0x1BScPush(this, record->pAbilityOption);
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (const tagAVGAbilityOption* option = record->pAbilityOption) {
    tagUDTSendParams send;
    tagUDTRecvParams recv;
    if (AVGReadUDTParamBlock(option->bufUDTParam.GetBuf(), option->bufUDTParam.GetSize(), &send, &recv))
      AVGApplyUDTParams(processor.get(), GetUDTVersion(), send, recv);
  }
  auto* reply = new Sc0x1B_0x1C::tagDataReply();
  reply->nResult = 1;
  reply->dwReplyValue = 0;
  if (processor) processor->SendScPushReply(push, reply, &codec);
  reply->Release();
  record->Release();
}

void CAVGRoomLogic::DispatchScPBPush(tagPBCmdPacket* packet) {
  namespace p = avgroompush;
  if (!packet || GetRoomState() != kRoomStateInRoom) return;
  if (packet->dwSubCmd == p::kPBIpRedirect) HandleIpRedirectPush(packet);
  else if (packet->dwSubCmd == p::kPBQosPush) HandleQosPBPush(packet);
}

void CAVGRoomLogic::HandleIpRedirectPush(tagPBCmdPacket* packet) {
  AVGROOMLOGIC_LOG("CsSink_OnRecvScPBPush", "recv Sc0x31F_0x320 ipredirect cmd[%d] seq[%d] this[%d]",
                   static_cast<int>(avgroompush::kPBIpRedirect), static_cast<int>(packet->dwSeq),
                   static_cast<int>(reinterpret_cast<uintptr_t>(this)));
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (!sink) return;
  Sc0x31F_0x320::CCmdCodec codec;
  Sc0x31F_0x320::tagDataRecv* record = nullptr;
  if (!codec.Decode(packet->bufBody.GetBuf(), packet->bufBody.GetSize(), &record, nullptr) || !record) {
    if (record) record->Release();
    return;
  }
  record->cChannelMark = packet->cChannelMark;
  tag_bi_buf data;
  data.SetBuf(record->bufRedirect.GetNativeBuf(), record->bufRedirect.GetSize());
  sink->OnRecvIpRedirectScPush(this, &data, record->dwRedirect, 0);
  auto* reply = new Sc0x31F_0x320::tagDataReply();
  reply->nResult = 1;
  if (CScopePtr<ICoreCsProcessor> processor = Processor()) processor->SendPBScPushReply(packet, reply, &codec);
  reply->Release();
  record->Release();
}

// The protobuf QoS push (ability selection): decoded and answered; its
// reliable-UDP parameters, when it enables them, reach the processor.
void CAVGRoomLogic::HandleQosPBPush(tagPBCmdPacket* packet) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  Sc0x11B_0x11C::tagDataRecv* record = nullptr;
  if (!Sc0x11B_0x11C::HandlePush(processor.get(), packet, &record) || !record) return;
  record->cChannelMark = packet->cChannelMark;
  if (CScopePtr<IAVGRoomSink> sink = RoomSink())
    sink->OnRecvQosPush(this, record->pAudioControl.get(), record->pVideoControl.get());
  if (record->pUDTParam) {
    tagUDTSendParams send;
    tagUDTRecvParams recv;
    uint32_t timeline = 1500;
    {
      std::lock_guard<std::mutex> lock(m_redirectLock);
      if (m_pUDTLimits) timeline = m_pUDTLimits->dwTimeline;
    }
    if (AVGUDTParamsFromQosPush(*record->pUDTParam, timeline, &send, &recv))
      AVGApplyUDTParams(processor.get(), GetUDTVersion(), send, recv);
  }
  record->Release();
}

// --- the families' events --------------------------------------------------------------

void CAVGRoomLogic::Merge_OnNotify(const uint8_t* bytes, uint32_t length) {
  if (CScopePtr<ICoreCsProcessor> processor = Processor()) processor->RecvMergedPacket(bytes, length);
}

void CAVGRoomLogic::UserNetState_OnNotify(bi_array* states) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUserNetStateNotify(this, states);
}

void CAVGRoomLogic::UserVideoState_OnNotify(Sc0x4F_0x50::tagDataRecv* states) {
  if (!states) return;
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnUsertVideoStateChanged(this, states);
}

void CAVGRoomLogic::Ban_OnNotify(Sc0x29_0x2A::tagBanRecord* notice) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnBanNotify(this, notice);
}

void CAVGRoomLogic::ServerKickOut_OnNotify(uint8_t clientType) {
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (!sink) return;
  AVGROOMPUSH_DETAIL_LOG("ServerKickOut_OnNotify", "CAVGRoomLogic::OnServerKickOutNotify(cClientType=%u)",
                         static_cast<unsigned>(clientType));
  // The owner decides what a kick-out means for the room.
  sink->OnServerKickOut(this, clientType);
}

void CAVGRoomLogic::GroupVideoSecuritySet_OnNotify(uint8_t value) {
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (!sink) return;
  AVGROOMPUSH_DETAIL_LOG("GroupVideoSecuritySet_OnNotify", "CAVGRoomLogic::GroupVideoSecuritySet_OnNotify");
  sink->OnGroupVideoSecuritySet(this, value);
}

void CAVGRoomLogic::OC_OnOCNotify(int32_t operation, uint32_t ip, uint16_t port) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (operation == avgroompush::kOCStop) {
    if (processor) processor->StopOCRecv();
  } else if (operation == avgroompush::kOCStart) {
    if (processor) processor->AsynStartOCRecv(ip, port);
  } else {
    AVGROOMLOGIC_LOG("OC_OnOCNotify", "OC_OnOCNotify Wrong Oper[%d]", static_cast<int>(operation));
  }
  // The hello copies it into the quality block.
  m_dwLastOCOperation = static_cast<uint32_t>(operation);
}

// --- the processor, for the redirect and the merged frames --------------------------------

bool CAVGRoomLogic::GetCsProcessor(ICoreCsProcessor** out) {
  if (!out) return false;
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (!processor) return false;
  processor->AddRef();
  *out = processor.get();
  return true;
}

void CAVGRoomLogic::StopFetchAllTimer() { m_pUserInfoMgr->KillFetchAllTimer(); }

void CAVGRoomLogic::SetUDTMode(uint32_t mode) {
  if (CScopePtr<ICoreCsProcessor> processor = Processor()) processor->SetUDTMode(mode);
}
