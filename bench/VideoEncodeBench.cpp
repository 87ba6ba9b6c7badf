// Video encode bench: 300 generated 640 x 480 I420 frames through the media
// engine's encode path (SendFrameToEnc, encode session, encoder
// controller, H.264 codec, packing and the send ring) with one H.264 big
// stream at 15 frames per second and 500 kbit/s, against the floor of the
// same frames encoded by x264 directly with the configuration the codec
// wrapper builds. Prints both frame rates and the ratio of the two times;
// decides nothing.
//
// The platform clock is a manual one. While a frame is encoded the clock
// stands still, so the send timer sleeps and the ring only grows: the
// frame is done once its packets (all put into the ring at once) are
// there. The clock then moves in 10 ms timer steps, each step waiting for
// the timer to send from the ring, until the ring is empty, and on to the
// end of the frame interval. So no frame is dropped or paused by the ring,
// and capture times are one frame interval apart.
//
//   video_encode_bench [frames (300)]

#include <algorithm>
#include <cstdint>

#include <x264.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "bench/BenchTiming.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDefaultFrames = 300;
constexpr int kFps = 15;

class CountingSink : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t*, int32_t length) override {
    packets.fetch_add(1);
    bytes.fetch_add(static_cast<uint64_t>(length));
    return 1;
  }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) override { return 1; }
  int32_t GetRenderFormat(int32_t*, int32_t*, int32_t*, int32_t) override { return 1; }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 0; }
  std::atomic<uint64_t> packets{0};
  std::atomic<uint64_t> bytes{0};
};

// A moving gradient with a drifting block, so every frame has motion.
void MakeFrame(int index, std::vector<uint8_t>* out) {
  out->resize(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  uint8_t* y = out->data();
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      int v = (r + c + index * 3) & 0xFF;
      if (r / 40 == (index / 4) % 12 && c / 40 == (index / 2) % 16) v = 255 - v;
      y[r * kWidth + c] = static_cast<uint8_t>(v);
    }
  }
  uint8_t* uv = y + static_cast<size_t>(kWidth) * kHeight;
  const size_t chroma = static_cast<size_t>(kWidth / 2) * (kHeight / 2);
  for (size_t i = 0; i < chroma; ++i) {
    uv[i] = static_cast<uint8_t>(128 + ((i + index) % 32));
    uv[chroma + i] = static_cast<uint8_t>(128 - ((i / 7 + index) % 32));
  }
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int frameCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
  benchtiming::printFloor(
      "x264 driven directly with the configuration the codec wrapper builds, on the same "
      "frames");
  auto& settings = plat::BuildSettings::shared();
  settings.overrideForTesting("device.model", "x86_64");
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);

  std::vector<std::vector<uint8_t>> frames(frameCount);
  for (int i = 0; i < frameCount; ++i) MakeFrame(i, &frames[i]);

  CountingSink sink;
  IMultiMediaEngine* made = nullptr;
  CreateMultiMediaEngine(tag_bi_stru16(u"/data"), &made, 0);
  auto* engine = static_cast<CMultiMediaEngine*>(made);
  engine->SetSink(&sink);
  engine->StartStream(enMEStream_VideoEnc, nullptr);
  tagVideoQosParam p;
  p.big.uiCodec = tagVideoQosParam::kCodecH264;
  p.big.uiWidth = kWidth;
  p.big.uiHeight = kHeight;
  p.big.uiFps = kFps;
  p.big.uiBitRate = 500;
  p.big.uiMaxQP = 51;
  p.uiGop = 40;
  engine->SetVidParam(&p);

  auto waitFor = [&](auto done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
  };
  CVideoEncSession* session = engine->EncSession();
  if (session == nullptr || !waitFor([&] { return session->BigEncoder()->IsInit(); }, 5)) {
    std::printf("video_encode_bench: the encoder did not open\n");
    engine->Release();
    return 1;
  }
  auto* codec = dynamic_cast<H264Enc*>(session->BigEncoder()->Codec());
  if (codec == nullptr) {
    std::printf("video_encode_bench: the big stream has no software H.264 codec\n");
    engine->Release();
    return 1;
  }
  const tagX264Config config = codec->Config();
  std::printf("device x86_64: speed level %d, codec frame rate %d\n", config.nSpeedLevel, config.nFps);

  int lost = 0;
  const int interval = 1000 / kFps;
  const auto engineStart = std::chrono::steady_clock::now();
  for (int i = 0; i < frameCount; ++i) {
    engine->SendFrameToEnc(0, frames[i].data(), kWidth, kHeight, 0);
    if (!waitFor([&] { return session->Queued() > 0; }, 2)) ++lost;
    int elapsed = 0;
    for (uint32_t queued = session->Queued(); queued > 0; queued = session->Queued()) {
      clock->advance(std::chrono::milliseconds(10));
      elapsed += 10;
      waitFor([&] { return session->Queued() < queued; }, 1);
    }
    if (elapsed < interval) clock->advance(std::chrono::milliseconds(interval - elapsed));
  }
  const double engineSeconds = Seconds(std::chrono::steady_clock::now() - engineStart);
  engine->StopStream(enMEStream_VideoEnc);
  engine->Release();

  // The floor: x264 alone, same configuration and frames.
  x264_param_t param;
  CX264Encoder::BuildLibraryParam(config, &param);
  x264_t* x264 = x264_encoder_open(&param);
  if (x264 == nullptr) {
    std::printf("video_encode_bench: x264 did not open\n");
    return 1;
  }
  x264_picture_t in;
  x264_picture_t out;
  x264_picture_init(&in);
  in.img.i_csp = X264_CSP_I420;
  in.img.i_plane = 3;
  in.img.i_stride[0] = kWidth;
  in.img.i_stride[1] = kWidth / 2;
  in.img.i_stride[2] = kWidth / 2;
  uint64_t floorBytes = 0;
  const auto floorStart = std::chrono::steady_clock::now();
  for (int i = 0; i < frameCount; ++i) {
    uint8_t* base = frames[i].data();
    in.img.plane[0] = base;
    in.img.plane[1] = base + kWidth * kHeight;
    in.img.plane[2] = base + kWidth * kHeight + (kWidth / 2) * (kHeight / 2);
    in.i_pts = i;
    in.i_type = i == 0 ? X264_TYPE_IDR : X264_TYPE_AUTO;
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int size = x264_encoder_encode(x264, &nals, &count, &in, &out);
    if (size > 0) floorBytes += static_cast<uint64_t>(size);
  }
  const double floorSeconds = Seconds(std::chrono::steady_clock::now() - floorStart);
  x264_encoder_close(x264);

  const double engineFps = frameCount / engineSeconds;
  const double floorFps = frameCount / floorSeconds;
  std::printf("engine path: %d frames in %.3f s, %.1f frames/s, %llu packets, %llu bytes, %d not encoded\n",
              frameCount, engineSeconds, engineFps, static_cast<unsigned long long>(sink.packets.load()),
              static_cast<unsigned long long>(sink.bytes.load()), lost);
  std::printf("x264 alone:  %d frames in %.3f s, %.1f frames/s, %llu bytes\n", frameCount, floorSeconds, floorFps,
              static_cast<unsigned long long>(floorBytes));
  // Time per frame, as every bench's ratio: above 1 the engine is slower.
  std::printf("ratio of times engine / floor: %.3f\n", engineSeconds / floorSeconds);
  return 0;
}
