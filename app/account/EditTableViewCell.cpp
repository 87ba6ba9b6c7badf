/*
 * Builds a full-width row with one text field and gives that field a keyboard bar whose button
 * dismisses it. The registered builder creates the cell and hands over the field as a named
 * outlet; the cell stores it, and create() then styles it, so set-up has to come after loading.
 * The content view owns the field, while the cell keeps only a weak pointer.
 */
#include "app/account/EditTableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kEditDoneTitle = "完成";
constexpr double kEditRowHeight = 44;
constexpr double kEditDoneWidth = 50;
constexpr double kEditDoneHeight = 30;
constexpr double kEditDoneFromRight = 55;
constexpr double kEditDoneTop = 5;
constexpr double kEditDoneCornerRadius = 4;

std::vector<std::shared_ptr<plat::ui::View>> buildEditCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<EditTableViewCell>(plat::ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, kEditRowHeight}});
  // The field is inset by 15 on both sides: on a screen 375 wide it is 345 wide and runs from 15
  // to 360.
  auto field = std::make_shared<plat::ui::TextField>(plat::ui::Rect{{15, 0}, {width - 30, kEditRowHeight}});
  cell->contentView()->addSubview(field);
  load.outlet("editTextField", field);
  return {cell};
}
}  // namespace

namespace editcolors {
plat::ui::Color red() { return plat::ui::Color::fromBytes(232, 43, 72); }
}  // namespace editcolors

void EditTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildEditCell);
}

std::shared_ptr<EditTableViewCell> EditTableViewCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<EditTableViewCell>(kInterfaceFile);
  if (cell) cell->setUp();
  return cell;
}

void EditTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // The name must match the builder's string exactly. A view of another type casts to null, and
  // setUp() then finds no field.
  if (name == "editTextField") editTextField_ = std::dynamic_pointer_cast<plat::ui::TextField>(view);
}

void EditTableViewCell::setUp() {
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(plat::ui::Color::whiteColor());
  auto field = editTextField();
  // Without a field there is nothing to attach the bar to, so doneButton_ stays null and callers
  // of doneButton() must allow for that.
  if (!field) return;
  field->setBorderStyle(plat::ui::TextBorderStyle::None);
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto bar = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {width, kAccessoryHeight}});
  bar->setBackgroundColor(plat::ui::Color::fromBytes(238, 238, 238));
  // On a screen 375 wide the button runs from 320 to 370, leaving 5 at the right. Vertically 5 +
  // 30 leaves 5 of the bar's 40 below it.
  doneButton_ = std::make_shared<plat::ui::Button>(
      plat::ui::Rect{{width - kEditDoneFromRight, kEditDoneTop}, {kEditDoneWidth, kEditDoneHeight}});
  doneButton_->setTitle(std::string(kEditDoneTitle), plat::ui::kControlStateNormal);
  doneButton_->setBackgroundColor(editcolors::red());
  doneButton_->layer().setCornerRadius(kEditDoneCornerRadius);
  if (auto title = doneButton_->titleLabel()) title->setFont(plat::ui::Font::systemFontOfSize(15));
  // The field holds the bar, the bar the button and the button this handler. A strong capture of
  // the field would close that ring and keep them all alive.
  std::weak_ptr<plat::ui::TextField> weakField = field;
  doneButton_->addTarget(
      this, [weakField](plat::ui::Control&) { if (auto f = weakField.lock()) f->resignFirstResponder(); },
      plat::ui::kControlEventTouchUpInside);
  bar->addSubview(doneButton_);
  field->setInputAccessoryView(bar);
}
