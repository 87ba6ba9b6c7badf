#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

#include <algorithm>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace udtsend_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUDT";
constexpr const char* kModule = "AVGSDK";
uint32_t nowMs() { return static_cast<uint32_t>(xp_gettickcount()); }
}  // namespace udtsend_detail

CAVGUdtSend::CAVGUdtSend(IUDTSendEventCallBack* callback) : m_callback(callback) { ResetParams(); }

CAVGUdtSend::~CAVGUdtSend() { Stop(); }

void CAVGUdtSend::ResetParams() {
  m_params.wQueuePeriod = 2000;
  m_params.wResendMin = 200;
  m_params.wResendMax = 2000;
  m_params.wRTTDelta = 150;
  if (m_params.wMaxResendCnt == 0) m_params.wMaxResendCnt = 5;
  if (m_params.wTimerResendCnt == 0) m_params.wTimerResendCnt = 10;
  m_dwResendInterval = 200;
  m_dwRTT = 150;
}

void CAVGUdtSend::Start() {
  if (!m_bTimerStarted) {
    KillTimer(kTimerId);
    SetTimer(kTimerIntervalMs, kTimerId);
    m_bTimerStarted = true;
  }
  m_dwLastStatTime = udtsend_detail::nowMs();
}

void CAVGUdtSend::Stop() {
  m_dwLossRate = 0;
  ResetParams();
  if (m_bTimerStarted) KillTimer(kTimerId);
  m_bTimerStarted = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_unacked.clear();
    m_records.clear();
  }
  m_resendList.clear();
}

bool CAVGUdtSend::AddSendPacket(const uint8_t* data, uint32_t length, uint32_t seq) {
  if (data == nullptr) return false;
  const uint32_t now = udtsend_detail::nowMs();
  tagUDTSendPacket* packet = new tagUDTSendPacket();
  packet->dwSeq = seq;
  packet->dwFirstSendTime = now;
  packet->dwLastSendTime = now;
  packet->bufPacket.SetData(data, length);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_unacked[seq] = packet;
    m_records[seq] = SendRecord{seq, now, 0};
  }
  packet->Release();  // the map holds it now
  ++m_dwSent;
  return true;
}

bool CAVGUdtSend::OnAck(const uint32_t* seqs, uint32_t count) {
  for (uint32_t i = 0; seqs != nullptr && i < count; ++i) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_unacked.erase(seqs[i]);
    auto record = m_records.find(seqs[i]);
    if (record != m_records.end()) record->second.cAcked = 1;
  }
  return count > 0;
}

void CAVGUdtSend::UDTSetSendParams(const tagUDTSendParams& params) {
  m_params.wQueuePeriod = std::max<uint16_t>(params.wQueuePeriod, 500);
  m_params.wResendMin = std::max<uint16_t>(params.wResendMin, 200);
  m_params.wResendMax = std::max<uint16_t>(params.wResendMax, 500);
  m_params.wRTTDelta = std::max<uint16_t>(params.wRTTDelta, 150);
  m_params.wMaxResendCnt = params.wMaxResendCnt == 0 ? 5 : params.wMaxResendCnt;
  m_params.wTimerResendCnt = params.wTimerResendCnt == 0 ? 10 : params.wTimerResendCnt;
  m_wStatPeriod = m_params.wQueuePeriod;
  LogWriter::Print(LogWriter::Instance(), 4, udtsend_detail::kModule, udtsend_detail::kSource, __LINE__,
                   "UDTSetSendParams",
                   "UDT wQueuePeriod[%u] wResendMin[%u] wResendMax[%u] wRTTDelta[%u] wMaxResendCnt[%u] "
                   "wTimerResendCnt[%u]",
                   m_params.wQueuePeriod, m_params.wResendMin, m_params.wResendMax, m_params.wRTTDelta,
                   m_params.wMaxResendCnt, m_params.wTimerResendCnt);
}

void CAVGUdtSend::UpdateRTT(uint32_t sampleMs) {
  if (m_dwRTT - 50u < sampleMs) {
    m_dwRTT = sampleMs + 100;
  } else if (m_dwRTT > 150) {
    m_dwRTT -= 20;
  }
  m_dwResendInterval = std::min<uint32_t>(
      std::max<uint32_t>(m_dwRTT + m_params.wRTTDelta, m_params.wResendMin), m_params.wResendMax);
}

void CAVGUdtSend::GetSendStat(uint32_t* lossRate, uint32_t* counted, uint32_t* acked,
                              uint32_t* lossIndicator) const {
  if (lossRate) *lossRate = m_dwStatLossRate;
  if (counted) *counted = m_dwStatCounted;
  if (acked) *acked = m_dwStatAcked;
  if (lossIndicator) *lossIndicator = m_dwStatLossIndicator;
}

bool CAVGUdtSend::ReSendRawData(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0)
    LogWriter::Print(LogWriter::Instance(), 4, udtsend_detail::kModule, udtsend_detail::kSource, __LINE__,
                     "ReSendRawData", "UDT ReSendRawData Empty buf");
  if (m_callback) m_callback->OnResendData(data, length);
  return true;
}

size_t CAVGUdtSend::UnackedCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_unacked.size();
}

void CAVGUdtSend::OnTimer(uint32_t timerId) {
  if (timerId != kTimerId) return;
  const uint32_t now = udtsend_detail::nowMs();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_unacked.begin(); it != m_unacked.end();) {
      tagUDTSendPacket* packet = it->second.get();
      if (now - packet->dwFirstSendTime >= m_params.wQueuePeriod ||
          packet->dwResendCnt >= m_params.wMaxResendCnt) {
        it = m_unacked.erase(it);
        continue;
      }
      if (m_bTimerResend && now - packet->dwLastSendTime >= m_dwResendInterval) {
        packet->dwLastSendTime = now;
        ++packet->dwResendCnt;
        m_resendList.push_back(it->second);
      }
      ++it;
    }
  }
  while (m_resendList.size() > kMaxResendList) m_resendList.pop_front();
  const size_t due = std::min<size_t>(m_params.wTimerResendCnt, m_resendList.size());
  for (size_t i = 0; i < due; ++i) {
    const CBIBuffer copy(m_resendList.front()->bufPacket);
    m_resendList.pop_front();
    ReSendRawData(copy.GetNativeBuf(), copy.GetSize());
  }
  m_dwResent += static_cast<uint32_t>(due);
  if (now - m_dwLastStatTime >= m_wStatPeriod) {
    CalcStat(now);
    m_dwLastStatTime = now;
  }
}

void CAVGUdtSend::CalcStat(uint32_t now) {
  uint32_t counted = 0;
  uint32_t unacked = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_records.begin(); it != m_records.end();) {
      if (now - it->second.dwSendTime < m_params.wQueuePeriod) break;
      ++counted;
      if (!it->second.cAcked) ++unacked;
      it = m_records.erase(it);
    }
  }
  m_dwStatLossRate = counted == 0 ? 0 : unacked * 10000u / counted;
  m_dwStatCounted = counted;
  m_dwStatAcked = counted - unacked;
  m_dwStatLossIndicator = m_dwStatLossRate != 0 ? 100 : 0;
  m_dwLossRate = m_dwStatLossRate;
}
