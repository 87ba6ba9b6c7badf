// The context's audio and video controls and its two device managers.
//
// Until the controls and the device managers are built these are their
// stand-ins: objects made as the context makes them (the video control and
// the managers with the context's app info) that keep the calls the room
// chains make of them, in order, as text (`calls`), and act on nothing. A
// manager's Init posts an empty enumeration: its callback hears 0 on a
// later main-loop turn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/Config/AVMultiAppInfo.h"

namespace corvane::av {

class AVContextImpl;

class AVAudioCtrl {
 public:
  virtual ~AVAudioCtrl() = default;
};

class AVVideoCtrl {
 public:
  virtual ~AVVideoCtrl() = default;
};

class AVDeviceMgr {
 public:
  virtual ~AVDeviceMgr() = default;
};

// What the stand-ins keep of the calls made of them.
struct AVCallLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
};

// The device enumerations' answer (main thread, later turn).
using AVDeviceInitCallback = std::function<void(int32_t result)>;
// Posts `callback` with 0 to a later turn of the main loop.
void AVPostEmptyEnumeration(AVDeviceInitCallback callback);

class AVAudioCtrlImpl : public AVAudioCtrl, public AVCallLog {
 public:
  explicit AVAudioCtrlImpl(AVContextImpl* context) : context_(context) {}
  AVContextImpl* context() const { return context_; }
  void EnableMic(bool on) { Add(on ? "EnableMic(1)" : "EnableMic(0)"); }
  bool PendingMicSwitch() const { return false; }
  void SetAudioOutputMode(int32_t mode) { Add("SetAudioOutputMode(" + std::to_string(mode) + ")"); }
  void UnregistAudioDataCallbackAll() { Add("UnregistAudioDataCallbackAll"); }

 private:
  AVContextImpl* context_;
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
class AVCameraDevice : public AVCallLog {
 public:
  void SetFps(int32_t fps) { Add("SetFps(" + std::to_string(fps) + ")"); }
  void SetPreset(int32_t preset) { Add("SetPreset(" + std::to_string(preset) + ")"); }
  void SetPresetBeforeOpen(int32_t preset) { Add("SetPresetBeforeOpen(" + std::to_string(preset) + ")"); }
};

// A remote video device ("\video\remote_video", "\video\remote_screen_video").
class AVRemoteVideoDevice : public AVCallLog {
 public:
  void ClearRenderTinyId() { Add("ClearRenderTinyId"); }
};

class AVAudioDeviceMgrImpl : public AVDeviceMgr, public AVCallLog {
 public:
  AVAudioDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
      : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }
  int32_t Init(AVDeviceInitCallback callback) {
    Add("Init");
    AVPostEmptyEnumeration(std::move(callback));
    return 0;
  }
  void Uninit() { Add("Uninit"); }
  // A device start (1) or stop (2) the audio logic reported.
  void OnDeviceOperation(int32_t operation, const std::string& device_id, int32_t result) {
    Add("OnDeviceOperation(" + std::to_string(operation) + "," + device_id + "," + std::to_string(result) + ")");
  }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

class AVVideoDeviceMgrImpl : public AVDeviceMgr, public AVCallLog {
 public:
  AVVideoDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
      : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }
  int32_t Init(AVDeviceInitCallback callback) {
    Add("Init");
    AVPostEmptyEnumeration(std::move(callback));
    return 0;
  }
  void Uninit() { Add("Uninit"); }
  // The camera of the enumeration (there is always one).
  AVCameraDevice* GetCamera() { return &camera_; }
  AVRemoteVideoDevice* GetRemoteVideo() { return &remote_video_; }
  AVRemoteVideoDevice* GetRemoteScreenVideo() { return &remote_screen_video_; }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
  AVCameraDevice camera_;
  AVRemoteVideoDevice remote_video_;
  AVRemoteVideoDevice remote_screen_video_;
};

}  // namespace corvane::av
