/*
 * Keeps users' money as an account row of running figures plus one bill for each movement, so that
 * a bill's balance is the account's available amount after it. Changes of money run inside one
 * store transaction: a public method opens it and the methods ending in "Locked" do the steps,
 * relying on that transaction to undo half-done work. A bill's reference is unique over the whole
 * ledger and makes a repeated request harmless where a movement writes a new bill. Orders are
 * stored unpaid and become a credit through that same path. ensureSchema has to succeed before the
 * other methods find their tables.
 */
#include "testnet/appserver/MoneyLedger.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "testnet/appserver/AppServerStore.h"

namespace testnet {

namespace {

constexpr const char* kMoneyModule = "money";
constexpr int kMoneySchemaVersion = 1;
constexpr const char* kOpeningTitle = "opening balance";
// Both payOrder, which writes the reference, and payTypeOfReference, which reads it, depend on
// this prefix. It is stored in the bills, so with another prefix an order already credited would
// no longer be recognised and could be credited again.
constexpr const char* kOrderReferencePrefix = "order:";
constexpr const char* kEarningTitle = "lesson earnings";
// The faces of bills live in a module of their own, so a store made
// before them gains the table without touching the bills.
constexpr const char* kMoneyFaceModule = "money_face";
constexpr int kMoneyFaceSchemaVersion = 1;
constexpr const char* kMoneyBillOrderModule = "money_bill_order";
constexpr int kMoneyBillOrderVersion = 1;

Json::Value text(const std::string& s) { return Json::Value(s); }
// The cast picks the 64-bit integer form of the JSON value, so that amounts and millisecond times
// are bound whole.
Json::Value number(int64_t n) { return Json::Value(Json::Int64(n)); }
// An empty reference is stored as none, which is never a repetition.
Json::Value referenceValue(const std::string& reference) {
  // The reference column is UNIQUE, and SQLite lets many rows hold NULL there, while a second
  // empty string would be rejected as a duplicate.
  return reference.empty() ? Json::Value() : Json::Value(reference);
}

// What one movement may be: a signed amount of fen, not 0, at most
// kMaxMove either way, of a known account.
bool movable(const std::string& uid, int64_t delta) {
  // The bound is tested on both sides because the amount is signed: a debit arrives here as a
  // negative number. Zero is refused, so a movement never writes a bill that changes nothing.
  return delta != 0 && delta <= MoneyLedger::kMaxMove && delta >= -MoneyLedger::kMaxMove && !uid.empty();
}
// An amount a credit, debit or withdrawal takes: above 0, at most kMaxMove.
bool takes(int64_t amount) { return amount > 0 && amount <= MoneyLedger::kMaxMove; }

// A NULL, a missing column or a value that is no 64-bit integer reads as 0, so callers that must
// tell "no row" from 0 check for an empty result first.
int64_t integerColumn(const Json::Value& row, const char* name) {
  const Json::Value& v = row[name];
  return v.isInt64() ? v.asInt64() : 0;
}

// NULL reads as an empty string. payOrder counts on this: an order whose paypal_id was never set
// shows an empty paypalId.
std::string textColumn(const Json::Value& row, const char* name) {
  const Json::Value& v = row[name];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

// Makes the tables module by module and stops at the first that fails, leaving its message in
// `error`. The index module comes last because it is built on money_bill, which the money module
// creates; the face table names no other table and can come first.
bool MoneyLedger::ensureSchema(std::string* error) {
  if (!store_.ensureSchema(kMoneyFaceModule, kMoneyFaceSchemaVersion,
                           {"CREATE TABLE money_bill_face (serial_id INTEGER PRIMARY KEY, face TEXT NOT NULL)"},
                           error)) {
    return false;
  }
  // AUTOINCREMENT keeps SQLite from handing out the serial of a deleted bill again, so a gap left
  // by a reversal is not filled by a later bill, which would upset the order the balances follow.
  // The CHECK on `available` is a last barrier; the methods compare first so that they can answer
  // kShort instead of a plain failure.
  return store_.ensureSchema(
      kMoneyModule, kMoneySchemaVersion,
      {"CREATE TABLE money_account (uid TEXT PRIMARY KEY, available INTEGER NOT NULL DEFAULT 0 "
       "CHECK (available >= 0), withdraw INTEGER NOT NULL DEFAULT 0, unpay INTEGER NOT NULL DEFAULT 0, "
       "duein INTEGER NOT NULL DEFAULT 0)",
       "CREATE TABLE money_bill (serial_id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, "
       "kind TEXT NOT NULL, amount INTEGER NOT NULL, balance INTEGER NOT NULL, reference TEXT UNIQUE, "
       "title TEXT NOT NULL, create_time INTEGER NOT NULL)",
       "CREATE INDEX money_bill_uid ON money_bill (uid, serial_id)",
       "CREATE TABLE money_order (order_id TEXT PRIMARY KEY, uid TEXT NOT NULL, pay_type INTEGER NOT NULL, "
       "rmb_fen INTEGER NOT NULL, usd_cents INTEGER NOT NULL, body TEXT NOT NULL, prepay_id TEXT NOT NULL, "
       "create_time INTEGER NOT NULL, paid INTEGER NOT NULL DEFAULT 0, paypal_id TEXT UNIQUE)"},
      error) &&
         // A user's bills newest first, as the bill list pages them: a
         // module of its own, so that a ledger made before it gets it too.
         store_.ensureSchema(
             kMoneyBillOrderModule, kMoneyBillOrderVersion,
             {"CREATE INDEX IF NOT EXISTS money_bill_by_time ON money_bill (uid, create_time, serial_id)"}, error);
}

// One movement, to be called inside a transaction: it raises or lowers `available` and writes the
// bill that explains it. Any result but kMoved may leave a new, empty account row behind, which is
// undone when the caller does not commit.
MoneyMove MoneyLedger::moveLocked(const std::string& uid, int64_t delta, const std::string& kind,
                                  const std::string& title, const std::string& reference, int64_t createTimeMs,
                                  const Json::Value& face) {
  if (!movable(uid, delta)) return MoneyMove::kRefused;
  // Asked before the insert so that a repetition is told apart from an error: the UNIQUE column
  // alone would also stop it, but as kFailed. The search is not limited to the user or the kind,
  // so references must differ across both.
  if (!reference.empty() &&
      !store_.query("SELECT 1 AS taken FROM money_bill WHERE reference = ?", {text(reference)}).empty()) {
    return MoneyMove::kRepeated;
  }
  // A first movement creates the account with zeros, and an existing row is left as it is. A debit
  // from a user not seen before therefore ends as kShort, not as kFailed.
  if (!store_.execute("INSERT OR IGNORE INTO money_account (uid) VALUES (?)", {text(uid)})) {
    return MoneyMove::kFailed;
  }
  const auto rows = store_.query("SELECT available FROM money_account WHERE uid = ?", {text(uid)});
  if (rows.empty()) return MoneyMove::kFailed;
  const int64_t available = integerColumn(rows.front(), "available");
  const int64_t after = available + delta;
  // Spending down to exactly 0 is allowed. With 500 available, a delta of -500 passes and -501 is
  // kShort.
  if (after < 0) return MoneyMove::kShort;
  if (!store_.execute("UPDATE money_account SET available = ? WHERE uid = ?", {number(after), text(uid)})) {
    return MoneyMove::kFailed;
  }
  return insertBillLocked(uid, delta, kind, title, reference, createTimeMs, face, after) ? MoneyMove::kMoved
                                                                                        : MoneyMove::kFailed;
}

// Writes the bill and its face only. The caller must already have changed `available` and passes
// the balance to record. A time of 0 or less means now, by the platform clock.
bool MoneyLedger::insertBillLocked(const std::string& uid, int64_t delta, const std::string& kind,
                                   const std::string& title, const std::string& reference, int64_t createTimeMs,
                                   const Json::Value& face, int64_t balanceAfter, int64_t serial) {
  // A serial of 0 is the next one; another is the place of a bill that
  // went.
  if (!store_.execute("INSERT INTO money_bill (serial_id, uid, kind, amount, balance, reference, title, create_time) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {serial > 0 ? number(serial) : Json::Value(), text(uid), text(kind), number(delta),
                       number(balanceAfter), referenceValue(reference), text(title),
                       number(createTimeMs > 0 ? createTimeMs : plat::Clock::current().unixMillis())})) {
    return false;
  }
  // last_insert_rowid() is the serial of the bill just written, whether chosen by the database or
  // given, so no other insert may come between the two statements. A face that is no JSON object
  // is not stored, and the bill then has none.
  return !face.isObject() ||
         store_.execute("INSERT INTO money_bill_face (serial_id, face) VALUES (last_insert_rowid(), ?)",
                        {text(plat::json::write(face, plat::json::Style::kCompact))});
}

// Runs the body and commits only when it answers kMoved; with any other result it gives the store
// false. The result starts as kFailed, which is what the caller gets if the body never runs.
MoneyMove MoneyLedger::movedInTransaction(const std::function<MoneyMove()>& body) {
  MoneyMove result = MoneyMove::kFailed;
  const bool committed = store_.transaction([&] {
    result = body();
    return result == MoneyMove::kMoved;
  });
  // A movement the store did not keep did not happen.
  if (result == MoneyMove::kMoved && !committed) return MoneyMove::kFailed;
  return result;
}

// The plain movement in a transaction of its own, for callers that need no face, no open part and
// no time but the present.
MoneyMove MoneyLedger::moveOne(const std::string& uid, int64_t delta, const std::string& kind,
                               const std::string& title, const std::string& reference) {
  return movedInTransaction([&] { return moveLocked(uid, delta, kind, title, reference); });
}

MoneyMove MoneyLedger::credit(const std::string& uid, int64_t amount, const std::string& kind,
                              const std::string& title, const std::string& reference) {
  if (!takes(amount)) return MoneyMove::kRefused;
  return moveOne(uid, amount, kind, title, reference);
}

// The caller gives a positive amount and the sign is set here, so a negative debit cannot turn
// into a credit.
MoneyMove MoneyLedger::debit(const std::string& uid, int64_t amount, const std::string& kind,
                             const std::string& title, const std::string& reference) {
  if (!takes(amount)) return MoneyMove::kRefused;
  return moveOne(uid, -amount, kind, title, reference);
}

// Credits many in one transaction and answers one result per credit, in the order given. A refused
// or repeated credit does not stop the others, but one failure drops the whole batch. Two credits
// with the same reference in one batch give kMoved and then kRepeated, because the second sees the
// first one's bill.
std::vector<MoneyMove> MoneyLedger::creditAll(const std::vector<Credit>& credits) {
  std::vector<MoneyMove> results;
  bool failed = false;
  const bool committed = store_.transaction([&] {
    for (const Credit& c : credits) {
      const MoneyMove move =
          !takes(c.amount) ? MoneyMove::kRefused : moveLocked(c.uid, c.amount, c.kind, c.title, c.reference);
      if (move == MoneyMove::kFailed) {
        failed = true;
        return false;
      }
      results.push_back(move);
    }
    return true;
  });
  // The list may be cut short where the failure came, so it is replaced by one kFailed for each
  // credit: none of them was kept.
  if (failed || !committed) return std::vector<MoneyMove>(credits.size(), MoneyMove::kFailed);
  return results;
}

// Gives a user the opening amount once. The reference is made from the uid, so opening with 500
// and later with 900 leaves the 500 and answers kRepeated.
MoneyMove MoneyLedger::open(const std::string& uid, int64_t availableFen) {
  // With nothing to credit only the account row is made, since a bill of 0 is not movable. The
  // answer is kRepeated whether or not the row was there, meaning that no money moved.
  if (availableFen <= 0) {
    return store_.execute("INSERT OR IGNORE INTO money_account (uid) VALUES (?)", {text(uid)})
               ? MoneyMove::kRepeated
               : MoneyMove::kFailed;
  }
  return moveOne(uid, availableFen, kOpening, kOpeningTitle, std::string(kOpening) + ":" + uid);
}

// Adds the amount to `available` and to `withdraw` together, as what may be withdrawn is also part
// of what may be spent. Its reference differs from that of open, so a user can have both.
MoneyMove MoneyLedger::openWithdrawable(const std::string& uid, int64_t fen) {
  if (!takes(fen)) return MoneyMove::kRefused;
  return movedInTransaction([&] {
    const MoneyMove result = moveLocked(uid, fen, kEarning, kEarningTitle, std::string("withdrawable:") + uid);
    // A repetition leaves here, before the update below, so `withdraw` is not raised a second time
    // without a bill.
    if (result != MoneyMove::kMoved) return result;
    return store_.execute("UPDATE money_account SET withdraw = withdraw + ? WHERE uid = ?", {number(fen), text(uid)})
               ? result
               : MoneyMove::kFailed;
  });
}

// Takes the amount from both figures. It passes no reference, so two equal withdrawals are two
// movements and are not taken for a repetition.
MoneyMove MoneyLedger::withdraw(const std::string& uid, int64_t amount, const std::string& title,
                                const Json::Value& face) {
  if (!takes(amount)) return MoneyMove::kRefused;
  return movedInTransaction([&] {
    const auto rows = store_.query("SELECT available, withdraw FROM money_account WHERE uid = ?", {text(uid)});
    // Both figures are needed because debit lowers `available` alone. With 500 withdrawable but
    // 300 available after purchases, a withdrawal of 400 is kShort.
    if (rows.empty() || integerColumn(rows.front(), "withdraw") < amount ||
        integerColumn(rows.front(), "available") < amount) {
      return MoneyMove::kShort;
    }
    const MoneyMove result = moveLocked(uid, -amount, kWithdrawal, title, "", 0, face);
    if (result != MoneyMove::kMoved) return result;
    return store_.execute("UPDATE money_account SET withdraw = withdraw - ? WHERE uid = ?",
                          {number(amount), text(uid)})
               ? result
               : MoneyMove::kFailed;
  });
}

bool MoneyLedger::knows(const std::string& uid) const {
  return !store_.query("SELECT 1 AS known FROM money_account WHERE uid = ?", {text(uid)}).empty();
}

// An unknown user gets the figures of a fresh MoneyBalance and no error; knows tells the two cases
// apart.
MoneyBalance MoneyLedger::balance(const std::string& uid) const {
  MoneyBalance figures;
  const auto rows = store_.query("SELECT available, withdraw, unpay, duein FROM money_account WHERE uid = ?",
                                 {text(uid)});
  if (rows.empty()) return figures;
  figures.available = integerColumn(rows.front(), "available");
  figures.withdraw = integerColumn(rows.front(), "withdraw");
  figures.unpay = integerColumn(rows.front(), "unpay");
  figures.duein = integerColumn(rows.front(), "duein");
  return figures;
}

// Ordered by serial, the order in which the balances add up, while billPage orders by time. The
// two can differ, because a movement may carry a time of its own.
std::vector<Json::Value> MoneyLedger::bills(const std::string& uid) const {
  return store_.query(
      "SELECT serial_id, uid, kind, amount, balance, reference, title, create_time FROM money_bill "
      "WHERE uid = ? ORDER BY serial_id DESC",
      {text(uid)});
}

// Changes the open part of an account: the sign of `delta` picks the figure and the sign of
// `pending` says whether it grows or shrinks. The two-argument MAX stops at 0, so taking 50 from a
// `duein` of 30 leaves 0.
bool MoneyLedger::addPendingLocked(const std::string& uid, int64_t delta, int64_t pending) {
  if (pending == 0) return true;
  // An expense's open part is still to pay, an income's still to come.
  const char* figure = delta < 0 ? "UPDATE money_account SET unpay = MAX(unpay + ?, 0) WHERE uid = ?"
                                 : "UPDATE money_account SET duein = MAX(duein + ?, 0) WHERE uid = ?";
  return store_.execute(figure, {number(std::clamp(pending, -kMaxMove, kMaxMove)), text(uid)});
}

// Strictly after `serial`: the bill itself is left out, because its own balance is set by the
// caller or goes with the bill.
bool MoneyLedger::moveLaterBalancesLocked(const std::string& uid, int64_t serial, int64_t delta) {
  // A bill's balance is what its account held after it: the running sum
  // of the account's bills up to it, in the order they were made.
  return delta == 0 || store_.execute("UPDATE money_bill SET balance = balance + ? WHERE uid = ? AND serial_id > ?",
                                      {number(delta), text(uid), number(serial)});
}

MoneyMove MoneyLedger::moveWithFaceLocked(const Movement& bill) {
  const MoneyMove result =
      moveLocked(bill.uid, bill.delta, bill.kind, bill.title, bill.reference, bill.createTimeMs, bill.face);
  // A repeated bill returns before its open part is added, so that part is not counted twice. A
  // negative open part is ignored here; only takeBackLocked takes one away.
  if (result != MoneyMove::kMoved || bill.pending <= 0) return result;
  return addPendingLocked(bill.uid, bill.delta, bill.pending) ? result : MoneyMove::kFailed;
}

MoneyMove MoneyLedger::move(const Movement& bill) {
  return movedInTransaction([&] { return moveWithFaceLocked(bill); });
}

// Adds a part to the bill of that reference, or writes the bill when there is none. Here a known
// reference means "this bill", not a repetition, so a second call adds a second time. For an
// existing bill only figures change: its title, kind and face stay.
MoneyMove MoneyLedger::addToBillLocked(const Movement& part) {
  if (!movable(part.uid, part.delta) || part.reference.empty()) return MoneyMove::kRefused;
  const auto rows = store_.query("SELECT serial_id, uid FROM money_bill WHERE reference = ?", {text(part.reference)});
  if (rows.empty()) return moveWithFaceLocked(part);
  // References are shared by all accounts, so a bill found may be another user's; adding to it
  // would move one user's money under another's bill.
  if (textColumn(rows.front(), "uid") != part.uid) return MoneyMove::kRefused;
  const int64_t after = balance(part.uid).available + part.delta;
  if (after < 0) return MoneyMove::kShort;
  // The bill keeps its place and its time (the list pages by it); it and
  // every bill after it hold the part.
  const int64_t serial = integerColumn(rows.front(), "serial_id");
  // Say the bills are -30 (balance 70) and then +10 (balance 80). A part of -20 for the first
  // makes it -50 with balance 50, the later one's balance 60, and `available` 60.
  const bool ok =
      store_.execute("UPDATE money_account SET available = ? WHERE uid = ?", {number(after), text(part.uid)}) &&
      store_.execute("UPDATE money_bill SET amount = amount + ?, balance = balance + ? WHERE serial_id = ?",
                     {number(part.delta), number(part.delta), number(serial)}) &&
      moveLaterBalancesLocked(part.uid, serial, part.delta);
  return ok ? MoneyMove::kMoved : MoneyMove::kFailed;
}

// Moves money from a payer's bill to a receiver's, both of which may grow by parts. `alongside`
// runs last in the same transaction, so its own writes to the store and the two bills are kept or
// dropped together.
MoneyMove MoneyLedger::payIntoBills(const Movement& payment, const Movement& receipt,
                                    const std::function<bool()>& alongside) {
  if (payment.delta >= 0) return MoneyMove::kRefused;
  return movedInTransaction([&] {
    const MoneyMove result = addToBillLocked(payment);
    if (result != MoneyMove::kMoved) return result;
    // The payer's part is already written here, so whatever hinders the receipt is answered as
    // kFailed, which undoes the payment as well.
    return addToBillLocked(receipt) == MoneyMove::kMoved && (!alongside || alongside()) ? result
                                                                                        : MoneyMove::kFailed;
  });
}

// Unlike payIntoBills, this writes a new bill for each side, so a repeated payment is recognised
// by its reference and ends before the receipt.
MoneyMove MoneyLedger::pay(const Movement& payment, const Movement& receipt) {
  return movedInTransaction([&] {
    const MoneyMove result = moveWithFaceLocked(payment);
    if (result != MoneyMove::kMoved) return result;
    const MoneyMove received = moveWithFaceLocked(receipt);
    // A receipt that is already there counts as done, and the payment stands. Any other result
    // undoes the payment, so the payer is not charged for money nobody received.
    return received == MoneyMove::kMoved || received == MoneyMove::kRepeated ? result : MoneyMove::kFailed;
  });
}

namespace {
// A bill's open part, as its face names it ("unpay_price").
int64_t pendingOfFace(const Json::Value& faceText) {
  const auto face = faceText.isString() ? plat::json::parse(faceText.asString()) : std::nullopt;
  const Json::Value* pending = face && face->isObject() ? plat::json::find(*face, "unpay_price") : nullptr;
  // Held to the same upper bound as addPendingLocked applies when the open part is added, so that
  // taking the bill back removes no more than was put in. A missing, negative or non-integer value
  // counts as 0.
  return pending && pending->isIntegral() && pending->asInt64() > 0 ? std::min(pending->asInt64(), MoneyLedger::kMaxMove)
                                                                    : 0;
}
}  // namespace

// The LEFT JOIN also finds a bill that has no face; its open part is then 0. An empty reference
// finds nothing, as it is stored as NULL.
std::optional<MoneyLedger::HeldBill> MoneyLedger::heldBillLocked(const std::string& reference) const {
  const auto rows = store_.query(
      "SELECT b.serial_id, b.uid, b.amount, f.face FROM money_bill b LEFT JOIN money_bill_face f "
      "ON f.serial_id = b.serial_id WHERE b.reference = ?",
      {text(reference)});
  if (rows.empty()) return std::nullopt;
  const Json::Value& row = rows.front();
  return HeldBill{integerColumn(row, "serial_id"), textColumn(row, "uid"), integerColumn(row, "amount"),
                  pendingOfFace(row["face"])};
}

// Undoes a bill as if it had never been made. With bills +100, -30 and +10 (balances 100, 70, 80),
// taking back the -30 makes the last balance 110 and `available` 110. The open part goes in
// negated, with the bill's own amount choosing the figure it came from.
bool MoneyLedger::takeBackLocked(const HeldBill& old) {
  return store_.execute("DELETE FROM money_bill_face WHERE serial_id = ?", {number(old.serial)}) &&
         store_.execute("DELETE FROM money_bill WHERE serial_id = ?", {number(old.serial)}) &&
         store_.execute("UPDATE money_account SET available = available - ? WHERE uid = ?",
                        {number(old.amount), text(old.uid)}) &&
         // The bills after it were written on a balance that held it.
         moveLaterBalancesLocked(old.uid, old.serial, -old.amount) &&
         addPendingLocked(old.uid, old.amount, -old.pending);
}

MoneyMove MoneyLedger::reverseSeeded(const std::string& reference) {
  return movedInTransaction([&] {
    const auto old = heldBillLocked(reference);
    if (!old) return MoneyMove::kRefused;
    // An income that has since been spent cannot be taken back: after +100 and -80 only 20 is
    // left, and 20 - 100 is below 0.
    if (balance(old->uid).available - old->amount < 0) return MoneyMove::kShort;
    return takeBackLocked(*old) ? MoneyMove::kMoved : MoneyMove::kFailed;
  });
}

MoneyMove MoneyLedger::rewriteSeeded(const Movement& bill) {
  if (!movable(bill.uid, bill.delta)) return MoneyMove::kRefused;
  return movedInTransaction([&] {
    const auto old = heldBillLocked(bill.reference);
    if (!old) return MoneyMove::kRefused;
    // Every balance as it stands once the old bill is gone and the new one
    // is there, checked before anything changes: on one account the
    // difference alone, so that a change it can take is never refused on
    // the way.
    const bool sameAccount = old->uid == bill.uid;
    const bool fits = sameAccount ? balance(bill.uid).available - old->amount + bill.delta >= 0
                                  : balance(old->uid).available - old->amount >= 0 &&
                                        balance(bill.uid).available + bill.delta >= 0;
    if (!fits) return MoneyMove::kShort;
    // The new bill takes the old one's place among its account's bills
    // (its serial), so that every bill after it holds the new amount as
    // the bills before it do.
    const auto before = store_.query(
        "SELECT balance FROM money_bill WHERE uid = ? AND serial_id < ? ORDER BY serial_id DESC LIMIT 1",
        {text(bill.uid), number(old->serial)});
    // The old bill is removed first because the new one uses its serial and its UNIQUE reference.
    // With bills +100, -30 and +10, rewriting -30 as -50 first brings the last balance to 110,
    // then writes the new bill with 100 - 50 = 50, and then moves the last balance to 60.
    const bool written =
        takeBackLocked(*old) &&
        store_.execute("INSERT OR IGNORE INTO money_account (uid) VALUES (?)", {text(bill.uid)}) &&
        store_.execute("UPDATE money_account SET available = available + ? WHERE uid = ?",
                       {number(bill.delta), text(bill.uid)}) &&
        insertBillLocked(bill.uid, bill.delta, bill.kind, bill.title, bill.reference, bill.createTimeMs, bill.face,
                         (before.empty() ? 0 : integerColumn(before.front(), "balance")) + bill.delta, old->serial) &&
        moveLaterBalancesLocked(bill.uid, old->serial, bill.delta) &&
        (bill.pending <= 0 || addPendingLocked(bill.uid, bill.delta, bill.pending));
    return written ? MoneyMove::kMoved : MoneyMove::kFailed;
  });
}

// The order is known only from the face, so bills without one are left out. The comparison is with
// text: a face holding its "order_id" as a JSON number does not match. Oldest first, with the
// serial deciding between equal times.
std::vector<Json::Value> MoneyLedger::billsOfOrder(const std::string& uid, const std::string& orderId) const {
  return store_.query(
      "SELECT b.serial_id, b.uid, b.kind, b.amount, b.balance, b.reference, b.title, b.create_time, f.face "
      "FROM money_bill b JOIN money_bill_face f ON f.serial_id = b.serial_id "
      "WHERE b.uid = ? AND json_extract(f.face, '$.order_id') = ? ORDER BY b.create_time, b.serial_id",
      {text(uid), text(orderId)});
}

int64_t MoneyLedger::orderSrcOf(const std::string& kind) {
  static constexpr std::pair<const char*, int64_t> kKinds[] = {
      {kRecharge, 1}, {kStorePurchase, 1}, {kLiveLesson, 2},   {kLesson, 3},       {kWithdrawal, 4},
      {kReward, 5},   {kBarrage, 6},       {kGift, 8},         {kPlayback, 9},     {kShare, 10},
      {kOpening, 13}, {kTopUp, 13},        {kSuperStudent, 14}, {kEarning, 16}};
  // Several kinds share a number, so it cannot be turned back into a kind. A kind that is not in
  // the table gets 0, which no listed kind uses.
  for (const auto& [name, src] : kKinds) {
    if (kind == name) return src;
  }
  return 0;
}

// Copies only the named fields, so whatever else a profile holds stays out of the bill's face. A
// profile that is no object leaves the uid alone.
Json::Value MoneyLedger::partyFace(const std::string& uid, const Json::Value& profile) {
  Json::Value face(Json::objectValue);
  face["uid"] = uid;
  for (const char* key : {"nickname", "avatar", "user_type", "vip_status", "had_superstudent_qualify"}) {
    if (profile.isObject() && profile.isMember(key)) face[key] = profile[key];
  }
  return face;
}

// The next page is asked for with the time of the last bill shown, which is itself left out by the
// strict comparison. Without a time, the largest 64-bit number stands in, so the page starts at
// the newest bill.
std::vector<Json::Value> MoneyLedger::billPage(const std::string& uid, std::optional<int64_t> beforeMs,
                                               int64_t limit) const {
  return store_.query(
      "SELECT b.serial_id, b.uid, b.kind, b.amount, b.balance, b.reference, b.title, b.create_time, f.face "
      "FROM money_bill b LEFT JOIN money_bill_face f ON f.serial_id = b.serial_id "
      "WHERE b.uid = ? AND b.create_time < ? ORDER BY b.create_time DESC, b.serial_id DESC LIMIT ?",
      {text(uid), number(beforeMs.value_or(INT64_MAX)), number(limit)});
}

std::optional<Json::Value> MoneyLedger::billOfReference(const std::string& reference) const {
  const auto rows = store_.query(
      "SELECT b.serial_id, b.uid, b.kind, b.amount, b.balance, b.reference, b.title, b.create_time, f.face "
      "FROM money_bill b LEFT JOIN money_bill_face f ON f.serial_id = b.serial_id WHERE b.reference = ?",
      {text(reference)});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

int64_t MoneyLedger::payTypeOfReference(const std::string& reference) const {
  const std::string prefix = kOrderReferencePrefix;
  // A reference shorter than the prefix compares as different and gives 0. For "order:A17" the
  // rest, "A17", is looked up as the order's id.
  if (reference.compare(0, prefix.size(), prefix) != 0) return 0;
  const auto found = order(reference.substr(prefix.size()));
  return found ? found->payType : 0;
}

// `paid` and `paypal_id` are left to the table, so an order starts unpaid and without a PayPal id.
// A second order of the same id breaks the primary key and is answered false.
bool MoneyLedger::addOrder(const MoneyOrder& order) {
  return store_.execute(
      "INSERT INTO money_order (order_id, uid, pay_type, rmb_fen, usd_cents, body, prepay_id, create_time) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {text(order.orderId), text(order.uid), number(order.payType), number(order.rmbFen), number(order.usdCents),
       text(order.body), text(order.prepayId), number(order.createTimeMs)});
}

std::optional<MoneyOrder> MoneyLedger::orderOf(const std::vector<Json::Value>& rows) {
  if (rows.empty()) return std::nullopt;
  const Json::Value& row = rows.front();
  MoneyOrder order;
  order.orderId = textColumn(row, "order_id");
  order.uid = textColumn(row, "uid");
  order.payType = integerColumn(row, "pay_type");
  order.rmbFen = integerColumn(row, "rmb_fen");
  order.usdCents = integerColumn(row, "usd_cents");
  order.body = textColumn(row, "body");
  order.prepayId = textColumn(row, "prepay_id");
  order.createTimeMs = integerColumn(row, "create_time");
  order.paid = integerColumn(row, "paid") != 0;
  order.paypalId = textColumn(row, "paypal_id");
  return order;
}

std::optional<MoneyOrder> MoneyLedger::order(const std::string& orderId) const {
  return orderOf(store_.query("SELECT * FROM money_order WHERE order_id = ?", {text(orderId)}));
}

std::optional<MoneyOrder> MoneyLedger::orderWithPaypalId(const std::string& paypalId) const {
  // An empty id stands for "none" and must not be looked up as if it named an order.
  if (paypalId.empty()) return std::nullopt;
  return orderOf(store_.query("SELECT * FROM money_order WHERE paypal_id = ?", {text(paypalId)}));
}

// Turns a payment notice into one credit of the order's rmbFen, however often the notice comes.
// Noting the PayPal id, crediting and marking the order paid share one transaction, so an order is
// not marked paid without its bill.
MoneyNotice MoneyLedger::payOrder(const std::string& orderId, const std::string& paypalId) {
  MoneyNotice result = MoneyNotice::kFailed;
  const bool committed = store_.transaction([&] {
    const auto found = orderOf(store_.query("SELECT * FROM money_order WHERE order_id = ?", {text(orderId)}));
    if (!found) {
      result = MoneyNotice::kUnknownOrder;
      return false;
    }
    if (!paypalId.empty()) {
      const auto holder = orderOf(store_.query("SELECT * FROM money_order WHERE paypal_id = ?", {text(paypalId)}));
      // One PayPal id belongs to one order, and an order keeps the first id it was given. A notice
      // that breaks either rule is a conflict and changes nothing.
      if ((holder && holder->orderId != orderId) || (!found->paypalId.empty() && found->paypalId != paypalId)) {
        result = MoneyNotice::kConflict;
        return false;
      }
      if (found->paypalId.empty() &&
          !store_.execute("UPDATE money_order SET paypal_id = ? WHERE order_id = ?", {text(paypalId), text(orderId)})) {
        return false;
      }
    }
    const MoneyMove move =
        moveLocked(found->uid, found->rmbFen, kRecharge, found->body, kOrderReferencePrefix + orderId);
    // The bill's reference, not the `paid` column, decides whether the order was credited before.
    // True is returned so that a PayPal id first noted by this notice is still kept.
    if (move == MoneyMove::kRepeated) {
      result = MoneyNotice::kRepeated;
      return true;
    }
    if (move != MoneyMove::kMoved ||
        !store_.execute("UPDATE money_order SET paid = 1 WHERE order_id = ?", {text(orderId)})) {
      result = MoneyNotice::kFailed;
      return false;
    }
    result = MoneyNotice::kCredited;
    return true;
  });
  // Only the two results that claim stored work are withdrawn when the commit fails. An unknown
  // order or a conflict also ends uncommitted, but there the answer itself is right and is passed
  // on.
  if (!committed && (result == MoneyNotice::kCredited || result == MoneyNotice::kRepeated)) {
    return MoneyNotice::kFailed;
  }
  return result;
}

}  // namespace testnet
