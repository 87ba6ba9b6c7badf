// corvane::av::AVExternalCaptureImpl: the application's own video frames
// in place of the camera's ("\video\external_capture"), made by the video
// device manager's enumeration with the encoder hand-over as its frame
// callback.
//
// Selecting it asks the room to announce local video (AV state 3) and tells
// the video logic that its source is external capture; unselecting asks for
// AV state 1 and goes on even when the room refuses. The end of both is
// posted to the main thread for the manager. OnCaptureFrame (any thread)
// checks each frame (selected, I420, 4:3 or 16:9, 1.5 bytes per pixel) and
// passes an accepted one unchanged, without a copy, to the frame callback.
//
// The selected flag is written on the main thread by the manager and read
// on the application's frame thread, so it is kept atomically. A posted end
// that finds the device gone does nothing.
#pragma once

#include <atomic>

#include "avkit/client/AVDevice.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/HVXBind.h"

namespace corvane::av {

class AVExternalCaptureImpl : public AVVideoDeviceImpl<AVExternalCapture, false, false>, public HVXBase::BindTarget {
 public:
  AVExternalCaptureImpl(AVContextImpl* context, const AVDevice::Info& info);
  ~AVExternalCaptureImpl() override;

  bool IsSelected() override { return selected_flag_.load(); }
  void SetSelected(bool selected) override { selected_flag_.store(selected); }

  // 1201 without a room or video logic, 1 when the room refuses the AV
  // state change on a select; else 0 and the end is posted.
  int32_t Enable(bool is_select) override;
  // 1 while not selected, 1004 for a frame of another layout, shape or
  // size; else the frame goes to the frame callback and 0.
  int32_t OnCaptureFrame(const VideoFrame& frame) override;
  // The posted end of Enable, forwarded to the video device manager.
  void OnDeviceOperation(int32_t operation, std::string device_id, int32_t result);

 private:
  std::atomic<bool> selected_flag_{false};
};

}  // namespace corvane::av
