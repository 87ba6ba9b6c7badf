/*
 * Lets the application act as the camera: it pushes I420 pictures in, and they go on to the
 * registered frame callback while the device is selected. Selecting or unselecting first changes
 * the room's AV state, then reports completion through a task posted to the main loop, which
 * forwards it to the video device code. Frames take no such detour: each is checked and delivered
 * within the caller's own call.
 */
#include "avkit/client/AVExternalCaptureImpl.h"

#include <cstdint>
#include <string>

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avexternalcapture_detail {
constexpr const char* kSource = "client/av_external_capture_device";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr int kLogFrame = 5;
constexpr uint32_t kSourceExternalCapture = 5;
}  // namespace avexternalcapture_detail

namespace aecd = avexternalcapture_detail;

#define AVEXTCAP_LOG(level, function, ...) AVAudioDeviceLog(level, aecd::kSource, function, __VA_ARGS__)

// The type is set after the base constructor has run, so it replaces whatever type the base chose.
AVExternalCaptureImpl::AVExternalCaptureImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVVideoDeviceImpl(context, info) {
  type_ = kDeviceTypeExternalCapture;
}

// Enable posts closures that hold a bare pointer to this object, so they are invalidated here,
// before the object is gone.
AVExternalCaptureImpl::~AVExternalCaptureImpl() { InvalidateClosures(); }

int32_t AVExternalCaptureImpl::Enable(bool is_select) {
  const char* fn = "Enable";
  AVEXTCAP_LOG(aecd::kLogTrace, fn, "Enable. is_select = %d.", is_select ? 1 : 0);
  AVRoomMultiImpl* room = context ? context->GetRoomMulti() : nullptr;
  if (!room) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. room == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  const int32_t change = room->ChangeAVState(is_select ? 3 : 1);
  if (change != AV_OK) {
    AVEXTCAP_LOG(aecd::kLogDetail, fn, "ChangeAVState failed. request_change_ret_code = %d.", static_cast<int>(change));
    AVEXTCAP_LOG(aecd::kLogError, fn, "ERROR. ChangeAVState failed.");
    // Only a select stops here. A failed state change on unselect is logged and the unselect still
    // goes on to report AV_OK, so the device can be let go.
    if (is_select) {
      AVEXTCAP_LOG(aecd::kLogTrace, fn, "ERROR. AV_ERR_FAILED.");
      return AV_ERR_FAILED;
    }
  } else {
    AVEXTCAP_LOG(aecd::kLogDetail, fn, "ChangeAVState OK. request_change_ret_code = %d.", 0);
  }
  CAVGVideoLogic* logic = GetRoomVideoLogic(context);
  if (!logic) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. room == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  // Set on select only; an unselect leaves the capture source mode as it is.
  if (is_select) logic->SetCaptureSourceMode(aecd::kSourceExternalCapture);
  // AV_OK from Enable means accepted; the finished operation is heard from this task. The id is
  // copied into the closure, so it does not depend on the device's own string.
  HVXBase::GetUILoopProxy()->PostTask(
      HVX_FROM_HERE("Enable"),
      HVXBase::Bind(&AVExternalCaptureImpl::OnDeviceOperation, HVXBase::Unretained(this),
                    static_cast<int32_t>(is_select ? AVDevice::DEVICE_OPERATION_SELECT
                                                   : AVDevice::DEVICE_OPERATION_UNSELECT),
                    std::string(GetId()), static_cast<int32_t>(AV_OK)));
  AVEXTCAP_LOG(aecd::kLogTrace, fn, "Enableing...");
  return AV_OK;
}

void AVExternalCaptureImpl::OnDeviceOperation(int32_t operation, std::string device_id, int32_t result) {
  AVVideoDeviceForward(context, aecd::kSource, operation, device_id, result);
}

// Checks run from cheapest to most specific, and the first failure decides the code: 1 when not
// selected, 1004 for a wrong format, shape or size.
int32_t AVExternalCaptureImpl::OnCaptureFrame(const VideoFrame& frame) {
  const char* fn = "OnCaptureFrame";
  AVEXTCAP_LOG(aecd::kLogFrame, fn,
               "AVExternalCaptureImpl::OnCaptureFrame, angle = %d., width = %d, height = %d, color_format = %d",
               static_cast<int>(frame.desc.rotate), static_cast<int>(frame.desc.width),
               static_cast<int>(frame.desc.height), static_cast<int>(frame.desc.color_format));
  AVEXTCAP_LOG(aecd::kLogFrame, fn, "frame_data_callback_ : %x",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame_data_callback_)));
  if (!IsSelected()) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn, "ERROR. !IsSelected().");
    return AV_ERR_FAILED;
  }
  if (frame.desc.color_format != COLOR_FORMAT_I420) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn, "ERROR. AV_ERR_INVALID_ARGUMENT.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  const uint32_t width = static_cast<uint32_t>(frame.desc.width);
  const uint32_t height = static_cast<uint32_t>(frame.desc.height);
  // Accepts 4:3 or 16:9 exactly, cross-multiplied to avoid fractions. 640 x 480 passes the first
  // test (1920 = 1920) and 1280 x 720 the second (11520 = 11520); 352 x 288 fails both (1056
  // against 1152, 3168 against 4608).
  if (width * 3u != height * 4u && width * 9u != height * 16u) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn,
                 "ERROR. AV_ERR_INVALID_ARGUMENT. ((frame.desc.width * 3) != (frame.desc.height * 4)) || "
                 "((frame.desc.width * 9) != (frame.desc.height * 16)).");
    return AV_ERR_INVALID_ARGUMENT;
  }
  // The size is taken in 64 bits: in 32 a huge frame's product wraps (to 0
  // for 262144 x 196608) and an empty buffer would pass as its picture.
  const uint64_t expected = uint64_t{width} * 3u * height / 2u;
  // The size must match exactly, so rows with padding are refused: 640 x 480 needs 460800 bytes.
  if (uint64_t{frame.data_size} != expected) {
    AVEXTCAP_LOG(aecd::kLogTrace, fn,
                 "ERROR. AV_ERR_INVALID_ARGUMENT. frame.data_size != (frame.desc.width * frame.desc.height * 3 / 2).");
    return AV_ERR_INVALID_ARGUMENT;
  }
  // The callback takes a non-const pointer to the caller's own frame, with no copy made here.
  // Without a callback the frame is dropped and the answer is still AV_OK.
  if (frame_data_callback_) frame_data_callback_(const_cast<VideoFrame*>(&frame), frame_data_custom_data_);
  return AV_OK;
}

#undef AVEXTCAP_LOG

}  // namespace corvane::av
