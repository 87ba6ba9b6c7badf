// MoneyMgr: the coin balances and payments. Its creation zeroes the
// balances; payments and their notifications come with the money subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

 private:
  MoneyMgr() = default;
  int64_t balance_ = 0;
};
