#include "avkit/client/AVCameraDeviceIOS.h"

#include <ctime>

#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "platform/CaptureSession.h"
#include "platform/Device.h"

namespace corvane::av {

namespace avcameradeviceios_detail {
constexpr const char* kSource = "client/av_camera_device_ios";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr int32_t kRoomTypeMulti = 2;
constexpr int32_t kPositionBack = 1;
constexpr int32_t kPositionFront = 2;
constexpr int32_t kPresetTable[6][2] = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}};

AVCaptureCtrl* g_capture_ctrl = nullptr;
AVCameraDeviceIOS* g_driver = nullptr;
int32_t g_camera_count = 0;
std::mutex g_shared_lock;
std::shared_ptr<AVCameraDeviceIOSImp> g_shared;
std::atomic<int32_t> g_device_type{0};

// The session preset of a preset table width; empty for other widths.
std::string PresetOfWidth(int32_t width) {
  if (width == 640) return plat::kCaptureSessionPreset640x480;
  if (width == 960) return plat::kCaptureSessionPreset960x540;
  if (width == 1280) return plat::kCaptureSessionPreset1280x720;
  return "";
}
}  // namespace avcameradeviceios_detail

namespace acdi = avcameradeviceios_detail;

#define AVCAMERA_LOG(level, function, ...) AVAudioDeviceLog(level, acdi::kSource, function, __VA_ARGS__)

// --- the capture size and rate policy --------------------------------------------

AVCaptureCtrl::AVCaptureCtrl() { acdi::g_capture_ctrl = this; }

AVCaptureCtrl::~AVCaptureCtrl() {
  if (acdi::g_capture_ctrl == this) acdi::g_capture_ctrl = nullptr;
}

AVCaptureCtrl* AVCaptureCtrl::GetCaptureCtrl() { return acdi::g_capture_ctrl; }

int32_t AVCaptureCtrl::SetPreset(int32_t preset_index) {
  if (preset_index < 0 || preset_index > 5) return 0;
  if (preset_index == preset_index_) return 0;
  if (preset_index < preset_index_ && preset_index != 3) return 0;
  preset_index_ = preset_index;
  return 1;
}

int32_t AVCaptureCtrl::SetFps(int32_t fps) {
  if (fps < fps_) return 0;
  fps_ = fps;
  return 1;
}

void AVCaptureCtrl::CountFrame() {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (now != current_second_) {
    current_second_ = now;
    frames_this_second_ = 0;
  }
  ++frames_this_second_;
}

int32_t AVCaptureCtrl::GetFramesThisSecond() { return frames_this_second_; }

int32_t AVCaptureCtrl::GetPresetIndexByWidth(int32_t width) {
  for (int32_t i = 0; i < 6; ++i) {
    if (acdi::kPresetTable[i][0] == width) return i;
  }
  return -1;
}

std::pair<int32_t, int32_t> AVCaptureCtrl::GetPresetSize(int32_t preset_index) {
  if (preset_index < 0 || preset_index > 5) return {0, 0};
  return {acdi::kPresetTable[preset_index][0], acdi::kPresetTable[preset_index][1]};
}

void AVCaptureCtrl::SetStatistics(int32_t width, int32_t height, int32_t frame_count) {
  stat_width_.store(width);
  stat_height_.store(height);
  stat_frame_count_.store(frame_count);
}

// --- the driver ------------------------------------------------------------------

AVCameraDeviceIOS* AVCameraDeviceIOS::CreateInstance(AVContextImpl* context) {
  if (!acdi::g_driver) {
    AVCAMERA_LOG(acdi::kLogDetail, "CreateInstance", "AVCameraDeviceIOS::CreateCamera.");
    acdi::g_driver = new AVCameraDeviceIOS(context);
  }
  return acdi::g_driver;
}

AVCameraDeviceIOS* AVCameraDeviceIOS::GetInstance() { return acdi::g_driver; }

void AVCameraDeviceIOS::DestroyInstance() {
  AVCameraDeviceIOS* driver = acdi::g_driver;
  acdi::g_driver = nullptr;
  delete driver;
}

int32_t AVCameraDeviceIOS::CameraCount() { return acdi::g_camera_count; }

AVCameraDeviceIOS::AVCameraDeviceIOS(AVContextImpl* context) : context_(context) {
  AVCAMERA_LOG(acdi::kLogDetail, "AVCameraDeviceIOS", "AVCameraDeviceIOS::AVCameraDeviceIOS");
  acdi::g_camera_count = static_cast<int32_t>(plat::CaptureDevice::videoDevices().size());
  opened_.assign(static_cast<size_t>(acdi::g_camera_count), 0);
  cameras_.resize(2);
  is_inited_ = true;
}

AVCameraDeviceIOS::~AVCameraDeviceIOS() {
  InvalidateClosures();
  is_inited_ = false;
  current_camera_index_ = -1;
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  if (shared) {
    // Waits for a frame in progress: none reaches this driver afterwards.
    shared->setCameraDevice(nullptr);
    if (std::shared_ptr<VideoCapture> capture = shared->videoCapture()) {
      capture->stopCapture();
      capture->releaseVideo();
    }
  }
  opened_.clear();
  acdi::g_camera_count = 0;
  cameras_.clear();
  AVCameraDeviceIOSImp::releaseShared();
  AVCAMERA_LOG(acdi::kLogDetail, "~AVCameraDeviceIOS", "AVCameraDeviceIOS::~AVCameraDeviceIOS");
}

void AVCameraDeviceIOS::RegisterCamera(int32_t camera_index, AVCameraDeviceImpl* device) {
  if (camera_index < 0 || camera_index > 1) return;
  // Under the frame lock: the capture queue may be reading the table.
  AVCameraDeviceIOSImp::shareDevice()->withDeviceLock(
      [&] { cameras_[static_cast<size_t>(camera_index)] = CScopePtr<AVCameraDeviceImpl>(device); });
}

bool AVCameraDeviceIOS::IsCameraOpen(int32_t camera_index) const {
  return camera_index >= 0 && static_cast<size_t>(camera_index) < opened_.size() &&
         opened_[static_cast<size_t>(camera_index)] != 0;
}

bool AVCameraDeviceIOS::RoomReady() const {
  AVRoomMultiImpl* room = context_ ? context_->GetRoomMulti() : nullptr;
  return context_ && context_->GetContextState() == CONTEXT_STATE_STARTED &&
         context_->GetRoomInfoInternal().room_type == acdi::kRoomTypeMulti && room && room->IsInited();
}

bool AVCameraDeviceIOS::RoomEntered() const {
  return context_ && context_->GetContextState() == CONTEXT_STATE_STARTED &&
         context_->GetRoomState() == ROOM_STATE_ENTERED;
}

void AVCameraDeviceIOS::PostResult(void (AVCameraDeviceIOS::*method)(int32_t, int32_t), int32_t result,
                                   int32_t camera_id, const char* location) {
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE(location),
                                      HVXBase::Bind(method, HVXBase::Unretained(this), result, camera_id));
}

int32_t AVCameraDeviceIOS::EnableCamera(int32_t camera_id, bool is_select) {
  const char* fn = "EnableCamera";
  if (is_select) InitCaptureParam();
  AVCAMERA_LOG(acdi::kLogDetail, fn, "AVCameraDeviceIOS::EnableCamera. camera_id = %d, is_select = %d",
               static_cast<int>(camera_id), is_select ? 1 : 0);
  if (!RoomReady()) {
    AVCAMERA_LOG(acdi::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  if (!is_inited_) {
    AVCAMERA_LOG(acdi::kLogError, fn, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return AV_ERR_FAILED;
  }
  if (camera_id < 0 || camera_id >= acdi::g_camera_count) {
    AVCAMERA_LOG(acdi::kLogError, fn,
                 "ERROR. AV_ERR_INVALID_ARGUMENT. camera_id < 0 || camera_id >= s_camera_count. camera_id = %d.",
                 static_cast<int>(camera_id));
    return AV_ERR_INVALID_ARGUMENT;
  }
  bool any_open = false;
  for (uint8_t flag : opened_) any_open = any_open || flag != 0;
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::shareDevice();
  if (is_select && any_open) {
    SwitchCamera(camera_id);
    return AV_OK;
  }
  if (is_select) {
    shared->setCameraDevice(this);
    frame_camera_index_.store(camera_id);
    shared->start(camera_id == 1 ? acdi::kPositionBack : acdi::kPositionFront);
  } else {
    shared->setCameraDevice(nullptr);
    if (std::shared_ptr<VideoCapture> capture = shared->videoCapture()) capture->stopCapture();
  }
  if (RoomEntered()) {
    if (is_select) {
      PostResult(&AVCameraDeviceIOS::OnOpenCamera, AV_OK, camera_id, fn);
    } else {
      PostResult(&AVCameraDeviceIOS::OnCloseCamera, AV_OK, camera_id, fn);
    }
  } else {
    AVCAMERA_LOG(acdi::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  }
  return AV_OK;
}

int32_t AVCameraDeviceIOS::SwitchCamera(int32_t camera_id) {
  const char* fn = "SwitchCamera";
  AVCAMERA_LOG(acdi::kLogDetail, fn, "AVCameraDeviceIOS::SwitchCamera. camera_id = %d.", static_cast<int>(camera_id));
  if (!RoomEntered()) {
    AVCAMERA_LOG(acdi::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  if (!is_inited_) {
    AVCAMERA_LOG(acdi::kLogError, fn, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return AV_ERR_FAILED;
  }
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::shareDevice();
  shared->setCameraDevice(this);
  if (std::shared_ptr<VideoCapture> capture = shared->videoCapture()) capture->swapFrontAndBackCameras();
  shared->refreshPosition();
  frame_camera_index_.store(camera_id);
  PostResult(&AVCameraDeviceIOS::OnSwitchCamera, AV_OK, camera_id, fn);
  return AV_OK;
}

void AVCameraDeviceIOS::OnOpenCamera(int32_t result, int32_t camera_id) {
  ReportResult(&AVCameraDeviceIOS::OnOpenCamera, "OnOpenCamera", result, camera_id);
}

void AVCameraDeviceIOS::OnCloseCamera(int32_t result, int32_t camera_id) {
  ReportResult(&AVCameraDeviceIOS::OnCloseCamera, "OnCloseCamera", result, camera_id);
}

void AVCameraDeviceIOS::OnSwitchCamera(int32_t result, int32_t camera_id) {
  ReportResult(&AVCameraDeviceIOS::OnSwitchCamera, "OnSwitchCamera", result, camera_id);
}

void AVCameraDeviceIOS::ReportResult(void (AVCameraDeviceIOS::*method)(int32_t, int32_t), const char* name,
                                     int32_t result, int32_t camera_id) {
  if (!HVXBase::IsMainThread()) {
    PostResult(method, result, camera_id, name);
    return;
  }
  const bool close = method == &AVCameraDeviceIOS::OnCloseCamera;
  const bool is_switch = method == &AVCameraDeviceIOS::OnSwitchCamera;
  AVCAMERA_LOG(acdi::kLogDetail, name, "%s. ret_code = %d, camera_id = %d.", name, static_cast<int>(result),
               static_cast<int>(camera_id));
  if (!RoomEntered()) {
    AVCAMERA_LOG(acdi::kLogError, name, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  if (!is_inited_) {
    AVCAMERA_LOG(acdi::kLogError, name, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return;
  }
  for (uint8_t& flag : opened_) flag = 0;
  if (result == AV_OK) {
    current_camera_index_ = camera_id;
    if (!close && camera_id >= 0 && static_cast<size_t>(camera_id) < opened_.size()) {
      opened_[static_cast<size_t>(camera_id)] = 1;
    }
  }
  const int32_t index = is_switch ? current_camera_index_ : camera_id;
  std::string device_id;
  if (index >= 0 && index < 2 && cameras_[static_cast<size_t>(index)]) {
    device_id = cameras_[static_cast<size_t>(index)]->GetId();
  }
  if (AVVideoDeviceMgrImpl* mgr = context_ ? context_->ExistingVideoDeviceMgr() : nullptr) {
    mgr->OnDeviceOperation(close ? AVDevice::DEVICE_OPERATION_UNSELECT : AVDevice::DEVICE_OPERATION_SELECT,
                           device_id, result);
  }
}

void AVCameraDeviceIOS::OnCaptureFrame(uint8_t* buffer, size_t size, int32_t width, int32_t height, int32_t rotate) {
  const char* fn = "OnCaptureFrame";
  if (!RoomEntered()) {
    AVCAMERA_LOG(acdi::kLogDetail, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  if (!is_inited_) {
    AVCAMERA_LOG(acdi::kLogDetail, fn, "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return;
  }
  CountFrame();
  VideoFrame frame;
  frame.desc.color_format = COLOR_FORMAT_NV12;
  frame.desc.width = static_cast<uint32_t>(width);
  frame.desc.height = static_cast<uint32_t>(height);
  frame.desc.rotate = rotate;
  frame.desc.src_type = VIDEO_SRC_TYPE_CAMERA;
  frame.data_size = static_cast<uint32_t>(size);
  frame.data = buffer;
  const int32_t index = frame_camera_index_.load();
  if (index < 0 || index > 1) return;
  if (AVCameraDeviceImpl* device = cameras_[static_cast<size_t>(index)].get()) device->OnCaptureFrame(frame);
}

int32_t AVCameraDeviceIOS::SetPreset(int32_t preset_index) {
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  std::shared_ptr<VideoCapture> capture = shared ? shared->videoCapture() : nullptr;
  if (!capture || AVCaptureCtrl::SetPreset(preset_index) == 0) return 0;
  const std::string preset = acdi::PresetOfWidth(GetPresetSize(preset_index).first);
  if (preset.empty()) return 0;
  if (capture->captureSession()->canSetSessionPreset(preset)) {
    capture->setPreset(preset);
  } else {
    capture->setPreset(plat::kCaptureSessionPresetMedium);
    preset_index_ = 2;
    AVCAMERA_LOG(acdi::kLogDetail, "SetPreset", "can not support this preset. change to  AVCaptureSessionPresetMedium");
  }
  return 0;
}

int32_t AVCameraDeviceIOS::SetFps(int32_t fps) {
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  std::shared_ptr<VideoCapture> capture = shared ? shared->videoCapture() : nullptr;
  if (!capture || AVCaptureCtrl::SetFps(fps) == 0) return 0;
  capture->setFps(fps);
  return 0;
}

bool AVCameraDeviceIOS::SetPresetBeforeOpen(int32_t preset_index) {
  if (AVCaptureCtrl::SetPreset(preset_index) == 0) return false;
  const std::pair<int32_t, int32_t> size = GetPresetSize(preset_index);
  preset_width_before_open_ = size.first;
  AVCAMERA_LOG(acdi::kLogDetail, "SetPresetBeforeOpen", "AVCameraDeviceiOS SetPresetBeforeOpen width:%d height:%d",
               static_cast<int>(size.first), static_cast<int>(size.second));
  return true;
}

void AVCameraDeviceIOS::InitCaptureParam() {
  // The width kept for the open stays: start maps it to a session preset.
  fps_ = AVCameraDeviceIOSImp::getInitFps();
  preset_index_ = AVCameraDeviceIOSImp::getInitPreset() == plat::kCaptureSessionPreset640x480 ? 3 : 2;
}

// --- the shared platform object ----------------------------------------------------

std::shared_ptr<AVCameraDeviceIOSImp> AVCameraDeviceIOSImp::shareDevice() {
  std::lock_guard<std::mutex> lock(acdi::g_shared_lock);
  if (!acdi::g_shared) acdi::g_shared = std::make_shared<AVCameraDeviceIOSImp>();
  return acdi::g_shared;
}

std::shared_ptr<AVCameraDeviceIOSImp> AVCameraDeviceIOSImp::existing() {
  std::lock_guard<std::mutex> lock(acdi::g_shared_lock);
  return acdi::g_shared;
}

void AVCameraDeviceIOSImp::releaseShared() {
  std::shared_ptr<AVCameraDeviceIOSImp> gone;
  {
    std::lock_guard<std::mutex> lock(acdi::g_shared_lock);
    gone = std::move(acdi::g_shared);
  }
  if (gone) {
    std::lock_guard<std::mutex> lock(gone->device_lock_);
    gone->video_capture_.reset();
  }
}

std::shared_ptr<VideoCapture> AVCameraDeviceIOSImp::videoCapture() const {
  std::lock_guard<std::mutex> lock(device_lock_);
  return video_capture_;
}

void AVCameraDeviceIOSImp::setCameraDevice(AVCameraDeviceIOS* device) {
  std::lock_guard<std::mutex> lock(device_lock_);
  camera_device_ = device;
}

void AVCameraDeviceIOSImp::refreshPosition() {
  std::shared_ptr<VideoCapture> capture = videoCapture();
  if (!capture) return;
  // Front also when the session has no video input.
  bool front = true;
  for (const std::shared_ptr<plat::CaptureDeviceInput>& input : capture->captureSession()->inputs()) {
    if (input && input->device()) front = input->device()->position() == plat::CaptureDevicePosition::Front;
  }
  front_.store(front);
}

bool AVCameraDeviceIOSImp::start(int32_t position) {
  std::string preset = getInitPreset();
  const int fps = getInitFps();
  if (AVCameraDeviceIOS* driver = AVCameraDeviceIOS::GetInstance()) {
    const std::string fixed = acdi::PresetOfWidth(driver->preset_width_before_open());
    if (!fixed.empty()) preset = fixed;
  }
  std::shared_ptr<VideoCapture> capture = videoCapture();
  if (capture) {
    const bool front = capture->isFrontCamera();
    // Swaps for either direction, so the capture follows the named camera.
    if ((position == acdi::kPositionBack && front) || (position == acdi::kPositionFront && !front)) {
      capture->swapFrontAndBackCameras();
    }
  } else {
    capture = VideoCapture::initPreset(preset, plat::kPixelFormat420f, fps, true,
                                       static_cast<plat::CaptureDevicePosition>(position));
    if (!capture) return false;
    capture->setDelegate(weak_from_this());
    const std::shared_ptr<plat::CaptureSession>& session = capture->captureSession();
    if (!session->canSetSessionPreset(preset)) {
      AVCAMERA_LOG(acdi::kLogDetail, "start", "can not support this preset. change to  AVCaptureSessionPreset640x480");
      preset = plat::kCaptureSessionPreset640x480;
      if (!session->canSetSessionPreset(preset)) {
        AVCAMERA_LOG(acdi::kLogDetail, "start", "can not support this preset. change to  AVCaptureSessionPresetMedium");
        preset = plat::kCaptureSessionPresetMedium;
      }
    }
    capture->setPreset(preset);
    std::lock_guard<std::mutex> lock(device_lock_);
    video_capture_ = capture;
  }
  refreshPosition();
  capture->startCapture();
  return true;
}

void AVCameraDeviceIOSImp::transmitVideoData(std::unique_ptr<uint8_t[]> buffer, size_t size, int width,
                                             int heightY) {
  const int32_t rotate = getRotateAngle();
  std::lock_guard<std::mutex> lock(device_lock_);
  if (camera_device_) camera_device_->OnCaptureFrame(buffer.get(), size, width, heightY, rotate);
}

int32_t AVCameraDeviceIOSImp::DeviceTypeOfMachine(const std::string& m) {
  auto has = [&](const char* part) { return m.find(part) != std::string::npos; };
  auto begins = [&](const char* part) { return m.rfind(part, 0) == 0; };
  if (m == "iPhone1,1") return 1;
  if (m == "iPhone1,2") return 2;
  if (m == "iPhone2,1") return 3;
  if (has("iPhone3,")) return 4;
  if (has("iPhone4,")) return 5;
  if (m == "iPhone5,1" || m == "iPhone5,2") return 6;
  if (m == "iPhone5,3" || m == "iPhone5,4") return 7;
  if (m == "iPhone6,1" || m == "iPhone6,2") return 8;
  if (m == "iPhone7,2") return 9;
  if (m == "iPhone7,1") return 10;
  if (has("iPhone")) return 20;
  if (m == "iPod1,1") return 21;
  if (m == "iPod2,1") return 22;
  if (m == "iPod3,1") return 23;
  if (m == "iPod4,1") return 24;
  if (m == "iPod5,1") return 25;
  if (has("iPod")) return 39;
  if (m == "iPad1,1") return 40;
  if (m == "iPad2,1" || m == "iPad2,2") return 41;
  if (begins("iPad3")) return 42;
  if (begins("iPad4")) return 43;
  if (has("iPad")) return 59;
  if (m == "i386" || m == "x86_64") return 301;
  return 0;
}

namespace avcameradeviceios_detail {
bool LowDevice(int32_t code) { return (code >= 1 && code <= 4) || (code >= 21 && code <= 24) || code == 40; }
}  // namespace avcameradeviceios_detail

int32_t AVCameraDeviceIOSImp::InitFpsOf(int32_t device_type) { return acdi::LowDevice(device_type) ? 10 : 15; }

std::string AVCameraDeviceIOSImp::InitPresetOf(int32_t device_type) {
  if ((device_type >= 8 && device_type <= 20) || (device_type >= 45 && device_type <= 59)) {
    return plat::kCaptureSessionPreset640x480;
  }
  return plat::kCaptureSessionPresetMedium;
}

bool AVCameraDeviceIOSImp::BeautyAllowedOf(int32_t device_type) { return !acdi::LowDevice(device_type); }

int32_t AVCameraDeviceIOSImp::RotateAngleOf(int32_t orientation, bool front) {
  switch (orientation) {
    case 2: return 3;
    case 3: return front ? 2 : 0;
    case 4: return front ? 0 : 2;
    default: return 1;
  }
}

int32_t AVCameraDeviceIOSImp::getDeviceType() {
  const int32_t kept = acdi::g_device_type.load();
  if (kept != 0) return kept;
  std::string machine = plat::Device::current().machineIdentifier();
  if (machine.empty()) machine = "i386";
  const int32_t code = DeviceTypeOfMachine(machine);
  if (code != 0) acdi::g_device_type.store(code);
  return code;
}

void AVCameraDeviceIOSImp::ResetDeviceTypeForTesting() { acdi::g_device_type.store(0); }

int32_t AVCameraDeviceIOSImp::getInitFps() { return InitFpsOf(getDeviceType()); }

std::string AVCameraDeviceIOSImp::getInitPreset() { return InitPresetOf(getDeviceType()); }

bool AVCameraDeviceIOSImp::isEnableBeauty() { return BeautyAllowedOf(getDeviceType()); }

int32_t AVCameraDeviceIOSImp::getRotateAngle() const {
  return RotateAngleOf(static_cast<int32_t>(plat::Device::current().orientation()), front_.load());
}

#undef AVCAMERA_LOG

}  // namespace corvane::av
