// The polyphase resampler kernel that the PCM conversion node calls: set up
// for a channel count and a rate pair, it converts 16-bit interleaved
// samples from an input buffer into an output buffer of a given capacity.
// Its state is valid while its guard word is kPolyphaseGuardValid; Release
// marks it kPolyphaseGuardReleased. Built on CKavoRateConverter, so the
// filter's history carries across calls.
#pragma once

#include <cstdint>

#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"

inline constexpr uint32_t kPolyphaseGuardValid = 0x12345678u;
inline constexpr uint32_t kPolyphaseGuardReleased = 0xDEADBEEFu;

class CPolyphaseResampler {
 public:
  CPolyphaseResampler() = default;

  // 0 with the guard set valid, or -1 (guard left released) when the
  // converter refuses the figures.
  int32_t Setup(int32_t channels, int32_t inRate, int32_t outRate);
  // The bytes written: -1 when the state is not valid, 0 when an argument
  // is null. Converts whole frames of `inBytes` while the output has room;
  // *consumedBytes (when given) receives the input bytes taken.
  int32_t Process(const int16_t* in, int32_t inBytes, int16_t* out, int32_t outCapacity,
                  int32_t* consumedBytes = nullptr);
  // Input bytes needed for `outBytes` more output bytes.
  int32_t InputBytesFor(int32_t outBytes) const;
  // The block of silence that primes the filter and, at the end of a
  // stream, pushes out what it still holds: its delay in input bytes.
  int32_t SilenceBytes() const;
  // Back to the state just after Setup.
  void ResetPhase();
  void Release();

  uint32_t Guard() const { return guard_; }
  bool IsValid() const { return guard_ == kPolyphaseGuardValid; }
  int32_t Channels() const { return converter_.Channels(); }

 private:
  uint32_t guard_ = kPolyphaseGuardReleased;
  CKavoRateConverter converter_;
};
