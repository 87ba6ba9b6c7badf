/*
 * Joins the server's package list with the store's products, starts payments and turns purchased
 * transactions into receipt records for verification. Package identifiers go to the store through
 * requestAppleProducts; the reply comes back by way of the listener, replaces appleProducts_ and
 * goes out as a status notification. Both buy methods register the queue observer before they add
 * a payment, so that its updates reach paymentQueueUpdatedTransactions. The delayed first load and
 * the list reply carry the generation_ they started in, which keeps results from before a reset
 * out of the lists.
 */
#include "app/money/IAPMgr.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/core/DesUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/money/ReceiptModel.h"
#include "platform/BuildSettings.h"
#include "platform/CurrencyFormat.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {
constexpr const char* kIapProductListApi = "bank/applePay/loadProductList";
// The receipt's key is the request-signing secret, which the server shares.
constexpr const char* kIapReceiptKeySetting = "appServer.signSecret";
constexpr const char* kIapReceiptFormat = "{\"target_uid\":%s, \"receipt_data\":\"%s\"}";
// What a missing text shows as in a formatted one.
constexpr const char* kIapNilText = "(null)";
}  // namespace

// The manager's face towards the store: its products-request delegate and
// payment-queue observer, held by the manager so the store can hold it
// weakly. A listener of an earlier creation (tests) hears nothing more.
class IAPMgr::StoreListener : public plat::StoreProductsRequestDelegate,
                              public plat::StoreTransactionObserver {
 public:
  void productsRequestDidReceiveResponse(const plat::StoreProductsResponse& response) override {
    IAPMgr::sharedInstance().productsRequestDidReceiveResponse(response);
  }
  // A failed request leaves the products as they are and tells nobody.
  void requestDidFailWithError(const std::string&) override {}
  void paymentQueueUpdatedTransactions(const std::vector<plat::StoreTransaction>& transactions) override {
    IAPMgr::sharedInstance().paymentQueueUpdatedTransactions(transactions);
  }
};

// Allocated once and not deleted, so a late callback during process exit still finds the instance.
IAPMgr& IAPMgr::sharedInstance() {
  static IAPMgr* instance = new IAPMgr();
  return *instance;
}

// Runs inside the initialization of sharedInstance's static, so nothing called from here may call
// sharedInstance at once. The delayed load does so long after construction has ended.
IAPMgr::IAPMgr() : listener_(std::make_shared<StoreListener>()) { initialize(); }

void IAPMgr::initialize() {
  serviceProducts_.clear();
  appleProducts_.clear();
  loadIAPProducts();
}

// The observer is removed before listener_ is replaced, because removal goes by the old listener's
// address. Raising generation_ makes a scheduled first load drop out and keeps a pending list
// reply from filling serviceProducts_. No new load is scheduled; that takes a call of initialize
// or loadIAPProducts.
void IAPMgr::resetForTesting() {
  if (hasAddObserver_) plat::StoreKit::shared().removeTransactionObserver(listener_.get());
  hasAddObserver_ = false;
  delegate_.reset();
  listener_ = std::make_shared<StoreListener>();
  ++generation_;
  serviceProducts_.clear();
  appleProducts_.clear();
}

void IAPMgr::loadIAPProducts() {
  const uint64_t generation = generation_;
  TimeUtil::delayCall(kFirstLoadDelaySeconds, [generation] {
    IAPMgr& self = sharedInstance();
    // A screen may have loaded the lists during the delay; known store products end the matter,
    // known packages spare the server request.
    if (self.generation_ != generation || !self.appleProducts_.empty()) return;
    if (!self.serviceProducts_.empty()) {
      self.requestAppleProducts(self.serviceProducts_);
      return;
    }
    self.loadProductList(
        [generation](const std::vector<DiamondModel>& products) {
          IAPMgr& manager = sharedInstance();
          // Tested again because a screen's own request may have brought the store products while
          // this list was on its way.
          if (manager.generation_ == generation && manager.appleProducts_.empty()) {
            manager.requestAppleProducts(products);
          }
        },
        [](const Json::Value&) {});
  });
}

BaseMgr::RequestHandle IAPMgr::loadProductList(ProductsBlock completion, ObjectBlock faild) {
  const uint64_t generation = generation_;
  return postApiName(
      kIapProductListApi, nullptr,
      [completion, faild, generation](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(Json::Value(messageOf(envelope)));
          return;
        }
        const Json::Value* content = plat::json::find(envelope, "content");
        if (!content || !content->isArray()) return;
        IAPMgr& self = sharedInstance();
        std::vector<DiamondModel> sorted = DiamondModel::sortedList(*content);
        // Stored before `completion` runs, since a caller may read serviceProducts() inside it, as
        // the purchase screen does. A reply from before a reset leaves the new list alone, yet its
        // caller still gets the packages.
        if (self.generation_ == generation) self.serviceProducts_ = sorted;
        if (completion) completion(sorted);
      },
      [faild](const std::string& error) {
        if (faild) faild(Json::Value(error));
      });
}

void IAPMgr::requestAppleProducts(const std::vector<DiamondModel>& products) {
  std::vector<std::string> identifiers;
  for (const DiamondModel& package : products) identifiers.push_back(package.product_id);
  if (identifiers.empty()) return;
  plat::StoreKit::shared().startProductsRequest(identifiers, listener_);
}

void IAPMgr::productsRequestDidReceiveResponse(const plat::StoreProductsResponse& response) {
  std::vector<plat::StoreProduct> sorted = response.products;
  // Stable, so products of equal price keep the order of the store's reply.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const plat::StoreProduct& a, const plat::StoreProduct& b) { return a.price < b.price; });
  appleProducts_ = std::move(sorted);
  Json::Value products(Json::arrayValue);
  // The notification's user info is JSON, so the products travel as dictionaries; a receiver
  // rebuilds them from the keys that toDictionary writes.
  for (const plat::StoreProduct& product : appleProducts_) products.append(product.toDictionary());
  Json::Value extra(Json::objectValue);
  extra[kIapAppleProductsKey] = products;
  postStatus(kIapStatusProducts, extra);
}

// The flag keeps the listener from being registered twice. removeTransactionObserver clears it, so
// the next purchase registers again.
void IAPMgr::addObserverIfNeeded() {
  if (hasAddObserver_) return;
  hasAddObserver_ = true;
  plat::StoreKit::shared().addTransactionObserver(listener_);
}

// The observer is registered first, and even when the identifier is unknown. Registration may also
// bring in paid transactions left unfinished earlier, so updates can arrive for purchases that
// this call did not start.
void IAPMgr::buyProduct(const std::string& productIdentifier) {
  addObserverIfNeeded();
  const auto found = std::find_if(appleProducts_.begin(), appleProducts_.end(), [&](const plat::StoreProduct& p) {
    return p.productIdentifier == productIdentifier;
  });
  if (found == appleProducts_.end()) return;
  plat::StoreKit::shared().addPayment(found->productIdentifier);
}

void IAPMgr::directBuyProduct(const plat::StoreProduct& product) {
  addObserverIfNeeded();
  plat::StoreKit::shared().addPayment(product.productIdentifier);
}

void IAPMgr::paymentQueueUpdatedTransactions(const std::vector<plat::StoreTransaction>& transactions) {
  using State = plat::StoreTransactionState;
  for (const plat::StoreTransaction& transaction : transactions) {
    switch (transaction.state) {
      case State::kPurchasing:
        postStatus(kIapStatusPurchasing);
        break;
      case State::kPurchased:
        restore();
        // Finished once the server has credited it: until then the store
        // keeps the paid transaction and hands it to the next observer,
        // also after a new start, whether or not the record above reached
        // the disk (the next sign-in verifies the record when it did).
        verifyPruchase(transaction.transactionIdentifier,
                       [transaction] { sharedInstance().finishTransactions(transaction); });
        // Posted without waiting for the server's answer; the news that the balance has changed
        // comes from verifyPruchase.
        postStatus(kIapStatusPurchased);
        break;
      case State::kFailed:
        // Nothing was paid, so the transaction leaves the queue at once, with no receipt record.
        finishTransactions(transaction);
        postStatus(kIapStatusFailed);
        break;
      case State::kRestored:
        postStatus(kIapStatusRestored);
        finishTransactions(transaction);
        break;
      case State::kDeferred:
        // Left unfinished: the payment still awaits approval, and a later update settles it.
        postStatus(kIapStatusDeferred);
        break;
    }
  }
}

void IAPMgr::restore() { plat::StoreKit::shared().restoreCompletedTransactions(); }

void IAPMgr::finishTransactions(const plat::StoreTransaction& transaction) {
  plat::StoreKit::shared().finishTransaction(transaction);
}

std::string IAPMgr::receiptJson(const std::string& uid, const std::optional<std::string>& receiptBase64) {
  // The uid goes in without quotes and the receipt with them: uid "42" and base64 "QUJD" give
  // {"target_uid":42, "receipt_data":"QUJD"}.
  return plat::text::format(kIapReceiptFormat, uid.c_str(), receiptBase64 ? receiptBase64->c_str() : kIapNilText);
}

// Works from the app's one receipt file, not from a receipt of the single transaction; the
// identifier tells the records apart. The record is stored before the server is asked, so that an
// interrupted verification leaves something to take up again.
void IAPMgr::verifyPruchase(const std::string& transactionIdentifier, std::function<void()> credited) {
  std::optional<std::string> base64;
  if (const auto bytes = plat::FileManager::contentsOfFile(plat::StoreKit::appStoreReceiptPath())) {
    base64 = plat::Crypto::base64(*bytes);
  }
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const std::string key = plat::BuildSettings::shared().string(kIapReceiptKeySetting);
  ReceiptModel record;
  record.uid = uid;
  record.transactionIdentifier = transactionIdentifier;
  record.receipt = DesUtil::encryptUseDES(receiptJson(uid, base64), key).value_or("");

  plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
  Json::Value pending = defaults.objectForKey(MoneyMgr::kAppleIdsKey);
  // A missing or malformed store starts as an empty dictionary. Otherwise the whole dictionary is
  // read, changed and written back, which keeps the records of other transactions; the same
  // transaction delivered twice overwrites its own entry.
  if (!pending.isObject()) pending = Json::Value(Json::objectValue);
  pending[transactionIdentifier] = record.archive();
  defaults.setObject(pending, MoneyMgr::kAppleIdsKey);
  defaults.synchronize();

  // There is no failure block: when the verification fails, `credited` does not run from here, and
  // a transaction that waits for it stays in the store's queue.
  MoneyMgr::sharedInstance().verifyApplePruchase(
      record.receipt, transactionIdentifier,
      [credited = std::move(credited)](const Json::Value&) {
        if (credited) credited();
        NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
        NotificationUtil::postNotification(kNotificationMoneyUpdateList);
      },
      nullptr);
}

std::string IAPMgr::productFormattedPrice(const plat::StoreProduct& product) {
  return plat::currencyText(product.price, product.priceLocale);
}

void IAPMgr::removeTransactionObserver() {
  hasAddObserver_ = false;
  plat::StoreKit::shared().removeTransactionObserver(listener_.get());
}

// The status is written last, so it wins over an equal key in `extra`; an `extra` that is not a
// dictionary counts as empty.
void IAPMgr::postStatus(int status, const Json::Value& extra) {
  Json::Value info = extra.isObject() ? extra : Json::Value(Json::objectValue);
  info[kIapMgrStatusKey] = status;
  NotificationUtil::postNotification(kNotificationIapMgrStatus, {}, info);
}
