// Benchmark: the CPU one 640 x 480 frame of the application's own video
// costs in a call, from the public video control's fillExternalCaptureFrame
// to the encoded packets reaching the loopback AV room server (the external
// capture's checks, the room's encoder input, the video logic, the media
// engine's encode session and controller, H.264, packing, the send ring and
// the socket), against its floor measured in the same run: CX264Encoder
// alone on the same frames with the configuration the encoder controller
// built for the call.
//
// The public context is in a room on the loopback room server with the
// external capture selected and the flow control a room would push (H.264,
// 640 x 480, 15 frames per second, 400 kbit/s). Frames go in at the
// stream's rate on the real clock; the process CPU time of the frames'
// span, less that of an equal span of the same room without frames, is the
// call's cost; divided by the frames it is the cost per frame. The floor
// runs after the room is left and the context stopped, on the process CPU
// clock too (the library may use threads). Prints both per-frame costs and
// their ratio; decides nothing.
//
//   av_call_bench [frames measured (45)]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXMultiParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/X264Encoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"
#include "bench/AvBenchChannel.h"
#include "bench/BenchTiming.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "testnet/avserver/AvServer.h"

namespace {

constexpr uint64_t kTinyId = 10001;
constexpr uint32_t kRoomId = 4747;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 15;
constexpr int kWarmFrames = 15;
constexpr int kDefaultFrames = 45;
constexpr auto kLimit = std::chrono::seconds(10);

bool Pump(const std::function<bool()>& done) { return plat::MainLoop::main().runUntil(done, kLimit); }

// Runs the main loop for `d`.
void Spend(std::chrono::steady_clock::duration d) {
  const auto end = std::chrono::steady_clock::now() + d;
  plat::MainLoop::main().runUntil([&] { return std::chrono::steady_clock::now() >= end; },
                                  std::chrono::duration_cast<std::chrono::milliseconds>(d));
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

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

class BenchRoom : public HVXRoomDelegate {
 public:
  void OnEnterRoomComplete(int result) override { entered = result; }
  void OnExitRoomComplete(int result) override { exited = result; }
  int entered = -1;
  int exited = -1;
};

// The flow control a room pushes for the main stream (the loopback server
// sends none).
void PushFlowControl(corvane::av::AVContextIOS* native) {
  Sc0x11B_0x11C::tagVideoControl video;
  video.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  uint32_t* v = video.pView[0]->dwValue;
  v[Sc0x11B_0x11C::kViewCodec] = tagVideoQosParam::kCodecH264;
  v[Sc0x11B_0x11C::kViewWidth] = kWidth;
  v[Sc0x11B_0x11C::kViewHeight] = kHeight;
  v[Sc0x11B_0x11C::kViewFps] = kFps;
  v[Sc0x11B_0x11C::kViewBitRate] = 400;
  v[Sc0x11B_0x11C::kViewGop] = 2;
  v[Sc0x11B_0x11C::kViewIMtu] = 1200;
  v[Sc0x11B_0x11C::kViewSPMtu] = 1200;
  v[Sc0x11B_0x11C::kViewPMtu] = 1200;
  v[Sc0x11B_0x11C::kViewMinQP] = 20;
  v[Sc0x11B_0x11C::kViewMaxQP] = 40;
  if (CAVGVideoLogic* logic = corvane::av::GetRoomVideoLogic(native)) logic->OnRecvVidQosPush(&video);
}

// The call's big-stream H.264 codec, null while there is none.
H264Enc* CallCodec(corvane::av::AVContextIOS* native) {
  CAVGSession* session = native ? native->GetSession() : nullptr;
  IMultiMediaEngine* engine = nullptr;
  if (!session || !session->GetMediaEngine(&engine) || !engine) return nullptr;
  CVideoEncSession* enc = static_cast<CMultiMediaEngine*>(engine)->EncSession();
  H264Enc* codec = enc && enc->BigEncoder() && enc->BigEncoder()->IsInit()
                       ? dynamic_cast<H264Enc*>(enc->BigEncoder()->Codec())
                       : nullptr;
  engine->Release();
  return codec;
}

size_t VideoPackets(const testnet::AvServer& server) {
  size_t n = 0;
  for (const testnet::AvFrameRecord& f : server.frames()) {
    if (f.direction == testnet::AvDirection::ToServer && f.uin == kTinyId &&
        (f.subCmd == 0x17 || f.subCmd == 0xA1 || f.subCmd == 0x1A1)) {
      ++n;
    }
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t frameCount = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) : kDefaultFrames;
  benchtiming::printFloor(
      "CX264Encoder alone on the same frames with the configuration the encoder controller built for the call");
  // An iOS 7 system: the software codecs from the first frame.
  plat::BuildSettings::shared().overrideForTesting("device.systemVersion", "7.1.2");
  plat::MainLoop::main().bindToCurrentThread();
  HVXBase::GetUILoopProxy();
  GetMainThreadHelp()->Init();
  xpnet_setstacktypefortesting(XPNET_STACK_IPV4);

  testnet::AvServer server;
  std::string error;
  if (!server.start({}, &error)) {
    std::fprintf(stderr, "error: room server: %s\n", error.c_str());
    return 1;
  }
  auto* channel = new avbench::BenchChannel(&server, kTinyId);
  CIMChannel::SetInstanceForTesting(channel);

  HVXContextConfig config;
  config.sdk_app_id = "1400";
  config.app_id_at3rd = "1400";
  config.identifier = "bench";
  config.account_type = "884";
  std::shared_ptr<HVXContext> context = HVXContext::CreateContext(config);
  int started = -1;
  if (context->startContext([&](int result) { started = result; }) != AV_OK || !Pump([&] { return started != -1; }) ||
      started != AV_OK) {
    std::fprintf(stderr, "error: the context did not start (%d)\n", started);
    return 1;
  }
  auto room = std::make_shared<BenchRoom>();
  auto param = std::make_shared<HVXMultiParam>();
  param->roomID = kRoomId;
  if (context->enterRoom(param, room) != AV_OK || !Pump([&] { return room->entered != -1; }) ||
      room->entered != AV_OK) {
    std::fprintf(stderr, "error: the room was not entered (%d)\n", room->entered);
    return 1;
  }
  corvane::av::AVContextIOS* native = context->nativeContext();
  std::shared_ptr<HVXVideoCtrl> video = context->videoCtrl();
  video->setIsEnableExternalCapture(true);
  auto selected = [&] {
    corvane::av::AVVideoDeviceMgrImpl* mgr = native->ExistingVideoDeviceMgr();
    corvane::av::AVDevice* device = mgr ? mgr->GetDeviceById(corvane::av::kDeviceTypeExternalCapture) : nullptr;
    return device && device->IsSelected();
  };
  if (!Pump(selected)) {
    std::fprintf(stderr, "error: the external capture was not selected\n");
    return 1;
  }
  PushFlowControl(native);

  std::vector<std::vector<uint8_t>> frames(kWarmFrames + frameCount);
  for (size_t i = 0; i < frames.size(); ++i) MakeFrame(static_cast<int>(i), &frames[i]);
  const auto interval = std::chrono::microseconds(1000000 / kFps);
  int refused = 0;
  auto fill = [&](size_t i) {
    HVXVideoFrame frame;
    frame.data = frames[i].data();
    frame.dataSize = static_cast<uint32_t>(frames[i].size());
    frame.frameDesc.width = kWidth;
    frame.frameDesc.height = kHeight;
    frame.frameDesc.srcType = 1;
    frame.frameDesc.color_format = 0;
    if (video->fillExternalCaptureFrame(&frame) != AV_OK) ++refused;
  };
  // Warm-up: the encoder opens on the first frames.
  for (size_t i = 0; i < kWarmFrames; ++i) {
    fill(i);
    Spend(interval);
  }
  H264Enc* codec = CallCodec(native);
  if (!codec || VideoPackets(server) == 0) {
    std::fprintf(stderr, "error: no software H.264 stream after the warm-up (codec %p, packets %zu, refused %d)\n",
                 static_cast<void*>(codec), VideoPackets(server), refused);
    return 1;
  }
  const tagX264Config x264_config = codec->Config();

  // The same room without frames, then with them, over equal spans.
  const auto span = interval * static_cast<int>(frameCount);
  const double idle_start = ProcessCpuSeconds();
  Spend(span);
  const double idle = ProcessCpuSeconds() - idle_start;
  const size_t packets_before = VideoPackets(server);
  const double call_start = ProcessCpuSeconds();
  const auto wall_start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < frameCount; ++i) {
    fill(kWarmFrames + i);
    const auto next = wall_start + interval * static_cast<int>(i + 1);
    Spend(next - std::chrono::steady_clock::now());
  }
  const double call = ProcessCpuSeconds() - call_start;
  const size_t packets = VideoPackets(server) - packets_before;

  context->exitRoom();
  Pump([&] { return room->exited != -1; });
  int stopped = -1;
  if (context->stopContext([&](int result) { stopped = result; }) == AV_OK) Pump([&] { return stopped != -1; });
  context.reset();
  plat::MainLoop::main().runUntilIdle();
  CIMChannel::SetInstanceForTesting(nullptr);
  channel->Release();
  server.stop();

  // The floor: the encoder alone, same configuration, same frames.
  CX264Encoder encoder;
  if (!encoder.Open(x264_config)) {
    std::fprintf(stderr, "error: the encoder did not open at the call's configuration\n");
    return 1;
  }
  uint64_t floor_bytes = 0;
  const double floor_start = ProcessCpuSeconds();
  for (size_t i = 0; i < frameCount; ++i) {
    CX264Encoder::Output out;
    if (encoder.Encode(frames[kWarmFrames + i].data(), i == 0 ? 0 : 1, &out)) {
      floor_bytes += static_cast<uint64_t>(out.nLength);
    }
  }
  const double floor = ProcessCpuSeconds() - floor_start;

  const double per_frame = (call - idle) / frameCount * 1e6;
  const double floor_per_frame = floor / frameCount * 1e6;
  std::printf("speed level %d, codec %d x %d at %d frames/s\n", x264_config.nSpeedLevel, x264_config.nWidth,
              x264_config.nHeight, x264_config.nFps);
  std::printf("call: %zu frames in, %d refused, %zu video packets out; CPU %.1f ms, idle room %.1f ms\n", frameCount,
              refused, packets, call * 1e3, idle * 1e3);
  std::printf("encoder alone: %llu bytes, CPU %.1f ms\n", static_cast<unsigned long long>(floor_bytes), floor * 1e3);
  std::printf("%-40s %10.1f us  floor %10.1f us  ratio %6.2f\n", "CPU per frame, fill to packets", per_frame,
              floor_per_frame, floor_per_frame > 0 ? per_frame / floor_per_frame : 0.0);
  return 0;
}
