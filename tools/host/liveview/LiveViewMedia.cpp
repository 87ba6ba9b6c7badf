/*
 * Keeps sound and pictures that arrive at one pace and size and gives them out at another. The
 * microphone half queues samples in hear and resamples them in read, with position_ marking the
 * fractional place reached in the queue. The camera half decodes a JPEG in take into a luma plane
 * and an interleaved chroma plane, which fill copies out, scaled, as often as asked. Each half
 * guards its state with a mutex, since writer and reader may be on different threads.
 */
#include "tools/host/liveview/LiveViewMedia.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

namespace host {

namespace {
namespace liveviewmedia {
// Pure red gives a second chroma value of 128 + 127.5, which rounds to 256; without the clamp the
// cast would wrap it to 0.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace liveviewmedia
}  // namespace

bool LiveViewMicrophone::hear(const int16_t* samples, size_t count, int rate) {
  if (rate < kLowestRate || rate > kHighestRate) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Queued samples of the old rate would play at the wrong speed under the new one, so they go,
  // and read has to prime again.
  if (rate != rate_) {
    heard_.clear();
    position_ = 0;
    primed_ = false;
    rate_ = rate;
  }
  for (size_t i = 0; i < count; ++i) heard_.push_back(static_cast<float>(samples[i]) / 32768.0f);
  const auto kept = static_cast<size_t>(kKeptSeconds * rate_);
  if (heard_.size() > kept) {
    const size_t drop = heard_.size() - kept;
    heard_.erase(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(drop));
    // position_ counts from the front of the queue, so it moves back with the samples dropped
    // there. It stops at 0 when the drop goes past it, and reading then jumps ahead to the oldest
    // sample kept.
    position_ = std::max(0.0, position_ - static_cast<double>(drop));
  }
  return true;
}

double LiveViewMicrophone::waitingSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rate_ > 0 ? std::max(0.0, static_cast<double>(heard_.size()) - position_) / rate_ : 0.0;
}

void LiveViewMicrophone::read(float* samples, size_t frames, int sampleRate, int channels) {
  // Silence first, so an early return or a queue that runs out leaves zeros rather than stale
  // memory.
  std::fill(samples, samples + frames * static_cast<size_t>(std::max(channels, 0)), 0.0f);
  if (sampleRate <= 0 || channels <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (rate_ == 0) return;
  // Input samples per output sample: 3 from 48000 to 16000, a third from 16000 to 48000. The extra
  // 1 in need covers the neighbour that interpolation reads.
  const double step = static_cast<double>(rate_) / sampleRate;
  const double need = step * static_cast<double>(frames) + 1;
  const double have = static_cast<double>(heard_.size()) - position_;
  // Sound starts once a cushion has gathered, at least enough for this call; starting on the first
  // few samples would break up at each late delivery.
  if (!primed_) {
    if (have < std::max(need, kPrimeSeconds * rate_)) return;
    primed_ = true;
  }
  size_t i = 0;
  for (; i < frames; ++i) {
    const double p = position_ + step * static_cast<double>(i);
    const auto first = static_cast<size_t>(p);
    float value = 0;
    if (step > 1) {
      // Down: the mean of the samples the output sample stands for, so
      // what is above the new rate's half does not fold back.
      const auto last = static_cast<size_t>(p + step);
      if (last > heard_.size()) break;
      double sum = 0;
      for (size_t k = first; k < last; ++k) sum += heard_[k];
      value = static_cast<float>(sum / static_cast<double>(std::max<size_t>(1, last - first)));
    } else {
      // Interpolation needs the next sample too: at 5.25 the value is 0.75 of sample 5 and 0.25 of
      // sample 6.
      if (first + 1 >= heard_.size()) break;
      const double f = p - static_cast<double>(first);
      value = static_cast<float>(heard_[first] * (1 - f) + heard_[first + 1] * f);
    }
    for (int c = 0; c < channels; ++c) samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
  }
  if (i < frames) primed_ = false;  // ran dry: silence until enough came again
  position_ += step * static_cast<double>(i);
  // Whole samples used are erased and the fraction stays: from 100.25, 100 go and 0.25 remains, so
  // the next call continues at the exact place without a click.
  const auto used = std::min(heard_.size(), static_cast<size_t>(position_));
  heard_.erase(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(used));
  position_ -= static_cast<double>(used);
}

bool LiveViewCamera::take(const std::string& jpeg, int width, int height) {
  // Each chroma pair covers a block of 2 by 2 pixels, so both sides must be even.
  if (width <= 0 || height <= 0 || width % 2 || height % 2) return false;
  tjhandle tj = tjInitDecompress();
  if (!tj) return false;
  int w = 0;
  int h = 0;
  int subsampling = 0;
  int colorspace = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  std::vector<uint8_t> rgb;
  // The size is checked from the header before memory is set aside for the pixels, and multiplied
  // in 64 bits so that a huge one cannot overflow past the limit.
  bool ok = tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling, &colorspace) == 0 &&
            w > 0 && h > 0 && static_cast<int64_t>(w) * h <= kLargestPicture;
  if (ok) {
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    ok = tjDecompress2(tj, bytes, static_cast<unsigned long>(jpeg.size()), rgb.data(), w, 0, h, TJPF_RGB, 0) == 0;
  }
  tjDestroy(tj);
  if (!ok) return false;
  // Full-range BT.601, the page's picture stretched to the size asked (the
  // page sends that size already).
  std::vector<uint8_t> luma(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Half as many rows as luma, each width bytes of paired values: a 4 by 2 picture has 8 luma
  // bytes and 4 chroma bytes.
  std::vector<uint8_t> chroma(static_cast<size_t>(width) * static_cast<size_t>(height) / 2);
  auto source = [&](int x, int y) {
    const size_t sx = static_cast<size_t>(static_cast<int64_t>(x) * w / width);
    const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * h / height);
    return rgb.data() + (sy * static_cast<size_t>(w) + sx) * 3;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = source(x, y);
      luma[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          liveviewmedia::clampByte(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    }
  }
  for (int cy = 0; cy < height / 2; ++cy) {
    for (int cx = 0; cx < width / 2; ++cx) {
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        // The low bit of k steps across and the high bit down, so the four rounds cover the block
        // whose mean colour is stored.
        const uint8_t* p = source(2 * cx + (k & 1), 2 * cy + (k >> 1));
        r += p[0];
        g += p[1];
        b += p[2];
      }
      r /= 4;
      g /= 4;
      b /= 4;
      uint8_t* out = chroma.data() + static_cast<size_t>(cy) * static_cast<size_t>(width) + 2 * static_cast<size_t>(cx);
      out[0] = liveviewmedia::clampByte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      out[1] = liveviewmedia::clampByte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  }
  // Locked just for the swap, so fill does not wait for decoding and finds planes and size that
  // belong together.
  std::lock_guard<std::mutex> lock(mutex_);
  luma_ = std::move(luma);
  chroma_ = std::move(chroma);
  width_ = width;
  height_ = height;
  return true;
}

// False until a first picture has been taken; after that the latest one is given again on each
// call. Row lengths come separately because the destination's rows may be padded.
bool LiveViewCamera::fill(uint8_t* luma, size_t lumaRowBytes, uint8_t* chroma, size_t chromaRowBytes, int width,
                          int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (width_ == 0 || width <= 0 || height <= 0) return false;
  // Nearest pixels when the sessions changed their size since.
  for (int y = 0; y < height; ++y) {
    const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * height_ / height);
    for (int x = 0; x < width; ++x) {
      const size_t sx = static_cast<size_t>(static_cast<int64_t>(x) * width_ / width);
      luma[static_cast<size_t>(y) * lumaRowBytes + static_cast<size_t>(x)] = luma_[sy * static_cast<size_t>(width_) + sx];
    }
  }
  for (int cy = 0; cy < height / 2; ++cy) {
    const size_t sy = static_cast<size_t>(static_cast<int64_t>(cy) * (height_ / 2) / (height / 2));
    for (int cx = 0; cx < width / 2; ++cx) {
      // Scaled in pairs, not bytes, so the two chroma values of a pair stay together and in order.
      const size_t sx = static_cast<size_t>(static_cast<int64_t>(cx) * (width_ / 2) / (width / 2));
      const uint8_t* in = chroma_.data() + sy * static_cast<size_t>(width_) + 2 * sx;
      uint8_t* out = chroma + static_cast<size_t>(cy) * chromaRowBytes + 2 * static_cast<size_t>(cx);
      out[0] = in[0];
      out[1] = in[1];
    }
  }
  // Counts pictures given out, not pictures received.
  ++taken_;
  return true;
}

uint64_t LiveViewCamera::taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

}  // namespace host
