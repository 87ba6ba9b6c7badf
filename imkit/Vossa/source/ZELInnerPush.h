// ZELInnerPush: registers the kit's push listener for "im_open_push.msg_push"
// and its status-registration listener with the transport at start-up, and
// holds the three status blocks behind the latter: a re-registration success
// syncs again, a forced offline and a re-registration failure sign the
// account out locally and then tell the application.
//
// ZELInnerIMAVPushListener (IM part on) hands pushes to the core and passes
// the audio/video signalling messages (type 734) the core leaves unhandled
// to the video bridge; ZELInnerAVPushListener (IM part off) acknowledges
// pushes itself, passes type 734 to the video bridge and starts the log
// uploads the service asks for. Both run on the transport's delivery
// thread.
//
// ZELInnerYorLogListenerProtocol: the transport's log lines, written through
// the shared manager's log:tag:msg:.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imkit/YORSDK/YorProtocols.h"

namespace zel {
inline constexpr uint32_t kPushNoAck = 1;
}  // namespace zel

class ZELInnerPush {
 public:
  static ZELInnerPush& sharedInstance();
  void InitPushConfig();

  // The status blocks (main thread).
  static void onRegSucc(const std::string& identifier);
  static void onForceOffline(const std::string& identifier);
  static void onRegFail(const std::string& identifier, int32_t code, const std::string& err);

 private:
  ZELInnerPush() = default;
};

class ZELInnerIMAVPushListener : public YorPushListenerProtocol {
 public:
  void onPushSucc(const std::string& body, const std::string& cmd,
                  const std::optional<std::string>& identifier) override;
  void onPushFail(int32_t reason) override;
};

class ZELInnerAVPushListener : public YorPushListenerProtocol {
 public:
  void onPushSucc(const std::string& body, const std::string& cmd,
                  const std::optional<std::string>& identifier) override;
  void onPushFail(int32_t reason) override;
  // The push request without its length prefix: a log-upload request (sub
  // type 34) uploads the files it names.
  void checkUploadLogFileMsg(const std::string& request, const std::string& identifier);
};

class ZELInnerYorLogListenerProtocol : public YorLogListenerProtocol {
 public:
  void log(int32_t type, const std::string& tag, const std::string& msg) override;
};
