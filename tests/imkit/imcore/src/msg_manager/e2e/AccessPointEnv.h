// The environment of the message manager's end-to-end tests: SSO requests
// travel, framed and unencrypted, over one TCP connection to the loopback
// access point and wait (bounded) for their reply on the calling thread;
// pushes that arrive are kept for the test to take. Threads, main-thread
// work, uploads and login statuses go to the test environment.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "imkit/imcore/src/IEnv.h"
#include "tests/imkit/imcore/src/TestEnv.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace imcore::testing {

// A push as the client received it: command and body behind its prefix.
struct ReceivedPush {
  std::string command;
  std::string body;
};

class AccessPointEnv final : public IEnv {
 public:
  AccessPointEnv(TestEnv& base, uint16_t port, std::string account);

  bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                   const std::string& body, EnvRequestClosure* closure) override;
  int SSORequest(const std::string& identifier, const std::string& command,
                 const std::string& body, EnvRequestClosure* closure, uint32_t timeout) override;
  bool StartThread(Closure<ThreadEntry>* entry) override;
  bool RunOnMainThread(Closure<RunClosure>* closure) override;
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override;
  void SetLoginStatus(const std::string& identifier, int status) override;

  bool connected() const { return socket_ != nullptr; }
  // The next push (waiting a bounded time for it).
  std::optional<ReceivedPush> NextPush();
  // Sends a request that expects no answer (a push acknowledgement).
  bool SendOneWay(const std::string& command, const std::string& body);

 private:
  // Reads frames until the reply of `sequence`; keeps pushes on the way.
  std::optional<ssotest::Response> ReadReply(uint32_t sequence);
  bool Send(const std::string& command, const std::string& body, uint32_t sequence);

  TestEnv& base_;
  std::string account_;
  std::mutex mutex_;
  std::unique_ptr<ssotest::Socket> socket_;
  uint32_t nextSequence_ = 1;
  std::deque<ReceivedPush> pushes_;
};

}  // namespace imcore::testing
