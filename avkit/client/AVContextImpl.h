// corvane::av::AVContextImpl: the AV kit's central object, one per created
// context. It owns the room session, the audio and video controls, the
// device managers, the room, the control configuration, the application
// commands and the app info, and runs the life cycle the public context
// drives: construct, start, (enter and leave rooms), stop, destroy.
//
// Main thread: every public entry runs there (StartContext fixes the main
// thread: it must be called on it). Completions reach the main thread as
// bound callbacks (HVXBind.h) and always on a later turn than the call that
// caused them. The control configuration's read and write ends arrive on
// its task thread and only log, stamp and start the update.
//
// States: context_state_ 0 stopped, 1 starting, 2 started, 3 stopping;
// room_state_ 0 none, 1 entering, 2 entered, 3 exiting. A start completes
// once the IM channel's initialisation has succeeded and an update of the
// control configuration has ended (with success or not).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVContext.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/Config/AVLogConfig.h"
#include "avkit/client/HVXBind.h"
#include "avkit/client/IMChannel/IMChannel.h"

class CAVGSession;
class CAVMultiAppInfo;
struct AudioSpeciLimit;
struct tagAVGUDTLimits;
struct tagCustomVideoCodecParam;
class IAVMultiAppLogic;
template <class THost>
class CAVGSessionSink;
template <class THost>
class CAVGQualityStatisticsReporter;
class ICoreRoomLogic;
class tag_bi_buf;
namespace AVMulti::App {
template <class THost>
class CEnterRoomCallback;
struct tagRoomServerEntry;
}  // namespace AVMulti::App
namespace Sc0x11B_0x11C {
struct tagAudioControl;
struct tagVideoControl;
}  // namespace Sc0x11B_0x11C

namespace corvane::av {

class AVAudioCtrlImpl;
class AVVideoCtrlImpl;
class AVAudioDeviceMgrImpl;
class AVVideoDeviceMgrImpl;
class CAVGSessionSinkMgr;
struct ExternalCaptureAbility;

inline constexpr int32_t CONTEXT_STATE_STOPPED = 0;
inline constexpr int32_t CONTEXT_STATE_STARTING = 1;
inline constexpr int32_t CONTEXT_STATE_STARTED = 2;
inline constexpr int32_t CONTEXT_STATE_STOPPING = 3;

inline constexpr int32_t ROOM_STATE_NONE = 0;
inline constexpr int32_t ROOM_STATE_ENTERING = 1;
inline constexpr int32_t ROOM_STATE_ENTERED = 2;
inline constexpr int32_t ROOM_STATE_EXITING = 3;

class AVContextImpl : public AVContext,
                      public AVRoomMulti::Delegate,
                      public HVXBase::BindTarget {
 public:
  explicit AVContextImpl(const Config& config);
  ~AVContextImpl() override;

  int StartContext(StartCompleteCallback callback, void* custom_data) override;
  int StopContext(StopCompleteCallback callback, void* custom_data) override;
  AVRoom* GetRoom() override;
  AVAudioCtrl* GetAudioCtrl() override;
  AVDeviceMgr* GetAudioDeviceMgr() override;
  AVVideoCtrl* GetVideoCtrl() override;
  AVDeviceMgr* GetVideoDeviceMgr() override;
  void InitNetType(int32_t net_type) override;

  // Entering and leaving the one room (main thread). EnterRoom: 1007 off
  // the main thread, 1004 without a delegate or parameters or for room type
  // 1, 1101 unless started, 1002 exiting, 1003 entered, 1001 entering;
  // else 0 and the delegate's OnEnterRoomComplete hears the outcome once
  // (an error on a later turn). ExitRoom: 1007, 1101, then 1001 exiting,
  // 1002 entering, 1003 with no room; else 0 and OnExitRoomComplete hears
  // the outcome once, on a later turn. TerminalRoom asks the room to leave
  // before it returns.
  int EnterRoom(AVRoomMulti::Delegate* delegate, const EnterRoomParam* param);
  int ExitRoom();
  int TerminalRoom();
  // Replaces the control role and prepares the encoding parameters again.
  void SetAVControlRole(const std::string& role);

  // The room object's reports (AVRoomMulti::Delegate).
  void OnEnterRoomComplete(int32_t result) override;
  void OnExitRoomComplete(int32_t result) override;
  void OnEndpointsUpdateInfo(AVRoom::EndpointEventId event, const std::vector<std::string>& identifiers) override;
  void OnPrivilegeDiffNotify(int32_t privilege) override;
  void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) override;

  CAVGSessionSinkMgr* GetSessionSinkMgr() const { return session_sink_mgr_; }
  AVRoomMultiImpl* GetRoomMulti() const { return av_room_multi_; }
  const RoomInfoInternal& GetRoomInfoInternal() const { return room_info_; }
  const InfoForEnterRoom& GetInfoForEnterRoom() const { return info_for_enter_room_; }
  // The audio control writes its high-quality wish here before a room.
  InfoForEnterRoom& MutableInfoForEnterRoom() { return info_for_enter_room_; }
  AVAudioDeviceMgrImpl* ExistingAudioDeviceMgr() const { return audio_device_mgr_; }
  AVVideoDeviceMgrImpl* ExistingVideoDeviceMgr() const { return video_device_mgr_; }

  // The audio category of the control configuration's "au_scheme" for
  // `role` (its entry, else the default entry; -1 and a missing value 0).
  static uint32_t AudioCategoryOf(const AVConfigValue& tree, const std::string& role);
  // The preset index of a capture width (192 ... 1280 give 0 to 5), -1 for
  // any other.
  static int32_t PresetOfWidth(int32_t width);
  // Reads the enter-room command's answer into `info` (the servers, in
  // order, and the key): 0 when it names servers, else the code the enter
  // ends with (1005 for the IM channel's time-out, the mapped server code;
  // 10001 for an answer that grants the room but names none).
  static int32_t ReadEnterReply(uint32_t code, const tag_bi_buf* key, uint8_t count,
                                const AVMulti::App::tagRoomServerEntry* servers, InfoForEnterRoom* info);
  // The context's handlers of the session's device and QoS events.
  void OnAudioDeviceStart(const char* device_id, int32_t result);
  void OnAudioDeviceStop(const char* device_id, int32_t result);
  void OnAudioDeviceOperation(int32_t operation, std::string device_id, int32_t result);
  void OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio,
                     const Sc0x11B_0x11C::tagVideoControl* video);
  void OnRecvQosPushInternal(uint32_t width, uint32_t second, uint32_t fps);
  // The quality statistics' report, sent over the IM channel.
  void OnQualityReport(const unsigned char* data, uint32_t length);

  // The control configuration's cache read and write (task thread),
  // through cache_delegate_.
  void OnCacheRead(bool ok);
  void OnCacheWritten(bool ok);

  // The managers, made on first use while the context is started (a room
  // need not be entered).
  AVAudioDeviceMgrImpl* GetAudioDeviceMgrInternal();
  AVVideoDeviceMgrImpl* GetVideoDeviceMgrInternal();

  int32_t GetContextState() const { return context_state_; }
  int32_t GetRoomState() const { return room_state_.load(); }
  // The room marks itself leaving when the server ends it.
  void SetRoomState(int32_t state) { room_state_ = state; }
  const Config& GetConfig() const { return config_; }
  CAVMultiAppInfo* GetAppInfo() const { return app_info_; }
  // The application's external capture ability, kept as one copy (the
  // video control's SetExternalCapAbility).
  const std::shared_ptr<ExternalCaptureAbility>& GetExternalCapAbility() const { return external_cap_ability_; }
  void SetExternalCapAbility(std::shared_ptr<ExternalCaptureAbility> ability) {
    external_cap_ability_ = std::move(ability);
  }
  CAVGSession* GetSession() const { return session_; }
  // The application commands' logic, with a reference for the caller; null
  // without one.
  IAVMultiAppLogic* GetAppLogic() const;
  // Tests put their own app logic (null: none) and context state in place.
  void SetAppLogicForTesting(IAVMultiAppLogic* app_logic);
  void SetContextStateForTesting(int32_t state) { context_state_ = state; }
  // A room object of the test's (not owned while set: set null before the
  // context goes).
  void SetRoomMultiForTesting(AVRoomMultiImpl* room) { av_room_multi_ = room; }

  // The room layer's network type of a public one (AVContext::NetType).
  static int32_t RoomNetTypeOf(int32_t net_type);

  // Fills `buffer` with the documents folder followed by "/" and sets
  // `*length` to its size, without a terminating zero; when `*length` is
  // smaller than the text nothing is written and it stays as it was. The
  // text is built once for the process.
  static void GetWorkingDirectory(char* buffer, uint32_t* length);

  // The hops to the main thread (posted from elsewhere, or to a later turn).
  void OnStartContextComplete(int32_t code);
  void OnStopContextComplete();

  // The encoding parameters for the room (main thread; called right before
  // the enter-room request and after a new control role is stored): the
  // control configuration's sections for the current control role (all
  // three from the default entry when the role is empty or lacks one of
  // them) become the audio logic's limits, the video logic's codec
  // parameters and, while a room object exists, the session's reliable-UDP
  // limits (none when the configuration has no net section). A logic the
  // session has not made gets nothing. Waits for the configuration's task
  // thread to copy the tree.
  void PrepareEncParam();

  // The steps of PrepareEncParam over a copied tree.
  struct EncSections {
    AVConfigValue audio;
    AVConfigValue video;
    AVConfigValue net;
  };
  static EncSections ChooseEncSections(const AVConfigValue& tree, const std::string& role);
  // Each fills its record from its section (fields not given: 0 for audio,
  // -1 for video); false, and the record untouched, when the section is no
  // map. The reliable-UDP limits: false means "no limits" (the null record).
  static bool ReadAudParam(const AVConfigValue& audio, AudioSpeciLimit* out);
  static bool ReadVideoParam(const AVConfigValue& video, tagCustomVideoCodecParam* out);
  static bool ReadUDTParam(const AVConfigValue& net, tagAVGUDTLimits* out);
  // Gives the records to the session's audio and video logic when they
  // exist and, with `has_room`, to the session's transport.
  static void HandOverEncParams(const EncSections& sections, CAVGSession* session, bool has_room);

 protected:
  int32_t context_state_ = CONTEXT_STATE_STOPPED;
  // Changed on the main thread; the camera's capture thread reads it.
  std::atomic<int32_t> room_state_{ROOM_STATE_NONE};
  // The AV control role of the room being entered or entered (empty when
  // the application gave none).
  std::string av_control_role_;

 private:
  // The IM channel's initialisation has ended (main thread).
  void OnChannelInitComplete(int32_t code, const std::string& text);
  // The configuration request's answer (main thread); a failure is ignored.
  void OnConfigRequestSuccess(int32_t request_id, const CBIBuffer& body);
  // The control configuration's update has ended (main thread).
  void OnConfigUpdateComplete(int32_t code);
  // Describes the device to the configuration protocol and sends its
  // request over the IM channel.
  void SendConfigRequest();

  // The steps of entering and leaving.
  void AppEnterRoomCompelete(uint32_t code, tag_bi_buf* key, uint8_t count, AVMulti::App::tagRoomServerEntry* servers);
  void OnApplyEnterRoomCallbackInternal();
  void OnInitAudioDeviceCallback(int32_t code);
  void OnInitVideoDeviceCallback(int32_t code);
  void RequestToEnterRoom();
  void OnEnterRoomCompleteInternal(int32_t code);
  void RequestToExitRoom(int32_t reason);
  void OnExitRoomCompleteInternal(int32_t code);
  void UninitForRoom();
  void UninitAudioDeviceMgr();
  void UninitVideoDeviceMgr();
  int ExitRoomCommon(bool at_once);
  // Posts `code` to the enter's completion on a later turn (an enter the
  // application commands refused).
  void FailEnterLater(int32_t code);
  // A device-enumeration callback that calls `method` while this context
  // lives.
  std::function<void(int32_t)> LiveCallback(void (AVContextImpl::*method)(int32_t));

  AVRemoteConfig::UpdateCallbackDelegate<AVContextImpl>* update_delegate_;
  std::unique_ptr<AVLocalConfig::DelegateFor<AVContextImpl>> cache_delegate_;
  AVAudioCtrlImpl* audio_ctrl_ = nullptr;
  AVVideoCtrlImpl* video_ctrl_ = nullptr;
  AVAudioDeviceMgrImpl* audio_device_mgr_ = nullptr;
  AVVideoDeviceMgrImpl* video_device_mgr_ = nullptr;
  Config config_;
  StartCompleteCallback start_callback_ = nullptr;
  void* start_custom_data_ = nullptr;
  StopCompleteCallback stop_callback_ = nullptr;
  void* stop_custom_data_ = nullptr;
  CAVGSession* session_ = nullptr;
  CAVGSessionSinkMgr* session_sink_mgr_;
  CAVGSessionSink<AVContextImpl>* session_sink_;
  CAVGQualityStatisticsReporter<AVContextImpl>* quality_reporter_;
  AVMulti::App::CEnterRoomCallback<AVContextImpl>* enter_room_callback_;
  AVRoomMulti::Delegate* room_delegate_ = nullptr;
  RoomInfoInternal room_info_;
  InfoForEnterRoom info_for_enter_room_;
  // The empty byte block the enter-room command carries.
  std::string enter_room_extra_;
  // The room object, between the room's creation and its release.
  AVRoomMultiImpl* av_room_multi_ = nullptr;
  AVLogConfig log_config_;
  AVControlConfig* control_config_ = nullptr;
  bool channel_ready_ = false;
  CAVMultiAppInfo* app_info_ = nullptr;
  IMChannelHelp channel_;
  InitCallbackImpl<AVContextImpl>* channel_init_callback_;
  MultiVideoCsCmdCallbackImpl<AVContextImpl>* config_request_callback_;
  CRefPtrHolder<CScopePtr<IAVMultiAppLogic>, IAVMultiAppLogic*>* app_logic_holder_;
  // Set first thing in the destructor: the control configuration's task
  // thread starts no update for a context that goes.
  std::atomic<bool> destroying_{false};
  std::shared_ptr<ExternalCaptureAbility> external_cap_ability_;
};

}  // namespace corvane::av
