// The PCM format converter on the data observer's per-frame path: 20 ms of
// 48000 Hz stereo turned into 16000 Hz mono (downmix, then the rate
// converter), frame after frame, against its floor: the bare arithmetic of
// the same conversion (a downmix loop into floats and, per output sample,
// one dot product of the same number of taps over a contiguous buffer, in
// eight-float lanes on registers as wide as the converter's). Prints
// nanoseconds per frame of both and their ratio, best of five rounds each,
// the two taking turns.
//
//   pcm_convert_bench [frames per round (20000)]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "bench/BenchTiming.h"

namespace pcmconvertbench {

using Clock = std::chrono::steady_clock;

constexpr int kInFrames = 960;   // 20 ms at 48000 Hz
constexpr int kOutFrames = 320;  // 20 ms at 16000 Hz
// Taps per output sample of a 3:1 reduction with 16 zero crossings a side.
constexpr int kTaps = 96;

using Lanes = float __attribute__((vector_size(8 * sizeof(float))));

// The floor's whole frame: downmix into the float history's tail, one lane
// dot product per output sample, then keep the last taps for the next frame.
[[gnu::always_inline]] inline void FloorBody(const int16_t* in, float* mono, const float* taps, int16_t* out) {
  for (int i = 0; i < kInFrames; ++i) {
    mono[kTaps + i] = 0.5f * (static_cast<float>(in[2 * i]) + static_cast<float>(in[2 * i + 1]));
  }
  for (int k = 0; k < kOutFrames; ++k) {
    const float* x = mono + 3 * k + 1;
    Lanes sum = {};
    for (int j = 0; j < kTaps; j += 8) {
      Lanes hv;
      Lanes xv;
      std::memcpy(&hv, taps + j, sizeof hv);
      std::memcpy(&xv, x + j, sizeof xv);
      sum += hv * xv;
    }
    const float acc = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
    out[k] = static_cast<int16_t>(std::clamp(acc, -32768.0f, 32767.0f));
  }
  std::memmove(mono, mono + kInFrames, kTaps * sizeof(float));
}

using FloorFrame = void (*)(const int16_t*, float*, const float*, int16_t*);

void FloorBaseline(const int16_t* in, float* mono, const float* taps, int16_t* out) {
  FloorBody(in, mono, taps, out);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void FloorWide(const int16_t* in, float* mono, const float* taps, int16_t* out) {
  FloorBody(in, mono, taps, out);
}
FloorFrame ChooseFloor() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") ? &FloorWide : &FloorBaseline;
}
#else
FloorFrame ChooseFloor() { return &FloorBaseline; }
#endif

double NsPerFrame(Clock::time_point start, long frames) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(frames);
}

}  // namespace pcmconvertbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the bare arithmetic of the same conversion (a downmix loop and one dot product of "
      "the same taps per output sample, in eight-float lanes as wide as the converter's)");
  namespace b = pcmconvertbench;
  const long frames = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000L;
  std::vector<int16_t> in(2 * b::kInFrames);
  for (int i = 0; i < b::kInFrames; ++i) {
    in[2 * i] = static_cast<int16_t>(9000.0 * std::sin(i * 0.05));
    in[2 * i + 1] = static_cast<int16_t>(7000.0 * std::sin(i * 0.07));
  }
  std::vector<int16_t> out(b::kOutFrames);
  CPCMFormatConvert converter;
  converter.SetFormat(48000, 2, 16000, 1);

  std::vector<float> mono(b::kInFrames + b::kTaps);
  std::vector<float> taps(b::kTaps);
  const b::FloorFrame floorFrame = b::ChooseFloor();
  for (int j = 0; j < b::kTaps; ++j) taps[j] = 1.0f / b::kTaps;

  double convBest = 0;
  double floorBest = 0;
  long long checksumConv = 0;
  long long checksumFloor = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = b::Clock::now();
    for (long f = 0; f < frames; ++f) {
      const int32_t n = converter.Convert(reinterpret_cast<const uint8_t*>(in.data()), 4 * b::kInFrames,
                                          reinterpret_cast<uint8_t*>(out.data()), 2 * b::kOutFrames);
      if (n != 2 * b::kOutFrames) {
        std::fprintf(stderr, "error: converter gave %d bytes\n", n);
        return 1;
      }
      checksumConv += out[f % b::kOutFrames];
    }
    const double conv = b::NsPerFrame(start, frames);

    start = b::Clock::now();
    for (long f = 0; f < frames; ++f) {
      floorFrame(in.data(), mono.data(), taps.data(), out.data());
      checksumFloor += out[f % b::kOutFrames];
    }
    const double floor = b::NsPerFrame(start, frames);
    convBest = round == 0 ? conv : std::min(convBest, conv);
    floorBest = round == 0 ? floor : std::min(floorBest, floor);
  }
  std::printf("frames per round: %ld of 3840 bytes (checksums %lld, %lld)\n", frames, checksumConv,
              checksumFloor);
  std::printf("converter 48000/2 -> 16000/1: %.1f ns/frame\n", convBest);
  std::printf("floor (downmix and dot products): %.1f ns/frame\n", floorBest);
  std::printf("ratio: %.2f\n", floorBest > 0 ? convBest / floorBest : 0.0);
  return 0;
}
