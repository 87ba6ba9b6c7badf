// corvane::av::AVCameraDeviceImpl: one camera as a device ("\video\camera",
// ids "\video\camera0" and "\video\camera1", camera indexes 0 and 1), made
// by the video device manager's enumeration. Selecting it asks the room to
// announce local video (AV state 3) and the camera driver to open the
// camera; unselecting closes it. Every frame of the open camera passes
// through OnCaptureFrame on the capture queue: counted, beautified, offered
// to the pre-treatment callback, handed to the encoder (the frame callback,
// SendFrameToEnc) and copied for the local preview, which DoRender shows on
// the main thread.
//
// At most one preview frame per camera waits for the main thread
// (`is_occupied`, an atomic hand-over flag: the capture queue writes the
// preview buffer only while it is clear, the main thread reads it only
// while it is set); frames that come meanwhile are encoded, not previewed.
// A posted preview that finds the device gone does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/client/AVDevice.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/HVXBind.h"

class CSkinBeautyFilter;

namespace corvane::av {

class AVCameraDeviceImpl : public AVVideoDeviceImpl<AVCameraDevice, true, true>, public HVXBase::BindTarget {
 public:
  AVCameraDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);
  ~AVCameraDeviceImpl() override;

  // 1201 without a room, 1 when the room refuses the AV state change on an
  // open (a close goes on), 1101 without a video logic, 1301 without a
  // camera device or driver; else the driver's code.
  int32_t Enable(bool is_select) override;
  // A frame of the open camera (capture queue); its pixels may be changed
  // in place by the beauty filter and the pre-treatment callback.
  void OnCaptureFrame(const VideoFrame& frame);
  // The preview: on the main thread the preview callback, elsewhere posted
  // there with a copy of the record.
  void DoRender(VideoFrame frame);

  std::shared_ptr<plat::ui::Layer> GetPreviewLayer() override;
  std::shared_ptr<plat::CaptureSession> GetCaptureSession() override;

  // The beauty switch and level (the video control's InputBeautyParam).
  void SetBeauty(bool on, float level);
  bool beauty_on() const { return beauty_on_.load(); }
  float beauty_level() const { return beauty_level_.load(); }
  bool preview_occupied() const { return is_occupied_.load(); }

  // The frame callback the manager installs: the frame to the room's
  // encoder input while the context's room is entered.
  static void SendFrameToEnc(VideoFrame* frame, void* context);

 private:
  void CountForStatistics(const VideoFrame& frame);

  std::atomic<bool> beauty_on_{false};
  std::atomic<float> beauty_level_{0.0f};
  // The preview copy (frame_buf_info_).
  std::unique_ptr<uint8_t[]> preview_buffer_;
  uint32_t preview_buffer_size_ = 0;
  std::atomic<bool> is_occupied_{false};
  std::unique_ptr<CSkinBeautyFilter> skin_filter_;
};

}  // namespace corvane::av
