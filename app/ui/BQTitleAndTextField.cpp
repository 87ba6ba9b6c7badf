/*
 * Builds the title row and holds its field to the length limit in two places. The delegate method
 * judges an edit before it happens and refuses an insertion that would not fit. Text still being
 * composed passes there, and textDidChange cuts it once the composition is over. Both read
 * maxLength_ at that moment, so a changed limit applies from the next edit.
 */
#include "app/ui/BQTitleAndTextField.h"

#include <algorithm>

#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/TextLimit.h"
#include "platform/ui/Label.h"

namespace titlefield {
constexpr double kTitleX = 15;
constexpr double kTitleWidth = 75;
constexpr double kFieldGap = 5;
constexpr double kFontSize = 15;
constexpr const char* kReturn = "\n";
plat::ui::Color textGrey() { return plat::ui::Color::fromBytes(90, 90, 90); }
}  // namespace titlefield

BQTitleAndTextField::BQTitleAndTextField(const plat::ui::Rect& frame) : View(frame) {}

BQTitleAndTextField::~BQTitleAndTextField() { plat::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<BQTitleAndTextField> BQTitleAndTextField::create(const plat::ui::Rect& frame, const std::string& title,
                                                                 const std::string& placeholder) {
  namespace tf = titlefield;
  // The row must already be held by a shared pointer here, because it is handed to the field as
  // its delegate; the constructor could not do that.
  auto row = plat::ui::make<BQTitleAndTextField>(frame);
  row->setBackgroundColor(plat::ui::Color::whiteColor());
  const double h = frame.height();
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(tf::kFontSize);
  row->titleLabel_ = plat::ui::make<plat::ui::Label>(plat::ui::Rect(tf::kTitleX, 0, tf::kTitleWidth, h));
  row->titleLabel_->setFont(font);
  row->titleLabel_->setTextColor(tf::textGrey());
  row->titleLabel_->setText(title);
  row->addSubview(row->titleLabel_);
  // The field takes the rest of the row: it starts at 15 + 75 + 5 = 95, so a row 320 wide leaves
  // it 225.
  const double x = tf::kTitleX + tf::kTitleWidth + tf::kFieldGap;
  row->textField_ = plat::ui::make<plat::ui::TextField>(plat::ui::Rect(x, 0, frame.width() - x, h));
  row->textField_->setFont(font);
  row->textField_->setTextColor(tf::textGrey());
  row->textField_->setPlaceholder(placeholder);
  row->textField_->setDelegate(std::static_pointer_cast<plat::ui::TextFieldDelegate>(row));
  row->addSubview(row->textField_);
  // A bare pointer, so that the callback does not keep the row alive; the destructor removes the
  // observer.
  BQTitleAndTextField* self = row.get();
  plat::NotificationCenter::defaultCenter().addObserver(
      self, plat::ui::kTextFieldTextDidChangeNotification, [self](const plat::Notification&) { self->textDidChange(); },
      plat::NotificationObject(row->textField_));
  return row;
}

bool BQTitleAndTextField::textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range range,
                                                                 const std::string& replacement) {
  (void)range;
  if (replacement == titlefield::kReturn) {
    field.resignFirstResponder();
    return false;
  }
  // Deletions pass even when the text is over the limit, or it could not be shortened after
  // maxLength is lowered.
  if (replacement.empty()) return true;
  // No limit holds while an input method composes; the commit is cut.
  if (field.markedTextRange()) return true;
  // The replaced range is not taken off: a selection is not a way past the
  // limit.
  return plat::text::utf16Length(field.text()) + plat::text::utf16Length(replacement) <=
         static_cast<size_t>(std::max(maxLength_, 0));
}

bool BQTitleAndTextField::textFieldShouldReturn(plat::ui::TextField& field) {
  field.resignFirstResponder();
  return false;
}

void BQTitleAndTextField::textDidChange() {
  if (!textField_ || textField_->markedTextRange()) return;
  // A negative maxLength counts as 0; cast directly it would become a huge limit.
  const size_t limit = static_cast<size_t>(std::max(maxLength_, 0));
  const std::string& text = textField_->text();
  if (plat::text::utf16Length(text) > limit) textField_->setText(plat::text::cutToComposedLength(text, limit));
}
