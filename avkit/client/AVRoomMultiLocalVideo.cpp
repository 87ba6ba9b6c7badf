// The room's local video stand-ins: the AV state change and the frame
// hand-over to the encoder.
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avroomlocalvideo_detail {
constexpr const char* kSource = "client/av_room_multi_impl";
constexpr uint32_t kPointChangeAVState = 701;
constexpr uint32_t kPixelKindNV12 = 9;
constexpr uint32_t kPixelKindI420 = 2;
}  // namespace avroomlocalvideo_detail

namespace arlv = avroomlocalvideo_detail;

int32_t AVRoomMultiImpl::ChangeAVState(int32_t av_state) {
  if (av_state == 3) AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, arlv::kPointChangeAVState);
  LogWriter::Print(LogWriter::Instance(), 4, "Client", arlv::kSource, __LINE__, "ChangeAVState",
                   "ChangeAVState. av_state = %d.", static_cast<int>(av_state));
  ICoreRoomLogic* room_logic = nullptr;
  if (!IsEntered() || !session_ || !session_->GetRoomLogic(&room_logic) || !room_logic) {
    LogWriter::Print(LogWriter::Instance(), 2, "Client", arlv::kSource, __LINE__, "ChangeAVState",
                     "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  const bool sent = room_logic->ChangeAVState(static_cast<uint32_t>(av_state), nullptr);
  room_logic->Release();
  return sent ? AV_OK : AV_ERR_FAILED;
}

bool AVRoomMultiImpl::SendFrameToEnc(const VideoFrame& frame) {
  if (!session_) return false;
  CAVGVideoLogic* video = nullptr;
  if (!session_->QueryCoreVideoLogic(&video) || !video) return false;
  CScopePtr<CAVGVideoLogic> held(video);
  video->Release();
  if (frame.desc.color_format != COLOR_FORMAT_I420 && frame.desc.color_format != COLOR_FORMAT_NV12) return false;
  if (frame.desc.src_type != VIDEO_SRC_TYPE_CAMERA && frame.desc.src_type != VIDEO_SRC_TYPE_SCREEN) return false;
  const uint32_t kind = frame.desc.color_format == COLOR_FORMAT_NV12 ? arlv::kPixelKindNV12 : arlv::kPixelKindI420;
  return video->SendFrameToEnc(kind, frame.data, frame.desc.width, frame.desc.height, frame.desc.rotate,
                               static_cast<uint32_t>(frame.desc.src_type)) != 0;
}

}  // namespace corvane::av
