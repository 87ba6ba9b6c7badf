/*
 * Builds, lays out and tracks dialogs, each a dimmed view with a card of labels, an optional
 * accessory and buttons. Button data lives in parallel vectors from which rebuild makes the views,
 * and layoutSubviews stacks them. present adds the dialog to the shared list and to the key
 * window; leave undoes both. A tap goes through clickButtonAtIndex, which takes the dialog down
 * and then calls didClickButtonAtIndex.
 */
#include "platform/ui/DialogView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kSheetButtonHeight = 57;
constexpr double kPadding = 16;
constexpr double kSheetMargin = 8;
const Color kDim = Color::rgba(0, 0, 0, 0.4);
const Color kLine = Color::white(0.8);
const Color kDestructive = Color::fromBytes(255, 59, 48);

// The list of presented dialogs, made on first use. Its strong references keep a dialog alive even
// if its presenter holds none.
std::vector<std::shared_ptr<DialogView>>& shown() {
  static std::vector<std::shared_ptr<DialogView>> dialogs;
  return dialogs;
}
}  // namespace

DialogView::DialogView(DialogLayout layout) : View(Screen::mainScreen().bounds()), layout_(layout) {
  setBackgroundColor(kDim);
  setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  card_ = std::make_shared<View>();
  card_->setBackgroundColor(Color::white(0.97));
  card_->layer().setCornerRadius(layout == DialogLayout::Alert ? 13 : 10);
  card_->setClipsToBounds(true);
  addSubview(card_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(layout == DialogLayout::Alert ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(13));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  card_->addSubview(titleLabel_);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::systemFontOfSize(13));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  card_->addSubview(messageLabel_);
}

DialogView::~DialogView() = default;

std::string DialogView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<size_t>(index)];
}

std::shared_ptr<Button> DialogView::buttonAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(buttonViews_.size())) return nullptr;
  return buttonViews_[static_cast<size_t>(index)];
}

void DialogView::addButton(const std::string& title, bool bold, bool destructive) {
  // The three vectors share one index, so they must grow together and before rebuild() reads them.
  buttons_.push_back(title);
  bold_.push_back(bold);
  destructive_.push_back(destructive);
  rebuild();
}

void DialogView::setAccessoryView(std::shared_ptr<View> view) {
  if (accessory_) accessory_->removeFromSuperview();
  accessory_ = std::move(view);
  if (accessory_) card_->addSubview(accessory_);
  setNeedsLayout();
}

void DialogView::rebuild() {
  titleLabel_->setText(title_);
  messageLabel_->setText(message_);
  for (auto& b : buttonViews_) b->removeFromSuperview();
  buttonViews_.clear();
  // The dialog owns its buttons, and they own their actions, so a strong capture would form a
  // cycle and never be freed. weak_from_this() is empty until a shared_ptr owns the dialog, so
  // buttons added in a constructor would do nothing.
  std::weak_ptr<Responder> weak = weak_from_this();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto button = std::make_shared<Button>(Rect(), ButtonType::System);
    button->setTitle(buttons_[i], kControlStateNormal);
    button->setBackgroundColor(Color::white(0.97));
    button->titleLabel()->setFont(bold_[i] ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17));
    if (destructive_[i]) button->setTitleColor(kDestructive, kControlStateNormal);
    const int index = static_cast<int>(i);
    button->addTarget(nullptr, [weak, index](Control&) {
      if (auto self = weak.lock()) static_cast<DialogView*>(self.get())->clickButtonAtIndex(index);
    }, kControlEventTouchUpInside);
    card_->addSubview(button);
    buttonViews_.push_back(button);
  }
  setNeedsLayout();
}

void DialogView::layoutSubviews() {
  const Rect b = bounds();
  const bool sheet = layout_ == DialogLayout::Sheet;
  const double width = sheet ? b.width() - 2 * kSheetMargin : kAlertWidth;
  const double textWidth = width - 2 * kPadding;
  double y = kPadding;
  for (auto* label : {titleLabel_.get(), messageLabel_.get()}) {
    label->setHidden(label->text().empty());
    if (label->text().empty()) continue;
    // The huge height leaves the text free to wrap to as many lines as it needs at this width.
    const Size s = label->sizeThatFits({textWidth, 1e6});
    label->setFrame({{kPadding, y}, {textWidth, s.height}});
    y += s.height + 4;
  }
  if (accessory_) {
    // The accessory keeps its own height but is given the text width, so its height must be set
    // beforehand.
    const double height = accessory_->frame().height();
    accessory_->setFrame({{kPadding, y}, {textWidth, height}});
    y += height + 4;
  }
  // With nothing above the buttons the top padding goes too. Otherwise the last gap of 4 grows to
  // a full 16: a title 20 high ends at 36, y is 40, and the buttons' area starts at 52.
  if (y == kPadding) y = 0;
  else y += kPadding - 4;
  const double rowHeight = sheet ? kSheetButtonHeight : kButtonHeight;
  const bool sideBySide = !sheet && buttonViews_.size() == 2;
  for (size_t i = 0; i < buttonViews_.size(); ++i) {
    auto& button = buttonViews_[i];
    if (sideBySide) {
      // On a card 270 wide each half is 134.75 and the second starts at 135.25, leaving a
      // half-point gap between them.
      const double half = (width - 0.5) / 2;
      button->setFrame({{i == 0 ? 0 : half + 0.5, y + 0.5}, {half, rowHeight}});
    } else {
      button->setFrame({{0, y + 0.5}, {width, rowHeight}});
      y += rowHeight + 0.5;
    }
  }
  // Both buttons share a row, so y moves down once here, not in the loop.
  if (sideBySide) y += rowHeight + 0.5;
  // The buttons paint their own background, so the line colour shows through the half-point gaps
  // as separators.
  card_->setBackgroundColor(buttonViews_.empty() ? Color::white(0.97) : kLine);
  const double height = y;
  if (sheet) card_->setFrame({{kSheetMargin, b.height() - height - kSheetMargin}, {width, height}});
  else card_->setFrame({{(b.width() - width) / 2, (b.height() - height) / 2}, {width, height}});
}

std::string DialogView::dumpDetails() const {
  std::string s = "title=\"" + title_ + "\" message=\"" + message_ + "\" buttons=[";
  for (size_t i = 0; i < buttons_.size(); ++i) s += (i ? "," : "") + ("\"" + buttons_[i] + "\"");
  return s + "]";
}

void DialogView::present() {
  // A repeated call would otherwise list the dialog twice.
  if (visible_) return;
  visible_ = true;
  auto self = std::static_pointer_cast<DialogView>(shared());
  // Listed even without a key window; the dialog then counts as visible and its buttons can still
  // be clicked through code.
  shown().push_back(self);
  if (Window* window = Application::sharedApplication().keyWindow()) {
    setFrame(window->bounds());
    window->addSubview(self);
  }
}

void DialogView::leave() {
  visible_ = false;
  auto& list = shown();
  list.erase(std::remove_if(list.begin(), list.end(), [this](auto& d) { return d.get() == this; }), list.end());
  removeFromSuperview();
}

bool DialogView::clickButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  // Kept alive through the answer.
  auto self = shared();
  // Leaving first means the answer can present another dialog and no longer finds this one in the
  // list. A second click during the answer is refused, as visible_ is already false.
  leave();
  didClickButtonAtIndex(index);
  return true;
}

bool DialogView::clickButtonWithTitle(const std::string& title) {
  // When titles repeat, the first match is clicked.
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  if (it == buttons_.end()) return false;
  return clickButtonAtIndex(static_cast<int>(it - buttons_.begin()));
}

// Ignores both arguments and takes the dialog down without calling didClickButtonAtIndex.
void DialogView::dismissWithClickedButtonIndex(int, bool) {
  if (visible_) leave();
}

// Returns a copy, earliest presented first, which also keeps those dialogs alive while the caller
// holds it.
std::vector<std::shared_ptr<DialogView>> DialogView::visibleDialogs() { return shown(); }

void DialogView::dismissAllForTesting() {
  // leave() erases from the shared list, so the loop needs its own copy, which also keeps each
  // dialog alive during its call.
  auto all = shown();
  for (auto& d : all) d->leave();
  shown().clear();
}

}  // namespace plat::ui
