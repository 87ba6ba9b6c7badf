/*
 * Condenses raw audio and video measurements into the compact figures of the statistics.
 * Histograms become one packed word, per-key video meters become three parallel rows, and
 * speech-break records become a score with one quality pair per user. BuildAudioStreamList then
 * joins such user pairs and the jitter records to the streams by sender id. The video meters are
 * shared under a lock, and evaluating them also starts their next period.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"

#include <algorithm>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"

// Bucket 0 holds only the value 0, bucket 1 holds 1 to 10, bucket 2 holds 11 to 20 and so on. A
// value above kTop enters no bucket but still counts in the sum and the samples, so it lowers the
// shares and raises the average.
void CValueHistogram::Add(uint32_t value) {
  m_uSum += value;
  ++m_uSamples;
  if (value > kTop) return;
  m_uBuckets[value == 0 ? 0 : (value - 1) / 10 + 1] += 1;
}

// Shares are in units of half a percent: 3 of 4 samples give 150, and all of them give 200. The
// average goes in the extra last element. Without samples it answers false and leaves the output
// as it was, which also avoids dividing by zero.
bool CValueHistogram::Shares(uint8_t out[kBuckets + 1]) const {
  if (m_uSamples == 0) return false;
  for (int i = 0; i < kBuckets; ++i)
    out[i] = static_cast<uint8_t>(static_cast<uint64_t>(m_uBuckets[i]) * 200 / m_uSamples);
  out[kBuckets] = static_cast<uint8_t>(m_uSum / m_uSamples);
  return true;
}

// The average takes the lowest byte, the last bucket the byte above it, and bucket 0 the highest
// one used. More than seven buckets would not fit in the 64-bit word.
uint64_t PackQualityHistogram(const CValueHistogram& histogram, uint64_t current) {
  uint8_t shares[CValueHistogram::kBuckets + 1];
  if (!histogram.Shares(shares)) return current;
  uint64_t word = shares[CValueHistogram::kBuckets];
  for (int i = 0; i < CValueHistogram::kBuckets; ++i)
    word |= static_cast<uint64_t>(shares[i]) << (8 * (CValueHistogram::kBuckets - i));
  return word;
}

void CVideoFluencyMap::AddFrameTime(int32_t key, uint32_t time) {
  std::lock_guard<std::mutex> lock(m_lock);
  std::unique_ptr<CVideoFluencyMeter>& record = m_records[key];
  if (!record) record = std::make_unique<CVideoFluencyMeter>();
  record->AddFrameTime(time);
}

bool CVideoFluencyMap::Evaluate(int32_t out[3 * kEntries]) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  int i = 0;
  for (auto& entry : m_records) {
    CVideoFluencyMeter& record = *entry.second;
    // The spread and mean are read after Evaluate and before Reset, which ends the period for this
    // key.
    out[i] = record.Evaluate();
    out[kEntries + i] = record.spread();
    out[2 * kEntries + i] = record.meanInterval();
    record.Reset();
    // The index stops at the last slot, so records beyond kEntries overwrite that slot instead of
    // running past the row; they are still reset. With fewer records the remaining slots keep what
    // the caller put there.
    if (i < kEntries - 1) ++i;
  }
  return true;
}

// The upstream figures use finer units than the limits. With a loss limit of 5 and a delay limit
// of 300, upLoss must exceed 1000, upDelay 600 and downLoss 5; equal values raise nothing.
bool AudioAlertRaised(const tagAlertThresholds& limits, uint32_t upLoss, uint32_t upDelay, float downLoss) {
  return upLoss > 200 * limits.LossLimit() || upDelay > 2 * limits.DelayLimit() ||
         downLoss > static_cast<float>(limits.LossLimit());
}

void DefaultBigPicture(tagVideoEncStat* stat, const uint32_t cachedBig[8], bool all) {
  using S = tagVideoEncStat;
  uint32_t* v = stat->dwValue;
  // Known dimensions end the call even when `all` is set. If just one of them is 0, both are
  // replaced, so width and height come from the same source.
  if (v[S::kBigWidth] != 0 && v[S::kBigHeight] != 0) return;
  v[S::kBigWidth] = cachedBig[1];
  v[S::kBigHeight] = cachedBig[2];
  if (!all) return;
  v[S::kBigCodec] = cachedBig[0];
  v[S::kBigSentFps] = cachedBig[3];
  v[S::kBigEncBitrate] = cachedBig[4];
}

namespace enginestat_speech {
uint32_t BadShare(const KavoSpeechBreakInfo& r) { return (r.words[2] >> 16) & 0xFF; }
uint32_t MinorShare(const KavoSpeechBreakInfo& r) { return (r.words[2] >> 8) & 0xFF; }
// The word is read as signed, so 0xFFFFFFFF counts as -1 and not as heard.
bool Heard(const KavoSpeechBreakInfo& r) { return static_cast<int32_t>(r.words[3]) > 0; }
}  // namespace enginestat_speech

tagSpeechScore ScoreSpeechBreaks(const KavoSpeechBreakInfo* records, int32_t count, uint32_t recvBitsPerSecond) {
  namespace sp = enginestat_speech;
  tagSpeechScore result;
  if (records == nullptr || count <= 0) return result;
  const auto n = static_cast<size_t>(count);
  const auto heard = static_cast<uint32_t>(std::count_if(records, records + n, sp::Heard));
  // The received rate is split evenly among the heard records: 48000 over 3 gives 16000 each. With
  // none heard the share is 0, not a division by zero.
  const uint32_t share = heard > 0 ? recvBitsPerSecond / heard : 0;
  std::vector<int32_t> weights(n);
  std::vector<uint32_t> pairs(n);
  for (size_t i = 0; i < n; ++i) {
    const KavoSpeechBreakInfo& r = records[i];
    pairs[i] = AudioQualityEstimate(r.last, static_cast<int>(share), static_cast<int>(sp::BadShare(r)),
                                    static_cast<int>(sp::MinorShare(r)));
    // An unheard record gets weight 0 in the average, but its user entry and quality pair are
    // still listed.
    weights[i] = sp::Heard(r) ? 1 : 0;
    result.users.push_back({r.words[5], r.words[6], pairs[i]});
  }
  result.score = WeightedQualityAverage(n, weights.data(), pairs.data(), &result.valid);
  return result;
}

std::vector<tagAudioStreamStat> BuildAudioStreamList(const uint32_t* streams, int32_t streamCount,
                                                     const JitterStatRecord* jitter, int32_t jitterCount,
                                                     const std::vector<tagSpeechUser>& users) {
  std::vector<tagAudioStreamStat> list;
  if (streams == nullptr) return list;
  for (int32_t i = 0; i < streamCount; ++i) {
    tagAudioStreamStat entry;
    // The input is flat, eight words per stream, so stream 2 starts at word 16. Words 0 and 1 are
    // the two halves of the sender id used for both lookups.
    std::copy_n(streams + 8 * i, 8, entry.stream);
    const uint32_t low = entry.stream[0];
    const uint32_t high = entry.stream[1];
    for (int32_t j = 0; jitter != nullptr && j < jitterCount; ++j) {
      // Both halves must match, and the first matching record wins.
      if (jitter[j].senderIdLow != low || jitter[j].senderIdHigh != high) continue;
      std::copy(std::begin(jitter[j].figures), std::end(jitter[j].figures), entry.jitter);
      break;
    }
    const auto user = std::find_if(users.begin(), users.end(), [&](const tagSpeechUser& u) {
      return u.idLow == low && u.idHigh == high;
    });
    if (user != users.end()) {
      entry.quality[0] = QualityFirst(user->pair);
      entry.quality[1] = QualitySecond(user->pair);
    }
    // Each stream is listed even when neither lookup finds its sender; the unmatched fields keep
    // their initial values.
    list.push_back(entry);
  }
  return list;
}
