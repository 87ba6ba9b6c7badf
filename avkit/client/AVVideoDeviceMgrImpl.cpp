/*
 * Creates and routes the video devices of one context. Enumeration on the main thread adds up to
 * two cameras, one external capture and the two remote outputs, then calls FinishEnumeration.
 * Select requests are split by device type: most kinds run through GuardedSelect with an operating
 * flag per kind, while external capture completes within the call. AVVideoDeviceForward takes a
 * device's result to the manager, and OnOperationOfType clears the flag for the cameras and remote
 * outputs and rolls back a failed camera. Cameras and external capture exclude each other and
 * share one frame callback, SendFrameToEnc.
 */
#include "avkit/client/AVVideoDeviceMgrImpl.h"

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVEndpoint.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVExternalCaptureImpl.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "platform/CaptureSession.h"

namespace corvane::av {

namespace avvideodevicemgr_detail {
constexpr const char* kSource = "client/av_video_device_mgr";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;
constexpr int32_t kRoomTypeMulti = 2;
constexpr uint32_t kPointCameraOpened = 702;
constexpr int32_t kScreenSrcType = 2;

// The first text in each set has printf placeholders for the device id and is_select, and the last
// has one for the return code, so an edit must keep their order and types.
constexpr AVGuardedSelectTexts kCameraTexts = {"SelectCamera", "******SelectCamera. device_id = %s, is_select = %d.",
                                                "is_camera_device_operating_ == true", "ERROR. SelectCamera failed.",
                                                "SelectCamera. ret_code = %d."};
constexpr AVGuardedSelectTexts kLocalScreenTexts = {
    "SelectLocalScreenVideo", "******SelectLocalScreenVideo. device_id = %s, is_select = %d.",
    "is_local_screen_video_device_operating_ == true", "ERROR. SelectLocalScreenVideo failed.",
    "SelectLocalScreenVideo. ret_code = %d."};
constexpr AVGuardedSelectTexts kRemoteVideoTexts = {
    "SelectRemoteVideo", "******SelectRemoteVideo. device_id = %s, is_select = %d.",
    "is_remote_video_device_operating_ == true", "ERROR. SelectRemoteVideo failed.", "SelectRemoteVideo. ret_code = %d."};
constexpr AVGuardedSelectTexts kRemoteScreenTexts = {
    "SelectRemoteScreenVideo", "******SelectRemoteScreenVideo. device_id = %s, is_select = %d.",
    "is_remote_screen_video_device_operating_ == true", "ERROR. SelectRemoteScreenVideo failed.",
    "SelectRemoteScreenVideo. ret_code = %d."};
}  // namespace avvideodevicemgr_detail

namespace avdm = avvideodevicemgr_detail;

// --- shared by the video devices -------------------------------------------------

CAVGVideoLogic* GetRoomVideoLogic(AVContextImpl* context) {
  CAVGSession* session = context ? context->GetSession() : nullptr;
  CAVGVideoLogic* logic = nullptr;
  if (!session || !session->QueryCoreVideoLogic(&logic) || !logic) return nullptr;
  // The session keeps the logic while it exists; callers use it within the
  // call.
  logic->Release();
  return logic;
}

// Entry point for a device's result. A result that arrives off the main thread or outside a
// running room is logged and dropped; it is not posted again, so devices have to report on the
// main thread.
void AVVideoDeviceForward(AVContextImpl* context, const char* source, int32_t operation, const std::string& device_id,
                          int32_t result) {
  const char* fn = "OnDeviceOperation";
  if (!context) return;
  if (!HVXBase::IsMainThread()) {
    AVAudioDeviceLog(avdm::kLogError, source, fn,
                     "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                     static_cast<unsigned long long>(xpthread_selfid()),
                     static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return;
  }
  AVRoomMultiImpl* room = context->GetRoomMulti();
  AVVideoDeviceMgrImpl* mgr = context->ExistingVideoDeviceMgr();
  // The context must be started, the room must be of the multi type and initialised, and a manager
  // must already exist. The room type is tested before the room pointer is used.
  if (context->GetContextState() != CONTEXT_STATE_STARTED ||
      context->GetRoomInfoInternal().room_type != avdm::kRoomTypeMulti || !room || !room->IsInited() || !mgr) {
    AVAudioDeviceLog(avdm::kLogError, source, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return;
  }
  mgr->OnDeviceOperation(static_cast<AVDevice::DeviceOperation>(operation), device_id, result);
}

// --- the manager ---------------------------------------------------------------------

#define AVVIDEOMGR_LOG(level, function, ...) Log(level, function, __VA_ARGS__)

// The callback object is created with this manager as its host, and the hook makes it call
// OnEnumVideoDeviceCallback. The manager holds one reference until its destructor.
AVVideoDeviceMgrImpl::AVVideoDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
    : AVDeviceMgrBase(context, app_info, avdm::kSource),
      enum_callback_(new CAVGEnumDeviceCallback<AVVideoDeviceMgrImpl>(this)) {
  enum_callback_->Hook_OnEnumDeviceCallback(&AVVideoDeviceMgrImpl::OnEnumVideoDeviceCallback);
  AVVIDEOMGR_LOG(avdm::kLogDetail, "AVVideoDeviceMgrImpl", "AVVideoDeviceMgrImpl::AVVideoDeviceMgrImpl");
}

AVVideoDeviceMgrImpl::~AVVideoDeviceMgrImpl() {
  InvalidateClosures();
  AVVIDEOMGR_LOG(avdm::kLogDetail, "~AVVideoDeviceMgrImpl", "AVVideoDeviceMgrImpl::~AVVideoDeviceMgrImpl");
  // The callback object is reference counted and can outlive the manager, so the host is cleared
  // before the manager's own reference is given up.
  enum_callback_->ClearHost();
  enum_callback_->Release();
  // Uninit runs in this destructor body because virtual calls made from here still reach this
  // class; from a base destructor they would not.
  if (is_inited_) Uninit();
}

// Finds the device by its class, not its id, and returns the first match in the output list. The
// pointer is borrowed from that list and is null before enumeration has added the device.
AVRemoteVideoDeviceImpl* AVVideoDeviceMgrImpl::GetRemoteVideo() {
  for (const CScopePtr<AVDeviceImpl>& held : List(kListOutput)) {
    if (auto* device = dynamic_cast<AVRemoteVideoDeviceImpl*>(held.get())) return device;
  }
  return nullptr;
}

AVRemoteScreenVideoDeviceImpl* AVVideoDeviceMgrImpl::GetRemoteScreenVideo() {
  for (const CScopePtr<AVDeviceImpl>& held : List(kListOutput)) {
    if (auto* device = dynamic_cast<AVRemoteScreenVideoDeviceImpl*>(held.get())) return device;
  }
  return nullptr;
}

// Only the input selection is cleared; a call for outputs returns without any change. The devices
// are just marked unselected, none is disabled here.
void AVVideoDeviceMgrImpl::ClearSelectedDevice(bool output) {
  if (!is_inited_) {
    AVVIDEOMGR_LOG(avdm::kLogTrace, "ClearSelectedDevice", "ERROR. AV_ERR_FAILED. is_inited_ == false.");
    return;
  }
  if (output) return;
  // The marks are reset while the list still holds the devices; clearing the list first would
  // leave nothing to walk.
  for (const CScopePtr<AVDeviceImpl>& held : List(kListSelectedInput)) AsAVDevice(held.get())->SetSelected(false);
  MutableList(kListSelectedInput).clear();
}

// Keeps cameras and external capture from being selected together. Asking for a camera looks at
// the external capture, asking for external capture looks at all cameras, and any other type
// passes with AV_OK.
int32_t AVVideoDeviceMgrImpl::CheckVideoInputDeviceOperationConfict(const std::string& type) {
  const char* fn = "CheckVideoInputDeviceOperationConfict";
  AVVIDEOMGR_LOG(avdm::kLogDetail, fn, "CheckVideoInputDeviceOperationConfict. device_type = %s", type.c_str());
  if (type == kDeviceTypeCamera) {
    // The lookup by type name works because enumeration gives the external capture its type name
    // as its id. A device that is not there counts as no conflict.
    AVDevice* external = FindById(kDeviceTypeExternalCapture) ? AsAVDevice(FindById(kDeviceTypeExternalCapture)) : nullptr;
    if (external && external->IsSelected()) {
      AVVIDEOMGR_LOG(avdm::kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
      return AV_ERR_EXCLUSIVE_OPERATION;
    }
  } else if (type == kDeviceTypeExternalCapture) {
    AVDevice** cameras = nullptr;
    const int32_t count = GetDeviceByType(kDeviceTypeCamera, &cameras);
    AVVIDEOMGR_LOG(avdm::kLogDetail, fn, "CheckVideoInputDeviceOperationConfict. camera_count = %d",
                   static_cast<int>(count));
    bool selected = false;
    for (int32_t i = 0; i < count; ++i) selected = selected || cameras[i]->IsSelected();
    // The array belongs to the caller and is freed before the result is tested, so both returns
    // below are covered. The cameras themselves are not freed.
    delete[] cameras;
    if (selected) {
      AVVIDEOMGR_LOG(avdm::kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
      return AV_ERR_EXCLUSIVE_OPERATION;
    }
  }
  return AV_OK;
}

// Lets a local screen request through when nobody shares a screen or when the sharing endpoint is
// this user. Another endpoint's share gives AV_ERR_RESOURCE_IS_OCCUPIED. Its log lines carry the
// name SelectInputDevice, the same name its caller logs under.
int32_t AVVideoDeviceMgrImpl::CheckScreenShare() {
  const char* fn = "SelectInputDevice";
  AVRoomMultiImpl* room = context_ ? context_->GetRoomMulti() : nullptr;
  if (!room) {
    AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. room == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  AVEndpoint* sharing = room->GetEndpointByVideoSrcType(avdm::kScreenSrcType);
  const std::string own = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(app_info_ ? app_info_->GetTinyId() : 0);
  // Own and remote shares are told apart by identifier. If user A shares and A asks again, the ids
  // match and the request goes on; if B asks, it is refused.
  if (sharing && sharing->GetId() != own) {
    AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "ERROR. AV_ERR_RESOURCE_IS_OCCUPIED. endpoint id = %s, HasScreenVideo = %d.",
                   sharing->GetId().c_str(), sharing->HasScreenVideo() ? 1 : 0);
    return AV_ERR_RESOURCE_IS_OCCUPIED;
  }
  return AV_OK;
}

int32_t AVVideoDeviceMgrImpl::SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) {
  // The exclusion check comes before any operating flag is touched, so a refused request leaves no
  // operation pending. It does not look at is_select, so it covers deselecting too.
  const int32_t conflict = CheckVideoInputDeviceOperationConfict(type);
  if (conflict != AV_OK) {
    AVVIDEOMGR_LOG(avdm::kLogTrace, "SelectInputDevice",
                   "******ERROR. CheckVideoInputDeviceOperationConfict. check_result = %d.", static_cast<int>(conflict));
    return conflict;
  }
  if (type == kDeviceTypeCamera) {
    return GuardedSelect(&is_camera_device_operating_, kKindInput, device, is_select, true, avdm::kCameraTexts);
  }
  if (type == kDeviceTypeExternalCapture) return SelectExternalCapture(device, is_select);
  if (type == kDeviceTypeLocalScreenVideo) {
    const int32_t share = CheckScreenShare();
    if (share != AV_OK) return share;
    return GuardedSelect(&is_local_screen_video_device_operating_, kKindInput, device, is_select, true,
                         avdm::kLocalScreenTexts);
  }
  AVVIDEOMGR_LOG(avdm::kLogTrace, "SelectInputDevice", "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
  return AV_ERR_DEVICE_NOT_EXIST;
}

int32_t AVVideoDeviceMgrImpl::SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) {
  if (type == kDeviceTypeRemoteVideo) {
    return GuardedSelect(&is_remote_video_device_operating_, kKindOutput, device, is_select, true,
                         avdm::kRemoteVideoTexts);
  }
  if (type == kDeviceTypeRemoteScreenVideo) {
    return GuardedSelect(&is_remote_screen_video_device_operating_, kKindOutput, device, is_select, true,
                         avdm::kRemoteScreenTexts);
  }
  AVVIDEOMGR_LOG(avdm::kLogError, "SelectOutputDevice", "******ERROR. AV_ERR_DEVICE_NOT_EXIST.");
  return AV_ERR_DEVICE_NOT_EXIST;
}

// Completes within the call and uses no operating flag, unlike the other kinds. When Enable fails,
// its code is returned and the selection stays as it was.
int32_t AVVideoDeviceMgrImpl::SelectExternalCapture(AVDeviceImpl* impl, bool is_select) {
  const char* fn = "SelectExternalCapture";
  AVDevice* device = AsAVDevice(impl);
  AVVIDEOMGR_LOG(avdm::kLogDetail, fn, "******SelectExternalCapture. device_id = %s, is_select = %d.",
                 device->GetId().c_str(), is_select ? 1 : 0);
  const int32_t result = impl->Enable(is_select);
  if (result != AV_OK) {
    AVVIDEOMGR_LOG(avdm::kLogError, fn, "ERROR. SelectExternalCapture failed.");
    return result;
  }
  // Selection is recorded twice, on the device and in the manager's input selection. The conflict
  // check reads the device's mark, so both must change together.
  device->SetSelected(is_select);
  SetSelectedState(kKindInput, impl, is_select);
  AVVIDEOMGR_LOG(avdm::kLogDetail, fn, "SelectExternalCapture. ret_code = %d.", 0);
  return AV_OK;
}

// Settles a finished operation according to the device type. Clearing the operating flag is what
// ends the operation, so every camera path has to reach that step, including the early return.
void AVVideoDeviceMgrImpl::OnOperationOfType(const std::string* type, AVDevice::DeviceOperation operation,
                                             int32_t result) {
  const char* fn = "OnDeviceOperation";
  if (!type) return;
  if (*type == kDeviceTypeCamera) {
    // The time point is stamped for every finished select, before the result is examined, so a
    // failed open is stamped as well.
    if (operation == AVDevice::DEVICE_OPERATION_SELECT) {
      AVTimePathStamp(kAVTimePathSendFirstCameraVideoPkg, avdm::kPointCameraOpened);
    }
    // Without a video logic there is no room state to correct, so the flag is cleared, the
    // operation callback is skipped and the selection is left alone.
    if (!GetRoomVideoLogic(context_)) {
      AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "******ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
      is_camera_device_operating_ = false;
      AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "******is_camera_device_operating_ == false");
      SkipOperationCallback();
      return;
    }
    // Only AV_ERR_FAILED leads to the rollback; other error codes just end the operation.
    if (result == AV_ERR_FAILED) {
      AVRoomMultiImpl* room = context_ ? context_->GetRoomMulti() : nullptr;
      // A missing room is treated as a failed state change. The outcome only decides which line is
      // logged, the camera is unselected either way.
      const int32_t change = room ? room->ChangeAVState(1) : AV_ERR_ROOM_NOT_EXIST;
      // The camera that failed to open is shown unselected again.
      AVDevice** cameras = nullptr;
      const int32_t count = GetDeviceByType(kDeviceTypeCamera, &cameras);
      for (int32_t i = 0; i < count; ++i) {
        // Only the camera of the current operation is touched. With two cameras and a failure on
        // the second, the first is passed over and keeps its mark.
        if (cameras[i]->GetId() != CurrentOperationDeviceId()) continue;
        cameras[i]->SetSelected(false);
        SetSelectedState(kKindInput, FindById(cameras[i]->GetId()), false);
      }
      delete[] cameras;
      if (change == AV_OK) {
        AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "ERROR. ChangeAVState OK. request_change_ret_code = %d.", 0);
      } else {
        AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "ERROR. ChangeAVState failed. request_change_ret_code = %d.",
                       static_cast<int>(change));
      }
    }
    is_camera_device_operating_ = false;
    AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "******is_camera_device_operating_ == false");
  } else if (*type == kDeviceTypeRemoteVideo) {
    is_remote_video_device_operating_ = false;
    AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "******is_remote_video_device_operating_ == false");
  } else if (*type == kDeviceTypeRemoteScreenVideo) {
    is_remote_screen_video_device_operating_ = false;
    AVVIDEOMGR_LOG(avdm::kLogTrace, fn, "******is_remote_screen_video_device_operating_ == false");
  }
}

// Starts enumeration through the callback object, whose hook leads to OnEnumVideoDeviceCallback.
void AVVideoDeviceMgrImpl::OnInitEnumerationPosted() { enum_callback_->OnEnumDeviceCallback(); }

void AVVideoDeviceMgrImpl::OnEnumVideoDeviceCallback() {
  // Off the main thread the whole method is posted there and nothing is done here, so the device
  // lists are filled on the main thread only.
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE("OnEnumVideoDeviceCallback"),
        HVXBase::Bind(&AVVideoDeviceMgrImpl::OnEnumVideoDeviceCallback, HVXBase::Unretained(this)));
    return;
  }
  AVVIDEOMGR_LOG(avdm::kLogDetail, "OnEnumVideoDeviceCallback", "OnEnumVideoDeviceCallback.");
  // Finding no camera does not stop the enumeration: the remote outputs and the external capture
  // are still added, and FinishEnumeration still runs last, once the lists are filled.
  EnumCameraDeviceForIOS();
  // AddDevice takes its own reference; the local one goes at the scope's end.
  CScopePtr<AVDeviceImpl> remote(
      new AVRemoteVideoDeviceImpl(context_, AVDevice::Info(kDeviceTypeRemoteVideo, "", "")));
  remote->device_index = 0;
  AddDevice(remote.get(), kListOutput);
  auto* external = new AVExternalCaptureImpl(
      context_, AVDevice::Info(kDeviceTypeExternalCapture, kDeviceTypeExternalCapture, kDeviceTypeExternalCapture));
  CScopePtr<AVDeviceImpl> external_held(external);
  // External frames enter the same encoding callback as camera frames, with the context as its
  // custom data.
  external->SetFrameDataCallback(&AVCameraDeviceImpl::SendFrameToEnc, context_);
  AddDevice(external_held.get(), kListInput);
  CScopePtr<AVDeviceImpl> screen(
      new AVRemoteScreenVideoDeviceImpl(context_, AVDevice::Info(kDeviceTypeRemoteScreenVideo, "", "")));
  screen->device_index = 0;
  AddDevice(screen.get(), kListOutput);
  FinishEnumeration();
}

void AVVideoDeviceMgrImpl::EnumCameraDeviceForIOS() {
  const char* fn = "EnumCameraDeviceForIOS";
  const int32_t real = static_cast<int32_t>(plat::CaptureDevice::videoDevices().size());
  AVVIDEOMGR_LOG(avdm::kLogDetail, fn, "real camera count = %d.", static_cast<int>(real));
  if (real == 0) {
    AVVIDEOMGR_LOG(avdm::kLogError, fn, "ERROR. EnumCamera failed. real camera count == 0.");
    return;
  }
  // At most two cameras are used because there are two camera ids: 1 real camera gives 1 device, 2
  // give 2, and 4 also give 2.
  const int32_t count = real >= 3 ? 2 : real;
  // Holds the new cameras in index order until the driver exists, so that each can be registered
  // under the index it was created with.
  std::vector<CScopePtr<AVCameraDeviceImpl>> made;
  for (int32_t i = 0; i < count; ++i) {
    const char* id = i == 0 ? kDeviceIdCamera0 : kDeviceIdCamera1;
    auto* camera = new AVCameraDeviceImpl(context_, AVDevice::Info(id, id, id));
    CScopePtr<AVCameraDeviceImpl> held(camera);
    camera->device_index = static_cast<uint32_t>(i);
    AddDevice(camera, kListInput);
    camera->SetPreviewCallback(nullptr, context_);
    camera->SetFrameDataCallback(&AVCameraDeviceImpl::SendFrameToEnc, context_);
    made.push_back(held);
  }
  AVCameraDeviceIOS* driver = AVCameraDeviceIOS::CreateInstance(context_);
  for (int32_t i = 0; i < count; ++i) driver->RegisterCamera(i, made[static_cast<size_t>(i)].get());
}

// Takes the camera device away from the shared capture object first and then stops the capture.
// Does nothing when no such object exists, and skips the stop when it has no capture.
void AVVideoDeviceMgrImpl::DetachCapture() {
  if (std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing()) {
    shared->setCameraDevice(nullptr);
    if (std::shared_ptr<VideoCapture> capture = shared->videoCapture()) capture->stopCapture();
  }
}

// The capture is detached and stopped before the driver instance is destroyed.
void AVVideoDeviceMgrImpl::Teardown() {
  DetachCapture();
  AVCameraDeviceIOS::DestroyInstance();
}

#undef AVVIDEOMGR_LOG

}  // namespace corvane::av
