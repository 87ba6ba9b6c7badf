#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace rate_converter_detail {

// Zero crossings of the sinc on each side of the filter's centre, at the
// lower of the two rates.
constexpr int32_t kZeroCrossings = 16;
// Pass band edge as a share of the lower Nyquist frequency.
constexpr double kRolloff = 0.92;
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double q = x * x / 4.0;
  for (int k = 1; k < 64; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

int16_t Saturate(float v) {
  const float r = std::nearbyint(v);
  if (r > 32767.0f) return 32767;
  if (r < -32768.0f) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace rate_converter_detail

int32_t CKavoRateConverter::Init(int32_t channels, int32_t inRate, int32_t outRate) {
  namespace d = rate_converter_detail;
  ready_ = false;
  if (channels < 1 || channels > kMaxChannels || inRate <= 0 || outRate <= 0 ||
      inRate > kMaxRate || outRate > kMaxRate) {
    return -1;
  }
  const int32_t g = std::gcd(inRate, outRate);
  const int32_t up = outRate / g;
  const int32_t down = inRate / g;
  if (up > kMaxPhases) return -1;
  channels_ = channels;
  inRate_ = inRate;
  outRate_ = outRate;
  up_ = up;
  down_ = down;
  const int32_t wider = std::max(up, down);
  taps_ = static_cast<int32_t>((2LL * d::kZeroCrossings * wider + up - 1) / up);
  const int32_t length = taps_ * up;
  // Cut-off in cycles per sample of the L-times upsampled stream.
  const double cutoff = 0.5 * d::kRolloff / wider;
  const double centre = (length - 1) / 2.0;
  const double i0Beta = d::BesselI0(d::kKaiserBeta);
  coeffs_.assign(static_cast<size_t>(length), 0.0f);
  for (int32_t p = 0; p < up; ++p) {
    double sum = 0.0;
    std::vector<double> phase(static_cast<size_t>(taps_));
    for (int32_t j = 0; j < taps_; ++j) {
      const int32_t n = p + j * up;
      const double x = n - centre;
      const double sinc = x == 0.0 ? 1.0 : std::sin(2.0 * M_PI * cutoff * x) / (M_PI * x) / (2.0 * cutoff);
      const double r = x / (length / 2.0);
      const double w = std::fabs(r) >= 1.0 ? 0.0 : d::BesselI0(d::kKaiserBeta * std::sqrt(1.0 - r * r)) / i0Beta;
      phase[static_cast<size_t>(j)] = sinc * w;
      sum += sinc * w;
    }
    // Each phase passes a constant unchanged, whatever the ratio.
    for (int32_t j = 0; j < taps_; ++j) {
      coeffs_[static_cast<size_t>(p * taps_ + j)] =
          static_cast<float>(sum != 0.0 ? phase[static_cast<size_t>(j)] / sum : 0.0);
    }
  }
  history_.assign(static_cast<size_t>((taps_ - 1) * channels_), 0);
  position_ = 0;
  ready_ = true;
  return 0;
}

void CKavoRateConverter::Reset() {
  std::fill(history_.begin(), history_.end(), static_cast<int16_t>(0));
  position_ = 0;
}

int32_t CKavoRateConverter::OutputFramesFor(int32_t frames) const {
  if (!ready_ || frames <= 0) return 0;
  const int64_t end = static_cast<int64_t>(frames) * up_;
  if (end <= position_) return 0;
  return static_cast<int32_t>((end - position_ + down_ - 1) / down_);
}

int32_t CKavoRateConverter::InputFramesFor(int32_t outFrames) const {
  if (!ready_ || outFrames <= 0) return 0;
  const int64_t last = position_ + static_cast<int64_t>(outFrames - 1) * down_;
  return static_cast<int32_t>(last / up_ + 1);
}

int32_t CKavoRateConverter::Process(const int16_t* in, int32_t frames, int16_t* out,
                                    int32_t outCapacity, int32_t* consumed) {
  if (consumed != nullptr) *consumed = 0;
  if (!ready_) return -1;
  if (frames <= 0 || in == nullptr || out == nullptr || outCapacity <= 0) return 0;
  const int32_t ch = channels_;
  const int32_t hist = taps_ - 1;
  const int64_t end = static_cast<int64_t>(frames) * up_;
  int32_t written = 0;
  while (position_ < end && written < outCapacity) {
    const int32_t i = static_cast<int32_t>(position_ / up_);
    const float* h = &coeffs_[static_cast<size_t>((position_ % up_) * taps_)];
    for (int32_t c = 0; c < ch; ++c) {
      float acc = 0.0f;
      // Taps over this call's input, newest first, then over the history.
      const int32_t fromInput = std::min(taps_, i + 1);
      for (int32_t j = 0; j < fromInput; ++j) acc += h[j] * in[(i - j) * ch + c];
      for (int32_t j = fromInput; j < taps_; ++j) {
        acc += h[j] * history_[static_cast<size_t>((hist + i - j) * ch + c)];
      }
      out[written * ch + c] = rate_converter_detail::Saturate(acc);
    }
    ++written;
    position_ += down_;
  }
  // Stopped by a full output: keep the input the next output still needs.
  const int32_t taken = position_ >= end ? frames : static_cast<int32_t>(position_ / up_);
  position_ -= static_cast<int64_t>(taken) * up_;
  Remember(in, taken);
  if (consumed != nullptr) *consumed = taken;
  return written;
}

void CKavoRateConverter::Remember(const int16_t* in, int32_t taken) {
  const int32_t hist = taps_ - 1;
  if (hist <= 0 || taken <= 0) return;
  const size_t ch = static_cast<size_t>(channels_);
  if (taken >= hist) {
    std::memcpy(history_.data(), in + (taken - hist) * ch, hist * ch * sizeof(int16_t));
    return;
  }
  std::memmove(history_.data(), history_.data() + taken * ch, (hist - taken) * ch * sizeof(int16_t));
  std::memcpy(history_.data() + (hist - taken) * ch, in, taken * ch * sizeof(int16_t));
}
