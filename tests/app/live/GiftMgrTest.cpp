// The gift manager against the loopback application server: the catalogue
// as answers give it (a table of answers), its one load 2 s after the
// manager starts, the presents' callbacks and the balance they cache, and
// the local presents moving coins through the money ledger at the local
// catalogue's prices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "platform/Json.h"
#include "tests/app/live/LiveTestSupport.h"

namespace giftmgrtest {

using livetest::kCourse;

// The manager requests this full path, so the same constant both sets the server's answer and
// counts the requests. The present calls differ: their constants leave out the "/liveapi/" prefix,
// which is added where an answer is set.
constexpr const char* kListPath = "/liveapi/v2/multilive/gift/list";

// Text that does not parse marks the test as failed but still yields a null value, because a
// function that returns a value cannot use the ASSERT macros. The word "null" skips the parser and
// stands for an answer without content.
Json::Value parsed(const std::string& text) {
  if (text == "null") return Json::Value();
  auto value = plat::json::parse(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Json::Value());
}

// Drives the shared manager and writes down what its callbacks hear. The manager outlives a single
// test, so it is reset on both sides of each one. The helpers start a call, wait for its visible
// effect on the server or in heard_, then settle, so the assertions after them see the finished
// state.
class GiftMgrTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    GiftMgr::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    // The manager is reset before the base fixture takes down what it set up, the reverse of the
    // order in SetUp.
    GiftMgr::sharedInstance().resetForTesting();
    LiveTest::TearDown();
  }
  GiftMgr& mgr() { return GiftMgr::sharedInstance(); }
  // The local content's catalogue on this test's server.
  void useLocalCatalogue() {
    // Of the local content just the catalogue's route is copied; other paths keep what the fixture
    // gave them. A failed ASSERT here leaves this helper but not the calling test, which goes on
    // to its next line.
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    for (const testnet::LocalAnswer& a : content.answers()) {
      if (a.path == kListPath) server_.setRoute(a.path, a.route);
    }
    ASSERT_TRUE(server_.route(kListPath));
  }
  // Loads the catalogue once and waits for its answer.
  void load() {
    // Counted first, so that a request from an earlier load cannot end the wait below.
    const size_t before = requestsTo(kListPath).size();
    loads_ = 0;
    mgr().asyncLoadListSucc([this](const GiftMgr::GiftList&) { ++loads_; });
    // The wait is for the request and not for the callback, since a refused load leaves loads_ at
    // 0 and would time out. settle() then lets the answer be handled.
    ASSERT_TRUE(runUntil([&] { return requestsTo(kListPath).size() > before; }));
    settle();
  }
  GiftMgr::JsonBlock hearJson() {
    return [this](const Json::Value& answer) {
      // The balance is read while the callback runs, which is how the tests tell the order of
      // callback and cache update. std::to_string prints six decimals: a cached 1000 with code 0
      // is heard as "ok:0 balance 1000.000000".
      heard_.push_back("ok:" + plat::json::write(answer["code"], plat::json::Style::kCompact) + " balance " +
                       std::to_string(MoneyMgr::sharedInstance().available_money()));
    };
  }
  GiftMgr::TextBlock hearText() {
    return [this](const std::string& text) {
      heard_.push_back("fail:" + text + " balance " + std::to_string(MoneyMgr::sharedInstance().available_money()));
    };
  }
  void present(bool playback, const std::string& gid = "1", const std::string& from = moneytest::kUid) {
    // An entry left from the previous present would end the wait at once.
    heard_.clear();
    if (playback) {
      mgr().asyncPlaybackGiftPresentGiftId(gid, kCourse, from, 1, hearJson(), hearText());
    } else {
      mgr().asyncGiftPresentGiftId(gid, kCourse, from, 1, hearJson(), hearText());
    }
    // Success and failure both add to heard_, so one condition covers them. The balance may be
    // cached after the callback, so settle() has to run before a caller reads it.
    ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
    settle();
  }
  int loads_ = 0;
  std::vector<std::string> heard_;
};

TEST_F(GiftMgrTest, TheCatalogueReadsItsEntriesAsTheAnswersGiveThem) {
  struct Case {
    const char* name;
    int code;
    const char* content;
    bool loaded;
    std::vector<std::string> ids;
    std::vector<int64_t> prices;
  };
  // In the first case the id 5 and the id "5" both read as "5", the text price "150" becomes 150
  // and the missing price 0. An object in place of the list still counts as a load, with an empty
  // list, while the refusal with code 7 leaves no list at all.
  const std::vector<Case> cases = {
      {"two gifts with one id, a missing and a text price", 0,
       R"([{"gift_id": "5", "gift_name": "first", "gift_price": 300},
           {"gift_id": 5, "gift_name": "second", "gift_price": "150"},
           {"gift_id": "6", "gift_name": null}])",
       true, {"5", "5", "6"}, {300, 150, 0}},
      {"content that is no list", 0, R"({"gift_id": "5"})", true, {}, {}},
      {"a refusal", 7, R"([{"gift_id": "5"}])", false, {}, {}},
  };
  for (const Case& c : cases) {
    mgr().resetForTesting();
    // Past the catalogue's cache time: each case asks the server.
    clock_->advanceSeconds(GiftMgr::kListCacheSeconds + 1);
    server_.setAnswer(kListPath, testnet::Answer::envelope(c.code, "", parsed(c.content)));
    load();
    // The success callback must run once for an accepted answer and not at all for a refused one.
    EXPECT_EQ(loads_, c.loaded ? 1 : 0) << c.name;
    ASSERT_EQ(mgr().getGiftList().has_value(), c.loaded) << c.name;
    if (!c.loaded) {
      EXPECT_EQ(mgr().getGiftWithGid("5"), nullptr) << c.name;
      // Without a list the optional is empty, and the dereference below would be undefined.
      continue;
    }
    const GiftMgr::GiftList& list = *mgr().getGiftList();
    ASSERT_EQ(list.size(), c.ids.size()) << c.name;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i]->gift_id, c.ids[i]) << c.name;
      EXPECT_EQ(list[i]->gift_price, c.prices[i]) << c.name;
    }
  }
  // The first case's list: the first entry of an id is the one found.
  mgr().resetForTesting();
  clock_->advanceSeconds(GiftMgr::kListCacheSeconds + 1);
  // The loop ended on the refusal, so the first case has to be loaded again before its entries can
  // be looked up.
  server_.setAnswer(kListPath, testnet::Answer::envelope(0, "", parsed(cases[0].content)));
  load();
  ASSERT_NE(mgr().getGiftWithGid("5"), nullptr);
  EXPECT_EQ(mgr().getGiftWithGid("5")->gift_name, "first");
  // A null name in the answer reads as an empty string.
  EXPECT_EQ(mgr().getGiftWithGid("6")->gift_name, "");
  EXPECT_EQ(mgr().getGiftWithGid("7"), nullptr);
  // The load has to carry the signed-in user's id and token.
  const auto sent = requestsTo(kListPath).back();
  EXPECT_EQ(fieldOf(sent, "login_uid"), moneytest::kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), moneytest::kToken);
}

TEST_F(GiftMgrTest, TheCatalogueLoadsOnceTwoSecondsAfterTheStart) {
  useLocalCatalogue();
  // Moves past the cache time, so that an answer stored earlier cannot stand in for the request
  // being counted.
  clock_->advanceSeconds(GiftMgr::kListCacheSeconds + 1);
  const size_t before = requestsTo(kListPath).size();
  mgr().restartForTesting();
  // 1.9 s is just short of the 2 s delay. settle() gives a request sent too early the time to
  // arrive before the count is compared.
  clock_->advanceSeconds(1.9);
  settle();
  EXPECT_EQ(requestsTo(kListPath).size(), before);
  // 1.9 + 0.2 = 2.1 s, just past the delay.
  clock_->advanceSeconds(0.2);
  ASSERT_TRUE(runUntil([&] { return mgr().getGiftList().has_value(); }));
  EXPECT_EQ(requestsTo(kListPath).size(), before + 1);
  ASSERT_EQ(mgr().getGiftList()->size(), 3u);
  const GiftModel& first = *mgr().getGiftList()->front();
  EXPECT_EQ(first.gift_id, "1");
  EXPECT_EQ(first.gift_price, 8000);
  EXPECT_EQ(mgr().getGiftWithGid("2")->gift_price, 10000);
  // Nothing loads it again.
  clock_->advanceSeconds(120);
  settle();
  EXPECT_EQ(requestsTo(kListPath).size(), before + 1);
}

TEST_F(GiftMgrTest, APresentCallsItsCallbackThenCachesTheAnswersBalance) {
  struct Case {
    const char* name;
    int code;
    const char* content;
    std::string heard;
    double balanceAfter;
  };
  // The heard text holds the old balance of 1000 in each case, because the callback runs before
  // the cache changes. Afterwards 2500 replaces it, and so does the text "150.5" as 150.5 even
  // though that present was refused. A missing balance, a list or no content leaves 1000.
  const std::vector<Case> cases = {
      {"accepted with a balance", 0, R"({"balance": 2500})", "ok:0 balance 1000.000000", 2500},
      {"accepted without a balance", 0, R"({"other": 1})", "ok:0 balance 1000.000000", 1000},
      {"accepted with a list", 0, R"([{"balance": 7}])", "ok:0 balance 1000.000000", 1000},
      // The failure is heard before the balance is stored.
      {"refused with a balance", 306, R"({"balance": "150.5"})", "fail:short balance 1000.000000", 150.5},
      {"refused without content", 306, "null", "fail:short balance 1000.000000", 1000},
  };
  for (bool playback : {false, true}) {
    const std::string api = playback ? kGiftPresentInPlaybackApi : kGiftPresentApi;
    for (const Case& c : cases) {
      // The cached balance carries over from case to case (2500 after the first), so it is put
      // back before each present.
      MoneyMgr::sharedInstance().setAvailable_money(1000);
      server_.setAnswer("/liveapi/" + api,
                        testnet::Answer::envelope(c.code, c.code ? "short" : "", parsed(c.content)));
      present(playback, "9");
      EXPECT_EQ(heard_, std::vector<std::string>{c.heard}) << c.name << " " << api;
      EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), c.balanceAfter) << c.name << " " << api;
    }
    // Both ways of presenting must send the same fields, so these are read from the last request
    // to the route of this pass.
    const auto sent = lastTo(api);
    EXPECT_EQ(fieldOf(sent, "gift_id"), "9");
    EXPECT_EQ(fieldOf(sent, "course_id"), kCourse);
    EXPECT_EQ(fieldOf(sent, "from_uid"), moneytest::kUid);
    EXPECT_EQ(fieldOf(sent, "gift_number"), "1");
    EXPECT_EQ(fieldOf(sent, "login_uid"), moneytest::kUid);
  }
  // No answer at all: the generic failure, the balance kept.
  MoneyMgr::sharedInstance().setAvailable_money(1000);
  server_.setAnswer(std::string("/liveapi/") + kGiftPresentApi, testnet::Answer::closed());
  present(false, "9");
  ASSERT_EQ(heard_.size(), 1u);
  // Just the prefix is compared, since the wording of the generic failure is not the point here.
  EXPECT_EQ(heard_.front().rfind("fail:", 0), 0u);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), 1000);
}

TEST_F(GiftMgrTest, LocalPresentsMoveThePriceToTheTeacherUntilTheBalanceIsShort) {
  useLocalCatalogue();
  // Must equal the price of gift "1" in the local catalogue, which present() sends by default.
  const int64_t price = 8000;
  // 30000 fen: three roses, live or in a playback.
  for (int i = 1; i <= 3; ++i) {
    present(i == 2);
    // From 30000 the user is left with 22000, 14000 and 6000, while the teacher gains 8000, 16000
    // and 24000. The second present goes through the playback call and must move the same amount.
    const int64_t left = moneytest::kOpeningFen - i * price;
    ASSERT_EQ(heard_.size(), 1u) << i;
    EXPECT_EQ(heard_.front().rfind("ok:0", 0), 0u) << heard_.front();
    EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, left);
    EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, i * price);
    EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), static_cast<double>(left));
  }
  // The fourth is refused; nothing moves and the cache follows the server.
  MoneyMgr::sharedInstance().setAvailable_money(price);
  present(false);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_.front().rfind("fail:", 0), 0u) << heard_.front();
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen - 3 * price);
  EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, 3 * price);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen - 3 * price);
  // An unknown gift, or a present in another user's name, moves nothing.
  for (const auto& [gid, from] : std::vector<std::pair<std::string, std::string>>{{"99", moneytest::kUid},
                                                                                  {"1", moneytest::kTeacherUid}}) {
    present(false, gid, from);
    ASSERT_EQ(heard_.size(), 1u) << gid << " " << from;
    EXPECT_EQ(heard_.front().rfind("fail:", 0), 0u) << heard_.front();
    EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, 3 * price);
  }
}

TEST_F(GiftMgrTest, AnEntrysJsonFormCarriesItsEightKeysAndTheLastAmount) {
  // The numeric id is kept as the text "3" and the text price as the number 8000. The key "extra"
  // is not one the record knows and is gone from the written form.
  const auto gift = GiftModel::initWithDic(parsed(R"({"gift_id": 3, "gift_name": "Rose", "gift_price": "8000",
                                                      "gift_status": 1, "extra": true})"));
  gift->gift_numbber = 8000;
  const Json::Value written = parsed(gift->getJsonStr());
  // JsonCpp returns member names in sorted order, so the expected list has to be alphabetical.
  EXPECT_EQ(written.getMemberNames(),
            (std::vector<std::string>{"create_time", "gift_id", "gift_name", "gift_numbber", "gift_picture",
                                      "gift_price", "gift_status", "sender"}));
  EXPECT_EQ(written["sender"], Json::Value(""));
  EXPECT_EQ(written["gift_id"], Json::Value("3"));
  EXPECT_EQ(written["gift_price"].asInt64(), 8000);
  // The amount has to be written as a whole number and not as a fraction or a text.
  EXPECT_TRUE(written["gift_numbber"].isIntegral());
  EXPECT_EQ(written["gift_numbber"].asInt64(), 8000);
  // formatWithDic leaves its receiver as it was; no dictionary: all empty.
  const auto other = gift->formatWithDic(Json::Value("not a dictionary"));
  EXPECT_EQ(gift->gift_name, "Rose");
  EXPECT_EQ(other->gift_id, "");
  EXPECT_EQ(other->gift_price, 0);
  // A pretty JSON reads back to the same record.
  EXPECT_EQ(GiftModel::initWithDic(written)->getJsonStr(), gift->getJsonStr());
}

}  // namespace giftmgrtest
