// corvane::av::AVVideoDeviceMgrImpl: the context's video device manager.
// Its enumeration (posted by Init while the context enters a room) makes
// one camera device per camera of the phone (at most two) and the camera
// driver, the remote video device, the external capture and the remote
// screen video device: inputs external capture, then the cameras from the
// highest index down; outputs remote screen video, remote video. It
// selects them for the video control and the view requests (one selection
// per kind at a time, 1002 while one runs), keeps a camera and the
// external capture from being selected together (1002), and hears the
// devices' finished operations.
//
// Main thread, except OnDeviceOperation, which hops there.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/client/AVDeviceMgr.h"

class CAVGVideoLogic;
template <class THost>
class CAVGEnumDeviceCallback;

namespace corvane::av {

class AVRemoteVideoDeviceImpl;
class AVRemoteScreenVideoDeviceImpl;

class AVVideoDeviceMgrImpl : public AVDeviceMgrBase {
 public:
  AVVideoDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info);
  ~AVVideoDeviceMgrImpl() override;

  void ClearSelectedDevice(bool output) override;

  // The enumeration (posted by Init; on the main thread).
  void OnEnumVideoDeviceCallback();
  // 1002 when the type's selection conflicts with a selected device.
  int32_t CheckVideoInputDeviceOperationConfict(const std::string& type);
  // Stops the camera's frames before the room goes (waits for a frame in
  // progress).
  void DetachCapture();

  // The two renderers (null before the enumeration).
  AVRemoteVideoDeviceImpl* GetRemoteVideo();
  AVRemoteScreenVideoDeviceImpl* GetRemoteScreenVideo();

  bool IsCameraOperating() const { return is_camera_device_operating_; }
  bool IsRemoteVideoOperating() const { return is_remote_video_device_operating_; }

 protected:
  int32_t SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override;
  int32_t SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override;
  void OnOperationOfType(const std::string* type, AVDevice::DeviceOperation operation, int32_t result) override;
  void OnInitEnumerationPosted() override;
  void Teardown() override;

 private:
  void EnumCameraDeviceForIOS();
  int32_t SelectExternalCapture(AVDeviceImpl* device, bool is_select);
  int32_t CheckScreenShare();

  bool is_camera_device_operating_ = false;
  bool is_remote_video_device_operating_ = false;
  bool is_local_screen_video_device_operating_ = false;
  bool is_remote_screen_video_device_operating_ = false;
  CAVGEnumDeviceCallback<AVVideoDeviceMgrImpl>* enum_callback_;
};

// The room session's video logic without a kept reference (null when
// none).
CAVGVideoLogic* GetRoomVideoLogic(AVContextImpl* context);
// A video device's finished operation (posted to the main thread by the
// device): with a kit context, on the main thread and in an initialised
// room it goes to the video device manager's OnDeviceOperation; else it is
// logged (with the device's `source`) and dropped.
void AVVideoDeviceForward(AVContextImpl* context, const char* source, int32_t operation, const std::string& device_id,
                          int32_t result);

}  // namespace corvane::av
