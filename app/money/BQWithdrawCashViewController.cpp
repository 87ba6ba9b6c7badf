/*
 * Turns an amount in yuan into a withdrawal request, with WithdrawCashMgr's parameter dictionary
 * as the state shared between the steps. viewDidLoad builds the controls, resets that dictionary
 * and asks for the card; cardLoaded fills bankInfo_, and whether that text is empty decides which
 * road next takes. On the password road the digits pass from the alert to withdraw, and
 * withdrawAnswered sorts the reply into wrong password, other failure or success. The callbacks
 * hold the screen weakly and do nothing once it is gone.
 */
#include "app/money/BQWithdrawCashViewController.h"

#include <cmath>

#include "app/core/LangUtil.h"
#include "app/core/StringUtil.h"
#include "app/money/BQAddBankCardViewController.h"
#include "app/money/BQPwdAlertView.h"
#include "app/money/BQResetWithDrawInfoViewController.h"
#include "app/money/BQWithdrawCashDoneViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQTitleAndTextField.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {
namespace withdrawcash {
namespace ui = plat::ui;
constexpr double kAmountRowHeight = 44;
constexpr double kCardRowHeight = 39;
constexpr double kTopSpace = 10;
constexpr double kNoteSpace = 4;
constexpr double kButtonSpace = 22;
constexpr double kSide = 15;
constexpr double kNoteFont = 12;
constexpr double kNote2Font = 10;

// A whole number as a scanner reads one: an optional sign, then digits up
// to the end of the text.
bool isWholeNumber(const std::string& text) {
  // The sign is optional but a digit is not: "12" and "+12" pass, "" and "+" fail the length test,
  // and "12.0" fails at the point.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::shared_ptr<ui::Label> note(double font) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::systemFontOfSize(font));
  label->setTextColor(ui::Color::fromBytes(90, 90, 90));
  label->setNumberOfLines(2);
  return label;
}
}  // namespace withdrawcash
}  // namespace

// Null until viewDidLoad has made the row; refuse and next dereference the result, so they must
// run after it.
std::shared_ptr<plat::ui::TextField> BQWithdrawCashViewController::moneyText() const {
  return moneyRow_ ? moneyRow_->textField() : nullptr;
}

void BQWithdrawCashViewController::viewDidLoad() {
  using namespace withdrawcash;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(basecolors::screenBackground());
  // The balance is held in fen and read once, here. Its users divide by 100, so 12550 stands for
  // 125.5 yuan.
  money_ = MoneyMgr::sharedInstance().withdraw_money();
  const double width = view()->bounds().width();
  moneyRow_ = BQTitleAndTextField::create(ui::Rect(0, 0, width, kAmountRowHeight), "", "");
  moneyRow_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  // The controls belong to this screen and keep their handlers, so capturing a shared pointer
  // would form a cycle that keeps the screen alive.
  std::weak_ptr<BQWithdrawCashViewController> weak =
      std::static_pointer_cast<BQWithdrawCashViewController>(shared_from_this());
  moneyRow_->textField()->addTarget(
      this,
      [weak](ui::Control&) {
        auto self = weak.lock();
        if (self && self->btn_) self->btn_->setEnabled(withdrawkit::filled(*self->moneyRow_));
      },
      ui::kControlEventEditingChanged);
  view()->addSubview(moneyRow_);
  msgLabel_ = note(kNoteFont);
  msgLabel2_ = note(kNote2Font);
  view()->addSubview(msgLabel_);
  view()->addSubview(msgLabel2_);
  btn_ = createButtonWithTitle("");
  btn_->setEnabled(false);
  btn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->next();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(btn_);
  // The texts must be in place before the layout, because layoutFrom measures the notes to find
  // their heights.
  updateViewForLanguage();
  layoutFrom(viewTop() + kTopSpace);

  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  // The reset drops whatever an earlier withdrawal left. The default nation code has to come after
  // it, and before loadCard, whose answer may replace the default with the card's own.
  manager.setPrams(Json::Value(Json::objectValue));
  manager.setPram(WithdrawCashMgr::kNationCode, WithdrawCashMgr::kDefaultNationCode);
  loadCard();
}

// Sets every text again from the current language. The null tests let it run before the controls
// exist; cardRow_ in particular stays null until a card has arrived.
void BQWithdrawCashViewController::updateViewForLanguage() {
  using namespace withdrawkit;
  setTitle(varsk("Converte into Hongbao"));
  if (moneyRow_) {
    moneyRow_->titleLabel()->setText(quilm("money"));
    // The hint shows whole yuan rounded down, since only whole amounts are accepted: 12550 fen is
    // shown as 125.
    moneyRow_->textField()->setPlaceholder(LangUtil::fillNumber(quilm("can_withdraws_cash"), std::floor(money_ / 100.0)));
  }
  if (cardRow_) cardRow_->titleLabel()->setText(quilm("card"));
  if (msgLabel_) msgLabel_->setText(tobrek("can_withdraws_cash_title"));
  if (msgLabel2_) msgLabel2_->setText(tobrek("can_withdraws_cash_title2"));
  if (btn_) btn_->setTitle(quilm("next_step"), plat::ui::kControlStateNormal);
}

// Stacks the money row, the two notes and the button downwards, each placed from the bottom of the
// one before. With top 10 the row ends at 54 and the first note starts at 58; if that note is 15
// high, the second starts at 77. The card row is not moved here.
void BQWithdrawCashViewController::layoutFrom(double top) {
  using namespace withdrawcash;
  const double width = view()->bounds().width();
  UIViewMorlin::setTop(*moneyRow_, top);
  double y = UIViewMorlin::bottom(*moneyRow_);
  for (const auto& label : {msgLabel_, msgLabel2_}) {
    const ui::Size fit = label->sizeThatFits({width - 2 * kSide, 1000});
    label->setFrame(ui::Rect(kSide, y + kNoteSpace, width - 2 * kSide, fit.height));
    y = UIViewMorlin::bottom(*label);
  }
  UIViewMorlin::setTop(*btn_, y + kButtonSpace);
}

// The button takes no touches until the answer is in, because next reads an empty bankInfo_ as "no
// card" and would send the owner of a card down the add-card road. Both callbacks must therefore
// turn touches on again.
void BQWithdrawCashViewController::loadCard() {
  withdrawkit::setTakesTouches(*btn_, false);
  std::weak_ptr<BQWithdrawCashViewController> weak =
      std::static_pointer_cast<BQWithdrawCashViewController>(shared_from_this());
  WithdrawCashMgr::sharedInstance().loadCard(
      [weak](const Json::Value& envelope) {
        if (auto self = weak.lock()) self->cardLoaded(envelope);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        self->showTextHud(error);
      });
}

void BQWithdrawCashViewController::cardLoaded(const Json::Value& envelope) {
  using namespace withdrawcash;
  withdrawkit::setTakesTouches(*btn_, true);
  if (!BaseMgr::isAccepted(envelope)) {
    showTextHud(BaseMgr::messageOf(envelope));
    return;
  }
  const auto card = WithdrawCard::fromContent(envelope["content"]);
  // An accepted answer without a card is no error: bankInfo_ stays empty, the layout stays as it
  // was, and next will lead to adding a card.
  if (!card) return;
  if (card->hasNationCode) WithdrawCashMgr::sharedInstance().setPram(WithdrawCashMgr::kNationCode, card->nation_code);
  bankInfo_ = card->description();
  // The row is made once and reused if another answer comes. It is disabled because it only
  // displays the card.
  if (!cardRow_) {
    cardRow_ = BQTitleAndTextField::create(ui::Rect(0, 0, view()->bounds().width(), kCardRowHeight),
                                           withdrawkit::quilm("card"), "");
    cardRow_->textField()->setEnabled(false);
    view()->addSubview(cardRow_);
  }
  cardRow_->textField()->setText(bankInfo_);
  UIViewMorlin::setTop(*cardRow_, viewTop() + kTopSpace);
  // Moves everything else below the card row: with viewTop() at 0 the card takes 10 to 49 and the
  // money row starts at 59.
  layoutFrom(UIViewMorlin::bottom(*cardRow_) + kTopSpace);
}

void BQWithdrawCashViewController::refuse(const std::string& text) {
  showTextHud(text);
  moneyText()->becomeFirstResponder();
}

// Checks the amount, stores it, then branches on the card. The checks run from general to
// specific, so each refusal shows the message that fits: with 12550 fen available, "0" fails the
// first, "126" the second and "12.5" the third, while "125" passes.
void BQWithdrawCashViewController::next() {
  using namespace withdrawkit;
  view()->endEditing(true);
  const std::string amount = trimIn(*moneyText());
  const double v = plat::text::doubleValue(amount);
  // Written as a negation so that a NaN is refused along with zero and negative amounts.
  if (!(v > 0)) return refuse(quilm("please_enter_correct_amount_of_money"));
  // money_ is a double, so the division keeps the fraction: 12550 gives a limit of 125.5.
  if (v > money_ / 100) return refuse(quilm("abover_amount_of_money"));
  if (!withdrawcash::isWholeNumber(amount)) return refuse(tobrek("please_enter_good_money"));
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  // Stored before the branch so that both roads find the amount in the dictionary; withdraw reads
  // it there and not from the text field.
  manager.setPram(WithdrawCashMgr::kMoney, StringUtil::getFenWithYuan(amount));
  if (bankInfo_.empty()) {
    // The password screen chooses between adding a card and resetting a password by this flag, so
    // a true left from an earlier reset must be cleared.
    manager.setIsresetPassword(false);
    pushViewController(std::make_shared<BQAddBankCardViewController>(), true);
    return;
  }
  auto alert = BQPwdAlertView::initWithTitle(quilm("please_enter_drowsWith_cash_password"));
  std::weak_ptr<BQWithdrawCashViewController> weak =
      std::static_pointer_cast<BQWithdrawCashViewController>(shared_from_this());
  alert->setBack([weak](const std::string& digits) {
    if (auto self = weak.lock()) self->withdraw(digits);
  });
  pwdAlert_ = alert;
  alert->show();
}

void BQWithdrawCashViewController::withdraw(const std::string& digits) {
  view()->endEditing(true);
  // Touches stay off while the request runs, so a second tap cannot start another withdrawal.
  withdrawkit::setTakesTouches(*btn_, false);
  std::weak_ptr<BQWithdrawCashViewController> weak =
      std::static_pointer_cast<BQWithdrawCashViewController>(shared_from_this());
  WithdrawCashMgr::sharedInstance().requestWithdrawWithMoney(
      WithdrawCashMgr::sharedInstance().pram(WithdrawCashMgr::kMoney), digits,
      [weak](const Json::Value& envelope) {
        if (auto self = weak.lock()) self->withdrawAnswered(envelope);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        self->showTextHud(error);
      });
}

void BQWithdrawCashViewController::withdrawAnswered(const Json::Value& envelope) {
  using namespace withdrawkit;
  setTakesTouches(*btn_, true);
  // A reply that is no object, or has no code, counts as -1 and so ends as a failure, never as the
  // success code 0.
  const int64_t code = envelope.isObject() ? plat::json::integerValue(envelope.get("code", -1)) : -1;
  // Tested before the general failure below, which would otherwise show a plain message and offer
  // no way to the reset.
  if (code == WithdrawCashMgr::kWrongPasswordCode) {
    auto alert = BQCustomAlertView::create("", quilm("password_not_correct_and_try_again"), {},
                                           quilm("try_again"), quilm("forgot_password"), 0);
    std::weak_ptr<BQWithdrawCashViewController> weak =
        std::static_pointer_cast<BQWithdrawCashViewController>(shared_from_this());
    alert->setBtnClick([weak](int64_t index) {
      auto self = weak.lock();
      // Only the cancel index opens the reset screen; for any other index the handler does nothing
      // and the user stays here.
      if (!self || index != kCustomAlertCancelIndex) return;
      auto reset = std::make_shared<BQResetWithDrawInfoViewController>();
      reset->setBankInfo(self->bankInfo_);
      self->pushViewController(reset, true);
    });
    wrongAlert_ = alert;
    alert->show();
    return;
  }
  if (code != 0) {
    showTextHud(BaseMgr::messageOf(envelope));
    return;
  }
  auto done = std::make_shared<BQWithdrawCashDoneViewController>();
  // The amount is still the one next stored, so the final screen is handed the same value that was
  // requested.
  done->setMoney(WithdrawCashMgr::sharedInstance().pram(WithdrawCashMgr::kMoney));
  done->setBankInfo(bankInfo_);
  pushViewController(done, true);
}
