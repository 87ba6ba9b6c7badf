/*
 * Sets up the two cell bases: one loaded from an interface file, the other widened in its
 * constructor to the main screen, whatever width it started with.
 */
#include "app/ui/BaseCell.h"

#include "app/ui/BaseLabel.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kBaseCellFile = "BaseCell";
}

std::shared_ptr<BaseCell> BaseCell::create() {
  auto cell = plat::ui::InterfaceFiles::shared().load<BaseCell>(kBaseCellFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

BaseTableViewCell::BaseTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  plat::ui::Rect frame = this->frame();
  frame.size.width = plat::ui::Screen::mainScreen().bounds().size.width;
  setFrame(frame);
}

std::shared_ptr<plat::ui::Label> BaseTableViewCell::createLableWithText(const std::string& text, int font) const {
  // Reads the content view's bounds at the time of the call; placing the label in the cell is left
  // to the caller.
  return makeBaseLabel(text, font, contentView()->bounds());
}
