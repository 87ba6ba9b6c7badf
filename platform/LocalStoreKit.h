// LocalStoreKit: the store's local implementation. It sells the products of
// its catalogue (the build setting "store.products" until a test or the
// host sets another), records every call (KitRecorder) and answers on the
// main loop, as the store does:
// - a products request answers the catalogue's products of the asked
//   identifiers, in the catalogue's order, and lists the others as invalid;
//   a failure a test sets fails it instead;
// - a payment goes to "purchasing" and then to its outcome: the one a test
//   scripted for it, on a later turn; else, with a sheet (StoreSheet, the
//   store's own dialogs), the user's answer to the sheet's confirmation of
//   the product and its price (buy: "purchased", and the sheet's "purchase
//   complete" notice once the application has finished that transaction,
//   i.e. delivered what was bought; cancel: "failed" as cancelled); else
//   "purchased" on a later turn. A product outside the catalogue, or a
//   device that cannot pay, fails as invalid without asking. A purchase is
//   written into the queue and the receipt file before its observers hear
//   of it; one that cannot be written there (a full disk) is not taken, and
//   fails uncharged with kStoreNotRecordedText;
// - transactions stay in the queue until finished; the queue is kept in the
//   data folder ("StoreKit/queue.json"), so a new start of the application
//   finds the unfinished ones, and an observer that is added hears them;
//   a payment the queue holds as "purchasing" when it is read, with no
//   question of this store open about it (its run ended while the sheet
//   asked), fails as cancelled then, uncharged, so that it can be finished;
// - the catalogue holds consumable products only, so a restore brings
//   nothing back.
// Transaction identifiers are random and never repeat. Held by
// std::shared_ptr (its later answers hold it weakly). Main thread.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/KitRecorder.h"
#include "platform/StoreKit.h"

namespace plat {

// What a payment that a test scripts ends in.
struct StorePaymentOutcome {
  StoreTransactionState state = StoreTransactionState::kPurchased;
  int errorCode = kStoreErrorUnknown;
  std::string errorText;

  static StorePaymentOutcome purchased() { return {}; }
  static StorePaymentOutcome cancelled();
  static StorePaymentOutcome failed(std::string errorText);
  static StorePaymentOutcome deferred();
};

// What the store shows the user around a payment: before it charges, its
// confirmation of the product and its price, which the user answers (buy
// or cancel); after a purchase, a short notice that it is complete. The
// interface layer draws them as dialogs (plat::ui::StoreDialogs).
class StoreSheet {
 public:
  virtual ~StoreSheet() = default;
  // `answer` is called once, on the main loop: true when the user buys.
  virtual void confirmPayment(const StoreProduct& product, std::function<void(bool buy)> answer) = 0;
  virtual void purchaseCompleted(const StoreProduct& product) = 0;
};

class LocalStoreKit final : public StoreKit, public std::enable_shared_from_this<LocalStoreKit> {
 public:
  LocalStoreKit();

  bool canMakePayments() const override;
  void startProductsRequest(const std::vector<std::string>& productIdentifiers,
                            std::weak_ptr<StoreProductsRequestDelegate> delegate) override;
  void addPayment(const std::string& productIdentifier, int quantity = 1) override;
  void addTransactionObserver(std::weak_ptr<StoreTransactionObserver> observer) override;
  void removeTransactionObserver(const StoreTransactionObserver* observer) override;
  void finishTransaction(const StoreTransaction& transaction) override;
  void restoreCompletedTransactions() override;
  std::vector<StoreTransaction> transactions() const override;

  // ---- What tests and the host set ----
  void setProducts(std::vector<StoreProduct> products);
  const std::vector<StoreProduct>& products() const { return catalogue_; }
  // Products requests fail with this text while it is set.
  void setRequestFailure(std::optional<std::string> error);
  void setCanMakePayments(bool can);
  // The outcomes of the next payments, in order, as if the user had
  // answered already; later ones ask the sheet, or are purchased without.
  void scriptPayments(std::vector<StorePaymentOutcome> outcomes);
  // The dialogs that ask the user; none: payments are not asked about.
  void setSheet(std::shared_ptr<StoreSheet> sheet);

  // The catalogue of the build setting "store.products" (an array of
  // product dictionaries, as StoreProduct::toDictionary writes them).
  static std::vector<StoreProduct> productsFromSettings();

  const KitRecorder& recorder() const { return recorder_; }

 private:
  struct Registered {
    const StoreTransactionObserver* key = nullptr;
    std::weak_ptr<StoreTransactionObserver> observer;
  };
  // Reads the queue of the current data folder when it changed.
  void loadQueueLocked() const;
  // False when the file could not be written.
  bool saveQueueLocked() const;
  bool appendToReceipt(const StoreTransaction& transaction) const;
  // Updates the kept transaction and tells every observer on the main loop.
  void deliver(StoreTransaction transaction);
  // Ends the payment; a purchase of `product` the user confirmed on the
  // sheet `asked` shows that sheet's notice (none for a scripted outcome).
  void settle(const std::string& transactionIdentifier, StorePaymentOutcome outcome,
              const std::optional<StoreProduct>& product, const std::shared_ptr<StoreSheet>& asked);

  KitRecorder recorder_;
  mutable std::mutex mutex_;
  std::vector<StoreProduct> catalogue_;
  std::optional<std::string> requestFailure_;
  bool canMakePayments_ = true;
  std::deque<StorePaymentOutcome> scripted_;
  std::shared_ptr<StoreSheet> sheet_;
  std::vector<Registered> observers_;
  // The payments this store has still to settle: asked on the sheet, or
  // their outcome on its way.
  std::set<std::string> asking_;
  // The purchases confirmed on a sheet, by transaction, whose notice waits
  // for the application to finish them.
  struct Completion {
    std::weak_ptr<StoreSheet> sheet;
    StoreProduct product;
  };
  std::map<std::string, Completion> completions_;
  mutable std::vector<StoreTransaction> queue_;
  mutable uint64_t queueGeneration_ = 0;
  mutable bool queueLoaded_ = false;
};

}  // namespace plat
