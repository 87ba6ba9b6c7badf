// CValueDistribution: a small histogram with up to 16 ascending upper
// bounds, which turns loss, delay and bit-rate samples into bucket shares;
// and the sum-and-count pair that averages a value. Plain records, used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <initializer_list>

class CValueDistribution {
 public:
  static constexpr uint32_t kMaxBounds = 16;
  // Sampled but not summed: a sample meaning "no value".
  static constexpr uint32_t kNoValue = 0xFFFFFFFF;

  // All words 0.
  void Reset();
  // Keeps min(n, 16) bounds.
  void SetBounds(uint32_t n, const uint32_t* bounds);
  void SetBounds(std::initializer_list<uint32_t> bounds);
  // Counts `v` in the first bucket whose bound is >= v; a value above every
  // bound is dropped. kNoValue is counted without changing sum or samples.
  void AddSample(uint32_t v);
  // Clears `words` words of `out`, then packs four bucket shares a word
  // (scale x counter / sum of counters, the first bucket in the top byte)
  // from bucket 4 x first on; all zeros without bounds or samples.
  void GetShares(uint32_t* out, uint32_t words, uint32_t scale, uint32_t first) const;
  // sum / samples (0 without samples).
  uint32_t GetAverage() const;

  uint32_t GetSum() const { return m_dwSum; }
  uint32_t GetBoundCount() const { return m_dwBoundCount; }
  uint32_t GetSamples() const { return m_dwSamples; }
  uint32_t GetCounter(uint32_t bucket) const { return bucket < kMaxBounds ? m_dwCounter[bucket] : 0; }

 private:
  uint32_t m_dwSum = 0;
  uint32_t m_dwBoundCount = 0;
  uint32_t m_dwSamples = 0;
  uint32_t m_dwBound[kMaxBounds] = {};
  uint32_t m_dwCounter[kMaxBounds] = {};
};

// A sum and the count of the values in it.
struct tagSumCount {
  uint32_t dwSum = 0;
  uint32_t dwCount = 0;
};

void AddSumCount(tagSumCount& pair, uint32_t v);
