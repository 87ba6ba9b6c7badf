#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "platform/Json.h"
#include "tests/app/account/AccountTestSupport.h"

namespace userrequeststest {

class UserRequestsTest : public accounttest::AccountTest {
 protected:
  // Requests whose path ends with `suffix` (paths with a leading "/" keep
  // it after the API base).
  std::vector<testnet::RecordedRequest> requestsEndingWith(const std::string& suffix) const {
    std::vector<testnet::RecordedRequest> found;
    for (auto& request : server_.recordedRequests()) {
      if (request.path.size() >= suffix.size() &&
          request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found.push_back(request);
      }
    }
    return found;
  }
};

TEST_F(UserRequestsTest, NoRequestForAnIdBelowOne) {
  signInAs(accounttest::kUid, accounttest::kToken);
  for (const char* uid : {"0", "-3", ""}) {
    UserMgr::sharedInstance().getOnlineStatusForSinglelive(uid, nullptr, nullptr);
  }
  UserMgr::sharedInstance().loadUserOnlineStatus("", nullptr, nullptr);
  UserMgr::sharedInstance().feedback("", nullptr, nullptr);
  settle();
  EXPECT_TRUE(requestsEndingWith("getOnlineStatusForSinglelive").empty());
  EXPECT_TRUE(requestsEndingWith("getOnlineStatus").empty());
  EXPECT_TRUE(requestsEndingWith("feedback/write").empty());
}

TEST_F(UserRequestsTest, TheFirstPageOfTheOwnPostList) {
  signInAs(accounttest::kUid, accounttest::kToken);
  Json::Value posts(Json::arrayValue);
  Json::Value post(Json::objectValue);
  post["owner_uid"] = accounttest::kUid;
  posts.append(post);
  const testnet::Answer page = testnet::Answer::envelope(0, "", posts);
  // The path keeps its leading "/" after the API base.
  server_.setAnswer("/liveapi//v2/dynamic/list", page);
  Json::Value delivered;
  UserMgr::sharedInstance().loadMyLiveList(0, 0, "", [&](const Json::Value& c) { delivered = c; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !delivered.isNull(); }));
  const auto sent = requestsEndingWith("v2/dynamic/list");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "create_time"), "-1");
  EXPECT_EQ(fieldOf(sent[0], "page_size"), "8");
  EXPECT_EQ(fieldOf(sent[0], "target_uid"), accounttest::kUid);
  // The owners were loaded before the page was handed over.
  EXPECT_EQ(countOf("account/info/getBasicList"), 1u);
  EXPECT_NE(UserMgr::sharedInstance().getUserInfoById(accounttest::kUid), nullptr);
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(UserRequestsTest, OnlineStatusIsSentOnlyForOnlineAndOffline) {
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("account/info/changeOnlineStatus", 0);
  const struct {
    int64_t status;
    const char* sent;
    const char* notification;
  } cases[] = {{9, "9", "20007"}, {1, "1", "20006"}, {5, nullptr, nullptr}};
  for (const auto& c : cases) {
    std::vector<std::string> posted;
    for (const char* name : {kUserOnlineNotification, kUserOfflineNotification}) {
      NotificationUtil::registerNotification(this, [&posted, name](const plat::Notification&) { posted.push_back(name); },
                                             name);
    }
    bool done = false;
    UserMgr::sharedInstance().changeOnlineStatus(c.status, [&](const Json::Value&) { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; }));
    NotificationUtil::removeObserver(this);
    const auto sent = requestsTo("/liveapi/account/info/changeOnlineStatus").back();
    if (c.sent) {
      EXPECT_EQ(fieldOf(sent, "online_status"), c.sent);
      EXPECT_EQ(posted, std::vector<std::string>{c.notification});
    } else {
      EXPECT_FALSE(sent.field("online_status").has_value());
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST_F(UserRequestsTest, FeedbackCarriesTheDevice) {
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("base/feedback/write", 0);
  bool done = false;
  UserMgr::sharedInstance().feedback("too quiet", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto sent = requestsTo("/liveapi/base/feedback/write");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "content"), "too quiet");
  EXPECT_EQ(fieldOf(sent[0], "devicename"), UserMgr::deviceVersion());
  EXPECT_EQ(fieldOf(sent[0], "login_uid"), accounttest::kUid);
}

}  // namespace userrequeststest
