/*
 * Puts received packets back in sequence order per sender and sub type, and hands them to the
 * callback after an adaptive delay. RecvData only queues; each pass of the thread sorts the queue
 * into channels, applies pending clears, outputs what is due, asks for missing numbers and works
 * out the loss. Where mutexes nest, m_chnMutex comes first, then m_paramMutex, then m_recvMutex.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"

#include <algorithm>
#include <cstdlib>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace udtrecv_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUDT";
constexpr const char* kModule = "AVGSDK";
// Shifts time differences to mid-range so that unsigned comparison works on both sides of zero: 5
// becomes 0x80000005 and -5 becomes 0x7FFFFFFB, which still compares lower.
constexpr uint32_t kHalf = 0x80000000u;
uint32_t nowMs() { return static_cast<uint32_t>(xp_gettickcount()); }
// Frame information bytes.
constexpr int kInfoSize = 12;
constexpr int kInfoFrameType = 2;
constexpr int kInfoPkgIdx = 3;
constexpr int kInfoPkgCnt = 4;
constexpr int kInfoFecCnt = 5;
constexpr int kInfoFrameIdx = 6;
constexpr int kInfoGopIdx = 7;
}  // namespace udtrecv_detail

#define UDTR_LOG(level, func, ...)                                                                  \
  LogWriter::Print(LogWriter::Instance(), level, udtrecv_detail::kModule, udtrecv_detail::kSource, \
                   __LINE__, func, __VA_ARGS__)

CAVGUdtRecv::CAVGUdtRecv(IUdtRecvEventCallBack* callback) : m_callback(callback) {}

CAVGUdtRecv::~CAVGUdtRecv() {
  Stop();
  Clear();
}

void CAVGUdtRecv::ResetState() {
  // Clear must release its mutexes before m_paramMutex is taken; nested the other way round, the
  // two could deadlock with RunOnce.
  Clear();
  std::lock_guard<std::mutex> lock(m_paramMutex);
  m_cClearPending = 0;
  m_clearList.clear();
  m_bFirstCheckSet = false;
  m_bWarmUpDone = false;
  m_bStatSet = false;
  m_bForcedLogged = false;
  m_dwExpected = m_dwReceived = m_dwBursts = 0;
}

void CAVGUdtRecv::Start() {
  if (!m_bStopped) return;
  PrepareStart();
  StartThread();
}

void CAVGUdtRecv::PrepareStart() {
  ResetState();
  m_bStopped = false;
  m_dwLastLossCalc = udtrecv_detail::nowMs();
}

void CAVGUdtRecv::Stop() {
  if (m_bStopped) return;
  m_bStopped = true;
  if (m_hThreadEvent) xpevent_signal(m_hThreadEvent);
  // The pause lets the thread leave its pass; real time, so stopping never
  // waits for a manual clock. Without a thread there is nothing to wait for.
  if (m_hThread) xp_sleep(kStopPauseMs);
  StopThread();
  m_dwExpected = m_dwReceived = m_dwBursts = 0;
  m_bStatSet = false;
  m_dwLastStat = 0;
  m_bRequest = true;
}

void CAVGUdtRecv::ThreadProc() {
  // Each pass follows a 10 ms sleep on plat::Clock, so a manual clock that
  // does not move runs no pass. The sleep's end is fixed before the sleep
  // is counted and begins, and the wait is for that moment, not for a span
  // measured again when it starts: a clock moved in between ends it all
  // the same.
  while (m_uRunning && !m_bStopped) {
    const uint64_t wakeAt = xp_gettickcount() + kLoopMs;
    m_sleeps.fetch_add(1);
    while (m_hThreadEvent && m_uRunning && !m_bStopped) {
      if (xp_gettickcount() >= wakeAt || xpevent_waituntil(m_hThreadEvent, wakeAt) == 0) break;
    }
    if (!m_uRunning || m_bStopped) break;
    RunOnce();
  }
  Clear();
}

// A zero field keeps the present value. The two request times have floors: a first re-get time of
// 50 is stored as 200, an interval of 50 as 100.
void CAVGUdtRecv::UDTSetRecvParams(const tagUDTRecvParams& p) {
  std::lock_guard<std::mutex> lock(m_paramMutex);
  Params& q = m_params;
  if (p.wTimelineDeltaMax) q.dwTimelineDeltaMax = p.wTimelineDeltaMax;
  if (p.wFirstReGetTime) q.dwFirstReGetTime = std::max<uint32_t>(p.wFirstReGetTime, 200);
  if (p.wDataRequestInterval) q.dwDataRequestInterval = std::max<uint32_t>(p.wDataRequestInterval, 100);
  if (p.wLossCalcPeriod) q.dwLossCalcPeriod = p.wLossCalcPeriod;
  if (p.wTimelineDelta && p.wTimelineDelta != q.dwTimelineDelta) {
    q.dwTimelineDelta = p.wTimelineDelta;
    m_bTimelineDeltaChanged = true;
  }
  UDTR_LOG(4, "UDTSetRecvParams",
           "UDTRSetRecvParams FirstReGetTime:%lu DataRequestInterval:%lu TimelineDeltaMax:%lu "
           "wTimelineDelta:%lu %lu RTT %d dwCalcTimer %u",
           static_cast<unsigned long>(q.dwFirstReGetTime), static_cast<unsigned long>(q.dwDataRequestInterval),
           static_cast<unsigned long>(q.dwTimelineDeltaMax), static_cast<unsigned long>(q.dwTimelineDelta),
           static_cast<unsigned long>(p.wTimelineDelta), static_cast<int>(m_dwRTT.load()), q.dwLossCalcPeriod);
}

// The request interval jumps up at once but falls by 20 per sample, and no further once at 250 or
// less. At 250 a sample of 220 gives 320, since 200 is below 220; a sample of 100 then gives 300.
void CAVGUdtRecv::UpdateRTT(uint32_t sampleMs) {
  m_dwRTT = sampleMs;
  std::lock_guard<std::mutex> lock(m_paramMutex);
  uint32_t& interval = m_params.dwDataRequestInterval;
  if (interval - 50u < sampleMs)
    interval = sampleMs + 100;
  else if (interval > 250)
    interval -= 20;
}

uint32_t CAVGUdtRecv::FirstReGetTime() const {
  std::lock_guard<std::mutex> lock(m_paramMutex);
  return m_params.dwFirstReGetTime;
}

uint32_t CAVGUdtRecv::DataRequestInterval() const {
  std::lock_guard<std::mutex> lock(m_paramMutex);
  return m_params.dwDataRequestInterval;
}

uint32_t CAVGUdtRecv::TimelineDeltaMax() const {
  std::lock_guard<std::mutex> lock(m_paramMutex);
  return m_params.dwTimelineDeltaMax;
}

// The timestamp is widened here, in arrival order, with one wrap state per sender for all sub
// types, so audio and video stamps stay comparable.
void CAVGUdtRecv::RecvData(uint32_t seq, uint64_t uin, uint32_t headA, uint16_t timeStamp, uint8_t subType,
                           UDTRecvData* packet) {
  if (m_bStopped) return;
  Item item;
  item.dwSeq = seq;
  item.uin = uin;
  item.dwHeadA = headA;
  item.cSubType = subType;
  item.packet = packet;
  item.dwRecvTime = udtrecv_detail::nowMs();
  std::lock_guard<std::mutex> lock(m_recvMutex);
  // Most packets come from the sender of the one before (the map's nodes
  // stay where they are until Clear).
  if (!m_lastExt || m_lastExtUin != uin) {
    m_lastExt = &m_stampExt[uin];
    m_lastExtUin = uin;
  }
  StampExt& ext = *m_lastExt;
  const uint32_t v = timeStamp;
  // After a wrap, values above 50000 are late packets of the round before. The base isn't raised
  // again until a value from 10001 to 49999 ends this state, so old and new stamps may alternate.
  if (ext.bWrapped) {
    if (v <= 10000 || v >= 50000) {
      item.dwTimeStamp = v > 50000 ? ext.dwBase + v - 65536u : ext.dwBase + v;
    } else {
      ext.bWrapped = false;
      item.dwTimeStamp = ext.dwBase + v;
    }
  } else if (v > 9999 || ext.wLast <= 50000) {
    item.dwTimeStamp = ext.dwBase + v;
  } else {
    // A value below 10000 after one above 50000 means the counter wrapped: 65530 then 4 gives
    // 65540, and a late 65534 still gives 65534.
    ext.bWrapped = true;
    ext.dwBase += 65536u;
    item.dwTimeStamp = ext.dwBase + v;
  }
  ext.wLast = timeStamp;
  m_incoming.push_back(std::move(item));
}

// Only notes the wish; ApplyClear carries it out in the next pass. A pending clear-all outweighs
// single senders, and a uin of 0 without clearAll changes nothing.
void CAVGUdtRecv::ClearRecvChn(uint64_t uin, bool clearAll) {
  {
    std::lock_guard<std::mutex> lock(m_paramMutex);
    if (clearAll) {
      m_cClearPending = 255;
    } else if (uin != 0) {
      if (m_cClearPending != 255) m_cClearPending = 1;
      m_clearList.push_back(uin);
    }
  }
  UDTR_LOG(4, "ClearRecvChn", "ClearRecvChn: uin %llu IsClearAll %d", static_cast<unsigned long long>(uin),
           clearAll ? 1 : 0);
}

void CAVGUdtRecv::Clear() {
  {
    std::lock_guard<std::mutex> channels(m_chnMutex);
    std::lock_guard<std::mutex> lock(m_recvMutex);
    m_incoming.clear();
    m_channels.clear();
    m_stampExt.clear();
    m_lastExt = nullptr;
    m_audioStamps.clear();
  }
  UDTR_LOG(4, "Clear", "CAVGUdtRecv:: Clear.");
}

void CAVGUdtRecv::GetRecvStat(uint32_t* lossRate, uint32_t* expected, uint32_t* received,
                              uint32_t* lossMode) const {
  LossStat stat;
  {
    std::lock_guard<std::mutex> lock(m_statMutex);
    stat = m_lossStat;
  }
  if (lossRate) *lossRate = stat.lossRate;
  if (expected) *expected = stat.expected;
  if (received) *received = stat.received;
  if (lossMode) *lossMode = stat.lossMode;
}

size_t CAVGUdtRecv::ChannelCount() {
  std::lock_guard<std::mutex> lock(m_chnMutex);
  return m_channels.size();
}

int64_t CAVGUdtRecv::ChannelDelay(uint64_t uin, uint8_t subType) {
  std::lock_guard<std::mutex> lock(m_chnMutex);
  auto it = m_channels.find({uin, subType});
  return it == m_channels.end() ? -1 : static_cast<int64_t>(it->second.dwDelay);
}

std::vector<uint32_t> CAVGUdtRecv::IncomingStamps() {
  std::lock_guard<std::mutex> lock(m_recvMutex);
  std::vector<uint32_t> out;
  for (const Item& item : m_incoming) out.push_back(item.dwTimeStamp);
  return out;
}

// Answers -2 when the packet isn't pending, to tell it from the -1 CalcLossCount gives for
// unusable frame information.
int CAVGUdtRecv::LossCount(uint64_t uin, uint8_t subType, uint32_t seq) {
  std::lock_guard<std::mutex> lock(m_chnMutex);
  auto it = m_channels.find({uin, subType});
  if (it == m_channels.end()) return -2;
  auto p = it->second.pending.find(seq);
  return p == it->second.pending.end() ? -2 : p->second.nLossCount;
}

// The order matters: clears follow the batch so that packets just sorted in are dropped too, and
// output precedes requests so that gaps before packets already handed on are not asked for.
void CAVGUdtRecv::RunOnce() {
  const uint32_t now = udtrecv_detail::nowMs();
  // Channel work has its own mutex, so RecvData never waits for it; the
  // batch a pass takes over is kept under it too.
  std::lock_guard<std::mutex> lock(m_chnMutex);
  std::vector<Item>& items = m_batch;
  {
    std::lock_guard<std::mutex> recv(m_recvMutex);
    items.swap(m_incoming);
  }
  {
    std::lock_guard<std::mutex> params(m_paramMutex);
    m_passParams = m_params;
    if (m_bTimelineDeltaChanged) {
      m_bTimelineDeltaChanged = false;
      for (auto& [key, ch] : m_channels) {
        ch.dwTLDelta = m_passParams.dwTimelineDelta;
        if (m_bFrameAware && ch.dwDelay + 100 < m_passParams.dwTimelineDelta) ch.bCatchingUp = true;
      }
    }
  }
  // Channels and audio stamps are only added while the batch is handled,
  // so the last item's channel and stamp stay valid through it.
  m_lastChannel = m_channels.end();
  m_lastStamp = m_audioStamps.end();
  for (Item& item : items) HandleItem(item, now);
  items.clear();
  ApplyClear();
  Output(now);
  Requests(now);
  Housekeeping(now);
  CalcLoss(now);
  m_passes.fetch_add(1);
}

void CAVGUdtRecv::ApplyClear() {
  std::lock_guard<std::mutex> params(m_paramMutex);
  if (m_cClearPending == 255) {
    // Clear-all drops every sender's channels, queued items and stamps.
    m_channels.clear();
    m_audioStamps.clear();
    std::lock_guard<std::mutex> recv(m_recvMutex);
    m_incoming.clear();
  } else if (m_cClearPending == 1) {
    std::lock_guard<std::mutex> recv(m_recvMutex);
    // A single sender loses just sub type 2 and its audio stamp; other channels stay. m_stampExt
    // is untouched, so later timestamps continue from the same base.
    for (uint64_t uin : m_clearList) {
      std::erase_if(m_incoming, [uin](const Item& i) { return i.uin == uin && i.cSubType == 2; });
      m_channels.erase({uin, 2});
      m_audioStamps.erase(uin);
    }
  }
  m_clearList.clear();
  m_cClearPending = 0;
}

// Updates the channel's loss data, time line and delay from the packet, then stores it by sequence
// number. A packet dropped as too late has by then still moved the time line.
void CAVGUdtRecv::HandleItem(Item& item, uint32_t now) {
  const ChannelKey key{item.uin, item.cSubType};
  const bool video = IsVideo(item.cSubType);
  const bool audio = item.cSubType == kSubAudio;
  auto found = m_lastChannel != m_channels.end() && m_lastChannel->first == key ? m_lastChannel : m_channels.find(key);
  if (found == m_channels.end()) {
    Channel ch;
    ch.dwDelay = (!video || !m_bFrameAware) ? m_dwFixedDelay : 220;
    ch.dwTLDelta = m_passParams.dwTimelineDelta;
    // 0 waits for the end of a key frame, 1 means it is pending, 2 that it was output or isn't
    // awaited.
    ch.cKeyState = (!video || !m_bFrameAware) ? 2 : 0;
    if (m_bFrameAware && !audio && ch.dwDelay + 100 < ch.dwTLDelta) ch.bCatchingUp = true;
    found = m_channels.emplace(key, std::move(ch)).first;
  }
  m_lastChannel = found;
  Channel& ch = found->second;

  auto stamp = m_lastStamp != m_audioStamps.end() && m_lastStamp->first == item.uin ? m_lastStamp
                                                                                     : m_audioStamps.find(item.uin);
  const bool skipVideoStep = stamp != m_audioStamps.end() && audio;
  if (stamp == m_audioStamps.end() && audio) stamp = m_audioStamps.emplace(item.uin, item.dwTimeStamp).first;
  m_lastStamp = stamp;
  if (!skipVideoStep && video) {
    // Video starts once its stamp is 100 past the sender's first audio stamp: with audio at 1000,
    // 1100 starts it and 1099 doesn't. A change of GOP in CalcLossCount starts it too.
    if (stamp != m_audioStamps.end() && !ch.bStarted && item.dwTimeStamp >= stamp->second + 100) {
      ch.cResetState = 1;
      ch.bStarted = true;
      auto audioCh = m_channels.find({item.uin, kSubAudio});
      if (audioCh != m_channels.end()) {
        audioCh->second.cResetState = 1;
        audioCh->second.bStarted = true;
      }
      UDTR_LOG(4, "HandleItem", "avsync: gidx %2d fidx %2d audioStamp %u ts %u", item.cGopIdx, item.cFrameIdx,
               stamp->second, item.dwTimeStamp);
    }
    if (m_bFrameAware) {
      uint8_t info[udtrecv_detail::kInfoSize] = {};
      if (m_callback) m_callback->GetVideoPkgInfo(item.packet.get(), info);
      item.bHasInfo = info[0] != 0;
      item.cFrameType = info[udtrecv_detail::kInfoFrameType];
      item.cPkgIdx = info[udtrecv_detail::kInfoPkgIdx];
      item.cFecCnt = info[udtrecv_detail::kInfoFecCnt];
      item.cFrameIdx = info[udtrecv_detail::kInfoFrameIdx];
      item.cGopIdx = info[udtrecv_detail::kInfoGopIdx];
      item.nLossCount = CalcLossCount(ch, item, info);
      if (ch.cKeyState == 0 && item.bHasInfo && item.cFrameType == 0 &&
          item.cPkgIdx + 1 == info[udtrecv_detail::kInfoPkgCnt])
        item.cKeyEnd = 1;
    }
  }

  // Time line.
  const uint32_t tl = now - item.dwTimeStamp - udtrecv_detail::kHalf;
  // The smallest value belongs to the quickest packet; the distance to the largest shows how much
  // travel times vary.
  if (tl < ch.dwTLMin) ch.dwTLMin = tl;
  if (ch.cResetState == 1) {
    UDTR_LOG(4, "HandleItem", "reset_timeline_min: subtype %1d oldmin %u oldmax %u dwTimeLine %u delta %d",
             item.cSubType, ch.dwTLMin, ch.dwTLMax, tl, static_cast<int>(ch.dwDelay));
    if (!audio) {
      ch.dwTLMin = tl;
      ch.dwTLMax = tl + 1;
    }
    ch.cResetState = 2;
  }
  if (video && !ch.bStarted)
    ch.dwTLMax = ch.dwTLMin + 1;
  else if (tl > ch.dwTLMax)
    ch.dwTLMax = tl;
  const uint32_t e = ch.dwTLMin + ch.dwDelay;
  const uint32_t moveAt = (m_bFrameAware && audio) ? 4 : 50;
  const uint32_t diff = e > ch.dwPlayout ? e - ch.dwPlayout : ch.dwPlayout - e;
  // Small shifts are ignored to keep the playout point steady: with 50, a playout at 1000 stays
  // for 1049 and moves for 1050.
  if (diff >= moveAt) ch.dwPlayout = e;

  if (ch.bStarted) UpdateDelay(ch, key, now);

  // Where the packet goes (found once, used again to insert it): after the
  // last pending one when it is the newest, as most are, without walking
  // the tree.
  auto place = ch.pending.end();
  if (!ch.pending.empty() && std::prev(place)->first >= item.dwSeq) place = ch.pending.lower_bound(item.dwSeq);
  if (place != ch.pending.end() && place->first == item.dwSeq) return;  // duplicate

  uint32_t limit = ch.dwPlayout;
  if (ch.bCatchingUp) limit = std::max(ch.dwPlayout, ch.dwTLMin + ch.dwTLDelta);
  if (video && m_bFrameAware && ch.cKeyState == 0)
    limit = std::max<uint32_t>(ch.dwTLDelta, 2000) + ch.dwTLMin;
  // Dropped when beyond both the limit and the configured maximum: with 220 and 3000 above the
  // minimum, 3001 is too late. Out-of-order packets of the first GOP stay however late.
  if (std::max(limit, ch.dwTLMin + m_passParams.dwTimelineDeltaMax) < tl && !(item.bOutOfOrder && ch.dwGopCnt <= 1))
    return;  // hopelessly late
  // Set only when the packet is sure to be stored, or the state would stay at 1 for a packet
  // Output never sees.
  if (item.cKeyEnd) ch.cKeyState = 1;

  const uint32_t seq = item.dwSeq;
  ch.pending.emplace_hint(place, seq, std::move(item));
  ch.dwLastRecv = now;
  if (video && m_bFrameAware) UpdateHoles(ch, seq);
}

// Moves the delay one step towards its target, at most every 200 ms. The target is the time line's
// spread plus 300, drawn towards the partner channel, raised to the channel's delta and capped
// last by the maximum.
void CAVGUdtRecv::UpdateDelay(Channel& ch, const ChannelKey& key, uint32_t now) {
  if (ch.bDelayUpdated && now - ch.dwDelayUpdateTime < 200) return;
  ch.bDelayUpdated = true;
  ch.dwDelayUpdateTime = now;
  const bool audio = key.second == kSubAudio;
  const ChannelKey partnerKey{key.first, audio ? uint8_t{2} : kSubAudio};
  uint32_t b = ch.dwTarget;
  bool partnerLarger = false;
  auto partner = m_channels.find(partnerKey);
  if (partner != m_channels.end() && (IsVideo(key.second) || audio)) {
    const uint32_t p = std::max(partner->second.dwDelay, partner->second.dwTarget);
    if (p > b) {
      b = p;
      partnerLarger = true;
    }
  }
  uint32_t h = ch.dwTLMax - ch.dwTLMin + 300;
  // Draws audio and video of a sender together when over 100 apart: a spread of 100 gives 400,
  // which a partner at 900 turns into 820.
  if (partnerLarger && (b > h ? b - h : h - b) > 100) h = b < h ? b + 80 : (b <= 80 ? 80 - b : b - 80);
  h = std::max(h, ch.dwTLDelta);
  const uint32_t g = std::min(h, m_passParams.dwTimelineDeltaMax);
  ch.dwTarget = g;
  uint32_t& d = ch.dwDelay;
  if (d < g) {
    const uint32_t gap = g - d;
    uint32_t step = 8;
    if (m_bFrameAware) {
      if (audio)
        step = gap > 1000 ? 16 : gap > 500 ? 12 : 8;
      else
        step = gap >= 5001 ? 32 : gap >= 2001 ? 24 : gap > 1000 ? 16 : gap > 500 ? 12 : 8;
    }
    // The step grows with the gap: for frame-aware video, 220 with a target of 820 goes to 232,
    // then 244.
    d = std::min(d + step, g);
    if (gap <= 100) ch.bCatchingUp = false;
  } else if (d > g) {
    const uint32_t gap = d - g;
    uint32_t step = 2;
    if (m_bFrameAware) {
      if (audio)
        step = gap > 1000 ? 8 : gap > 500 ? 4 : 2;
      else
        step = gap >= 5001 ? 32 : gap >= 2001 ? 16 : gap >= 1001 ? 8 : gap >= 501 ? 4 : 3;
    }
    // The test against step keeps the unsigned subtraction from wrapping. Gaps up to 5000 close
    // more slowly downwards: a frame-aware gap of 600 moves 4, not 12.
    d = d > step ? std::max(d - step, g) : g;
    ch.bCatchingUp = false;
  } else {
    // Counts updates that found the delay on target, not necessarily in a row. After more than
    // 120, a spread above 200 shrinks by 50, so that an old peak doesn't hold the delay up for
    // good.
    if (++ch.dwSteady > 120 && ch.dwTLMin + 200 < ch.dwTLMax) {
      ch.dwSteady = 0;
      ch.dwTLMax -= 50;
    }
    ch.bCatchingUp = false;
  }
}

// Returns how many packets are missing just before this one, also kept in cLostBefore; -1 means
// unusable frame information. UpdateHoles corrects the number when packets arrive out of order.
int CAVGUdtRecv::CalcLossCount(Channel& ch, Item& item, const uint8_t* info) {
  if (info[0] == 0) {
    ++m_dwMalformed;
    return -1;
  }
  const int pkgCnt = info[udtrecv_detail::kInfoPkgCnt];
  const int fec = item.cFecCnt;
  const int idx = item.cPkgIdx;
  if (fec + pkgCnt - idx <= 0) {
    ++m_dwMalformed;
    UDTR_LOG(4, "CalcLossCount", "Pkg num error, pkg %d fec %d pkgidx %d", pkgCnt, fec, idx);
    return -1;
  }
  // Packets of the frame still to come, FEC included: index 3 of 8 data and 2 FEC packets leaves
  // 6.
  const int left = fec + pkgCnt - idx - 1;
  item.cPkgLeft = static_cast<uint8_t>(left);
  int count = 0;
  uint32_t gap = 0;
  if (ch.nPrevSeq < 0) {
    ch.dwGopCnt = 1;
    ch.nPrevGop = item.cGopIdx;
    ch.nPrevFrame = item.cFrameIdx;
    ch.nPrevLeft = left;
    count = idx;
    if (item.cFrameType != 0) {
      count = 0;
      UDTR_LOG(4, "CalcLossCount", "first pkg isn't I frame, ft %1d gIdx %2d fIdx %2d pIdx %2d seq %d",
               item.cFrameType, item.cGopIdx, item.cFrameIdx, idx, static_cast<int>(item.dwSeq));
    }
  } else {
    const uint32_t prevSeq = static_cast<uint32_t>(ch.nPrevSeq);
    // The subtraction is unsigned: after 100, packet 103 gives 2, while 99 gives 0xFFFFFFFE and so
    // counts as out of order, as does a duplicate.
    gap = item.dwSeq - prevSeq - 1;
    if (gap >= 0x7FFF) {
      item.bOutOfOrder = true;
      count = 0;
    } else {
      const bool newGop = item.cGopIdx != ch.nPrevGop;
      if (newGop) {
        ++ch.dwGopCnt;
        ch.bStarted = true;
      }
      if ((newGop || item.cFrameIdx != ch.nPrevFrame) && gap > 0) {
        // At a frame border the whole gap counts, except for types 0 and 4 or, in the first GOP,
        // after a frame's last packet; then just the packets missing from this frame count, told
        // by its index.
        const bool lossy = item.cFrameType != 0 && item.cFrameType != 4 && (ch.dwGopCnt > 1 || ch.nPrevLeft > 0);
        if (lossy) {
          count = static_cast<int>(gap);
          if (gap > 50) {
            UDTR_LOG(4, "CalcLossCount",
                     "Lost %d is bigger than 50, curSeq %d preSeq %d preGIdx %2d preFIdx %2d curgIdx %2d curFIdx %2d",
                     static_cast<int>(gap), static_cast<int>(item.dwSeq), static_cast<int>(prevSeq), ch.nPrevGop,
                     ch.nPrevFrame, item.cGopIdx, item.cFrameIdx);
            count = 50;
          }
        } else {
          count = idx;
        }
      } else {
        count = static_cast<int>(gap);
      }
    }
  }
  if (ch.cKeyPhase == 0 && (item.cFrameType == 1 || item.cFrameType == 2))
    ch.cKeyPhase = 1;
  else if (ch.cKeyPhase == 1 && item.cFrameType != 1 && item.cFrameType != 2)
    ch.cKeyPhase = 2;
  // The channel's first run of type 1 and 2 frames reports no loss; phase 2 is final, so later
  // runs count normally.
  if (ch.cKeyPhase == 1) count = 0;
  // An out-of-order packet must not become the reference, or the next one in sequence would seem
  // to follow a gap.
  if (!item.bOutOfOrder) {
    ch.nPrevSeq = item.dwSeq;
    ch.nPrevGop = item.cGopIdx;
    ch.nPrevFrame = item.cFrameIdx;
    ch.nPrevLeft = left;
  }
  if (count != 0)
    UDTR_LOG(4, "CalcLossCount",
             "pkg lost %2d pkg, PreSeq %5d, SenderSeq %5d, curGopIdx %3d curFIdx %2d UpStatue %1d FrmT %1d "
             "TLDeltaChanged %1d ConfigTlD %d tld %d timeout %u",
             count, static_cast<int>(ch.nPrevSeq), static_cast<int>(item.dwSeq), item.cGopIdx, item.cFrameIdx,
             ch.bStarted ? 1 : 0, item.cFrameType, ch.bCatchingUp ? 1 : 0, static_cast<int>(m_passParams.dwTimelineDelta),
             static_cast<int>(ch.dwTLDelta), m_passParams.dwTimelineDeltaMax);
  item.cLostBefore = static_cast<uint8_t>(std::max(count, 0));
  return count;
}

// Corrects neighbours after an insertion. cLostBefore counts packets missing directly before an
// item, cLostSoFar those missing in its frame so far, which Output compares with the FEC count.
void CAVGUdtRecv::UpdateHoles(Channel& ch, uint32_t seq) {
  auto& pend = ch.pending;
  auto qi = pend.find(seq);
  Item& q = qi->second;
  const auto sameFrame = [](const Item& a, const Item& b) {
    return a.cGopIdx == b.cGopIdx && a.cFrameIdx == b.cFrameIdx;
  };
  const bool firstGop = ch.dwGopCnt <= 1;
  auto next = std::next(qi);
  if (next == pend.end() && qi != pend.begin()) {
    // q is the highest pending packet.
    if (q.cFecCnt != 0) {
      const Item& p = std::prev(qi)->second;
      q.cLostSoFar = static_cast<uint8_t>(q.cLostBefore + (sameFrame(p, q) ? p.cLostSoFar : 0));
    }
    return;
  }
  if (qi == pend.begin()) {
    if (next == pend.end()) return;
    Item& r = next->second;
    const int64_t g = static_cast<int64_t>(r.dwSeq) - q.dwSeq - 1;
    // The new lowest packet splits its successor's hole: if 110 lacked five and 107 arrives, g is
    // 2, 107 gets 5 - 2 - 1 = 2 for 105 and 106, and 110 keeps 2 for 108 and 109.
    if (g >= 0 && r.cLostBefore >= g) {
      const int lb = std::max<int64_t>(r.cLostBefore - g - 1, 0);
      q.cLostBefore = q.cLostSoFar = static_cast<uint8_t>(lb);
      r.cLostBefore = static_cast<uint8_t>(g);
      if (r.cFecCnt != 0) r.cLostSoFar = static_cast<uint8_t>(sameFrame(q, r) ? lb + g : g);
    } else {
      q.cLostBefore = q.cLostSoFar = 0;
    }
    return;
  }
  // Between two pending packets.
  auto pi = std::prev(qi);
  Item& p = pi->second;
  if (q.dwSeq - p.dwSeq > 2000) {
    q.cLostBefore = q.cLostSoFar = 0;
  } else {
    const int64_t g = static_cast<int64_t>(q.dwSeq) - p.dwSeq - 1;
    int lb = static_cast<int>(std::max<int64_t>(g, 0));
    // In the first GOP, after a frame's last packet, frames missing in between don't count: 104
    // after 100 with index 1 gives 1, not 3.
    if (firstGop && g > 0 && !sameFrame(p, q) && p.cPkgLeft == 0) lb = q.cPkgIdx;
    q.cLostBefore = static_cast<uint8_t>(std::min(lb, 255));
    if (q.cFecCnt != 0) q.cLostSoFar = static_cast<uint8_t>(sameFrame(p, q) ? q.cLostBefore + p.cLostSoFar : q.cPkgIdx);
  }
  if (next == pend.end()) return;
  Item& r = next->second;
  const int64_t d = static_cast<int64_t>(r.dwSeq) - q.dwSeq - 1;
  if (d == 0) {
    r.cLostBefore = 0;
  } else if (d >= 1 && r.cLostBefore >= d) {
    r.cLostBefore = static_cast<uint8_t>(d);
    if (firstGop && !sameFrame(q, r) && q.cPkgLeft == 0) r.cLostBefore = r.cPkgIdx;
  }
  // A missing packet of this frame has arrived, so the later ones count one less; the test keeps
  // the byte from wrapping to 255.
  for (auto it = next; it != pend.end() && sameFrame(it->second, q); ++it)
    if (it->second.cLostSoFar > 0) --it->second.cLostSoFar;
}

// Hands out each channel's packets from the lowest number and stops at the first that may not go,
// which keeps the order. The callback runs under m_chnMutex, so it must not call ChannelCount,
// ChannelDelay, LossCount or Clear, which lock it again.
void CAVGUdtRecv::Output(uint32_t now) {
  for (auto& [key, ch] : m_channels) {
    const bool audio = key.second == kSubAudio;
    uint32_t threshold = ch.dwPlayout;
    // Before the key frame's end is out or video has started, packets go almost at once instead of
    // waiting for the playout point.
    if (m_bFrameAware && (ch.cKeyState != 2 || (!audio && !ch.bStarted))) threshold = ch.dwTLMin + 10;
    for (auto it = ch.pending.begin(); it != ch.pending.end();) {
      Item& item = it->second;
      const uint32_t age = now - item.dwRecvTime;
      if (age > kForceOutputMs && m_dwRoomLogicState == 0) {
        m_dwRoomLogicState = 1;
        if (!m_bForcedLogged) {
          m_bForcedLogged = true;
          UDTR_LOG(4, "Output",
                   "UDTR: m_dwRoomLogicState didn't set to true for a long time(3s)! force to be true.");
        }
      }
      // A packet goes if nothing is missing before it, if its frame's FEC packets cover the losses
      // so far (3 cover 2, not 4), or if it has waited long enough.
      const bool mayGo = !m_bFrameAware || item.cLostBefore == 0 ||
                         (item.cFecCnt != 0 && item.cFecCnt >= item.cLostSoFar) ||
                         age >= (ch.bStarted ? m_passParams.dwTimelineDeltaMax : ch.dwTLDelta);
      const uint32_t tl = now - item.dwTimeStamp - udtrecv_detail::kHalf;
      if (!mayGo || tl < threshold || m_dwRoomLogicState == 0) break;
      if (m_callback) m_callback->OnRecvPacket(item.packet.get());
      // Counted on output, so a packet that was requested and came in time isn't lost.
      ch.seqStat.Add(static_cast<uint16_t>(item.dwSeq), &m_dwExpected, &m_dwReceived, &m_dwBursts);
      if (item.cKeyEnd) ch.cKeyState = 2;
      it = ch.pending.erase(it);
    }
  }
}

// Asks for missing numbers at most once per interval, with fixed times for the first 800 ms. The
// first call only sets the clocks.
void CAVGUdtRecv::Requests(uint32_t now) {
  if (!m_bFirstCheckSet) {
    m_bFirstCheckSet = true;
    m_dwFirstCheck = now;
    m_dwLastRequest = now;
  }
  if (!m_bWarmUpDone && now - m_dwFirstCheck >= 800) m_bWarmUpDone = true;
  const uint32_t interval = m_bWarmUpDone ? m_passParams.dwDataRequestInterval : 250;
  const uint32_t reget = m_bWarmUpDone ? m_passParams.dwFirstReGetTime : 300;
  if (now - m_dwLastRequest < interval) return;
  m_dwLastRequest = now;
  std::vector<tagUDTRequestItem> all;
  for (auto& entry : m_channels) {
    const ChannelKey key = entry.first;
    Channel& ch = entry.second;
    if (ch.pending.size() < 2) continue;
    const bool audio = key.second == kSubAudio;
    std::vector<tagUDTRequestItem> list;
    const auto add = [&](uint32_t seq) {
      if (list.size() < kMaxRequestList) list.push_back(tagUDTRequestItem{key.first, key.second, seq, 0});
    };
    const Item& first = ch.pending.begin()->second;
    if (m_bFrameAware && first.cLostBefore > 0) {
      UDTR_LOG(4, "Requests", "request: startSeq %5d first %d PreLost %d fidx %2d PkgIdxLeft %2d",
               static_cast<int>(first.dwSeq - first.cLostBefore), static_cast<int>(first.dwSeq), first.cLostBefore,
               first.cFrameIdx, first.cPkgLeft);
      for (uint32_t n = first.cLostBefore; n > 0; --n) add(first.dwSeq - n);
    }
    for (auto a = ch.pending.begin(), b = std::next(a); b != ch.pending.end() && list.size() < 10; ++a, ++b) {
      const Item& ia = a->second;
      const Item& ib = b->second;
      // Neighbours with no number between them have nothing to ask for.
      if (ib.dwSeq - ia.dwSeq == 1) continue;
      const uint32_t later =
          static_cast<int32_t>(ia.dwRecvTime - ib.dwRecvTime) > 0 ? ia.dwRecvTime : ib.dwRecvTime;
      // Gives packets that are merely out of order time to arrive by themselves.
      if (now - later <= reget) continue;
      if (!(audio || ch.bStarted || ib.cLostBefore > 0)) continue;
      // The time line value an answer would have after one round trip plus 100 ms: with an RTT of
      // 80, 180 from now. Past the limit it would come too late to be used.
      const uint32_t when = now + m_dwRTT - ib.dwTimeStamp - udtrecv_detail::kHalf + 100;
      if (when >= std::max(ch.dwTLMin + ch.dwTLDelta, ch.dwPlayout)) continue;
      for (uint32_t s = ia.dwSeq + 1; s != ib.dwSeq; ++s) add(s);
    }
    all.insert(all.end(), list.begin(), list.end());
  }
  if (m_bRequest && !all.empty() && m_callback) {
    m_callback->OnRequestData(0, all.data(), static_cast<uint32_t>(all.size()), 1);
    m_requested.fetch_add(all.size());
  }
}

void CAVGUdtRecv::Housekeeping(uint32_t now) {
  if (!m_bStatSet) {
    m_bStatSet = true;
    m_dwLastStat = now;
    return;
  }
  if (now - m_dwLastStat <= 2000) return;
  m_dwLastStat = now;
  for (auto it = m_channels.begin(); it != m_channels.end();) {
    Channel& ch = it->second;
    // Must precede the erase, or a dropped channel's counts would be missing from the totals.
    ch.seqStat.Close(&m_dwExpected, &m_dwReceived, &m_dwBursts);
    const uint32_t silent = now - ch.dwLastRecv;
    if (ch.pending.empty() && silent > kChannelSilenceMs) {
      UDTR_LOG(4, "Housekeeping", "CheckTimeOut Erase UIN:%llu subType %2d time_out %d",
               static_cast<unsigned long long>(it->first.first), it->first.second, static_cast<int>(silent));
      it = m_channels.erase(it);
    } else {
      ++it;
    }
  }
}

// With 100 expected, 97 received and 2 bursts, lossRate is 300, in ten-thousandths, and lossMode
// is 150, the mean burst length times 100.
void CAVGUdtRecv::CalcLoss(uint32_t now) {
  if (now - m_dwLastLossCalc <= m_passParams.dwLossCalcPeriod) return;
  m_dwLastLossCalc = now;
  const uint32_t lost = m_dwExpected > m_dwReceived ? m_dwExpected - m_dwReceived : 0;
  LossStat stat;
  stat.lossRate = m_dwExpected == 0 ? 0 : lost * 10000u / m_dwExpected;
  stat.lossMode = m_dwBursts == 0 ? 0 : lost * 100u / m_dwBursts;
  stat.expected = m_dwExpected;
  stat.received = m_dwReceived;
  {
    std::lock_guard<std::mutex> lock(m_statMutex);
    m_lossStat = stat;
  }
  if (m_dwExpected != m_dwReceived)
    UDTR_LOG(4, "CalcLoss", "UDTR CalcRecvLoss Total:%lu  Real:%lu LossRate:%lu LossMode:%lu",
             static_cast<unsigned long>(m_dwExpected), static_cast<unsigned long>(m_dwReceived),
             static_cast<unsigned long>(stat.lossRate), static_cast<unsigned long>(stat.lossMode));
  m_dwExpected = m_dwReceived = m_dwBursts = 0;
}

// Works with the 16-bit distance from wBase, which stays right across a wrap. The base lies one
// below the first number, so wHighest equals the count expected.
void CAVGUdtRecv::SeqStat::Add(uint16_t seq, uint32_t* expected, uint32_t* received, uint32_t* bursts) {
  if (!bHasBase) {
    bHasBase = true;
    wBase = static_cast<uint16_t>(seq - 1);
  }
  const uint16_t d = static_cast<uint16_t>(seq - wBase);
  // Numbers 1 to 199 behind the base belong to a closed part and are ignored.
  if (d > 65336) return;
  if (d > 2000) {
    Close(expected, received, bursts);
    wBase = static_cast<uint16_t>(seq - 1);
    Add(seq, expected, received, bursts);
    return;
  }
  ++dwCounted;
  if (d < wHighest) {
    for (auto it = gaps.begin(); it != gaps.end(); ++it) {
      if (d < it->first || d > it->second) continue;
      // Filling a gap splits it or shrinks it; a range filled whole is no
      // longer open.
      const auto range = *it;
      it = gaps.erase(it);
      // A gap of 5 to 9 filled at 7 leaves 5 to 6 and 8 to 9; moving on past the first piece keeps
      // them in order.
      if (range.first < d) it = std::next(gaps.insert(it, {range.first, static_cast<uint16_t>(d - 1)}));
      if (d < range.second) gaps.insert(it, {static_cast<uint16_t>(d + 1), range.second});
      break;
    }
    return;
  }
  if (d > wHighest + 1) gaps.emplace_back(static_cast<uint16_t>(wHighest + 1), static_cast<uint16_t>(d - 1));
  wHighest = d;
}

// Adds the part to the totals, each open gap as one burst, and moves the base up to the highest
// number, so that the next part starts right after it.
void CAVGUdtRecv::SeqStat::Close(uint32_t* expected, uint32_t* received, uint32_t* bursts) {
  *expected += wHighest;
  *received += dwCounted;
  *bursts += static_cast<uint32_t>(gaps.size());
  wBase = static_cast<uint16_t>(wBase + wHighest);
  wHighest = 0;
  dwCounted = 0;
  gaps.clear();
}

#undef UDTR_LOG
