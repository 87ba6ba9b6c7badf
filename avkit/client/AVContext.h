// corvane::av::AVContext: the AV kit's central object as the public layer
// sees it: one per created context, started and stopped on the main
// thread, owning the room session, the controls, the device managers and
// the room. Operations return a result code of AVError.h at once;
// asynchronous work reports its final code once, on the main thread.
// AVContextImpl (AVContextImpl.h) implements it.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::av {

class AVRoom;
class AVAudioCtrl;
class AVVideoCtrl;
class AVDeviceMgr;

class AVContext {
 public:
  // What a context is made with (also copied into the control
  // configuration).
  struct Config {
    virtual ~Config() = default;
    uint32_t sdk_app_id = 0;
    std::string account_type;
    std::string app_id_at3rd;
    std::string identifier;
  };

  // Called once, on the main thread, with the start's result code and the
  // custom data given to StartContext.
  using StartCompleteCallback = void (*)(int32_t result, void* custom_data);
  // Called once, on the main thread, with the custom data given to
  // StopContext.
  using StopCompleteCallback = void (*)(void* custom_data);

  // The public network types that InitNetType takes.
  enum NetType : int32_t {
    kNetTypeWifi = 2,
    kNetType3G = 3,
    kNetType2G = 4,
    kNetType4G = 5,
  };

  virtual ~AVContext() = default;

  virtual int StartContext(StartCompleteCallback callback, void* custom_data) = 0;
  virtual int StopContext(StopCompleteCallback callback, void* custom_data) = 0;
  // Null unless the context is started (and, for the device managers, a
  // room is entered); the reason is logged.
  virtual AVRoom* GetRoom() = 0;
  virtual AVAudioCtrl* GetAudioCtrl() = 0;
  virtual AVDeviceMgr* GetAudioDeviceMgr() = 0;
  virtual AVVideoCtrl* GetVideoCtrl() = 0;
  virtual AVDeviceMgr* GetVideoDeviceMgr() = 0;
  // Hands the room layer's network type for `net_type` (a NetType; any
  // other value is "none") to the traffic statistics.
  virtual void InitNetType(int32_t net_type) = 0;
};

}  // namespace corvane::av
