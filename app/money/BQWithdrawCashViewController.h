// BQWithdrawCashViewController: the conversion of the balance into a red
// envelope. Until it is built it shows its title only. Pushed by the
// wallet; main thread.
#pragma once

#include "app/core/BaseViewController.h"

class BQWithdrawCashViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
};
