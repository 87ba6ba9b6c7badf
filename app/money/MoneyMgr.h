// MoneyMgr: the coin balances and payments. Its creation zeroes the
// balances; payments and their notifications come with the money subsystem.
// Until then no payment is stored for re-verification, so the two
// re-verifications send nothing; each records that it ran. A payment sends
// its order request; an accepted order is kept, and no payment starts yet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class MoneyMgr : public BaseMgr {
 public:
  static MoneyMgr& sharedInstance();
  int64_t balance() const { return balance_; }
  // Whether the user may withdraw; nothing is loaded yet, so never.
  bool hasWithdraw() const { return false; }

  // Posts "bank/applePay/loadProductList"; with code 0 stores the "content"
  // array in DataMgr's serviceProducts and completes with it, otherwise the
  // failure block hears "msg".
  void loadProductList(std::function<void(const Json::Value& products)> completion,
                       FaildBlock faild);

  // Pay types of payWithType.
  static constexpr int kPayTypeWeChat = 1;
  static constexpr int kPayTypePaypal = 2;
  using PaySuccBlock = std::function<void()>;
  using PayErrBlock = std::function<void(const std::string& error)>;
  // Keeps the success and error blocks and sends "bank/recharge/createOrder"
  // with "pay_type", "order_rmb_money" (the yuan amount in fen) and "body".
  // An answer with code 0 is the order of the payment of that type (kept in
  // pendingOrder()); another code, or a failed request, reaches
  // `requestFaild` with the answer's "msg" or the failure's text.
  void payWithType(int payType, int64_t money, const std::string& body, PaySuccBlock paySucc,
                   PayErrBlock payErr, FaildBlock requestFaild);
  // The "content" of the last accepted order with its pay type; null before.
  const Json::Value& pendingOrder() const { return pendingOrder_; }
  int pendingPayType() const { return pendingPayType_; }

  // Re-send the verification of every stored PayPal payment id, and of
  // every stored in-app purchase receipt.
  void isGoPaypalVerify();
  void isGoAppleVerify();
  // The re-verifications run so far, in order ("paypal", "apple").
  const std::vector<std::string>& verificationRounds() const { return verificationRounds_; }

  // Fen to yuan: divided by 100, rounded half up to at most two decimals,
  // without trailing zeros (150 gives "1.5", 0 gives "0").
  static std::string stringConverseMoneyFenToYuan(double fen);
  // Yuan to fen: times 100, "%.0f".
  static std::string stringConverseMoneyYuanToFen(double yuan);
  void resetForTesting();

 private:
  MoneyMgr() = default;
  int64_t balance_ = 0;
  std::vector<std::string> verificationRounds_;
  PaySuccBlock paySucc_;
  PayErrBlock payErr_;
  Json::Value pendingOrder_;
  int pendingPayType_ = 0;
};
