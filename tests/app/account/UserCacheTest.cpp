#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "tests/app/account/AccountTestSupport.h"

namespace usercachetest {

using UserCacheTest = accounttest::AccountTest;

Json::Value user(const std::string& uid) {
  Json::Value dict(Json::objectValue);
  dict["uid"] = uid;
  dict["nickname"] = "user " + uid;
  return dict;
}

TEST_F(UserCacheTest, AStoredCopyServesForADayAndTheOldLookupForEver) {
  UserMgr& users = UserMgr::sharedInstance();
  users.addUserWithDic(user("31"));
  users.addUserWithDic(user("32"));
  clock_->advanceSeconds(86399);
  users.resetForTesting();  // a restart: memory is empty, the stored copies stay
  ASSERT_NE(users.getUserInfoById("31"), nullptr);
  EXPECT_EQ(users.getUserInfoById("31")->nickname, "user 31");

  clock_->advanceSeconds(1);
  users.resetForTesting();
  EXPECT_EQ(users.getUserInfoById("32"), nullptr);
  const auto old = users.getUserOldInfoByUid("32");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->nickname, "user 32");
  EXPECT_EQ(old->updateTime, static_cast<int64_t>(clock_->unixSeconds()) - 86400);
}

TEST_F(UserCacheTest, AMemoryRecordIsFreshForFiveHours) {
  UserMgr& users = UserMgr::sharedInstance();
  users.addUserWithDic(user("40"));
  clock_->advanceSeconds(18000);
  EXPECT_FALSE(users.checkUserIsNeedRefreshById("40"));
  clock_->advanceSeconds(1);
  EXPECT_TRUE(users.checkUserIsNeedRefreshById("40"));
  // Whatever its age, the memory record still answers.
  EXPECT_NE(users.getUserInfoById("40"), nullptr);
  EXPECT_FALSE(users.checkUserIsNeedRefreshById(""));
  EXPECT_TRUE(users.checkUserIsNeedRefreshById("41"));
}

TEST_F(UserCacheTest, ABatchFetchAsksOnlyForStaleUsersOnce) {
  seed("5", "t5", R"({"nickname": "Five"})");
  seed("7", "t7", R"({"nickname": "Seven"})");
  UserMgr::sharedInstance().addUserWithDic(user("7"));
  bool done = false;
  UserMgr::sharedInstance().loadUserInfoWithArray({"5", "7", "5"}, [&] { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto sent = requestsTo("/liveapi/account/info/getBasicList");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "uids"), "5");
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById("5")->nickname, "Five");

  bool again = false;
  UserMgr::sharedInstance().loadUserInfoWithArray({"5", "7"}, [&] { again = true; }, nullptr);
  EXPECT_TRUE(again);  // at once, without a request
  EXPECT_EQ(requestsTo("/liveapi/account/info/getBasicList").size(), 1u);
}

TEST_F(UserCacheTest, IdListsOfRecords) {
  Json::Value records(Json::arrayValue);
  for (const char* uid : {"112", "12", "112"}) {
    Json::Value record(Json::objectValue);
    record["uid"] = uid;
    record["owner_uid"] = std::string(uid) + "0";
    records.append(record);
  }
  EXPECT_EQ(UserMgr::sharedInstance().formatUIDStrings(records, "uid"), "112,12,");
  EXPECT_EQ(UserMgr::sharedInstance().formatUIDStrings(records, ""), "112,12,");
  EXPECT_EQ(UserMgr::sharedInstance().formatUIDStrings(records, "owner_uid"), "1120,120,");
  UserMgr::sharedInstance().addUserWithDic(user("12"));
  EXPECT_EQ(UserMgr::sharedInstance().formatUIDStrings(records, "uid"), "112,");
}

TEST_F(UserCacheTest, ASingleFetchStoresTheUserAndPosts20005) {
  int posted = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++posted; },
                                         kUserFetchedNotification);
  std::shared_ptr<UserModel> loaded;
  UserMgr::sharedInstance().loadUserInfoWithId(accounttest::kUid,
                                               [&](const std::shared_ptr<UserModel>& m) { loaded = m; },
                                               nullptr);
  ASSERT_TRUE(runUntil([&] { return loaded != nullptr; }));
  NotificationUtil::removeObserver(this);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(loaded->nickname, "Ann");
  const auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(
      std::string(kUserInfoWithKey) + accounttest::kUid);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(plat::json::parse(*stored)->isMember("nowTime"));
}

TEST_F(UserCacheTest, ARefusedFetchEndsTheWaitWithTheMessage) {
  std::string single = "<none>";
  UserMgr::sharedInstance().loadUserInfoWithId("999", nullptr, [&](const std::string& e) { single = e; });
  ASSERT_TRUE(runUntil([&] { return single != "<none>"; }));
  EXPECT_EQ(single, "no such user");

  server_.setAnswer("/liveapi/account/info/getBasicList", testnet::Answer::envelope(3, "busy", Json::Value()));
  std::string batch = "<none>";
  UserMgr::sharedInstance().loadUserInfoWithArray({"998"}, nullptr, [&](const std::string& e) { batch = e; });
  ASSERT_TRUE(runUntil([&] { return batch != "<none>"; }));
  EXPECT_EQ(batch, "busy");
}

TEST_F(UserCacheTest, NoRequestForAnIdThatIsNotAUser) {
  for (const char* uid : {"", "0", "-4"}) {
    UserMgr::sharedInstance().loadUserInfoWithId(uid, nullptr, nullptr);
  }
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), 0u);
}

TEST_F(UserCacheTest, RecordFieldsReadByTheirReaders) {
  const UserModel withNull = UserModel::initWithDic(
      *plat::json::parse(R"({"is_admin": null, "moeny": 12.5, "hot_tag": "a,b", "notice_status": "1"})"));
  EXPECT_TRUE(withNull.is_admin);
  EXPECT_EQ(withNull.moeny, "12.5");
  EXPECT_EQ(withNull.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(withNull.notice_status, 1);
  const UserModel without = UserModel::initWithDic(*plat::json::parse(R"({"moeny": 30})"));
  EXPECT_FALSE(without.is_admin);
  EXPECT_EQ(without.moeny, "30");
  EXPECT_EQ(without.tags, (std::vector<std::string>{""}));
}

TEST_F(UserCacheTest, DeviceNames) {
  EXPECT_EQ(UserMgr::deviceVersion("iPhone7,2"), "iPhone7,2");
  EXPECT_EQ(UserMgr::deviceVersion("iPhone6,2"), "iPhone 5S");
  EXPECT_EQ(UserMgr::deviceVersion("x86_64"), "Simulator");
}

TEST_F(UserCacheTest, FollowStateRewritesTheStoredCopyWithoutAStamp) {
  UserMgr::sharedInstance().addUserWithDic(user("50"));
  UserMgr::sharedInstance().updataUserInfoWithUid("50", 1);
  UserMgr::sharedInstance().resetForTesting();
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById("50"), nullptr);
  const auto old = UserMgr::sharedInstance().getUserOldInfoByUid("50");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->notice_status, 1);
  EXPECT_EQ(old->nickname, "user 50");
}

}  // namespace usercachetest
