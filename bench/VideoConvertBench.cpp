// The video resizer and format conversion against libyuv as the floor:
// CVideoResizer::ScaleI420 (320 x 240 -> 640 x 480, cubic) against
// libyuv's I420Scale (box filter, its best), ConvertRGB32ToI420 against ARGBToI420 and
// ConvertI420ToRGB32 against I420ToARGB (640 x 480; libyuv's ARGB is the
// same B, G, R, A byte order). Best of five rounds each; microseconds per
// frame and the ratios to the floor.
//
//   video_convert_bench [frames per round (200)]
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

namespace videoconvertbench {

using Clock = std::chrono::steady_clock;

// Best of five rounds, microseconds per frame.
double bestMicros(int frames, const std::function<void()>& step) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) step();
    const double micros =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
    best = std::min(best, micros);
  }
  return best;
}

void report(const char* name, double ours, double floor) {
  std::printf("%-28s %9.1f us/frame  libyuv %9.1f us/frame  ratio %.2f\n", name, ours, floor,
              ours / floor);
}

}  // namespace videoconvertbench

int main(int argc, char** argv) {
  using namespace videoconvertbench;
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: video_convert_bench [frames per round]\n");
    return 2;
  }
  const int sw = 320, sh = 240, w = 640, h = 480;
  std::vector<uint8_t> small(static_cast<size_t>(sw) * sh * 3 / 2);
  for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  std::vector<uint8_t> large(static_cast<size_t>(w) * h * 3 / 2);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 + (i >> 11));
  std::vector<uint8_t> i420(large.size());
  std::vector<uint8_t> rgbOut(rgb.size());
  const size_t sl = static_cast<size_t>(sw) * sh, dl = static_cast<size_t>(w) * h;

  CVideoResizer resizer;
  resizer.Init();
  const double scaleOurs =
      bestMicros(frames, [&] { resizer.ScaleI420(small.data(), sw, sh, large.data(), w, h); });
  const double scaleFloor = bestMicros(frames, [&] {
    libyuv::I420Scale(small.data(), sw, small.data() + sl, sw / 2, small.data() + sl * 5 / 4,
                      sw / 2, sw, sh, large.data(), w, large.data() + dl, w / 2,
                      large.data() + dl * 5 / 4, w / 2, w, h, libyuv::kFilterBox);
  });
  report("ScaleI420 320x240->640x480", scaleOurs, scaleFloor);

  const double toI420Ours =
      bestMicros(frames, [&] { ConvertRGB32ToI420(rgb.data(), i420.data(), w, h); });
  const double toI420Floor = bestMicros(frames, [&] {
    libyuv::ARGBToI420(rgb.data(), w * 4, i420.data(), w, i420.data() + dl, w / 2,
                       i420.data() + dl * 5 / 4, w / 2, w, h);
  });
  report("RGB32 -> I420 640x480", toI420Ours, toI420Floor);

  const double toRgbOurs =
      bestMicros(frames, [&] { ConvertI420ToRGB32(i420.data(), rgbOut.data(), w, h); });
  const double toRgbFloor = bestMicros(frames, [&] {
    libyuv::I420ToARGB(i420.data(), w, i420.data() + dl, w / 2, i420.data() + dl * 5 / 4, w / 2,
                       rgbOut.data(), w * 4, w, h);
  });
  report("I420 -> RGB32 640x480", toRgbOurs, toRgbFloor);
  resizer.Free();
  return 0;
}
