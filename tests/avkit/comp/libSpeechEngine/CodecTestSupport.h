// Test help for the codec wrappers and nodes: data buffers over exactly
// sized payload blocks (so a read past a packet is a read past the heap
// block), test signals, and comparisons of decoded audio.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"

namespace codec_test {

// A buffer with one reference for the caller, its block exactly `bytes`
// long (at least one byte, so an empty packet still has a block).
inline CDatBuf* MakeBlock(const uint8_t* bytes, int32_t length, uint32_t flags = 0, int64_t timestamp = 0) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  auto* block = new CDatBlk(length > 0 ? length : 1);
  buf->SetBlock(block);
  if (length > 0) std::memcpy(block->Data(), bytes, static_cast<size_t>(length));
  buf->length = length;
  buf->flags = flags;
  buf->timestamp = timestamp;
  return buf;
}

inline CDatBuf* MakeBlock(const std::vector<uint8_t>& bytes, uint32_t flags = 0, int64_t timestamp = 0) {
  return MakeBlock(bytes.data(), static_cast<int32_t>(bytes.size()), flags, timestamp);
}

inline CDatBuf* MakePcmBlock(const int16_t* samples, int32_t count, uint32_t flags = 0, int64_t timestamp = 0) {
  return MakeBlock(reinterpret_cast<const uint8_t*>(samples), count * 2, flags, timestamp);
}

// An output buffer with an empty payload block of `capacity` bytes.
inline CDatBuf* MakeOutputBlock(int32_t capacity) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  buf->SetBlock(new CDatBlk(capacity));
  return buf;
}

// A stream type with one reference for the caller.
inline CParStrmType* MakeType(int32_t subtype, int32_t rate, int32_t channels) {
  CParStrmType* type = nullptr;
  if (subtype == 4097) {
    CPCMStrmType::Create(&type, rate, channels, 16, 200000);
  } else {
    CParStrmType::Create(&type, subtype, rate, channels, 16, 200000, 0);
  }
  return type;
}

// A voiced test signal: two partials whose pitch glides and whose loudness
// swells, so that repeating the last period is a poor guess of what comes.
class Voice {
 public:
  Voice(int32_t rate, int32_t channels) : rate_(rate), channels_(channels) {}
  std::vector<int16_t> Next(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames * channels_));
    for (int32_t i = 0; i < frames; ++i, ++n_) {
      const double t = static_cast<double>(n_) / rate_;
      const double f = 180.0 + 90.0 * std::sin(2 * M_PI * 1.3 * t);
      phase_ += 2 * M_PI * f / rate_;
      const double amp = 6000.0 + 5000.0 * std::sin(2 * M_PI * 2.1 * t);
      const double v = amp * (std::sin(phase_) + 0.5 * std::sin(3 * phase_ + 0.4));
      for (int32_t c = 0; c < channels_; ++c) out[static_cast<size_t>(i * channels_ + c)] = static_cast<int16_t>(v);
    }
    return out;
  }

 private:
  int32_t rate_;
  int32_t channels_;
  int64_t n_ = 0;
  double phase_ = 0.0;
};

inline std::vector<int16_t> Tone(double hz, int32_t rate, int32_t channels, int32_t frames, int64_t start,
                                 double amplitude = 8000.0) {
  std::vector<int16_t> out(static_cast<size_t>(frames * channels));
  for (int32_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(start + i) / rate);
    for (int32_t c = 0; c < channels; ++c) out[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(v);
  }
  return out;
}

// Energy of the difference of two equally long stretches.
inline double ErrorEnergy(const int16_t* a, const int16_t* b, size_t n) {
  double e = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    e += d * d;
  }
  return e;
}

// Normalised correlation of x against y shifted by `lag` samples.
inline double Correlation(const std::vector<int16_t>& x, const std::vector<int16_t>& y, size_t lag, size_t from,
                          size_t count) {
  double xy = 0.0;
  double xx = 0.0;
  double yy = 0.0;
  for (size_t i = from; i < from + count && i + lag < y.size() && i < x.size(); ++i) {
    xy += static_cast<double>(x[i]) * y[i + lag];
    xx += static_cast<double>(x[i]) * x[i];
    yy += static_cast<double>(y[i + lag]) * y[i + lag];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The best correlation over lags up to `maxLag`.
inline double BestCorrelation(const std::vector<int16_t>& x, const std::vector<int16_t>& y, size_t maxLag,
                              size_t from, size_t count) {
  double best = -1.0;
  for (size_t lag = 0; lag <= maxLag; ++lag) best = std::max(best, Correlation(x, y, lag, from, count));
  return best;
}

}  // namespace codec_test
