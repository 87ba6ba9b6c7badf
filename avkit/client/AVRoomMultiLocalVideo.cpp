// The room's local video stand-ins: the AV state change and the frame
// hand-over to the encoder.
#include <atomic>

#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "platform/MainLoop.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avroomlocalvideo_detail {
constexpr const char* kSource = "client/av_room_multi_impl";
// Stamped into the timing path when a change to state 3 is asked for; other states leave no stamp.
constexpr uint32_t kPointChangeAVState = 701;
constexpr uint32_t kPixelKindNV12 = 9;
constexpr uint32_t kPixelKindI420 = 2;

// Counts changes asked for and not yet answered. It is atomic because requests and the answers'
// main-thread tasks may run on different threads.
std::atomic<uint32_t> g_av_state_pending{0};

// The room logic's answer to an AV state change: logged on the main thread.
class AVStateAnswer : public IAVGChangeAVStateCallback {
 public:
  void OnCallback(int32_t result, Cs0x25_0x26::tagDataReply*, uint32_t change_type, uint32_t change_result) override {
    // The three numbers are copied into the task and the reply pointer is left out, so the task
    // needs neither the reply nor this object when it runs later.
    plat::postToMain([result, change_type, change_result] {
      g_av_state_pending.fetch_sub(1);
      LogWriter::Print(LogWriter::Instance(), 4, "Client", kSource, __LINE__, "OnChangeAVStateCallback",
                       "OnChangeAVStateCallback. result = %d, request av state = %u, respone av state = %u.",
                       static_cast<int>(result), change_type, change_result);
    });
  }
};
}  // namespace avroomlocalvideo_detail

namespace arlv = avroomlocalvideo_detail;

// A change still counts until its main-thread task has run, even if the answer itself has already
// arrived.
uint32_t AVRoomMultiImpl::PendingAVStateChanges() { return arlv::g_av_state_pending.load(); }

int32_t AVRoomMultiImpl::ChangeAVState(int32_t av_state) {
  if (av_state == 3) AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, arlv::kPointChangeAVState);
  LogWriter::Print(LogWriter::Instance(), 4, "Client", arlv::kSource, __LINE__, "ChangeAVState",
                   "ChangeAVState. av_state = %d.", static_cast<int>(av_state));
  ICoreRoomLogic* room_logic = nullptr;
  // The order matters: each test relies on the one before it. Passing them all leaves one
  // reference on room_logic, which is let go after the call.
  if (!IsEntered() || !session_ || !session_->GetRoomLogic(&room_logic) || !room_logic) {
    LogWriter::Print(LogWriter::Instance(), 2, "Client", arlv::kSource, __LINE__, "ChangeAVState",
                     "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  // Made with one reference, which this call lets go; the room logic keeps
  // its own while the change is under way.
  IAVGChangeAVStateCallback* answer = new arlv::AVStateAnswer();
  // Counted before the call, so an early answer cannot take the unsigned count below zero, where 0
  // - 1 would wrap to 4294967295.
  arlv::g_av_state_pending.fetch_add(1);
  const bool sent = room_logic->ChangeAVState(static_cast<uint32_t>(av_state), answer);
  // A request that was not sent gives its count back here, so 1 goes back to 0.
  if (!sent) arlv::g_av_state_pending.fetch_sub(1);
  answer->Release();
  room_logic->Release();
  return sent ? AV_OK : AV_ERR_FAILED;
}

bool AVRoomMultiImpl::SendFrameToEnc(const VideoFrame& frame) {
  if (!session_) return false;
  CAVGVideoLogic* video = nullptr;
  if (!session_->QueryCoreVideoLogic(&video) || !video) return false;
  // The scope pointer takes its own reference before the query's one is released, which keeps
  // video alive through every return below.
  CScopePtr<CAVGVideoLogic> held(video);
  video->Release();
  if (frame.desc.color_format != COLOR_FORMAT_I420 && frame.desc.color_format != COLOR_FORMAT_NV12) return false;
  if (frame.desc.src_type != VIDEO_SRC_TYPE_CAMERA && frame.desc.src_type != VIDEO_SRC_TYPE_SCREEN) return false;
  // The format check above lets just NV12 and I420 through, so whatever is not NV12 here must be
  // I420.
  const uint32_t kind = frame.desc.color_format == COLOR_FORMAT_NV12 ? arlv::kPixelKindNV12 : arlv::kPixelKindI420;
  return video->SendFrameToEnc(kind, frame.data, frame.desc.width, frame.desc.height, frame.desc.rotate,
                               static_cast<uint32_t>(frame.desc.src_type)) != 0;
}

}  // namespace corvane::av
