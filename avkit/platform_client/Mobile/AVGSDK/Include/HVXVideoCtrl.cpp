/*
 * Connects the application's video control to the native one: settings and external frames go
 * down, camera results and video frames come back up. Native callbacks carry the control's address
 * as custom data and look it up in a process-wide set of live controls, which the constructor and
 * destructor maintain under one lock. A frame for a live control is wrapped as a public frame and
 * given to the delegate stored for its kind. The delegates have a second lock, which is released
 * before a delegate is called.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

#include <cctype>
#include <set>
#include <utility>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/AVDeviceMgr.h"
#include "avkit/client/AVVideoCtrlImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"

namespace {

// The controls alive now: a native callback whose custom data is not among
// them (a control gone since it registered) is dropped.
std::recursive_mutex& HvxVideoLiveLock() {
  // Recursive because callbacks run with the lock held: a block or delegate that drops the last
  // reference to its control enters the destructor on the same thread, which takes this lock
  // again. With a plain mutex that would deadlock.
  static std::recursive_mutex lock;
  return lock;
}
// Hold HvxVideoLiveLock() for each access, and until the control found is no longer used.
std::set<const HVXVideoCtrlImpl*>& HvxVideoLive() {
  static std::set<const HVXVideoCtrlImpl*> live;
  return live;
}

// Runs `fn` on the control of `custom_data` while it lives (the lock keeps
// it from going meanwhile).
template <class F>
void HvxVideoWithLive(void* custom_data, F&& fn) {
  if (!custom_data) return;
  std::lock_guard<std::recursive_mutex> lock(HvxVideoLiveLock());
  // Until the set confirms the address it may belong to a destroyed control, so it is compared but
  // not dereferenced. The cast is valid because the registrations pass this from HVXVideoCtrlImpl
  // itself.
  auto* control = static_cast<HVXVideoCtrlImpl*>(custom_data);
  // The lock covers the whole call, and it is one lock for all controls: a slow delegate holds up
  // the callbacks of other controls and the creation or destruction of a control on another
  // thread.
  if (HvxVideoLive().count(control)) fn(control);
}

void HvxVideoOnEnable(bool is_enable, int32_t result, void* custom_data) {
  // The camera operation's own result is passed on, so that a camera that
  // fails to open is not reported as opened.
  HvxVideoWithLive(custom_data, [&](HVXVideoCtrlImpl* c) { c->OnEnableCamera(is_enable, result); });
}
void HvxVideoOnLocal(corvane::av::VideoFrame* frame, void* custom_data) {
  HvxVideoWithLive(custom_data, [&](HVXVideoCtrlImpl* c) { c->OnLoaclVideoData(frame); });
}
void HvxVideoOnLocalProcess(corvane::av::VideoFrame* frame, void* custom_data) {
  HvxVideoWithLive(custom_data, [&](HVXVideoCtrlImpl* c) { c->OnLocalProcess(frame); });
}
void HvxVideoOnRemote(corvane::av::VideoFrame* frame, void* custom_data) {
  HvxVideoWithLive(custom_data, [&](HVXVideoCtrlImpl* c) { c->OnRemoteVideoData(frame); });
}
void HvxVideoOnScreen(corvane::av::VideoFrame* frame, void* custom_data) {
  HvxVideoWithLive(custom_data, [&](HVXVideoCtrlImpl* c) { c->OnScreenVideoData(frame); });
}
void HvxVideoOnExternal(bool, int32_t, void*) {}

// The pixels are not copied: data points into the native frame's buffer, while the identifier and
// description are copies. A delegate that needs the picture after its call returns must copy the
// bytes itself, as keeping the shared frame does not keep the buffer.
std::shared_ptr<HVXVideoFrame> HvxVideoPublicFrame(const corvane::av::VideoFrame& frame) {
  auto out = std::make_shared<HVXVideoFrame>();
  out->data = frame.data;
  out->dataSize = frame.data_size;
  out->identifier = frame.identifier;
  out->frameDesc.width = static_cast<int>(frame.desc.width);
  out->frameDesc.height = static_cast<int>(frame.desc.height);
  out->frameDesc.color_format = frame.desc.color_format;
  out->frameDesc.srcType = frame.desc.src_type;
  out->frameDesc.rotate = frame.desc.rotate;
  return out;
}

// Gives -1, 0 or 1, ignoring case. When one text is the start of the other, the shorter is lower:
// "iPad" against "iPad1,1" gives -1.
int HvxVideoCaseCompare(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must go
    // through unsigned char first.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

// --- the base: no native control ---------------------------------------------

int HVXVideoCtrl::enableCamera(int64_t, bool, CompleteBlock) { return AV_ERR_ROOM_NOT_EXIST; }

// The answer of enableCamera is not passed on: the return value is AV_OK in each case and doesn't
// tell whether the camera was switched.
int HVXVideoCtrl::switchCamera(int64_t cameraId, CompleteBlock complete) {
  enableCamera(cameraId, true, std::move(complete));
  return AV_OK;
}

bool HVXVideoCtrl::isEnableBeauty() {
  const plat::Device& device = plat::Device::current();
  const std::string model = device.model();
  const std::string machine = device.machineIdentifier();
  const char* threshold = model == "iPhone" ? "iPhone4,1" : model == "iPad" ? "iPad1,1" : "iPod5,1";
  return HvxVideoCaseCompare(machine, threshold) >= 0;
}

// --- the control on the native one ---------------------------------------------

std::shared_ptr<HVXVideoCtrlImpl> HVXVideoCtrlImpl::initWithContext(HVXContextImpl* context) {
  return std::shared_ptr<HVXVideoCtrlImpl>(new HVXVideoCtrlImpl(context));
}

HVXVideoCtrlImpl::HVXVideoCtrlImpl(HVXContextImpl* context) {
  // The context is held weakly, so the control doesn't keep it alive; with a null context the
  // calls behave as without a native control.
  if (context) context_ = context->weak_from_this();
  std::lock_guard<std::recursive_mutex> lock(HvxVideoLiveLock());
  HvxVideoLive().insert(this);
}

// The body runs before the members are destroyed. Taking the lock waits for a callback running on
// another thread, and once the address is erased later callbacks for it are dropped, so none meets
// a half-destroyed control.
HVXVideoCtrlImpl::~HVXVideoCtrlImpl() {
  std::lock_guard<std::recursive_mutex> lock(HvxVideoLiveLock());
  HvxVideoLive().erase(this);
}

// Looked up for each call and null when the context, its native context or the native control is
// missing. The context is not held after the return, so don't store the pointer.
corvane::av::AVVideoCtrl* HVXVideoCtrlImpl::getNativeObj() const {
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  corvane::av::AVContextIOS* native = context ? context->nativeContext() : nullptr;
  return native ? native->GetVideoCtrl() : nullptr;
}

int HVXVideoCtrlImpl::enableCamera(int64_t cameraId, bool isEnable, CompleteBlock complete) {
  corvane::av::AVVideoCtrl* native = getNativeObj();
  if (!native) return AV_ERR_ROOM_NOT_EXIST;
  // An accepted call's block waits for the camera operation's result; a
  // refusal's block gets the code after the return, and a pending block of
  // an earlier accepted call is left in place.
  CompleteBlock previous = std::move(enableBlock_);
  // Stored before the native call, so that a result arriving before that call returns already
  // finds its block.
  enableBlock_ = std::move(complete);
  const int32_t result = native->EnableCamera(static_cast<int32_t>(cameraId), isEnable, &HvxVideoOnEnable, this);
  if (result == AV_OK) {
    // Recorded on acceptance, before the camera operation has reported its result, and also when
    // the call turns the camera off.
    currentCameraId_ = cameraId;
    return result;
  }
  // Example: block A is pending and a call with block B is refused. B is taken out and posted with
  // the code, and A goes back to wait for its own result.
  CompleteBlock refused = std::move(enableBlock_);
  enableBlock_ = std::move(previous);
  // The lambda holds copies of the block and the code but not this, so it can run after the
  // control is gone.
  plat::MainLoop::main().post([refused, result] {
    if (refused) refused(result);
  });
  plat::ConsoleLog::logf("enableCamera error, ret:%d", static_cast<int>(result));
  return result;
}

void HVXVideoCtrlImpl::OnEnableCamera(bool, int result) {
  // The block is moved out before it runs, so it is called once, and it may call enableCamera
  // again or release the control: no member is touched afterwards.
  CompleteBlock block = std::move(enableBlock_);
  enableBlock_ = nullptr;
  if (block) block(result);
}

std::string HVXVideoCtrlImpl::getQualityTips() {
  corvane::av::AVVideoCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log("AVVideoCtrl invalid");
    return "";
  }
  return native->GetQualityTips();
}

int HVXVideoCtrlImpl::fillExternalCaptureFrame(HVXVideoFrame* frame) {
  corvane::av::AVVideoCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log("AVVideoCtrl invalid");
    return AV_ERR_FAILED;
  }
  if (!frame) return AV_ERR_FAILED;
  // The context's own identifier is written into the caller's frame, not just into the native
  // copy. This comes before the size check, so a frame rejected there may already have been
  // changed.
  if (frame->identifier.empty()) {
    if (std::shared_ptr<HVXContextImpl> context = context_.lock()) frame->identifier = context->Config().identifier;
  }
  // Must come before the casts to unsigned below: a width of -1 would become 4294967295.
  if (frame->frameDesc.width <= 0 || frame->frameDesc.height <= 0) {
    plat::ConsoleLog::log("error! not video frame desc");
    return AV_ERR_FAILED;
  }
  corvane::av::VideoFrame internal;
  internal.identifier = frame->identifier;
  // The native frame shares the caller's pixel buffer, which must stay valid for the call. The
  // const_cast is there because the native field is not const.
  internal.data = const_cast<uint8_t*>(frame->data);
  internal.data_size = frame->dataSize;
  internal.desc.color_format = frame->frameDesc.color_format;
  internal.desc.height = static_cast<uint32_t>(frame->frameDesc.height);
  internal.desc.width = static_cast<uint32_t>(frame->frameDesc.width);
  internal.desc.src_type = frame->frameDesc.srcType;
  internal.desc.rotate = frame->frameDesc.rotate;
  return native->FillExternalCaptureFrame(&internal);
}

void HVXVideoCtrlImpl::setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate> delegate) {
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    localDelegate_ = delegate;
  }
  // Clearing the delegate leaves the native callbacks registered; their frames then find no
  // delegate and are dropped. Registration happens just when a delegate is set while a native
  // control exists, so a delegate set earlier is stored but has to be set again to get frames.
  if (!delegate) return;
  if (corvane::av::AVVideoCtrl* native = getNativeObj()) {
    // One delegate serves two native callbacks: preview frames reach OnLocalVideoPreview, frames
    // before processing reach OnLocalVideoPreProcess.
    native->SetLocalVideoPreviewCallback(&HvxVideoOnLocal, this);
    native->SetLocalVideoPreProcessCallback(&HvxVideoOnLocalProcess, this);
  }
}

void HVXVideoCtrlImpl::setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate> delegate) {
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    remoteDelegate_ = delegate;
  }
  if (!delegate) return;
  if (corvane::av::AVVideoCtrl* native = getNativeObj()) native->SetRemoteVideoPreviewCallback(&HvxVideoOnRemote, this);
}

void HVXVideoCtrlImpl::setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate> delegate) {
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    screenDelegate_ = delegate;
  }
  if (!delegate) return;
  if (corvane::av::AVVideoCtrl* native = getNativeObj())
    native->SetRemoteScreenVideoPreviewCallback(&HvxVideoOnScreen, this);
}

// The control shares ownership of its delegates, so this is also what releases them before the
// control goes. Native registrations stay as they are.
void HVXVideoCtrlImpl::clearDelegates() {
  HVXVideoCtrl::clearDelegates();
  std::lock_guard<std::mutex> lock(delegateLock_);
  localDelegate_.reset();
  remoteDelegate_.reset();
  screenDelegate_.reset();
}

void HVXVideoCtrlImpl::OnLoaclVideoData(corvane::av::VideoFrame* frame) {
  if (!frame) return;
  std::shared_ptr<HVXLocalVideoDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    // The copy keeps the delegate alive if it is replaced or cleared meanwhile. It is called after
    // delegateLock_ is released, so it may set or clear delegates from inside the call; this mutex
    // is not recursive.
    delegate = localDelegate_;
  }
  if (delegate) delegate->OnLocalVideoPreview(HvxVideoPublicFrame(*frame));
}

void HVXVideoCtrlImpl::OnLocalProcess(corvane::av::VideoFrame* frame) {
  if (!frame) return;
  std::shared_ptr<HVXLocalVideoDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    delegate = localDelegate_;
  }
  if (delegate) delegate->OnLocalVideoPreProcess(HvxVideoPublicFrame(*frame));
}

void HVXVideoCtrlImpl::OnRemoteVideoData(corvane::av::VideoFrame* frame) {
  if (!frame) return;
  std::shared_ptr<HVXRemoteVideoDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    delegate = remoteDelegate_;
  }
  if (delegate) delegate->OnVideoPreview(HvxVideoPublicFrame(*frame));
}

void HVXVideoCtrlImpl::OnScreenVideoData(corvane::av::VideoFrame* frame) {
  if (!frame) return;
  std::shared_ptr<HVXScreenVideoDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    delegate = screenDelegate_;
  }
  if (delegate) delegate->OnVideoPreview(HvxVideoPublicFrame(*frame));
}

void HVXVideoCtrlImpl::setIsEnableExternalCapture(bool enable) {
  // The flag records the request, not the outcome: it is set even without a native control and
  // stays set when the native call is refused.
  isEnableExternalCapture_ = enable;
  corvane::av::AVVideoCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log("native obj not valid");
    return;
  }
  const int32_t result = native->EnableExternalCapture(enable, &HvxVideoOnExternal, this);
  plat::ConsoleLog::log("setIsEnableExternalCapture:ret " + std::to_string(result));
}

namespace {
// Gives the first camera the device manager lists, or null when there is no manager, no camera, or
// the first entry is of another class. The pointer is borrowed, so the callers use it at once.
corvane::av::AVCameraDevice* HvxVideoFirstCamera(const std::weak_ptr<HVXContextImpl>& weak) {
  std::shared_ptr<HVXContextImpl> context = weak.lock();
  corvane::av::AVContextIOS* native = context ? context->nativeContext() : nullptr;
  corvane::av::AVDeviceMgr* mgr = native ? native->GetVideoDeviceMgr() : nullptr;
  if (!mgr) return nullptr;
  corvane::av::AVDevice** devices = nullptr;
  const int32_t count = mgr->GetDeviceByType(corvane::av::kDeviceTypeCamera, &devices);
  corvane::av::AVCameraDevice* camera =
      count > 0 && devices ? dynamic_cast<corvane::av::AVCameraDevice*>(devices[0]) : nullptr;
  // Frees just the array the manager handed over, not the devices in it; camera therefore stays
  // usable after this line.
  if (count > 0) delete[] devices;
  return camera;
}
}  // namespace

std::shared_ptr<plat::ui::Layer> HVXVideoCtrlImpl::getPreviewLayer() {
  corvane::av::AVCameraDevice* camera = HvxVideoFirstCamera(context_);
  return camera ? camera->GetPreviewLayer() : nullptr;
}

std::shared_ptr<plat::CaptureSession> HVXVideoCtrlImpl::getCaptureSession() {
  corvane::av::AVCameraDevice* camera = HvxVideoFirstCamera(context_);
  return camera ? camera->GetCaptureSession() : nullptr;
}

// Without a native control the value is dropped, not remembered for later.
void HVXVideoCtrlImpl::inputBeautyParam(float param) {
  if (corvane::av::AVVideoCtrl* native = getNativeObj()) native->InputBeautyParam(param);
}

void HVXVideoCtrlImpl::switchDecode(bool on) {
  // The base gets the setting even when there is no native control to pass it to; switchEncode
  // does the same.
  HVXVideoCtrl::switchDecode(on);
  if (corvane::av::AVVideoCtrl* native = getNativeObj()) native->SwitchDecode(on);
}

void HVXVideoCtrlImpl::switchEncode(bool on) {
  HVXVideoCtrl::switchEncode(on);
  if (corvane::av::AVVideoCtrl* native = getNativeObj()) native->SwitchEncode(on);
}

// False also means that there is no native control, not just that another camera is in use.
bool HVXVideoCtrlImpl::isFrontcamera() {
  corvane::av::AVVideoCtrl* native = getNativeObj();
  return native && native->IsFrontCamera();
}
