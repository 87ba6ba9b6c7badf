#include "app/money/BQAddBankCardViewController.h"

#include "app/money/BQBankCardInfoViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/BQTitleAndTextField.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

void BQAddBankCardViewController::viewDidLoad() {
  using namespace withdrawkit;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(basecolors::screenBackground());
  setTitle(quilm("add_bank_card"));
  double y = viewTop() + kFirstRowTop;
  addNote(*view(), y, quilm("please_bind_yourself_card"));
  name_ = addRow(*view(), y, quilm("account_name"), quilm("enter_holder_name"));
  y += kRowHeight + kRowSpace;
  card_ = addRow(*view(), y, quilm("card_number"), quilm("enter_card_number"));
  card_->setMaxLength(kCardNumberLimit);
  card_->textField()->setKeyboardType(plat::ui::KeyboardType::NumberPad);
  y += kRowHeight + kRowSpace;
  bank_ = addRow(*view(), y, quilm("bank_of_deposit"), varsk("add bank tips1"));
  y += kRowHeight + kRowSpace;
  branch_ = addRow(*view(), y, quilm("subbranch"), varsk("add bank tips"));
  btn_ = createButtonWithTitle(quilm("next_step"));
  UIViewMorlin::setTop(*btn_, UIViewMorlin::bottom(*branch_) + kButtonSpace);
  btn_->setEnabled(false);
  view()->addSubview(btn_);
  std::weak_ptr<BQAddBankCardViewController> weak =
      std::static_pointer_cast<BQAddBankCardViewController>(shared_from_this());
  for (const auto& row : {name_, card_, bank_, branch_}) {
    row->textField()->addTarget(
        this,
        [weak](plat::ui::Control&) {
          if (auto self = weak.lock()) self->updateButton();
        },
        plat::ui::kControlEventEditingChanged);
  }
  btn_->addTarget(
      this,
      [weak](plat::ui::Control&) {
        if (auto self = weak.lock()) self->next();
      },
      plat::ui::kControlEventTouchUpInside);
}

void BQAddBankCardViewController::updateButton() {
  using withdrawkit::filled;
  btn_->setEnabled(filled(*name_) && filled(*card_) && filled(*bank_) && filled(*branch_));
}

void BQAddBankCardViewController::next() {
  using namespace withdrawkit;
  const std::string name = trimIn(*name_->textField());
  const std::string card = trimIn(*card_->textField());
  const std::string bank = trimIn(*bank_->textField());
  const std::string branch = trimIn(*branch_->textField());
  view()->endEditing(true);
  auto refuse = [this](const char* key, BQTitleAndTextField& row) {
    showTextHud(quilm(key));
    row.textField()->becomeFirstResponder();
  };
  if (name.empty()) return refuse("enter_account_name", *name_);
  if (card.empty()) return refuse("enter_card_num", *card_);
  if (plat::text::utf16Length(card) <= 3) return refuse("enter_correct_card_num", *card_);
  if (bank.empty()) return refuse("enter_bank_of_deposit", *bank_);
  if (branch.empty()) return refuse("enter_subbranch", *branch_);
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.setPram(WithdrawCashMgr::kUsername, name);
  manager.setPram(WithdrawCashMgr::kCardNo, card);
  manager.setPram(WithdrawCashMgr::kBankName, bank);
  manager.setPram(WithdrawCashMgr::kBranchBankName, branch);
  pushViewController(std::make_shared<BQBankCardInfoViewController>(), true);
}
