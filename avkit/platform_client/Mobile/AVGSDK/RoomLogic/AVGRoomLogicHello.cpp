// The room logic's hello cycle and timers, the break-up check, the media
// it sends and receives, and its figures.
#include <cstdio>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicLog.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicRecords.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace avgroomhello {

// ceiling(value x scale / interval), 0 for an empty interval.
uint32_t ceilRate(uint32_t value, uint32_t scale, uint32_t interval) {
  if (interval == 0) return 0;
  return static_cast<uint32_t>((uint64_t{value} * scale + interval - 1) / interval);
}

// kbit/s of a byte statistic over its last window.
uint32_t kbitRate(CIntervalStat* stat) { return stat ? stat->GetByteRate(8) / 1000 : 0; }

// A fresh hello job of either kind, holding the processor proxy.
template <class TJob>
IHelloJob* newHelloJob(CRefObjectProxy<IAVGCsProcessor>* proxy) {
  auto* job = new TJob();
  job->SetProcessorProxy(proxy);
  return job;
}

}  // namespace avgroomhello

// --- the hello cycle -------------------------------------------------------------------

void CAVGRoomLogic::AsynStartHello() {
  xp_asyn_call<tag_ac_CAVGRoomLogicAsynStartHello>(GetWorkTask(), this, "AsynStartHello",
                                                   CScopePtr<CAVGRoomLogic>(this));
}

void CAVGRoomLogic::StartHelloBody(CScopePtr<CAVGRoomLogic>) {
  IHelloJob* job = OwnerUsesPB() ? avgroomhello::newHelloJob<Cs0x115_0x116::CCsCmdJob>(m_pProcessorProxy)
                                 : avgroomhello::newHelloJob<Cs0x15_0x16::CCsCmdJob>(m_pProcessorProxy);
  IHelloJob* former = nullptr;
  if (RoomSink() && job->SetHelloInfo(m_pHelloInfo)) {
    std::lock_guard<std::mutex> lock(m_helloLock);
    former = m_pHelloJob;
    m_pHelloJob = job;
    job = nullptr;
  }
  if (former) former->Release();
  if (job) job->Release();
  SetTimer(kRoomHelloPeriodMs, kRoomTimerHello);
  SetTimer(kRoomTrafficPeriodMs, kRoomTimerTraffic);
}

IHelloJob* CAVGRoomLogic::GetHelloJob() {
  std::lock_guard<std::mutex> lock(m_helloLock);
  return m_pHelloJob;
}

void CAVGRoomLogic::OnTimer(uint32_t timerId) {
  m_media.RollSendWindows();
  if (timerId == kRoomTimerTraffic) TrafficTick();
  else if (timerId == kRoomTimerHello) HelloTick();
}

void CAVGRoomLogic::TrafficTick() {
  const std::string line = m_media.TakeTrafficLine();
  if (!line.empty()) AVGROOMLOGIC_LOG("OnTimer", "AVDATA in 10 secs. %s.", line.c_str());
}

void CAVGRoomLogic::HelloTick() {
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (GetRoomState() != kRoomStateInRoom || !sink || !m_pHelloInfo) return;

  const uint8_t selected = m_cSelfAudioPending.exchange(0);
  if (m_cLocalAudio.load() && selected != m_cSelfAudioReported.load()) {
    m_cSelfAudioReported = selected;
    sink->OnSelfAudioBeSelected(this, selected != 0);
  }

  // The reliable-UDP figures: loss rate (0.01 %), expected, received, loss
  // mode, of the sender and of the receiver.
  CScopePtr<ICoreCsProcessor> processor = Processor();
  uint32_t send[4] = {0, 0, 0, 0};
  uint32_t recv[4] = {0, 0, 0, 0};
  const bool hasSend = processor && processor->HasUDTSend();
  const bool hasRecv = processor && processor->HasUDTRecv();
  if (hasSend) processor->GetUDTSendStat(&send[0], &send[1], &send[2], &send[3]);
  if (hasRecv) processor->GetUDTRecvStat(&recv[0], &recv[1], &recv[2], &recv[3]);
  const uint8_t ocState = processor ? processor->GetOCState() : 0;
  uint32_t lastRtt = 0;
  {
    std::lock_guard<std::mutex> lock(m_qualityLock);
    m_quality.cUDTSendPresent = hasSend ? 1 : 0;
    m_quality.cUDTRecvPresent = hasRecv ? 1 : 0;
    if (hasSend) {
      m_quality.wUDTSendLossRate = static_cast<uint16_t>(send[0]);
      m_quality.wUDTSendLossMode = static_cast<uint16_t>(send[3]);
    }
    if (hasRecv) {
      m_quality.wUDTRecvLossRate = static_cast<uint16_t>(recv[0]);
      m_quality.wUDTRecvLossMode = static_cast<uint16_t>(recv[3]);
    }
    lastRtt = m_quality.dwRtt;
  }

  IHelloJob* job = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_helloLock);
    job = m_pHelloJob;
    if (job) job->AddRef();
  }
  tagHelloSend* hello = nullptr;
  const uint32_t now = AVGRoomTickNow();
  if (job && job->CreateSendData(&hello) && hello) {
    sink->OnHelloBegin(this, hello);
    CHelloInfo& info = *m_pHelloInfo;
    hello->dwPeriodStartTick = info.dwPeriodStartTick;
    hello->dwSendTick = now;
    hello->dwPrevClientClock = info.dwPrevClientClock;
    if (info.dwPrevClientClock == 0 || info.dwPrevClientClock >= hello->dwClientClock)
      hello->dwPrevClientClock = hello->dwClientClock - (now - hello->dwPeriodStartTick) / 1000;
    hello->dwExpected = info.GetExpected();
    hello->dwRecvPackets = info.dwRecvPackets;
    hello->dwRecvBytes = info.dwRecvBytes;
    hello->dwLastRtt = lastRtt;
    hello->wLossFigure = static_cast<uint16_t>(info.pLossGaps->GetAverageSize(100));
    hello->dwStat[1] = send[1];
    hello->dwStat[2] = send[2];
    hello->dwStat[3] = send[0];
    hello->dwStat[4] = recv[1];
    hello->dwStat[5] = recv[2];
    hello->dwStat[6] = recv[0];
    uint32_t ocPackets = 0;
    uint32_t channelPackets = 0;
    m_media.TakePathCounters(&ocPackets, &channelPackets);
    {
      std::lock_guard<std::mutex> lock(m_qualityLock);
      m_quality.wDownlinkLoss =
          hello->dwExpected
              ? static_cast<uint16_t>(10000 - uint64_t{hello->dwRecvPackets} * 10000 / hello->dwExpected)
              : 0;
      m_quality.wGapFigure = hello->wLossFigure;
      m_quality.cOCState = ocState;
      m_quality.dwOCPackets = ocPackets;
      m_quality.dwChannelPackets = channelPackets;
      m_quality.dwLastOCOperation = m_dwLastOCOperation;
    }
    hello->dwVideoRecvRate = avgroomhello::kbitRate(info.pSample2.get());
    hello->dwAudioRecvRate = avgroomhello::kbitRate(info.pSample3.get());
    job->CompleteHello(hello, info);
    {
      // Media threads add to the send figures; the send starts a new period.
      std::lock_guard<std::mutex> lock(m_helloLock);
      hello->dwSentPackets = info.dwSentPackets;
      hello->dwSentBytes = info.dwSentBytes;
      job->SendHello(hello, m_pHelloCallback);
    }
    StoreHelloStat(*hello);
    AVGROOMLOGIC_LOG("OnTimer", "After Send Hello cs park 0x(%x)",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  }

  const int32_t apType = CNetTrafficStatistics::Instance()->GetApType();
  if (apType != m_nApType) {
    AVGROOMLOGIC_LOG("OnTimer", "m_nApType: %d, nApType: %d", m_nApType, apType);
    m_nApType = apType;
    auto* option = new tagAVGAbilityOption();
    const uint32_t version = AVGAPI_GetEnvVer();
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", static_cast<int>((version >> 16) & 0xFF),
                  static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF));
    option->general.strClientVersion.SetStr(text);
    ChangeAVAbility(option, nullptr);
    option->Release();
  }

  // The silence is measured at the check itself: the answer to the hello
  // just sent (or any packet) may be decoded on the processor's thread
  // while this tick runs, stamping a time later than the tick's start.
  // The stamp is read before the clock, so the clock is never behind it;
  // a stamp ahead of the clock would still be no silence, not a wrap to
  // some 49 days of it.
  const uint32_t timeout = m_dwBreakupTimeoutMs.load();
  if (timeout != 0) {
    const uint32_t lastHeard = m_pRoomInfo->dwLastActiveTick.load();
    const int32_t silence = static_cast<int32_t>(AVGRoomTickNow() - lastHeard);
    if (silence > 0 && static_cast<uint32_t>(silence) > timeout) sink->OnConnectBreakup(this);
  }

  if (hello) hello->Release();
  if (job) job->Release();
}

void CAVGRoomLogic::StoreHelloStat(const tagHelloSend& hello) {
  std::lock_guard<std::mutex> lock(m_qualityLock);
  tagAVGRoomHelloStat& stat = m_helloStat;
  stat.dwPeriodStartTick = hello.dwPeriodStartTick;
  stat.dwSendTick = hello.dwSendTick;
  stat.dwSentBytes256 = (hello.dwSentBytes >> 8) & 0x1FFFFF;
  stat.dwSentPackets2 = hello.dwSentPackets / 2;
  stat.wUplinkLoss = m_quality.wUplinkLoss;
  stat.wReplyValue = m_quality.wReplyValue;
  stat.dwRecvBytes = hello.dwRecvBytes;
  stat.dwRecvPackets2 = hello.dwRecvPackets / 2;
  stat.wDownlinkLoss = m_quality.wDownlinkLoss;
  stat.wGapFigure = m_quality.wGapFigure;
  stat.wHelloValue1 = m_quality.wHelloValue1;
  stat.wHelloValue2 = m_quality.wHelloValue2;
  stat.dwRtt = m_quality.dwRtt;
  // The hello record carries no per-member report lists yet.
  stat.pListA = nullptr;
  stat.dwListACount = 0;
  stat.pListB = nullptr;
  stat.dwListBCount = 0;
}

void CAVGRoomLogic::Hello_OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply) {
  xp_asyn_call<tag_ac_CAVGRoomLogicHello_OnCallback>(GetWorkTask(), this, "Hello_OnCallback",
                                                     CScopePtr<CAVGRoomLogic>(this), result,
                                                     CScopePtr<tagHelloSend>(send), CScopePtr<tagHelloReply>(reply));
}

std::vector<tagAVGMemberMedia> CAVGRoomLogic::MemberMedia() {
  std::vector<tagAVGMemberMedia> members;
  bi_array* list = nullptr;
  if (!m_pUserInfoMgr->GetUserList(&list)) return members;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    bi_object* object = nullptr;
    if (!list->GetObject(i, &object)) continue;
    if (auto* user = dynamic_cast<tagAVGUserInfo*>(object))
      members.push_back(tagAVGMemberMedia{user->u64Uin, user->HasAudio(), user->HasVideo()});
    object->Release();
  }
  list->Release();
  return members;
}

void CAVGRoomLogic::HelloReplyBody(CScopePtr<CAVGRoomLogic>, int32_t result, CScopePtr<tagHelloSend> send,
                                   CScopePtr<tagHelloReply> reply) {
  m_media.SampleHelloEnd(m_cLocalAudio.load() != 0, m_cRemoteAudio.load() != 0, MemberMedia(), AVGAPI_GetEnvUin(),
                         reply ? &reply->wUplinkLoss : nullptr);
  uint32_t rtt = 0;
  {
    std::lock_guard<std::mutex> lock(m_qualityLock);
    if (send) {
      rtt = AVGRoomTickNow() - send->dwSendTick;
      const uint32_t interval = send->dwSendTick - send->dwPeriodStartTick;
      m_quality.dwSendRate = avgroomhello::ceilRate(send->dwSentBytes, 8, interval);
      m_quality.dwSendPacketRate = avgroomhello::ceilRate(send->dwSentPackets, 1000, interval);
      m_quality.dwRecvRate = avgroomhello::ceilRate(send->dwRecvBytes, 8, interval);
      m_quality.dwRecvPacketRate = avgroomhello::ceilRate(send->dwRecvPackets, 1000, interval);
      m_quality.dwRtt = rtt;
      m_quality.wHelloValue1 = send->wCpuUsage;
      m_quality.wHelloValue2 = send->wTotalCpuUsage;
    } else {
      rtt = m_quality.dwRtt;
    }
  }
  if (send) m_media.AddRtt(rtt);
  if (!reply) return;
  {
    std::lock_guard<std::mutex> lock(m_qualityLock);
    m_quality.wUplinkLoss = reply->wUplinkLoss;
    m_quality.wReplyValue = reply->wWord4;
  }
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (processor) processor->UpdateRTT(rtt);
  CScopePtr<IAVGRoomSink> sink = RoomSink();
  if (result == kCsCmdResultOk) {
    if (reply->bufKey.GetSize() > 0) {
      // The coders read the key on the processors' thread: it changes there.
      xp_asyn_call<tag_ac_CAVGRoomLogicReplaceKey>(
          m_pNetworkTaskHelp->GetTask(), this, "ReplaceKey", CScopePtr<CAVGRoomLogic>(this),
          std::string(reinterpret_cast<const char*>(reply->bufKey.GetBuf()), reply->bufKey.GetSize()));
    }
    uint32_t loss = reply->wUplinkLoss;
    if (processor && processor->HasUDTSend()) {
      uint32_t expected = 0, received = 0, mode = 0;
      processor->GetUDTSendStat(&loss, &expected, &received, &mode);
    }
    if (sink) sink->OnHelloEnd(this, rtt, loss);
  }
  const int32_t code = static_cast<int32_t>(reply->nResult);
  if (AVGIsRefusalCode(code) && sink) sink->OnServerRefused(this, reply->wSubCmdReply, code);
}

void CAVGRoomLogic::ReplaceKeyBody(CScopePtr<CAVGRoomLogic>, std::string key) {
  m_pRoomInfo->bufKey.SetData(reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
}

// --- media --------------------------------------------------------------------------

uint32_t CAVGRoomLogic::SendStream(const uint8_t* data, uint32_t length, uint32_t mediaType) {
  const bool inRoom = GetRoomState() == kRoomStateInRoom;
  m_media.CountSend(mediaType, length, inRoom);
  if (!inRoom) return 0;
  {
    std::lock_guard<std::mutex> lock(m_helloLock);
    m_pHelloInfo->AddSent(length);
  }
  CScopePtr<ICoreCsProcessor> processor = Processor();
  if (!processor) return 0;
  const uint32_t streamIndex = m_nUDTVersion.load() == 2 ? mediaType : 0;
  return processor->SendStreamData(data, length, streamIndex) ? 1 : 0;
}

// --- figures --------------------------------------------------------------------------

bool CAVGRoomLogic::GetQualityParam(tagAVGRoomQualityParam* out) {
  if (!out) return false;
  tagAVGServerAddr server;
  const bool hasServer = GetCurServer(&server);
  std::lock_guard<std::mutex> lock(m_qualityLock);
  m_quality.server = hasServer ? server : tagAVGServerAddr();
  m_quality.dwHwCodecFlag = m_dwHwCodecFlag.load();
  *out = m_quality;
  return true;
}

bool CAVGRoomLogic::GetHelloStat(tagAVGRoomHelloStat* out) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(m_qualityLock);
  *out = m_helloStat;
  return true;
}

void CAVGRoomLogic::FillQualityReport(tagAVGQualityStatisticsRecord* record) { m_media.FillQualityReport(record); }
