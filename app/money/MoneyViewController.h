// MoneyViewController: the wallet screen. Its balance, bills and
// withdrawal are not shown yet; it keeps whether the user may withdraw
// (MoneyMgr's visibility value) and shows an empty screen. Main thread.
#pragma once

#include <cstdint>

#include "app/core/BaseViewController.h"

class MoneyViewController : public BaseViewController {
 public:
  int64_t hasWithdraw() const { return hasWithdraw_; }
  void setHasWithdraw(int64_t v) { hasWithdraw_ = v; }

 private:
  int64_t hasWithdraw_ = 0;
};
