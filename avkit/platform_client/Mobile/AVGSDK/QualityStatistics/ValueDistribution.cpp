/*
 * Sorts samples into buckets by upper bound and packs each bucket's share of the total into bytes,
 * four to a word. SetBounds must come before AddSample, because without bounds no sample is
 * counted.
 */
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/ValueDistribution.h"

#include <algorithm>

// Clears the bounds too, so they must be set again.
void CValueDistribution::Reset() { *this = CValueDistribution(); }

void CValueDistribution::SetBounds(uint32_t n, const uint32_t* bounds) {
  m_dwBoundCount = std::min(n, kMaxBounds);
  for (uint32_t i = 0; i < m_dwBoundCount; ++i) m_dwBound[i] = bounds ? bounds[i] : 0;
}

void CValueDistribution::SetBounds(std::initializer_list<uint32_t> bounds) {
  SetBounds(static_cast<uint32_t>(bounds.size()), bounds.begin());
}

void CValueDistribution::AddSample(uint32_t v) {
  const uint32_t* end = m_dwBound + std::min(m_dwBoundCount, kMaxBounds);
  const uint32_t* begin = m_dwBound;
  // The binary search needs ascending bounds. With 10, 20, 50, a sample of 20 lands in bucket 1
  // and 51 is dropped.
  const uint32_t* bound = std::lower_bound(begin, end, v);
  if (bound == end) return;
  // kNoValue gets this far only if a bound equals 0xFFFFFFFF.
  if (v != kNoValue) {
    m_dwSum += v;
    m_dwSamples += 1;
  }
  m_dwCounter[bound - begin] += 1;
}

void CValueDistribution::GetShares(uint32_t* out, uint32_t words, uint32_t scale,
                                   uint32_t first) const {
  if (!out) return;
  std::fill(out, out + words, 0u);
  uint64_t total = 0;
  for (uint32_t counter : m_dwCounter) total += counter;
  const uint32_t n = m_dwBoundCount;
  if (n == 0 || total == 0 || 4 * first >= n) return;
  const uint32_t filled = std::min(words, (n - 4 * first + 3) / 4);
  for (uint32_t w = 0; w < filled; ++w) {
    uint32_t word = 0;
    for (uint32_t j = 0; j < 4; ++j) {
      const uint32_t bucket = 4 * (first + w) + j;
      const uint32_t counter = bucket < kMaxBounds ? m_dwCounter[bucket] : 0;
      // Only the low 8 bits are kept. Counters 1 and 3 at scale 100 give 25 and 75, packed as
      // 0x194B0000.
      const uint32_t share = static_cast<uint32_t>(uint64_t{scale} * counter / total) & 0xFF;
      word |= share << (24 - 8 * j);
    }
    out[w] = word;
  }
}

uint32_t CValueDistribution::GetAverage() const { return m_dwSamples ? m_dwSum / m_dwSamples : 0; }

void AddSumCount(tagSumCount& pair, uint32_t v) {
  pair.dwSum += v;
  pair.dwCount += 1;
}
