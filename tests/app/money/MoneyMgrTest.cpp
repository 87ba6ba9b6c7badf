// The money manager's conversions and server requests: what each sends, how
// it reads the answer, and the balance figures that "10007" refreshes.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/money/MoneyMgr.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace moneymgrtest {

using moneytest::MoneyTest;

// The conversions are static and need neither server nor sign-in, so these tests use no fixture.
TEST(MoneyConversionTest, AmountsConvertBetweenFenAndYuan) {
  EXPECT_EQ(MoneyMgr::stringConverseMoneyYuanToFen(12), "1200");
  EXPECT_EQ(MoneyMgr::stringConverseMoneyYuanToFen(0.1), "10");
  // 0.125 yuan is exactly 12.5 fen in binary, a true tie. The C format rounds ties to the even
  // digit by default, which gives 12 and not 13.
  EXPECT_EQ(MoneyMgr::stringConverseMoneyYuanToFen(0.125), "12") << "%.0f: the nearest whole fen";
  EXPECT_EQ(MoneyMgr::stringConverseMoneyFenToYuan(12345.6), "123.46");
  EXPECT_DOUBLE_EQ(MoneyMgr::converseMoneyYuanToFen(1.5), 150);
  EXPECT_DOUBLE_EQ(MoneyMgr::converseMoneyFenToYuan(150), 1.5);
  struct Case {
    double fen;
    const char* yuan;
  };
  // The shorter form drops trailing zeros, so 1250 reads "12.5" and not "12.50". For -0.4 the
  // value rounds to zero and must lose its sign as well. The last row makes sure that large
  // amounts are written out in digits.
  for (const Case& c : std::vector<Case>{{0, "0"}, {1250, "12.5"}, {1999, "19.99"}, {5, "0.05"},
                                         {-0.4, "0"}, {-1999, "-19.99"}, {100000000000.0, "1000000000"}}) {
    EXPECT_EQ(MoneyMgr::stringConverseMoneyFenToYuan(c.fen), c.yuan) << c.fen;
  }
}

TEST(MoneyConversionTest, RoundingIsPlainOnTheDecimalFormWithoutTrailingZeros) {
  struct Case {
    double value;
    int64_t places;
    const char* text;
  };
  // The double nearest 1.005 lies slightly below it, so rounding the binary value would give 1;
  // "1.01" needs the decimal form to be rounded. Ties go away from zero, so -2.5 becomes -3. A
  // negative number of places acts like none: 123.456 with -1 gives "123". 1e21 is beyond a 64-bit
  // integer and still has to come out in full digits.
  for (const Case& c : std::vector<Case>{{12.5, 2, "12.5"},
                                         {12, 2, "12"},
                                         {0.35, 2, "0.35"},
                                         {2.505, 2, "2.51"},
                                         {1.005, 2, "1.01"},
                                         {-2.5, 0, "-3"},
                                         {9.995, 2, "10"},
                                         {99.96, 1, "100"},
                                         {0.0049, 2, "0"},
                                         {-0.0049, 2, "0"},
                                         {123.456, -1, "123"},
                                         {1e21, 2, "1000000000000000000000"}}) {
    EXPECT_EQ(MoneyMgr::notRounding(c.value, c.places), c.text) << c.value << " " << c.places;
  }
}

TEST_F(MoneyTest, TheUserInfoNoticeRefreshesTheFourFigures) {
  ASSERT_TRUE(server_.store().execute(
      "UPDATE money_account SET withdraw = 1500, unpay = 250, duein = 75 WHERE uid = ?", {moneytest::kUid}));
  // The test makes no balance request of its own at this point: posting the notice must lead the
  // manager to send it.
  NotificationUtil::postNotification(kNotificationUserInfoReady);
  MoneyMgr& money = MoneyMgr::sharedInstance();
  // The wait looks at one figure only, and the other three are checked straight after it. They
  // have to be stored together from one answer, with no later request for the rest.
  ASSERT_TRUE(runUntil([&] { return money.available_money() == moneytest::kOpeningFen; }));
  EXPECT_EQ(money.withdraw_money(), 1500);
  EXPECT_EQ(money.unpay_money(), 250);
  EXPECT_EQ(money.duein_money(), 75);
  const auto asked = requestsTo("/liveapi/bank/account/getBalance");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(fieldOf(asked[0], "login_uid"), moneytest::kUid);

  // A refusal leaves the figures and hands "msg" on.
  server_.setAnswer("/liveapi/bank/account/getBalance", testnet::Answer::envelope(5, "busy", Json::Value()));
  Json::Value failure;
  money.getBalance(nullptr, [&](const Json::Value& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.isNull(); }));
  // This request's failure block gets the bare message text. The list requests tested below hand
  // over the whole reply instead, so a caller can't treat the two alike.
  EXPECT_EQ(failure, "busy");
  EXPECT_EQ(money.available_money(), moneytest::kOpeningFen);
}

TEST_F(MoneyTest, TheWithdrawalEntryShowsForTeachersOnlyAndAFailureHidesIt) {
  MoneyMgr& money = MoneyMgr::sharedInstance();
  // The manager's own request when the fixture made it is not counted.
  const size_t before = requestsTo("/liveapi//bank/account/getWithdrawVisible").size();
  struct Case {
    const char* uid;
    const char* token;
    int64_t shown;
  };
  for (const Case& c : {Case{moneytest::kTeacherUid, moneytest::kTeacherToken, 1}, Case{moneytest::kUid, moneytest::kToken, 0}}) {
    signInAs(c.uid, c.token);
    // The value -1 is neither of the two expected results, so both 1 for the teacher and 0 for the
    // student must have been written by the answer.
    money.setHasWithdraw(-1);
    bool done = false;
    money.getWithdrawVisible([&](const Json::Value&) { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(money.hasWithdraw(), c.shown) << c.uid;
  }
  // The API name begins with a slash and the base path ends with one, hence the double slash.
  // Tidying the name would change the path that the server sees.
  EXPECT_EQ(requestsTo("/liveapi//bank/account/getWithdrawVisible").size(), before + 2)
      << "the name keeps its leading /";
  // A refusal and a failed request both hide it.
  for (const auto& [what, refusal] : {std::pair{"refused", testnet::Answer::envelope(9, "later", Json::Value(1))},
                                      std::pair{"failed", testnet::Answer::closed()}}) {
    // The refusal carries the content 1 together with code 9. Reading the content without looking
    // at the code would show the entry, so the code has to decide first. The other case closes the
    // connection and brings no reply at all.
    server_.setAnswer("/liveapi//bank/account/getWithdrawVisible", refusal);
    // The entry starts out visible, so the 0 expected below can only come from the failure being
    // handled.
    money.setHasWithdraw(1);
    Json::Value failure;
    money.getWithdrawVisible(nullptr, [&](const Json::Value& f) { failure = f; });
    ASSERT_TRUE(runUntil([&] { return !failure.isNull(); })) << what;
    EXPECT_EQ(money.hasWithdraw(), 0) << what;
  }
}

TEST_F(MoneyTest, ListRequestsSendTheirCursorsAndOnlyTheFieldsTheyHave) {
  // Each list gets an empty array with code 0, enough for the success block to run; what matters
  // here is the fields that the requests carry.
  for (const char* api : {"bank/account/serialDetailList", "v2/multilive/gift/loadRecordList",
                          "v2/multilive/course/loadClassBillsList", "v2/multilive/record/loadRewardRecordList"}) {
    answer(api, 0, Json::Value(Json::arrayValue));
  }
  MoneyMgr& money = MoneyMgr::sharedInstance();
  int answers = 0;
  auto done = [&](const Json::Value& content) {
    EXPECT_TRUE(content.isArray());
    ++answers;
  };
  // Zeros stand for "from the start, usual size": they leave as create_time "-1" and page_size
  // "8". The next call passes real values, which go out unchanged.
  money.detailList(0, 0, done, nullptr);
  money.detailList(1767225600123, 20, done, nullptr);
  // A null order id is sent by the gift list as the text "(null)", while the course list leaves
  // the field out. The checks below hold both forms fixed.
  money.giftList(0, 3, Json::Value(), 0, done, nullptr);
  money.rewardList(0, 2, Json::Value(77), 5, done, nullptr);
  money.courseList(std::nullopt, 1, Json::Value("C-9"), 10, done, nullptr);
  money.courseList(std::string("40"), 1, Json::Value(), 10, done, nullptr);
  // Six calls succeed through the same block, so the count reaches six only when each of them has
  // been answered.
  ASSERT_TRUE(runUntil([&] { return answers == 6; }));

  // Requests sent together may arrive in either order.
  auto sentFields = [&](const std::string& path, std::vector<const char*> names) {
    std::set<std::vector<std::string>> sent;
    for (const auto& request : requestsTo(path)) {
      std::vector<std::string> values;
      for (const char* name : names) values.push_back(fieldOf(request, name));
      sent.insert(values);
    }
    return sent;
  };
  EXPECT_EQ(sentFields("/liveapi/bank/account/serialDetailList", {"create_time", "page_size"}),
            (std::set<std::vector<std::string>>{{"-1", "8"}, {"1767225600123", "20"}}));
  const auto gifts = requestsTo("/liveapi/v2/multilive/gift/loadRecordList");
  ASSERT_EQ(gifts.size(), 1u);
  EXPECT_EQ(fieldOf(gifts[0], "order_id"), "(null)");
  EXPECT_EQ(fieldOf(gifts[0], "type"), "3");
  const auto rewards = requestsTo("/liveapi/v2/multilive/record/loadRewardRecordList");
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(fieldOf(rewards[0], "order_id"), "77");
  EXPECT_EQ(fieldOf(rewards[0], "page_size"), "5");
  // The first course call has no count and sends no current_count; the second passes "40" but a
  // null order id, so it leaves out order_id. Neither sends create_time.
  EXPECT_EQ(sentFields("/liveapi/v2/multilive/course/loadClassBillsList", {"current_count", "order_id", "create_time"}),
            (std::set<std::vector<std::string>>{{"<missing>", "C-9", "<missing>"}, {"40", "<missing>", "<missing>"}}));

  // Another code hands the whole reply to the failure block.
  server_.setAnswer("/liveapi/bank/account/serialDetailList",
                    testnet::Answer::envelope(9, "later", Json::Value(Json::arrayValue)));
  Json::Value failure;
  money.detailList(0, 0, nullptr, [&](const Json::Value& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.isNull(); }));
  EXPECT_EQ(failure["code"], 9);
  EXPECT_EQ(failure["msg"], "later");
}

TEST_F(MoneyTest, SmallerRequestsHandTheirAnswersOnAsTheySay) {
  MoneyMgr& money = MoneyMgr::sharedInstance();
  Json::Value content(Json::objectValue);
  content["count"] = 2;
  // Two of the names start with a slash and two don't. The paths checked below keep that
  // difference, with a double slash after "/liveapi" for the first kind.
  answer("/bank/repayMessage/countUnread", 0, content);
  answer("/bank/repayMessage/read", 7);
  answer("bank/feedback/submit", 3);
  answer("account/info/getGradeConfig", 0, content);
  Json::Value unread, readFailure, grade;
  bool feedbackCalled = false;
  money.getNewPayMoneyTips([&](const Json::Value& reply) { unread = reply; }, nullptr);
  money.readNewPayMoneyTips(Json::Value(42), nullptr, [&](const Json::Value& f) { readFailure = f; });
  // Both blocks set the same flag, so the check at the end covers success and failure with a
  // single value.
  money.feedback(Json::Value("S-1"), "wrong fee", [&](const Json::Value&) { feedbackCalled = true; },
                 [&](const Json::Value&) { feedbackCalled = true; });
  money.loadGradeConfig([&](const Json::Value& c) { grade = c; }, 4, nullptr);
  // The complaint calls neither block, so its arrival at the server is the only thing to wait for.
  // The settle() after it leaves time for the answer to be handled; without it the flag could be
  // checked before a wrong call had a chance to happen.
  ASSERT_TRUE(runUntil([&] {
    return !unread.isNull() && readFailure.isString() && !grade.isNull() && countOf("bank/feedback/submit") == 1;
  }));
  settle();
  EXPECT_EQ(unread["content"]["count"], 2) << "the whole reply";
  EXPECT_EQ(fieldOf(requestsTo("/liveapi//bank/repayMessage/read")[0], "message_id"), "42");
  EXPECT_EQ(grade["count"], 2) << "the content";
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getGradeConfig")[0], "grade"), "4");
  EXPECT_FALSE(feedbackCalled) << "a refused complaint calls nothing";
  const auto complaint = requestsTo("/liveapi/bank/feedback/submit")[0];
  EXPECT_EQ(complaint.method, "POST");
  EXPECT_EQ(fieldOf(complaint, "serial_id"), "S-1");
  EXPECT_EQ(fieldOf(complaint, "content"), "wrong fee");
}

TEST_F(MoneyTest, TheDeveloperTopUpCreditsTheSignedInUserAndABadAmountNothing) {
  struct Case {
    const char* amount;
    int code;
    int64_t balance;
  };
  // The rows run in order on one account and the balances add up: 1000000 is credited, "12.5" and
  // "0" are refused and leave the sum, then "1" brings it to 1000001 above the opening balance.
  // Reordering the rows would change the expected figures.
  const Case cases[] = {
      {"1000000", 0, moneytest::kOpeningFen + 1000000},
      {"12.5", testnet::MoneyService::kBadAmountCode, moneytest::kOpeningFen + 1000000},
      {"0", testnet::MoneyService::kBadAmountCode, moneytest::kOpeningFen + 1000000},
      {"1", 0, moneytest::kOpeningFen + 1000001},
  };
  for (const Case& c : cases) {
    // As the developer screen sends it: the API named with a leading "/".
    Json::Value params(Json::objectValue);
    params["login_uid"] = moneytest::kUid;
    params["login_token"] = moneytest::kToken;
    params["amount"] = c.amount;
    Json::Value reply;
    // A transport error is put into the same variable as a text. The wait then ends at once, and
    // the isObject() check prints the error instead of running into a timeout.
    UserMgr::sharedInstance().queryApiName(
        "/bank/account/addBalance", &params, 0, 0, [&](const Json::Value& envelope) { reply = envelope; },
        [&](const std::string& error) { reply = error; });
    ASSERT_TRUE(runUntil([&] { return !reply.isNull(); })) << c.amount;
    ASSERT_TRUE(reply.isObject()) << c.amount << ": " << reply.toStyledString();
    EXPECT_EQ(reply["code"], c.code) << c.amount;
    // The balance is read anew after each request, so a refusal that still credited something
    // would show here even though its code was right.
    EXPECT_EQ(readBalance(), c.balance) << c.amount;
  }
}

TEST_F(MoneyTest, APackageListIsSortedByItsPriceAndAListThatIsNoArrayChangesNothing) {
  Json::Value list(Json::arrayValue);
  // The prices are texts, one of them no number, while bank_amount is a number. The model is
  // expected to turn both kinds into texts.
  for (const char* rmb : {"30", "6", "abc", "98", "12.5"}) {
    Json::Value p(Json::objectValue);
    p["product_id"] = std::string("p") + rmb;
    p["rmb_money"] = rmb;
    p["bank_amount"] = 100;
    list.append(p);
  }
  // An entry without fields is not dropped: it becomes a model whose texts are empty, which is why
  // six entries are expected.
  list.append(Json::Value(Json::objectValue));
  answer("bank/applePay/loadProductList", 0, list);
  std::vector<DiamondModel> got;
  bool called = false;
  MoneyMgr::sharedInstance().loadProductList([&](const std::vector<DiamondModel>& p) { got = p; called = true; },
                                             nullptr);
  ASSERT_TRUE(runUntil([&] { return called; }));
  std::vector<std::string> order;
  for (const DiamondModel& p : got) order.push_back(p.product_id);
  // The list arrives as 30, 6, abc, 98, 12.5 and the empty entry. The two entries without a
  // numeric price keep their places, and the others are ordered between them: 6 before 30, then
  // 12.5 before 98.
  EXPECT_EQ(order, (std::vector<std::string>{"p6", "p30", "pabc", "p12.5", "p98", ""}));
  EXPECT_EQ(got[0].bank_amount, "100") << "every field a text";
  EXPECT_EQ(got[5].rmb_money, "");
  // The sorted list is also kept in DataMgr, in its JSON form; this copy serves below to show that
  // later answers leave it alone.
  const Json::Value stored = DataMgr::sharedInstance().serviceProducts();
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored[0]["product_id"], "p6");

  // Each of these contents comes with code 0, so the answer counts as accepted and only its shape
  // is wrong: a dictionary, a text and null.
  for (const Json::Value& content : {Json::Value(Json::objectValue), Json::Value("6"), Json::Value()}) {
    answer("bank/applePay/loadProductList", 0, content);
    // Neither block is called for such an answer, so the test can't wait for one. It counts
    // requests and then settles before it checks that nothing happened.
    const size_t before = countOf("bank/applePay/loadProductList");
    called = false;
    bool failed = false;
    MoneyMgr::sharedInstance().loadProductList([&](const std::vector<DiamondModel>&) { called = true; },
                                               [&](const Json::Value&) { failed = true; });
    ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/loadProductList") == before + 1; }));
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(failed);
    EXPECT_EQ(DataMgr::sharedInstance().serviceProducts(), stored);
  }
}

TEST_F(MoneyTest, ARefusedReceiptIsReportedWithItsMessageAndTransaction) {
  server_.setAnswer("/liveapi/bank/applePay/verifyReceipt",
                    testnet::Answer::envelope(17, "receipt expired", Json::Value()));
  bool called = false;
  // Success and failure share one flag, because a refused receipt must reach neither block; the
  // wait below is for the bug report instead.
  MoneyMgr::sharedInstance().verifyApplePruchase("ABCDEF", "T-77", [&](const Json::Value&) { called = true; },
                                                 [&](const Json::Value&) { called = true; });
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  const auto report = requestsTo("/liveapi/base/bug/gather")[0];
  // The report joins the server's message with the transaction id, so a refused purchase can be
  // traced from the report alone.
  EXPECT_EQ(fieldOf(report, "text"),
            BugMgr::reportText("验证苹果支付失败：receipt expired 流水单号：T-77", "MoneyMgr"));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/bank/applePay/verifyReceipt")[0], "en_receipt_data"), "ABCDEF");
  settle();
  EXPECT_FALSE(called) << "the failure reaches the report only";

  // An answer without a code is no acceptance: "(null)" for its missing
  // message.
  server_.setAnswer("/liveapi/bank/applePay/verifyReceipt",
                    testnet::Answer::text(200, R"({"content": {}})", "application/json; charset=utf-8"));
  // Both blocks are null here, so a refusal must be handled without assuming that the caller gave
  // any.
  MoneyMgr::sharedInstance().verifyApplePruchase("ABCDEF", "T-78", nullptr, nullptr);
  // The report on T-77 is already recorded, so the test waits for a second one and then searches
  // them all for T-78 instead of relying on a position.
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") >= 2; }));
  bool found = false;
  for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
    found = found || fieldOf(r, "text").find("验证苹果支付失败：(null) 流水单号：T-78") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace moneymgrtest
