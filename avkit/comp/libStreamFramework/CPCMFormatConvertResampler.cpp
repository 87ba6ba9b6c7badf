/*
 * Changes the sample rate of 16-bit mono or interleaved stereo with one rate converter per
 * channel. Init picks a path and, for a real rate change, sets both converters up through Reset;
 * Process then sends each block down that path. Filter history lives in the converters, so blocks
 * of one stream have to come in order, and a Reset belongs only between streams.
 */
#include "avkit/comp/libStreamFramework/CPCMFormatConvertResampler.h"

#include <algorithm>
#include <cstring>

CPCMFormatConvertSILKResampler::CPCMFormatConvertSILKResampler()
    : leftIn_(kChannelBufferBytes / 2),
      rightIn_(kChannelBufferBytes / 2),
      leftOut_(kChannelBufferBytes / 2),
      rightOut_(kChannelBufferBytes / 2) {}

int32_t CPCMFormatConvertSILKResampler::Init(int32_t channels, int32_t inRate, int32_t outRate) {
  channels_ = channels;
  inRate_ = inRate;
  outRate_ = outRate;
  if (inRate == outRate) {
    path_ = &CPCMFormatConvertSILKResampler::CopyPath;
    return 0;
  }
  if (channels == 1) {
    path_ = &CPCMFormatConvertSILKResampler::MonoPath;
  } else if (channels == 2) {
    path_ = &CPCMFormatConvertSILKResampler::StereoPath;
  } else {
    // The path stays callable after the refusal: Process copies the bytes unchanged, and only the
    // result of Init tells the caller.
    path_ = &CPCMFormatConvertSILKResampler::CopyPath;
    return -1;
  }
  // Reset reads the stored rates, so it has to follow the assignments above.
  Reset();
  return 0;
}

int32_t CPCMFormatConvertSILKResampler::Reset() {
  // A rate pair the converter refuses leaves it not ready: the mono and
  // stereo paths then give 0.
  left_.Init(1, inRate_, outRate_);
  // Both converters are set up even for mono, where the right one stays idle.
  right_.Init(1, inRate_, outRate_);
  return 0;
}

int32_t CPCMFormatConvertSILKResampler::Process(const int16_t* src, int32_t srcBytes, int16_t* dst,
                                                int32_t dstBytes) {
  if (src == nullptr || dst == nullptr || srcBytes <= 0 || dstBytes <= 0) return 0;
  return (this->*path_)(src, srcBytes, dst, dstBytes);
}

int32_t CPCMFormatConvertSILKResampler::CopyPath(const int16_t* src, int32_t srcBytes, int16_t* dst,
                                                 int32_t dstBytes) {
  const int32_t n = std::min(srcBytes, dstBytes);
  std::memcpy(dst, src, static_cast<size_t>(n));
  return n;
}

int32_t CPCMFormatConvertSILKResampler::MonoPath(const int16_t* src, int32_t srcBytes, int16_t* dst,
                                                 int32_t dstBytes) {
  // The output is what the converter wrote: for whole 10 ms blocks of the
  // engine's rates that is round(srcBytes * outRate / inRate).
  const int32_t written = left_.Process(src, srcBytes / 2, dst, dstBytes / 2);
  if (written < 0) return 0;
  return written * 2;
}

int32_t CPCMFormatConvertSILKResampler::StereoPath(const int16_t* src, int32_t srcBytes, int16_t* dst,
                                                   int32_t dstBytes) {
  // The channel buffers hold 7680 samples each, so one call takes at most 30720 bytes, which is
  // 7680 stereo frames.
  srcBytes = std::min(srcBytes, 2 * kChannelBufferBytes);
  const int32_t frames = srcBytes / 4;
  for (int32_t i = 0; i < frames; ++i) {
    leftIn_[static_cast<size_t>(i)] = src[2 * i];
    rightIn_[static_cast<size_t>(i)] = src[2 * i + 1];
  }
  const int32_t room = kChannelBufferBytes / 2;
  const int32_t l = left_.Process(leftIn_.data(), frames, leftOut_.data(), room);
  // Both channels get the same number of frames in each call, which keeps their filter histories
  // in step.
  const int32_t r = right_.Process(rightIn_.data(), frames, rightOut_.data(), room);
  if (l < 0 || r < 0) return 0;
  // The smallest count wins, so only whole left and right pairs are written. For 3840 bytes from
  // 48000 to 16000 Hz, 960 frames go in and 320 come out, giving 1280 bytes if dst has room.
  const int32_t n = std::min({dstBytes / 4, l, r});
  for (int32_t i = 0; i < n; ++i) {
    dst[2 * i] = leftOut_[static_cast<size_t>(i)];
    dst[2 * i + 1] = rightOut_[static_cast<size_t>(i)];
  }
  return 4 * n;
}

// Callers see only the interface, so the strategy can be exchanged here without touching them.
std::unique_ptr<CPCMFormatConvertResampler> CreatePCMFormatConvertResampler() {
  return std::make_unique<CPCMFormatConvertResampler_Hidden>(
      std::make_unique<CPCMFormatConvertSILKResampler>());
}
