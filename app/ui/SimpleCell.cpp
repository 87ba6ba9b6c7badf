#include "app/ui/SimpleCell.h"

#include "app/account/LocalModel.h"
#include "app/ui/SimpleCellModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kSimpleCellHeight = 50;
constexpr double kSimpleCellSide = 15;
constexpr double kSimpleCellArrowSide = 12;

std::vector<std::shared_ptr<plat::ui::View>> buildSimpleCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<SimpleCell>(plat::ui::TableViewCellStyle::Default, SimpleCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, kSimpleCellHeight}});
  auto& content = *cell->contentView();
  auto name = std::make_shared<plat::ui::Label>(
      plat::ui::Rect{{kSimpleCellSide, 0}, {width / 2, kSimpleCellHeight}});
  name->setFont(plat::ui::Font::systemFontOfSize(15));
  name->setTextColor(plat::ui::Color::fromBytes(90, 90, 90));
  content.addSubview(name);
  const double arrowX = width - kSimpleCellSide - kSimpleCellArrowSide;
  auto value = std::make_shared<plat::ui::Label>(
      plat::ui::Rect{{width / 2, 0}, {arrowX - 8 - width / 2, kSimpleCellHeight}});
  value->setFont(plat::ui::Font::systemFontOfSize(14));
  value->setTextColor(plat::ui::Color::fromBytes(153, 153, 153));
  value->setTextAlignment(plat::ui::TextAlignment::Right);
  content.addSubview(value);
  auto arrow = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{arrowX, (kSimpleCellHeight - kSimpleCellArrowSide) / 2}, {kSimpleCellArrowSide, kSimpleCellArrowSide}});
  content.addSubview(arrow);
  auto status = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{arrowX - 30, (kSimpleCellHeight - 20) / 2}, {20, 20}});
  status->setHidden(true);
  content.addSubview(status);
  load.outlet("cellLabel", name);
  load.outlet("cellText", value);
  load.outlet("arrowView", arrow);
  load.outlet("statusImage", status);
  return {cell};
}
}  // namespace

void SimpleCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildSimpleCell);
}

std::shared_ptr<SimpleCell> SimpleCell::create() {
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<SimpleCell>(kInterfaceFile);
}

void SimpleCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "cellLabel") cellLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "cellText") cellText_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "arrowView") arrowView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "statusImage") statusImage_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
}

std::string SimpleCell::nameOf(const LocalModel& model) const {
  if (isChinese_) return isChineseTranditional_ ? model.name_fanti : model.name;
  return model.code;
}

void SimpleCell::setLocalModel(const LocalModel& model) {
  if (auto label = cellLabel()) label->setText(nameOf(model));
}

void SimpleCell::setAreaCodeModel(const LocalModel& model) {
  setLocalModel(model);
  if (auto text = cellText()) text->setText("+" + model.areanumber);
}

void SimpleCell::setSimpleCellModel(const SimpleCellModel& model) {
  if (auto label = cellLabel()) label->setText(model.leftText);
  if (auto value = cellText()) {
    value->setText(model.rightText);
    value->setHidden(model.showImgView);
  }
  if (auto status = statusImage()) status->setHidden(!model.showImgView);
}
