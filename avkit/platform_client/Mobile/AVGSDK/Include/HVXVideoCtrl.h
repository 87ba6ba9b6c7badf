// HVXVideoCtrl: the AV context's video control as the application sees
// it: the camera on and off and switched, the local preview, the local
// frames before encoding, the remote members' video and screen frames
// through three delegates, external frames, the beauty level, a quality
// text and the capture session and a preview layer. HVXVideoCtrlImpl, made
// by its context when a start completes, does it on the context's native
// video control; the base class has no native control (the camera switch
// answers 1201, the others nothing). Main thread; the completions and the
// previews arrive there, the pre-processing frames on the capture queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "avkit/client/AVError.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"

namespace corvane::av {
class AVVideoCtrl;
struct VideoFrame;
}  // namespace corvane::av
namespace plat {
class CaptureSession;
namespace ui {
class Layer;
}
}  // namespace plat
class HVXContext;
class HVXContextImpl;

class HVXLocalVideoDelegate {
 public:
  virtual ~HVXLocalVideoDelegate() = default;
  // The local preview (main thread).
  virtual void OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) = 0;
  // A captured frame before it is encoded (capture queue): the pixels may
  // be changed in place during the call. Optional: the default answers
  // that it is not implemented (false), and the frame goes on unchanged.
  virtual bool OnLocalVideoPreProcess(const std::shared_ptr<HVXVideoFrame>& /*frame*/) { return false; }
};

class HVXRemoteVideoDelegate {
 public:
  virtual ~HVXRemoteVideoDelegate() = default;
  virtual void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) = 0;
};

class HVXScreenVideoDelegate {
 public:
  virtual ~HVXScreenVideoDelegate() = default;
  virtual void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) = 0;
};

class HVXVideoCtrl {
 public:
  using CompleteBlock = std::function<void(int result)>;
  virtual ~HVXVideoCtrl() = default;

  // Starts switching the camera (0 is the default one) on or off: the
  // native control's code, and the block once on the main thread (a
  // refusal's code after the return, else the camera operation's result).
  // 1201 and no block without a native control.
  virtual int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete);
  // enableCamera(cameraId, YES); always 0, the block carries the outcome.
  virtual int switchCamera(int64_t cameraId, CompleteBlock complete);
  virtual void setRotation(int /*rotation*/) {}
  virtual std::string getQualityTips() { return ""; }
  // 1 without a native control, a frame or its description; otherwise the
  // native control's answer. An empty identifier is filled in on the
  // caller's frame with the context's.
  virtual int fillExternalCaptureFrame(HVXVideoFrame* /*frame*/) { return AV_ERR_FAILED; }
  virtual void setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate> /*delegate*/) {}
  virtual void setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate> /*delegate*/) {}
  virtual void setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate> /*delegate*/) {}
  virtual bool isEnableExternalCapture() const { return isEnableExternalCapture_; }
  virtual void setIsEnableExternalCapture(bool enable) { isEnableExternalCapture_ = enable; }
  virtual std::shared_ptr<plat::ui::Layer> getPreviewLayer() { return nullptr; }
  virtual std::shared_ptr<plat::CaptureSession> getCaptureSession() { return nullptr; }
  // Whether this device may use beauty: its machine name ordered (case
  // aside, character by character) at or after "iPhone4,1" on an iPhone,
  // "iPad1,1" on an iPad, "iPod5,1" otherwise.
  static bool isEnableBeauty();
  virtual void inputBeautyParam(float /*param*/) {}
  // Decoding of remote video, encoding of the local video on or off. The
  // switches asked for are kept in order (`switches`).
  virtual void switchDecode(bool on) { switches.push_back(on ? "decode:1" : "decode:0"); }
  virtual void switchEncode(bool on) { switches.push_back(on ? "encode:1" : "encode:0"); }
  virtual bool isFrontcamera() { return false; }
  // The three delegates dropped (the context leaves its room).
  virtual void clearDelegates() { switches.push_back("clearDelegates"); }

  bool isCameraOn = false;
  std::vector<std::string> switches;

 protected:
  bool isEnableExternalCapture_ = false;
};

class HVXVideoCtrlImpl : public HVXVideoCtrl, public std::enable_shared_from_this<HVXVideoCtrlImpl> {
 public:
  static std::shared_ptr<HVXVideoCtrlImpl> initWithContext(HVXContextImpl* context);
  ~HVXVideoCtrlImpl() override;
  HVXVideoCtrlImpl(const HVXVideoCtrlImpl&) = delete;
  HVXVideoCtrlImpl& operator=(const HVXVideoCtrlImpl&) = delete;

  // The context's native video control, or null.
  corvane::av::AVVideoCtrl* getNativeObj() const;

  int enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) override;
  std::string getQualityTips() override;
  int fillExternalCaptureFrame(HVXVideoFrame* frame) override;
  void setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate> delegate) override;
  void setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate> delegate) override;
  void setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate> delegate) override;
  void setIsEnableExternalCapture(bool enable) override;
  std::shared_ptr<plat::ui::Layer> getPreviewLayer() override;
  std::shared_ptr<plat::CaptureSession> getCaptureSession() override;
  void inputBeautyParam(float param) override;
  void switchDecode(bool on) override;
  void switchEncode(bool on) override;
  bool isFrontcamera() override;
  void clearDelegates() override;
  int64_t currentCameraId() const { return currentCameraId_; }

  // The receivers of the native callbacks.
  void OnEnableCamera(bool isEnable, int result);
  void OnRemoteVideoData(corvane::av::VideoFrame* frame);
  void OnScreenVideoData(corvane::av::VideoFrame* frame);
  void OnLoaclVideoData(corvane::av::VideoFrame* frame);
  void OnLocalProcess(corvane::av::VideoFrame* frame);

 private:
  explicit HVXVideoCtrlImpl(HVXContextImpl* context);
  std::weak_ptr<HVXContextImpl> context_;
  CompleteBlock enableBlock_;
  // The pre-processing frames arrive on the capture queue.
  mutable std::mutex delegateLock_;
  std::shared_ptr<HVXLocalVideoDelegate> localDelegate_;
  std::shared_ptr<HVXRemoteVideoDelegate> remoteDelegate_;
  std::shared_ptr<HVXScreenVideoDelegate> screenDelegate_;
  int64_t currentCameraId_ = 0;
};
