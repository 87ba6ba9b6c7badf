/*
 * Shows and edits text of many lines in a scrolling view whose content size follows the laid-out
 * text. The string lives in editing_; when styled text is set, attributed_ holds the same string
 * with its attributes, and textChanged() brings it into line after an edit. updateContentSize()
 * caches the fit in fitted_ together with its text width, so resizing and size queries can skip a
 * layout. Measuring, drawing and drawnTextRect() share textViewLayoutOptions(), which keeps their
 * line breaks equal.
 */
#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextLayout.h"

namespace plat::ui {

const char* const kTextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
const char* const kTextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";
const char* const kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";

// No text is measured here, so fitted_ is filled by the first updateContentSize().
TextView::TextView(const Rect& frame) : ScrollView(frame) { setContentSize(bounds().size); }

void TextView::post(const char* name) {
  NotificationCenter::defaultCenter().postNotificationName(
      name, NotificationObject(std::static_pointer_cast<TextView>(shared())));
}

AttributedString TextView::shownText() const {
  // Attributed text wins: the view's own font, colour and alignment are not applied over it.
  if (attributed_) return *attributed_;
  return AttributedString(editing_.text(), plainAttributes());
}

TextAttributes TextView::plainAttributes() const {
  TextAttributes a;
  a.font = font_;
  a.foregroundColor = color_;
  ParagraphStyle style;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::WordWrapping;
  a.paragraphStyle = style;
  return a;
}

void TextView::setText(const std::string& text) {
  editing_.setText(text);
  // Dropped before the size is updated, since shownText() would otherwise still measure the old
  // attributed text.
  attributed_.reset();
  updateContentSize();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Keeps editing_ on the same string, as drawing and measuring test it for emptiness. Passing
  // nullopt empties the view.
  editing_.setText(attributed_ ? attributed_->string() : std::string());
  updateContentSize();
}

void TextView::setFont(const Font& f) {
  font_ = f;
  updateContentSize();
}
void TextView::setTextColor(const Color& c) {
  // Colour does not affect the size, so a redraw is enough and the cached fit stays valid. The
  // same goes for alignment, which shifts lines sideways but leaves their heights.
  color_ = c;
  setNeedsDisplay();
}
void TextView::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}
void TextView::setEditable(bool on) {
  editable_ = on;
  if (!on && isFirstResponder()) resignFirstResponder();
}
void TextView::setTextContainerInset(const EdgeInsets& i) {
  inset_ = i;
  updateContentSize();
}
void TextView::setLineFragmentPadding(double p) {
  padding_ = p;
  updateContentSize();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  delegate_ = d;
  // One object serves as delegate of both the text view and the scroll view beneath it; locking an
  // expired pointer simply yields an empty one.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setSelectedRange(text::Range r) {
  editing_.setSelectedRange(r);
  if (auto* d = textViewDelegate()) d->textViewDidChangeSelection(*this);
}

Rect TextView::textRectForBounds(const Rect& b) const {
  // The origin of the bounds is dropped, so the text's place does not depend on it. With a width
  // of 320, side insets of 8 and a padding of 5, the text starts at x 13 and is 294 wide.
  const Rect inner = insetRect(Rect(Point{}, b.size), inset_);
  return Rect(inner.x() + padding_, inner.y(), std::max(0.0, inner.width() - 2 * padding_), inner.height());
}

namespace {
// How a text view lays its text out in a text rectangle of this width:
// measured and drawn alike.
TextLayoutOptions textViewLayoutOptions(const Font& font, double width) {
  TextLayoutOptions options;
  // This font serves runs that carry none. Alignment and line breaking are not set here: they
  // reach the layout through the paragraph style of the text's first character.
  options.font = font;
  // A view too narrow for its insets has a text width of 0; its text is then laid out without
  // wrapping.
  options.width = width > 0 ? width : kUnboundedWidth;
  return options;
}
}  // namespace

double TextView::contentHeightForText() const { return fitText(textRectForBounds(bounds()).width()).height; }

TextView::Fitted TextView::fitText(double width) const {
  Fitted fitted;
  fitted.width = width;
  if (editing_.text().empty()) {
    // An empty view is still one line high, so it has room for typing. The sum is rounded up once:
    // a line of 19.1 with insets of 8 and 8 gives 35.1, so 36.
    fitted.height = std::ceil(font_.lineHeight() + inset_.top + inset_.bottom);
    return fitted;
  }
  const TextLayoutResult layout = layoutText(shownText(), textViewLayoutOptions(font_, width));
  fitted.height = std::ceil(layout.size.height + inset_.top + inset_.bottom);
  fitted.lines = layout.lines.size();
  return fitted;
}

void TextView::updateContentSize() {
  // Every change of the text, its font or the insets comes through here,
  // so the fit stays right for this width until the next one.
  fitted_ = fitText(textRectForBounds(bounds()).width());
  // Negative insets could bring the height below zero, hence the max().
  setContentSize({bounds().width(), std::max(fitted_->height, 0.0)});
  setNeedsDisplay();
}

// Going from 320 by 200 to 320 by 400 keeps the fit, while a new width of 300 measures again. The
// content size is compared as well, so one set from elsewhere is put right. Comparing the widths
// exactly works because both come from the same calculation.
void TextView::boundsSizeDidChange(Size oldSize) {
  (void)oldSize;
  // The text's height depends only on the width it is laid out in: a view
  // that only grew or shrank in height keeps its content size.
  if (fitted_ && fitted_->width == textRectForBounds(bounds()).width() &&
      contentSize() == Size{bounds().width(), std::max(fitted_->height, 0.0)}) {
    setNeedsDisplay();
    return;
  }
  updateContentSize();
}

Size TextView::sizeThatFits(Size size) const {
  // A width of zero or less means the view's current one. The proposed height plays no part: the
  // answer is the full height of the text, even beyond it.
  const double width = size.width > 0 ? size.width : bounds().width();
  const double textWidth = TextView::textRectForBounds(Rect(0, 0, width, 0)).width();
  if (fitted_ && fitted_->width == textWidth) return {width, fitted_->height};
  return {width, fitText(textWidth).height};
}

size_t TextView::laidOutLineCount() const {
  const double width = textRectForBounds(bounds()).width();
  if (fitted_ && fitted_->width == width) return fitted_->lines;
  return fitText(width).lines;
}

bool TextView::canBecomeFirstResponder() const { return editable_; }

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Keeps the view alive through the delegate and observer calls, any of which might release it.
  auto keep = shared();
  if (auto* d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  Keyboard::shared().inputDidBegin(accessory_);
  if (auto* d = textViewDelegate()) d->textViewDidBeginEditing(*this);
  post(kTextViewTextDidBeginEditingNotification);
  return true;
}

bool TextView::canResignFirstResponder() const {
  auto* d = textViewDelegate();
  return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didResignFirstResponder() {
  auto keep = shared();
  // Settles the composition on editing_ directly, so ending the session does not run
  // textChanged(); the delegate below reads the committed text.
  editing_.unmarkText();
  Keyboard::shared().inputDidEnd();
  if (auto* d = textViewDelegate()) d->textViewDidEndEditing(*this);
  post(kTextViewTextDidEndEditingNotification);
}

void TextView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (editable_) {
    becomeFirstResponder();
    return;
  }
  ScrollView::touchesEnded(touches, event);
}

TextEditingState::Allow TextView::allow() {
  return [this](text::Range range, const std::string& replacement) {
    auto* d = textViewDelegate();
    const bool allowed = !d || d->textViewShouldChangeTextInRange(*this, range, replacement);
    // Besides answering, the callback records the accepted edit for textChanged(). The range
    // refers to the text before the edit, which is what attributed_ still holds at that point.
    if (allowed) pendingEdit_.emplace(range, replacement);
    return allowed;
  };
}

void TextView::textChanged() {
  auto keep = shared();
  if (attributed_) {
    // The edit replaces its range and takes the attributes around it; the
    // rest of the text (attachments included) keeps its own.
    // Typing into an empty attributed text takes the view's own look.
    if (pendingEdit_ && attributed_->length() == 0) {
      attributed_ = AttributedString(editing_.text(), plainAttributes());
    } else if (pendingEdit_) {
      // For "abcd" with "bc" replaced by "X", editing_ already reads "aXd"; the same replacement
      // is made here in the styled copy, so "a" and "d" keep their attributes.
      attributed_->replaceCharacters(pendingEdit_->first, pendingEdit_->second);
    }
    // If the two strings still differ, editing_ wins: the styled text is rebuilt from it, all in
    // the attributes of the old first character. This restores the rule that both hold the same
    // string.
    if (attributed_->string() != editing_.text()) {
      const TextAttributes a = attributed_->length() ? attributed_->attributesAtIndex(0) : TextAttributes();
      attributed_ = AttributedString(editing_.text(), a);
    }
  }
  // The edit is used up here, before the callbacks, so that it cannot be applied to a later
  // change.
  pendingEdit_.reset();
  // Runs ahead of the delegate calls, so they see the content size of the new text.
  updateContentSize();
  // Every edit moves the caret: the selection's news come before the text's.
  if (auto* d = textViewDelegate()) d->textViewDidChangeSelection(*this);
  // The delegate is looked up again, since the previous call may have replaced it.
  if (auto* d = textViewDelegate()) d->textViewDidChange(*this);
  post(kTextViewTextDidChangeNotification);
}

void TextView::insertText(const std::string& text) {
  // An edit may have been allowed earlier without reaching textChanged(); clearing the record
  // first keeps it from being applied to this one. A newline gets no special handling here, unlike
  // in a text field.
  pendingEdit_.reset();
  if (editable_ && editing_.typeText(text, allow())) textChanged();
}

bool TextView::canPerformAction(const std::string& action, const Responder* sender) const {
  // Paste is offered only when the view is editable and the pasteboard holds a string.
  if (action == kTextViewPasteAction) return editable_ && Pasteboard::generalPasteboard().string().has_value();
  return ScrollView::canPerformAction(action, sender);
}

bool TextView::performAction(const std::string& action, Responder* sender) {
  if (action != kTextViewPasteAction) return ScrollView::performAction(action, sender);
  // Counts as handled even when nothing is inserted.
  paste();
  return true;
}

void TextView::paste() {
  const std::optional<std::string> pasted = Pasteboard::generalPasteboard().string();
  // Pasting goes through insertText(), so the delegate is asked as for typing. An empty string is
  // skipped and never becomes an edit.
  if (pasted && !pasted->empty()) insertText(*pasted);
}

void TextView::deleteBackward() {
  pendingEdit_.reset();
  if (editable_ && editing_.typeBackspace(allow())) textChanged();
}

void TextView::setMarkedText(const std::string& text, text::Range selectedRange) {
  pendingEdit_.reset();
  if (editable_ && editing_.typeMarkedText(text, selectedRange, allow())) textChanged();
}

void TextView::unmarkText() {
  pendingEdit_.reset();
  // Unlike the other input methods, this one does not test editable_, so a composition can be
  // committed even after editing was turned off.
  if (editing_.commitMarkedText()) textChanged();
}

Rect TextView::drawnTextRect() const {
  if (editing_.text().empty()) return Rect();
  const Rect box = textRectForBounds(bounds());
  const TextLayoutResult layout = layoutText(shownText(), textViewLayoutOptions(font_, box.width()));
  Rect drawn;
  for (const LaidOutLine& line : layout.lines) {
    const Rect r(box.x() + line.x, box.y() + line.top, line.width, line.height);
    if (r.width() <= 0 || r.height() <= 0) continue;
    // The first visible line starts the union; joining it to the empty rectangle could stretch the
    // result to the origin. Lines at (13, 8) and (13, 28), 100 and 60 wide and 20 high, give (13,
    // 8) with size 100 by 40.
    drawn = drawn.isEmpty() ? r : drawn.unionWith(r);
  }
  return drawn;
}

void TextView::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  if (editing_.text().empty()) return;
  const Rect box = textRectForBounds(bounds());
  // The whole text is laid out and drawn, whatever part was asked for, from the top left corner of
  // the text rectangle.
  ctx.drawTextLayout(layoutText(shownText(), textViewLayoutOptions(font_, box.width())), box.origin);
}

std::string TextView::dumpDetails() const {
  std::string out = "text=" + quotedForDump(editing_.text());
  if (!editable_) out += " read-only";
  if (isEditing()) out += " editing";
  if (editing_.hasMarkedText()) out += " marked=" + quotedForDump(editing_.markedText());
  return out;
}

}  // namespace plat::ui
