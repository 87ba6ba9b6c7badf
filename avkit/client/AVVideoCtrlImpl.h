// corvane::av::AVVideoCtrl, the kit's internal video control, and
// AVVideoCtrlImpl, its one implementation per context: the camera on and
// off and switched, the camera count, the callbacks of local previews,
// local frames before encoding and remote camera and screen video, the
// external capture, the beauty level, the encode and decode streams and
// the quality text. It owns no device: every request goes through the
// context's video device manager, and device results come back through
// the one operation callback the control registers there.
//
// Main thread, except FillExternalCaptureFrame (the application's frame
// thread), InputBeautyParam, IsFrontCamera, SwitchDecode, SwitchEncode and
// ResetState. One camera or external-capture operation at a time (1002
// while one runs).
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/AVVideoFrame.h"

class CAVMultiAppInfo;

namespace corvane::av {

class AVContextImpl;
class AVDeviceMgr;

// is_enable: the finished device operation was a select.
using AVEnableCameraCompleteCallback = void (*)(bool is_enable, int32_t result, void* custom_data);
using AVSwitchCameraCompleteCallback = void (*)(int32_t camera_id, int32_t result, void* custom_data);
using AVEnableExternalCaptureCompleteCallback = void (*)(bool is_enable, int32_t result, void* custom_data);

class AVVideoCtrl {
 public:
  virtual ~AVVideoCtrl() = default;
  virtual std::string GetQualityTips() = 0;
  virtual bool SetExternalCapAbility(const ExternalCaptureAbility* ability) = 0;
  virtual int32_t EnableCamera(int32_t camera_id, bool is_enable, AVEnableCameraCompleteCallback callback,
                               void* custom_data) = 0;
  virtual int32_t SwitchCamera(int32_t camera_id, AVSwitchCameraCompleteCallback callback, void* custom_data) = 0;
  virtual int32_t GetCameraNum() = 0;
  virtual void SetRotation(int32_t rotation) = 0;
  virtual bool SetLocalVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  virtual bool SetLocalVideoPreProcessCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  virtual bool SetRemoteVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  virtual bool SetRemoteScreenVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  virtual int32_t EnableExternalCapture(bool is_enable, AVEnableExternalCaptureCompleteCallback callback,
                                        void* custom_data) = 0;
  virtual int32_t FillExternalCaptureFrame(VideoFrame* frame) = 0;
  virtual int32_t InputBeautyParam(float param) = 0;
  virtual bool IsFrontCamera() = 0;
  virtual void SwitchDecode(bool on) = 0;
  virtual void SwitchEncode(bool on) = 0;
  virtual void ResetState() = 0;
};

class AVVideoCtrlImpl : public AVVideoCtrl {
 public:
  AVVideoCtrlImpl(AVContextImpl* context, CAVMultiAppInfo* app_info);
  ~AVVideoCtrlImpl() override;

  // Empty off the main thread, outside an initialised room, without a
  // video or room logic, and when nobody sends or receives video.
  std::string GetQualityTips() override;
  bool SetExternalCapAbility(const ExternalCaptureAbility* ability) override;
  // 1007 off the main thread, 1201 outside a room, 1002 while an operation
  // runs, 1301 for a camera that does not exist (also disabling before any
  // success); else 0 and the completion hears the device's result.
  // Enabling camera -1 opens camera 0; disabling acts on the current
  // camera.
  int32_t EnableCamera(int32_t camera_id, bool is_enable, AVEnableCameraCompleteCallback callback,
                       void* custom_data) override;
  int32_t SwitchCamera(int32_t camera_id, AVSwitchCameraCompleteCallback callback, void* custom_data) override;
  int32_t GetCameraNum() override;
  void SetRotation(int32_t rotation) override;
  bool SetLocalVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) override;
  bool SetLocalVideoPreProcessCallback(AVVideoFrameCallback callback, void* custom_data) override;
  bool SetRemoteVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) override;
  bool SetRemoteScreenVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) override;
  int32_t EnableExternalCapture(bool is_enable, AVEnableExternalCaptureCompleteCallback callback,
                                void* custom_data) override;
  // The frame goes to the external capture with source type 1.
  int32_t FillExternalCaptureFrame(VideoFrame* frame) override;
  // 1 when the level went to the cameras (or there is no manager or camera
  // list), 0 before any camera success or on a device without beauty.
  int32_t InputBeautyParam(float param) override;
  bool IsFrontCamera() override;
  void SwitchDecode(bool on) override;
  void SwitchEncode(bool on) override;
  void ResetState() override;

  // The manager's operation callback.
  static void OnVideoDeviceOperationCallback(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                             const std::string& device_id, int32_t result, void* custom_data);

  AVContextImpl* context() const { return context_; }
  int32_t current_camera_id() const { return current_camera_id_; }
  bool busy() const { return busy_ != 0; }

 private:
  bool InMainThread(const char* function);
  bool InRoom(const char* function);
  int32_t EnableCameraInternal(bool is_enable, int32_t camera_id);
  void OnVideoDeviceOperation(AVDeviceMgr* manager, AVDevice::DeviceOperation operation, const std::string& device_id,
                              int32_t result);
  bool SetCameraCallbacks(bool preview, AVVideoFrameCallback callback, void* custom_data, const char* function);
  bool SetRemoteCallback(const char* device_id, AVVideoFrameCallback callback, void* custom_data,
                         const char* function, const char* ok_text, const char* error_text);
  std::string MainSendSection();
  std::string SubSendSection();

  int32_t current_camera_id_ = -1;
  int32_t requested_camera_id_ = -1;
  int32_t busy_ = 0;
  AVSwitchCameraCompleteCallback switch_callback_ = nullptr;
  void* switch_custom_data_ = nullptr;
  AVEnableCameraCompleteCallback enable_callback_ = nullptr;
  void* enable_custom_data_ = nullptr;
  AVEnableExternalCaptureCompleteCallback external_callback_ = nullptr;
  void* external_custom_data_ = nullptr;
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

}  // namespace corvane::av
