// BQResetWithDrawInfoViewController: the first step of a forgotten
// withdrawal password: the card on file as one row; a tap on it opens the
// reset form for that card. Pushed by the withdrawal screen's
// wrong-password alert; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQResetWithDrawInfoViewController : public BaseViewController {
 public:
  void viewDidLoad() override;

  const std::string& bankInfo() const { return bankInfo_; }
  void setBankInfo(const std::string& v) { bankInfo_ = v; }
  // The card row (a button over its text and arrow).
  std::shared_ptr<plat::ui::Button> cardRow() const { return row_; }
  void openForm();

 private:
  std::string bankInfo_;
  std::shared_ptr<plat::ui::Button> row_;
};
