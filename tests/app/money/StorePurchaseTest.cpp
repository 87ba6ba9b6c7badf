// Store purchases: the products of the server's packages, the status
// notifications, a purchased transaction's receipt record and its
// verification, and the delayed first load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/DesUtil.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/money/ReceiptModel.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace storepurchasetest {

using moneytest::Heard;
using moneytest::MoneyTest;

// A store that tells what it is asked, and what the receipt records hold
// at that moment, in one list with the manager's status notifications.
class WatchedStore : public plat::StoreKit {
 public:
  // Shares ownership of the inner store but just borrows the list, so the list must outlive this
  // object and any call made through it.
  explicit WatchedStore(std::shared_ptr<plat::LocalStoreKit> inner, std::vector<std::string>* log)
      : inner_(std::move(inner)), log_(log) {}
  bool canMakePayments() const override { return inner_->canMakePayments(); }
  void startProductsRequest(const std::vector<std::string>& ids,
                            std::weak_ptr<plat::StoreProductsRequestDelegate> d) override {
    inner_->startProductsRequest(ids, std::move(d));
  }
  void addPayment(const std::string& id, int quantity) override { inner_->addPayment(id, quantity); }
  void addTransactionObserver(std::weak_ptr<plat::StoreTransactionObserver> o) override {
    inner_->addTransactionObserver(std::move(o));
  }
  void removeTransactionObserver(const plat::StoreTransactionObserver* o) override {
    inner_->removeTransactionObserver(o);
  }
  void finishTransaction(const plat::StoreTransaction& t) override {
    // The line is written before the call is passed on, so it holds the number of receipt records
    // at the moment the manager asked, before the inner store reacts.
    log_->push_back("finish " + t.transactionIdentifier + " records " + std::to_string(MoneyMgr::pendingReceipts().size()));
    inner_->finishTransaction(t);
  }
  void restoreCompletedTransactions() override {
    // Logged before forwarding as well, because restoring may lead to further callbacks that write
    // into the same list.
    log_->push_back("restore records " + std::to_string(MoneyMgr::pendingReceipts().size()));
    inner_->restoreCompletedTransactions();
  }
  std::vector<plat::StoreTransaction> transactions() const override { return inner_->transactions(); }

 private:
  std::shared_ptr<plat::LocalStoreKit> inner_;
  std::vector<std::string>* log_;
};

// Loads packages and store products the way the purchase screen does, and can open a stored
// receipt record to show its text.
class StoreTest : public MoneyTest {
 protected:
  std::string receiptKey() { return plat::BuildSettings::shared().string("appServer.signSecret"); }
  // The packages and their store products, as the purchase screen has them.
  void loadBothLists() {
    Json::Value list(Json::arrayValue);
    // The dearer package is sent first, with prices as texts. As texts "30" would sort before "6",
    // so coins60 comes first only when the prices are compared as numbers.
    for (const char* id : {"coins300", "coins60"}) {
      Json::Value p(Json::objectValue);
      p["product_id"] = id;
      p["rmb_money"] = std::string(id) == "coins60" ? "6" : "30";
      list.append(p);
    }
    answer("bank/applePay/loadProductList", 0, list);
    bool loaded = false;
    IAPMgr::sharedInstance().loadProductList([&](const std::vector<DiamondModel>&) { loaded = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    // The store is asked for the identifiers of the packages just loaded, so this step has to
    // follow the first wait.
    IAPMgr::sharedInstance().requestAppleProducts(IAPMgr::sharedInstance().serviceProducts());
    ASSERT_TRUE(runUntil([&] { return IAPMgr::sharedInstance().appleProducts().size() == 2; }));
  }
  // The JSON text inside a stored receipt record.
  std::string decipheredRecord(const std::string& transactionIdentifier) {
    // Records are kept under their transaction's identifier. The archive is opened first, then the
    // receipt inside it is deciphered; a failure of either step gives its own marker text, so a
    // failed comparison tells which one it was.
    const auto record = ReceiptModel::unarchive(MoneyMgr::pendingReceipts()[transactionIdentifier]);
    if (!record) return "<no record>";
    return DesUtil::decryptUseDES(record->receipt, receiptKey()).value_or("<not deciphered>");
  }
};

TEST_F(StoreTest, StoreProductsArriveSortedWithStatusFiveAlsoWhenThereAreNone) {
  // Registered before loading, so the first status is caught. The count of one also shows that
  // loading the packages alone posts nothing.
  Heard heard({kNotificationIapMgrStatus});
  loadBothLists();
  ASSERT_EQ(heard.infos.size(), 1u);
  EXPECT_EQ(heard.infos[0]["IAP_MGR_STATUS"], 5);
  ASSERT_EQ(heard.infos[0]["APPLE_PRODUCTS"].size(), 2u);
  EXPECT_EQ(heard.infos[0]["APPLE_PRODUCTS"][0]["productIdentifier"], "coins60") << "ascending by price";
  EXPECT_EQ(IAPMgr::sharedInstance().serviceProducts()[0].product_id, "coins60");
  EXPECT_EQ(IAPMgr::sharedInstance().appleProducts()[1].productIdentifier, "coins300");
  EXPECT_EQ(IAPMgr::productFormattedPrice(IAPMgr::sharedInstance().appleProducts()[0]), "¥6.00");
  const auto asked = store_->recorder().callsOf("startProductsRequest");
  ASSERT_EQ(asked.size(), 1u);
  // The identifiers go to the store in the order of the sorted packages, not in that of the
  // server's list.
  EXPECT_EQ(asked[0].args["productIdentifiers"], *plat::json::parse(R"(["coins60", "coins300"])"));

  // Packages the store does not sell: status 5 with an empty list.
  DiamondModel unknown;
  unknown.product_id = "gone";
  IAPMgr::sharedInstance().requestAppleProducts({unknown});
  ASSERT_TRUE(runUntil([&] { return heard.infos.size() == 2; }));
  // An empty answer is still posted, so a waiting screen learns that the request has ended. It
  // also empties the products held so far, which is why both lists are loaded again below.
  EXPECT_EQ(heard.infos[1]["IAP_MGR_STATUS"], 5);
  EXPECT_EQ(heard.infos[1]["APPLE_PRODUCTS"], Json::Value(Json::arrayValue));
  EXPECT_TRUE(IAPMgr::sharedInstance().appleProducts().empty());

  // A failed request keeps the products and posts nothing; no identifiers
  // ask for nothing.
  loadBothLists();
  // Taken after the reload, whose own status 5 must not be counted as a reaction to the failing
  // request.
  const size_t posts = heard.infos.size();
  store_->setRequestFailure(std::string("offline"));
  IAPMgr::sharedInstance().requestAppleProducts(IAPMgr::sharedInstance().serviceProducts());
  IAPMgr::sharedInstance().requestAppleProducts({});
  settle();
  EXPECT_EQ(heard.infos.size(), posts);
  EXPECT_EQ(IAPMgr::sharedInstance().appleProducts().size(), 2u);
}

TEST_F(StoreTest, APackageListThatIsNoArrayChangesNothingAndCallsNoBlock) {
  loadBothLists();
  // An object where a list is expected. The request itself succeeds, so this is not treated as a
  // refusal, and the failure block stays silent too.
  answer("bank/applePay/loadProductList", 0, *plat::json::parse(R"({"coins60": "6"})"));
  bool called = false;
  IAPMgr::sharedInstance().loadProductList([&](const std::vector<DiamondModel>&) { called = true; },
                                           [&](const Json::Value&) { called = true; });
  // The first of the two requests is the one from loadBothLists(). Waiting for the second shows
  // that the answer was really asked for before silence is checked.
  ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/loadProductList") == 2; }));
  settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(IAPMgr::sharedInstance().serviceProducts().size(), 2u);
  server_.setAnswer("/liveapi/bank/applePay/loadProductList", testnet::Answer::envelope(4, "closed", Json::Value()));
  Json::Value failure;
  // The completion block may be left out. The failure block receives the server's message as a
  // JSON text.
  IAPMgr::sharedInstance().loadProductList(nullptr, [&](const Json::Value& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.isNull(); }));
  EXPECT_EQ(failure, "closed");
}

// A purchase is finished once the server has credited it: until then the
// store keeps the paid transaction, also when the record did not reach the
// disk.
TEST_F(StoreTest, APurchaseRestoresKeepsItsRecordVerifiesAndIsFinishedOnceCredited) {
  std::vector<std::string> log;
  // The watching store wraps the fixture's own and takes its place before the manager loads or
  // buys, so the calls checked below pass through it.
  plat::StoreKit::setShared(std::make_shared<WatchedStore>(store_, &log));
  loadBothLists();
  // The address of the list serves as the observer's identity, and the same address removes it
  // below. The handler writes into this local list, so it must be gone before the list is.
  NotificationUtil::registerNotification(
      &log, [&log](const plat::Notification& n) { log.push_back("status " + plat::json::textForm(n.userInfo["IAP_MGR_STATUS"])); },
      kNotificationIapMgrStatus);
  Heard updates({kNotificationMoneyUpdateBalance, kNotificationMoneyUpdateList});
  IAPMgr::sharedInstance().buyProduct("coins300");
  EXPECT_TRUE(IAPMgr::sharedInstance().hasAddObserver());
  // Four entries are expected: two statuses, the restore call and the finish call. The finish
  // comes last, after the server's answer.
  ASSERT_TRUE(runUntil([&] { return log.size() >= 4; }));
  ASSERT_EQ(store_->transactions().size(), 0u) << "finished";
  const std::string id = store_->recorder().callsOf("finishTransaction").at(0).args["transactionIdentifier"].asString();
  // Status 0 is the purchase under way, status 1 the completed one. The finish line reports no
  // records left, so the record was removed before the transaction was finished.
  EXPECT_EQ(log, (std::vector<std::string>{"status 0", "restore records 0", "status 1", "finish " + id + " records 0"}));
  NotificationUtil::removeObserver(&log);

  // The record was the buyer's, and its verification went with it.
  ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == 1; }));
  const std::string sent = fieldOf(requestsTo("/liveapi/bank/applePay/verifyReceipt")[0], "en_receipt_data");
  const std::string receiptFile = *plat::FileManager::contentsOfFile(plat::StoreKit::appStoreReceiptPath());
  // The deciphered text is compared character by character: the uid is a bare number, and the
  // receipt file follows in base64. Changing a space or the order of the two fields would break
  // this check.
  EXPECT_EQ(DesUtil::decryptUseDES(sent, receiptKey()),
            "{\"target_uid\":100001, \"receipt_data\":\"" + plat::Crypto::base64(receiptFile) + "\"}");
  // Accepted: the record goes, and the balance and bills are read again.
  ASSERT_TRUE(runUntil([&] { return MoneyMgr::pendingReceipts().empty(); }));
  EXPECT_EQ(updates.events, (std::vector<std::string>{"MONEY_UPDATE_BANANCE", "MONEY_UPDATE_LIST"}));
  // The opening amount plus the 30000 fen credited for coins300, read back through the account.
  EXPECT_EQ(readBalance(), moneytest::kOpeningFen + 30000);

  // Buying what the store does not sell does nothing.
  log.clear();
  // The product is not in the store's list, so no payment is queued and no status is posted; the
  // one addPayment call is that of the earlier purchase.
  IAPMgr::sharedInstance().buyProduct("gone");
  settle();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(store_->recorder().callsOf("addPayment").size(), 1u);
  IAPMgr::sharedInstance().removeTransactionObserver();
  EXPECT_FALSE(IAPMgr::sharedInstance().hasAddObserver());
}

TEST_F(StoreTest, TwoPurchasesInOneUpdateKeepTwoRecordsAndSendTwoVerifications) {
  // The verification is refused, which keeps both records in place so they can be examined.
  server_.setAnswer("/liveapi/bank/applePay/verifyReceipt", testnet::Answer::envelope(9, "later", Json::Value()));
  plat::StoreTransaction a;
  a.transactionIdentifier = "TA";
  a.state = plat::StoreTransactionState::kPurchased;
  plat::StoreTransaction b = a;
  b.transactionIdentifier = "TB";
  // The queue's callback is called directly with both transactions in one update, so the inner
  // store has no purchase of its own behind them.
  IAPMgr::sharedInstance().paymentQueueUpdatedTransactions({a, b});
  // Both records exist as soon as the callback returns, before the server has answered. A record
  // per transaction matters here: a single slot would lose TA when TB is written.
  EXPECT_EQ(MoneyMgr::pendingReceipts().getMemberNames(), (std::vector<std::string>{"TA", "TB"}));
  ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == 2; }));
  // No receipt file: the text carries (null) in its place.
  EXPECT_EQ(decipheredRecord("TA"), "{\"target_uid\":100001, \"receipt_data\":\"(null)\"}");
  const auto record = ReceiptModel::unarchive(MoneyMgr::pendingReceipts()["TB"]);
  ASSERT_TRUE(record);
  // The record names the buyer as well as the transaction, so the purchase can still be matched to
  // its account later.
  EXPECT_EQ(record->uid, moneytest::kUid);
  EXPECT_EQ(record->transactionIdentifier, "TB");
  settle();
  EXPECT_EQ(MoneyMgr::pendingReceipts().size(), 2u) << "refused: both stay";
  EXPECT_TRUE(store_->recorder().callsOf("finishTransaction").empty()) << "and neither is finished";
}

TEST_F(StoreTest, TheServersAnswerDecidesWhetherARecordStays) {
  struct Case {
    int code;
    bool stays;
  };
  // Codes 0 and 320 settle a receipt and remove its record. 321 and 1 keep it, so the neighbouring
  // 320 and 321 must not be treated alike.
  for (const Case& c : {Case{0, false}, Case{320, false}, Case{321, true}, Case{1, true}}) {
    server_.setAnswer("/liveapi/bank/applePay/verifyReceipt", testnet::Answer::envelope(c.code, "m", Json::Value()));
    // Each code gets an identifier of its own, such as T320, so a record kept from one round
    // cannot be mistaken for that of the next.
    const std::string id = "T" + std::to_string(c.code);
    // Requests add up over the rounds, so each waits for one more than before and not for a fixed
    // number.
    const size_t before = countOf("bank/applePay/verifyReceipt");
    IAPMgr::sharedInstance().verifyPruchase(id);
    // The record is written before the answer arrives; if the app ended in between, the receipt
    // would still be on hand.
    EXPECT_TRUE(MoneyMgr::pendingReceipts().isMember(id));
    ASSERT_TRUE(runUntil([&] { return countOf("bank/applePay/verifyReceipt") == before + 1; }));
    settle();
    EXPECT_EQ(MoneyMgr::pendingReceipts().isMember(id), c.stays) << c.code;
  }
}

TEST_F(StoreTest, OtherStatesArePostedAndOnlyEndedTransactionsAreFinished) {
  Heard heard({kNotificationIapMgrStatus});
  using S = plat::StoreTransactionState;
  std::vector<plat::StoreTransaction> updates;
  for (S state : {S::kPurchasing, S::kFailed, S::kRestored, S::kDeferred}) {
    plat::StoreTransaction t;
    // The identifier carries the state's number, so T2 is the failed transaction and T3 the
    // restored one.
    t.transactionIdentifier = "T" + std::to_string(static_cast<int>(state));
    t.state = state;
    updates.push_back(t);
  }
  IAPMgr::sharedInstance().paymentQueueUpdatedTransactions(updates);
  std::vector<int> statuses;
  for (const Json::Value& info : heard.infos) statuses.push_back(info["IAP_MGR_STATUS"].asInt());
  // The posted status equals the state's own number. 1 is missing because no purchased transaction
  // is in this update.
  EXPECT_EQ(statuses, (std::vector<int>{0, 2, 3, 4}));
  std::vector<std::string> finished;
  for (const auto& call : store_->recorder().callsOf("finishTransaction")) {
    finished.push_back(call.args["transactionIdentifier"].asString());
  }
  // Purchasing and deferred transactions are still open and must stay in the queue. Failed and
  // restored ones have ended and are finished without waiting for a verification.
  EXPECT_EQ(finished, (std::vector<std::string>{"T2", "T3"}));
  EXPECT_TRUE(MoneyMgr::pendingReceipts().empty());
}

TEST_F(StoreTest, TwentySecondsAfterCreationBothListsAreLoadedOnce) {
  Json::Value list(Json::arrayValue);
  list.append(*plat::json::parse(R"({"product_id": "coins60", "rmb_money": "6"})"));
  answer("bank/applePay/loadProductList", 0, list);
  IAPMgr::sharedInstance().initialize();
  // One second short of the delay nothing may have been asked; the next single second then brings
  // the load. The manual clock makes this boundary exact.
  clock_->advanceSeconds(19);
  settle();
  EXPECT_EQ(countOf("bank/applePay/loadProductList"), 0u);
  clock_->advanceSeconds(1);
  ASSERT_TRUE(runUntil([&] { return IAPMgr::sharedInstance().appleProducts().size() == 1; }));
  EXPECT_EQ(countOf("bank/applePay/loadProductList"), 1u);

  // Known products: a later first load asks for nothing.
  IAPMgr::sharedInstance().loadIAPProducts();
  // Runs past a full delay of twenty seconds, so a second load that was merely postponed would
  // show in the counts below.
  clock_->advanceSeconds(21);
  settle();
  EXPECT_EQ(countOf("bank/applePay/loadProductList"), 1u);
  EXPECT_EQ(store_->recorder().callsOf("startProductsRequest").size(), 1u);
}

}  // namespace storepurchasetest
