// The PCM format converter on the data observer's per-frame path: 20 ms of
// 48000 Hz stereo turned into 16000 Hz mono (downmix, then the rate
// converter), frame after frame, against its floor: the bare arithmetic of
// the same conversion (a downmix loop and, per output sample, one dot
// product of the same number of taps over a contiguous buffer). Prints
// nanoseconds per frame of both and their ratio, best of five rounds each,
// the two taking turns.
//
//   pcm_convert_bench [frames per round (20000)]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "bench/BenchTiming.h"

namespace pcmconvertbench {

using Clock = std::chrono::steady_clock;

constexpr int kInFrames = 960;   // 20 ms at 48000 Hz
constexpr int kOutFrames = 320;  // 20 ms at 16000 Hz
// Taps per output sample of a 3:1 reduction with 16 zero crossings a side.
constexpr int kTaps = 96;

double NsPerFrame(Clock::time_point start, long frames) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(frames);
}

}  // namespace pcmconvertbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the bare arithmetic of the same conversion (a downmix loop and one dot product of "
      "the same taps per output sample)");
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

  std::vector<int16_t> mono(b::kInFrames + b::kTaps);
  std::vector<float> taps(b::kTaps);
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
        std::fprintf(stderr, "converter gave %d bytes\n", n);
        return 1;
      }
      checksumConv += out[f % b::kOutFrames];
    }
    const double conv = b::NsPerFrame(start, frames);

    start = b::Clock::now();
    for (long f = 0; f < frames; ++f) {
      for (int i = 0; i < b::kInFrames; ++i) {
        mono[b::kTaps + i] = static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
      }
      for (int k = 0; k < b::kOutFrames; ++k) {
        const int16_t* x = &mono[b::kTaps + 3 * k];
        float acc = 0.0f;
        for (int j = 0; j < b::kTaps; ++j) acc += taps[j] * x[-j];
        out[k] = static_cast<int16_t>(acc);
      }
      std::copy(mono.end() - b::kTaps, mono.end(), mono.begin());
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
