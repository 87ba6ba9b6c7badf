// YorStatusAdapter: status registration and heartbeat of bound accounts.
// It builds the registration body, decodes its reply, completes the bind
// and runs the heartbeat timer, which sends "im_open_status.stat_hello"
// for every bound account every `hellointerval` seconds on
// "drxsafethread" (the platform clock drives it). Owned by the proxy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "imkit/YORSDK/YorProtocols.h"
#include "platform/TimerSchedule.h"

class YorSDKProxy;

class YorStatusAdapter : public YorReqCallbackProtocol {
 public:
  static constexpr int32_t kInitialHelloInterval = 270;
  static constexpr int32_t kOpRegister = 1;
  static constexpr int32_t kOpUnregister = 0;
  static constexpr int32_t kStatusOnline = 11;
  static constexpr int32_t kStatusOffline = 21;

  explicit YorStatusAdapter(YorSDKProxy& proxy);
  ~YorStatusAdapter() override;

  // The registration message (without its length frame).
  static std::string pack(uint64_t tinyId, const std::string& guid, int32_t cmd, int32_t status);
  // The hello message (without its length frame).
  static std::string packHello(const std::string& guid);
  // The result code of a framed registration reply; 5 when the frame's
  // length does not match.
  int32_t unpack(const std::string& body);
  // [N BE][message], N = 4 + the message's length.
  static std::string frame(const std::string& message);
  // The message inside a frame whose length matches; none otherwise (the
  // mismatch is logged).
  static bool unframe(YorSDKProxy& proxy, const std::string& body, std::string* message);

  void onInnerReqSucc(const std::string& uin, const std::string& body);
  void onInnerReqFail(const std::string& uin, int32_t reason);

  void checkStatHB();
  void startStatHB();
  // Takes a new hello interval and restarts the heartbeat with it in one
  // step, so whoever reads the new interval finds the new period running.
  void restartStatHB(int32_t seconds);
  void stopStatHB();

  int32_t hellointerval() const;
  void setHellointerval(int32_t seconds);
  int32_t isOnline() const;
  void setIsOnline(int32_t online);
  bool isHeartbeatRunning() const;

 private:
  YorSDKProxy& proxy_;
  mutable std::mutex mutex_;
  int32_t hellointerval_ = kInitialHelloInterval;
  int32_t isOnline_ = 0;
  plat::TimerId hbchecker_ = 0;
};
