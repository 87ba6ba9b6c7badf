// IEnv: the platform environment through which the IM core reaches
// everything outside itself (HTTP, the SSO transport, threads, the main
// thread, log upload). The IM public layer implements it; GuardEnv answers
// while none is installed.
//
// Contract the core relies on:
// - HttpRequest / SSORequest: with a closure, exactly one of OnSuccess or
//   OnError later (on any thread), then Release. SSO bodies are bare
//   protocol-message bytes; the environment adds the 4-byte big-endian
//   length (body + 4) on the way out and strips it from replies. A null SSO
//   closure sends without waiting for a reply.
// - StartThread: Run on a new thread of its own, then Release; Run returns
//   only when the worker it carries stops.
// - RunOnMainThread: Run later on the main thread, then Release; never
//   inside the call.
// - SetLoginStatus: called with status 1 once a user's core initialisation
//   has completed.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Closure.h"

namespace imcore {

class IEnv {
 public:
  virtual ~IEnv() = default;
  // method 1 is a POST with the body, anything else a GET.
  virtual bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                           const std::string& body, EnvRequestClosure* closure) = 0;
  virtual int SSORequest(const std::string& identifier, const std::string& command,
                         const std::string& body, EnvRequestClosure* closure,
                         uint32_t timeout) = 0;
  virtual bool StartThread(Closure<ThreadEntry>* entry) = 0;
  virtual bool RunOnMainThread(Closure<RunClosure>* closure) = 0;
  virtual bool UploadLogFile(const std::string& identifier, const std::string& file,
                             const std::string& tag) = 0;
  virtual void SetLoginStatus(const std::string& identifier, int status) = 0;
};

// The environment of a core that has none: every request fails at once,
// nothing is started or run.
class GuardEnv final : public IEnv {
 public:
  static GuardEnv& Instance();

  bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                   const std::string& body, EnvRequestClosure* closure) override;
  int SSORequest(const std::string& identifier, const std::string& command,
                 const std::string& body, EnvRequestClosure* closure, uint32_t timeout) override;
  bool StartThread(Closure<ThreadEntry>* entry) override;
  bool RunOnMainThread(Closure<RunClosure>* closure) override;
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override;
  void SetLoginStatus(const std::string& identifier, int status) override;
};

}  // namespace imcore
