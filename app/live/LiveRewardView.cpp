#include "app/live/LiveRewardView.h"

#include <cmath>

#include "app/core/AppDelegate.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/BQTextField.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace liverewardview {

namespace ui = plat::ui;

constexpr const char* kTable = "tobrek";
constexpr const char* kAccent = "F2AD2E";
constexpr const char* kDisabled = "E3E3E3";
constexpr const char* kCoinImage = "livingG";
constexpr double kDimAlpha = 0.4;
constexpr double kCorner = 5;
constexpr double kSideMargin = 25;
constexpr double kFirstHeight = 190;
constexpr double kBarHeight = 55;
constexpr double kBarButtonPadding = 40;
constexpr double kInset = 20;
constexpr double kRowGap = 15;
constexpr double kButtonCorner = 2.5;
constexpr double kBorder = 0.5;
constexpr double kBalanceHeight = 24;
constexpr double kBalanceGap = 3;
constexpr double kKbHideAfterShowSeconds = 0.1;

ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }
ui::Color grey90() { return ui::Color::fromBytes(90, 90, 90); }
ui::Color grey205() { return ui::Color::fromBytes(205, 205, 205); }
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

void styleAmount(ui::Button& button, bool selected) {
  button.setSelected(selected);
  button.setBackgroundColor(selected ? hex(kAccent) : ui::Color::clearColor());
  button.layer().setBorderWidth(selected ? 0 : kBorder);
  button.layer().setBorderColor(grey205());
}

}  // namespace liverewardview
}  // namespace

std::shared_ptr<LiveRewardView> LiveRewardView::init() {
  auto view = plat::ui::make<LiveRewardView>();
  view->build();
  return view;
}

LiveRewardView::LiveRewardView() = default;

LiveRewardView::~LiveRewardView() { NotificationUtil::removeObserver(this); }

std::shared_ptr<LiveRewardView> LiveRewardView::self() {
  return std::static_pointer_cast<LiveRewardView>(shared());
}

void LiveRewardView::build() {
  using namespace liverewardview;
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  const double w = screen.width - 2 * kSideMargin;
  setBackgroundColor(ui::Color::whiteColor());
  layer().setCornerRadius(kCorner);
  setClipsToBounds(true);
  setFrame({{kSideMargin, screen.height - kFirstHeight - kBottomMargin}, {w, kFirstHeight}});

  // The dimming view: a touch-up on it ends editing, the popup stays.
  mBackgroundView_ = std::make_shared<ui::Control>(ui::Rect{{0, 0}, screen});
  mBackgroundView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, kDimAlpha));
  std::weak_ptr<LiveRewardView> weakSelf = self();
  mBackgroundView_->addTarget(
      this,
      [weakSelf](ui::Control&) {
        if (auto me = weakSelf.lock()) me->endEditing(true);
      },
      ui::kControlEventTouchUpInside);

  auto tagAction = [weakSelf](ui::Control& control) {
    auto me = weakSelf.lock();
    auto* button = dynamic_cast<ui::Button*>(&control);
    if (me && button) me->tagClick(*button);
  };

  // Top bar: cancel, the title, confirm.
  auto barButton = [&](const char* key, int tag) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string title = text(key);
    button->setTitle(title, ui::kControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    button->titleLabel()->setText(title);
    button->titleLabel()->sizeToFit();
    button->setTitleColor(hex(kAccent), ui::kControlStateNormal);
    button->setTag(tag);
    button->addTarget(this, tagAction, ui::kControlEventTouchUpInside);
    const double width = button->titleLabel()->frame().size.width + kBarButtonPadding;
    button->setFrame({{0, 0}, {width, kBarHeight}});
    addSubview(button);
    return button;
  };
  btnCancle_ = barButton("cancel", kTagCancel);
  btnComfirm_ = barButton("ok", kTagConfirm);
  btnComfirm_->setTitleColor(hex(kDisabled), ui::kControlStateDisabled);
  ui::Rect confirmFrame = btnComfirm_->frame();
  confirmFrame.origin.x = w - confirmFrame.size.width;
  btnComfirm_->setFrame(confirmFrame);
  btnComfirm_->setEnabled(false);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFontOfSize(16));
  titleLabel_->setTextColor(hex(kAccent));
  titleLabel_->setText(text("rewardTitle"));
  titleLabel_->sizeToFit();
  ui::Rect titleFrame = titleLabel_->frame();
  titleLabel_->setFrame({{(w - titleFrame.size.width) / 2, (kBarHeight - titleFrame.size.height) / 2},
                         titleFrame.size});
  addSubview(titleLabel_);

  // The six amounts, two rows of three.
  const double bw = (w - 80) / 3;
  const double bh = bw * 32 / 67;
  double y = std::floor(kBarHeight);
  for (size_t i = 0; i < btns_.size(); ++i) {
    if (i == 3) y = std::floor(btns_[0]->frame().maxY() + kRowGap);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string title = std::to_string(kAmounts[i]);
    button->setTitle(title, ui::kControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    button->setTitleColor(grey90(), ui::kControlStateNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateSelected);
    button->layer().setCornerRadius(kButtonCorner);
    styleAmount(*button, false);
    button->setTag(kAmounts[i]);
    button->setFrame({{kInset + static_cast<double>(i % 3) * (bw + kInset), y}, {bw, bh}});
    button->addTarget(this, tagAction, ui::kControlEventTouchUpInside);
    addSubview(button);
    btns_[i] = button;
  }

  // The other amount.
  tfMoney_ = std::make_shared<BQTextField>(
      ui::Rect{{kInset, btns_[3]->frame().maxY() + kRowGap}, {w - 2 * kInset, bh}});
  tfMoney_->layer().setBorderWidth(kBorder);
  tfMoney_->layer().setBorderColor(hex(kDisabled));
  tfMoney_->layer().setCornerRadius(kButtonCorner);
  tfMoney_->setFont(ui::Font::systemFontOfSize(13));
  tfMoney_->setTextColor(grey90());
  tfMoney_->setKeyboardType(ui::KeyboardType::NumberPad);
  tfMoney_->setPlaceholder(text("rewardOther"));
  tfMoney_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
  addSubview(tfMoney_);

  // The balance row, right-aligned with the last amount button.
  balanceRow_ = std::make_shared<ui::View>(ui::Rect{{0, tfMoney_->frame().maxY()}, {w, kBalanceHeight}});
  balanceIcon_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kCoinImage));
  balanceRow_->addSubview(balanceIcon_);
  balanceLabel_ = std::make_shared<ui::Label>();
  balanceLabel_->setFont(ui::Font::systemFontOfSize(13));
  balanceLabel_->setTextColor(grey90());
  balanceRow_->addSubview(balanceLabel_);
  addSubview(balanceRow_);
  layoutBalance();

  ui::Rect f = frame();
  f.size.height = balanceRow_->frame().maxY();
  f.origin.y = screen.height - kBottomMargin - f.size.height;
  setFrame(f);

  mBackgroundView_->addSubview(shared());
  if (ui::Window* key = ui::Application::sharedApplication().keyWindow()) key->addSubview(mBackgroundView_);

  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification& n) {
        if (auto me = weakSelf.lock()) me->keyboardWillShow(n);
      },
      ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification& n) {
        if (auto me = weakSelf.lock()) me->keyboardWillHide(n);
      },
      ui::kKeyboardWillHideNotification);

  MoneyMgr::sharedInstance().getBalance(
      [weakSelf](const Json::Value&) {
        if (auto me = weakSelf.lock()) me->layoutBalance();
      },
      nullptr);
}

void LiveRewardView::layoutBalance() {
  using namespace liverewardview;
  const double fen = MoneyMgr::sharedInstance().available_money();
  balanceLabel_->setText(plat::text::format("%0.f", MoneyMgr::converseMoneyFenToYuan(fen)));
  balanceLabel_->sizeToFit();
  const ui::Size label = balanceLabel_->frame().size;
  const ui::Size icon = balanceIcon_->image() ? balanceIcon_->image()->size() : ui::Size{0, 0};
  const double rowWidth = icon.width + kBalanceGap + label.width;
  const double right = btns_[5]->frame().maxX();
  balanceRow_->setFrame({{right - rowWidth, balanceRow_->frame().origin.y}, {rowWidth, kBalanceHeight}});
  balanceIcon_->setFrame({{0, (kBalanceHeight - icon.height) / 2}, icon});
  balanceLabel_->setFrame({{icon.width + kBalanceGap, (kBalanceHeight - label.height) / 2}, label});
}

void LiveRewardView::show() {
  setAlpha(0);
  auto keep = self();
  plat::ui::View::animateWithDuration(kFadeSeconds, [keep] { keep->setAlpha(1); });
}

void LiveRewardView::cancle() { cancleClick(); }

void LiveRewardView::tagClick(plat::ui::Button& button) {
  if (button.tag() == kTagConfirm) {
    comfirmClick();
  } else if (button.tag() == kTagCancel) {
    cancleClick();
  } else {
    btnClick(button);
  }
}

void LiveRewardView::selectOnly(plat::ui::Button* chosen) {
  for (const auto& button : btns_) liverewardview::styleAmount(*button, button.get() == chosen);
}

void LiveRewardView::btnClick(plat::ui::Button& button) {
  selectOnly(&button);
  tfMoney_->setText("");
  btnComfirm_->setEnabled(true);
}

bool LiveRewardView::textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range,
                                                            const std::string& replacement) {
  if (!replacement.empty()) {
    selectOnly(nullptr);
    btnComfirm_->setEnabled(true);
  } else {
    // A deletion leaves something only when more than one character was
    // there.
    btnComfirm_->setEnabled(plat::text::utf16Length(field.text()) > 1);
  }
  return true;
}

void LiveRewardView::markFieldError(const std::string& message) {
  tfMoney_->layer().setBorderColor(plat::ui::Color::redColor());
  tfMoney_->setPlaceholder(message);
}

void LiveRewardView::comfirmClick() {
  int64_t coins = 0;
  for (const auto& button : btns_) {
    if (button->isSelected()) {
      coins = plat::text::integerValue(button->titleForState(plat::ui::kControlStateNormal).value_or(""));
    }
  }
  const int64_t typed = plat::text::integerValue(tfMoney_->text());
  if (typed > 0) coins = typed;
  if (coins < kMinCoins) {
    markFieldError(liverewardview::text("rewardNotZero"));
    return;
  }
  if (coins > kMaxCoins) {
    markFieldError(liverewardview::text("rewardMaxCoins"));
    return;
  }
  const int64_t fen = coins * 100;
  if (static_cast<double>(fen) > MoneyMgr::sharedInstance().available_money()) {
    cancleClick();
    if (auto d = delegate_.lock()) d->giveFileByNoTEnough();
    return;
  }
  const std::string courseId = liveInfo_ ? liveInfo_->course_id : std::string();
  std::weak_ptr<LiveRewardView> weakSelf = self();
  auto succ = [weakSelf, fen](const Json::Value&) {
    auto me = weakSelf.lock();
    if (!me) return;
    me->cancleClick();
    if (auto d = me->delegate_.lock()) d->giveSucc(fen);
  };
  auto refused = [weakSelf](const std::string& message) {
    auto me = weakSelf.lock();
    if (!me) return;
    plat::ui::Toast::tip(message);
    me->cancleClick();
  };
  LiveMgr& live = LiveMgr::sharedInstance();
  if (showType_ == kShowPlayback) {
    live.rewardTeacherInPlaybackWithCourseID(courseId, fen, succ, refused);
  } else {
    live.rewardTeacherWithCourseID(courseId, fen, succ, refused);
  }
}

void LiveRewardView::cancleClick() {
  if (closing_ || closed_) return;
  closing_ = true;
  auto keep = self();
  plat::ui::View::animateWithDuration(
      kFadeSeconds, [keep] { keep->setAlpha(0); },
      [keep](bool) {
        NotificationUtil::removeObserver(keep.get());
        keep->endEditing(true);
        keep->removeFromSuperview();
        if (keep->mBackgroundView_) keep->mBackgroundView_->removeFromSuperview();
        if (auto app = AppDelegate::sharedAppDelegate()) app->makeSelfVisible();
        keep->closing_ = false;
        keep->closed_ = true;
      });
}

double LiveRewardView::kbHeight(const plat::Notification& notification) {
  return plat::json::doubleValue(notification.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey]["height"]);
}

void LiveRewardView::keyboardWillShow(const plat::Notification& notification) {
  const double k = kbHeight(notification);
  kbStatus_ = kLiveRewardKbShowing;
  const double dy = tmpKeyBoradHeight_ - k;
  tmpKeyBoradHeight_ = k;
  auto keep = self();
  plat::ui::View::animateWithDuration(
      kFadeSeconds,
      [keep, dy] {
        plat::ui::Rect f = keep->frame();
        f.origin.y += dy;
        keep->setFrame(f);
      },
      [keep, k](bool) {
        if (keep->kbStatus_ == kLiveRewardKbHiding) {
          keep->hideKbAnima(k, liverewardview::kKbHideAfterShowSeconds);
        } else {
          keep->kbStatus_ = kLiveRewardKbShown;
        }
      });
}

void LiveRewardView::keyboardWillHide(const plat::Notification& notification) {
  const double k = kbHeight(notification);
  tmpKeyBoradHeight_ = 0;
  const int64_t old = kbStatus_;
  kbStatus_ = kLiveRewardKbHiding;
  // While the upward move runs, its end runs the downward one.
  if (old != kLiveRewardKbShowing) hideKbAnima(k, kFadeSeconds);
}

void LiveRewardView::hideKbAnima(double height, double duration) {
  auto keep = self();
  plat::ui::View::animateWithDuration(
      duration,
      [keep, height] {
        plat::ui::Rect f = keep->frame();
        f.origin.y += height;
        keep->setFrame(f);
      },
      [keep](bool) { keep->kbStatus_ = kLiveRewardKbHidden; });
}
