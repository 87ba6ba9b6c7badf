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
#include <string>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVContext.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/Config/AVLogConfig.h"
#include "avkit/client/HVXBind.h"
#include "avkit/client/IMChannel/IMChannel.h"

class CAVGSession;
class CAVMultiAppInfo;
class IAVMultiAppLogic;
template <class THost>
class CAVGSessionSink;

namespace corvane::av {

class AVAudioCtrlImpl;
class AVVideoCtrlImpl;
class AVAudioDeviceMgrImpl;
class AVVideoDeviceMgrImpl;
class CAVGSessionSinkMgr;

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
                      public AVLocalConfig::Delegate,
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

  // The control configuration's cache read and write (task thread).
  void OnReadComplete(AVLocalConfig* config) override;
  void OnReadError(AVLocalConfig* config, int32_t error) override;
  void OnWriteComplete(AVLocalConfig* config) override;
  void OnWriteError(AVLocalConfig* config, int32_t error) override;

  // The managers, made on first use while the context is started (a room
  // need not be entered).
  AVAudioDeviceMgrImpl* GetAudioDeviceMgrInternal();
  AVVideoDeviceMgrImpl* GetVideoDeviceMgrInternal();

  int32_t GetContextState() const { return context_state_; }
  int32_t GetRoomState() const { return room_state_; }
  const Config& GetConfig() const { return config_; }
  CAVMultiAppInfo* GetAppInfo() const { return app_info_; }
  CAVGSession* GetSession() const { return session_; }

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

 protected:
  int32_t context_state_ = CONTEXT_STATE_STOPPED;
  int32_t room_state_ = ROOM_STATE_NONE;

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

  AVRemoteConfig::UpdateCallbackDelegate<AVContextImpl>* update_delegate_;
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
};

}  // namespace corvane::av
