// The share-for-coins activity against the local server's activity
// service: the activities' state, shares that count once per course, the
// cycle's reward credited once by the ledger and announced before the
// caller hears of it, a null flag read as NO, the invitation links from a
// JSON text and from an object alike, and refusals reaching the failure
// block with their "msg".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/money/ShareMoneyMgr.h"
#include "platform/Json.h"
#include "testnet/appserver/ShareActivityService.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace sharemoneytest {

using moneytest::MoneyTest;

// Runs the share manager against an activity service installed on the base fixture's server. The
// two helpers turn its asynchronous calls into plain return values.
class ShareMoneyTest : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    std::string error;
    ASSERT_TRUE(activity_.install(&error)) << error;
    Json::Value rules(Json::objectValue);
    // Two counted shares complete a cycle, a cycle pays 500 fen, and one cycle is the maximum. The
    // second new course therefore brings the reward and finishes the activity.
    rules["share"]["cycle_time"] = 2;
    rules["share"]["cycle_money"] = 500;
    rules["share"]["max_cycles"] = 1;
    ASSERT_TRUE(activity_.setRules(rules, &error)) << error;
  }
  // Records a share and waits for its record (none on failure).
  std::optional<ShareMoneySuccecedModel> share(const std::string& courseId, std::vector<std::string>* log = nullptr) {
    // Both blocks set done, so a refusal ends the wait at once and gives an empty result; a wait
    // that runs out is marked as a test failure.
    std::optional<ShareMoneySuccecedModel> got;
    bool done = false;
    ShareMoneyMgr::sharedInstance().addMultiliveShareRecordWithCourse_id(
        courseId,
        [&](const ShareMoneySuccecedModel& record) {
          // Written into the caller's list at the moment the block runs. When a Heard object
          // writes into the same list, the order of notification and block can be compared.
          if (log) log->push_back("completion");
          got = record;
          done = true;
        },
        [&](const std::string&) { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return got;
  }
  // On failure the model is returned with its default values, so a caller should check at least
  // one field that differs from them.
  ShareMoneyModel info() {
    ShareMoneyModel got;
    bool done = false;
    ShareMoneyMgr::sharedInstance().getMultiliveShareInfo(
        [&](const ShareMoneyModel& m) {
          got = m;
          done = true;
        },
        [&](const std::string&) { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return got;
  }
  // Built on the base fixture's server_, which as a member of the base class is constructed before
  // it and destroyed after it.
  testnet::ShareActivityService activity_{server_};
};

TEST_F(ShareMoneyTest, TheCompletingShareCreditsTheRewardOnceAndAnnouncesItFirst) {
  std::vector<std::string> log;
  // Shares its list with the share() calls below, which is what makes the order of events
  // checkable.
  moneytest::Heard heard({kNotificationMoneyUpdateBalance}, &log);
  // A starting value that no reward would give, so an unwanted write is as visible as a missing
  // one.
  MoneyMgr::sharedInstance().setMoneying(1.5);

  auto first = share("300001", &log);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_money, 0);
  EXPECT_EQ(first->unpayCount, 1);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 1.5) << "no reward, no change";
  EXPECT_EQ(log, (std::vector<std::string>{"completion"}));

  // The same course again: the count stays at 1, so the cycle is not completed by repeating one
  // course.
  auto again = share("300001", &log);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->unpayCount, 1) << "a course counts once";
  EXPECT_EQ(again->get_money, 0);

  auto completing = share("300002", &log);
  ASSERT_TRUE(completing);
  EXPECT_EQ(completing->get_money, 500);
  EXPECT_TRUE(completing->is_finished);
  // The reward replaces the earlier 1.5 and is not added to it: 500 fen / 100 = 5.0, where adding
  // would give 6.5.
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().moneying(), 5.0);
  // The first two shares log just their completion. The third puts the balance notification before
  // its own, so a caller's block already finds the new amount.
  EXPECT_EQ(log, (std::vector<std::string>{"completion", "completion", kNotificationMoneyUpdateBalance, "completion"}));
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen + 500);

  // The finished activity credits nothing more.
  auto after = share("300003", &log);
  ASSERT_TRUE(after);
  // A third new course would begin another cycle, but max_cycles is 1, so neither the record nor
  // the ledger shows a further reward.
  EXPECT_EQ(after->get_money, 0);
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen + 500);
  const ShareMoneyModel state = info();
  EXPECT_TRUE(state.multilive_share_is_finished);
  EXPECT_EQ(state.multilive_share_cycle_time, 2);
  EXPECT_EQ(state.multilive_share_cycle_money, 500);
  EXPECT_TRUE(state.multilive_share_available);
  EXPECT_EQ(requestsTo("/liveapi//activity/getInfo").size(), 1u) << "sent with its leading slash";
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/activity/share/addMultiliveShareRecord")[0], "course_id"), "300001");
}

TEST_F(ShareMoneyTest, ANullFlagReadsNoAndNumericTextsFillNumbers) {
  Json::Value content(Json::objectValue);
  // A JSON null in place of a boolean must read as false and must not disturb the fields beside
  // it. The cycle time is given as the text "4" and the count as a number; both must arrive as
  // integers.
  content["multilive_share_is_finished"] = Json::nullValue;
  content["multilive_share_available"] = true;
  content["multilive_share_cycle_time"] = "4";
  content["multilive_share_unpayCount"] = 3;
  answer("/activity/getInfo", 0, content);
  const ShareMoneyModel state = info();
  EXPECT_FALSE(state.multilive_share_is_finished);
  EXPECT_TRUE(state.multilive_share_available);
  EXPECT_EQ(state.multilive_share_cycle_time, 4);
  EXPECT_EQ(state.multilive_share_unpayCount, 3);
}

TEST_F(ShareMoneyTest, TheInvitationLinksReadAlikeFromTextAndObject) {
  // Asks for the links and waits for either block. A failure leaves the texts empty, which the
  // searches below would notice.
  auto links = [&] {
    Oauth2Model got;
    bool done = false;
    ShareMoneyMgr::sharedInstance().getOauth2(
        [&](const Oauth2Model& m) {
          got = m;
          done = true;
        },
        [&](const std::string&) { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return got;
  };
  // The first reading uses the local service's own answer. Its links then serve as the content of
  // the second answer, so any difference comes from the form of the answer and not from its
  // values.
  const Oauth2Model fromText = links();
  EXPECT_NE(fromText.weixin.find("uid=100001&channel=weixin"), std::string::npos) << fromText.weixin;
  EXPECT_NE(fromText.qq.find("channel=qq"), std::string::npos);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/activity/oauth2/getOauth2")[0], "uid"), moneytest::kUid);

  Json::Value object(Json::objectValue);
  object["weixin"] = fromText.weixin;
  object["weibo"] = fromText.weibo;
  object["qq"] = fromText.qq;
  answer("activity/oauth2/getOauth2", 0, object);
  const Oauth2Model fromObject = links();
  EXPECT_EQ(fromObject.weixin, fromText.weixin);
  EXPECT_EQ(fromObject.weibo, fromText.weibo);
  EXPECT_EQ(fromObject.qq, fromText.qq);
}

TEST_F(ShareMoneyTest, ARefusalReachesTheFailureBlockWithItsMessage) {
  // The message is expected in the failure block unchanged, and the completion block must stay
  // silent.
  server_.setAnswer("/liveapi/activity/share/addMultiliveShareRecord",
                    testnet::Answer::envelope(1005, "no course", Json::Value()));
  std::string failure;
  bool completed = false;
  ShareMoneyMgr::sharedInstance().addMultiliveShareRecordWithCourse_id(
      "1", [&](const ShareMoneySuccecedModel&) { completed = true; }, [&](const std::string& msg) { failure = msg; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "no course");
  EXPECT_FALSE(completed);
  // Without blocks a refusal does nothing.
  ShareMoneyMgr::sharedInstance().addMultiliveShareRecordWithCourse_id("1", nullptr, nullptr);
  // Gives the refusal time to arrive while neither block is there to be called.
  settle();
}

}  // namespace sharemoneytest
