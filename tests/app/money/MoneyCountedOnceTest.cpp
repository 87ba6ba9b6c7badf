// Money is counted once: whatever reaches the server twice (a payment's
// notice, a PayPal id, a store transaction) raises the balance once, what
// failed raises nothing, a lost answer keeps its pending record, and the
// next sign-in settles it; pending records survive a new start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/money/PaypalMgr.h"
#include "app/money/ReceiptModel.h"
#include "app/money/WXMgr.h"
#include "platform/ui/PaymentViewController.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace moneyoncetest {

using moneytest::kOpeningFen;
using moneytest::MoneyTest;

class CountedOnceTest : public MoneyTest {
 protected:
  void payByWeChat(int32_t yuan) {
    const size_t before = wechat_->sentPayRequests().size();
    MoneyMgr::sharedInstance().payWithType(MoneyMgr::kPayTypeWeChat, yuan, "coins", nullptr, nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return wechat_->sentPayRequests().size() == before + 1; }));
  }
  // A PayPal order of `yuan` whose payment the user completes with the id
  // that the payment service's notice gives the server.
  void payByPaypal(int32_t yuan, const std::string& paypalId, bool notice = true) {
    MoneyMgr::sharedInstance().payWithType(MoneyMgr::kPayTypePaypal, yuan, "coins", nullptr, nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return root_->presentedViewController() != nullptr; }));
    if (notice) { ASSERT_EQ(money_.payOrder(orderIds().back(), paypalId), testnet::MoneyNotice::kCredited); }
    Json::Value confirmation(Json::objectValue);
    confirmation["response"]["id"] = paypalId;
    auto screen = std::dynamic_pointer_cast<plat::ui::PaymentViewController>(root_->presentedViewController());
    ASSERT_TRUE(screen);
    PaypalMgr::sharedManager()->paymentViewControllerDidCompletePayment(*screen, confirmation);
  }
  // A route that answers as the money service does, but loses the first
  // `lost` answers on the way back (a gateway error) after the server has
  // handled the request, or before when `beforeServer`.
  template <class Answerer>
  void loseAnswers(const std::string& path, int lost, bool beforeServer, Answerer answerer) {
    auto left = std::make_shared<int>(lost);
    server_.setHandler(path, [this, left, beforeServer, answerer](const testnet::RecordedRequest& request) {
      if (*left > 0 && beforeServer) {
        --*left;
        return testnet::Answer::text(502, "bad gateway");
      }
      testnet::Answer answer = (money_.*answerer)(request);
      if (*left > 0) {
        --*left;
        return testnet::Answer::text(502, "bad gateway");
      }
      return answer;
    });
  }
  void signInAgain() {
    MoneyMgr::sharedInstance().isGoPaypalVerify();
    MoneyMgr::sharedInstance().isGoAppleVerify();
  }
};

TEST_F(CountedOnceTest, AWeChatAnswerDeliveredTwiceForOnePaidOrderCountsOnce) {
  payByWeChat(12);
  const std::string order = orderIds().back();
  EXPECT_EQ(money_.payOrder(order), testnet::MoneyNotice::kCredited);
  EXPECT_EQ(money_.payOrder(order), testnet::MoneyNotice::kRepeated) << "the service may notify twice";
  wechatAnswers(0);
  wechatAnswers(0);
  EXPECT_EQ(readBalance(), kOpeningFen + 1200);

  // An answer of -2 for an order nobody paid raises nothing.
  payByWeChat(30);
  wechatAnswers(-2);
  EXPECT_EQ(readBalance(), kOpeningFen + 1200);
  const auto bills = money_.ledger().bills(moneytest::kUid);
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0]["amount"].asInt64(), 1200);
  EXPECT_EQ(bills[0]["kind"], "recharge");
}

TEST_F(CountedOnceTest, APaypalIdVerifiedTwiceAlsoAtTheNextSignInCountsOnce) {
  // The first verification reaches the server, its answer is lost.
  loseAnswers("/liveapi//bank/paypal/verify", 1, false, &testnet::MoneyService::paypalVerify);
  payByPaypal(35, "PAYID-LOST");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi//bank/paypal/verify").size() == 1; }));
  settle();
  EXPECT_EQ(MoneyMgr::pendingPaypalIds(), std::vector<std::string>{"PAYID-LOST"}) << "a lost answer keeps the id";
  signInAgain();
  ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingPaypalIds().empty(); }));
  EXPECT_EQ(requestsTo("/liveapi//bank/paypal/verify").size(), 2u);
  EXPECT_EQ(readBalance(), kOpeningFen + 3500);
  signInAgain();
  settle();
  EXPECT_EQ(requestsTo("/liveapi//bank/paypal/verify").size(), 2u) << "nothing left to verify";

  // A cancelled screen raises nothing and keeps nothing.
  MoneyMgr::sharedInstance().payWithType(MoneyMgr::kPayTypePaypal, 50, "coins", nullptr, nullptr, nullptr);
  ASSERT_TRUE(runUntil([&] { return root_->presentedViewController() != nullptr; }));
  std::dynamic_pointer_cast<plat::ui::PaymentViewController>(root_->presentedViewController())->cancel();
  settle();
  EXPECT_TRUE(MoneyMgr::pendingPaypalIds().empty());
  EXPECT_EQ(readBalance(), kOpeningFen + 3500);
}

TEST_F(CountedOnceTest, AFailingSignInVerificationRetriesAfterADelayAFewTimesOnly) {
  server_.setAnswer("/liveapi//bank/paypal/verify", testnet::Answer::text(502, "down"));
  plat::UserDefaults::standardUserDefaults().setObject(*plat::json::parse(R"(["P1", "P2"])"), "PAYPALID");
  const auto verifications = [&] { return requestsTo("/liveapi//bank/paypal/verify").size(); };
  // A pass has failed once both ids went and the retry waits.
  const auto failedPass = [&](size_t sent) {
    return runUntil([&] { return verifications() == sent && MoneyMgr::sharedInstance().paypalRetryScheduled(); });
  };
  signInAgain();
  ASSERT_TRUE(failedPass(2));
  const size_t passes = MoneyMgr::kPaypalRetryPasses;
  for (size_t pass = 1; pass <= passes; ++pass) {
    clock_->advanceSeconds(MoneyMgr::kPaypalRetryDelaySeconds - 1);
    settle();
    EXPECT_EQ(verifications(), 2 * pass) << "not before the delay";
    // The delay is a float of seconds turned into nanoseconds: a hair more.
    clock_->advanceSeconds(1.001);
    if (pass < passes) {
      ASSERT_TRUE(failedPass(2 * (pass + 1))) << "one pass for both ids";
    } else {
      ASSERT_TRUE(runUntil([&] { return verifications() == 2 * (pass + 1); })) << "one pass for both ids";
    }
  }
  clock_->advanceSeconds(10 * MoneyMgr::kPaypalRetryDelaySeconds);
  settle();
  EXPECT_EQ(verifications(), 2u * (MoneyMgr::kPaypalRetryPasses + 1)) << "none after the bound";
  EXPECT_EQ(MoneyMgr::pendingPaypalIds(), (std::vector<std::string>{"P1", "P2"})) << "kept for the next sign-in";

  // The next sign-in starts again with a fresh bound.
  signInAgain();
  ASSERT_TRUE(runUntil([&] { return verifications() == 2u * (MoneyMgr::kPaypalRetryPasses + 2); }));
}

TEST_F(CountedOnceTest, ALostReceiptAnswerKeepsItsRecordAndTheNextSignInCreditsItOnce) {
  struct Case {
    const char* what;
    bool beforeServer;
  };
  for (const Case& c : {Case{"lost on the way to the server", true}, Case{"lost on the way back", false}}) {
    SCOPED_TRACE(c.what);
    const double before = readBalance();
    loseAnswers("/liveapi/bank/applePay/verifyReceipt", 1, c.beforeServer, &testnet::MoneyService::verifyReceipt);
    const size_t sent = countOf("bank/applePay/verifyReceipt");
    IAPMgr::sharedInstance().directBuyProduct(store_->products()[1]);  // coins60
    ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == sent + 1; }));
    settle();
    ASSERT_EQ(MoneyMgr::pendingReceipts().size(), 1u) << "kept";
    signInAgain();
    ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingReceipts().empty(); }));
    EXPECT_EQ(readBalance(), before + 6000);
  }
}

TEST_F(CountedOnceTest, ATransactionRedeliveredAfterANewStartCountsOnce) {
  // The purchase reaches the server, but the application ends before it
  // finished the transaction: the store still holds it.
  store_->addPayment("coins300");
  ASSERT_TRUE(runUntil([&] { return store_->transactions().size() == 1 &&
                                    store_->transactions()[0].state == plat::StoreTransactionState::kPurchased; }));
  IAPMgr::sharedInstance().verifyPruchase(store_->transactions()[0].transactionIdentifier);
  ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingReceipts().empty(); }));
  EXPECT_EQ(readBalance(), kOpeningFen + 30000);

  // A new start: the store hands the unfinished purchase over again with
  // the next purchase, which counts too.
  useNewStore();
  resetManagers();
  IAPMgr::sharedInstance().directBuyProduct(store_->products()[1]);  // coins60
  ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == 3; }));
  ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingReceipts().empty() && store_->transactions().empty(); }));
  EXPECT_EQ(readBalance(), kOpeningFen + 30000 + 6000);

  // A failed transaction and a refused receipt raise nothing.
  store_->scriptPayments({plat::StorePaymentOutcome::cancelled()});
  IAPMgr::sharedInstance().directBuyProduct(store_->products()[0]);
  ASSERT_TRUE(runUntil([&] { return store_->recorder().callsOf("finishTransaction").size() == 3; }));
  ReceiptModel forged;
  forged.uid = moneytest::kUid;
  forged.transactionIdentifier = "FORGED";
  forged.receipt = "00FF";
  Json::Value pending(Json::objectValue);
  pending["FORGED"] = forged.archive();
  plat::UserDefaults::standardUserDefaults().setObject(pending, "APPLEID");
  signInAgain();
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") >= 1; }));
  EXPECT_EQ(readBalance(), kOpeningFen + 30000 + 6000);
  EXPECT_TRUE(MoneyMgr::pendingReceipts().isMember("FORGED")) << "refused: kept";
}

TEST_F(CountedOnceTest, PendingRecordsSurviveANewStartAndTheNextSignInVerifiesTheUsersOwn) {
  server_.setAnswer("/liveapi/bank/applePay/verifyReceipt", testnet::Answer::envelope(9, "later", Json::Value()));
  server_.setAnswer("/liveapi//bank/paypal/verify", testnet::Answer::envelope(9, "later", Json::Value()));
  for (const char* id : {"T1", "T2", "T3"}) IAPMgr::sharedInstance().verifyPruchase(id);
  signInAs("300003", "token-300003");
  IAPMgr::sharedInstance().verifyPruchase("T-OTHER");
  MoneyMgr::addPendingPaypalId("PAYID-KEPT");
  ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == 4; }));
  settle();
  const Json::Value receipts = MoneyMgr::pendingReceipts();
  ASSERT_EQ(receipts.size(), 4u);

  // A new start reads the store again.
  plat::UserDefaults::resetForTesting();
  resetManagers();
  EXPECT_EQ(MoneyMgr::pendingReceipts(), receipts);
  EXPECT_EQ(MoneyMgr::pendingPaypalIds(), std::vector<std::string>{"PAYID-KEPT"});

  // The student signs in again: three receipts of theirs go, not the other's.
  signInAs(moneytest::kUid, moneytest::kToken);
  server_.clearRecordedRequests();
  signInAgain();
  ASSERT_TRUE(runUntil([&] {
    return countOf("bank/applePay/verifyReceipt") == 3 && requestsTo("/liveapi//bank/paypal/verify").size() == 1;
  }));
  settle();
  EXPECT_EQ(countOf("bank/applePay/verifyReceipt"), 3u);
  std::vector<std::string> sent;
  for (const auto& r : requestsTo("/liveapi/bank/applePay/verifyReceipt")) sent.push_back(fieldOf(r, "en_receipt_data"));
  for (const char* id : {"T1", "T2", "T3"}) {
    const auto record = ReceiptModel::unarchive(receipts[id]);
    ASSERT_TRUE(record);
    // The three share one receipt file and buyer, so one text.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), record->receipt), 3) << id;
  }
  const auto other = ReceiptModel::unarchive(receipts["T-OTHER"]);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->uid, "300003");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), other->receipt), 0);
  EXPECT_EQ(MoneyMgr::pendingReceipts().size(), 4u) << "refused again: all kept";
}

}  // namespace moneyoncetest
