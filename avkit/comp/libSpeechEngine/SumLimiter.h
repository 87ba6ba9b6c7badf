// CSumLimiter: adds up to 20 interleaved 16-bit PCM sources, each with its
// own gain, and keeps the sum from clipping with a soft peak limiter. The
// mixer sums every played frame with it; the capture side and the echo
// control use it with one source as a gain-and-limit stage.
//
// The limiter follows the peak envelope of the sum in dB (the level of each
// sample, or of the louder sample of a stereo pair, held and released by a
// fixed step per sample) and maps it through a two-segment curve: below the
// knee the gain is unity, above it the output level approaches the curve
// value (below full scale) along an exponential shoulder, so no sum leaves
// 16 bits even with every source at full scale. The caller sets channels,
// rate, gains, mode and the level-output choice; a preset then sets up the
// curve. One record per user, used on that user's thread.
#pragma once

#include <cstdint>

class CSumLimiter {
 public:
  static constexpr int32_t kMaxSources = 20;
  // The largest n that one Process call takes (all channels).
  static constexpr int32_t kMaxSamples = 7680;
  // Mode 1 sums and saturates; any other value sums and limits.
  static constexpr int32_t kModeSaturate = 1;
  // Level output -1: the caller hands the buffer that gets the envelope.
  static constexpr int32_t kLevelsFromCaller = -1;

  CSumLimiter();

  // Preset A (mixer, capture base): knee -4.5 dB, curve -1.2 dB (-3.3 dB on
  // the alternative curve). Preset B (echo control, capture processing):
  // knee -4.8 dB, curve -2.0 dB (-3.3 dB). Both clear the envelope.
  void SetupPresetA();
  void SetupPresetB();

  // Sums sourceCount sources of n samples each (all channels) into out.
  // levels, when given and level output is -1, receives the envelope in dB
  // per sample (per pair for stereo).
  void Process(const int16_t* const* sources, int32_t n, int16_t* out, float* levels);

  // The shared table of 20 x log10(i / 32768), i < 32768; built once by the
  // first set-up of any record.
  static const float* DecibelTable();

  int32_t channels = 1;
  int32_t sampleRate = 16000;
  int32_t sourceCount = 1;
  float gains[kMaxSources];
  int32_t mode = 0;
  int32_t levelOutput = 0;
  int32_t alternativeCurve = 0;

  // What the presets write: the limiter's channels and rate, its fixed
  // constants, the knee points, the curve value with the slope, its
  // crossing and offset, and the release step in dB per sample.
  struct Params {
    int32_t channels = 1;
    int32_t sampleRate = 16000;
    float unity = 1.0f;
    float constantB = 130.0f;
    float constantC = 0.5f;
    float constantD = 250.0f;
    float kneeLow = -4.5f;
    float kneeHigh = -4.5f;
    float curve = -1.2f;
    float slope = 0.0f;
    float crossing = 0.0f;
    float offset = 0.0f;
    float releasePerSample = 0.0f;
  } params;

  // Kept between calls: the envelope (dB), the smoothed and the last gain.
  float envelopeDb = -150.0f;
  float smoothedGain = 1.0f;
  float lastGain = 1.0f;

 private:
  void Setup(float knee, float curve);
  // The linear gain for an envelope level in dB.
  float CurveGain(float envelopeDb) const;
};
