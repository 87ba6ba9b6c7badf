// BQWithdrawCashPwdViewController: the new withdrawal password, typed twice
// into the six squares. Its button then either registers the card with
// the password and withdraws (the add-card road) or sets the password in
// place of a forgotten one (the reset road), as WithdrawCashMgr's
// `isresetPassword` says. The password lives in this screen and, hashed,
// in the working dictionary only. Pushed by the SMS verification; main
// thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/money/BQWithdrawPwdView.h"

class BQCustomAlertView;
namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class BQWithdrawCashPwdViewController : public BaseViewController, public BQWithdrawPwdViewDelegate {
 public:
  void viewDidLoad() override;
  // The keypad stays up: touches on the screen end no editing.
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  void textFieldDidEnd(const std::string& text) override;
  void textFieldBackspeace(const std::string& text) override;

  // The button.
  void next();
  // Back to the withdrawal screen.
  void done();

  const std::string& pwd() const { return pwd_; }
  std::shared_ptr<plat::ui::Label> titleLabel() const { return title_; }
  std::shared_ptr<BQWithdrawPwdView> pwdView() const { return pwdView_; }
  std::shared_ptr<plat::ui::Button> doneBtn() const { return doneBtn_; }
  std::shared_ptr<BQCustomAlertView> successAlert() const { return successAlert_.lock(); }

 private:
  void resetPassword();
  void addCard();
  void withdraw();
  void failed(const std::string& text);

  std::string pwd_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<BQWithdrawPwdView> pwdView_;
  std::shared_ptr<plat::ui::Button> doneBtn_;
  std::weak_ptr<BQCustomAlertView> successAlert_;
};
