/*
 * Turns optional titles into a sheet-layout dialog and hands the picked index to a weakly held
 * delegate. Presenting and the list of visible dialogs come from DialogView, which reports a pick
 * through the click override.
 */
#include "platform/ui/ActionSheet.h"

namespace plat::ui {

ActionSheet::ActionSheet() : DialogView(DialogLayout::Sheet) {}

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
  auto sheet = std::make_shared<ActionSheet>();
  sheet->setTitle(title);
  sheet->delegate_ = std::move(delegate);
  if (destructiveButtonTitle) {
    // The count before the add is the new button's index. With a destructive title, two others and
    // a cancel title, destructive_ is 0 and cancel_ is 3; an absent title leaves its index at -1.
    sheet->destructive_ = sheet->numberOfButtons();
    sheet->addButton(*destructiveButtonTitle, false, true);
  }
  for (auto& other : otherButtonTitles) sheet->addButton(other);
  if (cancelButtonTitle) {
    sheet->cancel_ = sheet->numberOfButtons();
    sheet->addButton(*cancelButtonTitle, true);
  }
  return sheet;
}

void ActionSheet::showInView(View*) { present(); }

void ActionSheet::didClickButtonAtIndex(int index) {
  if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
  std::vector<std::shared_ptr<ActionSheet>> sheets;
  for (auto& d : DialogView::visibleDialogs()) {
    if (auto s = std::dynamic_pointer_cast<ActionSheet>(d)) sheets.push_back(s);
  }
  return sheets;
}

}  // namespace plat::ui
