#include "platform/StoreKit.h"

#include <algorithm>
#include <filesystem>

#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/KitSlot.h"
#include "platform/LocalStoreKit.h"
#include "platform/MainLoop.h"

namespace plat {

PLAT_KIT_SLOT(StoreKit, LocalStoreKit)

namespace {

constexpr const char* kStoreFolder = "StoreKit";
constexpr const char* kReceiptFile = "receipt";
constexpr const char* kQueueFile = "queue.json";
// What the queue or the receipt may weigh: far above what a person buys.
constexpr size_t kLargestStoreKitFile = 16u << 20;
constexpr const char* kProductsSetting = "store.products";

std::string storeFolder() { return (std::filesystem::path(AppPaths::home()) / kStoreFolder).string(); }

std::string queuePath() { return (std::filesystem::path(storeFolder()) / kQueueFile).string(); }

std::string textMember(const Json::Value& dict, const char* key) {
  const Json::Value* value = json::find(dict, key);
  return value && value->isString() ? value->asString() : std::string();
}

int64_t integerMember(const Json::Value& dict, const char* key) {
  const Json::Value* value = json::find(dict, key);
  return value && json::isNumber(*value) ? json::integerValue(*value) : 0;
}

int quantityMember(const Json::Value& dict) {
  const int64_t quantity = integerMember(dict, "quantity");
  return quantity < 1 ? 1 : static_cast<int>(std::min<int64_t>(quantity, 1 << 20));
}

Json::Value transactionToJson(const StoreTransaction& t) {
  Json::Value v(Json::objectValue);
  v["transactionIdentifier"] = t.transactionIdentifier;
  v["productIdentifier"] = t.productIdentifier;
  v["quantity"] = t.quantity;
  v["state"] = static_cast<int>(t.state);
  v["transactionDateMs"] = Json::Int64(t.transactionDateMs);
  v["errorCode"] = t.errorCode;
  v["errorText"] = t.errorText;
  return v;
}

StoreTransaction transactionFromJson(const Json::Value& v) {
  StoreTransaction t;
  t.transactionIdentifier = textMember(v, "transactionIdentifier");
  t.productIdentifier = textMember(v, "productIdentifier");
  t.quantity = quantityMember(v);
  const int64_t state = integerMember(v, "state");
  t.state = state >= 0 && state <= static_cast<int>(StoreTransactionState::kDeferred)
                ? static_cast<StoreTransactionState>(state)
                : StoreTransactionState::kPurchasing;
  t.transactionDateMs = integerMember(v, "transactionDateMs");
  t.errorCode = static_cast<int>(integerMember(v, "errorCode"));
  t.errorText = textMember(v, "errorText");
  return t;
}

const char* stateName(StoreTransactionState state) {
  switch (state) {
    case StoreTransactionState::kPurchasing:
      return "purchasing";
    case StoreTransactionState::kPurchased:
      return "purchased";
    case StoreTransactionState::kFailed:
      return "failed";
    case StoreTransactionState::kRestored:
      return "restored";
    case StoreTransactionState::kDeferred:
      return "deferred";
  }
  return "";
}

}  // namespace

Json::Value StoreProduct::toDictionary() const {
  Json::Value v(Json::objectValue);
  v["productIdentifier"] = productIdentifier;
  v["localizedTitle"] = localizedTitle;
  v["localizedDescription"] = localizedDescription;
  v["price"] = price;
  v["priceLocale"] = priceLocale;
  return v;
}

std::string StoreReceipt::serialize() const {
  Json::Value doc(Json::objectValue);
  doc["bundleIdentifier"] = bundleIdentifier;
  Json::Value list(Json::arrayValue);
  for (const StoreReceiptEntry& entry : transactions) {
    Json::Value v(Json::objectValue);
    v["transactionIdentifier"] = entry.transactionIdentifier;
    v["productIdentifier"] = entry.productIdentifier;
    v["quantity"] = entry.quantity;
    v["purchaseDateMs"] = Json::Int64(entry.purchaseDateMs);
    list.append(v);
  }
  doc["transactions"] = list;
  return json::write(doc, json::Style::kCompact);
}

std::optional<StoreReceipt> StoreReceipt::parse(std::string_view bytes) {
  const auto doc = json::parse(bytes);
  if (!doc || !doc->isObject()) return std::nullopt;
  const Json::Value* list = json::find(*doc, "transactions");
  if (!list || !list->isArray()) return std::nullopt;
  StoreReceipt receipt;
  receipt.bundleIdentifier = textMember(*doc, "bundleIdentifier");
  for (const Json::Value& v : *list) {
    if (!v.isObject()) continue;
    StoreReceiptEntry entry;
    entry.transactionIdentifier = textMember(v, "transactionIdentifier");
    entry.productIdentifier = textMember(v, "productIdentifier");
    entry.quantity = quantityMember(v);
    entry.purchaseDateMs = integerMember(v, "purchaseDateMs");
    receipt.transactions.push_back(std::move(entry));
  }
  return receipt;
}

std::string StoreKit::appStoreReceiptPath() {
  return (std::filesystem::path(storeFolder()) / kReceiptFile).string();
}

// ---- LocalStoreKit ----

StorePaymentOutcome StorePaymentOutcome::cancelled() {
  return {StoreTransactionState::kFailed, kStoreErrorPaymentCancelled, "Payment cancelled"};
}

StorePaymentOutcome StorePaymentOutcome::failed(std::string errorText) {
  return {StoreTransactionState::kFailed, kStoreErrorUnknown, std::move(errorText)};
}

StorePaymentOutcome StorePaymentOutcome::deferred() { return {StoreTransactionState::kDeferred, 0, ""}; }

LocalStoreKit::LocalStoreKit() : catalogue_(productsFromSettings()) {}

std::vector<StoreProduct> LocalStoreKit::productsFromSettings() {
  std::vector<StoreProduct> products;
  const Json::Value list = BuildSettings::shared().value(kProductsSetting);
  if (!list.isArray()) return products;
  for (const Json::Value& v : list) {
    if (!v.isObject()) continue;
    StoreProduct p;
    p.productIdentifier = textMember(v, "productIdentifier");
    p.localizedTitle = textMember(v, "localizedTitle");
    p.localizedDescription = textMember(v, "localizedDescription");
    const Json::Value* price = json::find(v, "price");
    p.price = price ? json::doubleValue(*price) : 0;
    p.priceLocale = textMember(v, "priceLocale");
    if (!p.productIdentifier.empty()) products.push_back(std::move(p));
  }
  return products;
}

bool LocalStoreKit::canMakePayments() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return canMakePayments_;
}

void LocalStoreKit::setCanMakePayments(bool can) {
  std::lock_guard<std::mutex> lock(mutex_);
  canMakePayments_ = can;
}

void LocalStoreKit::setProducts(std::vector<StoreProduct> products) {
  std::lock_guard<std::mutex> lock(mutex_);
  catalogue_ = std::move(products);
}

void LocalStoreKit::setRequestFailure(std::optional<std::string> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  requestFailure_ = std::move(error);
}

void LocalStoreKit::scriptPayments(std::vector<StorePaymentOutcome> outcomes) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripted_.assign(outcomes.begin(), outcomes.end());
}

void LocalStoreKit::setSheet(std::shared_ptr<StoreSheet> sheet) {
  std::lock_guard<std::mutex> lock(mutex_);
  sheet_ = std::move(sheet);
}

void LocalStoreKit::startProductsRequest(const std::vector<std::string>& productIdentifiers,
                                         std::weak_ptr<StoreProductsRequestDelegate> delegate) {
  Json::Value args(Json::objectValue);
  Json::Value ids(Json::arrayValue);
  for (const std::string& id : productIdentifiers) ids.append(id);
  args["productIdentifiers"] = ids;
  recorder_.record("startProductsRequest", args);
  std::optional<std::string> failure;
  StoreProductsResponse response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failure = requestFailure_;
    for (const StoreProduct& product : catalogue_) {
      if (std::find(productIdentifiers.begin(), productIdentifiers.end(), product.productIdentifier) !=
          productIdentifiers.end()) {
        response.products.push_back(product);
      }
    }
  }
  for (const std::string& id : productIdentifiers) {
    const bool sold = std::any_of(response.products.begin(), response.products.end(),
                                  [&](const StoreProduct& p) { return p.productIdentifier == id; });
    if (!sold) response.invalidProductIdentifiers.push_back(id);
  }
  postToMain([delegate, failure, response] {
    auto d = delegate.lock();
    if (!d) return;
    if (failure) {
      d->requestDidFailWithError(*failure);
    } else {
      d->productsRequestDidReceiveResponse(response);
    }
  });
}

void LocalStoreKit::loadQueueLocked() const {
  if (queueLoaded_ && queueGeneration_ == AppPaths::generation()) return;
  queueLoaded_ = true;
  queueGeneration_ = AppPaths::generation();
  queue_.clear();
  const std::string path = queuePath();
  // A damaged queue is set aside with a word: the transactions it held are
  // the owner's to look at, and the store goes on with none.
  const auto doc = json::readDataFile(path, kLargestStoreKitFile);
  if (!doc) return;
  if (!doc->isArray()) {
    FileManager::setAsideDamaged(path, "not a list of transactions");
    return;
  }
  for (const Json::Value& v : *doc) {
    if (v.isObject()) queue_.push_back(transactionFromJson(v));
  }
  // A payment still "purchasing" that this store is not asking about was
  // left by a run that ended while its question was open: nobody can
  // answer it any more, and a purchasing transaction can never be
  // finished. It ends as the user's cancel does; nothing was charged.
  bool settled = false;
  for (StoreTransaction& t : queue_) {
    if (t.state != StoreTransactionState::kPurchasing || asking_.count(t.transactionIdentifier)) continue;
    const StorePaymentOutcome cancelled = StorePaymentOutcome::cancelled();
    t.state = cancelled.state;
    t.errorCode = cancelled.errorCode;
    t.errorText = cancelled.errorText;
    settled = true;
  }
  if (settled) saveQueueLocked();
}

bool LocalStoreKit::saveQueueLocked() const {
  Json::Value list(Json::arrayValue);
  for (const StoreTransaction& t : queue_) list.append(transactionToJson(t));
  FileManager::createDirectory(storeFolder(), true);
  return FileManager::writeAtomically(queuePath(), json::write(list, json::Style::kCompact));
}

bool LocalStoreKit::appendToReceipt(const StoreTransaction& transaction) const {
  const std::string path = appStoreReceiptPath();
  StoreReceipt receipt;
  if (FileManager::fileExists(path)) {
    std::string why;
    const auto bytes = FileManager::contentsOfDataFile(path, kLargestStoreKitFile, &why);
    auto kept = bytes ? StoreReceipt::parse(*bytes) : std::nullopt;
    if (kept) {
      receipt = std::move(*kept);
    } else {
      FileManager::setAsideDamaged(path, bytes ? "not a receipt" : why);
    }
  }
  receipt.bundleIdentifier = Bundle::main().bundleIdentifier();
  receipt.transactions.push_back({transaction.transactionIdentifier, transaction.productIdentifier,
                                  transaction.quantity, transaction.transactionDateMs});
  FileManager::createDirectory(storeFolder(), true);
  return FileManager::writeAtomically(path, receipt.serialize());
}

void LocalStoreKit::addPayment(const std::string& productIdentifier, int quantity) {
  Json::Value args(Json::objectValue);
  args["productIdentifier"] = productIdentifier;
  args["quantity"] = quantity;
  recorder_.record("addPayment", args);
  StoreTransaction transaction;
  transaction.transactionIdentifier = Crypto::uuidString();
  transaction.productIdentifier = productIdentifier;
  transaction.quantity = quantity < 1 ? 1 : quantity;
  transaction.transactionDateMs = Clock::current().unixMillis();
  StorePaymentOutcome outcome;
  std::optional<StoreProduct> product;
  std::shared_ptr<StoreSheet> ask;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loadQueueLocked();
    queue_.push_back(transaction);
    asking_.insert(transaction.transactionIdentifier);
    const bool kept = saveQueueLocked();
    const auto sold = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const StoreProduct& p) {
      return p.productIdentifier == productIdentifier;
    });
    if (sold != catalogue_.end()) product = *sold;
    if (!scripted_.empty()) {
      outcome = scripted_.front();
      scripted_.pop_front();
    } else {
      ask = sheet_;
    }
    if (!product || !canMakePayments_) {
      outcome = {StoreTransactionState::kFailed, kStoreErrorPaymentInvalid, "Invalid product identifier"};
      ask.reset();
    } else if (!kept) {
      // A payment the store cannot record is not taken: nothing is asked
      // and nothing charged.
      outcome = StorePaymentOutcome::failed(kStoreNotRecordedText);
      ask.reset();
    }
  }
  deliver(transaction);
  const std::string id = transaction.transactionIdentifier;
  std::weak_ptr<LocalStoreKit> self = weak_from_this();
  if (!ask) {
    postToMain([self, id, outcome, product] {
      if (auto kit = self.lock()) kit->settle(id, outcome, product, nullptr);
    });
    return;
  }
  // Nothing is charged until the user buys on the sheet.
  postToMain([self, ask, id, product] {
    std::weak_ptr<StoreSheet> asked = ask;
    ask->confirmPayment(*product, [self, id, product, asked](bool buy) {
      if (auto kit = self.lock()) {
        kit->settle(id, buy ? StorePaymentOutcome::purchased() : StorePaymentOutcome::cancelled(), product,
                    asked.lock());
      }
    });
  });
}

void LocalStoreKit::settle(const std::string& transactionIdentifier, StorePaymentOutcome outcome,
                           const std::optional<StoreProduct>& product, const std::shared_ptr<StoreSheet>& asked) {
  StoreTransaction transaction;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asking_.erase(transactionIdentifier);
    loadQueueLocked();
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const StoreTransaction& t) {
      return t.transactionIdentifier == transactionIdentifier;
    });
    // Settled once: a second answer, or one for a transaction gone, is none.
    if (it == queue_.end() || it->state != StoreTransactionState::kPurchasing) return;
    it->state = outcome.state;
    it->errorCode = outcome.errorCode;
    it->errorText = outcome.errorText;
    // A purchase is charged only once both the queue and the receipt hold
    // it: one the store cannot record fails, uncharged.
    bool recorded = saveQueueLocked();
    if (recorded && it->state == StoreTransactionState::kPurchased) recorded = appendToReceipt(*it);
    if (!recorded && it->state == StoreTransactionState::kPurchased) {
      const StorePaymentOutcome refused = StorePaymentOutcome::failed(kStoreNotRecordedText);
      it->state = refused.state;
      it->errorCode = refused.errorCode;
      it->errorText = refused.errorText;
      saveQueueLocked();
    }
    transaction = *it;
    // The notice follows a purchase the user confirmed on that sheet (not
    // a scripted one) once the application has finished it, that is
    // delivered what was bought.
    if (asked && product && transaction.state == StoreTransactionState::kPurchased) {
      completions_[transactionIdentifier] = {asked, *product};
    }
  }
  deliver(transaction);
}

void LocalStoreKit::deliver(StoreTransaction transaction) {
  std::vector<std::weak_ptr<StoreTransactionObserver>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Registered& r : observers_) targets.push_back(r.observer);
  }
  Json::Value args(Json::objectValue);
  args["transactionIdentifier"] = transaction.transactionIdentifier;
  args["state"] = stateName(transaction.state);
  recorder_.record("updatedTransactions", args);
  for (const auto& target : targets) {
    postToMain([target, transaction] {
      if (auto observer = target.lock()) observer->paymentQueueUpdatedTransactions({transaction});
    });
  }
}

void LocalStoreKit::addTransactionObserver(std::weak_ptr<StoreTransactionObserver> observer) {
  recorder_.record("addTransactionObserver");
  auto strong = observer.lock();
  if (!strong) return;
  std::vector<StoreTransaction> pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool known = std::any_of(observers_.begin(), observers_.end(),
                                   [&](const Registered& r) { return r.key == strong.get(); });
    if (known) return;
    observers_.push_back({strong.get(), observer});
    loadQueueLocked();
    pending = queue_;
  }
  if (pending.empty()) return;
  postToMain([observer, pending] {
    if (auto o = observer.lock()) o->paymentQueueUpdatedTransactions(pending);
  });
}

void LocalStoreKit::removeTransactionObserver(const StoreTransactionObserver* observer) {
  recorder_.record("removeTransactionObserver");
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](const Registered& r) { return r.key == observer; }),
                   observers_.end());
}

void LocalStoreKit::finishTransaction(const StoreTransaction& transaction) {
  Json::Value args(Json::objectValue);
  args["transactionIdentifier"] = transaction.transactionIdentifier;
  recorder_.record("finishTransaction", args);
  std::lock_guard<std::mutex> lock(mutex_);
  loadQueueLocked();
  const auto before = queue_.size();
  // A transaction still being bought cannot be finished.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [&](const StoreTransaction& t) {
                                return t.transactionIdentifier == transaction.transactionIdentifier &&
                                       t.state != StoreTransactionState::kPurchasing;
                              }),
               queue_.end());
  if (queue_.size() == before) return;
  saveQueueLocked();
  const auto told = completions_.find(transaction.transactionIdentifier);
  if (told == completions_.end()) return;
  const std::shared_ptr<StoreSheet> sheet = told->second.sheet.lock();
  const StoreProduct product = told->second.product;
  completions_.erase(told);
  if (sheet) postToMain([sheet, product] { sheet->purchaseCompleted(product); });
}

void LocalStoreKit::restoreCompletedTransactions() { recorder_.record("restoreCompletedTransactions"); }

std::vector<StoreTransaction> LocalStoreKit::transactions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  loadQueueLocked();
  return queue_;
}

}  // namespace plat
