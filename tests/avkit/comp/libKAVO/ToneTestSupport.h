// Measures of a played tone for the engine's end-to-end tests: the RMS of
// a stretch, the power at one frequency, and the first loud block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tone_test {

inline double Rms(const std::vector<int16_t>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// The signal's power at `frequency` (Hz at `rate`) over [from, from + count).
inline double PowerAt(const std::vector<int16_t>& s, size_t from, size_t count, double frequency, int32_t rate) {
  const double w = 2 * std::numbers::pi * frequency / rate;
  double re = 0;
  double im = 0;
  for (size_t i = 0; i < count && from + i < s.size(); ++i) {
    re += s[from + i] * std::cos(w * static_cast<double>(i));
    im -= s[from + i] * std::sin(w * static_cast<double>(i));
  }
  return re * re + im * im;
}

// The power at `tone` over the strongest of a few other frequencies.
inline double ToneDominance(const std::vector<int16_t>& s, size_t from, size_t count, double tone, int32_t rate) {
  double other = 1.0;
  for (double f : {250.0, 500.0, 750.0, 1250.0, 1500.0, 2000.0, 3000.0, 5000.0}) {
    other = std::max(other, PowerAt(s, from, count, f, rate));
  }
  return PowerAt(s, from, count, tone, rate) / other;
}

// The index of the first block of `block` samples louder than RMS 1000;
// -1 when none is.
inline int FirstLoudBlock(const std::vector<int16_t>& s, size_t block) {
  for (size_t b = 0; (b + 1) * block <= s.size(); ++b) {
    if (Rms(s, b * block, block) > 1000) return static_cast<int>(b);
  }
  return -1;
}

}  // namespace tone_test
