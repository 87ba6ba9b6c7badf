// The app server's records keep the status each request was answered with,
// and its answer observer hears every answered request once.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/net/HttpRequest.h"
#include "tests/platform/net/NetTestSupport.h"

namespace appserverstatustest {

using testnet::Answer;

class AppServerStatus : public nettest::LoopbackTest {};

TEST_F(AppServerStatus, RecordsAndObserverHoldTheAnsweredStatus) {
  std::mutex mutex;
  std::vector<std::pair<std::string, int>> heard;
  server_.setAnswerObserver([&](const testnet::RecordedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    heard.emplace_back(request.path, request.status);
  });
  server_.setAnswer("/created", Answer::text(201, "made"), false);
  server_.setAnswer("/signed", Answer::envelope(0, "", Json::Value()));
  server_.setAnswer("/closed", Answer::closed(), false);
  nettest::writeFile(folder_ / "res" / "a.txt", "file");
  struct Case {
    const char* path;
    int status;
  };
  // The closed one first: the client sends a request once more when a
  // connection it used before closes without an answer.
  const Case cases[] = {
      {"/closed", 0},      {"/created", 201},        {"/nowhere", 404},
      {"/signed", testnet::kSignatureRefusedStatus}, {"/live-res/a.txt", 200},
      {"/live-res/b.txt", 404},
  };
  for (const Case& c : cases) {
    bool done = false;
    auto request = plat::net::HttpRequest::requestWithURL(url(c.path));
    request->setCompletionBlock([&](plat::net::HttpRequest&) { done = true; });
    request->setFailedBlock([&](plat::net::HttpRequest&) { done = true; });
    request->startAsynchronous();
    ASSERT_TRUE(runUntil([&] { return done; })) << c.path;
  }
  server_.setAnswerObserver(nullptr);
  const auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].path, cases[i].path);
    EXPECT_EQ(records[i].status, cases[i].status) << cases[i].path;
  }
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(heard.size(), std::size(cases));
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i], std::make_pair(std::string(cases[i].path), cases[i].status));
  }
}

}  // namespace appserverstatustest
