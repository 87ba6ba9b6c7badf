/*
 * Gives the withdrawal screens their common texts, rows and notes, placed by plain frames. Widths
 * are read from the parent once, so the parent needs its final width before rows or notes are
 * added.
 */
#include "app/money/WithdrawScreenKit.h"

#include "app/core/LangUtil.h"
#include "app/ui/BQTitleAndTextField.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace withdrawkit {

std::string quilm(const char* key) { return LangUtil::langForKey(key, "quilm"); }
std::string tobrek(const char* key) { return LangUtil::langForKey(key, "tobrek"); }
std::string varsk(const char* key) { return LangUtil::langForKey(key, "varsk"); }

std::shared_ptr<BQTitleAndTextField> addRow(plat::ui::View& parent, double top, const std::string& title,
                                            const std::string& placeholder) {
  auto row = BQTitleAndTextField::create(plat::ui::Rect(0, top, parent.bounds().width(), kRowHeight), title,
                                         placeholder);
  parent.addSubview(row);
  return row;
}

std::shared_ptr<plat::ui::Label> addNote(plat::ui::View& parent, double rowTop, const std::string& text) {
  auto note = plat::ui::make<plat::ui::Label>();
  // Font and text must be set before sizeToFit, whose height places the note.
  note->setFont(plat::ui::Font::systemFontOfSize(kNoteFont));
  note->setTextColor(plat::ui::Color::fromBytes(90, 90, 90));
  note->setText(text);
  note->sizeToFit();
  const double h = note->frame().height();
  // With rowTop 38 and a height of 15 the note starts at 21 and ends at 36.
  note->setFrame(plat::ui::Rect(kSide, rowTop - 2 - h, parent.bounds().width() - 2 * kSide, h));
  parent.addSubview(note);
  return note;
}

std::string trimIn(plat::ui::TextField& field) {
  const std::string trimmed = plat::text::trimWhitespace(field.text());
  field.setText(trimmed);
  return trimmed;
}

// Blanks count as text here, so run trimIn first where they should not. A row without a field is
// not filled.
bool filled(const BQTitleAndTextField& row) { return row.textField() && !row.textField()->text().empty(); }

// Leaves the button's enabled state as it is.
void setTakesTouches(plat::ui::Button& button, bool on) { button.setUserInteractionEnabled(on); }

}  // namespace withdrawkit
