#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace rate_converter_detail {

// What one block's outputs read, and where they stand.
struct OutputPass {
  const float* coeffs;
  const float* work;
  int16_t* out;
  int32_t padded;
  int32_t plane;
  int32_t channels;
  int32_t up;
  int32_t down;
  int32_t stepFrames;
  int32_t stepPhase;
  int64_t end;
  int32_t outCapacity;
};
struct OutputState {
  int64_t position;
  int32_t i;
  int32_t phase;
  int32_t written;
};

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

// Rounds half away from zero and clips to 16 bits, without a library call.
int16_t Saturate(float v) {
  const float r = v + (v >= 0.0f ? 0.5f : -0.5f);
  if (r >= 32767.0f) return 32767;
  if (r <= -32768.0f) return -32768;
  return static_cast<int16_t>(static_cast<int32_t>(r));
}


// One output sample: the dot product of `padded` taps with the samples
// they weigh, as eight running sums added up in a fixed order. The lanes
// are independent float multiplies and adds, so a build for wider
// registers gives the same bits as the baseline one.
[[gnu::always_inline]] inline float Dot(const float* h, const float* x, int32_t padded) {
  using Lanes = float __attribute__((vector_size(8 * sizeof(float))));
  Lanes sum = {};
  for (const float* const end = h + padded; h != end; h += 8, x += 8) {
    Lanes hv;
    Lanes xv;
    std::memcpy(&hv, h, sizeof hv);
    std::memcpy(&xv, x, sizeof xv);
    sum += hv * xv;
  }
  return ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
}

[[gnu::always_inline]] inline void FilterBody(const OutputPass& pass, OutputState* state) {
  const int32_t ch = pass.channels;
  while (state->position < pass.end && state->written < pass.outCapacity) {
    const float* h = pass.coeffs + static_cast<size_t>(state->phase) * static_cast<size_t>(pass.padded);
    for (int32_t c = 0; c < ch; ++c) {
      pass.out[state->written * ch + c] =
          Saturate(Dot(h, pass.work + static_cast<size_t>(c) * pass.plane + static_cast<size_t>(state->i), pass.padded));
    }
    ++state->written;
    state->position += pass.down;
    state->i += pass.stepFrames;
    state->phase += pass.stepPhase;
    if (state->phase >= pass.up) {
      state->phase -= pass.up;
      ++state->i;
    }
  }
}

void FilterBaseline(const OutputPass& pass, OutputState* state) { FilterBody(pass, state); }

#if defined(__x86_64__) || defined(__i386__)
// Eight-float registers without fused multiply-add, which would round
// differently from the baseline.
__attribute__((target("avx"))) void FilterWide(const OutputPass& pass, OutputState* state) {
  FilterBody(pass, state);
}

FilterPass ChooseFilter() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") ? &FilterWide : &FilterBaseline;
}
#else
FilterPass ChooseFilter() { return &FilterBaseline; }
#endif

}  // namespace rate_converter_detail

int32_t CKavoRateConverter::Init(int32_t channels, int32_t inRate, int32_t outRate) {
  namespace d = rate_converter_detail;
  ready_ = false;
  filter_ = d::ChooseFilter();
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
  padded_ = (taps_ + 7) / 8 * 8;
  coeffs_.assign(static_cast<size_t>(padded_) * up, 0.0f);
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
    // Each phase passes a constant unchanged, whatever the ratio. Tap j
    // weighs the input j frames before the newest.
    for (int32_t j = 0; j < taps_; ++j) {
      coeffs_[static_cast<size_t>(p * padded_ + padded_ - 1 - j)] =
          static_cast<float>(sum != 0.0 ? phase[static_cast<size_t>(j)] / sum : 0.0);
    }
  }
  plane_ = padded_ - 1 + kBlockFrames;
  work_.assign(static_cast<size_t>(plane_) * channels_, 0.0f);
  position_ = 0;
  ready_ = true;
  return 0;
}

void CKavoRateConverter::Reset() {
  std::fill(work_.begin(), work_.end(), 0.0f);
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
  const int32_t hist = padded_ - 1;
  int32_t written = 0;
  int32_t taken = 0;
  while (taken < frames && written < outCapacity) {
    const int32_t n = std::min(kBlockFrames, frames - taken);
    for (int32_t c = 0; c < ch; ++c) {
      float* plane = &work_[static_cast<size_t>(c) * plane_ + hist];
      for (int32_t f = 0; f < n; ++f) plane[f] = in[(taken + f) * ch + c];
    }
    const int64_t end = static_cast<int64_t>(n) * up_;
    // Input frame i of the block is the newest the output weighs (the
    // window of padded_ frames ending there starts at plane index i), and
    // phase picks the taps; both step by down_ / up_ per output.
    rate_converter_detail::OutputPass pass;
    pass.coeffs = coeffs_.data();
    pass.work = work_.data();
    pass.out = out;
    pass.padded = padded_;
    pass.plane = plane_;
    pass.channels = ch;
    pass.up = up_;
    pass.down = down_;
    pass.stepFrames = down_ / up_;
    pass.stepPhase = down_ % up_;
    pass.end = end;
    pass.outCapacity = outCapacity;
    rate_converter_detail::OutputState state;
    state.position = position_;
    state.i = static_cast<int32_t>(position_ / up_);
    state.phase = static_cast<int32_t>(position_ % up_);
    state.written = written;
    filter_(pass, &state);
    position_ = state.position;
    written = state.written;
    // Stopped by a full output: keep the input the next output still needs.
    const int32_t used = position_ >= end ? n : static_cast<int32_t>(position_ / up_);
    position_ -= static_cast<int64_t>(used) * up_;
    for (int32_t c = 0; c < ch; ++c) {
      float* plane = &work_[static_cast<size_t>(c) * plane_];
      std::memmove(plane, plane + used, static_cast<size_t>(hist) * sizeof(float));
    }
    taken += used;
    if (used < n) break;
  }
  if (consumed != nullptr) *consumed = taken;
  return written;
}
