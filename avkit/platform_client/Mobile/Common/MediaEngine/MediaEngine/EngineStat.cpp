#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"

void CValueHistogram::Add(uint32_t value) {
  m_uSum += value;
  ++m_uSamples;
  if (value > kTop) return;
  m_uBuckets[value == 0 ? 0 : (value - 1) / 10 + 1] += 1;
}

bool CValueHistogram::Shares(uint8_t out[kBuckets + 1]) const {
  if (m_uSamples == 0) return false;
  for (int i = 0; i < kBuckets; ++i)
    out[i] = static_cast<uint8_t>(static_cast<uint64_t>(m_uBuckets[i]) * 200 / m_uSamples);
  out[kBuckets] = static_cast<uint8_t>(m_uSum / m_uSamples);
  return true;
}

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
    out[i] = record.Evaluate();
    out[kEntries + i] = record.spread();
    out[2 * kEntries + i] = record.meanInterval();
    record.Reset();
    if (i < kEntries - 1) ++i;
  }
  return true;
}

size_t CVideoFluencyMap::Size() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_records.size();
}

bool AudioAlertRaised(const tagAlertThresholds& limits, uint32_t upLoss, uint32_t upDelay, float downLoss) {
  return upLoss > 200 * limits.LossLimit() || upDelay > 2 * limits.DelayLimit() ||
         downLoss > static_cast<float>(limits.LossLimit());
}
