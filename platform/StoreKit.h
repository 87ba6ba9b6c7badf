// StoreKit: the store's in-app purchase service as the application uses it:
// a products request for a set of product identifiers (answered with the
// products the store sells under them: identifier, localised title, price
// and the locale of the price), the payment queue (add a payment, observe
// the transactions it updates, finish them, restore completed ones) and the
// application's store receipt, a file at appStoreReceiptPath() that lists
// every purchase of the application. The service is not reachable here; the
// local implementation (LocalStoreKit) keeps the queue and the receipt in
// the data folder and answers on the main loop. Process-wide through
// shared(); main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace plat {

struct StoreProduct {
  std::string productIdentifier;
  std::string localizedTitle;
  std::string localizedDescription;
  // In the currency of the price locale.
  double price = 0;
  // A locale identifier with an optional currency ("zh_CN@currency=CNY").
  std::string priceLocale;

  // {"productIdentifier", "localizedTitle", "localizedDescription", "price",
  // "priceLocale"}
  Json::Value toDictionary() const;
};

struct StoreProductsResponse {
  std::vector<StoreProduct> products;
  std::vector<std::string> invalidProductIdentifiers;
};

class StoreProductsRequestDelegate {
 public:
  virtual ~StoreProductsRequestDelegate() = default;
  virtual void productsRequestDidReceiveResponse(const StoreProductsResponse& response) {
    (void)response;
  }
  virtual void requestDidFailWithError(const std::string& error) { (void)error; }
};

enum class StoreTransactionState {
  kPurchasing = 0,
  kPurchased = 1,
  kFailed = 2,
  kRestored = 3,
  kDeferred = 4,
};

// The error codes of a failed transaction.
inline constexpr int kStoreErrorUnknown = 0;
inline constexpr int kStoreErrorPaymentCancelled = 2;
inline constexpr int kStoreErrorPaymentInvalid = 3;
// The error text of a payment the store could not record on the device.
inline constexpr const char* kStoreNotRecordedText = "The purchase could not be recorded on this device";

struct StoreTransaction {
  std::string transactionIdentifier;
  std::string productIdentifier;
  int quantity = 1;
  StoreTransactionState state = StoreTransactionState::kPurchasing;
  // Milliseconds since 1970 on the platform clock.
  int64_t transactionDateMs = 0;
  // For a failed transaction.
  int errorCode = kStoreErrorUnknown;
  std::string errorText;
};

class StoreTransactionObserver {
 public:
  virtual ~StoreTransactionObserver() = default;
  virtual void paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
};

// One purchase that the receipt lists.
struct StoreReceiptEntry {
  std::string transactionIdentifier;
  std::string productIdentifier;
  int quantity = 1;
  int64_t purchaseDateMs = 0;
};

// The receipt file: a JSON document {"bundleIdentifier": text,
// "transactions": [{"transactionIdentifier", "productIdentifier",
// "quantity", "purchaseDateMs"}]}.
struct StoreReceipt {
  std::string bundleIdentifier;
  std::vector<StoreReceiptEntry> transactions;

  std::string serialize() const;
  // None unless the bytes are a JSON object with a "transactions" array.
  // Entries that are not objects are skipped; texts of other types read as
  // empty and numbers of other types as 0, except that a quantity below 1
  // reads as 1.
  static std::optional<StoreReceipt> parse(std::string_view bytes);
};

class StoreKit {
 public:
  virtual ~StoreKit() = default;

  static StoreKit& shared();
  static void setShared(std::shared_ptr<StoreKit> kit);

  // Where the application's store receipt lives (the file is there only
  // after a purchase): "StoreKit/receipt" in the data folder.
  static std::string appStoreReceiptPath();

  // Whether the device lets this user pay.
  virtual bool canMakePayments() const = 0;
  // The products of those identifiers, later, to the delegate (not kept
  // alive by the request).
  virtual void startProductsRequest(const std::vector<std::string>& productIdentifiers,
                                    std::weak_ptr<StoreProductsRequestDelegate> delegate) = 0;

  // ---- The default payment queue ----
  virtual void addPayment(const std::string& productIdentifier, int quantity = 1) = 0;
  // An observer hears every later change and, once it is added, the
  // transactions not yet finished. Not kept alive by the queue.
  virtual void addTransactionObserver(std::weak_ptr<StoreTransactionObserver> observer) = 0;
  virtual void removeTransactionObserver(const StoreTransactionObserver* observer) = 0;
  virtual void finishTransaction(const StoreTransaction& transaction) = 0;
  virtual void restoreCompletedTransactions() = 0;
  // The transactions not yet finished, oldest first.
  virtual std::vector<StoreTransaction> transactions() const = 0;
};

}  // namespace plat
