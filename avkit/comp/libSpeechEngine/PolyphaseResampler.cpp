/*
 * Puts a guard word in front of a rate converter and translates between the callers' byte counts
 * and the converter's frame counts. Setup has to succeed before Process or the size queries do any
 * work; after Release they return -1 or 0 until the next Setup.
 */
#include "avkit/comp/libSpeechEngine/PolyphaseResampler.h"

int32_t CPolyphaseResampler::Setup(int32_t channels, int32_t inRate, int32_t outRate) {
  guard_ = kPolyphaseGuardReleased;
  if (converter_.Init(channels, inRate, outRate) != 0) return -1;
  guard_ = kPolyphaseGuardValid;
  return 0;
}

int32_t CPolyphaseResampler::Process(const int16_t* in, int32_t inBytes, int16_t* out,
                                     int32_t outCapacity, int32_t* consumedBytes) {
  // Cleared first, so that the early exits report no input as taken.
  if (consumedBytes != nullptr) *consumedBytes = 0;
  if (!IsValid()) return -1;
  if (in == nullptr || out == nullptr) return 0;
  // Two bytes per sample: in stereo a frame is 4 bytes, so 10 input bytes offer 2 frames and the
  // last 2 bytes are not consumed.
  const int32_t frameBytes = 2 * converter_.Channels();
  int32_t consumed = 0;
  const int32_t frames =
      converter_.Process(in, inBytes / frameBytes, out, outCapacity / frameBytes, &consumed);
  if (frames < 0) return -1;
  if (consumedBytes != nullptr) *consumedBytes = consumed * frameBytes;
  return frames * frameBytes;
}

int32_t CPolyphaseResampler::InputBytesFor(int32_t outBytes) const {
  if (!IsValid()) return 0;
  const int32_t frameBytes = 2 * converter_.Channels();
  return converter_.InputFramesFor(outBytes / frameBytes) * frameBytes;
}

int32_t CPolyphaseResampler::SilenceBytes() const {
  if (!IsValid()) return 0;
  return converter_.DelayFrames() * 2 * converter_.Channels();
}

void CPolyphaseResampler::ResetPhase() { converter_.Reset(); }

void CPolyphaseResampler::Release() { guard_ = kPolyphaseGuardReleased; }
