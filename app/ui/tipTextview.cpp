/*
 * Joins the words into one attributed string with a border round each word and shows it in a text
 * view built anew on each reload. The setters only store their values; nothing changes on screen
 * until reloadtextview or textviewsizetofit runs. Both need the view to be held by a shared_ptr,
 * because it becomes the new text view's delegate.
 */
#include "app/ui/tipTextview.h"

#include "platform/ui/AttributedString.h"

namespace tiptext {
// Three no-break spaces before a word, three spaces after it.
constexpr const char* kLead = "\xC2\xA0\xC2\xA0\xC2\xA0";
// Ordinary spaces give the line a place to break between words, while the no-break spaces of kLead
// stay with the word they precede.
constexpr const char* kTrail = "   ";
constexpr double kLineSpacing = 10;
constexpr double kBorderWidth = 1;
constexpr double kBorderRadius = 100;
// Negative insets push the border outwards, into the room that the spaces around the word provide.
const plat::ui::EdgeInsets kBorderInsets{-2, -5.5, -2, -8};
const plat::ui::EdgeInsets kContainerInsets{20, 10, 10, 10};
}  // namespace tiptext

tipTextview::tipTextview(const plat::ui::Rect& frame) : View(frame) {
  thetextView_ = plat::ui::make<plat::ui::TextView>(bounds());
  addSubview(thetextView_);
}

tipTextview::tipTextview(const plat::ui::Rect& frame, const std::vector<std::string>& textarray)
    : tipTextview(frame) {
  (void)textarray;
}

// Returns exactly one colour per word, which lets reloadtextview index it without a check. A
// colour list of another length is ignored as a whole: three words with two colours get the text
// colour three times, or black if none is set.
std::vector<plat::ui::Color> tipTextview::borderColors() const {
  const plat::ui::Color fallback = textcolor_.value_or(plat::ui::Color::blackColor());
  if (colorarray_ && colorarray_->size() == textarray_.size()) return *colorarray_;
  return std::vector<plat::ui::Color>(textarray_.size(), fallback);
}

void tipTextview::reloadtextview() {
  namespace tt = tiptext;
  const std::vector<plat::ui::Color> borders = borderColors();
  plat::ui::AttributedString joined;
  for (size_t i = 0; i < textarray_.size(); ++i) {
    plat::ui::TextAttributes plain;
    plain.font = font_;
    if (textcolor_) plain.foregroundColor = *textcolor_;
    plat::ui::AttributedString piece(tt::kLead + textarray_[i] + tt::kTrail, plain);
    plat::ui::TextAttributes bubble;
    plat::ui::TextBorder border;
    border.strokeWidth = tt::kBorderWidth;
    border.strokeColor = borders[i];
    border.fillColor = plat::ui::Color::clearColor();
    border.cornerRadius = tt::kBorderRadius;
    border.insets = tt::kBorderInsets;
    bubble.border = border;
    // The range is a start and a length in UTF-16 units, not bytes: kLead has six bytes but three
    // units, so "abc" gets {3, 3}. The spaces stay outside the border.
    piece.addAttributes(bubble, {plat::text::utf16Length(tt::kLead), plat::text::utf16Length(textarray_[i])});
    joined.append(piece);
  }
  plat::ui::ParagraphStyle style;
  style.lineSpacing = tt::kLineSpacing;
  style.lineBreakMode = plat::ui::LineBreakMode::WordWrapping;
  plat::ui::TextAttributes paragraph;
  paragraph.paragraphStyle = style;
  // Applied once after joining, so that the line spacing covers every word; with no words the
  // range is empty.
  joined.addAttributes(paragraph, {0, joined.length()});

  // Takes over the old view's frame, so this has to happen before the old view is dropped below.
  auto fresh = plat::ui::make<plat::ui::TextView>(thetextView_ ? thetextView_->frame() : bounds());
  fresh->setUserInteractionEnabled(false);
  fresh->setTextContainerInset(tt::kContainerInsets);
  fresh->setAllowsEditingTextAttributes(true);
  fresh->setDelegate(std::static_pointer_cast<plat::ui::TextViewDelegate>(
      std::static_pointer_cast<tipTextview>(shared())));
  if (thetextView_) fresh->setScrollIndicatorInsets(thetextView_->contentInset());
  fresh->setAttributedText(joined);
  fresh->setSelectedRange({joined.length(), 0});
  if (thetextView_) thetextView_->removeFromSuperview();
  thetextView_ = fresh;
  addSubview(thetextView_);
}

// Reloads first, so the height is measured on the current words. The view's origin and width stay;
// only its height follows the content.
void tipTextview::textviewsizetofit() {
  reloadtextview();
  thetextView_->sizeToFit();
  plat::ui::Rect f = frame();
  f.size.height = thetextView_->contentSize().height;
  setFrame(f);
}
