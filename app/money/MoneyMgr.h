// MoneyMgr: the signed-in user's money. It keeps the balance figures (fen,
// from "bank/account/getBalance", read again on every "10007"), converts
// amounts between fen and yuan, creates recharge orders and hands them to
// WeChat Pay or PayPal, verifies PayPal payments and store receipts with
// the server, keeps the pending ones in the user defaults ("PAYPALID",
// "APPLEID") until the server confirms them and verifies what is left at
// every sign-in, loads the coin packages and wraps the server's bill,
// notice and grade requests. It hands replies on as each operation says and
// shows nothing itself. Created at start-up (after IAPMgr); main thread.
// Process-wide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"
#include "app/money/DiamondModel.h"
#include "platform/WeChatKit.h"

// Read the balance again / reload the bills from the first page.
inline constexpr const char* kNotificationMoneyUpdateBalance = "MONEY_UPDATE_BANANCE";
inline constexpr const char* kNotificationMoneyUpdateList = "MONEY_UPDATE_LIST";
// The wallet reloads its table when it next appears.
inline constexpr const char* kNotificationMoneyUpdateMainView = "MONEY_UPATE_MAIN_VIEW";
// Nothing posts the PayPal pair (the verification reaches the payment's
// blocks itself); they are observed like the WeChat pair.
inline constexpr const char* kNotificationPayResultPaypalSucc = "PAY_RESULT_PAYPAL_SUCC";
inline constexpr const char* kNotificationPayResultPaypalErr = "PAY_RESULT_PAYPAL_ERR";

class MoneyMgr : public CommonBusinessMgr {
 public:
  // A block of one object: a reply, its "content", its "msg" text, a code
  // value or a transport error text, as each operation says.
  using ObjectBlock = std::function<void(const Json::Value& object)>;
  using ProductsBlock = std::function<void(const std::vector<DiamondModel>& products)>;

  // Pay types of payWithType.
  static constexpr int64_t kPayTypeWeChat = 1;
  static constexpr int64_t kPayTypePaypal = 2;
  // The server's answers that settle a pending payment without success
  // (312: the PayPal payment will never verify) or with it (320: the
  // receipt was credited before).
  static constexpr int kPaypalUnknownCode = 312;
  static constexpr int kReceiptCreditedCode = 320;
  // The user-defaults keys of the pending payments.
  static constexpr const char* kPaypalIdsKey = "PAYPALID";
  static constexpr const char* kAppleIdsKey = "APPLEID";
  // A failing sign-in re-verification of the PayPal payments runs again
  // after this delay (platform clock), at most this many times per
  // sign-in; what still fails waits for the next sign-in.
  static constexpr float kPaypalRetryDelaySeconds = 30;
  static constexpr int kPaypalRetryPasses = 3;

  static MoneyMgr& sharedInstance();

  // ---- Balance figures, in fen ----
  double available_money() const { return available_money_; }
  void setAvailable_money(double v) { available_money_ = v; }
  double withdraw_money() const { return withdraw_money_; }
  void setWithdraw_money(double v) { withdraw_money_ = v; }
  double unpay_money() const { return unpay_money_; }
  void setUnpay_money(double v) { unpay_money_ = v; }
  double duein_money() const { return duein_money_; }
  void setDuein_money(double v) { duein_money_ = v; }
  // Yuan of the purchase the user has just started.
  double moneying() const { return moneying_; }
  void setMoneying(double v) { moneying_ = v; }
  // Whether the withdrawal entry is offered (the visibility reply's value).
  int64_t hasWithdraw() const { return hasWithdraw_; }
  void setHasWithdraw(int64_t v) { hasWithdraw_ = v; }
  // The blocks of the latest payment (called with null on success).
  const ObjectBlock& paySuccBlock() const { return paySuccBlock_; }
  const ObjectBlock& payErrBlock() const { return payErrBlock_; }

  // ---- Conversions ----
  static double converseMoneyYuanToFen(double yuan);
  static double converseMoneyFenToYuan(double fen);
  // The value rounded to `afterPoint` places, halves away from zero (on the
  // value's shortest decimal form), without trailing zeros or a trailing
  // point: 12.5, 12, 0.35. A value that is not finite reads 0.
  static std::string notRounding(double value, int64_t afterPoint);
  // notRounding of fen / 100 with 2 places; never "-0".
  static std::string stringConverseMoneyFenToYuan(double fen);
  // yuan * 100 with "%.0f".
  static std::string stringConverseMoneyYuanToFen(double yuan);

  // ---- Server operations ----
  // GET "bank/account/getBalance": code 0 sets the four figures from
  // "content" and completes with the reply; else `faild` with "msg" or the
  // transport error.
  RequestHandle getBalance(ObjectBlock completion, ObjectBlock faild);
  // GET "/bank/account/getWithdrawVisible": hasWithdraw from "content"
  // (0 on any failure).
  RequestHandle getWithdrawVisible(ObjectBlock completion, ObjectBlock faild);
  RequestHandle getNewPayMoneyTips(ObjectBlock completion, ObjectBlock faild);
  RequestHandle readNewPayMoneyTips(const Json::Value& messageId, ObjectBlock okBlock, ObjectBlock faild);
  // Keeps the payment's blocks (replacing the last payment's) and POSTs
  // "bank/recharge/createOrder" with the yuan amount in fen; an accepted
  // order of type 1 goes to WeChat Pay, of type 2 to PayPal, of another
  // type nowhere. A refused order reaches `requestFaild` with "msg", a
  // failed request with its error text.
  void payWithType(int64_t type, int32_t money, const std::string& body, ObjectBlock paySucc,
                   ObjectBlock payErr, ObjectBlock requestFaild);
  // The bills: "create_time" "%.0f" (-1 for 0), "page_size" (8 for 0);
  // the users of the page are loaded before `completion` hears "content";
  // another code reaches `faild` with the reply, a failed request with its
  // error.
  RequestHandle detailList(double createTime, int32_t pageSize, ObjectBlock completion, ObjectBlock faild);
  // A null `orderId` is sent as "(null)".
  RequestHandle giftList(double createTime, int32_t billType, const Json::Value& orderId, int32_t pageSize,
                         ObjectBlock completion, ObjectBlock faild);
  RequestHandle rewardList(double createTime, int32_t billType, const Json::Value& orderId, int32_t pageSize,
                           ObjectBlock completion, ObjectBlock faild);
  // No "current_count" when `currentCount` is none; a null course id sends
  // no "order_id".
  RequestHandle courseList(const std::optional<std::string>& currentCount, int32_t billType,
                           const Json::Value& courseId, int32_t pageSize, ObjectBlock completion,
                           ObjectBlock faild);
  // A refusal calls nothing.
  RequestHandle feedback(const Json::Value& serialId, const std::string& content, ObjectBlock completion,
                         ObjectBlock faild);
  // GET "/bank/paypal/verify" with the stored login fields: code 0 removes
  // every "PAYPALID" entry equal to the id, completes with "content" and
  // calls the payment's success block; 312 removes them too; any other code
  // keeps them; every failure reaches `faild` and the payment's error block
  // with the code value or the transport error.
  RequestHandle paypalVerifyWithId(const std::string& paypalId, ObjectBlock completion, ObjectBlock faild);
  // The sign-in's re-verifications: every stored PayPal id at once (a
  // failure runs the pass again, bounded as above), and every stored
  // receipt of the signed-in user (none of other users).
  void isGoPaypalVerify();
  void isGoAppleVerify();
  // Whether a failed pass of the sign-in's PayPal verification waits for
  // its retry.
  bool paypalRetryScheduled() const { return paypalRetryScheduled_; }
  // POST "bank/applePay/loadProductList": with code 0 and an array
  // "content" the sorted packages go to DataMgr's serviceProducts and to
  // `completion`; a content of another type calls nothing.
  RequestHandle loadProductList(ProductsBlock completion, ObjectBlock faild);
  // POST "bank/applePay/verifyReceipt" ("en_receipt_data"): 0 and 320
  // remove the transaction's "APPLEID" entry and complete with the reply;
  // any other code and a failed request are reported to BugMgr only.
  void verifyApplePruchase(const std::string& receipt, const std::string& transactionIdentifier,
                           ObjectBlock completion, ObjectBlock faild);
  RequestHandle loadGradeConfig(ObjectBlock completion, int32_t grade, ObjectBlock faild);

  // ---- Payment channels ----
  // The order of a PayPal payment: "order_id" and "order_usd_money" (US
  // cents) to PaypalMgr as dollars.
  static void paypalPay(const Json::Value& content);
  // The order of a WeChat payment, sent as the WeChat pay request.
  static void wexinPay(const Json::Value& content);
  // What the two take of an order. Texts stay texts, numbers become their
  // text; any other value, or none, reads as empty (0 for numbers).
  struct PaypalOrder {
    std::string orderId;
    std::string usdMoney;  // dollars, at most two decimals
  };
  static PaypalOrder paypalOrderOf(const Json::Value& content);
  // "timestamp" is read as a whole number and kept in 32 unsigned bits.
  static plat::WeChatPayReq payRequestOf(const Json::Value& content);

  // ---- Pending payments ----
  // The stored PayPal ids in order (entries that are not texts skipped).
  static std::vector<std::string> pendingPaypalIds();
  // Appends an id to "PAYPALID" (rewritten whole, synchronised).
  static void addPendingPaypalId(const std::string& paypalId);
  // The stored "APPLEID" dictionary (an empty one when absent or damaged).
  static Json::Value pendingReceipts();

  // Back at creation, without the creation's visibility request; the
  // observers are registered again.
  void resetForTesting();
  // Whether the shared manager was made already in this process (its
  // creation's visibility request then went out).
  static bool sharedInstanceMadeForTesting();

 private:
  MoneyMgr();
  void registerObservers();
  void paySucceeded();
  void payFailed(const Json::Value& object);
  void runPaypalVerifyPass(uint64_t epoch);
  void paypalPassFailed(uint64_t epoch);
  RequestHandle listWithUsers(const std::string& apiName, Json::Value params, ObjectBlock completion,
                              ObjectBlock faild);
  Json::Value signedInParams() const;

  double available_money_ = 0;
  double withdraw_money_ = 0;
  double unpay_money_ = 0;
  double duein_money_ = 0;
  double moneying_ = 0;
  int64_t hasWithdraw_ = 0;
  ObjectBlock paySuccBlock_;
  ObjectBlock payErrBlock_;
  uint64_t paypalEpoch_ = 0;
  int paypalRetriesLeft_ = 0;
  bool paypalRetryScheduled_ = false;
};
