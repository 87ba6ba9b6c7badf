// Benchmark: 1280 x 720 frames through the video devices, per frame,
// against one copy of the frame's bytes in the same run (the floor, the
// quickest of three such copies into buffers of their own): the
// camera device's frame path (OnCaptureFrame: statistics, the beauty
// filter at level 5 and switched off, the pre-treatment callback, the
// hand-over to the encoder input, the preview copy and its callback) and
// the remote video device's DoRender to its preview callback (slot, copy,
// counts, callback). The devices belong to a started context outside any
// room, so the hand-over ends at the room check; the loop runs on the
// bound main loop, so the previews are delivered inline. Prints the ratios;
// decides nothing. Beside them the beauty frame path against the beauty
// filter alone plus the floor: what the device adds to the filter.
//
//   av_video_device_bench [frames per round (40)] [rounds (7); the frame-sized
//   steps take five times as many]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/SkinBeautyFilter.h"
#include "bench/BenchTiming.h"
#include "platform/MainLoop.h"

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kBytes = kWidth * kHeight * 3 / 2;
constexpr uint64_t kMemberTinyId = 20001;
constexpr int kDefaultRounds = 7;
constexpr int kDefaultFrames = 40;
constexpr int kCopyRoundsPerRound = 5;

// Ready at once; no request is answered (the bench enters no room).
class BenchChannel : public CIMChannel {
 public:
  void Init(InitCallback* callback) override {
    CScopePtr<InitCallback> held(callback);
    plat::MainLoop::main().post([held] { held->Callback(0, ""); });
  }
  uint64_t GetTinyId() override { return 10002; }
  void MultiVideoConfigRequest(const CBIBuffer&, MultiVideoCsCmdCallback*) override {}
  void QualityReportRequest(const CBIBuffer&, InitCallback*) override {}
  void MultiVideoAppRequest(const CBIBuffer&, MultiVideoCsCmdCallback*, int32_t* out_id) override {
    if (out_id) *out_id = NextRequestId();
  }
};

struct Seen {
  uint64_t previews = 0;
  uint64_t treated = 0;
  uint32_t sum = 0;
};
void OnPreview(corvane::av::VideoFrame* frame, void* data) {
  auto* seen = static_cast<Seen*>(data);
  ++seen->previews;
  seen->sum += frame->data[frame->data_size / 2];
}
void OnPreTreatment(corvane::av::VideoFrame* frame, void* data) {
  auto* seen = static_cast<Seen*>(data);
  ++seen->treated;
  seen->sum += frame->data[0];
}
void OnStarted(int32_t result, void* data) { *static_cast<int32_t*>(data) = result; }
void OnStopped(void* data) { *static_cast<bool*>(data) = true; }

// A picture with some texture (a gradient and a little noise) for the
// beauty filter.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> bytes(kBytes);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      bytes[y * kWidth + x] = static_cast<uint8_t>(64 + (x + y) / 16 + ((noise >> 16) & 15));
    }
  }
  for (uint32_t i = kWidth * kHeight; i < kBytes; ++i) bytes[i] = static_cast<uint8_t>(118 + (i & 7));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int roundCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const int frameCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
  benchtiming::printFloor(
      "one copy of the frame's bytes (1280 x 720, 1382400 bytes) into a kept buffer (the quickest of three buffers)");
  plat::MainLoop::main().bindToCurrentThread();
  HVXBase::GetUILoopProxy();
  LogWriter::GetInstance()->SetLogLevel(0);

  auto* channel = new BenchChannel();
  CIMChannel::SetInstanceForTesting(channel);
  corvane::av::AVContext::Config config;
  config.sdk_app_id = 1400;
  config.account_type = "884";
  config.app_id_at3rd = "1400";
  config.identifier = "bench";
  auto* context = new corvane::av::AVContextIOS(config);
  int32_t started = -1;
  context->StartContext(&OnStarted, &started);
  plat::MainLoop::main().runUntil([&] { return started != -1; }, std::chrono::seconds(5));
  // The video logic the remote device registers with, as a room makes it.
  CAVGSession* session = context->GetSession();
  CAVGVideoLogic* logic = nullptr;
  if (session) {
    session->InitMediaEngine();
    session->GetCoreVideoLogic(&logic);
  }
  if (!logic) {
    std::printf("no video logic\n");
    return 1;
  }
  CAVIdentifierMap::GetInstance()->Add({{kMemberTinyId, "member"}});

  Seen seen;
  {
    corvane::av::AVCameraDeviceImpl camera(context, corvane::av::AVDevice::Info("\\video\\camera0", "camera0", ""));
    camera.SetPreviewCallback(&OnPreview, &seen);
    camera.SetPreTreatmentCallback(&OnPreTreatment, &seen);
    camera.SetFrameDataCallback(&corvane::av::AVCameraDeviceImpl::SendFrameToEnc, context);
    corvane::av::AVRemoteVideoDeviceImpl remote(context,
                                                corvane::av::AVDevice::Info("\\video\\remote_video", "remote", ""));
    remote.SetPreviewCallback(&OnPreview, &seen);
    if (!remote.AddRenderTinyId(kMemberTinyId)) {
      std::printf("no render slot\n");
      return 1;
    }

    std::vector<uint8_t> captured = Picture();
    const std::vector<uint8_t> decoded = Picture();
    std::vector<std::vector<uint8_t>> floorCopies(3, std::vector<uint8_t>(kBytes));
    // The floor: one copy of the frame's bytes into a kept buffer.
    const auto copyOnce = [&decoded](std::vector<uint8_t>& into) {
      std::memcpy(into.data(), decoded.data(), kBytes);
      return into[kBytes / 3];
    };
    corvane::av::VideoFrame frame;
    frame.desc.color_format = corvane::av::COLOR_FORMAT_NV12;
    frame.desc.width = kWidth;
    frame.desc.height = kHeight;
    frame.data_size = kBytes;
    frame.data = captured.data();
    // The beauty filter alone, as the camera device drives it.
    CSkinBeautyFilter filter;
    tagAVGRenderFrameDesc desc;
    desc.uiWidth = kWidth;
    desc.uiHeight = kHeight;

    // Two sets, each taking turns within itself: the frame-sized steps,
    // then the two that run the beauty filter. A step timed right after
    // the filter's is slowed by a fifth or more by what the filter leaves
    // behind, whichever step it is: with all five in one set the floor,
    // timed after the filter alone, came out slower than the camera path
    // it floors. The floor is the quickest of its copies into buffers of
    // their own, the least one copy of the frame costs here (a copy's time
    // moves by a few hundredths with where its buffers lie). Its rounds are
    // short, so it takes five times as many, which a disturbance of the
    // machine spoils fewer of.
    const std::vector<double> copies = benchtiming::bestMicros(
        roundCount * kCopyRoundsPerRound, frameCount,
        {[&] {
           camera.SetBeauty(false, 0);
           camera.OnCaptureFrame(frame);
         },
         [&] { remote.DoRender(kMemberTinyId, 1, decoded.data(), kBytes, desc, 0, 0); },
         [&] { seen.sum += copyOnce(floorCopies[0]); }, [&] { seen.sum += copyOnce(floorCopies[1]); },
         [&] { seen.sum += copyOnce(floorCopies[2]); }});
    const std::vector<double> beauty =
        benchtiming::bestMicros(roundCount, frameCount,
                                {[&] {
                                   camera.SetBeauty(true, 5);
                                   camera.OnCaptureFrame(frame);
                                 },
                                 [&] {
                                   filter.Prepare(static_cast<int>(kWidth), static_cast<int>(kHeight));
                                   filter.SetLevel(5);
                                   filter.Process(captured.data(), CSkinBeautyFilter::kFormatNV12);
                                 }});
    const double floorMicros = *std::min_element(copies.begin() + 2, copies.end());
    const std::vector<double> best{floorMicros, copies[0], beauty[0], copies[1], beauty[1]};
    const uint64_t expected = static_cast<uint64_t>(roundCount) * frameCount;
    const uint64_t copyRuns = expected * kCopyRoundsPerRound;
    // Beauty off and the remote render at every copy-set call, beauty 5 at
    // every call of its own set; the pre-treatment callback on both camera
    // steps.
    if (seen.previews != 2 * copyRuns + expected || seen.treated != copyRuns + expected) {
      std::fprintf(stderr, "error: unexpected callbacks: %llu previews, %llu pre-treatments\n",
                  static_cast<unsigned long long>(seen.previews), static_cast<unsigned long long>(seen.treated));
    }
    const double floor_ns = best[0] * 1000.0;
    benchtiming::printRatio("camera frame path, beauty off", best[1] * 1000.0, floor_ns);
    benchtiming::printRatio("camera frame path, beauty 5", best[2] * 1000.0, floor_ns);
    benchtiming::printRatio("remote DoRender to preview", best[3] * 1000.0, floor_ns);
    // What the device adds to the filter, beside the filter and the floor.
    benchtiming::printRatio("beauty 5 to filter alone + floor", best[2] * 1000.0, best[4] * 1000.0 + floor_ns);
    std::printf("(checksum %u)\n", seen.sum);

    remote.ClearRenderTinyId();
  }
  logic->Release();
  bool stopped = false;
  if (context->StopContext(&OnStopped, &stopped) == 0) {
    plat::MainLoop::main().runUntil([&] { return stopped; }, std::chrono::seconds(5));
  }
  delete context;
  plat::MainLoop::main().runUntilIdle();
  CIMChannel::SetInstanceForTesting(nullptr);
  channel->Release();
  return 0;
}
