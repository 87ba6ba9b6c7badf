/*
 * Sums several 16-bit sources in floating point and brings the result back to 16 bits, by plain
 * clipping in the saturating mode and otherwise by a gain that follows a peak envelope in dB. The
 * presets derive the curve and the release step from the public fields and clear the envelope, so
 * channels, rate and the curve choice must be set before a preset is called. Process carries the
 * envelope from one call to the next, which keeps the gain continuous across frame borders.
 */
#include "avkit/comp/libSpeechEngine/SumLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace sum_limiter_detail {

constexpr int32_t kTableSize = 32768;

float g_decibels[kTableSize];
std::once_flag g_decibelsOnce;

void BuildTable() {
  // Silence maps to minus infinity; the -150 dB floor in Process keeps that out of the envelope.
  g_decibels[0] = -std::numeric_limits<float>::infinity();
  for (int32_t i = 1; i < kTableSize; ++i) {
    g_decibels[i] = static_cast<float>(20.0 * std::log10(static_cast<double>(i) / kTableSize));
  }
}

// The level in dB of a summed sample, which may lie beyond 16 bits.
float LevelDb(int32_t magnitude) {
  if (magnitude < kTableSize) return g_decibels[magnitude];
  return static_cast<float>(20.0 * std::log10(static_cast<double>(magnitude) / kTableSize));
}

int16_t Saturate(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace sum_limiter_detail

CSumLimiter::CSumLimiter() { std::fill(std::begin(gains), std::end(gains), 1.0f); }

const float* CSumLimiter::DecibelTable() {
  std::call_once(sum_limiter_detail::g_decibelsOnce, sum_limiter_detail::BuildTable);
  return sum_limiter_detail::g_decibels;
}

void CSumLimiter::SetupPresetA() { Setup(-4.5f, alternativeCurve == 1 ? -3.3f : -1.2f); }

void CSumLimiter::SetupPresetB() { Setup(-4.8f, alternativeCurve == 1 ? -3.3f : -2.0f); }

void CSumLimiter::Setup(float knee, float curve) {
  envelopeDb = -150.0f;
  smoothedGain = 1.0f;
  lastGain = 1.0f;
  params = Params{};
  params.channels = channels;
  params.sampleRate = sampleRate;
  params.kneeLow = knee;
  params.kneeHigh = knee;
  params.curve = curve;
  params.slope = curve / (curve * knee / (curve - knee) + 0.01f);
  params.crossing = curve / (params.slope + 1.0f);
  params.offset = curve - params.slope * params.crossing;
  // 80000 / (250 x rate) is 0.02 dB per sample at 16 kHz, which comes to 320 dB per second at any
  // rate. A rate of zero or less gives no release instead of a division by zero.
  params.releasePerSample = sampleRate > 0 ? 80000.0f / (250.0f * static_cast<float>(sampleRate)) : 0.0f;
  DecibelTable();
}

// Unity below the knee; above it the output level rises along an
// exponential shoulder that meets the curve value only at infinity, so the
// limited peak stays below it.
float CSumLimiter::CurveGain(float level) const {
  const float knee = params.kneeHigh;
  if (!(level > knee)) return 1.0f;
  const float room = params.curve - knee;
  if (room <= 0.0f) return std::pow(10.0f, (params.curve - level) / 20.0f);
  // With preset A and a level of 0 dB the room is 3.3 dB, so the output level is -4.5 + 3.3 x (1 -
  // exp(-4.5 / 3.3)), about -2.04 dB, and the gain about 0.79.
  const float outDb = knee + room * (1.0f - std::exp(-(level - knee) / room));
  return std::pow(10.0f, (outDb - level) / 20.0f);
}

void CSumLimiter::Process(const int16_t* const* sources, int32_t n, int16_t* out, float* levels) {
  namespace d = sum_limiter_detail;
  if (sources == nullptr || out == nullptr || n <= 0 || sources[0] == nullptr) return;
  n = std::min(n, kMaxSamples);
  const int32_t count = std::clamp(sourceCount, 1, kMaxSources);
  // This path bypasses the limiter whatever the mode: the envelope, the last gain and levels stay
  // as they were.
  if (count == 1 && std::fabs(gains[0]) <= 1.0f && alternativeCurve != 1) {
    const float g = gains[0];
    const int16_t* s = sources[0];
    if (g == 1.0f) {
      std::copy(s, s + n, out);
    } else {
      for (int32_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(static_cast<float>(s[i]) * g);
    }
    return;
  }
  float acc[kMaxSamples];
  {
    const int16_t* s = sources[0];
    const float g = gains[0];
    for (int32_t i = 0; i < n; ++i) acc[i] = static_cast<float>(s[i]) * g;
  }
  for (int32_t k = 1; k < count; ++k) {
    const int16_t* s = sources[k];
    // Only the first source is required; a later null one adds nothing.
    if (s == nullptr) continue;
    const float g = gains[k];
    for (int32_t i = 0; i < n; ++i) acc[i] += static_cast<float>(s[i]) * g;
  }
  int32_t sum[kMaxSamples];
  for (int32_t i = 0; i < n; ++i) {
    // Truncated toward zero, kept inside 32 bits.
    sum[i] = static_cast<int32_t>(std::clamp(acc[i], -2.0e9f, 2.0e9f));
  }
  if (mode == kModeSaturate) {
    for (int32_t i = 0; i < n; ++i) out[i] = d::Saturate(sum[i]);
    return;
  }
  DecibelTable();
  const int32_t step = channels == 2 ? 2 : 1;
  float* levelOut = levelOutput == kLevelsFromCaller ? levels : nullptr;
  const float release = params.releasePerSample;
  float env = envelopeDb;
  for (int32_t i = 0, k = 0; i < n; i += step, ++k) {
    int32_t peak = std::abs(sum[i]);
    if (step == 2 && i + 1 < n) peak = std::max(peak, std::abs(sum[i + 1]));
    // A louder peak replaces the envelope at once, while a quieter one lets it fall by a single
    // release step, so the gain drops on the very sample that needs it and recovers slowly.
    env = std::max(d::LevelDb(peak), std::max(env - release, -150.0f));
    const float g = CurveGain(env);
    for (int32_t c = 0; c < step && i + c < n; ++c) {
      out[i + c] = d::Saturate(static_cast<int64_t>(static_cast<float>(sum[i + c]) * g));
    }
    if (levelOut != nullptr) levelOut[k] = env;
    lastGain = g;
  }
  envelopeDb = env;
  smoothedGain = lastGain;
}
