// BQAddBankCardViewController: the first step of a first withdrawal: the
// account holder, the card number (at most 20 digits), the bank and its
// sub-branch. Checked on the device, written into the working dictionary
// of WithdrawCashMgr; nothing is sent. Pushed by the withdrawal screen;
// main thread.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"

class BQTitleAndTextField;
namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQAddBankCardViewController : public BaseViewController {
 public:
  static constexpr int32_t kCardNumberLimit = 20;

  void viewDidLoad() override;
  // The button: the checks, then the card information screen.
  void next();

  std::shared_ptr<BQTitleAndTextField> nameTextField() const { return name_; }
  std::shared_ptr<BQTitleAndTextField> cardTextField() const { return card_; }
  std::shared_ptr<BQTitleAndTextField> bankCardName() const { return bank_; }
  std::shared_ptr<BQTitleAndTextField> bankCardSubName() const { return branch_; }
  std::shared_ptr<plat::ui::Button> btn() const { return btn_; }

 private:
  void updateButton();

  std::shared_ptr<BQTitleAndTextField> name_;
  std::shared_ptr<BQTitleAndTextField> card_;
  std::shared_ptr<BQTitleAndTextField> bank_;
  std::shared_ptr<BQTitleAndTextField> branch_;
  std::shared_ptr<plat::ui::Button> btn_;
};
