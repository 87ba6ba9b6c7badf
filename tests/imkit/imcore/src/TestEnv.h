// The environment of the core's tests: a thread of its own per StartThread,
// main-thread work posted to the main loop that the test pumps, and SSO,
// HTTP, log-upload and login-status calls recorded for the test to answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "imkit/imcore/src/IEnv.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "platform/Clock.h"

namespace imcore::testing {

// Peers of the tests' conversations.
inline constexpr uint64_t kBobTinyId = 2002;
inline constexpr uint64_t kCarolTinyId = 3003;

// The transport's application id the tests configure the core with.
inline constexpr uint32_t kTransportAppId = 537048168;

// A share of a callback the test keeps itself (on its stack, outliving
// every call), for interfaces that take shares.
template <class T>
std::shared_ptr<T> Unowned(T& callback) {
  return std::shared_ptr<T>(std::shared_ptr<T>(), &callback);
}

// Real-time bound for waiting on work that other threads deliver.
inline constexpr std::chrono::seconds kWaitLimit{60};

// Polls done() until it holds (real time, bounded), for outcomes that
// nothing announces to the test: an access point's records, a log line.
inline bool PollUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The whole content of a file the test looks into; empty when it cannot be
// read.
std::string ReadFile(const std::string& path);

struct SsoCall {
  std::string identifier;
  std::string command;
  std::string body;
  EnvRequestClosure* closure = nullptr;
  uint32_t timeout = 0;
};

// Answers a recorded request as the SSO layer would: with the reply
// bytes, or with a failure; the closure is released either way.
inline void AnswerSsoCall(SsoCall& call, const std::string& bytes) {
  call.closure->OnSuccess(bytes);
  call.closure->Release();
}
inline void FailSsoCall(SsoCall& call, int code, const std::string& text) {
  call.closure->OnError(code, text);
  call.closure->Release();
}

class TestEnv final : public IEnv {
 public:
  ~TestEnv() override;

  bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                   const std::string& body, EnvRequestClosure* closure) override;
  int SSORequest(const std::string& identifier, const std::string& command,
                 const std::string& body, EnvRequestClosure* closure, uint32_t timeout) override;
  bool StartThread(Closure<ThreadEntry>* entry) override;
  bool RunOnMainThread(Closure<RunClosure>* closure) override;
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override;
  void SetLoginStatus(const std::string& identifier, int status) override;

  // Waits (real time, bounded) until pred() holds under the env's lock.
  bool WaitFor(const std::function<bool()>& pred);
  // The SSO call number `index`, once it was made.
  bool WaitForSso(size_t index, SsoCall* call);
  size_t SsoCount();
  // Waits for the first recorded call of `command` and removes it from the
  // record (later indexes move down by one).
  bool TakeSso(const std::string& command, SsoCall* call);
  bool WaitForLoginStatus(const std::string& identifier);
  std::vector<std::pair<std::string, int>> LoginStatuses();
  std::vector<std::vector<std::string>> Uploads();
  size_t ThreadsFinished();
  bool WaitForThreadsFinished(size_t count);
  // Joins every thread started so far (their workers must have stopped).
  void JoinAll();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
  size_t threadsFinished_ = 0;
  std::vector<SsoCall> sso_;
  std::vector<std::pair<std::string, int>> loginStatuses_;
  std::vector<std::vector<std::string>> uploads_;
};

// Log lines delivered to the context's callback, kept for the test.
class LogSink {
 public:
  void Add(const std::string& line, int level, const std::string& tag);
  std::vector<std::string> Lines();
  size_t CountContaining(const std::string& text);
  // Logs a unique marker through the context and waits until it arrived;
  // every line logged before it has arrived then too (one FIFO queue).
  bool Flush();

 private:
  bool FlushOnce();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<int> levels_;
  int flushes_ = 0;
};

// The callback object handed to LOGGER_INIT (the context owns it).
class SinkCallback final : public ILogMsgCallback {
 public:
  explicit SinkCallback(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {}
  void OnLogMsg(const std::string& line, int level, const std::string& tag) override {
    sink_->Add(line, level, tag);
  }

 private:
  std::shared_ptr<LogSink> sink_;
};

// A fresh context on a manual clock with the test environment installed;
// the main loop is bound to the test's thread.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // InitOpenIM with the test environment and a log callback at debug level.
  void StartCore();
  // Signs `identifier` in with storage disabled and waits until its queues
  // are ready. The transfer-key request of the sign-in is taken out of the
  // record and failed, so that a test sees only its own requests.
  void SignIn(const std::string& identifier, const std::string& tinyId = "10001");
  // Fails the own-profile fetch that every sign-in's cache sync sends,
  // once it is out (these tests leave the own profile unknown).
  void FailOwnProfileFetch();
  // Pumps the main loop until done() (bounded).
  bool PumpUntil(const std::function<bool()>& done);

  IMCoreCtx& ctx() { return IMCoreCtx::GetInstance(); }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scopedClock_;
  TestEnv env_;
  std::shared_ptr<LogSink> sink_ = std::make_shared<LogSink>();
};

}  // namespace imcore::testing
