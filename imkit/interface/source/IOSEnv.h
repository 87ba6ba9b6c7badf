// IOSEnv: the public layer's implementation of the IM core's platform
// environment. It sends the core's SSO requests to the transport (framed
// with their 4-byte length, checked for a signed-in identifier, each
// completion delivered at most once and dropped when its user is gone),
// its HTTP requests over the platform's HTTP client, starts the core's
// worker threads, runs closures on the main thread and passes log uploads
// and login statuses to the manager. Requests, uploads and statuses leave
// through the serial "IMCoreImpl" queue in the order the core made them.
// One process-wide instance.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "imkit/imcore/src/IEnv.h"

namespace plat {
class WorkQueue;
}

namespace zel {
inline constexpr const char* kIMCoreImplQueue = "IMCoreImpl";
inline constexpr int32_t kErrNoNetwork = 6012;
inline constexpr const char* kTextNoNetwork = "no network when send pkg";
inline constexpr int32_t kErrNeedLogin = 6013;
inline constexpr const char* kTextNeedLogin = "need login first";
inline constexpr int32_t kErrHttp = 6010;
// A reply too short for its own length prefix.
inline constexpr int32_t kErrShortReply = 6001;
inline constexpr const char* kTextShortReply = "parse response package fail";
// A request body longer than its 32-bit length prefix can count.
inline constexpr const char* kTextBodyTooLarge = "request body too large";
inline constexpr double kHttpTimeoutSeconds = 30;
}  // namespace zel

class IOSEnv final : public imcore::IEnv {
 public:
  static IOSEnv& instance();

  bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                   const std::string& body, imcore::EnvRequestClosure* closure) override;
  int SSORequest(const std::string& identifier, const std::string& command,
                 const std::string& body, imcore::EnvRequestClosure* closure,
                 uint32_t timeout) override;
  bool StartThread(imcore::Closure<imcore::ThreadEntry>* entry) override;
  bool RunOnMainThread(imcore::Closure<imcore::RunClosure>* closure) override;
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override;
  void SetLoginStatus(const std::string& identifier, int status) override;

  // The serial queue on which requests leave.
  static plat::WorkQueue& queue();
  // Completions handed to the transport and not answered yet.
  size_t pendingCount() const;

 private:
  IOSEnv() = default;
  void sendOnQueue(const std::string& identifier, const std::string& command,
                   const std::string& body, imcore::EnvRequestClosure* closure, uint32_t timeout);
  // Removes the closure from the pending set; true when it was there.
  bool takePending(imcore::EnvRequestClosure* closure);

  mutable std::recursive_mutex mutex_;
  std::set<imcore::EnvRequestClosure*> pending_;
};
