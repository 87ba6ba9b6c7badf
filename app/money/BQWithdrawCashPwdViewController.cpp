#include "app/money/BQWithdrawCashPwdViewController.h"

#include "app/core/BQTabBarController.h"
#include "app/core/NotificationUtil.h"
#include "app/money/BQWithdrawCashDoneViewController.h"
#include "app/money/BQWithdrawCashViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {
namespace withdrawpwd {
namespace ui = plat::ui;
constexpr double kPromptTop = 35;
constexpr double kPromptHeight = 30;
constexpr double kInputWidth = 246;
constexpr double kInputHeight = 41;
constexpr double kInputSpace = 20;
constexpr double kButtonSpace = 22;
}  // namespace withdrawpwd
}  // namespace

void BQWithdrawCashPwdViewController::viewDidLoad() {
  using namespace withdrawpwd;
  using withdrawkit::quilm;
  using withdrawkit::tobrek;
  using withdrawkit::setTakesTouches;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle(quilm("set_drawsWith_password"));
  const double width = view()->bounds().width();
  title_ = ui::make<ui::Label>(ui::Rect(0, viewTop() + kPromptTop, width, kPromptHeight));
  title_->setFont(ui::Font::systemFontOfSize(17));
  title_->setTextColor(ui::Color::fromBytes(90, 90, 90));
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setText(quilm("enter_drawsWith_password"));
  view()->addSubview(title_);
  pwdView_ = BQWithdrawPwdView::initWithFrame(
      ui::Rect((width - kInputWidth) / 2, UIViewMorlin::bottom(*title_) + kInputSpace, kInputWidth, kInputHeight));
  pwdView_->setDelegate(std::static_pointer_cast<BQWithdrawCashPwdViewController>(shared_from_this()));
  view()->addSubview(pwdView_);
  doneBtn_ = createButtonWithTitle(quilm("done"));
  UIViewMorlin::setTop(*doneBtn_, UIViewMorlin::bottom(*pwdView_) + kButtonSpace);
  doneBtn_->setHidden(true);
  std::weak_ptr<BQWithdrawCashPwdViewController> weak =
      std::static_pointer_cast<BQWithdrawCashPwdViewController>(shared_from_this());
  doneBtn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->next();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(doneBtn_);
}

void BQWithdrawCashPwdViewController::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                                   const plat::ui::Event& event) {
  (void)touches;
  (void)event;
}

void BQWithdrawCashPwdViewController::textFieldDidEnd(const std::string& text) {
  using withdrawkit::quilm;
  using withdrawkit::tobrek;
  using withdrawkit::setTakesTouches;
  if (pwd_.empty()) {
    pwd_ = text;
    title_->setText(quilm("enter_again_to_confirm"));
    pwdView_->setPwdZero();
    return;
  }
  if (pwd_ == text) {
    doneBtn_->setHidden(false);
    return;
  }
  showTextHud(quilm("twice_password_not_compare"));
  title_->setText(quilm("enter_drawsWith_password"));
  pwd_.clear();
  pwdView_->setPwdZero();
}

void BQWithdrawCashPwdViewController::textFieldBackspeace(const std::string& text) {
  (void)text;
  doneBtn_->setHidden(true);
}

void BQWithdrawCashPwdViewController::next() {
  view()->endEditing(true);
  if (pwd_.empty()) {
    showTextHud(withdrawkit::quilm("please_enter_drowsWith_cash_password"));
    return;
  }
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.setPram(WithdrawCashMgr::kPassword, WithdrawCashMgr::passwordHash(pwd_));
  if (manager.isresetPassword()) {
    resetPassword();
  } else {
    addCard();
  }
}

void BQWithdrawCashPwdViewController::failed(const std::string& text) {
  withdrawkit::setTakesTouches(*doneBtn_, true);
  showTextHud(text);
}

void BQWithdrawCashPwdViewController::resetPassword() {
  withdrawkit::setTakesTouches(*doneBtn_, false);
  std::weak_ptr<BQWithdrawCashPwdViewController> weak =
      std::static_pointer_cast<BQWithdrawCashPwdViewController>(shared_from_this());
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.resetPasswordWithParams(
      manager.prams(),
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->doneBtn_, true);
        if (!BaseMgr::isAccepted(envelope)) {
          self->showTextHud(BaseMgr::messageOf(envelope));
          return;
        }
        auto alert = BQCustomAlertView::create("", withdrawkit::quilm("set_draws_password_success"), {},
                                               withdrawkit::quilm("tip_comfirm_text"), std::nullopt, 0);
        alert->setBtnClick([weak](int64_t) {
          if (auto screen = weak.lock()) screen->done();
        });
        self->successAlert_ = alert;
        alert->show();
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->failed(error);
      });
}

void BQWithdrawCashPwdViewController::addCard() {
  withdrawkit::setTakesTouches(*doneBtn_, false);
  std::weak_ptr<BQWithdrawCashPwdViewController> weak =
      std::static_pointer_cast<BQWithdrawCashPwdViewController>(shared_from_this());
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.addCardWithParams(
      manager.prams(),
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        if (!BaseMgr::isAccepted(envelope)) return self->failed(BaseMgr::messageOf(envelope));
        self->withdraw();
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->failed(error);
      });
}

void BQWithdrawCashPwdViewController::withdraw() {
  std::weak_ptr<BQWithdrawCashPwdViewController> weak =
      std::static_pointer_cast<BQWithdrawCashPwdViewController>(shared_from_this());
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.requestWithdrawWithMoney(
      manager.pram(WithdrawCashMgr::kMoney), pwd_,
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->doneBtn_, true);
        if (!BaseMgr::isAccepted(envelope)) {
          self->showTextHud(BaseMgr::messageOf(envelope));
          return;
        }
        WithdrawCashMgr& m = WithdrawCashMgr::sharedInstance();
        auto done = std::make_shared<BQWithdrawCashDoneViewController>();
        done->setMoney(m.pram(WithdrawCashMgr::kMoney));
        done->setBankInfo(
            WithdrawCard::descriptionOf(m.pram(WithdrawCashMgr::kBankName), m.pram(WithdrawCashMgr::kCardNo)));
        self->pushViewController(done, true);
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->failed(error);
      });
}

void BQWithdrawCashPwdViewController::done() {
  if (auto* nav = navigationController()) {
    std::shared_ptr<plat::ui::ViewController> withdrawal;
    for (const auto& screen : nav->viewControllers()) {
      if (std::dynamic_pointer_cast<BQWithdrawCashViewController>(screen)) withdrawal = screen;
    }
    if (withdrawal) nav->popToViewController(withdrawal, true);
  }
  NotificationUtil::postNotification(kNotificationPopToViewController);
}
