// The video resizer and format conversion, each against a library doing
// the same job with the same filter or the same colour matrix:
//
//   - CVideoResizer::ScaleI420 (320 x 240 -> 640 x 480, cubic convolution,
//     a = -0.65) against swscale's bicubic scaler set to the same kernel
//     (B = 0, C = 0.65);
//   - the resizer's bilinear plane scaler on the three planes against
//     libyuv's I420Scale with its bilinear filter;
//   - ConvertRGB32ToI420 and ConvertI420ToRGB32 (640 x 480, full-range
//     BT.601) against libyuv's full-range ARGBToJ420 and J420ToARGB (libyuv's
//     ARGB is the same B, G, R, A byte order).
//
// Best of 15 short rounds each, ours and the floor taking turns; microseconds
// per frame, the ratio, and the mean difference per byte of the two
// outputs (how alike the two jobs are; sample positions differ a little
// between the scalers).
//
//   video_convert_bench [frames per round (40)]
extern "C" {
#include <libswscale/swscale.h>
#include <libavutil/pixfmt.h>
}
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"
#include "bench/BenchTiming.h"

namespace videoconvertbench {

// Many short rounds: the best of them is the least disturbed by the
// machine's other work.
constexpr int kRounds = 15;

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

void report(const char* name, const std::vector<double>& times, double difference) {
  std::printf("%-34s %8.1f us/frame  floor %8.1f us/frame  ratio %5.2f  mean difference %.2f\n",
              name, times[0], times[1], times[0] / times[1], difference);
}

// A smooth picture with some detail: gradients and a slow ripple.
uint8_t sample(int x, int y, int plane) {
  const double v = 128 + 60 * std::sin(x * 0.05 + plane) + 40 * std::cos(y * 0.07 - plane) +
                   (x + 2 * y) % 17;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

std::vector<uint8_t> i420Picture(int w, int h) {
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 3 / 2);
  size_t at = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) frame[at++] = sample(x, y, 0);
  }
  for (int plane = 1; plane <= 2; ++plane) {
    for (int y = 0; y < h / 2; ++y) {
      for (int x = 0; x < w / 2; ++x) frame[at++] = sample(2 * x, 2 * y, plane);
    }
  }
  return frame;
}

}  // namespace videoconvertbench

int main(int argc, char** argv) {
  using namespace videoconvertbench;
  benchtiming::printFloor(
      "a library doing the same job with the same filter or matrix: swscale bicubic with "
      "the resizer's kernel for the cubic scale, libyuv bilinear for the bilinear one, libyuv "
      "full-range BT.601 (J420) for the colour conversions");
  const int frames = argc > 1 ? std::atoi(argv[1]) : 40;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: video_convert_bench [frames per round]\n");
    return 2;
  }
  const int sw = 320, sh = 240, w = 640, h = 480;
  const size_t sl = static_cast<size_t>(sw) * sh, dl = static_cast<size_t>(w) * h;
  const std::vector<uint8_t> small = i420Picture(sw, sh);
  std::vector<uint8_t> ours(dl * 3 / 2);
  std::vector<uint8_t> floor(dl * 3 / 2);

  CVideoResizer resizer;
  resizer.Init();
  double params[2] = {0.0, 0.65};
  SwsContext* sws = sws_getContext(sw, sh, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC, nullptr, nullptr, params);
  if (sws == nullptr) {
    std::fprintf(stderr, "error: video_convert_bench: no swscale context\n");
    return 1;
  }
  const uint8_t* srcPlanes[3] = {small.data(), small.data() + sl, small.data() + sl * 5 / 4};
  const int srcStrides[3] = {sw, sw / 2, sw / 2};
  uint8_t* dstPlanes[3] = {floor.data(), floor.data() + dl, floor.data() + dl * 5 / 4};
  const int dstStrides[3] = {w, w / 2, w / 2};
  const std::vector<double> cubic = benchtiming::bestMicros(
      kRounds, frames,
      {[&] { resizer.ScaleI420(small.data(), sw, sh, ours.data(), w, h); },
       [&] { sws_scale(sws, srcPlanes, srcStrides, 0, sh, dstPlanes, dstStrides); }});
  report("cubic scale 320x240 -> 640x480", cubic, meanDifference(ours, floor));

  std::vector<uint8_t> temp(static_cast<size_t>(w) * h);
  const std::vector<double> bilinear = benchtiming::bestMicros(
      kRounds, frames,
      {[&] {
         ScalePlaneBilinear(small.data(), sw, sh, ours.data(), w, h, temp.data());
         ScalePlaneBilinear(small.data() + sl, sw / 2, sh / 2, ours.data() + dl, w / 2, h / 2,
                            temp.data());
         ScalePlaneBilinear(small.data() + sl * 5 / 4, sw / 2, sh / 2, ours.data() + dl * 5 / 4,
                            w / 2, h / 2, temp.data());
       },
       [&] {
         libyuv::I420Scale(small.data(), sw, small.data() + sl, sw / 2, small.data() + sl * 5 / 4,
                           sw / 2, sw, sh, floor.data(), w, floor.data() + dl, w / 2,
                           floor.data() + dl * 5 / 4, w / 2, w, h, libyuv::kFilterBilinear);
       }});
  report("bilinear scale 320x240 -> 640x480", bilinear, meanDifference(ours, floor));

  // The RGB picture the colour conversions start from.
  std::vector<uint8_t> rgb(dl * 4);
  const std::vector<uint8_t> large = i420Picture(w, h);
  libyuv::J420ToARGB(large.data(), w, large.data() + dl, w / 2, large.data() + dl * 5 / 4, w / 2,
                     rgb.data(), w * 4, w, h);
  const std::vector<double> toI420 = benchtiming::bestMicros(
      kRounds, frames,
      {[&] { ConvertRGB32ToI420(rgb.data(), ours.data(), w, h); },
       [&] {
         libyuv::ARGBToJ420(rgb.data(), w * 4, floor.data(), w, floor.data() + dl, w / 2,
                            floor.data() + dl * 5 / 4, w / 2, w, h);
       }});
  report("RGB32 -> I420 640x480", toI420, meanDifference(ours, floor));

  std::vector<uint8_t> rgbOurs(rgb.size());
  std::vector<uint8_t> rgbFloor(rgb.size());
  const std::vector<double> toRgb = benchtiming::bestMicros(
      kRounds, frames,
      {[&] { ConvertI420ToRGB32(large.data(), rgbOurs.data(), w, h); },
       [&] {
         libyuv::J420ToARGB(large.data(), w, large.data() + dl, w / 2, large.data() + dl * 5 / 4,
                            w / 2, rgbFloor.data(), w * 4, w, h);
       }});
  report("I420 -> RGB32 640x480", toRgb, meanDifference(rgbOurs, rgbFloor));
  sws_freeContext(sws);
  resizer.Free();
  return 0;
}
