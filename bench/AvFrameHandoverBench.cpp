// The room's hand-over of local frames: SendFrameToEnc of 640 x 480 I420
// frames (colour format 0) from the camera's source, through the summary,
// the copy and the video logic's refusal (no encode stream started). The
// floor is the one copy of the same bytes that every frame needs.
//
//   av_frame_handover_bench [frames per round (200)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "bench/BenchTiming.h"
#include "platform/MainLoop.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/IdleRoomLogic.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr int kDefaultFrames = 200;

class HandoverRoomLogic : public roomtest::IdleRoomLogic {
 public:
  uint32_t GetRoomState() override { return kRoomStateInRoom; }
};

// Holds the reference from construction until the destructor releases it. GetRoomLogic adds one
// for each caller, so a caller has to release what it gets.
class HandoverSession : public CAVGSession {
 public:
  HandoverSession() : room_(new HandoverRoomLogic()) {}
  ~HandoverSession() override { room_->Release(); }
  // Empty, so a call made through the session does not run the base class's engine set-up.
  void InitMediaEngine() override {}
  bool GetRoomLogic(ICoreRoomLogic** out) override {
    room_->AddRef();
    *out = room_;
    return true;
  }
  bool QueryCoreAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool QueryCoreVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }
  HandoverRoomLogic* room_;
};

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and the clamp turns 0 or a negative count into 1,
  // so the divisions by frameCount below stay valid.
  const int frameCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
  benchtiming::printFloor("per frame: one copy of the frame's bytes");
  plat::MainLoop::main().bindToCurrentThread();
  HVXBase::GetUILoopProxy();
  LogWriter::GetInstance()->SetLogLevel(0);
  CAVMultiAppInfo* app_info = nullptr;
  CreateAVMultiAppInfo(&app_info);
  auto* session = new HandoverSession();
  corvane::av::AVRoomMultiImpl room(app_info, nullptr);
  room.Init(corvane::av::InfoForEnterRoom(), session);

  // I420 holds a full luma plane and two quarter-size chroma planes: 307200 + 2 * 76800 = 460800
  // bytes.
  std::vector<uint8_t> pixels(kWidth * kHeight * 3 / 2, 0x80);
  corvane::av::VideoFrame frame;
  // The frame only points into the vector, so pixels must keep its size and outlive each send.
  frame.data = pixels.data();
  frame.data_size = static_cast<uint32_t>(pixels.size());
  frame.desc.color_format = 0;
  frame.desc.width = kWidth;
  frame.desc.height = kHeight;
  frame.desc.src_type = 1;
  size_t sink = 0;

  const std::vector<double> best = benchtiming::bestMicros(5, 3, {
      [&] {
        for (int i = 0; i < frameCount; ++i) sink += room.SendFrameToEnc(frame) ? 1 : 0;
      },
      [&] {
        for (int i = 0; i < frameCount; ++i) {
          // Allocated anew for each frame and left unfilled by new, so the floor counts
          // allocation, copy and free but no zeroing pass.
          std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.data_size]);
          std::memcpy(copy.get(), frame.data, frame.data_size);
          // Reading a byte back makes the copy's result count; the modulo keeps the index in range
          // when there are more frames than bytes.
          sink += copy[i % frame.data_size];
        }
      }});
  // Microseconds for a whole batch become nanoseconds per frame: 2000 us over 200 frames is 10000
  // ns.
  const double room_ns = best[0] * 1000.0 / frameCount;
  const double floor_ns = best[1] * 1000.0 / frameCount;
  std::printf("frames %d of %u x %u (%u bytes), %zu\n", frameCount, kWidth, kHeight, frame.data_size, sink);
  benchtiming::printRatio("hand-over per frame", room_ns, floor_ns);
  // The room is a local whose destructor runs only when main returns, after both releases, so it
  // is shut down here while main still holds its references.
  room.Uninit();
  session->Release();
  app_info->Release();
  return 0;
}
