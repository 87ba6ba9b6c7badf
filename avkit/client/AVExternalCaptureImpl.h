// corvane::av::AVExternalCaptureImpl: the application's own video frames
// in place of the camera's ("\video\external_capture"), made by the video
// device manager's enumeration with the encoder hand-over as its frame
// callback.
//
// Until the external capture is built this is its stand-in: it cannot be
// selected (Enable refuses with 1) and takes no frame (1).
#pragma once

#include "avkit/client/AVDevice.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVVideoFrame.h"

namespace corvane::av {

class AVExternalCaptureImpl : public AVVideoDeviceImpl<AVExternalCapture, false, false> {
 public:
  AVExternalCaptureImpl(AVContextImpl* context, const AVDevice::Info& info) : AVVideoDeviceImpl(context, info) {
    type_ = kDeviceTypeExternalCapture;
  }
  int32_t Enable(bool) override { return AV_ERR_FAILED; }
  int32_t OnCaptureFrame(const VideoFrame&) override { return AV_ERR_FAILED; }
};

}  // namespace corvane::av
