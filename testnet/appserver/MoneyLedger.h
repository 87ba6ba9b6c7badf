// MoneyLedger: the coins of the local application server, in its store
// (module "money"): each account's balance figures in fen (available,
// withdrawable, unpaid, due in), one bill per movement, and the recharge
// orders. Every movement changes the balance and writes its bill in one
// transaction. A movement may name a reference (an order, a store
// transaction, a lesson record): a reference moves coins once, whatever
// comes twice, except the parts of a running payment (payIntoBills), which
// join the bill of their reference. A debit never takes the available
// balance below zero.
// Stateless beyond the store, like LocalData: make one where needed.
// Thread-safe through the store. Statements take bound parameters only.
#pragma once

#include <cstdint>
#include <functional>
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

  // Bill kinds, each standing for one kind of the client's bill list
  // (orderSrcOf).
  static constexpr const char* kOpening = "opening";
  static constexpr const char* kRecharge = "recharge";
  static constexpr const char* kStorePurchase = "store";
  static constexpr const char* kTopUp = "topup";
  static constexpr const char* kEarning = "earning";
  static constexpr const char* kWithdrawal = "withdrawal";
  static constexpr const char* kLiveLesson = "live";
  static constexpr const char* kLesson = "lesson";
  static constexpr const char* kReward = "reward";
  static constexpr const char* kBarrage = "barrage";
  static constexpr const char* kGift = "gift";
  static constexpr const char* kPlayback = "playback";
  static constexpr const char* kShare = "share";
  static constexpr const char* kSuperStudent = "superstudent";

  // The client's kind of bill ("order_src") a ledger kind stands for:
  // recharges and store purchases 1, a live lesson 2, a one-to-one lesson
  // 3, a withdrawal 4, a reward 5, a barrage 6, a gift 8, a playback 9, a
  // share 10, a super-student purchase 14, the teachers' seeded earnings
  // 16 (the teacher welfare), the opening balance and the developer top-up
  // 13 (the platform's benefit); 0 for a kind it does not know.
  static int64_t orderSrcOf(const std::string& kind);
  // What a bill's row shows of the other party of a movement (the teacher
  // of a gift, the student of its income): "uid" and, from the party's
  // public record, "nickname", "avatar", "user_type", "vip_status" and
  // "had_superstudent_qualify" (those it holds).
  static Json::Value partyFace(const std::string& uid, const Json::Value& profile);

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
  // "amount" (signed fen), "balance" (what the account held after it: the
  // sum of its bills up to it, by serial), "reference", "title",
  // "create_time" (ms)}.
  std::vector<Json::Value> bills(const std::string& uid) const;

  // A movement with the face its bill shows in the client's list (an
  // object of bill fields, kept as JSON): a seeded bill, a room's charge, a
  // lesson's payment, a live class's minute. `delta` signed fen and its own
  // time (0: now). Its reference moves coins once, like any other.
  // `pending` fen of it are still open: an expense's join the account's
  // unpaid figure, an income's its due-in figure, in the same transaction.
  struct Movement {
    std::string uid;
    int64_t delta = 0;
    std::string kind;
    std::string title;
    std::string reference;
    int64_t createTimeMs = 0;
    Json::Value face;
    int64_t pending = 0;
  };
  MoneyMove move(const Movement& bill);
  // A payment and its receipt (a viewer's gift and the teacher's income of
  // it) in one transaction: both bills or neither. Answers the payment's
  // outcome; a receipt whose reference moved before is left out.
  MoneyMove pay(const Movement& payment, const Movement& receipt);
  // One more part of a running payment (a live class's minute): the
  // payment (`delta` below 0) joins the bill of its reference (or opens
  // it with its face), the receipt (the teacher's income of it) the bill of
  // its own reference, and `alongside` (what else the part writes, such as
  // the bill's entry and the class's record) runs, all in one transaction:
  // all of it or nothing. Each bill keeps its place and the time it was
  // made with (the bill list pages by it); it and the bills after it hold
  // the part in their balances. kShort when the payer's balance does not
  // cover it, kFailed when the store or `alongside` failed; nothing moved
  // then.
  MoneyMove payIntoBills(const Movement& payment, const Movement& receipt, const std::function<bool()>& alongside);
  // A seeded movement written again from a seed that changed it: the bill
  // of its reference takes the new amount, time, title, face and account
  // in its place among the bills, the balances of the bills after it and
  // of the accounts (and the figure of an open part) move by the
  // difference, in one transaction. kShort when a balance cannot take it
  // (nothing changes), kRefused when no bill holds the reference.
  MoneyMove rewriteSeeded(const Movement& bill);
  // A seeded movement the seed dropped, taken back: its bill goes and the
  // balance (and the figure of its open part) and those of the bills after
  // it move back by its amount, in one transaction; kShort when the
  // balance cannot take it back.
  MoneyMove reverseSeeded(const std::string& reference);
  // The account's bills whose face names `orderId` as its "order_id" (the
  // bills of one course), oldest first: the rows of billPage().
  std::vector<Json::Value> billsOfOrder(const std::string& uid, const std::string& orderId) const;
  // One page of the account's bills for the bill list: newest first by
  // time (then by serial), only those older than `beforeMs` when given,
  // at most `limit`; the rows of bills() with "face" (text, or null).
  std::vector<Json::Value> billPage(const std::string& uid, std::optional<int64_t> beforeMs, int64_t limit) const;
  // The bill of `reference`: the rows of billPage(); none when no bill
  // holds it.
  std::optional<Json::Value> billOfReference(const std::string& reference) const;
  // The pay type of a bill's order (its reference "order:<id>"); 0 for
  // any other bill.
  int64_t payTypeOfReference(const std::string& reference) const;

  // Earnings a teacher may withdraw, once ever per account (the reference
  // "withdrawable:" and the uid): credited to the available balance and
  // added to the withdrawable figure in one transaction.
  MoneyMove openWithdrawable(const std::string& uid, int64_t fen);
  // A withdrawal to the card: the available and withdrawable figures both
  // fall by `amount`, with its bill (its face `face`), in one
  // transaction; kShort when either figure does not cover it.
  MoneyMove withdraw(const std::string& uid, int64_t amount, const std::string& title, const Json::Value& face);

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
                       const std::string& title, const std::string& reference, int64_t createTimeMs = 0,
                       const Json::Value& face = Json::Value());
  // Inside a transaction: a movement with its face and open part.
  MoneyMove moveWithFaceLocked(const Movement& bill);
  // Inside a transaction: `part` added to the bill of its reference, or a
  // new bill of it when there is none.
  MoneyMove addToBillLocked(const Movement& part);
  // Inside a transaction: the row of a bill and its face, on a balance
  // already moved, showing `balanceAfter`; at `serial` when above 0 (the
  // place of a bill that went), else the next.
  bool insertBillLocked(const std::string& uid, int64_t delta, const std::string& kind, const std::string& title,
                        const std::string& reference, int64_t createTimeMs, const Json::Value& face,
                        int64_t balanceAfter, int64_t serial = 0);
  // Inside a transaction: the balances of the account's bills after
  // `serial` moved by `delta`.
  bool moveLaterBalancesLocked(const std::string& uid, int64_t serial, int64_t delta);
  // Inside a transaction: `pending` fen (below 0: taken out, never below
  // 0) of the open figure a movement of `delta` counts in.
  bool addPendingLocked(const std::string& uid, int64_t delta, int64_t pending);
  // A bill as it is held: its place, account, amount and open part.
  struct HeldBill {
    int64_t serial = 0;
    std::string uid;
    int64_t amount = 0;
    int64_t pending = 0;
  };
  std::optional<HeldBill> heldBillLocked(const std::string& reference) const;
  // Inside a transaction: the bill goes, with its part of its account's
  // balance, of the bills after it and of its open figure.
  bool takeBackLocked(const HeldBill& old);
  // `body` in a transaction that commits when it answers kMoved; kFailed
  // when the commit failed.
  MoneyMove movedInTransaction(const std::function<MoneyMove()>& body);
  MoneyMove moveOne(const std::string& uid, int64_t delta, const std::string& kind,
                    const std::string& title, const std::string& reference);
  static std::optional<MoneyOrder> orderOf(const std::vector<Json::Value>& rows);

  AppServerStore& store_;
};

}  // namespace testnet
