/*
 * Turns select and unselect requests into camera driver calls and carries captured frames to the
 * encoder and the local preview. Enable checks the room, its video logic and the camera list
 * before it asks the driver, whose final result arrives later. OnCaptureFrame treats the pixels in
 * place (beauty filter, pre-treatment callback) before the frame callback and the preview copy, so
 * both get the treated picture. The preview copy sits in a buffer the device owns, and DoRender
 * shows it on the main thread. The flag is_occupied_ guards that buffer: set on the capture queue
 * before the copy, cleared on the main thread after the preview callback.
 */
#include "avkit/client/AVCameraDeviceImpl.h"

#include <cstring>
#include <mutex>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/SkinBeautyFilter.h"
#include "platform/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

namespace corvane::av {

namespace avcameradevice_detail {
constexpr const char* kSource = "client/av_camera_device";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr uint32_t kPointFirstFrame = 704;
constexpr uint32_t kStatisticsWindowMs = 10000;
// Used twice: as the smallest level that turns the filter on, and as the tolerance above
// kBeautyMax before a level is cut back.
constexpr float kBeautyEpsilon = 0.000001f;
constexpr float kBeautyMax = 9.0f;
constexpr uint32_t kSourceCamera = 1;

// One window for all camera devices, touched only by the capture queue.
uint64_t g_window_start_ms = 0;
int32_t g_window_frames = 0;
}  // namespace avcameradevice_detail

namespace acamd = avcameradevice_detail;

#define AVCAMERADEV_LOG(level, function, ...) AVAudioDeviceLog(level, acamd::kSource, function, __VA_ARGS__)

AVCameraDeviceImpl::AVCameraDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
    : AVVideoDeviceImpl(context, info),
      skin_filter_(std::make_unique<CSkinBeautyFilter>()) {
  type_ = kDeviceTypeCamera;
}

AVCameraDeviceImpl::~AVCameraDeviceImpl() {
  // Must come first: a DoRender still queued on the main thread holds a bare pointer to this
  // object and would otherwise run on members already being destroyed.
  InvalidateClosures();
  beauty_on_.store(false);
  AVCAMERADEV_LOG(acamd::kLogDetail, "~AVCameraDeviceImpl", "isEnablebeauty = false");
  skin_filter_.reset();
  AVCAMERADEV_LOG(acamd::kLogDetail, "~AVCameraDeviceImpl", "AVCameraDeviceImpl::~AVCameraDeviceImpl");
}

int32_t AVCameraDeviceImpl::Enable(bool is_select) {
  const char* fn = "Enable";
  AVTimePathStart(kAVTimePathSendFirstCameraVideoPkg);
  AVCAMERADEV_LOG(acamd::kLogTrace, fn, "Enable. is_select = %d.", is_select ? 1 : 0);
  AVRoomMultiImpl* room = context ? context->GetRoomMulti() : nullptr;
  if (!room) {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. room == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  // Asks for AV state 3 on a select and 1 on an unselect. A refusal ends only a select; an
  // unselect carries on so that the camera still gets closed.
  const int32_t change = room->ChangeAVState(is_select ? 3 : 1);
  if (change != AV_OK) {
    AVCAMERADEV_LOG(acamd::kLogDetail, fn, "ChangeAVState failed. request_change_ret_code = %d.",
                    static_cast<int>(change));
    AVCAMERADEV_LOG(acamd::kLogError, fn, "ERROR. ChangeAVState failed.");
    if (is_select) {
      AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. AV_ERR_FAILED.");
      return AV_ERR_FAILED;
    }
  } else {
    AVCAMERADEV_LOG(acamd::kLogDetail, fn, "ChangeAVState OK. request_change_ret_code = %d.", 0);
  }
  CAVGVideoLogic* logic = GetRoomVideoLogic(context);
  if (!logic) {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. room == NULL.");
    return AV_ERR_CONTEXT_NOT_EXIST;
  }
  // Only a select names the camera as the capture source; an unselect leaves the mode as it is.
  if (is_select) logic->SetCaptureSourceMode(acamd::kSourceCamera);
  AVVideoDeviceMgrImpl* mgr = context->ExistingVideoDeviceMgr();
  AVDevice** cameras = nullptr;
  const int32_t count = mgr ? mgr->GetDeviceByType(kDeviceTypeCamera, &cameras) : 0;
  if (count <= 0) {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // Index 0 stands unless this device is found in the manager's list. With two cameras, the one
  // whose device_index is 1 passes 1 to the driver.
  int32_t camera_index = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (cameras[i] == static_cast<AVDevice*>(this)) camera_index = static_cast<int32_t>(device_index);
  }
  // Frees only the array; the devices it points to live on.
  delete[] cameras;
  AVCameraDeviceIOS* driver = AVCameraDeviceIOS::GetInstance();
  if (!driver) {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // AV_OK here means that the driver took the request, not that the camera is open or closed yet.
  const int32_t result = driver->EnableCamera(camera_index, is_select);
  if (result == AV_OK) {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "EnableCamera OK.");
  } else {
    AVCAMERADEV_LOG(acamd::kLogTrace, fn, "ERROR. EnableCamera failed. ret_code = %d.", static_cast<int>(result));
  }
  return result;
}

// Counts the frame and closes the window with the first frame at least 10000 ms after its start.
// That frame belongs to the old window: with a frame every 100 ms from tick 5000, the first window
// closes at 15000 with 101 frames and later ones hold 100. The size reported is that of the
// closing frame, and without frames a window simply lasts longer.
void AVCameraDeviceImpl::CountForStatistics(const VideoFrame& frame) {
  const uint64_t now = xp_gettickcount();
  // Zero means that no window has begun, so the first frame starts it.
  if (acamd::g_window_start_ms == 0) acamd::g_window_start_ms = now;
  ++acamd::g_window_frames;
  if (now - acamd::g_window_start_ms < acamd::kStatisticsWindowMs) return;
  AVCAMERADEV_LOG(acamd::kLogDetail, "OnCaptureFrame", "AVRENDER in 10 secs. camera. frame_count = %d., width:%d height:%d",
                  static_cast<int>(acamd::g_window_frames), static_cast<int>(frame.desc.width),
                  static_cast<int>(frame.desc.height));
  if (AVCaptureCtrl* capture = AVCaptureCtrl::GetCaptureCtrl()) {
    capture->SetStatistics(static_cast<int32_t>(frame.desc.width), static_cast<int32_t>(frame.desc.height),
                           acamd::g_window_frames);
  }
  acamd::g_window_start_ms = now;
  acamd::g_window_frames = 0;
}

void AVCameraDeviceImpl::OnCaptureFrame(const VideoFrame& captured) {
  // Copies the record, not the pixels: frame.data still points into the captured buffer, which the
  // steps below change in place.
  VideoFrame frame = captured;
  AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, acamd::kPointFirstFrame);
  CountForStatistics(frame);
  float level = beauty_level_.load();
  if (beauty_on_.load() && level >= acamd::kBeautyEpsilon) {
    // A level of 12 becomes 9 and is stored back, so beauty_level() reports 9 from then on.
    if (level > acamd::kBeautyMax + acamd::kBeautyEpsilon) {
      level = acamd::kBeautyMax;
      beauty_level_.store(level);
    }
    if (skin_filter_ && frame.desc.width != 0 && frame.desc.height != 0 && frame.data) {
      skin_filter_->Prepare(static_cast<int>(frame.desc.width), static_cast<int>(frame.desc.height));
      // The cast drops the fraction: 5.7 sets level 5, and 0.5 passes the threshold above but sets
      // level 0.
      skin_filter_->SetLevel(static_cast<unsigned>(level));
      skin_filter_->Process(frame.data, CSkinBeautyFilter::kFormatNV12);
    }
  }
  // The callback runs outside the lock: its owner may replace it while
  // holding a lock of its own that the callback takes (the video control
  // does), and keeps its data valid for a call still running.
  AVVideoFrameCallback pre_treatment = nullptr;
  void* pre_treatment_data = nullptr;
  {
    std::lock_guard<std::mutex> lock(pre_treatment_lock_);
    pre_treatment = pre_treatment_callback_;
    pre_treatment_data = pre_treatment_custom_data_;
  }
  if (pre_treatment) pre_treatment(&frame, pre_treatment_data);
  // Comes after the pre-treatment, so its changes are encoded, and before the occupied check, so a
  // slow main thread costs preview frames but no encoded ones.
  if (frame_data_callback_) frame_data_callback_(&frame, frame_data_custom_data_);
  if (is_occupied_.load()) {
    AVCAMERADEV_LOG(acamd::kLogDetail, "OnCaptureFrame", "frame_buf_info_.is_occupied is %d.", 1);
    return;
  }
  // Has to precede setting the flag: a return after that would leave it set with no DoRender to
  // clear it, and the preview would stop.
  if (!frame.data || frame.data_size == 0) return;
  // A separate load and store are enough, because only the capture queue sets the flag and it
  // handles one frame at a time.
  is_occupied_.store(true);
  // Replacing the buffer on a size change is possible here because a clear flag means the main
  // thread has finished with the old one.
  if (!preview_buffer_ || preview_buffer_size_ != frame.data_size) {
    preview_buffer_.reset(new uint8_t[frame.data_size]());
    preview_buffer_size_ = frame.data_size;
  }
  std::memcpy(preview_buffer_.get(), frame.data, frame.data_size);
  // The preview record must point at the copy, since the captured buffer is valid only during this
  // call.
  VideoFrame preview = frame;
  preview.data = preview_buffer_.get();
  DoRender(preview);
}

void AVCameraDeviceImpl::DoRender(VideoFrame frame) {
  if (!HVXBase::IsMainThread()) {
    // The record is bound by value but its pixels stay in preview_buffer_, which the set flag
    // keeps unchanged until the task has run.
    HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE("DoRender"),
                                        HVXBase::Bind(&AVCameraDeviceImpl::DoRender, HVXBase::Unretained(this), frame));
    return;
  }
  if (preview_callback_) preview_callback_(&frame, preview_custom_data_);
  // Cleared even without a preview callback, or no later frame would be previewed. From here the
  // buffer may be overwritten, so the callback must not keep the pixel pointer.
  is_occupied_.store(false);
}

// Null until the shared object exists and has made its capture; GetPreviewLayer then returns null
// as well.
std::shared_ptr<plat::CaptureSession> AVCameraDeviceImpl::GetCaptureSession() {
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  std::shared_ptr<VideoCapture> capture = shared ? shared->videoCapture() : nullptr;
  return capture ? capture->captureSession() : nullptr;
}

std::shared_ptr<plat::ui::Layer> AVCameraDeviceImpl::GetPreviewLayer() {
  std::shared_ptr<plat::CaptureSession> session = GetCaptureSession();
  if (!session) return nullptr;
  return plat::ui::CaptureVideoPreviewLayer::layerWithSession(std::move(session));
}

void AVCameraDeviceImpl::SetBeauty(bool on, float level) {
  beauty_level_.store(level);
  beauty_on_.store(on);
}

// The custom data must be the context, as the cast cannot check it. Frames that arrive before the
// room is entered or after it is left are dropped.
void AVCameraDeviceImpl::SendFrameToEnc(VideoFrame* frame, void* custom_data) {
  auto* context = static_cast<AVContextImpl*>(custom_data);
  if (!frame || !context) return;
  if (context->GetRoomState() != ROOM_STATE_ENTERED) {
    AVCAMERADEV_LOG(acamd::kLogDetail, "SendFrameToEnc", "context->GetRoomState() is %d != ROOM_STATE_ENTERED.",
                    static_cast<int>(context->GetRoomState()));
    return;
  }
  if (AVRoomMultiImpl* room = context->GetRoomMulti()) room->SendFrameToEnc(*frame);
}

#undef AVCAMERADEV_LOG

}  // namespace corvane::av
