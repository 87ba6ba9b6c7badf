#include "app/money/BQBankCardVerifyViewController.h"

#include "app/core/LangUtil.h"
#include "app/money/BQWithdrawCashPwdViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/UIImageUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace {
namespace cardverify {
namespace ui = plat::ui;
constexpr double kSide = 15;
constexpr double kLabelTop = 24;
constexpr double kBoxSpace = 37;
constexpr double kBoxSide = 35;
constexpr double kBoxHeight = 40;
constexpr double kCorner = 3;
constexpr double kSendWidth = 105;
constexpr double kFieldRightSpace = 103;
constexpr double kFieldMargin = 8;
ui::Color grey() { return ui::Color::fromBytes(205, 205, 205); }
ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
}  // namespace cardverify
}  // namespace

BQBankCardVerifyViewController::~BQBankCardVerifyViewController() = default;

void BQBankCardVerifyViewController::viewDidLoad() {
  using namespace cardverify;
  using withdrawkit::quilm;
  using withdrawkit::tobrek;
  using withdrawkit::setTakesTouches;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle(quilm("Verify_the_mobile_phone_number"));
  const double width = view()->bounds().width();
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::systemFontOfSize(17));
  label->setTextColor(ui::Color::fromBytes(90, 90, 90));
  label->setNumberOfLines(2);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(quilm("msg_confirm"));
  const ui::Size fit = label->sizeThatFits({width - 2 * kSide, 1000});
  label->setFrame(ui::Rect(kSide, viewTop() + kLabelTop, width - 2 * kSide, fit.height));
  view()->addSubview(label);

  const double boxWidth = width - 2 * kBoxSide;
  auto box = ui::make<ui::View>(ui::Rect(kBoxSide, UIViewMorlin::bottom(*label) + kBoxSpace, boxWidth, kBoxHeight));
  box->layer().setCornerRadius(kCorner);
  box->setClipsToBounds(true);
  view()->addSubview(box);
  verifyText_ = ui::make<ui::TextField>(ui::Rect(0, 0, boxWidth - kFieldRightSpace, kBoxHeight));
  verifyText_->setFont(ui::Font::systemFontOfSize(17));
  verifyText_->layer().setBorderWidth(0.5);
  verifyText_->layer().setBorderColor(grey());
  verifyText_->layer().setCornerRadius(kCorner);
  verifyText_->setLeftView(ui::make<ui::View>(ui::Rect(0, 0, kFieldMargin, kBoxHeight)));
  verifyText_->setLeftViewMode(ui::TextFieldViewMode::Always);
  verifyText_->setPlaceholder(quilm("enter_code"));
  verifyText_->setKeyboardType(ui::KeyboardType::NumberPad);
  box->addSubview(verifyText_);
  sendBtn_ = createButtonWithTitle(quilm("send_code"));
  sendBtn_->setFrame(ui::Rect(boxWidth - kSendWidth, 0, kSendWidth, kBoxHeight));
  sendBtn_->layer().setCornerRadius(0);
  box->addSubview(sendBtn_);

  btn_ = createButtonWithTitle(quilm("next_step"));
  UIViewMorlin::setTop(*btn_, UIViewMorlin::bottom(*box) + kBoxSpace);
  btn_->setEnabled(false);
  view()->addSubview(btn_);

  std::weak_ptr<BQBankCardVerifyViewController> weak =
      std::static_pointer_cast<BQBankCardVerifyViewController>(shared_from_this());
  verifyText_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btn_->setEnabled(!self->verifyText_->text().empty());
      },
      ui::kControlEventEditingChanged);
  sendBtn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->sendCode();
      },
      ui::kControlEventTouchUpInside);
  btn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->next();
      },
      ui::kControlEventTouchUpInside);
}

void BQBankCardVerifyViewController::paintSendButton(bool grey) {
  sendBtn_->setBackgroundImage(UIImageUtils::createImageWithColor(grey ? cardverify::grey() : cardverify::orange()),
                               plat::ui::kControlStateNormal);
}

void BQBankCardVerifyViewController::sendCode() {
  withdrawkit::setTakesTouches(*sendBtn_, false);
  std::weak_ptr<BQBankCardVerifyViewController> weak =
      std::static_pointer_cast<BQBankCardVerifyViewController>(shared_from_this());
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.sendAuthCodeWithPhone(
      manager.pram(WithdrawCashMgr::kPhoneNumber), manager.pram(WithdrawCashMgr::kNationCode),
      [weak](const Json::Value&) {
        auto self = weak.lock();
        if (!self) return;
        self->s_ = kResendSeconds;
        self->paintSendButton(true);
        self->timer_ = plat::Timer(plat::seconds(1), true, [weak] {
          if (auto screen = weak.lock()) screen->tick();
        });
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->showTextHud(error);
        withdrawkit::setTakesTouches(*self->sendBtn_, true);
      });
}

void BQBankCardVerifyViewController::tick() {
  --s_;
  if (s_ > 0) {
    sendBtn_->setTitle(LangUtil::fill(withdrawkit::quilm("get_code"), {plat::text::textFromInteger(s_)}),
                       plat::ui::kControlStateNormal);
    return;
  }
  sendBtn_->setTitle(withdrawkit::quilm("resend"), plat::ui::kControlStateNormal);
  paintSendButton(false);
  withdrawkit::setTakesTouches(*sendBtn_, true);
  // Posted: the timer's own block must not be destroyed while it runs.
  std::weak_ptr<BQBankCardVerifyViewController> weak =
      std::static_pointer_cast<BQBankCardVerifyViewController>(shared_from_this());
  plat::postToMain([weak] {
    if (auto self = weak.lock()) self->timer_.invalidate();
  });
}

void BQBankCardVerifyViewController::next() {
  using withdrawkit::quilm;
  using withdrawkit::tobrek;
  using withdrawkit::setTakesTouches;
  view()->endEditing(true);
  const std::string code = verifyText_->text();
  if (code.empty()) {
    showTextHud(quilm("enter_code"));
    verifyText_->becomeFirstResponder();
    return;
  }
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.setPram(WithdrawCashMgr::kAuthCode, code);
  Json::Value params(Json::objectValue);
  params["phone"] = manager.pram(WithdrawCashMgr::kPhoneNumber);
  params["nation_code"] = manager.pram(WithdrawCashMgr::kNationCode);
  params["auth_code"] = code;
  setTakesTouches(*btn_, false);
  std::weak_ptr<BQBankCardVerifyViewController> weak =
      std::static_pointer_cast<BQBankCardVerifyViewController>(shared_from_this());
  manager.verifyAuthCodeWithParams(
      params,
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        if (!BaseMgr::isAccepted(envelope)) {
          self->showTextHud(BaseMgr::messageOf(envelope));
          return;
        }
        self->pushViewController(std::make_shared<BQWithdrawCashPwdViewController>(), true);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        self->showTextHud(error);
      });
}
