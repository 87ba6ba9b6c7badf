// HVXContext: the AV kit's context as the application sees it: made with
// CreateContext from an HVXContextConfig, started, used to enter and leave
// one room (the room delegate hears the outcomes), stopped and destroyed.
// Main thread only; completions and delegate calls arrive there.
//
// HVXContextImpl holds the native context (corvane::av::AVContextIOS) and
// the room bridge (AVBasicRoomDeletateImp) through which the native room
// events reach it. The controls exist from a completed start until the stop
// completes; the bridge and the public room from an accepted enterRoom to
// the failed enter or the exit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avkit/client/AVRoomMulti.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXMultiParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

namespace corvane::av {
class AVContextIOS;
}

// What a context is made with: the service's application id (decimal
// text), the outside account system's application id, the signed-in
// user's identifier and the account type.
struct HVXContextConfig {
  std::string sdk_app_id;
  std::string app_id_at3rd;
  std::string identifier;
  std::string account_type;
};

// What the application hears of its room; every method is optional.
class HVXRoomDelegate {
 public:
  virtual ~HVXRoomDelegate() = default;
  virtual void OnEnterRoomComplete(int /*result*/) {}
  virtual void OnExitRoomComplete(int /*result*/) {}
  virtual void OnEndpointsUpdateInfo(int /*eventId*/,
                                     const std::vector<std::shared_ptr<HVXEndpointImpl>>& /*endpoints*/) {}
  virtual void OnPrivilegeDiffNotify(int /*privilege*/) {}
  virtual void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& /*identifiers*/) {}
};

class HVXContext {
 public:
  using CompleteBlock = std::function<void(int result)>;

  virtual ~HVXContext() = default;

  static std::shared_ptr<HVXContext> CreateContext(const HVXContextConfig& config);
  // Destroys the context's native context; a missing context does nothing.
  static void DestroyContext(const std::shared_ptr<HVXContext>& context);
  // The kit's version text.
  static std::string getVersion();

  virtual int startContext(CompleteBlock block) = 0;
  virtual int stopContext(CompleteBlock block) = 0;
  virtual int enterRoom(const std::shared_ptr<HVXRoomParam>& param, const std::shared_ptr<HVXRoomDelegate>& delegate) = 0;
  virtual int exitRoom() = 0;
  virtual int terminateRoom() = 0;

  const HVXContextConfig& Config() const { return config_; }
  std::shared_ptr<HVXMultiRoomimpl> room() const { return room_; }
  std::shared_ptr<HVXAudioCtrl> audioCtrl() const { return audioCtrl_; }
  // None until a start has completed.
  std::shared_ptr<HVXVideoCtrl> videoCtrl() const { return videoCtrl_; }
  virtual corvane::av::AVContextIOS* nativeContext() const = 0;
  int version() const { return 120; }

 protected:
  HVXContextConfig config_;
  std::shared_ptr<HVXMultiRoomimpl> room_;
  std::shared_ptr<HVXAudioCtrl> audioCtrl_;
  std::shared_ptr<HVXVideoCtrl> videoCtrl_;
};

class HVXContextImpl;

// The native room's events, turned into calls on the public context (none
// once detached).
class AVBasicRoomDeletateImp : public corvane::av::AVRoomMulti::Delegate {
 public:
  explicit AVBasicRoomDeletateImp(HVXContextImpl* target) : target_(target) {}
  void Detach() { target_ = nullptr; }
  void OnEnterRoomComplete(int32_t result) override;
  void OnExitRoomComplete(int32_t result) override;
  void OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId event, const std::vector<std::string>& identifiers) override;
  void OnPrivilegeDiffNotify(int32_t privilege) override;
  void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) override;

 private:
  HVXContextImpl* target_;
};

class HVXContextImpl : public HVXContext, public std::enable_shared_from_this<HVXContextImpl> {
 public:
  explicit HVXContextImpl(const HVXContextConfig& config);
  ~HVXContextImpl() override;
  HVXContextImpl(const HVXContextImpl&) = delete;
  HVXContextImpl& operator=(const HVXContextImpl&) = delete;

  int startContext(CompleteBlock block) override;
  int stopContext(CompleteBlock block) override;
  // 1004 without a delegate or for a parameter of another class, 1 without
  // a native context, 1003 while a room bridge exists; else the native
  // EnterRoom's code.
  int enterRoom(const std::shared_ptr<HVXRoomParam>& param, const std::shared_ptr<HVXRoomDelegate>& delegate) override;
  int exitRoom() override;
  int terminateRoom() override;
  corvane::av::AVContextIOS* nativeContext() const override { return native_; }
  // Destroys and forgets the native context.
  void DestroyNative();

  // The room bridge's calls (main thread).
  void OnEnterRoomComplete(int result);
  void OnExitRoomComplete(int result);
  void OnEndpointsUpdateInfo(int eventId, const std::vector<std::string>& identifiers);
  void OnPrivilegeDiffNotify(int privilege);
  void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers);

  // The application-state and reachability handlers while in a room.
  void OnNetStatChanged();
  void OnResignActive();
  void OnBecomeActive();
  void OnEnterBackground();
  void OnEnterForground();

  // The native network type of the device's network (TerminalInfo's
  // 1 Wi-Fi, 2 2G, 3 3G, 4 4G give 2, 4, 3, 5; anything else 0).
  static int getCurNetType();
  static int NetTypeOf(int terminal_type);

  bool HasBridge() const { return bridge_ != nullptr; }
  // The application's delegate as an accepted enterRoom keeps it.
  void SetRoomDelegateForTesting(std::shared_ptr<HVXRoomDelegate> delegate) { delegate_ = std::move(delegate); }

  // The native start's and stop's completions (main thread).
  void OnStartComplete(int result);
  void OnStopComplete(int result);

 private:
  void DeleteBridge();
  void StopObserving();

  corvane::av::AVContextIOS* native_ = nullptr;
  CompleteBlock start_block_;
  CompleteBlock stop_block_;
  // A native stop accepted and not yet completed: its completion lets the
  // native context go when the public context has gone first.
  bool native_stopping_ = false;
  AVBasicRoomDeletateImp* bridge_ = nullptr;
  std::shared_ptr<HVXRoomDelegate> delegate_;
  uint64_t reachability_observer_ = 0;
  bool observing_ = false;
  // Liveness for the delayed speaker and decode switches.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
