// The media engine's statistics operations: encode and receive figures from
// the sessions, the audio record with its alert, the histograms and the
// video fluency map.
#include <algorithm>
#include <array>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

namespace enginestat_detail {
constexpr const char* kModule = "CMultiMediaEngine";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineStat";
// GetVideoStat evaluates the fluency at most once per this interval.
constexpr uint32_t kFluencyIntervalMs = 2000;
constexpr uint32_t kFluencyCap = 50;
// Speech scores from 51 points on stay out of the speech histogram.
constexpr uint32_t kSpeechScoreLimit = 51 * 256;
}  // namespace enginestat_detail

// Every expansion passes LogWriter::Instance(), the module and source names and the current
// __LINE__, so a call gives only the level, the function name and a printf-style format with its
// arguments.
#define ES_LOG(level, function, ...)                                                                    \
  LogWriter::Print(LogWriter::Instance(), level, enginestat_detail::kModule, enginestat_detail::kSource, \
                   __LINE__, function, __VA_ARGS__)

// Takes m_statLock because RefreshAudioStreams and AddLossSample add to these histograms under the
// same lock. The cached audio record and the uplink means are left as they are.
void CMultiMediaEngine::ClearHistograms() {
  std::lock_guard<std::mutex> lock(m_statLock);
  m_speechHist.Clear();
  m_lossHist[0].Clear();
  m_lossHist[1].Clear();
}

int32_t CMultiMediaEngine::AddFrameTime(int32_t key, uint32_t time) {
  m_fluency.AddFrameTime(key, time);
  return 1;
}

// Writes int32 words to `out`, which must hold 3 * CVideoFluencyMap::kEntries of them, as the
// buffer in GetVideoStat does. The first parameter is ignored.
int32_t CMultiMediaEngine::GetVidFluEvaStat(int32_t, void* out) {
  return m_fluency.Evaluate(static_cast<int32_t*>(out)) ? 1 : 0;
}

int32_t CMultiMediaEngine::GetVideoStat(void* out) {
  auto* stat = static_cast<tagVideoEncStat*>(out);
  if (!stat) return 0;
  {
    // The lock covers the null test and the use of the encode session together, and also
    // m_bigCache, which GetEncStreamStat uses too. It is released before the fluency evaluation
    // and logging below.
    std::lock_guard<std::mutex> lock(m_encLock);
    if (!m_pVideoEncSess) return 0;
    m_pVideoEncSess->GetEncVideoStat(stat);
    DefaultBigPicture(stat, m_bigCache, true);
  }
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  // The first call only starts the clock, so the earliest evaluation comes on a later call, more
  // than 2000 ms after it.
  if (!m_bVideoStatTimed) {
    m_bVideoStatTimed = true;
    // The tick is cut to 32 bits, and the unsigned subtraction below stays right across a wrap:
    // from 0xFFFFFF00 to 0x00000800 gives 0x900, or 2304 ms, so the evaluation runs.
    m_uVideoStatTime = now;
  } else if (now - m_uVideoStatTime > enginestat_detail::kFluencyIntervalMs) {
    // Set before the evaluation, so a failed one also waits a full interval and its log line is
    // not repeated on every poll.
    m_uVideoStatTime = now;
    int32_t fluency[3 * CVideoFluencyMap::kEntries] = {};
    if (GetVidFluEvaStat(0, fluency)) {
      // The buffer is three blocks of kEntries words: packed scores, deviations, mean frame times.
      // Only entry 0 of each is logged. The score word holds two values: 0x00500046 prints as 70
      // (low half) and 80 (high half).
      ES_LOG(5, "GetVideoStat", "------CMultiMediaEngine::GetVideoStat: StdDev %6d, MeanFT %4d, Score %3d %3d.",
             fluency[CVideoFluencyMap::kEntries], fluency[2 * CVideoFluencyMap::kEntries], fluency[0] & 0xFFFF,
             fluency[0] >> 16);
    } else {
      ES_LOG(4, "GetVideoStat",
             "!!!!!!CMultiMediaEngine::GetVideoStat: fail to get video fluency evaluation statistics.");
    }
  }
  return 1;
}

// Combines figures of one session with receive figures that belong to no single session: loss and
// window mean come from the shared RecvQosStat holder, so they do not depend on `index`. The
// shared_ptr keeps the session alive until the call ends.
int32_t CMultiMediaEngine::GetRecvVideoStat(int32_t index, void* out) {
  auto* stat = static_cast<tagRecvVideoStat*>(out);
  std::shared_ptr<CVideoSession> session = SessionOf(index);
  if (!session || !stat) return 0;
  session->GetRecvVideoStat(stat);
  {
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    // Written after the session has filled the record, so the holder's values are the ones the
    // caller sees.
    stat->fLossRate = holder.stat.fLoss;
    stat->uWindowMean = holder.stat.uiMeanJitter;
  }
  ES_LOG(5, "GetRecvVideoStat", "decoderfps %d bit %d delay %d loss %d", static_cast<int>(stat->uDecFps),
         static_cast<int>(stat->uDecKbps), static_cast<int>(stat->uFrameDelay), static_cast<int>(stat->fLossRate));
  // Values above the cap are cut to it: 73 is reported as 50, while 42 stays 42.
  stat->uFluency[0] = std::min(stat->uFluency[0], enginestat_detail::kFluencyCap);
  stat->uFluency[1] = std::min(stat->uFluency[1], enginestat_detail::kFluencyCap);
  return 1;
}

// Fills a flat word array by fixed positions. Words 3 to 19 are written, so the buffer needs at
// least 20 words, and words 0 to 2 are left untouched for the caller.
int32_t CMultiMediaEngine::GetRecvStreamStat(int32_t index, void* out) {
  auto* words = static_cast<uint32_t*>(out);
  std::shared_ptr<CVideoSession> session = SessionOf(index);
  if (!session || !words) return 0;
  tagRecvVideoStat stat;
  session->GetRecvVideoStat(&stat);
  uint32_t expected = 0, received = 0, mean = 0;
  {
    // The three figures are copied out together so that they belong to the same update, and the
    // lock is not held while the output is written.
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    expected = holder.stat.uiSumExpected;
    received = holder.stat.uiSumReceived;
    mean = holder.stat.uiMeanJitter;
  }
  words[3] = stat.uWidth;
  words[4] = stat.uHeight;
  words[5] = expected;
  words[6] = received;
  words[7] = words[8] = 0;
  words[9] = mean;
  words[10] = stat.uStalls;
  words[11] = words[13] = stat.uRecvKbps;
  words[12] = words[14] = words[16] = stat.uDecFps;
  words[15] = stat.uDecKbps;
  words[17] = static_cast<uint32_t>(stat.nHwState);
  words[18] = std::min(stat.uFluency[0], enginestat_detail::kFluencyCap);
  words[19] = stat.uFluency[1];
  return 1;
}

// Reports one of the two encoded pictures, the small one when `small` is non-zero. Word 0 tells
// which: 1 for small, 0 for big. Words 0 to 7, 9 and 10 are written and word 8 is not, so the
// buffer needs at least 11 words.
int32_t CMultiMediaEngine::GetEncStreamStat(void* out, int32_t small) {
  auto* words = static_cast<uint32_t*>(out);
  if (!words) return 0;
  tagVideoEncStat stat;
  {
    std::lock_guard<std::mutex> lock(m_encLock);
    if (!m_pVideoEncSess) return 0;
    m_pVideoEncSess->GetEncVideoStat(&stat);
    DefaultBigPicture(&stat, m_bigCache, false);
  }
  m_capturedFrames.CheckWindow();
  // The rate is fetched scaled by 10 and rounded to the nearest whole frame: 148 gives 153 / 10 =
  // 15, and 144 gives 149 / 10 = 14.
  const uint32_t captureFps = (m_capturedFrames.GetCountRate(10) + 5) / 10;
  const uint32_t* v = stat.dwValue;
  using S = tagVideoEncStat;
  if (small) {
    const uint32_t fill[] = {1, v[S::kSmallWidth], v[S::kSmallHeight], captureFps, v[S::kSmallSentFps],
                             v[S::kSmallEncBitrate], v[S::kSmallSentKbps], 0};
    std::copy(std::begin(fill), std::end(fill), words);
    words[9] = v[S::kSmallHwState];
    words[10] = v[S::kSmallEncBitrate];
  } else {
    const uint32_t fill[] = {0, v[S::kBigWidth], v[S::kBigHeight], captureFps, v[S::kBigSentFps],
                             v[S::kBigEncBitrate], v[S::kBigSentKbps], 0};
    std::copy(std::begin(fill), std::end(fill), words);
    words[9] = v[S::kBigHwState];
    words[10] = v[S::kBigEncBitrate];
  }
  return 1;
}

// Rebuilds the per-stream and speech quality part of m_audioStat. GetAudioStat calls it with
// m_statLock held and m_pSpeechEngine checked; it must not lock m_statLock itself, since a
// std::mutex cannot be taken twice by one thread.
void CMultiMediaEngine::RefreshAudioStreams(uint32_t recvBitsPerSecond) {
  constexpr int32_t kMaxStreams = 10;
  constexpr int32_t kStreamWords = 8;
  constexpr int32_t kMaxJitterUsers = 10;
  constexpr int32_t kSpeechBreakBytes = 1024;
  int32_t streams = 0;
  m_pSpeechEngine->GetStreamStatCount(&streams);
  if (streams > kMaxStreams - 1) {
    ES_LOG(5, "GetAudioStat", "nSize = %d\n", static_cast<int>(streams));
    streams = kMaxStreams;
  }
  // Sized for the full 10 streams of 8 words whatever the count, so the count passed to
  // GetStreamStats never exceeds the room.
  std::vector<uint32_t> streamWords(static_cast<size_t>(kMaxStreams * kStreamWords));
  if (streams > 0) m_pSpeechEngine->GetStreamStats(streamWords.data(), &streams);
  // The count is passed by pointer and may come back changed, so it is clamped again before it is
  // used as a length. This also turns a negative count into 0.
  streams = std::clamp(streams, 0, kMaxStreams);

  std::vector<JitterStatRecord> jitter(kMaxJitterUsers);
  int32_t jitterCount = 0;
  void* found = nullptr;
  if (GetEngineInterface("kavo_JitterInfo", &found) && found) {
    auto* info = static_cast<CKAVOJitterCtrl*>(found);
    info->GetJitterStatCount(&jitterCount);
    jitterCount = std::clamp(jitterCount, 0, kMaxJitterUsers);
    if (jitterCount > 0) info->GetJitterStats(jitter.data(), &jitterCount);
    jitterCount = std::clamp(jitterCount, 0, kMaxJitterUsers);
  }

  constexpr int32_t kSpeechRecords = kSpeechBreakBytes / static_cast<int32_t>(sizeof(KavoSpeechBreakInfo));
  std::vector<KavoSpeechBreakInfo> breaks(kSpeechRecords);
  int32_t breakCount = 0;
  // Reset so that the null test below cannot pass on the jitter pointer left from the previous
  // lookup, which would then be cast to the wrong type.
  found = nullptr;
  if (GetEngineInterface("kavo_SpeechBreakDetect", &found) && found) {
    // Goes in as the capacity in records and comes back as the number filled. A non-zero result
    // from the call discards the list.
    breakCount = kSpeechRecords;
    if (static_cast<CKAVOSpeechBreakDetect*>(found)->GetSpeechBreakList(breaks.data(), &breakCount) != 0)
      breakCount = 0;
    breakCount = std::clamp(breakCount, 0, kSpeechRecords);
  }
  // Also runs with no breaks. Its `users` result feeds BuildAudioStreamList below, so the scoring
  // has to come first.
  const tagSpeechScore speech = ScoreSpeechBreaks(breaks.data(), breakCount, recvBitsPerSecond);
  // The score carries 8 fraction bits. 12928 is 50.5: it passes the limit of 13056, is added as
  // 50, and is stored below as uiQuality1 = 50 and uiQuality0 = 128.
  if (speech.valid && speech.score < enginestat_detail::kSpeechScoreLimit)
    m_speechHist.Add(speech.score >> 8);

  tagAudioStat& a = m_audioStat;
  a.channels = BuildAudioStreamList(streamWords.data(), streams, jitter.data(), jitterCount, speech.users);
  a.uiQuality0 = speech.score & 0xFF;
  a.uiQuality1 = speech.score >> 8;
  a.bQualityValid = speech.valid ? 1 : 0;
}

// With `refresh` non-zero the cached record is recomputed and then copied out; with 0 the caller
// gets the record of the last refresh. Both happen under m_statLock, so a reader never sees a
// half-updated record.
int32_t CMultiMediaEngine::GetAudioStat(void* out, int32_t refresh) {
  auto* stat = static_cast<tagAudioStat*>(out);
  if (!stat || !m_pSpeechEngine) return 0;
  std::lock_guard<std::mutex> lock(m_statLock);
  if (refresh) {
    tagAudioStat& a = m_audioStat;
    float downLoss = 0;
    {
      CRecvQosStatHolder& holder = RecvQosStat();
      // Taken while m_statLock is held. Code that holds this mutex must therefore not go on to
      // take m_statLock, or the two threads could deadlock.
      std::lock_guard<std::mutex> qos(holder.mutex);
      a.uiRecvExpected = holder.stat.uiSumExpected;
      a.uiRecv = holder.stat.uiSumReceived;
      a.uiJitter = holder.stat.uiMeanJitter;
      downLoss = holder.stat.fLoss;
    }
    m_recvAudioBytes.Update();
    // The factor 8 turns bytes into bits. The exact bit rate goes to the speech scoring, while the
    // record keeps whole kbps, so 64900 is stored as 64.
    const uint32_t recvBits = m_recvAudioBytes.GetByteRate(8);
    a.uiRecvKbps = recvBits / 1000;
    RefreshAudioStreams(recvBits);
    a.uiDelay = m_uAudioStatA;
    a.uiLossTime = m_uAudioStatB;
    // Without a network sink the two encode bitrates keep their values from the earlier refresh.
    if (m_pNetSink) {
      a.uiEncBitrate = m_pNetSink->GetEncodedAudioBitrate();
      a.uiEncPacketBitrate = m_pNetSink->GetPacketBitrate();
    }
    ES_LOG(4, "GetAudioStat", "Upload audio_enc_br:%2d kbps, audio_enc_pktbr:%2d kbps. \n",
           static_cast<int>(a.uiEncBitrate), static_cast<int>(a.uiEncPacketBitrate));
    // Puts the two sets of four thresholds end to end: set 0 in positions 0 to 3, set 1 in 4 to 7.
    for (int set = 0; set < 2; ++set)
      std::copy(std::begin(m_thresholds.set[set]), std::end(m_thresholds.set[set]), a.uiThresholds + 4 * set);
    // Joins the downlink loss just read with the uplink means last stored by UpdateUpLinkStat. The
    // flag changes only on a refresh, so new uplink figures do not show until then.
    a.bAlert = AudioAlertRaised(m_thresholds, m_uUpLoss, m_uUpDelay, downLoss) ? 1 : 0;
    if (a.bAlert) {
      ES_LOG(4, "GetAudioStat", "!!!Alert!!! [Down Loss]: %d , [Up Loss]: %d , [Up Delay]: %d",
             static_cast<int>(downLoss), static_cast<int>(m_uUpLoss), static_cast<int>(m_uUpDelay));
    }
  }
  *stat = m_audioStat;
  return 1;
}

// Returns the flag of the last refreshing GetAudioStat call and evaluates nothing itself.
int32_t CMultiMediaEngine::IsAudioAlert() {
  std::lock_guard<std::mutex> lock(m_statLock);
  return m_audioStat.bAlert;
}

// The present value of *out is an input to the packing as well as the place for the result, so the
// caller must set it beforehand.
int32_t CMultiMediaEngine::GetAudioQualityHistogram(uint64_t* out) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(m_statLock);
  *out = PackQualityHistogram(m_speechHist, *out);
  return 1;
}

// A sample not marked valid is accepted with 1 but not counted. A valid one goes into both
// histograms under one lock, which keeps their sample counts in step.
int32_t CMultiMediaEngine::AddLossSample(const void* report) {
  const auto* sample = static_cast<const tagLossSample*>(report);
  if (!sample) return 0;
  if (!sample->bValid) return 1;
  std::lock_guard<std::mutex> lock(m_statLock);
  m_lossHist[0].Add(sample->uFirst);
  m_lossHist[1].Add(sample->uSecond);
  return 1;
}

// Either pointer may be null to skip that histogram, and the result is 1 even when both are.
int32_t CMultiMediaEngine::GetLossHistograms(void* first, void* second) {
  std::lock_guard<std::mutex> lock(m_statLock);
  if (first) m_lossHist[0].Shares(static_cast<uint8_t*>(first));
  if (second) m_lossHist[1].Shares(static_cast<uint8_t*>(second));
  return 1;
}

// Stores the plain means over the report's entries for the next alert check. Division truncates:
// losses 3, 4 and 4 give 11 / 3 = 3. An empty list sets both means to 0 instead of keeping the old
// ones.
int32_t CMultiMediaEngine::UpdateUpLinkStat(const void* report) {
  const auto* list = static_cast<const tagUpLinkReport*>(report);
  if (!list) return 0;
  // 64-bit sums keep many 32-bit entries from overflowing before the division.
  uint64_t loss = 0, delay = 0;
  for (const tagUpLinkEntry& entry : list->entries) {
    loss += entry.uUpLoss;
    delay += entry.uUpDelay;
  }
  const size_t n = list->entries.size();
  std::lock_guard<std::mutex> lock(m_statLock);
  m_uUpLoss = n ? static_cast<uint32_t>(loss / n) : 0;
  m_uUpDelay = n ? static_cast<uint32_t>(delay / n) : 0;
  return 1;
}

// Returns 0 only when the interface lookup fails. A null interface, a null buffer or a length of 0
// or less still gives 1, so 1 does not prove that text was written.
int32_t CMultiMediaEngine::GetEngineStat(void* a, void* b) {
  void* found = nullptr;
  if (!GetEngineInterface("kavo_engine_stat_interface_id", &found)) {
    ES_LOG(4, "GetEngineStat", "no pinst");
    return 0;
  }
  auto* stat = static_cast<CKAVOEngieStatInterface*>(found);
  if (!stat) {
    ES_LOG(4, "GetEngineStat", "no pEngieStatInterface");
    return 1;
  }
  // (report buffer, its length in bytes)
  const int32_t* length = static_cast<const int32_t*>(b);
  if (a && length && *length > 0) stat->GetEngineStatStr(static_cast<char*>(a), *length);
  return 1;
}

int32_t CMultiMediaEngine::GetAudioAbility(int32_t out[4]) {
  if (!out) return 0;
  out[0] = m_nInitResult;
  // Cleared first, so the words read 0 when the FEC interface is not available. Only out[1] can be
  // set afterwards.
  out[1] = out[2] = out[3] = 0;
  void* found = nullptr;
  if (GetEngineInterface("kavo_rsfec", &found) && found) {
    auto* fec = static_cast<CKAVORsFEC*>(found);
    int32_t count = 0;
    fec->GetFECStatCount(&count);
    constexpr int32_t kEntryBytes = 36;
    if (count < 0) count = 0;
    // Holds at least one entry, so the pointer handed over is valid even for a count of 0. A count
    // of 3 gives 108 bytes.
    std::vector<uint8_t> entries(static_cast<size_t>(count > 0 ? count : 1) * kEntryBytes);
    // What is kept is the call's return value; the entries and the updated count are dropped when
    // the block ends.
    out[1] = fec->GetFECStats(entries.data(), &count);
  }
  return 1;
}
