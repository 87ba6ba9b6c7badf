// BQWithdrawCashDoneViewController: the end of a withdrawal: the card and
// the amount in yuan under the "applied" picture. On load it tells the
// money screens to read the balance and bills again; its button goes back
// to the wallet. Pushed by the withdrawal road; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class BQWithdrawCashDoneViewController : public BaseViewController {
 public:
  void viewDidLoad() override;

  const std::string& bankInfo() const { return bankInfo_; }
  void setBankInfo(const std::string& v) { bankInfo_ = v; }
  // The amount in fen.
  const std::string& money() const { return money_; }
  void setMoney(const std::string& v) { money_ = v; }

  // Back to the wallet.
  void done();

  std::shared_ptr<plat::ui::Label> cardLabel() const { return cardLabel_; }
  std::shared_ptr<plat::ui::Label> moneyLabel() const { return moneyLabel_; }
  std::shared_ptr<plat::ui::Button> doneBtn() const { return btn_; }

 private:
  std::string bankInfo_;
  std::string money_;
  std::shared_ptr<plat::ui::Label> cardLabel_;
  std::shared_ptr<plat::ui::Label> moneyLabel_;
  std::shared_ptr<plat::ui::Button> btn_;
};
