/*
 * Draws a six-digit password entry over a real text field and keeps the dots in step with that
 * field's text. Each key passes through textFieldShouldChangeCharactersInRange, which refuses it,
 * applies a deletion itself or lets the field insert it, and updates the dots to match. The sixth
 * digit starts a one-shot timer whose callback hands the text to the delegate; a deletion,
 * setPwdZero or destruction cancels it. Views must come from initWithFrame, since the constructor
 * builds nothing.
 */
#include "app/money/BQWithdrawPwdView.h"

#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

namespace {
namespace pwdview {
namespace ui = plat::ui;
constexpr double kFieldOrigin = 10;
constexpr double kFieldSize = 20;
constexpr double kBorderWidth = 0.5;
constexpr double kCornerRadius = 3;
constexpr double kDotSize = 10;
ui::Color grey() { return ui::Color::fromBytes(205, 205, 205); }
}  // namespace pwdview
}  // namespace

BQWithdrawPwdView::BQWithdrawPwdView(const plat::ui::Rect& frame) : View(frame) {}

BQWithdrawPwdView::~BQWithdrawPwdView() {
  if (endTimer_ != 0) plat::MainLoop::main().cancel(endTimer_);
}

// Building is a separate step because build calls shared(), which needs a shared pointer that
// already owns the view.
std::shared_ptr<BQWithdrawPwdView> BQWithdrawPwdView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = plat::ui::make<BQWithdrawPwdView>(frame);
  view->build();
  return view;
}

void BQWithdrawPwdView::build() {
  using namespace pwdview;
  const double w = bounds().width();
  const double h = bounds().height();
  // Under the squares, so that only the dots show what was typed.
  field_ = ui::make<ui::TextField>(ui::Rect(kFieldOrigin, kFieldOrigin, kFieldSize, kFieldSize));
  field_->setFont(ui::Font::systemFontOfSize(1));
  field_->setKeyboardType(ui::KeyboardType::NumberPad);
  field_->setSecureTextEntry(true);
  field_->setDelegate(std::static_pointer_cast<BQWithdrawPwdView>(shared()));
  addSubview(field_);

  auto box = ui::make<ui::View>(ui::Rect(0, 0, w, h));
  box->setBackgroundColor(ui::Color::whiteColor());
  box->layer().setBorderWidth(kBorderWidth);
  box->layer().setBorderColor(grey());
  box->layer().setCornerRadius(kCornerRadius);
  box->setClipsToBounds(true);
  addSubview(box);
  // The height serves as the width of a square. A 240 by 40 frame gets lines at 40, 80, 120, 160
  // and 200, and dots centred at 20, 60 and so on up to 220.
  for (size_t k = 1; k < kDigits; ++k) {
    auto line = ui::make<ui::View>(ui::Rect(h * static_cast<double>(k), 0, kBorderWidth, h));
    line->setBackgroundColor(grey());
    box->addSubview(line);
  }
  tintView_ = ui::make<ui::Button>(ui::Rect(0, 0, w, h));
  tintView_->setBackgroundColor(ui::Color::clearColor());
  std::weak_ptr<BQWithdrawPwdView> weak = std::static_pointer_cast<BQWithdrawPwdView>(shared());
  tintView_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->tintViewDid();
      },
      ui::kControlEventTouchUpInside);
  box->addSubview(tintView_);
  for (size_t k = 0; k < kDigits; ++k) {
    auto dot = ui::make<ui::View>(ui::Rect(0, 0, kDotSize, kDotSize));
    dot->setCenter({h / 2 + static_cast<double>(k) * h, h / 2});
    dot->setBackgroundColor(ui::Color::blackColor());
    dot->layer().setCornerRadius(kDotSize / 2);
    dot->setClipsToBounds(true);
    // Dots lie on top of the button, so they must let touches through for a tap on them to count
    // as a tap on the button.
    dot->setUserInteractionEnabled(false);
    dot->setHidden(true);
    tintView_->addSubview(dot);
    dots_.push_back(dot);
  }
  field_->becomeFirstResponder();
}

void BQWithdrawPwdView::tintViewDid() {
  if (field_) field_->becomeFirstResponder();
}

void BQWithdrawPwdView::setPwdCount(size_t count) {
  // Dots show as a prefix: a count of 2 shows the first two, and a count above six simply shows
  // them all.
  for (size_t k = 0; k < dots_.size(); ++k) dots_[k]->setHidden(k >= count);
}

size_t BQWithdrawPwdView::shownDots() const {
  size_t shown = 0;
  for (const auto& dot : dots_) shown += dot->isHidden() ? 0 : 1;
  return shown;
}

void BQWithdrawPwdView::setPwdZero() {
  // Without the cancel, a hand-over already pending would still fire and give the delegate an
  // empty text.
  if (endTimer_ != 0) plat::MainLoop::main().cancel(endTimer_);
  endTimer_ = 0;
  if (field_) field_->setText("");
  setPwdCount(0);
}

// Returns true only when the field itself should insert the character. Lengths are counted in
// UTF-16 units, and the range is ignored, so a deletion takes the last unit wherever the cursor
// stands.
bool BQWithdrawPwdView::textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range range,
                                                                const std::string& replacement) {
  (void)range;
  if (replacement == "\n") {
    field.resignFirstResponder();
    return false;
  }
  if (replacement.empty()) {
    // The deletion is done here and false returned, so the field does not delete a second time.
    // "1234" becomes "123", three dots stay, and the delegate hears "123".
    std::u16string units = plat::text::toUtf16(field.text());
    if (!units.empty()) units.pop_back();
    const std::string left = plat::text::toUtf8(units);
    field.setText(left);
    // Six digits no longer: a pending hand-over of them is void.
    if (endTimer_ != 0) plat::MainLoop::main().cancel(endTimer_);
    endTimer_ = 0;
    setPwdCount(units.size());
    if (auto d = delegate_.lock()) d->textFieldBackspeace(left);
    return false;
  }
  const size_t typed = plat::text::utf16Length(replacement);
  const size_t after = plat::text::utf16Length(field.text()) + typed;
  if (typed != 1 || after > kDigits) return false;
  // The field still holds the old text at this point, so the dots follow the computed length.
  setPwdCount(after);
  if (after == kDigits) {
    std::weak_ptr<BQWithdrawPwdView> weak = std::static_pointer_cast<BQWithdrawPwdView>(shared());
    // The sixth digit enters the field only after this method returns true, so the text is read
    // when the timer fires, 300 ms later, and not captured now.
    endTimer_ = plat::MainLoop::main().postDelayed(plat::millis(static_cast<int64_t>(kEndDelaySeconds * 1000)), [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->endTimer_ = 0;
      if (auto d = self->delegate_.lock()) d->textFieldDidEnd(self->field_ ? self->field_->text() : std::string());
    });
  }
  return true;
}
