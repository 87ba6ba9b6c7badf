// IAPMgr: the coin packages sold through the store (plat::StoreKit). It
// joins the server's package list ("bank/applePay/loadProductList") and
// the store's products of the same identifiers (both ascending by price),
// starts store payments, observes the payment queue, and turns every
// purchased transaction into an enciphered receipt record kept under
// "APPLEID" in the user defaults and handed to MoneyMgr for the server's
// verification. The screens hear what happens through "IAP_MGR_STATUS".
// Twenty seconds after its creation it loads both lists once, if nothing
// did before. The store's answers and the server's replies arrive on the
// main thread; so does everything here. Process-wide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/money/DiamondModel.h"
#include "platform/StoreKit.h"

// "IAP_MGR_STATUS": its user info holds the status under the same key, and
// with status 5 the products under "APPLE_PRODUCTS".
inline constexpr const char* kNotificationIapMgrStatus = "IAP_MGR_STATUS";
inline constexpr const char* kIapMgrStatusKey = "IAP_MGR_STATUS";
inline constexpr const char* kIapAppleProductsKey = "APPLE_PRODUCTS";
inline constexpr int kIapStatusPurchasing = 0;
inline constexpr int kIapStatusPurchased = 1;
inline constexpr int kIapStatusFailed = 2;
inline constexpr int kIapStatusRestored = 3;
inline constexpr int kIapStatusDeferred = 4;
inline constexpr int kIapStatusProducts = 5;

// Kept for the purchase screens; the manager sends it nothing.
class IAPDelegate {
 public:
  virtual ~IAPDelegate() = default;
};

class IAPMgr : public BaseMgr {
 public:
  using ProductsBlock = std::function<void(const std::vector<DiamondModel>& products)>;
  using ObjectBlock = std::function<void(const Json::Value& object)>;

  // Seconds from creation to the first load of the lists.
  static constexpr float kFirstLoadDelaySeconds = 20;

  static IAPMgr& sharedInstance();

  const std::vector<DiamondModel>& serviceProducts() const { return serviceProducts_; }
  const std::vector<plat::StoreProduct>& appleProducts() const { return appleProducts_; }
  bool hasAddObserver() const { return hasAddObserver_; }
  std::weak_ptr<IAPDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<IAPDelegate> delegate) { delegate_ = std::move(delegate); }

  // Both lists empty, then loadIAPProducts.
  void initialize();
  // After 20 s on the main thread: when no store products are known, asks
  // the store for the products of the server's packages, loading those
  // first when there are none; a failed load is let be.
  void loadIAPProducts();
  // POSTs "bank/applePay/loadProductList"; with code 0 and an array
  // "content" keeps the sorted packages and hands them to `completion`; a
  // content of another type calls nothing; another code reaches `faild`
  // with "msg", a failed request with its error text.
  RequestHandle loadProductList(ProductsBlock completion, ObjectBlock faild);
  // Asks the store for the products of the packages' identifiers (not when
  // there are none).
  void requestAppleProducts(const std::vector<DiamondModel>& products);
  // The store's reply: the products ascending by price, then status 5.
  void productsRequestDidReceiveResponse(const plat::StoreProductsResponse& response);
  // Buys the first store product of that identifier (nothing without one).
  void buyProduct(const std::string& productIdentifier);
  void directBuyProduct(const plat::StoreProduct& product);
  void paymentQueueUpdatedTransactions(const std::vector<plat::StoreTransaction>& transactions);
  void restore();
  void finishTransactions(const plat::StoreTransaction& transaction);
  // Keeps the receipt record of the transaction under "APPLEID" and has
  // the server verify it; the verification's success posts
  // "MONEY_UPDATE_BANANCE" then "MONEY_UPDATE_LIST", after `credited`.
  void verifyPruchase(const std::string& transactionIdentifier, std::function<void()> credited = {});
  // The price in the product's price locale as a currency amount.
  static std::string productFormattedPrice(const plat::StoreProduct& product);
  void removeTransactionObserver();

  // The text that is enciphered into a receipt record:
  // {"target_uid":<uid>, "receipt_data":"<base64 of the receipt file>"},
  // with (null) in place of the base64 text when there is no receipt file.
  static std::string receiptJson(const std::string& uid, const std::optional<std::string>& receiptBase64);

  // Forgets the lists and the observer registration; a first load a
  // previous creation scheduled is dropped.
  void resetForTesting();

 private:
  class StoreListener;
  IAPMgr();
  void addObserverIfNeeded();
  void postStatus(int status, const Json::Value& extra = Json::Value());

  std::vector<DiamondModel> serviceProducts_;
  std::vector<plat::StoreProduct> appleProducts_;
  bool hasAddObserver_ = false;
  std::weak_ptr<IAPDelegate> delegate_;
  std::shared_ptr<StoreListener> listener_;
  uint64_t generation_ = 0;
};
