// The frequency check of the two-party tests: which tone a recording of
// played-out sound holds. Used by the AV kit's two-party room test and the
// host's two-device lesson test.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/WavFile.h"

namespace tonefrequency {

// The strongest frequency of the loud part of `wav` (its 20 ms blocks
// above a floor, at most four seconds of them), on a 5 Hz grid; 0 when
// fewer than ten blocks are loud.
inline double StrongestFrequency(const plat::WavData& wav) {
  const int channels = std::max(1, wav.channels);
  std::vector<double> mono;
  for (size_t i = 0; i + channels <= wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
  const size_t block = static_cast<size_t>(wav.sampleRate / 50);
  std::vector<double> loud;
  for (size_t at = 0; at + block <= mono.size() && loud.size() < static_cast<size_t>(wav.sampleRate) * 4;
       at += block) {
    double energy = 0;
    for (size_t i = at; i < at + block; ++i) energy += mono[i] * mono[i];
    if (std::sqrt(energy / block) > 300.0) loud.insert(loud.end(), mono.begin() + at, mono.begin() + at + block);
  }
  if (block == 0 || loud.size() < block * 10) return 0;
  double best = 0, bestPower = -1;
  for (double f = 100; f < wav.sampleRate / 2.0 - 100; f += 5) {
    // Goertzel: the power of `loud` at f.
    const double coeff = 2 * std::cos(2 * M_PI * f / wav.sampleRate);
    double s1 = 0, s2 = 0;
    for (double x : loud) {
      const double s0 = x + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

}  // namespace tonefrequency
