// Fixture of the home tests: the managers' loopback fixture with a signed-in
// user, the user cache and the home manager's busy flags back at their
// start, and helpers that answer routes and read what the server was sent.
#pragma once

#include <string>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/home/home/HomeMgr.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace hometest {

inline constexpr const char* kUid = "5001";
inline constexpr const char* kToken = "token-5001";

class HomeTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    apptest::ManagerTest::SetUp();
    UserMgr::sharedInstance().resetForTesting();
    HomeMgr::sharedInstance().resetForTesting();
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage("en");
    apptest::signIn(kUid, kToken);
    answer("account/info/getBasicList", 0, Json::Value(Json::arrayValue));
  }
  void TearDown() override {
    HomeMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    apptest::ManagerTest::TearDown();
  }
  // An envelope answer with a message, after `delayMs` of real time.
  void answerWith(const std::string& apiName, int code, const std::string& msg,
                  const Json::Value& content, int delayMs = 0) {
    testnet::Answer a = testnet::Answer::envelope(code, msg, content);
    a.delay = std::chrono::milliseconds(delayMs);
    server_.setAnswer("/liveapi/" + apiName, a);
  }
  static Json::Value parse(const std::string& text) { return plat::json::parse(text).value_or(Json::Value()); }
  // The last request to the API, or an empty one when none came.
  testnet::RecordedRequest lastTo(const std::string& apiName) const {
    const auto found = requestsTo("/liveapi/" + apiName);
    return found.empty() ? testnet::RecordedRequest() : found.back();
  }
  static std::optional<std::string> stored(const std::string& key) {
    return plat::UserDefaults::standardUserDefaults().stringForKey(key);
  }
  static void store(const std::string& key, const std::string& value) {
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value(value), key);
  }
};

}  // namespace hometest
