// MoneyLedger: the coins of the local application server, in its store
// (module "money"): each account's balance figures in fen (available,
// withdrawable, unpaid, due in), one bill per movement, and the recharge
// orders. Every movement changes the balance and writes its bill in one
// transaction. A movement may name a reference (an order, a store
// transaction, a lesson record): a reference moves coins once, whatever
// comes twice. A debit never takes the available balance below zero.
// Stateless beyond the store, like LocalData: make one where needed.
// Thread-safe through the store. Statements take bound parameters only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServerStore;

struct MoneyBalance {
  int64_t available = 0;
  int64_t withdraw = 0;
  int64_t unpay = 0;
  int64_t duein = 0;
};

// What a movement came to.
enum class MoneyMove {
  kMoved,     // done, with its bill
  kRepeated,  // its reference moved coins before: nothing moved now
  kShort,     // a debit beyond the available balance: nothing moved
  kRefused,   // an amount that is not above 0 or is too large
  kFailed,    // the store failed; nothing moved
};

struct MoneyOrder {
  std::string orderId;
  std::string uid;
  int64_t payType = 0;
  int64_t rmbFen = 0;
  int64_t usdCents = 0;
  std::string body;
  std::string prepayId;
  int64_t createTimeMs = 0;
  bool paid = false;
  std::string paypalId;  // empty until the payment's notice names one
};

// What an order's payment notice came to.
enum class MoneyNotice {
  kCredited,      // the order's amount was credited now
  kRepeated,      // the order was credited before: nothing moved
  kUnknownOrder,  // no such order
  kConflict,      // the PayPal id belongs to another order, or the order to another id
  kFailed,
};

class MoneyLedger {
 public:
  // The largest amount one movement takes (fen): ten million coins.
  static constexpr int64_t kMaxMove = 1000000000;

  // Bill kinds.
  static constexpr const char* kOpening = "opening";
  static constexpr const char* kRecharge = "recharge";
  static constexpr const char* kStorePurchase = "store";
  static constexpr const char* kTopUp = "topup";

  explicit MoneyLedger(AppServerStore& store) : store_(store) {}

  bool ensureSchema(std::string* error);

  // The account's opening balance, once ever (the reference "opening:"
  // and the uid); 0 only makes the account known.
  MoneyMove open(const std::string& uid, int64_t availableFen);
  // Zero figures for an account the ledger does not know.
  MoneyBalance balance(const std::string& uid) const;
  bool knows(const std::string& uid) const;

  // One movement of `amount` fen (above 0) with its bill; an empty
  // reference is never a repetition.
  MoneyMove credit(const std::string& uid, int64_t amount, const std::string& kind,
                   const std::string& title, const std::string& reference = "");
  MoneyMove debit(const std::string& uid, int64_t amount, const std::string& kind,
                  const std::string& title, const std::string& reference = "");
  // Several credits in one transaction: all or none are written; answers
  // each one's outcome (kFailed for every one when the store failed).
  struct Credit {
    std::string uid;
    int64_t amount = 0;
    std::string kind;
    std::string title;
    std::string reference;
  };
  std::vector<MoneyMove> creditAll(const std::vector<Credit>& credits);

  // The account's bills, newest first: {"serial_id", "uid", "kind",
  // "amount" (signed fen), "balance" (available after it), "reference",
  // "title", "create_time" (ms)}.
  std::vector<Json::Value> bills(const std::string& uid) const;

  bool addOrder(const MoneyOrder& order);
  std::optional<MoneyOrder> order(const std::string& orderId) const;
  std::optional<MoneyOrder> orderWithPaypalId(const std::string& paypalId) const;
  // The notice that an order was paid (with the payment's PayPal id, when
  // it is one): binds the id to the order and credits the order's amount
  // to its owner once, in one transaction.
  MoneyNotice payOrder(const std::string& orderId, const std::string& paypalId = "");

 private:
  // Inside a transaction: the movement and its bill.
  MoneyMove moveLocked(const std::string& uid, int64_t delta, const std::string& kind,
                       const std::string& title, const std::string& reference);
  MoneyMove moveOne(const std::string& uid, int64_t delta, const std::string& kind,
                    const std::string& title, const std::string& reference);
  static std::optional<MoneyOrder> orderOf(const std::vector<Json::Value>& rows);

  AppServerStore& store_;
};

}  // namespace testnet
