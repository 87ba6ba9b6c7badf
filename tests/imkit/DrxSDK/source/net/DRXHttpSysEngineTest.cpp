// The system HTTP engine on the platform's HTTP client, against a loopback
// application server: methods, time-outs, tags, status codes.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/net/DRXHttpSysEngine.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "testnet/appserver/AppServer.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"

namespace {

class Listener : public IDRXHttpSysEngineEvent {
 public:
  struct Answer {
    int32_t tag;
    int32_t seq;
    int32_t errCode;
    std::string data;
    std::string extra;
  };
  void onHttpSysEngineResponse(const CHttpResponseSO& r, int32_t, int32_t tag) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answers_.push_back({tag, r.seq, r.errCode, r.data, r.extra});
    }
    // Wakes the main loop that the test runs until the answer is there.
    plat::postToMain([] {});
  }
  std::vector<Answer> answers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
};

class HttpSysEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::AppServerOptions{}, &error)) << error;
    OnDrxThread([&] { engine_ = std::make_unique<DRXHttpSysEngine>(); });
  }
  void TearDown() override {
    OnDrxThread([&] { engine_.reset(); });
    plat::MainLoop::main().runUntilIdle();
    server_.stop();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  int32_t Request(const std::string& path, int32_t type = 1, int32_t timeout = 30,
                  int32_t seq = 0, const std::string& body = "payload") {
    CHttpRequestSO request;
    request.SetRequest(type, Url(path), {{"X-Test", "1"}}, body);
    request.timeout = timeout;
    request.seq = seq;
    int32_t tag = 0;
    OnDrxThread([&] { tag = engine_->HttpRequest(request, &listener_); });
    return tag;
  }
  bool WaitForAnswers(size_t n) {
    return plat::MainLoop::main().runUntil([&] { return listener_.answers().size() >= n; },
                                           std::chrono::seconds(10));
  }

  plat::ScopedTestHome home_;
  testnet::AppServer server_;
  Listener listener_;
  std::unique_ptr<DRXHttpSysEngine> engine_;
};

TEST_F(HttpSysEngineTest, PostCarriesTheBodyAndHeadersAndAnswersTheBody) {
  server_.setAnswer("/list", testnet::Answer::text(200, "sealed list"), false);
  EXPECT_EQ(Request("/list", 1, 30, 3, std::string("a\0b", 3)), 1);
  ASSERT_TRUE(WaitForAnswers(1));
  const auto a = listener_.answers()[0];
  EXPECT_EQ(a.tag, 1);
  EXPECT_EQ(a.seq, 3);
  EXPECT_EQ(a.errCode, 0);
  EXPECT_EQ(a.data, "sealed list");
  const auto recorded = server_.recordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].body, std::string("a\0b", 3));
  EXPECT_EQ(recorded[0].header("X-Test").value_or(""), "1");
  OnDrxThread([&] { EXPECT_EQ(engine_->pendingCount(), 0u); });
}

TEST_F(HttpSysEngineTest, RequestTypeZeroIsAGet) {
  server_.setAnswer("/get", testnet::Answer::text(200, "ok"), false);
  Request("/get", 0);
  ASSERT_TRUE(WaitForAnswers(1));
  EXPECT_EQ(server_.recordedRequests()[0].method, "GET");
}

TEST_F(HttpSysEngineTest, MethodOtherThanGetOrPostStartsNothing) {
  OnDrxThread([&] {
    DRXHttpSysEngineImpl impl(nullptr);
    EXPECT_EQ(impl.httpRequest("PUT", Url("/x"), {}, "", 1, 30), -1);
    EXPECT_EQ(impl.pendingCount(), 0u);
  });
}

TEST_F(HttpSysEngineTest, TimeOutIsAtLeastFiveSeconds) {
  server_.setAnswer("/t", testnet::Answer::text(200, "ok"), false);
  OnDrxThread([&] {
    CHttpRequestSO request;
    request.SetRequest(1, Url("/t"), {}, "");
    request.timeout = 3;
    const int32_t short_ = engine_->HttpRequest(request, &listener_);
    request.timeout = 30;
    const int32_t long_ = engine_->HttpRequest(request, &listener_);
    EXPECT_EQ(engine_->impl()->timeoutOf(short_), 5);
    EXPECT_EQ(engine_->impl()->timeoutOf(long_), 30);
  });
  ASSERT_TRUE(WaitForAnswers(2));
}

TEST_F(HttpSysEngineTest, AnswersAreMatchedByTagInAnyOrder) {
  testnet::Answer slow = testnet::Answer::text(200, "slow");
  slow.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/slow", slow, false);
  server_.setAnswer("/fast", testnet::Answer::text(200, "fast"), false);
  const int32_t first = Request("/slow", 1, 30, 11);
  const int32_t second = Request("/fast", 1, 30, 22);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  ASSERT_TRUE(WaitForAnswers(2));
  const auto answers = listener_.answers();
  EXPECT_EQ(answers[0].tag, 2);
  EXPECT_EQ(answers[0].seq, 22);
  EXPECT_EQ(answers[0].data, "fast");
  EXPECT_EQ(answers[1].tag, 1);
  EXPECT_EQ(answers[1].seq, 11);
  EXPECT_EQ(answers[1].data, "slow");
}

TEST_F(HttpSysEngineTest, StatusOutside2xxIsAnErrorWithoutData) {
  server_.setAnswer("/missing", testnet::Answer::text(404, "a body"), false);
  Request("/missing");
  ASSERT_TRUE(WaitForAnswers(1));
  const auto a = listener_.answers()[0];
  EXPECT_EQ(a.errCode, 404);
  EXPECT_TRUE(a.data.empty());
  EXPECT_EQ(a.extra, "HTTP status 404");
}

TEST_F(HttpSysEngineTest, RequestThatCannotBeMadeFails) {
  CHttpRequestSO request;
  request.SetRequest(1, "ftp://127.0.0.1/x", {}, "");
  OnDrxThread([&] { engine_->HttpRequest(request, &listener_); });
  ASSERT_TRUE(WaitForAnswers(1));
  EXPECT_NE(listener_.answers()[0].errCode, 0);
  OnDrxThread([&] { EXPECT_EQ(engine_->pendingCount(), 0u); });
}

TEST_F(HttpSysEngineTest, RefusedConnectionFailsWithThePlatformCode) {
  const std::string url = Url("/x");
  server_.stop();
  CHttpRequestSO request;
  request.SetRequest(1, url, {}, "");
  OnDrxThread([&] { engine_->HttpRequest(request, &listener_); });
  ASSERT_TRUE(WaitForAnswers(1));
  EXPECT_EQ(listener_.answers()[0].errCode, 1);
}

}  // namespace
