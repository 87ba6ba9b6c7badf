/*
 * Builds a table row with one label in code and fills it with a course's title. Registration ties
 * the interface file's name to the builder, the builder hands the label out under an outlet name,
 * and bindOutlet keeps it for setContent.
 */
#include "app/live/LiveListCell.h"

#include "app/live/LiveModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace livelisttitlecell {
namespace ui = plat::ui;

std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<LiveListCell>(ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, LiveListCell::kHeight}});
  cell->contentView()->setFrame({{0, 0}, {width, LiveListCell::kHeight}});
  // A margin of 15 on each side: on a screen 375 wide the label is 345 wide.
  auto title = std::make_shared<ui::Label>(ui::Rect{{15, 0}, {width - 30, LiveListCell::kHeight}});
  title->setFont(ui::Font::systemFontOfSize(15));
  title->setTextColor(ui::Color::fromBytes(90, 90, 90));
  cell->contentView()->addSubview(title);
  load.outlet("labTitle", title);
  return {cell};
}
}  // namespace livelisttitlecell

void LiveListCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, livelisttitlecell::buildCell);
}

void LiveListCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // Held weakly, so the binding does not keep the label alive. A view that is not a Label casts to
  // null, and setContent then does nothing.
  if (name == "labTitle") labTitle_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

void LiveListCell::setContent(const std::shared_ptr<LiveModel>& model) {
  auto label = labTitle();
  if (label && model) label->setText(model->course_title);
}
