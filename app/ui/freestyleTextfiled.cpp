/*
 * Puts a transparent text view for typing over a disabled text field that shows the placeholder.
 * resetView builds both from the stored settings, so the setters have to run before it. Typing
 * then arrives by two ways: the delegate call before a change catches the return key and sends,
 * and the notification after a change drives textfild, which updates the placeholder and limits
 * the length. observing_ pairs the observer's registration with its removal.
 */
#include "app/ui/freestyleTextfiled.h"

#include "app/core/ToolObject.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/TextLimit.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace freestyletext {
constexpr double kFontSize = 15;
constexpr const char* kCaretColor = "#F2AD2E";
constexpr const char* kNewline = "\n";
}  // namespace freestyletext

freestyleTextfiled::freestyleTextfiled(const Rect& frame) : View(frame) {}

freestyleTextfiled::~freestyleTextfiled() { removenotific(); }

void freestyleTextfiled::resetView() {
  setBackgroundColor(Color::clearColor());
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(freestyletext::kFontSize);
  if (strplaceholder_ && !strplaceholder_->empty()) {
    textplaceholer_ = plat::ui::make<plat::ui::TextField>(Rect(5, 5, w - 10, h - 10));
    textplaceholer_->setTextColor(placcolor_);
    textplaceholer_->setText(*strplaceholder_);
    textplaceholer_->setFont(font);
    textplaceholer_->setUserInteractionEnabled(false);
    addSubview(textplaceholer_);
    std::weak_ptr<freestyleTextfiled> self =
        std::static_pointer_cast<freestyleTextfiled>(shared());
    // `this` serves as the key for removenotific, while the callback itself holds the view weakly.
    // textfild reads its own text view rather than the notification, so a notice about another
    // input changes nothing wrongly.
    plat::NotificationCenter::defaultCenter().addObserver(
        this, plat::ui::kTextViewTextDidChangeNotification, [self](const plat::Notification&) {
          if (auto view = self.lock()) view->textfild();
        });
    observing_ = true;
  }
  textfiled_ = plat::ui::make<plat::ui::TextView>(Rect(5, 0, w - 10, h));
  textfiled_->setTextColor(thetextcolor_);
  textfiled_->setReturnKeyType(plat::ui::ReturnKeyType::Send);
  textfiled_->setScrollEnabled(true);
  // A colour that cannot be read leaves the caret in its default tint.
  if (auto caret = ToolObject::colorWithHexString(freestyletext::kCaretColor)) {
    textfiled_->setTintColor(*caret);
  }
  textfiled_->setFont(font);
  // The text view is added after the placeholder and lies above it, so it must be clear for the
  // placeholder to show through.
  textfiled_->setBackgroundColor(Color::clearColor());
  textfiled_->setDelegate(std::static_pointer_cast<freestyleTextfiled>(shared()));
  textfiled_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleHeight);
  addSubview(textfiled_);
}

void freestyleTextfiled::textfild() {
  if (!textfiled_) return;
  const std::string& text = textfiled_->text();
  if (textplaceholer_) textplaceholer_->setHidden(!text.empty());
  // Marked text is still being composed by an input method, and replacing it would break the
  // composition. The placeholder is handled before this test, so it disappears from the first
  // composed character.
  if (textfiled_->markedTextRange()) return;
  // Counted in UTF-16 units: 1999 letters and an emoji of two units make 2001, and the cut drops
  // the emoji whole.
  if (plat::text::utf16Length(text) <= kTextLimit) return;
  textfiled_->setText(plat::text::cutToComposedLength(text, kTextLimit));
}

void freestyleTextfiled::removenotific() {
  if (!observing_) return;
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
}

// Only a change that is exactly one newline counts as the return key; pasted text that merely
// contains newlines goes in. Returning false keeps the newline out of the text.
bool freestyleTextfiled::textViewShouldChangeTextInRange(plat::ui::TextView&, plat::text::Range,
                                                         const std::string& replacement) {
  if (replacement != freestyletext::kNewline) return true;
  send();
  return false;
}

void freestyleTextfiled::send() {
  textfiled_->resignFirstResponder();
  // A copy, taken before the input is emptied below. The input is emptied even when the delegate
  // is gone, and an empty text is handed over too.
  const std::string text = textfiled_->text();
  if (auto d = delegate_.lock()) d->sendtext(text);
  textfiled_->setText("");
  // Shown directly, without relying on a change notification for text set by code.
  if (textplaceholer_) textplaceholer_->setHidden(false);
}
