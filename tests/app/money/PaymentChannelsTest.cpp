// Recharge orders and their two outside channels: the WeChat pay request
// and its answers, and the PayPal payment screen with the pending ids that
// its completed payments leave until the server has verified them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/money/MoneyMgr.h"
#include "app/money/PaypalMgr.h"
#include "app/money/WXMgr.h"
#include "platform/ui/PaymentViewController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace paymentchannelstest {

using moneytest::Heard;
using moneytest::MoneyTest;

// Adds to the money fixture one way to start a payment and one list, events_, that records which
// of its blocks ran, with what and in which order. The tests wait on that list or compare it
// whole, so an extra or missing call fails them too.
class PaymentTest : public MoneyTest {
 protected:
  // The payment's blocks write what they hear into the event list.
  void pay(int64_t type, int32_t money) {
    // The amount goes in as yuan and is posted as fen, so 12 becomes 1200. The prefix written by
    // each block tells a finished payment ("succ"), a failed one ("err") and an order that could
    // not be created ("request") apart.
    MoneyMgr::sharedInstance().payWithType(
        type, money, "coins",
        [this](const Json::Value& object) { events_.push_back("succ " + plat::json::textForm(object)); },
        [this](const Json::Value& object) { events_.push_back("err " + plat::json::textForm(object)); },
        [this](const Json::Value& object) { events_.push_back("request " + plat::json::textForm(object)); });
  }
  // The WeChat client hands a pay answer back through the application.
  void wechatAnswers(int errCode, const std::string& errStr) {
    // The kit looks the response up by its URL, so it must be set under the same text before the
    // URL is opened. This two-argument form hides the fixture's one-argument wechatAnswers within
    // this class.
    const std::string url = std::string(moneytest::kWeChatAppId) + "://pay/?ret=" + std::to_string(errCode);
    plat::WeChatResp response;
    response.kind = plat::kWeChatRespKindPay;
    response.errCode = errCode;
    response.errStr = errStr;
    wechat_->setResponseForURL(url, response);
    plat::WeChatKit::shared().handleOpenURL(url, WXMgr::sharedManager());
  }
  // Null when nothing is presented or when the presented screen is of another type, so the tests
  // can poll it both for the screen's arrival and for its departure.
  std::shared_ptr<plat::ui::PaymentViewController> paymentScreen() {
    return std::dynamic_pointer_cast<plat::ui::PaymentViewController>(root_->presentedViewController());
  }
  Json::Value confirmation(const std::string& id) {
    Json::Value c(Json::objectValue);
    c["response"]["id"] = id;
    return c;
  }
  std::vector<std::string> events_;
};

TEST_F(PaymentTest, AWeChatOrderPostsItsAmountInFenAndReachesThePayRequestFieldByField) {
  Json::Value order(Json::objectValue);
  order["appid"] = "wxapp";
  // A JSON number here, though the request holds text, so that the conversion is exercised.
  order["partnerid"] = 1000000001;
  order["prepayid"] = "wx-prepay-1";
  order["package"] = "Sign=WXPay";
  order["noncestr"] = "n0nce";
  // Above 2147483647, the largest signed 32-bit value, so a signed conversion on the way would not
  // give this number back.
  order["timestamp"] = "3000000000";
  order["sign"] = "SIGNED";
  answer("bank/recharge/createOrder", 0, order);
  pay(MoneyMgr::kPayTypeWeChat, 12);
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 1; }));
  const auto posted = requestsTo("/liveapi/bank/recharge/createOrder");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(fieldOf(posted[0], "order_rmb_money"), "1200");
  EXPECT_EQ(fieldOf(posted[0], "pay_type"), "1");
  EXPECT_EQ(fieldOf(posted[0], "body"), "coins");
  EXPECT_EQ(fieldOf(posted[0], "login_uid"), moneytest::kUid);
  const plat::WeChatPayReq request = wechat_->sentPayRequests()[0];
  EXPECT_EQ(request.appId, "wxapp");
  EXPECT_EQ(request.partnerId, "1000000001") << "a number as its text";
  EXPECT_EQ(request.prepayId, "wx-prepay-1");
  EXPECT_EQ(request.package, "Sign=WXPay");
  EXPECT_EQ(request.nonceStr, "n0nce");
  EXPECT_EQ(request.timeStamp, 3000000000u) << "unsigned 32 bits";
  EXPECT_EQ(request.sign, "SIGNED");
  // Sending the request must run no block yet; the blocks wait for the client's answer.
  EXPECT_TRUE(events_.empty()) << "the outcome comes from WeChat";
}

TEST_F(PaymentTest, WeChatsAnswerRunsTheLatestPaymentsBlocks) {
  Heard heard({kNotificationPayResultWechatErr, kNotificationPayResultWechatSucc});
  // The blocks and the money notices in one list, in the order they run.
  Heard notices({kNotificationMoneyUpdateBalance, kNotificationMoneyUpdateList}, &events_);
  // One payment serves both answers below: its blocks stay in place after the failure and run
  // again for the success.
  pay(MoneyMgr::kPayTypeWeChat, 12);
  ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == 1; }));

  wechatAnswers(-2, "用户取消");
  EXPECT_EQ(heard.events, std::vector<std::string>{"PAY_RESULT_WECHAT_ERR ErrCode:-2, msg: 用户取消"});
  // Comparing the whole list also shows that a failure posts neither money notice.
  EXPECT_EQ(events_, std::vector<std::string>{"err ErrCode:-2, msg: 用户取消"});

  heard.events.clear();
  events_.clear();
  wechatAnswers(0, "");
  EXPECT_EQ(heard.events, std::vector<std::string>{"PAY_RESULT_WECHAT_SUCC"});
  // The success block runs first, with a null object, and only then are the balance and list
  // notices posted.
  EXPECT_EQ(events_, (std::vector<std::string>{"succ <null>", "MONEY_UPDATE_BANANCE", "MONEY_UPDATE_LIST"}));

  // A share answer is no payment answer.
  heard.events.clear();
  const std::string url = std::string(moneytest::kWeChatAppId) + "://share";
  plat::WeChatResp share;
  share.kind = plat::kWeChatRespKindShare;
  wechat_->setResponseForURL(url, share);
  plat::WeChatKit::shared().handleOpenURL(url, WXMgr::sharedManager());
  EXPECT_TRUE(heard.events.empty());
}

TEST_F(PaymentTest, AnOrderOfAnotherTypeIsOnlyCreatedAndARefusedOneReachesTheRequestBlock) {
  // Type 3 is neither WeChat nor PayPal. No answer is scripted here, so the money service itself
  // creates the order and its row can be awaited in the store.
  pay(3, 5);
  ASSERT_TRUE(runUntil([&] { return orderIds().size() == 1; }));
  // The checks below are for things that must not happen, so late work gets its chance to run
  // first.
  settle();
  EXPECT_TRUE(wechat_->sentPayRequests().empty());
  EXPECT_FALSE(root_->presentedViewController());
  EXPECT_TRUE(payment_->recorder().callsOf("preconnectWithEnvironment").empty());
  EXPECT_TRUE(events_.empty());

  server_.setAnswer("/liveapi/bank/recharge/createOrder", testnet::Answer::envelope(301, "bad amount", Json::Value()));
  pay(MoneyMgr::kPayTypeWeChat, 5);
  ASSERT_TRUE(runUntil([&] { return !events_.empty(); }));
  // The request block receives the server's message, not its code 301, and neither of the other
  // blocks runs.
  EXPECT_EQ(events_, std::vector<std::string>{"request bad amount"});
}

TEST_F(PaymentTest, APaypalOrderShowsTheKitsScreenWithOneDollarItem) {
  // The price comes from the order's order_usd_money in cents, not from the 12 yuan passed to pay:
  // 1999 becomes "19.99", 500 becomes "5" without trailing zeros, and the text "1" is read as a
  // number and becomes "0.01".
  struct Case {
    Json::Value cents;
    const char* price;
  };
  for (const Case& c : {Case{Json::Value(1999), "19.99"}, Case{Json::Value(500), "5"}, Case{Json::Value("1"), "0.01"}}) {
    Json::Value order(Json::objectValue);
    order["order_id"] = "ORDER-7";
    order["order_usd_money"] = c.cents;
    answer("bank/recharge/createOrder", 0, order);
    pay(MoneyMgr::kPayTypePaypal, 12);
    ASSERT_TRUE(runUntil([&] { return paymentScreen() != nullptr; })) << c.price;
    auto screen = paymentScreen();
    const plat::Payment& payment = screen->payment();
    ASSERT_EQ(payment.items.size(), 1u);
    EXPECT_EQ(payment.items[0].price, c.price);
    EXPECT_EQ(payment.items[0].name, "ORDER-7");
    EXPECT_EQ(payment.items[0].quantity, 1);
    EXPECT_EQ(payment.items[0].currency, "USD");
    EXPECT_EQ(payment.items[0].sku, "Hip-00037");
    EXPECT_EQ(payment.amount, c.price);
    EXPECT_EQ(payment.currencyCode, "USD");
    EXPECT_EQ(payment.shortDescription, "paypal");
    EXPECT_EQ(screen->configuration().merchantName, "Awesome Shirts, Inc.");
    EXPECT_FALSE(screen->configuration().acceptCreditCards);
    EXPECT_EQ(screen->configuration().payPalShippingAddressOption, 0);
    EXPECT_EQ(payment_->environment(), "sandbox");
    // The screen has to be gone before the next round; otherwise the wait for a screen would end
    // at once on this one, with the previous price. Its dismissal needs the test clock to move.
    ASSERT_TRUE(screen->cancel());
    clock_->advanceSeconds(1);
    ASSERT_TRUE(runUntil([&] { return paymentScreen() == nullptr; }));
  }
}

TEST_F(PaymentTest, ACompletedPaymentIsKeptBeforeItsVerificationGoesAndTheAnswerDecidesWhatStays) {
  // The server sees what the application had kept when the request came.
  std::vector<Json::Value> keptAtVerify;
  // The handler captures this by reference, so the rounds further down change the server's answer
  // without installing a new handler.
  int verifyCode = 0;
  server_.setHandler("/liveapi//bank/paypal/verify", [&](const testnet::RecordedRequest&) {
    // Read while the request is being handled: an id saved only after sending, or only on the
    // answer, would be missing from this copy.
    keptAtVerify.push_back(plat::UserDefaults::standardUserDefaults().objectForKey("PAYPALID"));
    return testnet::Answer::envelope(verifyCode, "", Json::Value(Json::objectValue));
  });
  Json::Value order(Json::objectValue);
  order["order_id"] = "ORDER-8";
  order["order_usd_money"] = 500;
  answer("bank/recharge/createOrder", 0, order);
  pay(MoneyMgr::kPayTypePaypal, 35);
  ASSERT_TRUE(runUntil([&] { return paymentScreen() != nullptr; }));
  auto screen = paymentScreen();
  ASSERT_TRUE(screen->pay());
  // Checked right after pay, without running the loop, so the progress text must already be up
  // when the call returns.
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs()[0]->labelText(), "load...");
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs()[0]->mode(), plat::ui::ProgressHUDMode::Text);
  ASSERT_TRUE(runUntil([&] { return !events_.empty(); }));
  ASSERT_EQ(keptAtVerify.size(), 1u);
  ASSERT_EQ(keptAtVerify[0].size(), 1u);
  // The kit makes the id up, so the test takes it from the kept list and then expects the same one
  // in the request.
  const std::string id = keptAtVerify[0][0].asString();
  EXPECT_EQ(id.rfind("PAYID-", 0), 0u);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi//bank/paypal/verify")[0], "paypal_id"), id);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi//bank/paypal/verify")[0], "login_token"), moneytest::kToken);
  EXPECT_EQ(events_, std::vector<std::string>{"succ <null>"});
  // Removing the last id leaves an empty array under the key, not a missing value.
  EXPECT_EQ(defaultsValue("PAYPALID"), Json::Value(Json::arrayValue));
  clock_->advanceSeconds(1);
  ASSERT_TRUE(runUntil([&] { return paymentScreen() == nullptr && plat::ui::ProgressHUD::visibleHUDs().empty(); }));

  // Every equal entry goes on 0 and on 312; any other answer keeps them.
  struct Case {
    int code;
    std::vector<std::string> left;
    const char* event;
  };
  // Starting from A, B, A and verifying A, codes 0 and 312 leave only B, though 312 still counts
  // as an error for the blocks. Code 500 leaves all three entries in their order, so the id can be
  // verified again.
  for (const Case& c : {Case{0, {"B"}, "succ <null>"}, Case{312, {"B"}, "err 312"},
                        Case{500, {"A", "B", "A"}, "err 500"}}) {
    plat::UserDefaults::standardUserDefaults().setObject(*plat::json::parse(R"(["A", "B", "A"])"), "PAYPALID");
    verifyCode = c.code;
    events_.clear();
    Json::Value done, failed;
    // Two sets of blocks hear this answer: the ones passed here get the content or the code, while
    // the ones given to pay earlier still stand and write the "succ" or "err" event awaited below.
    MoneyMgr::sharedInstance().paypalVerifyWithId("A", [&](const Json::Value& v) { done = v; },
                                                  [&](const Json::Value& v) { failed = v; });
    ASSERT_TRUE(runUntil([&] { return !events_.empty(); })) << c.code;
    EXPECT_EQ(MoneyMgr::pendingPaypalIds(), c.left) << c.code;
    EXPECT_EQ(events_, std::vector<std::string>{c.event}) << c.code;
    if (c.code == 0) {
      EXPECT_TRUE(done.isObject()) << "the content";
    } else {
      EXPECT_EQ(failed, c.code) << "the code value";
    }
  }
}

TEST_F(PaymentTest, TwoPaymentsBeforeEitherAnswerKeepBothAndCancellingKeepsNothing) {
  // Two paid orders whose notices named their PayPal ids.
  for (const auto& [orderId, fen, paypalId] : std::vector<std::tuple<std::string, int64_t, std::string>>{
           {"O-ONE", 1000, "PAYID-ONE"}, {"O-TWO", 2000, "PAYID-TWO"}}) {
    // The orders go straight into the ledger and are paid there under their PayPal ids, so the
    // server already knows both ids when the application asks to verify them.
    testnet::MoneyOrder order;
    order.orderId = orderId;
    order.uid = moneytest::kUid;
    order.payType = MoneyMgr::kPayTypePaypal;
    order.rmbFen = fen;
    ASSERT_TRUE(money_.ledger().addOrder(order));
    ASSERT_EQ(money_.payOrder(orderId, paypalId), testnet::MoneyNotice::kCredited);
  }
  // Never presented; it only serves as the sender argument for the delegate calls below.
  auto screen = std::make_shared<plat::ui::PaymentViewController>(plat::Payment(), plat::PaymentConfiguration(),
                                                                  PaypalMgr::sharedManager());
  PaypalMgr::sharedManager()->paymentViewControllerDidCompletePayment(*screen, confirmation("PAYID-ONE"));
  // The loop does not run between the two completions, so no answer can have been handled yet. The
  // second id must be added to the kept list rather than replace the first.
  PaypalMgr::sharedManager()->paymentViewControllerDidCompletePayment(*screen, confirmation("PAYID-TWO"));
  EXPECT_EQ(MoneyMgr::pendingPaypalIds(), (std::vector<std::string>{"PAYID-ONE", "PAYID-TWO"}));
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi//bank/paypal/verify").size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingPaypalIds().empty(); })) << "each goes with its own answer";
  // In fen: 30000 at the start plus 1000 and 2000 gives 33000, so each order counts once even
  // after its verification.
  EXPECT_EQ(readBalance(), moneytest::kOpeningFen + 3000);

  Json::Value order(Json::objectValue);
  order["order_id"] = "ORDER-9";
  order["order_usd_money"] = 500;
  answer("bank/recharge/createOrder", 0, order);
  pay(MoneyMgr::kPayTypePaypal, 35);
  ASSERT_TRUE(runUntil([&] { return paymentScreen() != nullptr; }));
  ASSERT_TRUE(paymentScreen()->cancel());
  clock_->advanceSeconds(1);
  ASSERT_TRUE(runUntil([&] { return paymentScreen() == nullptr; }));
  // Gives a verification wrongly sent on cancelling time to show up before the count, which must
  // still be the two from above.
  settle();
  EXPECT_TRUE(defaultsValue("PAYPALID").empty());
  EXPECT_EQ(requestsTo("/liveapi//bank/paypal/verify").size(), 2u) << "nothing verified";
  EXPECT_TRUE(events_.empty());
}

}  // namespace paymentchannelstest
