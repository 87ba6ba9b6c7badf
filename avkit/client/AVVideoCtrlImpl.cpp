/*
 * Runs the camera and external-capture switches of a room, hands callers' frame callbacks to the
 * capture and remote devices, and builds the video part of the quality text. A switch is
 * asynchronous: the request stores the caller's callback, marks the control busy and asks the
 * device manager, whose completion comes back through a static function to the object, which
 * settles the state and then calls the caller. One busy flag covers camera enabling, camera
 * switching and external capture, so a second request is refused until the first completes. Most
 * entry points first check the main thread, which also proves the context exists, and then the
 * room.
 */
#include "avkit/client/AVVideoCtrlImpl.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVEndpoint.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avvideoctrl_detail {
constexpr const char* kSource = "client/av_video_ctrl_impl";
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr int32_t kRoomTypeMulti = 2;
constexpr int32_t kScreenSrcType = 2;

// The format attribute lets the compiler check callers' arguments against their format strings.
void Log(int level, const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Log(int level, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Forwards the argument list as it is, hence the VPrint variant. The line number is passed as 0,
  // so the function name is what locates a message.
  LogWriter::VPrint(LogWriter::Instance(), level, kModule, kSource, 0, function, format, args);
  va_end(args);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf returns the length the whole text needs, so the copy is capped at 2047 bytes, the
// buffer less its terminator. Failure and an empty result both give "".
std::string Format(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (written <= 0) return "";
  return std::string(buffer, std::min(static_cast<size_t>(written), sizeof(buffer) - 1));
}

// The flow-control line of a stream's settings (main: the full-width
// equals sign before the rate-control value; sub: its own spacing).
std::string QosLine(const tagVideoQosParam& q, bool sub) {
  // Both formats are fed by the single argument list below, so they must keep the same 40
  // conversions in the same order: 8 for the big picture, 8 for the small one and 24 for the rest.
  // A field added to one has to be added to the other and to the list.
  const char* format =
      sub ? "流控下发:\r\n大画面[CodecType=%u, W=%u, H=%u, FPS=%u, BR=%u, GOPType=%u, MinQP=%u, MaxQP=%u]   \r\n"
            "小画面[CodecType=%u, W=%u, H=%u, FPS=%u, BR=%u, GOPType=%u, MinQP=%u, MaxQP=%u]     \r\n"
            "其他[FecType=%u, Mtu(I=%u, SP=%u, P=%u), FEC(I=%u, SP=%u, P=%u) ,Pkg(I=%u, SP=%u, P=%u), "
            "PkgSize(I=%u, SP=%u, P=%u), GOP=%u, MinQP=%u, MaxQP=%u, EncMode%u, HWAcc=%u, REvuz=%u, "
            "RAdodaSwh=%u, RAdodaGrade=%u, FMS=%u,uiRcVbvRate=%u, fecOutBand=%u]\r\n"
          : "流控下发: \r\n大画面[CodecType=%u, W=%u, H=%u, FPS=%u, BR=%u, GOPType=%u, MinQP=%u, MaxQP=%u]\r\n"
            "小画面[CodecType=%u, W=%u, H=%u, FPS=%u, BR=%u, GOPType=%u, MinQP=%u, MaxQP=%u]\r\n"
            "其他[FecType=%u, Mtu(I=%u, SP=%u, P=%u), FEC(I=%u, SP=%u, P=%u) ,Pkg(I=%u, SP=%u, P=%u), "
            "PkgSize(I=%u, SP=%u, P=%u), GOP=%u, MinQP=%u, MaxQP=%u, EncMode=%u, HWAcc=%u, REvuz=%u, "
            "RAdodaSwh=%u, RAdodaGrade=%u, FMS=%u,uiRcVbvRate＝%u, fecOutBand=%u]\r\n";
  return Format(format, q.big.uiCodec, q.big.uiWidth, q.big.uiHeight, q.big.uiFps, q.big.uiBitRate, q.big.uiGopType,
                q.big.uiMinQP, q.big.uiMaxQP, q.small.uiCodec, q.small.uiWidth, q.small.uiHeight, q.small.uiFps,
                q.small.uiBitRate, q.small.uiGopType, q.small.uiMinQP, q.small.uiMaxQP, q.uiFecType, q.uiIMtu,
                q.uiSPMtu, q.uiPMtu, q.uiIFecPrecent, q.uiSPFecPercent, q.uiPFecPercent, q.uiIFecMinPkg,
                q.uiSPFecMinPkg, q.uiPFecMinPkg, q.uiIMinPkgSize, q.uiSPMinPkgSize, q.uiPMinPkgSize, q.uiGop,
                q.uiMinQP, q.uiMaxQP, q.uiEncMode, q.uiUseHWAccelerate, q.uiUseRevuz, q.nRadodaSwitch,
                q.nRadodaGrade, q.uiFms, q.uiRcVbvRate, q.uiFecOutBand);
}
}  // namespace avvideoctrl_detail

namespace avvc = avvideoctrl_detail;

// Keeps both pointers without taking ownership; the destructor frees neither.
AVVideoCtrlImpl::AVVideoCtrlImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
    : context_(context), app_info_(app_info) {
  avvc::Log(avvc::kLogDetail, "AVVideoCtrlImpl", "AVVideoCtrlImpl::AVVideoCtrlImpl");
}

AVVideoCtrlImpl::~AVVideoCtrlImpl() {
  // The managers go with the room, before the control (a context with a
  // room is not stopped).
  ResetState();
  avvc::Log(avvc::kLogDetail, "~AVVideoCtrlImpl", "AVVideoCtrlImpl::~AVVideoCtrlImpl");
}

// Drops pending callbacks without calling them, so a caller waiting for a completion hears nothing
// after this.
void AVVideoCtrlImpl::ResetState() {
  // -1 means that no camera operation has succeeded yet; InputBeautyParam tests for it.
  current_camera_id_ = -1;
  requested_camera_id_ = -1;
  busy_ = 0;
  switch_callback_ = nullptr;
  switch_custom_data_ = nullptr;
  enable_callback_ = nullptr;
  enable_custom_data_ = nullptr;
  external_callback_ = nullptr;
  external_custom_data_ = nullptr;
}

// Also fails when there is no context, so callers may dereference context_ once this has returned
// true.
bool AVVideoCtrlImpl::InMainThread(const char* function) {
  if (context_ && HVXBase::IsMainThread()) return true;
  avvc::Log(avvc::kLogError, function, "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
           static_cast<unsigned long long>(xpthread_selfid()),
           static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
  return false;
}

// Tests context_ again because FillExternalCaptureFrame calls this without going through
// InMainThread.
bool AVVideoCtrlImpl::InRoom(const char* function) {
  if (context_ && context_->GetContextState() == CONTEXT_STATE_STARTED &&
      context_->GetRoomState() == ROOM_STATE_ENTERED) {
    return true;
  }
  avvc::Log(avvc::kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  return false;
}

// AV_OK means the request was accepted; the outcome arrives through the callback. Any other return
// value is the whole answer, and the callback is dropped uncalled.
int32_t AVVideoCtrlImpl::EnableCamera(int32_t camera_id, bool is_enable, AVEnableCameraCompleteCallback callback,
                                      void* custom_data) {
  const char* fn = "EnableCamera";
  avvc::Log(avvc::kLogTrace, fn, "******EnableCamera. is_enable = %d, callback = %p, custom_data = %p.",
           is_enable ? 1 : 0, reinterpret_cast<void*>(callback), custom_data);
  if (!InMainThread(fn)) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom(fn)) return AV_ERR_ROOM_NOT_EXIST;
  // The flag may belong to a camera switch or an external-capture request as well as to an earlier
  // enable.
  if (busy_) {
    avvc::Log(avvc::kLogError, fn, "******ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  // Enabling with -1 picks camera 0. Disabling ignores the argument and takes the recorded camera:
  // with camera 1 recorded, a disable for camera 0 still acts on 1. If none was recorded, the -1
  // is refused by the range check in EnableCameraInternal.
  const int32_t camera = is_enable ? (camera_id == -1 ? 0 : camera_id) : current_camera_id_;
  // Flag and callback are stored before the request goes out, so a completion that comes during
  // the call finds them in place.
  busy_ = 1;
  enable_callback_ = callback;
  enable_custom_data_ = custom_data;
  const int32_t result = EnableCameraInternal(is_enable, camera);
  if (result == AV_OK) {
    avvc::Log(avvc::kLogTrace, fn, "******EnableCameraing...");
    return AV_OK;
  }
  avvc::Log(avvc::kLogError, fn, "******ERROR. EnableCamera failed. ret_code = %d.", static_cast<int>(result));
  // No completion is expected after a refusal, so the flag must be cleared here or later requests
  // would be turned away as busy.
  busy_ = 0;
  enable_callback_ = nullptr;
  enable_custom_data_ = nullptr;
  return result;
}

// Works like EnableCamera but reports through its own callback type, which receives the camera id
// instead of an on/off flag.
int32_t AVVideoCtrlImpl::SwitchCamera(int32_t camera_id, AVSwitchCameraCompleteCallback callback, void* custom_data) {
  const char* fn = "SwitchCamera";
  if (!InMainThread(fn)) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom(fn)) return AV_ERR_ROOM_NOT_EXIST;
  avvc::Log(avvc::kLogTrace, fn, "SwitchCamera. camera_id = %d.", static_cast<int>(camera_id));
  if (busy_) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  busy_ = 1;
  switch_callback_ = callback;
  switch_custom_data_ = custom_data;
  // The id goes through unchanged, so -1 has no default here and is refused as a missing device.
  // This call does not itself disable the previous camera.
  const int32_t result = EnableCameraInternal(true, camera_id);
  if (result == AV_OK) {
    avvc::Log(avvc::kLogTrace, fn, "SwitchCameraing...");
    return AV_OK;
  }
  avvc::Log(avvc::kLogError, fn, "ERROR. SwitchCamera failed. ret_code = %d.", static_cast<int>(result));
  busy_ = 0;
  switch_callback_ = nullptr;
  switch_custom_data_ = nullptr;
  return result;
}

// Common path of EnableCamera and SwitchCamera. It turns a camera index into a device id and asks
// the manager to select or deselect that device; the caller owns the busy flag and undoes it on
// failure.
int32_t AVVideoCtrlImpl::EnableCameraInternal(bool is_enable, int32_t camera_id) {
  const char* fn = "EnableCameraInternal";
  avvc::Log(avvc::kLogDetail, fn, "AVVideoCtrlImpl::EnableCameraInternal. is_enable = %d, camera_id = %d",
           is_enable ? 1 : 0, static_cast<int>(camera_id));
  if (!InMainThread(fn)) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom(fn)) return AV_ERR_ROOM_NOT_EXIST;
  AVVideoDeviceMgrImpl* mgr = context_->GetVideoDeviceMgrInternal();
  if (!mgr) return AV_ERR_DEVICE_NOT_EXIST;
  // Registered on each request, with this object as custom data; the static callback casts that
  // pointer back.
  mgr->SetDeviceOperationCallback(&AVVideoCtrlImpl::OnVideoDeviceOperationCallback, this);
  AVDevice** cameras = nullptr;
  const int32_t count = mgr->GetDeviceByType(kDeviceTypeCamera, &cameras);
  // Valid ids run from 0 to count - 1: with two cameras, 0 and 1 pass while -1 and 2 are refused.
  // An empty list is refused too.
  if (count <= 0 || camera_id < 0 || camera_id >= count) {
    delete[] cameras;
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // Must be set before SelectInputDevice, because the completion copies it into current_camera_id_
  // and reports it to a switch callback.
  requested_camera_id_ = camera_id;
  std::string device_id;
  for (int32_t i = 0; i < count; ++i) {
    auto* camera = dynamic_cast<AVCameraDeviceImpl*>(cameras[i]);
    // Matches on the device's own index, not its position in the array, so the list order does not
    // matter. Devices of another class are skipped.
    if (camera && static_cast<int32_t>(camera->device_index) == camera_id) device_id = camera->GetId();
  }
  // Only the array is freed, not the devices in it. The id was copied into a string, so nothing
  // below needs the array.
  delete[] cameras;
  if (device_id.empty()) return AV_ERR_DEVICE_NOT_EXIST;
  return mgr->SelectInputDevice(device_id, is_enable);
}

// Follows the same request pattern as EnableCamera, with its own callback slot and a fixed device
// id in place of a lookup.
int32_t AVVideoCtrlImpl::EnableExternalCapture(bool is_enable, AVEnableExternalCaptureCompleteCallback callback,
                                               void* custom_data) {
  const char* fn = "EnableExternalCapture";
  avvc::Log(avvc::kLogTrace, fn, "EnableExternalCapture. is_enable = %d, callback = %p, custom_data = %p.",
           is_enable ? 1 : 0, reinterpret_cast<void*>(callback), custom_data);
  if (!InMainThread(fn)) return AV_ERR_NOT_IN_MAIN_THREAD;
  if (!InRoom(fn)) return AV_ERR_ROOM_NOT_EXIST;
  if (busy_) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  busy_ = 1;
  AVVideoDeviceMgrImpl* mgr = context_->GetVideoDeviceMgrInternal();
  if (!mgr) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    // The flag was raised before the manager was looked up, so this exit has to lower it.
    busy_ = 0;
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // Stored before SelectInputDevice for the same reason as in EnableCamera: the completion reads
  // them.
  external_callback_ = callback;
  external_custom_data_ = custom_data;
  mgr->SetDeviceOperationCallback(&AVVideoCtrlImpl::OnVideoDeviceOperationCallback, this);
  const int32_t result = mgr->SelectInputDevice(kDeviceTypeExternalCapture, is_enable);
  if (result == AV_OK) {
    avvc::Log(avvc::kLogTrace, fn, "EnableExternalCaptureing...");
    return AV_OK;
  }
  avvc::Log(avvc::kLogError, fn, "ERROR. EnableExternalCapture failed. ret_code = %d.", static_cast<int>(result));
  // Clears the flag and both slots, so the refused request leaves no callback for a later
  // completion to find.
  busy_ = 0;
  external_callback_ = nullptr;
  external_custom_data_ = nullptr;
  return result;
}

// Static because the device manager takes a plain function pointer. It validates the arguments and
// forwards to the object given as custom_data.
void AVVideoCtrlImpl::OnVideoDeviceOperationCallback(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                                     const std::string& device_id, int32_t result,
                                                     void* custom_data) {
  const char* fn = "OnVideoDeviceOperationCallback";
  avvc::Log(avvc::kLogTrace, fn,
           "******OnVideoDeviceOperationCallback. pVidMgr = %p, oper = %d, deviceId = %s, retCode = %d, "
           "pCustomData = %p.",
           static_cast<void*>(manager), static_cast<int>(operation), device_id.c_str(), static_cast<int>(result),
           custom_data);
  // The member function dereferences this same lookup without a test, so an unknown device must
  // stop here.
  if (!manager || !manager->GetDeviceById(device_id)) {
    avvc::Log(avvc::kLogTrace, fn, "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return;
  }
  if (!custom_data) {
    avvc::Log(avvc::kLogTrace, fn, "******ERROR. AV_ERR_FAILED.");
    return;
  }
  static_cast<AVVideoCtrlImpl*>(custom_data)->OnVideoDeviceOperation(manager, operation, device_id, result);
}

// The result is logged and passed to the caller's callback whether or not the operation succeeded.
void AVVideoCtrlImpl::OnVideoDeviceOperation(AVDeviceMgr* manager, AVDevice::DeviceOperation operation,
                                             const std::string& device_id, int32_t result) {
  const char* fn = "OnVideoDeviceOperationCallback";
  if (result == AV_OK) {
    avvc::Log(avvc::kLogTrace, fn, "******DeviceOperation OK. retCode = %d.", static_cast<int>(result));
  } else {
    avvc::Log(avvc::kLogTrace, fn, "******ERROR. DeviceOperation failed. retCode = %d.", static_cast<int>(result));
  }
  const std::string type = manager->GetDeviceById(device_id)->GetType();
  // True for a select and false otherwise; the enable callbacks receive it as their on/off flag.
  const bool select = operation == AVDevice::DEVICE_OPERATION_SELECT;
  if (type == kDeviceTypeCamera) {
    // A failed operation leaves the recorded camera as it was.
    if (result == AV_OK) current_camera_id_ = requested_camera_id_;
    // A completion may start the next operation: the state is settled first.
    busy_ = 0;
    // The busy flag admits one camera request at a time, so at most one of the two slots is
    // filled. When the caller gave no callback, neither branch runs.
    if (enable_callback_) {
      // Copied out and cleared before the call: the callback may start a new request that fills
      // these slots, and clearing them afterwards would wipe it out.
      AVEnableCameraCompleteCallback callback = enable_callback_;
      void* data = enable_custom_data_;
      enable_callback_ = nullptr;
      enable_custom_data_ = nullptr;
      callback(select, result, data);
    } else if (switch_callback_) {
      AVSwitchCameraCompleteCallback callback = switch_callback_;
      void* data = switch_custom_data_;
      switch_callback_ = nullptr;
      switch_custom_data_ = nullptr;
      // Passes the requested id even when the switch failed; the result tells the two cases apart.
      callback(requested_camera_id_, result, data);
    }
  } else if (type == kDeviceTypeExternalCapture) {
    // Same order as for the camera: lower the flag, empty the slots, then call.
    busy_ = 0;
    if (external_callback_) {
      AVEnableExternalCaptureCompleteCallback callback = external_callback_;
      void* data = external_custom_data_;
      external_callback_ = nullptr;
      external_custom_data_ = nullptr;
      callback(select, result, data);
    }
  }
}

// Returns 0 when a check fails or there is no manager, so 0 does not by itself mean that the
// device has no camera.
int32_t AVVideoCtrlImpl::GetCameraNum() {
  const char* fn = "GetCameraNum";
  avvc::Log(avvc::kLogTrace, fn, "GetCameraNum.");
  if (!InMainThread(fn) || !InRoom(fn)) return 0;
  AVVideoDeviceMgrImpl* mgr = context_->GetVideoDeviceMgrInternal();
  if (!mgr) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return 0;
  }
  AVDevice** cameras = nullptr;
  const int32_t count = mgr->GetDeviceByType(kDeviceTypeCamera, &cameras);
  // Only the count is wanted, but the array still belongs to this caller. Deleting a null array is
  // allowed.
  delete[] cameras;
  avvc::Log(avvc::kLogTrace, fn, "GetCameraNum. cameraCount = %d.", static_cast<int>(count));
  return count;
}

// The angle is unnamed because it has no effect. What remains are the checks, which log when the
// call comes from the wrong thread or outside a room.
void AVVideoCtrlImpl::SetRotation(int32_t) {
  // Local frames follow the device orientation.
  if (!InMainThread("SetRotation")) return;
  InRoom("SetRotation");
}

// Sets one callback on the cameras the manager lists now; nothing is remembered here for cameras
// listed later. The preview flag chooses between the preview and the pre-treatment slot.
bool AVVideoCtrlImpl::SetCameraCallbacks(bool preview, AVVideoFrameCallback callback, void* custom_data,
                                         const char* function) {
  if (!InMainThread(function) || !InRoom(function)) return false;
  AVVideoDeviceMgrImpl* mgr = context_->GetVideoDeviceMgrInternal();
  if (!mgr) return false;
  AVDevice** cameras = nullptr;
  const int32_t count = mgr->GetDeviceByType(kDeviceTypeCamera, &cameras);
  for (int32_t i = 0; i < count; ++i) {
    auto* camera = dynamic_cast<AVCameraDevice*>(cameras[i]);
    // An entry that is not a camera device is passed over rather than ending the loop.
    if (!camera) continue;
    if (preview) {
      camera->SetPreviewCallback(callback, custom_data);
    } else {
      camera->SetPreTreatmentCallback(callback, custom_data);
    }
  }
  delete[] cameras;
  // True means the manager was reached, even if its list held no camera.
  return true;
}

bool AVVideoCtrlImpl::SetLocalVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) {
  avvc::Log(avvc::kLogTrace, "SetLocalVideoPreviewCallback", "SetLocalVideoPreviewCallback. callback = %p, custom_data = %p.",
           reinterpret_cast<void*>(callback), custom_data);
  return SetCameraCallbacks(true, callback, custom_data, "SetLocalVideoPreviewCallback");
}

bool AVVideoCtrlImpl::SetLocalVideoPreProcessCallback(AVVideoFrameCallback callback, void* custom_data) {
  avvc::Log(avvc::kLogDetail, "SetLocalVideoPreProcessCallback",
           "SetLocalVideoPreProcessCallback. callback = %p, custom_data = %p.", reinterpret_cast<void*>(callback),
           custom_data);
  return SetCameraCallbacks(false, callback, custom_data, "SetLocalVideoPreProcessCallback");
}

// Shared by the two remote preview setters, which differ in device id and log texts.
bool AVVideoCtrlImpl::SetRemoteCallback(const char* device_id, AVVideoFrameCallback callback, void* custom_data,
                                        const char* function, const char* ok_text, const char* error_text) {
  if (!InMainThread(function) || !InRoom(function)) return false;
  AVVideoDeviceMgrImpl* mgr = context_->GetVideoDeviceMgrInternal();
  // dynamic_cast of a null pointer gives null, so no manager, no such device and a device without
  // preview support all end in the same error.
  auto* device = mgr ? dynamic_cast<AVSupportVideoPreview*>(mgr->GetDeviceById(device_id)) : nullptr;
  if (!device) {
    // Printed through "%s" so that the text is not itself read as a format.
    avvc::Log(avvc::kLogError, function, "%s", error_text);
    return false;
  }
  device->SetPreviewCallback(callback, custom_data);
  avvc::Log(avvc::kLogTrace, function, "%s", ok_text);
  return true;
}

bool AVVideoCtrlImpl::SetRemoteVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) {
  return SetRemoteCallback(kDeviceTypeRemoteVideo, callback, custom_data, "SetRemoteVideoPreviewCallback",
                           "SetRemoteVideoPreviewCallback OK.",
                           "ERROR. SetRemoteVideoPreviewCallback failed. AV_ERR_DEVICE_NOT_EXIST.");
}

bool AVVideoCtrlImpl::SetRemoteScreenVideoPreviewCallback(AVVideoFrameCallback callback, void* custom_data) {
  return SetRemoteCallback(kDeviceTypeRemoteScreenVideo, callback, custom_data, "SetRemoteScreenVideoPreviewCallback",
                           "SetRemoteScreenVideoPreviewCallback OK.",
                           "ERROR. SetRemoteScreenVideoPreviewCallback failed. AV_ERR_DEVICE_NOT_EXIST.");
}

// Has no main-thread check, so frames may be supplied from a capture thread. InRoom also covers a
// null context.
int32_t AVVideoCtrlImpl::FillExternalCaptureFrame(VideoFrame* frame) {
  const char* fn = "FillExternalCaptureFrame";
  if (!InRoom(fn)) return AV_ERR_ROOM_NOT_EXIST;
  AVVideoDeviceMgrImpl* mgr = context_->ExistingVideoDeviceMgr();
  auto* device = mgr ? dynamic_cast<AVExternalCapture*>(mgr->GetDeviceById(kDeviceTypeExternalCapture)) : nullptr;
  // A null frame is reported with the same code as a missing device.
  if (!device || !frame) {
    avvc::Log(avvc::kLogTrace, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  // Written into the caller's own frame, replacing whatever source it carried, before the device
  // sees it. SendFrameToEnc accepts just source types 1 and 2.
  frame->desc.src_type = VIDEO_SRC_TYPE_CAMERA;
  return device->OnCaptureFrame(*frame);
}

// Needs the main thread but no room, so the ability can be set before one is entered.
bool AVVideoCtrlImpl::SetExternalCapAbility(const ExternalCaptureAbility* ability) {
  const char* fn = "SetExternalCapAbility";
  if (!InMainThread(fn)) return false;
  if (!ability) {
    avvc::Log(avvc::kLogError, fn, "ERROR. SetExternalCapAbility failed. pinfo == NULL.");
    return false;
  }
  avvc::Log(avvc::kLogTrace, fn, "SetExternalCapAbility. device id = %s, height = %d, width = %d, fps = %d.",
           ability->device_id.c_str(), static_cast<int>(ability->height), static_cast<int>(ability->width),
           static_cast<int>(ability->fps));
  // An ability already kept is overwritten in place, so whoever shares that pointer sees the new
  // values. The first call creates the object as a copy, and the caller's struct is not referenced
  // afterwards.
  if (const std::shared_ptr<ExternalCaptureAbility>& kept = context_->GetExternalCapAbility()) {
    *kept = *ability;
  } else {
    context_->SetExternalCapAbility(std::make_shared<ExternalCaptureAbility>(*ability));
  }
  avvc::Log(avvc::kLogTrace, fn, "SetExternalCapAbility OK.");
  return true;
}

// Checks neither thread nor room, but needs a device manager. The strength is handed on without a
// range check.
int32_t AVVideoCtrlImpl::InputBeautyParam(float param) {
  const char* fn = "InputBeautyParam";
  avvc::Log(avvc::kLogDetail, fn, "AVVideoCtrlImpl::InputBeautyParam. param = %f", static_cast<double>(param));
  AVVideoDeviceMgrImpl* mgr = context_ ? context_->ExistingVideoDeviceMgr() : nullptr;
  if (!mgr) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return 1;
  }
  AVDevice** cameras = nullptr;
  const int32_t count = mgr->GetDeviceByType(kDeviceTypeCamera, &cameras);
  // The device list was already fetched, so this exit and the ones below must free the array.
  if (current_camera_id_ == -1) {
    delete[] cameras;
    avvc::Log(avvc::kLogDetail, fn, "not open camera");
    return 0;
  }
  if (count <= 0) {
    delete[] cameras;
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST.");
    return 1;
  }
  int32_t result = 0;
  // The instance is tested first, so the ability query is skipped when no iOS camera device
  // exists.
  if (AVCameraDeviceIOS::GetInstance() && AVCameraDeviceIOSImp::isEnableBeauty()) {
    for (int32_t i = 0; i < count; ++i) {
      // Applied to the listed cameras of this class, not just the recorded one.
      if (auto* camera = dynamic_cast<AVCameraDeviceImpl*>(cameras[i])) camera->SetBeauty(true, param);
    }
    result = 1;
  } else {
    avvc::Log(avvc::kLogDetail, fn, "devicetype do not support enable beauty ability");
  }
  delete[] cameras;
  return result;
}

// Holds shared pointers to the device and its capture, so neither can be destroyed during the
// query. False also covers the case of no device or no capture.
bool AVVideoCtrlImpl::IsFrontCamera() {
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  std::shared_ptr<VideoCapture> capture = shared ? shared->videoCapture() : nullptr;
  return capture ? capture->isFrontCamera() : false;
}

// Starts or stops the sending stream; without a video logic the call has no effect.
void AVVideoCtrlImpl::SwitchEncode(bool on) {
  if (CAVGVideoLogic* logic = GetRoomVideoLogic(context_)) {
    if (on) {
      logic->AsynStartStream(CAVGVideoLogic::kStreamSend);
    } else {
      logic->AsynStopStream(CAVGVideoLogic::kStreamSend);
    }
  }
}

// The receiving counterpart of SwitchEncode, with the same silent no-op when there is no video
// logic.
void AVVideoCtrlImpl::SwitchDecode(bool on) {
  if (CAVGVideoLogic* logic = GetRoomVideoLogic(context_)) {
    if (on) {
      logic->AsynStartStream(CAVGVideoLogic::kStreamRecv);
    } else {
      logic->AsynStopStream(CAVGVideoLogic::kStreamRecv);
    }
  }
}

// --- the quality text ----------------------------------------------------------------

std::string AVVideoCtrlImpl::MainSendSection() {
  // The context, room and video logic are used untested here and in SubSendSection: GetQualityTips
  // has checked them before calling.
  AVRoomMultiImpl* room = context_->GetRoomMulti();
  // Without app info the lookup uses id 0. An empty identifier leads to an empty section.
  const std::string own = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(app_info_ ? app_info_->GetTinyId() : 0);
  AVEndpoint* self = own.empty() ? nullptr : room->GetEndpointById(own);
  if (!self || !self->HasCameraVideo()) return "";
  CAVGVideoLogic* logic = GetRoomVideoLogic(context_);
  tagVideoSendStat send;
  uint64_t size = 0;
  logic->GetSendVideoStat(&send, &size);
  // The size packs width in the low 32 bits and height in the high 32. For 1280x720 the value is
  // 720 * 4294967296 + 1280, which splits back into 1280 and 720.
  uint32_t width = static_cast<uint32_t>(size & 0xFFFFFFFFu);
  uint32_t height = static_cast<uint32_t>(size >> 32);
  AVCaptureCtrl* capture = AVCaptureCtrl::GetCaptureCtrl();
  // The capture control's own figures stand in only when both reported dimensions are zero.
  if (width == 0 && height == 0 && capture) {
    width = static_cast<uint32_t>(capture->statistics_width());
    height = static_cast<uint32_t>(capture->statistics_height());
  }
  // The frame rate comes from the capture control even when the size did not, and is 0 without
  // one.
  const uint32_t fps = capture ? static_cast<uint32_t>(capture->statistics_frame_count()) : 0;
  const tagVideoQosParam& q = logic->encoderSettings();
  std::string text = "---------->主路视频发送:\r\n";
  text += avvc::Format("采集: W=%4u, H=%4u, FPS=%2u\r\n", width, height, fps);
  text += avvc::QosLine(q, false);
  // Mixes two sources: width, frame rate and bit rate are from the send statistics, while codec
  // and height are from the settings. Pkt, the second V figure, M, A and the three STnSB figures
  // are fixed zeros.
  text += avvc::Format(
      "\r\n编码: \r\n大画面[CodecType=%1u, W=%4u, H=%4u, FPS=%2u, BR=%4u, HW=%4d]    \r\n"
      "小画面[CodecType=%1u, W=%4u, H=%4u, FPS=%2u, BR=%4u, HW=%4d]    \r\n"
      "其他[LossRate=%5u, FEC(I=%3u, SP=%3u), Pkt=%4u,Qua(V=%u,%u, M=%u, A=%u), STnSB(%u, %u, %u)]\r\n",
      q.big.uiCodec, send.uiBigWidth, q.big.uiHeight, send.uiBigEncFps, send.uiBigBitRate,
      static_cast<int>(q.uiUseHWAccelerate), q.small.uiCodec, send.uiSmallWidth, q.small.uiHeight,
      send.uiSmallEncFps, send.uiSmallBitRate, static_cast<int>(q.uiUseHWAccelerate), send.uiSendLoss,
      q.uiIFecPrecent, q.uiSPFecPercent, 0u, send.uiQuality, 0u, 0u, 0u, 0u, 0u, 0u);
  return text;
}

// Describes the screen stream, and only when the member sharing the screen is the local user.
std::string AVVideoCtrlImpl::SubSendSection() {
  AVRoomMultiImpl* room = context_->GetRoomMulti();
  AVEndpoint* sharing = room->GetEndpointByVideoSrcType(avvc::kScreenSrcType);
  const std::string own = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(app_info_ ? app_info_->GetTinyId() : 0);
  // Someone else sharing gives an empty section, as does an unknown local identifier.
  if (!sharing || own.empty() || sharing->GetId() != own) return "";
  CAVGVideoLogic* logic = GetRoomVideoLogic(context_);
  tagSubVideoSendStat send;
  tagVideoRecvStat recv;
  // The call fills both structures; the receiving one is not used here.
  logic->GetSubVideoStat(&send, &recv);
  const tagVideoQosParam q = logic->GetSubQosParam();
  std::string text = "---------->辅路视频发送:\r\n";
  // The size shown as captured is the one in the settings, while the frame rate is the encoder's.
  text += avvc::Format("采集: W=%u, H=%u, FPS=%u\r\n", q.big.uiWidth, q.big.uiHeight, send.uiEncFps);
  text += avvc::QosLine(q, true);
  // The big picture's frame rate and bit rate come from the send statistics, the small picture's
  // from the settings. The last eight figures, from Pkt on, are fixed zeros.
  text += avvc::Format(
      "编码: 大画面[CodecType=%u, W=%u, H=%u, FPS=%u, BR=%u, HW=%d]    小画面[CodecType=%u, W=%u, H=%u, FPS=%u, "
      "BR=%u HW=%d]    其他[LossRate=%u, FEC(I=%u, SP=%u), Pkt=%u,Qua(V=%u,%u, M=%u, A=%u), STnSB(%u, %u, %u)]\r\n",
      q.big.uiCodec, q.big.uiWidth, q.big.uiHeight, send.uiEncFps, send.uiBitRate,
      static_cast<int>(q.uiUseHWAccelerate), q.small.uiCodec, q.small.uiWidth, q.small.uiHeight, q.small.uiFps,
      q.small.uiBitRate, static_cast<int>(q.uiUseHWAccelerate), send.uiSendLoss, q.uiIFecPrecent,
      q.uiSPFecPercent, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
  return text;
}

// Checks everything the two section builders depend on, then joins their texts. It returns "" on
// any refusal.
std::string AVVideoCtrlImpl::GetQualityTips() {
  const char* fn = "GetQualityTips";
  if (!InMainThread(fn)) return "";
  AVRoomMultiImpl* room = context_->GetRoomMulti();
  if (context_->GetContextState() != CONTEXT_STATE_STARTED ||
      context_->GetRoomInfoInternal().room_type != avvc::kRoomTypeMulti || !room || !room->IsInited()) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return "";
  }
  CAVGSession* session = context_->GetSession();
  ICoreRoomLogic* room_logic = nullptr;
  const bool has_room_logic = session && session->GetRoomLogic(&room_logic) && room_logic;
  // The room logic only has to exist, so its reference is returned at once and the pointer is not
  // used again.
  if (room_logic) room_logic->Release();
  // Testing the video logic here is what lets the sections call it without a test of their own.
  if (!GetRoomVideoLogic(context_) || !has_room_logic) {
    avvc::Log(avvc::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return "";
  }
  // The receiving sections list the members whose video is viewed; the
  // view requests keep no member lists yet, so none is listed.
  const std::string sections = MainSendSection() + SubSendSection();
  // The heading is added only when there is something under it, so a user who sends no video gets
  // an empty text.
  if (sections.empty()) return "";
  return "视频部分:\r\n" + sections;
}

}  // namespace corvane::av
