/*
 * Runs a one-line text field: it holds the text in editing_, turns a tap into an editing session
 * and draws the result. Keyboard input goes to editing_ with the allow() callback, which puts a
 * proposed edit to the delegate; an accepted edit ends in textChanged(), while setText() skips
 * both. Beginning and ending a session can change which side views shows() admits, so both ask for
 * layout, where those views are attached or detached. The rectangle methods keep the text clear of
 * the side views.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

namespace plat::ui {

// A const pointer at namespace scope has internal linkage by default; the extern declarations in
// TextField.h, included above, are what let other files link to these.
const char* const kTextFieldTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
const char* const kTextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";
const char* const kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";

namespace {
// Placeholders show in a light grey.
const Color kPlaceholderColor = Color::white(0.7);
const char* const kSecureDot = "\xE2\x80\xA2";
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
  // With no border and no background image only the text is drawn, so what lies behind the field
  // must show through.
  setOpaque(false);
}

void TextField::setText(const std::string& text) {
  editing_.setText(text);
  setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& p) {
  placeholder_ = p;
  setNeedsDisplay();
}
void TextField::setFont(const Font& f) {
  font_ = f;
  setNeedsDisplay();
}
void TextField::setTextColor(const Color& c) {
  color_ = c;
  setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // Only the old view is detached here. The new one gets its superview and frame in
  // layoutSubviews(), and only if its mode shows it.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  setNeedsLayout();
}

void TextField::post(const char* name) {
  NotificationCenter::defaultCenter().postNotificationName(
      name, NotificationObject(std::static_pointer_cast<TextField>(shared())));
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

// The delegate is asked before the base class takes the responder status, so a refusal leaves the
// field as it was. Returning early when already first responder keeps a second tap from announcing
// the session again.
bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Holds a reference so that the field outlives the callbacks below, even if one of them drops
  // its last other owner.
  auto keep = shared();
  if (auto* d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  // Clearing goes straight to editing_, so no change is asked for or announced, and the delegate
  // already finds the text empty in textFieldDidBeginEditing().
  if (clearsOnBegin_) editing_.setText("");
  Keyboard::shared().inputDidBegin(accessory_, inputView_);
  if (auto* d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidBegin);
  post(kTextFieldTextDidBeginEditingNotification);
  setNeedsLayout();
  return true;
}

bool TextField::canResignFirstResponder() const {
  auto* d = delegate();
  // The delegate's methods take a mutable field, hence the const_cast in a const query. Without a
  // delegate the field may always resign.
  return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didResignFirstResponder() {
  auto keep = shared();
  // Leaving the field commits what the input method composed.
  editing_.unmarkText();
  // By now the composition is settled on editing_ itself, without textChanged(), so the delegate
  // and observers told below read the final text.
  Keyboard::shared().inputDidEnd();
  if (auto* d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidEnd);
  post(kTextFieldTextDidEndEditingNotification);
  setNeedsLayout();
}

void TextField::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  // Read before the base call, so the test below does not depend on what that call does to the
  // tracking state.
  const bool wasTracking = isTracking();
  Control::touchesEnded(touches, event);
  // A tap in the field starts editing.
  if (wasTracking && isEnabled()) becomeFirstResponder();
}

TextEditingState::Allow TextField::allow() {
  // The callback captures a bare this, so it must not be kept beyond the field's life. It looks
  // the delegate up at each question, and without one the edit is allowed.
  return [this](text::Range range, const std::string& replacement) {
    auto* d = delegate();
    return !d || d->textFieldShouldChangeCharactersInRange(*this, range, replacement);
  };
}

void TextField::textChanged() {
  auto keep = shared();
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventEditingChanged);
  post(kTextFieldTextDidChangeNotification);
}

void TextField::insertText(const std::string& text) {
  auto keep = shared();
  // Only a string that is exactly one newline counts as the return key; "a\n" goes on to
  // typeText().
  if (text == "\n") {
    if (auto* d = delegate()) d->textFieldShouldReturn(*this);
    sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    return;
  }
  if (editing_.typeText(text, allow())) textChanged();
}

void TextField::deleteBackward() {
  if (editing_.typeBackspace(allow())) textChanged();
}

void TextField::setMarkedText(const std::string& text, text::Range selectedRange) {
  if (editing_.typeMarkedText(text, selectedRange, allow())) textChanged();
}

void TextField::unmarkText() {
  if (editing_.commitMarkedText()) textChanged();
}

void TextField::clear() {
  if (auto* d = delegate(); d && !d->textFieldShouldClear(*this)) return;
  // The whole text goes under the one textFieldShouldClear question; allow() is not consulted. The
  // change is announced even if the text was already empty.
  editing_.setText("");
  textChanged();
}

bool TextField::shows(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
  }
  return false;
}

Rect TextField::borderRectForBounds(const Rect& bounds) const { return bounds; }

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  if (!leftView_) return Rect();
  const Size s = leftView_->frame().size;
  // The view keeps its own size and is centred vertically: 20 high in bounds 40 high, it starts 10
  // below the top. A taller view sticks out equally above and below.
  return Rect(bounds.x(), bounds.y() + (bounds.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
  if (!rightView_) return Rect();
  const Size s = rightView_->frame().size;
  return Rect(bounds.maxX() - s.width, bounds.y() + (bounds.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  Rect r = bounds;
  if (border_ == TextBorderStyle::RoundedRect || border_ == TextBorderStyle::Bezel || border_ == TextBorderStyle::Line) {
    r = r.insetBy(7, 0);
  }
  // For bounds 200 wide with a border, the insets leave x 7 and width 186. A shown left view 30
  // wide moves x to 30 and, with the right edge kept at 193, leaves 163. A right view 20 wide
  // starts at 180, so the width becomes 150.
  if (leftView_ && shows(leftMode_)) {
    const double right = r.maxX();
    r.origin.x = std::max(r.origin.x, leftViewRectForBounds(bounds).maxX());
    r.size.width = right - r.origin.x;
  }
  if (rightView_ && shows(rightMode_)) r.size.width = std::min(r.size.width, rightViewRectForBounds(bounds).x() - r.x());
  // Side views wider than the field would otherwise give a negative width.
  r.size.width = std::max(0.0, r.size.width);
  return r;
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
Rect TextField::editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

Size TextField::sizeThatFits(Size size) const {
  (void)size;
  // Both branches are const strings that live in the field, so the reference binds without a copy.
  // The rounding below goes up, so 10.2 becomes 11.
  const std::string& shown = text().empty() ? placeholder_ : text();
  return {std::ceil(font_.widthOfText(shown)), std::ceil(font_.lineHeight())};
}

void TextField::layoutSubviews() {
  if (leftView_) {
    if (shows(leftMode_)) {
      // The superview check avoids adding the view again at each layout, and in the other branch
      // it leaves alone a view that has since moved to another parent.
      if (leftView_->superview() != this) addSubview(leftView_);
      leftView_->setFrame(leftViewRectForBounds(bounds()));
    } else if (leftView_->superview() == this) {
      leftView_->removeFromSuperview();
    }
  }
  if (rightView_) {
    if (shows(rightMode_)) {
      if (rightView_->superview() != this) addSubview(rightView_);
      rightView_->setFrame(rightViewRectForBounds(bounds()));
    } else if (rightView_->superview() == this) {
      rightView_->removeFromSuperview();
    }
  }
}

void TextField::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  if (background_) ctx.drawImage(*background_, borderRectForBounds(bounds()));
  if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
    ctx.setStrokeColor(Color::blackColor());
    ctx.setLineWidth(1);
    ctx.strokeRect(bounds().insetBy(0.5, 0.5));
  } else if (border_ == TextBorderStyle::RoundedRect) {
    BezierPath path = BezierPath::pathWithRoundedRect(bounds().insetBy(0.5, 0.5), 5);
    ctx.fill(path, Color::whiteColor());
    ctx.stroke(path, Color::white(0.8));
  }
  std::string shown = text();
  Color color = color_;
  Rect box = isEditing() ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
  // The empty case is tested first, so a placeholder is drawn readable even in a secure field.
  if (shown.empty()) {
    shown = placeholder_;
    color = kPlaceholderColor;
    box = placeholderRectForBounds(bounds());
  } else if (traits_.secureTextEntry) {
    std::string dots;
    for (size_t i = 0, n = editing_.length(); i < n; ++i) dots += kSecureDot;
    shown = dots;
  }
  if (shown.empty()) return;
  TextAttributes attrs;
  attrs.font = font_;
  attrs.foregroundColor = color;
  ParagraphStyle style;
  style.alignment = alignment_;
  attrs.paragraphStyle = style;
  const double y = box.y() + (box.height() - font_.lineHeight()) / 2;
  // Saving and restoring the state confines the clip to this text, so later drawing in the same
  // context is not cut.
  ctx.saveState();
  ctx.clipToRect(box);
  ctx.drawText(shown, Rect(box.x(), y, box.width(), font_.lineHeight()), attrs);
  ctx.restoreState();
}

std::string TextField::dumpDetails() const {
  std::string out = "text=" + quotedForDump(traits_.secureTextEntry ? std::string(editing_.length(), '*') : text());
  if (!placeholder_.empty()) out += " placeholder=" + quotedForDump(placeholder_);
  if (isEditing()) out += " editing";
  if (editing_.hasMarkedText()) out += " marked=" + quotedForDump(editing_.markedText());
  if (!isEnabled()) out += " disabled";
  return out;
}

}  // namespace plat::ui
