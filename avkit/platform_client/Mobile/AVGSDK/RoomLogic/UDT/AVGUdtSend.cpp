/*
 * Keeps a copy of each sent packet until it is acknowledged, outlives the queue period or uses up
 * its resends. AddSendPacket files two entries under one number: the packet in m_unacked, which
 * drives resending, and a small record in m_records, which drives the loss figures. OnAck erases
 * the first but only marks the second. The 50 ms timer drops expired packets, moves overdue ones
 * to m_resendList, hands a limited batch to the callback and now and then runs CalcStat over the
 * records old enough to judge.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace udtsend_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUDT";
constexpr const char* kModule = "AVGSDK";
uint32_t nowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

// The entry of `seq` in a sequence of entries ordered by their dwSeq, or
// where it would go.
template <class Entries>
auto placeOf(Entries& entries, uint32_t seq) {
  // Numbers mostly come in order and without gaps: past the back, or at
  // their distance from the front.
  if (entries.empty() || entries.back().dwSeq < seq) return entries.end();
  // Numbers are unique and ascending, so the entry at index i is at least first + i, and a
  // gap-free run has `seq` exactly at index seq - first. With 10, 11, 13 held, 11 is found at
  // index 1, while 13 lies at distance 3, past the size, and goes to the binary search.
  const uint32_t first = entries.front().dwSeq;
  if (seq <= first) return entries.begin();
  if (seq - first < entries.size()) {
    const auto at = entries.begin() + static_cast<std::ptrdiff_t>(seq - first);
    if (at->dwSeq == seq) return at;
  }
  return std::lower_bound(entries.begin(), entries.end(), seq,
                          [](const auto& entry, uint32_t s) { return entry.dwSeq < s; });
}

// Puts `entry` at its number's place, replacing an entry of the same number.
template <class Entries, class Entry>
void putInPlace(Entries& entries, Entry entry) {
  // A number sent again takes over the old entry, so its send times, resend count and acknowledged
  // mark start afresh.
  auto at = placeOf(entries, entry.dwSeq);
  if (at == entries.end()) {
    entries.push_back(std::move(entry));
  } else if (at->dwSeq == entry.dwSeq) {
    *at = std::move(entry);
  } else {
    entries.insert(at, std::move(entry));
  }
}

// The entry of `seq`, or the end.
template <class Entries>
auto find(Entries& entries, uint32_t seq) {
  // The newest is acknowledged most often on a quiet path.
  if (!entries.empty() && entries.back().dwSeq == seq) return std::prev(entries.end());
  auto at = placeOf(entries, seq);
  return at != entries.end() && at->dwSeq == seq ? at : entries.end();
}
}  // namespace udtsend_detail

CAVGUdtSend::CAVGUdtSend(IUDTSendEventCallBack* callback) : m_callback(callback) { ResetParams(); }

CAVGUdtSend::~CAVGUdtSend() { Stop(); }

void CAVGUdtSend::ResetParams() {
  m_params.wQueuePeriod = 2000;
  m_params.wResendMin = 200;
  m_params.wResendMax = 2000;
  m_params.wRTTDelta = 150;
  // The two counts get their defaults only while zero, as in the constructor; Stop therefore keeps
  // counts set earlier, while the four times go back to their defaults.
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
  // Runs on a repeated Start too, so the statistics period begins again even when the timer is
  // already running.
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
    udtsend_detail::putInPlace(m_unacked, Unacked{seq, PacketPtr(packet)});
    udtsend_detail::putInPlace(m_records, SendRecord{seq, now, 0});
  }
  // The packet is born with a count of 1 and the list's pointer adds its own; dropping the first
  // here leaves the list as owner, so the last pointer to go frees the packet.
  packet->Release();  // the list holds it now
  ++m_dwSent;
  return true;
}

bool CAVGUdtSend::OnAck(const uint32_t* seqs, uint32_t count) {
  for (uint32_t i = 0; seqs != nullptr && i < count; ++i) {
    // Locked for one number at a time, so the timer and AddSendPacket can get in between during a
    // long acknowledgement.
    std::lock_guard<std::mutex> lock(m_lock);
    const auto packet = udtsend_detail::find(m_unacked, seqs[i]);
    if (packet != m_unacked.end()) m_unacked.erase(packet);
    const auto record = udtsend_detail::find(m_records, seqs[i]);
    // The record stays behind, marked, because CalcStat must still count this packet as delivered
    // once its period is over.
    if (record != m_records.end()) record->cAcked = 1;
  }
  return count > 0;
}

void CAVGUdtSend::UDTSetSendParams(const tagUDTSendParams& params) {
  // Each time has a floor, and a zero count means the default. The resend interval itself is
  // worked out from these values at the next UpdateRTT.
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
  // The estimate jumps up at once and sinks by 20 a sample. From 150, a sample of 120 gives 220
  // (100 < 120); further samples of 120 give 200, 180 and 160, then 220 again since 110 < 120.
  if (m_dwRTT - 50u < sampleMs) {
    m_dwRTT = sampleMs + 100;
  } else if (m_dwRTT > 150) {
    m_dwRTT -= 20;
  }
  // The upper bound is applied last, so wResendMax wins if it is below wResendMin. An estimate of
  // 220 with the default delta of 150 gives 370 ms.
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
    // One pass in sequence order: the packets given up leave, the others
    // close up behind the ones before them.
    size_t kept = 0;
    for (size_t i = 0; i < m_unacked.size(); ++i) {
      tagUDTSendPacket* packet = m_unacked[i].packet.get();
      // Unsigned differences stay right when the 32-bit tick count wraps. With the defaults a
      // packet is resent about every 200 ms, five times, and leaves on the tick after the fifth.
      if (now - packet->dwFirstSendTime >= m_params.wQueuePeriod ||
          packet->dwResendCnt >= m_params.wMaxResendCnt) {
        continue;
      }
      if (m_bTimerResend && now - packet->dwLastSendTime >= m_dwResendInterval) {
        packet->dwLastSendTime = now;
        ++packet->dwResendCnt;
        // OnAck does not look into this list, so a packet acknowledged after this point is still
        // resent once.
        m_resendList.push_back(m_unacked[i].packet);
      }
      if (kept != i) m_unacked[kept] = std::move(m_unacked[i]);
      ++kept;
    }
    m_unacked.erase(m_unacked.begin() + static_cast<std::ptrdiff_t>(kept), m_unacked.end());
  }
  while (m_resendList.size() > kMaxResendList) m_resendList.pop_front();
  // Sending in small batches spreads a burst of losses: by default at most 10 packets go out a
  // tick, and the rest wait for the next one. The callback runs after m_lock is released, so it
  // may call back into AddSendPacket without a deadlock.
  const size_t due = std::min<size_t>(m_params.wTimerResendCnt, m_resendList.size());
  for (size_t i = 0; i < due; ++i) {
    // The bytes are copied first because pop_front may drop the last pointer to the packet.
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
    while (!m_records.empty()) {
      const SendRecord& record = m_records.front();
      // Only packets whose whole queue period has passed are judged; a younger one may still be
      // acknowledged. Counted records are removed, so each enters one period's figures only.
      if (now - record.dwSendTime < m_params.wQueuePeriod) break;
      ++counted;
      if (!record.cAcked) ++unacked;
      m_records.pop_front();
    }
  }
  // The rate is in ten-thousandths: 3 unacknowledged of 200 give 150, or 1.5 percent. A packet
  // that arrived only after a resend counts as acknowledged.
  m_dwStatLossRate = counted == 0 ? 0 : unacked * 10000u / counted;
  m_dwStatCounted = counted;
  m_dwStatAcked = counted - unacked;
  m_dwStatLossIndicator = m_dwStatLossRate != 0 ? 100 : 0;
  m_dwLossRate = m_dwStatLossRate;
}
