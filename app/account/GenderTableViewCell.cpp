#include "app/account/GenderTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kGenderRowHeight = 44;
constexpr double kGenderCheckSide = 20;

std::vector<std::shared_ptr<plat::ui::View>> buildGenderCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<GenderTableViewCell>(plat::ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, kGenderRowHeight}});
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect{{15, 0}, {width - 80, kGenderRowHeight}});
  label->setFont(plat::ui::Font::systemFontOfSize(15));
  cell->contentView()->addSubview(label);
  auto check = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{width - 15 - kGenderCheckSide, (kGenderRowHeight - kGenderCheckSide) / 2},
                     {kGenderCheckSide, kGenderCheckSide}});
  cell->contentView()->addSubview(check);
  load.outlet("genderLabel", label);
  load.outlet("selectImageView", check);
  return {cell};
}
}  // namespace

void GenderTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildGenderCell);
}

std::shared_ptr<GenderTableViewCell> GenderTableViewCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<GenderTableViewCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setBackgroundColor(plat::ui::Color::whiteColor());
  return cell;
}

void GenderTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "genderLabel") genderLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "selectImageView") selectImageView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
}
