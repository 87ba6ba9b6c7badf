/*
 * Runs the life of one native context behind the public one: it is created in the constructor,
 * started and stopped through plain function callbacks, used for one room at a time and deleted
 * through the main loop or directly. Completions carry a weak reference to the public context, and
 * room events arrive through the bridge, which is detached before it is deleted. The members
 * double as state: a set start block refuses a second start, a live bridge refuses a second
 * enterRoom. While in a room, application and network notices become codec switches and network
 * type updates.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"

#include <chrono>
#include <cstdlib>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"

namespace {

using HVXWeakContext = std::weak_ptr<HVXContextImpl>;

// Tasks posted with these delays are not cancelled; each checks alive_ when it runs.
constexpr auto kSpeakerDelay = std::chrono::milliseconds(500);
constexpr auto kDecodeDelay = std::chrono::seconds(1);
constexpr const char* kReachabilityNotification = "AKSDKPublicReachabilityChangedNotification";

// The native completions carry a weak reference to the public context; a
// context released meanwhile hears nothing.
void HVXStartDone(int32_t code, void* data) {
  // startContext allocated this reference and gave it away with the accepted start, so it is freed
  // here, before the call that may run application code.
  auto* weak = static_cast<HVXWeakContext*>(data);
  std::shared_ptr<HVXContextImpl> self = weak->lock();
  delete weak;
  if (self) self->OnStartComplete(code);
}

// A stop's completion: to the public context, or, when that was released
// meanwhile, the native context goes (after its own callback has returned).
struct HVXStopRelay {
  HVXWeakContext weak;
  // Carried beside the weak reference because the public context, which otherwise holds this
  // pointer, may be gone when the callback runs.
  corvane::av::AVContextIOS* native;
};

void HVXStopDone(void* data) {
  auto* relay = static_cast<HVXStopRelay*>(data);
  std::shared_ptr<HVXContextImpl> self = relay->weak.lock();
  corvane::av::AVContextIOS* native = relay->native;
  delete relay;
  if (self) {
    // The relay goes out only with an accepted stop, so this reports AV_OK; a refusal reaches
    // OnStopComplete from stopContext's own posted task.
    self->OnStopComplete(AV_OK);
    return;
  }
  plat::MainLoop::main().post([native] { delete native; });
}

// The stop a released public context started: the native context goes
// once it completes (after its own callback has returned).
void HVXOrphanStopDone(void* data) {
  // The custom data is the native context itself, as the destructor that asked for this stop
  // leaves no public context to look up.
  auto* native = static_cast<corvane::av::AVContextIOS*>(data);
  plat::MainLoop::main().post([native] { delete native; });
}

}  // namespace

// --- the factory -------------------------------------------------------------------

std::shared_ptr<HVXContext> HVXContext::CreateContext(const HVXContextConfig& config) {
  // A shared_ptr has to own the object: startContext, stopContext and enterRoom call
  // shared_from_this(), which throws std::bad_weak_ptr otherwise.
  return std::make_shared<HVXContextImpl>(config);
}

void HVXContext::DestroyContext(const std::shared_ptr<HVXContext>& context) {
  // The public object lives on without its native context; startContext and exitRoom then answer
  // AV_ERR_FAILED.
  if (auto impl = std::dynamic_pointer_cast<HVXContextImpl>(context)) impl->DestroyNative();
}

std::string HVXContext::getVersion() { return corvane::av::GetSDKVersionString(); }

// --- the bridge ---------------------------------------------------------------------

void AVBasicRoomDeletateImp::OnEnterRoomComplete(int32_t result) {
  // After a failed entry the target deletes this bridge inside the call, so no member may be
  // touched once it returns. The same holds for OnExitRoomComplete.
  if (target_) target_->OnEnterRoomComplete(result);
}
void AVBasicRoomDeletateImp::OnExitRoomComplete(int32_t result) {
  if (target_) target_->OnExitRoomComplete(result);
}
void AVBasicRoomDeletateImp::OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId event, const std::vector<std::string>& identifiers) {
  if (target_) target_->OnEndpointsUpdateInfo(static_cast<int>(event), identifiers);
}
void AVBasicRoomDeletateImp::OnPrivilegeDiffNotify(int32_t privilege) {
  if (target_) target_->OnPrivilegeDiffNotify(privilege);
}
void AVBasicRoomDeletateImp::OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) {
  if (target_) target_->OnSemiAutoRecvCameraVideo(identifiers);
}

// --- the context ----------------------------------------------------------------------

HVXContextImpl::HVXContextImpl(const HVXContextConfig& config) {
  config_ = config;
  corvane::av::AVContext::Config native;
  // strtoul stops at the first character that is no digit: "12ab" gives 12, and text without
  // leading digits gives 0.
  native.sdk_app_id = static_cast<uint32_t>(std::strtoul(config.sdk_app_id.c_str(), nullptr, 10));
  native.app_id_at3rd = config.app_id_at3rd;
  native.identifier = config.identifier;
  native.account_type = config.account_type;
  native_ = new corvane::av::AVContextIOS(native);
}

HVXContextImpl::~HVXContextImpl() {
  *alive_ = false;
  // The handlers captured a raw this, so they are removed while the object is still whole; the
  // flag cleared above does the same job for delayed tasks already queued.
  StopObserving();
  if (bridge_) DeleteBridge();
  if (!native_) return;
  // An accepted stop's completion finds no public context and lets the
  // native context go. A refused stop's posted completion does nothing
  // without its public context, so that native context goes from here.
  if (native_stopping_) return;
  corvane::av::AVContextIOS* native = native_;
  native_ = nullptr;
  // Passing the native context as its own callback data lets HVXOrphanStopDone delete it after an
  // accepted stop. A refused stop is taken to bring no callback, so the delete happens here.
  if (native->StopContext(&HVXOrphanStopDone, native) != AV_OK) delete native;
}

void HVXContextImpl::DestroyNative() {
  delete native_;
  native_ = nullptr;
}

// Without a native context, or while an earlier start is pending, only the return value tells and
// the block is not called. When the native start refuses, the caller gets the code at once and the
// block gets it again later from the main loop.
int HVXContextImpl::startContext(CompleteBlock block) {
  const std::string log_path = ZELManager::sharedInstance().getLogPath();
  if (!log_path.empty()) TwoSecondReport::GetInstance()->SetLogDir(log_path.c_str());
  if (!native_) return AV_ERR_FAILED;
  if (start_block_) return AV_ERR_EXCLUSIVE_OPERATION;
  // An empty function tests as false, so a block that does nothing takes its place; without it a
  // second start would pass the check above while the first is still pending.
  start_block_ = block ? std::move(block) : CompleteBlock([](int) {});
  auto* weak = new HVXWeakContext(shared_from_this());
  const int result = native_->StartContext(&HVXStartDone, weak);
  if (result == AV_OK) return AV_OK;
  // HVXStartDone frees the reference only after an accepted start, so a refusal frees it here and
  // posts the outcome with a new one.
  delete weak;
  HVXWeakContext later = shared_from_this();
  plat::MainLoop::main().post([later, result] {
    if (auto self = later.lock()) self->OnStartComplete(result);
  });
  return result;
}

void HVXContextImpl::OnStartComplete(int result) {
  // The controls are made before the block runs, so the block can already use audioCtrl() and
  // videoCtrl().
  audioCtrl_ = HVXAudioCtrlImpl::initWithContext(this);
  videoCtrl_ = HVXVideoCtrlImpl::initWithContext(this);
  // Emptied before the call, so that the block may call startContext again without being refused
  // as exclusive. The explicit null is needed because a moved-from std::function has an
  // unspecified state.
  CompleteBlock block = std::move(start_block_);
  start_block_ = nullptr;
  if (block) block(result);
}

int HVXContextImpl::stopContext(CompleteBlock block) {
  if (!block) return AV_ERR_FAILED;
  stop_block_ = std::move(block);
  int result = AV_ERR_FAILED;
  if (native_) {
    auto* relay = new HVXStopRelay{shared_from_this(), native_};
    result = native_->StopContext(&HVXStopDone, relay);
    if (result == AV_OK) {
      // From here the completion decides what becomes of the native context; the destructor sees
      // the flag and leaves the pointer alone.
      native_stopping_ = true;
      return AV_OK;
    }
    delete relay;
  }
  // Reached after a refusal and also without a native context: the code is returned and then given
  // to the block through OnStopComplete.
  HVXWeakContext later = shared_from_this();
  plat::MainLoop::main().post([later, result] {
    if (auto self = later.lock()) self->OnStopComplete(result);
  });
  return result;
}

void HVXContextImpl::OnStopComplete(int result) {
  native_stopping_ = false;
  CompleteBlock block = std::move(stop_block_);
  stop_block_ = nullptr;
  // Posted rather than called, so the application's block runs once the controls below have been
  // released.
  if (block) plat::MainLoop::main().post([block, result] { block(result); });
  videoCtrl_.reset();
  audioCtrl_.reset();
  // A native context in a room (or entering one) refuses its stop with
  // 1202 and is kept; otherwise it goes once its own callback has returned.
  if (result == AV_ERR_ROOM_NOT_EXITED || !native_) return;
  corvane::av::AVContextIOS* native = native_;
  // Forgotten now although the delete comes later, so calls made in between find no native context
  // instead of one about to go.
  native_ = nullptr;
  plat::MainLoop::main().post([native] { delete native; });
}

int HVXContextImpl::enterRoom(const std::shared_ptr<HVXRoomParam>& param,
                              const std::shared_ptr<HVXRoomDelegate>& delegate) {
  if (!delegate) return AV_ERR_INVALID_ARGUMENT;
  if (!native_) return AV_ERR_FAILED;
  // Set ahead of the bridge check, so even a call refused because a room exists refreshes the
  // network type.
  native_->InitNetType(getCurNetType());
  if (bridge_) return AV_ERR_HAS_IN_THE_STATE;
  // A null param fails this cast just as a param of another class does.
  auto multi = std::dynamic_pointer_cast<HVXMultiParam>(param);
  if (!multi) return AV_ERR_INVALID_ARGUMENT;
  corvane::av::AVContext::EnterRoomParam native_param;
  native_param.room_type = 2;
  native_param.relation_id = multi->roomID;
  native_param.auth_bits = multi->authBitMap;
  if (multi->authBuffer && !multi->authBuffer->empty()) native_param.auth_buffer = *multi->authBuffer;
  if (multi->controlRole) native_param.av_control_role = *multi->controlRole;
  native_param.audio_category = static_cast<uint32_t>(multi->audioCategory);
  native_param.auto_create_room = multi->autoCreateRoom;
  native_param.video_recv_mode = static_cast<uint32_t>(multi->videoRecvMode);
  // Bridge, room and delegate are in place before the native call, so an event raised during it
  // finds them. A refusal undoes all three, which keeps the next enterRoom from being turned away;
  // the delegate hears nothing and the return value alone tells.
  bridge_ = new AVBasicRoomDeletateImp(this);
  room_ = std::make_shared<HVXMultiRoomimpl>(shared_from_this());
  delegate_ = delegate;
  const int result = native_->EnterRoom(bridge_, &native_param);
  if (result != AV_OK) {
    DeleteBridge();
    room_.reset();
    delegate_.reset();
  }
  return result;
}

void HVXContextImpl::DeleteBridge() {
  // bridge_ is used unchecked here, so callers make sure it exists.
  bridge_->Detach();
  delete bridge_;
  bridge_ = nullptr;
}

void HVXContextImpl::OnEnterRoomComplete(int result) {
  // The local copy keeps the delegate alive after a failure clears the member. It is told last and
  // so finds the state already reset.
  std::shared_ptr<HVXRoomDelegate> delegate = delegate_;
  if (result != AV_OK) {
    if (bridge_) DeleteBridge();
    room_.reset();
    delegate_.reset();
  } else {
    std::weak_ptr<bool> alive = alive_;
    plat::MainLoop::main().postDelayed(kSpeakerDelay, [this, alive] {
      // The task holds a raw this, so the flag is tested before any member. The control may be
      // gone too, if a stop completed within the 500 ms.
      if (alive.expired() || !*alive.lock()) return;
      if (audioCtrl_) audioCtrl_->enableSpeaker(true);
    });
    // Observers are removed by exitRoom and the destructor, not by the exit event. A room that
    // ended another way leaves them registered, and the flag keeps the next entry from adding them
    // twice.
    if (!observing_) {
      observing_ = true;
      plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
      center.addObserver(this, kReachabilityNotification, [this](const plat::Notification&) { OnNetStatChanged(); });
      center.addObserver(this, plat::ui::kApplicationDidBecomeActiveNotification,
                         [this](const plat::Notification&) { OnBecomeActive(); });
      center.addObserver(this, plat::ui::kApplicationWillResignActiveNotification,
                         [this](const plat::Notification&) { OnResignActive(); });
      center.addObserver(this, plat::ui::kApplicationDidEnterBackgroundNotification,
                         [this](const plat::Notification&) { OnEnterBackground(); });
      center.addObserver(this, plat::ui::kApplicationWillEnterForegroundNotification,
                         [this](const plat::Notification&) { OnEnterForground(); });
      // A second source for the same handler as the reachability notification; if both fire, the
      // current type is merely set again.
      reachability_observer_ =
          plat::net::Reachability::sharedInstance().addObserver([this, alive](plat::net::NetworkStatus) {
            if (!alive.expired() && *alive.lock()) OnNetStatChanged();
          });
    }
  }
  if (delegate) delegate->OnEnterRoomComplete(result);
}

void HVXContextImpl::StopObserving() {
  if (!observing_) return;
  observing_ = false;
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  // This observer was registered under a returned number rather than under this, so it needs its
  // own removal.
  plat::net::Reachability::sharedInstance().removeObserver(reachability_observer_);
  reachability_observer_ = 0;
}

// Room, bridge and delegate stay until OnExitRoomComplete; an enterRoom made before that answers
// AV_ERR_HAS_IN_THE_STATE.
int HVXContextImpl::exitRoom() {
  StopObserving();
  return native_ ? native_->ExitRoom() : AV_ERR_FAILED;
}

int HVXContextImpl::terminateRoom() { return native_ ? native_->TerminalRoom() : AV_ERR_FAILED; }

void HVXContextImpl::OnExitRoomComplete(int result) {
  room_.reset();
  if (audioCtrl_) audioCtrl_->setAudioDataEventDelegate(nullptr);
  if (videoCtrl_) videoCtrl_->clearDelegates();
  if (bridge_) DeleteBridge();
  // Moved to a local and called last, when the bridge is already gone, so the delegate may enter
  // another room from inside this call.
  std::shared_ptr<HVXRoomDelegate> delegate = std::move(delegate_);
  delegate_.reset();
  if (delegate) delegate->OnExitRoomComplete(result);
}

void HVXContextImpl::OnEndpointsUpdateInfo(int eventId, const std::vector<std::string>& identifiers) {
  if (!delegate_) return;
  std::vector<std::shared_ptr<HVXEndpointImpl>> endpoints;
  // A handle gets only the context and an identifier; it finds the native endpoint itself when
  // asked. An empty list leads to no delegate call.
  for (const std::string& id : identifiers) {
    auto endpoint = std::make_shared<HVXEndpointImpl>(this);
    endpoint->setId(id);
    endpoints.push_back(std::move(endpoint));
  }
  if (!endpoints.empty()) delegate_->OnEndpointsUpdateInfo(eventId, endpoints);
}

void HVXContextImpl::OnPrivilegeDiffNotify(int privilege) {
  if (delegate_) delegate_->OnPrivilegeDiffNotify(privilege);
}

void HVXContextImpl::OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) {
  if (delegate_ && !identifiers.empty()) delegate_->OnSemiAutoRecvCameraVideo(identifiers);
}

void HVXContextImpl::OnNetStatChanged() {
  if (!native_) return;
  // enterRoom gave the type at entry; this passes on later changes, and does nothing when there is
  // no room.
  if (auto* room = native_->GetRoomMulti()) room->SetNetType(getCurNetType());
}

void HVXContextImpl::OnResignActive() {
  if (videoCtrl_) videoCtrl_->switchDecode(false);
}

// Decoding stops at once in OnResignActive but restarts only after kDecodeDelay, under the same
// liveness check as the speaker task.
void HVXContextImpl::OnBecomeActive() {
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(kDecodeDelay, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    if (videoCtrl_) videoCtrl_->switchDecode(true);
  });
}

// Encoding follows background and foreground while decoding follows active and inactive, so an
// application that is merely inactive stops decoding but goes on encoding.
void HVXContextImpl::OnEnterBackground() {
  if (videoCtrl_) videoCtrl_->switchEncode(false);
}

void HVXContextImpl::OnEnterForground() {
  if (videoCtrl_) videoCtrl_->switchEncode(true);
}

// The two numberings overlap without matching, so a value can't be passed through: 3 stays 3, but
// 2 becomes 4 and 4 becomes 5.
int HVXContextImpl::NetTypeOf(int terminal_type) {
  switch (terminal_type) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 3;
    case 4:
      return 5;
    default:
      return 0;
  }
}

int HVXContextImpl::getCurNetType() { return NetTypeOf(GetNetworkType()); }
