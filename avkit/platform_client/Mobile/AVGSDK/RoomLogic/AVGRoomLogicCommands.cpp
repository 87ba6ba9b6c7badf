// The room logic's commands (through cached jobs), what it remembers for
// a server redirect, and its reliable-UDP, UDT-version and network-type
// settings. The command operations run on the room's task.
#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicLog.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xXX_0xXX.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace avgroomcommands {

// Access-point types and the network types they map to; any other type
// maps to 0.
struct tagApnMapping {
  int32_t nApnType;
  int32_t nNetType;
};
constexpr tagApnMapping kApnMappings[] = {{2, 1}, {3, 10}, {4, 5}, {5, 12}};

int32_t netTypeOf(int32_t apnType) {
  for (const tagApnMapping& mapping : kApnMappings)
    if (mapping.nApnType == apnType) return mapping.nNetType;
  return 0;
}

auto nothingToRemember = [] {};

}  // namespace avgroomcommands

// --- the cached-job road ----------------------------------------------------------------

template <class TJob, class FSend, class FRemember>
bool CAVGRoomLogic::SendThroughJob(TJob*& kept, FSend send, FRemember remember) {
  if (kept) {
    if (kept->IsPending()) return false;
    remember();
    return send(kept);
  }
  auto* job = new TJob();
  job->SetProcessorProxy(m_pProcessorProxy);
  if (!send(job)) {
    job->Release();
    return false;
  }
  remember();
  kept = job;
  return true;
}

template <class TJob>
bool CAVGRoomLogic::RemoveJobCallback(TJob* kept, typename TJob::CallbackType* callback) {
  if (!kept || (callback && callback != kept->GetCallback())) return false;
  // Withdraws a pending command from the processor and forgets the callback.
  kept->Cancel();
  return true;
}

bool CAVGRoomLogic::HasCachedJob(uint16_t subCmd) {
  switch (subCmd) {
    case 0x25: return m_pChangeAVStateJob != nullptr;
    case 0x27: return m_pBanJob != nullptr;
    case 0x2B: return m_pModifyOptionJob != nullptr;
    case 0x71: return m_pModifyGAdminJob != nullptr;
    case 0x6B: return m_pChangeWorkModeJob != nullptr;
    case 0xB9: return m_pAbilityJobB9 != nullptr;
    case 0x1B9: return m_pAbilityJob1B9 != nullptr;
    case 0x13: return m_pRequestViewJob != nullptr;
    case 0x7B: return m_pRequestShareRightJob != nullptr;
    case 0x7D: return m_pReleaseShareRightJob != nullptr;
    case 0x51: return m_pOCReportJob != nullptr;
    default: return false;
  }
}

// --- commands ---------------------------------------------------------------------------

bool CAVGRoomLogic::SendCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (!processor || !send) return false;
  auto* codec = new Cs0xXX_0xXX::CCmdCodec();
  if (processor->SendCsCmd(send, codec, 1, callback)) return true;
  delete codec;
  return false;
}

void CAVGRoomLogic::CancelCsCmd(IAVGCsCmdCallback* callback) {
  if (CScopePtr<ICoreCsProcessor> processor = Processor()) processor->CancelCsCmd(callback);
}

bool CAVGRoomLogic::SendUDTCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  return processor && processor->SendUDTCsCmd(send, nullptr, 1, callback);
}

bool CAVGRoomLogic::SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  return processor && processor->SendScPushReply(push, reply, nullptr);
}

bool CAVGRoomLogic::ChangeAVState(uint32_t state, IAVGChangeAVStateCallback* callback) {
  AVGROOMLOGIC_LOG("ChangeAVState", "CAVGRoomLogic::ChangeAVState %d",
                   static_cast<int>(reinterpret_cast<uintptr_t>(callback)));
  return SendThroughJob(
      m_pChangeAVStateJob, [&](Cs0x25_0x26::CCsCmdJob* job) { return job->ChangeAVState(state, callback); },
      [&] {
        std::lock_guard<std::mutex> lock(m_redirectLock);
        if (callback) callback->AddRef();
        IAVGChangeAVStateCallback* former = m_pAVStateCallback;
        m_pAVStateCallback = callback;
        m_dwAVState = state;
        if (former) former->Release();
      });
}

bool CAVGRoomLogic::ChangeAVState_RemoveCallback(IAVGChangeAVStateCallback* callback) {
  return RemoveJobCallback(m_pChangeAVStateJob, callback);
}

bool CAVGRoomLogic::Ban(uint64_t uin, uint32_t banType, IAVGBanCallback* callback) {
  return SendThroughJob(
      m_pBanJob, [&](Cs0x27_0x28::CCsCmdJob* job) { return job->Ban(uin, banType, callback); },
      avgroomcommands::nothingToRemember);
}

bool CAVGRoomLogic::ModifyOption(uint32_t a, uint32_t b, uint32_t c, IAVGModifyOptionCallback* callback) {
  return SendThroughJob(
      m_pModifyOptionJob, [&](Cs0x2B_0x2C::CCsCmdJob* job) { return job->ModifyOption(a, b, c, callback); },
      avgroomcommands::nothingToRemember);
}

bool CAVGRoomLogic::ModifyOption_RemoveCallback(IAVGModifyOptionCallback* callback) {
  return RemoveJobCallback(m_pModifyOptionJob, callback);
}

bool CAVGRoomLogic::ModifyGAdmin(uint64_t uin, uint32_t value, IAVGModifyGAdminCallback* callback) {
  return SendThroughJob(
      m_pModifyGAdminJob, [&](Cs0x71_0x72::CCsCmdJob* job) { return job->ModifyGAdmin(uin, value, callback); },
      avgroomcommands::nothingToRemember);
}

bool CAVGRoomLogic::ModifyGAdmin_RemoveCallback(IAVGModifyGAdminCallback* callback) {
  return RemoveJobCallback(m_pModifyGAdminJob, callback);
}

bool CAVGRoomLogic::ChangeWorkMode(uint32_t a, uint32_t b, IAVGChangeWorkModeCallback* callback) {
  return SendThroughJob(
      m_pChangeWorkModeJob, [&](Cs0x6B_0x6C::CCsCmdJob* job) { return job->ChangeWorkMode(a, b, callback); },
      avgroomcommands::nothingToRemember);
}

bool CAVGRoomLogic::ChangeWorkMode_RemoveCallback(IAVGChangeWorkModeCallback* callback) {
  return RemoveJobCallback(m_pChangeWorkModeJob, callback);
}

bool CAVGRoomLogic::RequestView(const Cs0x13_0x14::tagViewEntry* views, uint32_t count, uint32_t flags,
                                IAVGRequestViewCallback* callback) {
  return SendThroughJob(
      m_pRequestViewJob,
      [&](Cs0x13_0x14::CCsCmdJob* job) { return job->RequestView(views, count, flags, callback); },
      [&] { SaveRequestViewInfo(views, count, flags, callback); });
}

bool CAVGRoomLogic::RequestView_RemoveCallback(IAVGRequestViewCallback* callback) {
  return RemoveJobCallback(m_pRequestViewJob, callback);
}

void CAVGRoomLogic::SaveRequestViewInfo(const Cs0x13_0x14::tagViewEntry* views, uint32_t count, uint32_t flags,
                                        IAVGRequestViewCallback* callback) {
  AVGROOMLOGIC_LOG("SaveRequestViewInfo", "Room Redirect SaveRequestViewInfo dwFlags[%u] dwCount[%u]",
                   static_cast<unsigned>(flags), static_cast<unsigned>(count));
  std::lock_guard<std::mutex> lock(m_redirectLock);
  tagAVGRequestViewInfo& info = m_requestViews[flags];
  info.callback = callback;
  info.views.clear();
  if (views) info.views.assign(views, views + count);
}

uint32_t CAVGRoomLogic::GetSavedAVState(IAVGChangeAVStateCallback** callback) {
  std::lock_guard<std::mutex> lock(m_redirectLock);
  if (callback) {
    *callback = m_pAVStateCallback;
    if (m_pAVStateCallback) m_pAVStateCallback->AddRef();
  }
  return m_dwAVState;
}

std::map<uint32_t, tagAVGRequestViewInfo> CAVGRoomLogic::GetRequestViewInfo() {
  std::lock_guard<std::mutex> lock(m_redirectLock);
  return m_requestViews;
}

bool CAVGRoomLogic::ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) {
  if (CScopePtr<IAVGRoomSink> sink = RoomSink()) sink->OnChangeAbilityOption(this, option);
  // The kind is chosen once, for the life of the room.
  if (!m_pAbilityJobB9 && !m_pAbilityJob1B9) {
    if (OwnerUsesPB()) {
      m_pAbilityJob1B9 = new Cs0x1B9_0x1BA::CCsCmdJob();
      m_pAbilityJob1B9->SetProcessorProxy(m_pProcessorProxy);
    } else {
      m_pAbilityJobB9 = new Cs0xB9_0xBA::CCsCmdJob();
      m_pAbilityJobB9->SetProcessorProxy(m_pProcessorProxy);
    }
  }
  // The job itself refuses while one of its commands waits.
  return m_pAbilityJob1B9 ? m_pAbilityJob1B9->ChangeAVAbility(option, callback)
                          : m_pAbilityJobB9->ChangeAVAbility(option, callback);
}

bool CAVGRoomLogic::ChangeAVAbility(const tagAVGSpeciVidParam& videoParams) {
  const bool usesPB = OwnerUsesPB() != 0;
  tagAVGAbilityOption* saved = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_redirectLock);
    saved = m_pSavedAbility;
    if (saved) {
      saved->AddRef();
      if (saved->pVidParam) *saved->pVidParam = videoParams;
    }
  }
  bool sent = false;
  if (usesPB && saved) {
    auto* job = new Cs0x1B9_0x1BA::CCsCmdJob();
    job->SetProcessorProxy(m_pProcessorProxy);
    sent = job->ChangeAVAbility(saved, nullptr);
    AVGROOMLOGIC_LOG("ChangeAVAbility", sent ? "Request Start" : "Request Error");
    // Each sent job is kept until its outcome came; those done are let go.
    std::vector<Cs0x1B9_0x1BA::CCsCmdJob*> done;
    {
      std::lock_guard<std::mutex> lock(m_redirectLock);
      auto& kept = m_videoAbilityJobs;
      for (auto it = kept.begin(); it != kept.end();) {
        if ((*it)->IsPending()) {
          ++it;
        } else {
          done.push_back(*it);
          it = kept.erase(it);
        }
      }
      if (sent) kept.push_back(job);
    }
    for (Cs0x1B9_0x1BA::CCsCmdJob* finished : done) finished->Release();
    if (!sent) job->Release();
  }
  if (saved) saved->Release();
  return sent;
}

bool CAVGRoomLogic::RequestShareRight(uint32_t value, IAVGRequestShareRightCallback* callback) {
  const bool sent = SendThroughJob(
      m_pRequestShareRightJob,
      [&](Cs0x7B_0x7C::CCsCmdJob* job) { return job->RequestShareRight(value, callback); },
      avgroomcommands::nothingToRemember);
  if (sent) m_cShareRight = 1;
  return sent;
}

bool CAVGRoomLogic::RequestShareRight_RemoveCallback(IAVGRequestShareRightCallback* callback) {
  return RemoveJobCallback(m_pRequestShareRightJob, callback);
}

bool CAVGRoomLogic::ReleaseShareRight(uint32_t value, IAVGReleaseShareRightCallback* callback) {
  const bool sent = SendThroughJob(
      m_pReleaseShareRightJob,
      [&](Cs0x7D_0x7E::CCsCmdJob* job) { return job->ReleaseShareRight(value, callback); },
      avgroomcommands::nothingToRemember);
  if (sent) m_cShareRight = 0;
  return sent;
}

bool CAVGRoomLogic::ReleaseShareRight_RemoveCallback(IAVGReleaseShareRightCallback* callback) {
  return RemoveJobCallback(m_pReleaseShareRightJob, callback);
}

void CAVGRoomLogic::SendOCReport(uint8_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                                 uint16_t selfPort) {
  SendThroughJob(
      m_pOCReportJob,
      [&](Cs0x51_0x52::CCsCmdJob* job) { return job->Send(result, ocIp, ocPort, selfIp, selfPort); },
      avgroomcommands::nothingToRemember);
}

bool CAVGRoomLogic::MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                               IAVMicGetDataCallback* callback) {
  m_pMicDataMgr->SetCsProcessor(m_pProcessorProxy);
  return m_pMicDataMgr->MicGetData(a, b, c, d, e, callback);
}

bool CAVGRoomLogic::MicSetData(int32_t micValue, const uint8_t (&data)[32], IAVMicChangeDataCallback* callback) {
  m_pMicDataMgr->SetCsProcessor(m_pProcessorProxy);
  return m_pMicDataMgr->MicChangeData(micValue, data, callback);
}

bool CAVGRoomLogic::SendEmbedCmd(int32_t subCmd, const uint8_t* bytes, uint32_t length,
                                 IAVEmbedCmdCallback* callback) {
  m_embedCmdHandler.SetCsProcessor(m_pProcessorProxy);
  CBIBuffer body;
  body.SetData(bytes, length);
  return m_embedCmdHandler.SendSubCmd(static_cast<uint16_t>(subCmd), body, callback);
}

bool CAVGRoomLogic::GetEmbedCmdSender(IEmbedSubCmdSender** out) {
  if (!out) return false;
  *out = &m_embedCmdHandler;
  return true;
}

// --- settings ---------------------------------------------------------------------------

int32_t CAVGRoomLogic::SetUDTLimits(const tagAVGUDTLimits* limits) {
  if (!limits) return 1;
  std::lock_guard<std::mutex> lock(m_redirectLock);
  if (!m_pUDTLimits) m_pUDTLimits = new tagAVGUDTLimits();
  *m_pUDTLimits = *limits;
  return 1;
}

bool CAVGRoomLogic::FillUDTLimit(tagAVGAbilityOption* option) {
  if (!option) return false;
  tagAVGUDTLimits limits;
  {
    std::lock_guard<std::mutex> lock(m_redirectLock);
    if (!m_pUDTLimits) return false;
    limits = *m_pUDTLimits;
  }
  if (!option->pUDTParam) option->pUDTParam = std::make_unique<tagAVGSpeciUDTParam>();
  tagAVGSpeciUDTParam& udt = *option->pUDTParam;
  udt.dwSendq = limits.dwSendq;
  udt.dwMinResend = limits.dwMinResend;
  udt.dwMaxResend = limits.dwMaxResend;
  udt.dwRtt = limits.dwRtt;
  udt.dwReget1 = limits.dwReget1;
  udt.dwReget2 = limits.dwReget2;
  udt.dwTimeout = limits.dwTimeout;
  udt.dwRecvq = limits.dwRecvq;
  udt.dwFlag = limits.dwFlag;
  udt.dwResendCnt = limits.dwResendCnt;
  udt.dwTimerResendCnt = limits.dwTimerResendCnt;
  udt.dwSwitch = 1;
  AVGROOMLOGIC_LOG("FillUDTLimit",
                   "FillUDTSpeciLimit Sendq:%d MinResend:%d MaxResend:%d Rtt:%d Reget1:%d Reget2:%d Timeout:%d "
                   "Recvq:%d Flag:%d ResendCnt:%d TimerResendCnt:%d",
                   static_cast<int>(udt.dwSendq), static_cast<int>(udt.dwMinResend),
                   static_cast<int>(udt.dwMaxResend), static_cast<int>(udt.dwRtt), static_cast<int>(udt.dwReget1),
                   static_cast<int>(udt.dwReget2), static_cast<int>(udt.dwTimeout), static_cast<int>(udt.dwRecvq),
                   static_cast<int>(udt.dwFlag), static_cast<int>(udt.dwResendCnt),
                   static_cast<int>(udt.dwTimerResendCnt));
  return true;
}

void CAVGRoomLogic::SetUDTVersion(int32_t version) {
  m_nUDTVersion = version;
  if (CScopePtr<ICoreCsProcessor> processor = Processor()) processor->SetUDTV2(version > 0 ? 1 : 0);
}

bool CAVGRoomLogic::ClearRecvChn(uint64_t uin, bool clearAll) {
  CScopePtr<ICoreCsProcessor> processor = Processor();
  return processor && processor->ClearRecvChn(uin, clearAll);
}

void CAVGRoomLogic::SetApnType(int32_t type) {
  const int32_t netType = avgroomcommands::netTypeOf(type);
  AVGROOMLOGIC_LOG("SetApnType", "SetNetType: avgNettype = %d", netType);
  CNetTrafficStatistics::Instance()->SetNetType(netType);
}
