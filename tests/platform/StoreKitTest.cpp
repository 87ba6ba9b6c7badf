// The local store: products by identifier, the payment queue's states and
// its persistence across a new start, the receipt file, and the receipt
// reader that the server's verification uses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/LocalStoreKit.h"
#include "platform/MainLoop.h"

namespace plat {
namespace {

// Only the identifier and the price vary; the title follows from the identifier, "coins60" giving
// "coins60 title".
StoreProduct product(const std::string& id, double price) {
  StoreProduct p;
  p.productIdentifier = id;
  p.localizedTitle = id + " title";
  p.price = price;
  p.priceLocale = "zh_CN@currency=CNY";
  return p;
}

// Keeps what it is told in order of arrival, so that a test can check how often it was called as
// well as with what.
class Requester : public StoreProductsRequestDelegate {
 public:
  void productsRequestDidReceiveResponse(const StoreProductsResponse& r) override { responses.push_back(r); }
  void requestDidFailWithError(const std::string& error) override { errors.push_back(error); }
  std::vector<StoreProductsResponse> responses;
  std::vector<std::string> errors;
};

// Records the same transactions twice over: `updates` has one entry per call, so its size counts
// notifications, while `seen` joins them into one list whose positions the tests use to follow
// single payments.
class Watcher : public StoreTransactionObserver {
 public:
  void paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& t) override {
    updates.push_back(t);
    for (const auto& one : t) seen.push_back(one);
  }
  // The states from `seen` in the order heard, for comparing a whole history at once.
  std::vector<StoreTransactionState> states() const {
    std::vector<StoreTransactionState> out;
    for (const auto& t : seen) out.push_back(t.state);
    return out;
  }
  std::vector<std::vector<StoreTransaction>> updates;
  std::vector<StoreTransaction> seen;
};

class StoreKitTest : public ::testing::Test {
 protected:
  // The loop is reset and bound to this thread before the kit exists, because the tests run the
  // kit's deferred work themselves with runUntilIdle().
  void SetUp() override {
    MainLoop::main().resetForTesting();
    MainLoop::main().bindToCurrentThread();
    kit_ = std::make_shared<LocalStoreKit>();
    kit_->setProducts({product("coins60", 6), product("coins300", 30)});
  }
  void TearDown() override { MainLoop::main().resetForTesting(); }
  // Declared before `kit_`: it is there when SetUp makes the kit, and as members are destroyed in
  // reverse order, the fixture's kit is gone before it.
  ScopedTestHome home_;
  std::shared_ptr<LocalStoreKit> kit_;
};

TEST_F(StoreKitTest, AProductsRequestAnswersTheSoldProductsLaterAndNamesTheOthers) {
  auto requester = std::make_shared<Requester>();
  // Asked for with coins300 first, but the answer has coins60 first, as setProducts had it; "gone"
  // is reported apart and does not fail the request.
  kit_->startProductsRequest({"coins300", "gone", "coins60"}, requester);
  EXPECT_TRUE(requester->responses.empty()) << "never inline";
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(requester->responses.size(), 1u);
  const auto& r = requester->responses[0];
  ASSERT_EQ(r.products.size(), 2u);
  EXPECT_EQ(r.products[0].productIdentifier, "coins60");
  EXPECT_EQ(r.products[1].productIdentifier, "coins300");
  EXPECT_EQ(r.invalidProductIdentifiers, std::vector<std::string>{"gone"});

  // A request ends in one callback or the other: the error arrives and the count of responses
  // stays at one.
  kit_->setRequestFailure(std::string("no network"));
  kit_->startProductsRequest({"coins60"}, requester);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(requester->errors, std::vector<std::string>{"no network"});
  EXPECT_EQ(requester->responses.size(), 1u);

  // A delegate that went away hears nothing, and nothing breaks.
  kit_->setRequestFailure(std::nullopt);
  auto gone = std::make_shared<Requester>();
  kit_->startProductsRequest({"coins60"}, gone);
  // Dropped between the request and the loop's run, while the answer is still due; dropped any
  // later, the case would not be met.
  gone.reset();
  MainLoop::main().runUntilIdle();
}

TEST_F(StoreKitTest, PaymentsEndAsScriptedAndAPurchaseIsInTheReceiptBeforeItsObserversHear) {
  auto watcher = std::make_shared<Watcher>();
  kit_->addTransactionObserver(watcher);
  // Outcomes are used up one per payment, in order. Three of them for the five payments below
  // leave the fourth and fifth to the store's own rules.
  kit_->scriptPayments({StorePaymentOutcome::purchased(), StorePaymentOutcome::cancelled(),
                        StorePaymentOutcome::deferred()});
  bool receiptAtPurchase = false;
  // Looks at the receipt file from inside the notification, since a look after the loop has run
  // could not tell which came first. It checks the first transaction of an update against the
  // receipt's last entry. Each purchase heard sets the flag anew, so the flag ends with the
  // verdict on the last one.
  struct ReceiptCheck : StoreTransactionObserver {
    bool* seen = nullptr;
    void paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& t) override {
      if (t.at(0).state != StoreTransactionState::kPurchased) return;
      const auto bytes = FileManager::contentsOfFile(StoreKit::appStoreReceiptPath());
      const auto receipt = bytes ? StoreReceipt::parse(*bytes) : std::nullopt;
      *seen = receipt && !receipt->transactions.empty() &&
              receipt->transactions.back().transactionIdentifier == t[0].transactionIdentifier;
    }
  };
  auto check = std::make_shared<ReceiptCheck>();
  // The pointer starts as null and is written through in the callback, so it has to be set before
  // any payment is processed.
  check->seen = &receiptAtPurchase;
  kit_->addTransactionObserver(check);
  EXPECT_FALSE(FileManager::fileExists(StoreKit::appStoreReceiptPath())) << "no purchase, no receipt";

  kit_->addPayment("coins60");
  kit_->addPayment("coins300");
  kit_->addPayment("coins60");
  kit_->addPayment("coins60");  // past the script: purchased
  kit_->addPayment("unknown");  // not sold: fails
  MainLoop::main().runUntilIdle();
  using S = StoreTransactionState;
  // All five payments are announced as purchasing before the first one ends. So payment n, counted
  // from 0, ends at seen[5 + n]: the cancelled one at 6, the deferred one at 7, the unsold one at
  // 9.
  EXPECT_EQ(watcher->states(), (std::vector<S>{S::kPurchasing, S::kPurchasing, S::kPurchasing, S::kPurchasing,
                                                S::kPurchasing, S::kPurchased, S::kFailed, S::kDeferred,
                                                S::kPurchased, S::kFailed}));
  EXPECT_TRUE(receiptAtPurchase);
  EXPECT_EQ(watcher->seen[6].errorCode, kStoreErrorPaymentCancelled);
  EXPECT_EQ(watcher->seen[9].errorCode, kStoreErrorPaymentInvalid);

  const auto receipt = StoreReceipt::parse(*FileManager::contentsOfFile(StoreKit::appStoreReceiptPath()));
  ASSERT_TRUE(receipt);
  // Payments 0 and 3 were purchased; the cancelled, deferred and unsold ones leave no entry.
  ASSERT_EQ(receipt->transactions.size(), 2u) << "only the purchases";
  EXPECT_EQ(receipt->transactions[0].transactionIdentifier, watcher->seen[5].transactionIdentifier);
  EXPECT_EQ(receipt->transactions[0].productIdentifier, "coins60");
  // Both purchases are of coins60, so only the transaction identifier tells them apart.
  EXPECT_NE(receipt->transactions[0].transactionIdentifier, receipt->transactions[1].transactionIdentifier);
}

// The user in a test: each confirmation asked, its answer given by the test.
class AskedSheet : public StoreSheet {
 public:
  // Keeps the callback instead of calling it, which leaves the confirmation open until the test
  // answers. answers[i] belongs to asked[i], and a kept callback can be called late, or twice.
  void confirmPayment(const StoreProduct& product, std::function<void(bool)> answer) override {
    asked.push_back(product.productIdentifier);
    answers.push_back(std::move(answer));
  }
  void purchaseCompleted(const StoreProduct& product) override { completed.push_back(product.productIdentifier); }
  std::vector<std::string> asked;
  std::vector<std::function<void(bool)>> answers;
  std::vector<std::string> completed;
};

// With a sheet, nothing is charged before the user buys: the payment stays
// "purchasing" while the confirmation is open; "Buy" purchases it (into the
// receipt) and tells the purchase complete once the application has
// finished it (delivered what was bought), "Cancel" fails it as the store's
// cancel does. A scripted payment is not asked about; one the store cannot
// sell fails without asking.
TEST_F(StoreKitTest, WithASheetAPaymentWaitsForTheUsersBuyOrCancel) {
  auto sheet = std::make_shared<AskedSheet>();
  kit_->setSheet(sheet);
  auto watcher = std::make_shared<Watcher>();
  kit_->addTransactionObserver(watcher);
  using S = StoreTransactionState;

  kit_->addPayment("coins60");
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(sheet->asked, std::vector<std::string>{"coins60"});
  EXPECT_EQ(watcher->states(), std::vector<S>{S::kPurchasing}) << "no answer yet";
  EXPECT_FALSE(FileManager::fileExists(StoreKit::appStoreReceiptPath())) << "nothing charged";
  // The user's "Buy". Its effect is looked for only after the loop has run again.
  sheet->answers[0](true);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(watcher->states(), (std::vector<S>{S::kPurchasing, S::kPurchased}));
  EXPECT_TRUE(sheet->completed.empty()) << "not before the application has delivered it";
  // seen[1] is the purchased transaction. Finishing it a second time must neither fail nor bring a
  // second notice of completion.
  kit_->finishTransaction(watcher->seen[1]);
  kit_->finishTransaction(watcher->seen[1]);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(sheet->completed, std::vector<std::string>{"coins60"}) << "told once";
  const auto receipt = StoreReceipt::parse(FileManager::contentsOfFile(StoreKit::appStoreReceiptPath()).value_or(""));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->transactions.size(), 1u);
  // The same callback again, now with the opposite answer, after its payment was purchased and
  // finished. The watcher's count stays at two because the first answer settled the payment.
  sheet->answers[0](false);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(watcher->seen.size(), 2u) << "a second answer changes nothing";

  kit_->addPayment("coins300");
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(sheet->answers.size(), 2u);
  sheet->answers[1](false);
  MainLoop::main().runUntilIdle();
  // Two entries from the first payment and two from this one: seen[2] is purchasing and seen[3] is
  // how it ended.
  ASSERT_EQ(watcher->seen.size(), 4u);
  EXPECT_EQ(watcher->seen[3].state, S::kFailed);
  EXPECT_EQ(watcher->seen[3].errorCode, kStoreErrorPaymentCancelled);
  EXPECT_EQ(sheet->completed.size(), 1u) << "a cancelled payment is no purchase";

  // Two outcomes for three payments: the script covers both coins60 payments, and "unknown" fails
  // because it is not sold. Each payment adds two entries, taking `seen` from 4 to 10, with 4 to 6
  // purchasing and 7 to 9 the endings.
  kit_->scriptPayments({StorePaymentOutcome::deferred(), StorePaymentOutcome::purchased()});
  kit_->addPayment("coins60");
  kit_->addPayment("coins60");
  kit_->addPayment("unknown");
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(sheet->asked.size(), 2u) << "neither the scripted nor the unsold payment is asked about";
  ASSERT_EQ(watcher->seen.size(), 10u);
  // Each payment is heard as purchasing first, then as it ends, in order.
  EXPECT_EQ(watcher->seen[7].state, S::kDeferred);
  EXPECT_EQ(watcher->seen[8].state, S::kPurchased);
  EXPECT_EQ(watcher->seen[9].errorCode, kStoreErrorPaymentInvalid);
  EXPECT_EQ(sheet->completed.size(), 1u) << "a scripted purchase shows no notice";
  // One purchase confirmed on the sheet and one scripted: both count as charged, though only the
  // first was shown as completed.
  EXPECT_EQ(StoreReceipt::parse(*FileManager::contentsOfFile(StoreKit::appStoreReceiptPath()))->transactions.size(), 2u);
}

TEST_F(StoreKitTest, UnfinishedTransactionsReachAnObserverAddedLaterAlsoAfterANewStart) {
  // With neither a script nor a sheet, payments for sold products are purchased without further
  // steps.
  kit_->addPayment("coins60");
  kit_->addPayment("coins300");
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(kit_->transactions().size(), 2u);
  // Finishing takes effect at once, with no run of the loop in between. The coins300 purchase goes
  // and coins60 is left for the next start.
  kit_->finishTransaction(kit_->transactions()[1]);
  ASSERT_EQ(kit_->transactions().size(), 1u);

  // The application starts again: a new store object finds the purchase
  // nobody finished and hands it to the first observer.
  auto restarted = std::make_shared<LocalStoreKit>();
  auto watcher = std::make_shared<Watcher>();
  // `kit_` is still alive at this point, so what the new object hands over was stored while the
  // payments were handled, not when the old object was destroyed.
  restarted->addTransactionObserver(watcher);
  restarted->addTransactionObserver(watcher);  // once is enough
  MainLoop::main().runUntilIdle();
  // One update with one transaction: adding the observer twice neither doubles the notification
  // nor repeats the purchase.
  ASSERT_EQ(watcher->updates.size(), 1u);
  ASSERT_EQ(watcher->seen.size(), 1u);
  EXPECT_EQ(watcher->seen[0].productIdentifier, "coins60");
  EXPECT_EQ(watcher->seen[0].state, StoreTransactionState::kPurchased);

  restarted->finishTransaction(watcher->seen[0]);
  restarted->removeTransactionObserver(watcher.get());
  EXPECT_TRUE(restarted->transactions().empty());
  // A third store object finds nothing either, so finishing was stored as well and not merely
  // dropped from memory.
  EXPECT_TRUE(std::make_shared<LocalStoreKit>()->transactions().empty());
  restarted->restoreCompletedTransactions();
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(watcher->seen.size(), 1u) << "consumables: a restore brings nothing back, a removed observer hears nothing";
  // The call is recorded even though it had nothing to deliver.
  EXPECT_EQ(restarted->recorder().callsOf("restoreCompletedTransactions").size(), 1u);
}

// The run ends (quit, kill, crash) while "Confirm purchase" is up: the next
// start finds the payment "purchasing" with nobody left to answer it. It
// ends there as cancelled, uncharged, so that the application hears a
// failure and can finish it; a payment the new run asks about itself waits
// for its own answer.
TEST_F(StoreKitTest, APaymentWhoseSheetWasOpenWhenTheRunEndedIsCancelledAtTheNextStart) {
  auto sheet = std::make_shared<AskedSheet>();
  kit_->setSheet(sheet);
  kit_->addPayment("coins60");
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(sheet->answers.size(), 1u) << "the sheet is up, never answered";
  // Noted before the store object goes, as it is the only way to tell the old payment from the new
  // one for the same product.
  const std::string left = kit_->transactions().at(0).transactionIdentifier;
  // Stands for the end of the run: the store object goes, and the loop is reset and bound again as
  // in SetUp. The old sheet keeps its callback, but the test never calls it.
  kit_.reset();
  MainLoop::main().resetForTesting();
  MainLoop::main().bindToCurrentThread();

  using S = StoreTransactionState;
  auto restarted = std::make_shared<LocalStoreKit>();
  // The new payment reaches the sheet only if its product is on sale; an unsold one would fail
  // unasked.
  restarted->setProducts({product("coins60", 6)});
  auto nextSheet = std::make_shared<AskedSheet>();
  restarted->setSheet(nextSheet);
  auto watcher = std::make_shared<Watcher>();
  restarted->addTransactionObserver(watcher);
  restarted->addPayment("coins60");  // asked anew in this run
  MainLoop::main().runUntilIdle();
  // The cancelled payment is heard before the new one is announced, so the positions 0 and 1 are
  // fixed.
  ASSERT_GE(watcher->seen.size(), 2u);
  EXPECT_EQ(watcher->seen[0].transactionIdentifier, left);
  EXPECT_EQ(watcher->seen[0].state, S::kFailed);
  EXPECT_EQ(watcher->seen[0].errorCode, kStoreErrorPaymentCancelled);
  EXPECT_EQ(watcher->seen[1].state, S::kPurchasing);
  // One question only, for the new payment; the one left over is ended without being asked about
  // again.
  ASSERT_EQ(nextSheet->answers.size(), 1u);
  EXPECT_TRUE(sheet->completed.empty());
  EXPECT_FALSE(FileManager::fileExists(StoreKit::appStoreReceiptPath())) << "nothing charged";

  // What the application does with every transaction it hears: finish it.
  for (const StoreTransaction& t : restarted->transactions()) restarted->finishTransaction(t);
  // Finishing was asked for each transaction in the list, but one still purchasing cannot be
  // finished. Were it removed, the answer given below would have no payment to complete.
  ASSERT_EQ(restarted->transactions().size(), 1u) << "only the payment still asked about stays";
  EXPECT_EQ(restarted->transactions()[0].state, S::kPurchasing);
  EXPECT_NE(restarted->transactions()[0].transactionIdentifier, left);
  // Its own answer still counts.
  nextSheet->answers[0](true);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(watcher->states().back(), S::kPurchased);
  // The same loop now clears the list, since the payment has ended as purchased.
  for (const StoreTransaction& t : restarted->transactions()) restarted->finishTransaction(t);
  EXPECT_TRUE(restarted->transactions().empty());
  EXPECT_TRUE(std::make_shared<LocalStoreKit>()->transactions().empty()) << "and so the next start finds none";
  const auto receipt = StoreReceipt::parse(FileManager::contentsOfFile(StoreKit::appStoreReceiptPath()).value_or(""));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->transactions.size(), 1u) << "only the purchase confirmed in this run";
}

TEST(StoreReceiptTest, ReadsTheTransactionsAndRefusesWhatIsNoReceipt) {
  StoreReceipt written;
  written.bundleIdentifier = "com.example";
  // The values are transaction identifier, product identifier, quantity and purchase time in
  // milliseconds. The second entry differs from the first in each of them, so swapped fields or
  // entries would show.
  written.transactions = {{"T1", "coins60", 1, 1000}, {"T2", "coins300", 3, 2000}};
  const auto read = StoreReceipt::parse(written.serialize());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->transactions.size(), 2u);
  EXPECT_EQ(read->transactions[1].transactionIdentifier, "T2");
  EXPECT_EQ(read->transactions[1].quantity, 3);
  EXPECT_EQ(read->transactions[1].purchaseDateMs, 2000);

  // Refused as a whole: no text, an array at the top, an object without transactions, transactions
  // that are not an array, and text that is not JSON.
  for (const char* bad : {"", "[]", "{}", R"({"transactions": {}})", "not json"}) {
    EXPECT_FALSE(StoreReceipt::parse(bad)) << bad;
  }
  // Inside a valid list the reader is lenient. The 7 is skipped, an identifier that is a number
  // reads as empty, and the quantity -2 becomes 1; the entry itself is kept.
  const auto odd = StoreReceipt::parse(
      R"({"transactions": [7, {"transactionIdentifier": 5, "productIdentifier": "p", "quantity": -2}]})");
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd->transactions.size(), 1u) << "entries that are not objects are skipped";
  EXPECT_EQ(odd->transactions[0].transactionIdentifier, "");
  EXPECT_EQ(odd->transactions[0].quantity, 1);
}

}  // namespace
}  // namespace plat
