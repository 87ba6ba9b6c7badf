// MoneyViewController: the wallet screen. Its balance, bills and
// withdrawal come with the money subsystem; until then it keeps whether
// the user may withdraw and shows an empty screen. Main thread.
#pragma once

#include "app/core/BaseViewController.h"

class MoneyViewController : public BaseViewController {
 public:
  bool hasWithdraw() const { return hasWithdraw_; }
  void setHasWithdraw(bool v) { hasWithdraw_ = v; }

 private:
  bool hasWithdraw_ = false;
};
