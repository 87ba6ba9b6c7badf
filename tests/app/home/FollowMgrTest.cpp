// The follow manager against the loopback application server: the list
// parameters and the users each list loads, follow and unfollow with the
// cached record and the notice, and the requests that send nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/core/NotificationUtil.h"
#include "app/home/follow/FollowMgr.h"
#include "tests/app/home/HomeTestSupport.h"

namespace followmgrtest {

using hometest::kToken;
using hometest::kUid;

// Drives the shared FollowMgr through request and answer rounds with the fixture's server. The
// tests set answers by path, make a call and pump the loop with runUntil until a block has run;
// only then do they check the sent fields, the user cache and the notices. The observer lives from
// SetUp to TearDown, so notices_ holds what one test posted, in order. The cache belongs to the
// shared UserMgr, so a record put there by cacheUser is the one a follow or unfollow changes.
class FollowMgrTest : public hometest::HomeTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and its tear-down last, so the observer exists only while the
    // fixture is up.
    HomeTest::SetUp();
    NotificationUtil::registerNotification(
        this,
        [this](const plat::Notification& n) {
          auto object = n.object.as<Json::Value>();
          // A notice without a JSON object is kept as a marker text, so it still counts in
          // notices_.size() and fails a comparison instead of being lost.
          notices_.push_back(object ? *object : Json::Value("<not a dictionary>"));
        },
        kAttentionChangeNotification);
  }
  void TearDown() override {
    // The block captures this, so it has to go before the fixture does; a later post would write
    // into a destroyed vector.
    NotificationUtil::removeObserver(this);
    HomeTest::TearDown();
  }
  FollowMgr& mgr() { return FollowMgr::sharedInstance(); }
  // Stores the record in the shared cache and returns the same pointer. The count is text, as in
  // the model, so the manager has to do its arithmetic on a string.
  std::shared_ptr<UserModel> cacheUser(const std::string& uid, int notice, const std::string& count) {
    auto user = std::make_shared<UserModel>();
    user->uid = uid;
    user->notice_status = notice;
    user->attention_count = count;
    user->updateTime = static_cast<int64_t>(plat::Clock::current().unixSeconds());
    UserMgr::sharedInstance().userInfoDic()[uid] = user;
    return user;
  }
  std::vector<Json::Value> notices_;
};

TEST_F(FollowMgrTest, AListCallFillsItsDefaultsAndLoadsTheFollowedUsers) {
  // The row carries two different ids, so the check on "uids" below can tell which of them the
  // manager loads.
  answer("relation/attention/attentionList", 0,
         *plat::json::parse(R"([{"uid": "5001", "target_uid": "700", "attention_time": "1700000000000"}])"));
  answer("account/info/getBasicList", 0, *plat::json::parse(R"([{"uid": "700", "nickname": "Ann"}])"));
  Json::Value page;
  // The nullopt arguments and a page size of 0 mean "not given": the request then carries -1, 8
  // and the signed-in user's uid.
  mgr().loadMyFollowList(std::nullopt, 0, std::nullopt, [&](const Json::Value& content) { page = content; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return page.isArray(); }));
  const auto sent = lastTo("relation/attention/attentionList");
  EXPECT_EQ(fieldOf(sent, "last_time"), "-1");
  EXPECT_EQ(fieldOf(sent, "page_size"), "8");
  EXPECT_EQ(fieldOf(sent, "target_uid"), kUid);
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
  EXPECT_EQ(sent.method, "GET");
  // The id list ends in a comma even for a single user.
  EXPECT_EQ(fieldOf(lastTo("account/info/getBasicList"), "uids"), "700,") << "followed users by target_uid";
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]["attention_time"].asString(), "1700000000000");
  // No wait stands between the page's arrival and this check, so users still being loaded at that
  // point would fail it.
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic().count("700"), 1u) << "loaded before the page is handed on";
}

TEST_F(FollowMgrTest, TheFansListLoadsItsUsersByUidAndPagesAfterTheCursor) {
  // The roles are reversed here: the fan is in uid and the followed user in target_uid, so 701 has
  // to be loaded and not 5001.
  answer("relation/attention/fansList", 0,
         *plat::json::parse(R"([{"uid": "701", "target_uid": "5001", "attention_time": "5"}])"));
  Json::Value page;
  mgr().loadFollowMeList(std::string("1700"), 20, std::string("600"), [&](const Json::Value& c) { page = c; },
                         nullptr);
  ASSERT_TRUE(runUntil([&] { return page.isArray(); }));
  const auto sent = lastTo("relation/attention/fansList");
  EXPECT_EQ(fieldOf(sent, "last_time"), "1700");
  EXPECT_EQ(fieldOf(sent, "page_size"), "20");
  EXPECT_EQ(fieldOf(sent, "target_uid"), "600");
  EXPECT_EQ(fieldOf(lastTo("account/info/getBasicList"), "uids"), "701,");
}

TEST_F(FollowMgrTest, AListRefusalGivesTheWholeAnswerAndAFailedRequestAText) {
  // Code 4 is a refusal inside a well-formed answer; the failure block gets the object with code
  // and msg. The 502 further down has no such envelope and gives a plain string.
  server_.setAnswer("/liveapi/relation/attention/attentionList", testnet::Answer::envelope(4, "no", Json::Value()));
  Json::Value failure;
  mgr().loadMyFollowList(std::nullopt, 0, std::nullopt, nullptr, [&](const Json::Value& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.isNull(); }));
  ASSERT_TRUE(failure.isObject());
  EXPECT_EQ(failure["code"].asInt(), 4);
  EXPECT_EQ(failure["msg"].asString(), "no");

  // The wait ends at the first value that is not null, so the earlier refusal must be cleared or
  // it would end the second wait at once.
  failure = Json::Value();
  server_.setAnswer("/liveapi/relation/attention/fansList", testnet::Answer::text(502, "bad gateway"));
  mgr().loadFollowMeList(std::nullopt, 0, std::nullopt, nullptr, [&](const Json::Value& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.isNull(); }));
  EXPECT_TRUE(failure.isString());
}

TEST_F(FollowMgrTest, AnUnfollowOfACachedUserRecordsItAndPostsTheChange) {
  auto user = cacheUser("700", 1, "3");
  answer("relation/attention/cancel", 0);
  bool completed = false;
  // Starts as an object, so isNull() later proves that the block was handed null and not merely
  // that the variable was left alone.
  Json::Value completion(Json::objectValue);
  mgr().delFollowById("700", [&](const Json::Value& v) { completed = true; completion = v; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return completed; }));
  EXPECT_TRUE(completion.isNull());
  const auto sent = lastTo("relation/attention/cancel");
  EXPECT_EQ(fieldOf(sent, "target_uid"), "700");
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
  const auto cached = UserMgr::sharedInstance().userInfoDic()["700"];
  ASSERT_TRUE(cached);
  // The unfollow turns the status from 1 to 0 and takes one off the count: "3" becomes "2".
  EXPECT_EQ(cached->notice_status, 0);
  EXPECT_EQ(cached->attention_count, "2");
  ASSERT_EQ(notices_.size(), 1u);
  // The whole object is compared, so an extra key would fail, and so would a content of number 0
  // in place of the text "0".
  Json::Value expected(Json::objectValue);
  expected["target_uid"] = "700";
  expected["content"] = "0";
  EXPECT_EQ(notices_[0], expected) << "only the user and the new state, never the token";
}

TEST_F(FollowMgrTest, TheFollowingCountMovesWithAFollowAndStaysAtZero) {
  cacheUser("700", 0, "0");
  answer("relation/attention/cancel", 0);
  answer("relation/attention/add", 0);
  // Counts the completions of both calls. The follow is sent only after the unfollow has finished,
  // which makes notices_[1] the follow's notice.
  int done = 0;
  mgr().delFollowById("700", [&](const Json::Value&) { ++done; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done == 1; }));
  // The count has a floor: one less than "0" stays "0" and does not become "-1". The follow then
  // starts from there and gives "1".
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->attention_count, "0");
  mgr().addFollowById("700", [&](const Json::Value&) { ++done; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done == 2; }));
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->attention_count, "1");
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->notice_status, 1);
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[1]["content"].asString(), "1");
}

TEST_F(FollowMgrTest, AFollowOfAnUncachedUserPostsAndLeavesTheCacheWithoutHim) {
  answer("relation/attention/add", 0);
  bool completed = false;
  mgr().addFollowById("800", [&](const Json::Value&) { completed = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return completed; }));
  // count() looks without inserting; operator[] on a map would add the missing key and spoil the
  // check.
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic().count("800"), 0u);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0]["target_uid"].asString(), "800");
}

TEST_F(FollowMgrTest, WithoutACompletionNothingIsCachedOrPosted) {
  cacheUser("700", 0, "3");
  answer("relation/attention/add", 0);
  mgr().addFollowById("700", nullptr, nullptr);
  // With no block to wait for, the test waits for the server's finished exchange and then settles,
  // so a late change or notice would show up before the checks.
  ASSERT_TRUE(runUntil([&] { return server_.completedExchanges() >= 1; }));
  settle();
  // The missing completion suppresses only the local changes; the request itself still goes out
  // once.
  EXPECT_EQ(countOf("relation/attention/add"), 1u);
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->notice_status, 0);
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->attention_count, "3");
  EXPECT_TRUE(notices_.empty());
}

TEST_F(FollowMgrTest, ARefusalGivesItsMessageAndPostsNothing) {
  cacheUser("700", 0, "3");
  server_.setAnswer("/liveapi/relation/attention/add", testnet::Answer::envelope(9, "limit reached", Json::Value()));
  std::string failure;
  bool completed = false;
  mgr().addFollowById("700", [&](const Json::Value&) { completed = true; },
                      [&](const std::string& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  // A refused follow hands on just the message text, unlike the lists, whose failure block gets
  // the whole answer.
  EXPECT_EQ(failure, "limit reached");
  EXPECT_FALSE(completed);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(UserMgr::sharedInstance().userInfoDic()["700"]->notice_status, 0);
}

TEST_F(FollowMgrTest, AnEmptyIdAndTheCountsWhileSignedOutSendNothing) {
  bool called = false;
  mgr().addFollowById("", [&](const Json::Value&) { called = true; }, [&](const std::string&) { called = true; });
  mgr().delFollowById("", [&](const Json::Value&) { called = true; }, [&](const std::string&) { called = true; });
  // Signing out comes after the two empty-id calls, so the missing id alone accounts for their
  // silence and the missing login for that of the count.
  LoginMgr::sharedInstance().logout();
  mgr().loadNewFansCount([&](const Json::Value&) { called = true; }, [&](const std::string&) { called = true; });
  settle();
  EXPECT_EQ(countOf("relation/attention/add") + countOf("relation/attention/cancel") +
                countOf("relation/attention/count"),
            0u);
  EXPECT_FALSE(called);
}

TEST_F(FollowMgrTest, TheCountsAndReadsAnswerOnlyASuccess) {
  answer("relation/attention/count", 0,
         *plat::json::parse(R"({"fans_new_count": 2, "fans_count": 10, "attention_count": 4})"));
  answer("relation/attention/readFans", 0, Json::Value("read"));
  answer("relation/attention/read", 0);
  Json::Value counts;
  Json::Value readAnswer;
  mgr().loadNewFansCount([&](const Json::Value& c) { counts = c; }, nullptr);
  mgr().readFans("701", [&](const Json::Value& e) { readAnswer = e; }, nullptr);
  // Takes no blocks, so the request's arrival at the server is its only visible sign.
  mgr().readFollowMeList();
  // The three requests may finish in any order, so one condition waits for all of them.
  ASSERT_TRUE(runUntil([&] { return !counts.isNull() && !readAnswer.isNull() && countOf("relation/attention/read") == 1; }));
  // The counts block is handed the inner content directly, while readFans below keeps the envelope
  // around it.
  EXPECT_EQ(counts["fans_new_count"].asInt(), 2);
  EXPECT_EQ(fieldOf(lastTo("relation/attention/count"), "target_uid"), kUid);
  EXPECT_EQ(readAnswer["content"].asString(), "read") << "the whole answer";
  EXPECT_EQ(fieldOf(lastTo("relation/attention/readFans"), "fans_id"), "701");

  server_.setAnswer("/liveapi/relation/attention/count", testnet::Answer::envelope(3, "no", Json::Value()));
  bool called = false;
  mgr().loadNewFansCount([&](const Json::Value&) { called = true; }, [&](const std::string&) { called = true; });
  // Two, because the successful call above is already counted. The request is recorded before its
  // answer is handled, hence the settle that follows.
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/count") == 2; }));
  settle();
  EXPECT_FALSE(called) << "a refused count runs neither block";
}

}  // namespace followmgrtest
