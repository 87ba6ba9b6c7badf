// MoneyService: the money requests of the loopback application server, over
// its ledger (MoneyLedger): the balance figures, whether the withdrawal
// entry shows (teachers), recharge orders, the PayPal verification, the
// store-receipt verification and the developer screen's top-up. Orders
// are kept; the payment service's notice that one was paid (payOrder,
// which only tests give: no payment service reaches the local set)
// credits it once. A receipt's transactions credit the coins of their
// packages once each; the receipt comes enciphered under the
// request-signing secret ("appServer.signSecret" unless given). Every
// request must carry a valid sign-in. Install it on the server like
// AccountService, after any answer of the same path that it replaces;
// answers run on the server's threads.
//
// Answer codes beyond 0 (this server's own, where the application leaves
// their meaning open): 312 a PayPal id this user has no paid order for;
// 320 a receipt every transaction of which was credited before; 321 a
// receipt that does not read (or holds no package that is sold); 322 a
// receipt of another account; 301 an amount that is not a whole number of
// fen above 0 (or too large); 208 a sign-in that does not hold. The
// withdrawal road ("bank/withdraw/", MoneyWithdrawal.cpp): 310 a wrong
// withdrawal password; 311 no card on file; 314 an amount above the
// withdrawable one; 315 a phone or area number missing; 316 an SMS code
// that does not hold; 317 a card that is not well formed, or that does
// not match the card on file.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "testnet/appserver/MoneyLedger.h"

namespace testnet {

class AppServer;
struct Answer;
struct RecordedRequest;

// One purchase a receipt names.
struct ReceiptPurchase {
  std::string transactionIdentifier;
  std::string productIdentifier;
  int64_t quantity = 1;
};

// A receipt as the client sends it, read: the account it names and its
// purchases.
struct ReadReceipt {
  std::string targetUid;
  std::vector<ReceiptPurchase> purchases;
};

class MoneyService {
 public:
  static constexpr int kBadAmountCode = 301;
  static constexpr int kUnknownPaypalCode = 312;
  static constexpr int kReceiptCreditedCode = 320;
  static constexpr int kReceiptUnreadableCode = 321;
  static constexpr int kReceiptOfAnotherCode = 322;
  static constexpr int kWrongPasswordCode = 310;
  static constexpr int kNoCardCode = 311;
  static constexpr int kAboveWithdrawableCode = 314;
  static constexpr int kNoPhoneCode = 315;
  static constexpr int kWrongAuthCode = 316;
  static constexpr int kBadCardCode = 317;
  // US cents per yuan of an order: seven yuan to the dollar.
  static constexpr int64_t kFenPerUsdCent = 7;

  // `receiptKey` empty: the build's request-signing secret.
  explicit MoneyService(AppServer& server, std::string receiptKey = "");

  // Creates the tables and adds the routes (signed).
  bool install(std::string* error);

  // The packages sold (the content of the package list: dictionaries with
  // "product_id" and "bank_amount" in fen): what a receipt credits.
  void setPackages(const Json::Value& packages);
  // The coins of a package (fen per unit); none for a package not sold.
  std::optional<int64_t> packageAmount(const std::string& productId);
  // Opening balances, once ever per account: an object of uids, each with
  // its available fen (a whole number above 0, or its decimal text). The
  // whole object is checked before anything is written.
  bool openBalances(const Json::Value& balances, std::string* error);
  // The seeded bills, each a movement of its own: an array of {"uid",
  // "amount" (signed fen), "create_time" (ms), "reference", and the bill
  // fields the list shows ("order_src", "recharge_type", "title",
  // "nickname", "avatar", "order_desc", "unpay_price", ...)}; a bill's
  // "unpay_price" joins the account's unpaid figure (an expense) or its
  // due-in figure (an income). The whole array is checked before anything
  // is written. Through the record of seeded entries (SeedRecord.h, their
  // times as their file moved them, `shiftMs`): a reference moves coins
  // once; a bill the seed changed is written again, the balance moving by
  // the difference (MoneyLedger::rewriteSeeded); one the seed dropped is
  // taken back (MoneyLedger::reverseSeeded), so that the history is the
  // seed's and the balance still the sum of the bills; either is left as
  // it is when the balance cannot take it. A new bill the balance cannot
  // take fails the whole seed.
  bool seedBills(const Json::Value& bills, std::string* error, int64_t shiftMs = 0);
  // The teachers' withdrawal seeds, once ever per account: an object of
  // uids, each {"withdrawable": fen (whole, above 0, or its text), "card":
  // the card on file ({"username", "card_no", "bank_name",
  // "branch_bank_name", "certificate_type", "certificate_no",
  // "phone_number", "nation_code"}), "password_hash": the hash the client
  // sends}; card and hash are optional. Checked whole before writing.
  bool seedWithdrawals(const Json::Value& withdrawals, std::string* error);
  // The card on file of the account ("password_hash" among its fields);
  // none without one.
  std::optional<Json::Value> cardOnFile(const std::string& uid);
  // The last withdrawal SMS code recorded for the account.
  std::optional<std::string> lastWithdrawAuthCode(const std::string& uid);
  // The same from a file {"balances": {...}, "bills": [...],
  // "withdrawals": {...}} (bills and withdrawals are optional; other
  // members are notes); the error names the file.
  bool openBalancesFromFile(const std::string& path, std::string* error);

  // The payment service's notice that the order was paid.
  MoneyNotice payOrder(const std::string& orderId, const std::string& paypalId = "");
  MoneyLedger ledger();

  // The receipt text the client sends ("en_receipt_data") read with the
  // key: hexadecimal, DES, then {"target_uid", "receipt_data"} whose
  // receipt data is the base64 of the store's receipt file. None when any
  // step fails; purchases without an identifier are left out.
  static std::optional<ReadReceipt> readReceipt(std::string_view enciphered, std::string_view key);

  // The answers, for tests that wrap a route.
  Answer balance(const RecordedRequest& request);
  Answer withdrawVisible(const RecordedRequest& request);
  Answer createOrder(const RecordedRequest& request);
  Answer paypalVerify(const RecordedRequest& request);
  Answer verifyReceipt(const RecordedRequest& request);
  Answer topUp(const RecordedRequest& request);
  // The signed-in user's bills, newest first: "create_time" the cursor
  // (-1 or none: from the newest), "page_size" (20 when not above 0, at
  // most 100).
  Answer billList(const RecordedRequest& request);
  // The unpaid-bill notice read: code 0.
  Answer repayRead(const RecordedRequest& request);
  Answer repayCountUnread(const RecordedRequest& request);
  // The withdrawal road: the card on file ("content" null without one),
  // the withdrawal itself, the SMS code and its check, adding a card with
  // its password, checking the card on file and setting a new password.
  Answer loadCard(const RecordedRequest& request);
  Answer withdrawRequest(const RecordedRequest& request);
  Answer withdrawSendAuthCode(const RecordedRequest& request);
  Answer withdrawVerifyAuthCode(const RecordedRequest& request);
  Answer addCard(const RecordedRequest& request);
  Answer checkCard(const RecordedRequest& request);
  Answer resetWithdrawPassword(const RecordedRequest& request);
  // One ledger row as the client's bill dictionary: its direction and
  // unsigned amount, the kind its ledger kind stands for, then its face.
  static Json::Value billOf(const Json::Value& row, int64_t payType);

 private:
  std::optional<std::string> signedInUid(const RecordedRequest& request, Answer* refusal);
  bool ensureWithdrawalSchema(std::string* error);
  // 0 when the request's phone, area number and SMS code are the ones
  // recorded for the account, else the refusal's code.
  int authCodeRefusal(const std::string& uid, const RecordedRequest& request, const char* phoneField);

  AppServer& server_;
  std::string receiptKey_;
  std::mutex packagesMutex_;
  Json::Value packages_{Json::arrayValue};
};

}  // namespace testnet
