// MoneyMgr: the coin balances and payments. Its creation zeroes the
// balances; payments and their notifications come with the money subsystem.
#pragma once

#include <cstdint>

class MoneyMgr {
 public:
  static MoneyMgr& sharedInstance();
  int64_t balance() const { return balance_; }

 private:
  MoneyMgr() = default;
  int64_t balance_ = 0;
};
