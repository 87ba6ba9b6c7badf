// Fixtures of the feed and notes tests: the managers' loopback fixture with
// a signed-in user, the user cache, the reporting helper and the string
// tables back at their start, and helpers that answer routes and read what
// the server was sent; for the screens also a window, a finger and a
// navigation stack.
#pragma once

#include <chrono>
#include <string>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/shareView.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/net/ImageLoader.h"
#include "tests/app/core/ManagerTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace feedtest {

inline constexpr const char* kUid = "5001";
inline constexpr const char* kToken = "token-5001";

inline Json::Value parse(const std::string& text) {
  auto parsed = plat::json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(Json::Value());
}

class FeedTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    apptest::ManagerTest::SetUp();
    UserMgr::sharedInstance().resetForTesting();
    ReportUtil::sharedInstance().resetForTesting();
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage("en");
    apptest::signIn(kUid, kToken);
    answer("account/info/getBasicList", 0, Json::Value(Json::arrayValue));
  }
  void TearDown() override {
    UserMgr::sharedInstance().resetForTesting();
    ReportUtil::sharedInstance().resetForTesting();
    apptest::ManagerTest::TearDown();
  }
  // An envelope answer with a message.
  void answerWith(const std::string& apiName, int code, const std::string& msg, const Json::Value& content) {
    server_.setAnswer("/liveapi/" + apiName, testnet::Answer::envelope(code, msg, content));
  }
  // The same for a multipart upload, whose files' kinds and names are not
  // signed.
  void answerUpload(const std::string& apiName, int code, const std::string& msg, const Json::Value& content) {
    testnet::Route route;
    route.answer = testnet::Answer::envelope(code, msg, content);
    route.unsignedFields = {"types", "filenames"};
    server_.setRoute("/liveapi/" + apiName, route);
  }
  // The last request to the API, or an empty one when none came.
  testnet::RecordedRequest lastTo(const std::string& apiName) const {
    const auto found = requestsTo("/liveapi/" + apiName);
    return found.empty() ? testnet::RecordedRequest() : found.back();
  }
};

// The screens' fixture: a key window of the main screen's size, a finger
// for it, a navigation stack to push a screen on, an empty picture cache
// and the share panel at its start.
class FeedScreenTest : public apptest::WindowedTest<FeedTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    shareView::sharedInstance()->resetForTesting();
    plat::net::ImageLoader::sharedInstance().clearMemory();
    plat::net::ImageLoader::sharedInstance().clearDisk();
  }
  void TearDown() override {
    nav_.reset();
    root_.reset();
    plat::MainLoop::main().runUntilIdle();
    shareView::sharedInstance()->resetForTesting();
    plat::net::ImageLoader::sharedInstance().clearMemory();
    WindowedTest::TearDown();
  }
};

}  // namespace feedtest
