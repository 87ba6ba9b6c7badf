// The camera capture driver: AVCaptureCtrl (the capture size and rate
// policy and the capture statistics), AVCameraDeviceIOS (the process-wide
// driver shared by the camera devices: which camera is open, opening,
// closing and switching the platform capture, results posted to the main
// thread, every captured frame handed to the open camera's device) and
// AVCameraDeviceIOSImp (the shared platform-side object: it owns the
// VideoCapture, picks preset, rate and rotation from the device model and
// receives the capture's pictures).
//
// Main thread: opening, closing, switching, the results and the size and
// rate requests. Frames arrive on the capture queue "cameraProcessingQueue"
// one at a time; the hand-over to a camera device runs under the shared
// object's device lock, so detaching the driver (setCameraDevice(nullptr))
// waits for a frame in progress and no frame reaches a driver or device
// after that. The capture statistics are atomics (written on the capture
// queue, read on the main thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/HVXBind.h"
#include "avkit/platform_client/Mobile/Common/VideoCapture/VideoCapture.h"

namespace corvane::av {

class AVContextImpl;
class AVCameraDeviceImpl;

class AVCaptureCtrl {
 public:
  // Records itself as the process-wide capture control.
  AVCaptureCtrl();
  virtual ~AVCaptureCtrl();
  AVCaptureCtrl(const AVCaptureCtrl&) = delete;
  AVCaptureCtrl& operator=(const AVCaptureCtrl&) = delete;

  // The capture size only grows, except that 640 x 480 (index 3) can always
  // be chosen: 1 when the index is taken, 0 when refused.
  virtual int32_t SetPreset(int32_t preset_index);
  // The rate only grows: 1 when taken, 0 when refused.
  virtual int32_t SetFps(int32_t fps);
  virtual void InitCaptureParam() {}
  // Counts a frame in the current wall-clock second.
  virtual void CountFrame();
  virtual int32_t GetFramesThisSecond();

  // Preset table: 0 192x144, 1 320x240, 2 480x360, 3 640x480, 4 960x540,
  // 5 1280x720. -1 for a width not in it; {0, 0} for an index not in it.
  static int32_t GetPresetIndexByWidth(int32_t width);
  static std::pair<int32_t, int32_t> GetPresetSize(int32_t preset_index);

  // The process-wide capture control (null when none exists).
  static AVCaptureCtrl* GetCaptureCtrl();

  int32_t preset_index() const { return preset_index_; }
  int32_t fps() const { return fps_; }
  // The last statistics window of the camera devices.
  void SetStatistics(int32_t width, int32_t height, int32_t frame_count);
  int32_t statistics_width() const { return stat_width_.load(); }
  int32_t statistics_height() const { return stat_height_.load(); }
  int32_t statistics_frame_count() const { return stat_frame_count_.load(); }

 protected:
  int32_t preset_index_ = 2;
  int32_t fps_ = 10;
  int32_t frames_this_second_ = 0;
  int64_t current_second_ = 0;
  std::atomic<int32_t> stat_width_{0};
  std::atomic<int32_t> stat_height_{0};
  std::atomic<int32_t> stat_frame_count_{0};
};

class AVCameraDeviceIOS : public AVCaptureCtrl, public HVXBase::BindTarget {
 public:
  // The driver, built on the first call; later calls return it.
  static AVCameraDeviceIOS* CreateInstance(AVContextImpl* context);
  static AVCameraDeviceIOS* GetInstance();
  static void DestroyInstance();

  // 1201 unless the room is ready, 1 when not initialised, 1004 for a
  // camera id outside 0 .. count - 1; else 0 and the result is posted to
  // the main thread (OnOpenCamera / OnCloseCamera / OnSwitchCamera).
  // Selecting while a camera is open switches to the other camera.
  int32_t EnableCamera(int32_t camera_id, bool is_select);
  int32_t SwitchCamera(int32_t camera_id);
  // The results (main thread; they hop there from elsewhere): the opened
  // flags and the current camera, then the video device manager's
  // OnDeviceOperation.
  void OnOpenCamera(int32_t result, int32_t camera_id);
  void OnCloseCamera(int32_t result, int32_t camera_id);
  void OnSwitchCamera(int32_t result, int32_t camera_id);
  // A captured frame (capture queue); the buffer is valid for the call.
  void OnCaptureFrame(uint8_t* buffer, size_t size, int32_t width, int32_t height, int32_t rotate);

  // While the capture object exists and the base rule takes the value,
  // the session's preset / rate changes; always 0.
  int32_t SetPreset(int32_t preset_index) override;
  int32_t SetFps(int32_t fps) override;
  // Keeps the index's width for the next open (true) when the base rule
  // takes the index.
  bool SetPresetBeforeOpen(int32_t preset_index);
  // At the start of every select: the device model's rate and preset.
  void InitCaptureParam() override;

  // The camera devices the frames go to, by camera index (main thread;
  // the video device manager registers them when it enumerates).
  void RegisterCamera(int32_t camera_index, AVCameraDeviceImpl* device);

  static int32_t CameraCount();
  int32_t current_camera_index() const { return current_camera_index_; }
  bool IsCameraOpen(int32_t camera_index) const;
  int32_t preset_width_before_open() const { return preset_width_before_open_; }
  bool is_inited() const { return is_inited_; }

  ~AVCameraDeviceIOS() override;

 private:
  explicit AVCameraDeviceIOS(AVContextImpl* context);
  // The room checks: context started, room type 2, an initialised room /
  // the context's room entered.
  bool RoomReady() const;
  bool RoomEntered() const;
  void ReportResult(void (AVCameraDeviceIOS::*method)(int32_t, int32_t), const char* name, int32_t result,
                    int32_t camera_id);
  void PostResult(void (AVCameraDeviceIOS::*method)(int32_t, int32_t), int32_t result, int32_t camera_id,
                  const char* location);

  AVContextImpl* context_;
  bool is_inited_ = false;
  int32_t preset_width_before_open_ = 0;
  int32_t current_camera_index_ = -1;
  std::vector<uint8_t> opened_;
  // Read on the capture queue under the shared object's device lock.
  std::vector<CScopePtr<AVCameraDeviceImpl>> cameras_;
  std::atomic<int32_t> frame_camera_index_{-1};
};

// The shared platform-side object.
class AVCameraDeviceIOSImp : public VideoCaptureDelegate, public std::enable_shared_from_this<AVCameraDeviceIOSImp> {
 public:
  static std::shared_ptr<AVCameraDeviceIOSImp> shareDevice();
  // The shared object, when one exists.
  static std::shared_ptr<AVCameraDeviceIOSImp> existing();
  // Drops the shared object (the driver's destruction).
  static void releaseShared();

  // Starts the capture at position 1 (back) or 2 (front), making the
  // capture object on the first call; false when no capture can be made.
  bool start(int32_t position);
  // The driver that receives frames; null stops them at once (it waits for
  // a frame in progress).
  void setCameraDevice(AVCameraDeviceIOS* device);
  // Runs `work` under the lock frames are handed over with.
  void withDeviceLock(const std::function<void()>& work) {
    std::lock_guard<std::mutex> lock(device_lock_);
    work();
  }
  std::shared_ptr<VideoCapture> videoCapture() const;
  // Re-reads the capture's camera position (main thread, after a change).
  void refreshPosition();
  bool isFrontCamera() const { return front_.load(); }

  // Device type code of the machine ("hw.machine"); the first non-zero
  // code is kept for the process.
  static int32_t getDeviceType();
  static int32_t getInitFps();
  static std::string getInitPreset();
  static bool isEnableBeauty();
  int32_t getRotateAngle() const;

  // The rules behind them.
  static int32_t DeviceTypeOfMachine(const std::string& machine);
  static int32_t InitFpsOf(int32_t device_type);
  static std::string InitPresetOf(int32_t device_type);
  static bool BeautyAllowedOf(int32_t device_type);
  static int32_t RotateAngleOf(int32_t orientation, bool front);
  static void ResetDeviceTypeForTesting();

  void transmitVideoData(std::unique_ptr<uint8_t[]> buffer, size_t size, int width, int heightY) override;

 private:
  mutable std::mutex device_lock_;
  AVCameraDeviceIOS* camera_device_ = nullptr;
  std::shared_ptr<VideoCapture> video_capture_;
  std::atomic<bool> front_{true};
};

}  // namespace corvane::av
