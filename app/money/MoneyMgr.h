// MoneyMgr: the coin balances and payments. Its creation zeroes the
// balances; payments and their notifications come with the money subsystem.
// Until then no payment is stored for re-verification, so the two
// re-verifications send nothing; each records that it ran.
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

  // Posts "bank/applePay/loadProductList"; with code 0 stores the "content"
  // array in DataMgr's serviceProducts and completes with it, otherwise the
  // failure block hears "msg".
  void loadProductList(std::function<void(const Json::Value& products)> completion,
                       FaildBlock faild);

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
  void resetForTesting() { verificationRounds_.clear(); }

 private:
  MoneyMgr() = default;
  int64_t balance_ = 0;
  std::vector<std::string> verificationRounds_;
};
