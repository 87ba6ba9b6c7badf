// MoneyBillViewController: the bill detail screen. Until it is built it
// keeps the bill it was opened with (`topViewData`) and shows its title
// only. Pushed by the wallet; main thread.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"

class BillCell;

class MoneyBillViewController : public BaseViewController {
 public:
  void viewDidLoad() override;

  const std::shared_ptr<BillCell>& topViewData() const { return topViewData_; }
  void setTopViewData(std::shared_ptr<BillCell> bill) { topViewData_ = std::move(bill); }

 private:
  std::shared_ptr<BillCell> topViewData_;
};
