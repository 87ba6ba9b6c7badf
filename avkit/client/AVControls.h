// The context's video control and its video device manager; the audio
// control is AVAudioCtrlImpl.h's.
//
// Until they are built these are their stand-ins: objects made as the
// context makes them (the video control and the manager with the context's
// app info) that keep the calls the room chains make of them, in order, as
// text (`calls`), and act on nothing. The video manager's enumeration
// finds nothing: its Init callback hears 0 on a later main-loop turn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVAudioCtrlImpl.h"
#include "avkit/client/AVDeviceMgr.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVMultiAppInfo.h"

namespace corvane::av {

class AVContextImpl;

class AVVideoCtrl {
 public:
  virtual ~AVVideoCtrl() = default;
};

// What the stand-ins keep of the calls made of them.
struct AVCallLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
};

class AVVideoCtrlImpl : public AVVideoCtrl, public AVCallLog {
 public:
  AVVideoCtrlImpl(AVContextImpl* context, CAVMultiAppInfo* app_info) : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }
  void ResetState() { Add("ResetState"); }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

// The camera (frame rate and capture preset).
class AVCameraDeviceImpl : public AVVideoDeviceImpl<AVCameraDevice, true, true>, public AVCallLog {
 public:
  AVCameraDeviceImpl(AVContextImpl* context, const AVDevice::Info& info) : AVVideoDeviceImpl(context, info) {
    type_ = kDeviceTypeCamera;
  }
  void* GetPreviewLayer() override { return nullptr; }
  void* GetCaptureSession() override { return nullptr; }
  void SetFps(int32_t fps) { Add("SetFps(" + std::to_string(fps) + ")"); }
  void SetPreset(int32_t preset) { Add("SetPreset(" + std::to_string(preset) + ")"); }
  void SetPresetBeforeOpen(int32_t preset) { Add("SetPresetBeforeOpen(" + std::to_string(preset) + ")"); }
};

// A remote video device ("\video\remote_video", "\video\remote_screen_video").
class AVRemoteVideoDeviceImpl : public AVVideoDeviceImpl<AVRemoteVideoDevice, true, false>, public AVCallLog {
 public:
  AVRemoteVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info) : AVVideoDeviceImpl(context, info) {
    type_ = info.id;
  }
  void ClearRenderTinyId() { Add("ClearRenderTinyId"); }
};

// The video device manager: its enumeration finds no device (every
// selection answers 1301); the camera and the two remote devices above are
// kept aside for the room chains' calls.
class AVVideoDeviceMgrImpl : public AVDeviceMgrBase, public AVCallLog {
 public:
  AVVideoDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
      : AVDeviceMgrBase(context, app_info, "client/av_video_device_mgr"),
        camera_(context, AVDevice::Info(kDeviceIdCamera0, kDeviceIdCamera0, kDeviceIdCamera0)),
        remote_video_(context, AVDevice::Info(kDeviceTypeRemoteVideo, "", "")),
        remote_screen_video_(context, AVDevice::Info(kDeviceTypeRemoteScreenVideo, "", "")) {}
  ~AVVideoDeviceMgrImpl() override {
    InvalidateClosures();
    if (is_inited_) AVDeviceMgrBase::Uninit();
  }
  int32_t Init(AVDeviceInitCallback callback) {
    Add("Init");
    return AVDeviceMgrBase::Init(std::move(callback));
  }
  int32_t Uninit() {
    Add("Uninit");
    return AVDeviceMgrBase::Uninit();
  }
  void ClearSelectedDevice(bool) override {}
  AVCameraDeviceImpl* GetCamera() { return &camera_; }
  AVRemoteVideoDeviceImpl* GetRemoteVideo() { return &remote_video_; }
  AVRemoteVideoDeviceImpl* GetRemoteScreenVideo() { return &remote_screen_video_; }

 protected:
  int32_t SelectInputOfType(const std::string&, AVDeviceImpl*, bool) override { return AV_ERR_DEVICE_NOT_EXIST; }
  int32_t SelectOutputOfType(const std::string&, AVDeviceImpl*, bool) override { return AV_ERR_DEVICE_NOT_EXIST; }
  void OnOperationOfType(const std::string*, AVDevice::DeviceOperation, int32_t) override {}
  void OnInitEnumerationPosted() override { FinishEnumeration(); }

 private:
  AVCameraDeviceImpl camera_;
  AVRemoteVideoDeviceImpl remote_video_;
  AVRemoteVideoDeviceImpl remote_screen_video_;
};

}  // namespace corvane::av
