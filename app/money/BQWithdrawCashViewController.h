// BQWithdrawCashViewController: the conversion of a teacher's withdrawable
// earnings into a transfer to a bank card. It starts a new working
// dictionary of WithdrawCashMgr, asks for the card on file and, with one,
// shows it above the amount; the next-step button checks the whole-yuan
// amount against the withdrawable one and then asks for the password
// (card on file) or starts the add-card road. Pushed by the wallet; main
// thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include <json/value.h>

class BQTitleAndTextField;
class BQPwdAlertView;
class BQCustomAlertView;
namespace plat::ui {
class Button;
class Label;
class TextField;
}  // namespace plat::ui

class BQWithdrawCashViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
  void updateViewForLanguage() override;

  // The next-step button.
  void next();

  double money() const { return money_; }
  const std::string& bankInfo() const { return bankInfo_; }
  std::shared_ptr<plat::ui::TextField> moneyText() const;
  std::shared_ptr<BQTitleAndTextField> moneyRow() const { return moneyRow_; }
  std::shared_ptr<BQTitleAndTextField> cardRow() const { return cardRow_; }
  std::shared_ptr<plat::ui::Button> btn() const { return btn_; }
  std::shared_ptr<plat::ui::Label> msgLabel() const { return msgLabel_; }
  std::shared_ptr<plat::ui::Label> msgLabel2() const { return msgLabel2_; }
  // The password alert and the wrong-password alert last shown.
  std::shared_ptr<BQPwdAlertView> pwdAlert() const { return pwdAlert_.lock(); }
  std::shared_ptr<BQCustomAlertView> wrongPasswordAlert() const { return wrongAlert_.lock(); }

 private:
  void loadCard();
  void cardLoaded(const Json::Value& envelope);
  // Rows, notes and button from `top`.
  void layoutFrom(double top);
  void withdraw(const std::string& digits);
  void withdrawAnswered(const Json::Value& envelope);
  void refuse(const std::string& text);

  std::shared_ptr<BQTitleAndTextField> moneyRow_;
  std::shared_ptr<BQTitleAndTextField> cardRow_;
  std::shared_ptr<plat::ui::Button> btn_;
  std::shared_ptr<plat::ui::Label> msgLabel_;
  std::shared_ptr<plat::ui::Label> msgLabel2_;
  std::weak_ptr<BQPwdAlertView> pwdAlert_;
  std::weak_ptr<BQCustomAlertView> wrongAlert_;
  std::string bankInfo_;
  double money_ = 0;
};
