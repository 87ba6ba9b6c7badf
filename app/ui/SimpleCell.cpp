/*
 * Builds two kinds of table row in code and fills them. Each class registers its builder under an
 * interface file name, loads a cell from it and receives the named subviews through bindOutlet as
 * weak pointers, the content view being their owner. SimpleCell takes a record through one of its
 * setters, which stores a copy and writes the labels, while layoutSubviews works out frames from
 * the current width, the arrow margin and the line height. TableSwtichCell keeps the frames from
 * its builder and passes switch changes on to a stored block. Setters and layout skip an outlet
 * that is not bound.
 */
#include "app/ui/SimpleCell.h"

#include "app/account/LocalModel.h"
#include "app/course/TagsMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/ui/SimpleCellModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

namespace simplecell {
constexpr double kHeight = 50;
constexpr double kSide = 15;
// The room the arrow takes at the row's right end.
constexpr double kArrowSlot = 12;
constexpr double kCheckSide = 20;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;

std::vector<std::shared_ptr<plat::ui::View>> buildSimpleCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<SimpleCell>(plat::ui::TableViewCellStyle::Default, SimpleCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, kHeight}});
  auto& content = *cell->contentView();
  // The caption gets its final frame here: this class's layoutSubviews does not place it, so its
  // width stays half the screen's, 187.5 points on a 375-point screen. The subviews made below
  // without a frame are placed by layoutSubviews.
  auto name = std::make_shared<plat::ui::Label>(plat::ui::Rect{{kSide, 0}, {width / 2, kHeight}});
  name->setFont(plat::ui::Font::systemFontOfSize(15));
  name->setTextColor(plat::ui::Color::fromBytes(90, 90, 90));
  content.addSubview(name);
  auto value = std::make_shared<plat::ui::Label>();
  value->setFont(plat::ui::Font::systemFontOfSize(14));
  value->setTextColor(plat::ui::Color::fromBytes(153, 153, 153));
  value->setTextAlignment(plat::ui::TextAlignment::Right);
  content.addSubview(value);
  auto arrow = std::make_shared<plat::ui::ImageView>();
  arrow->setImage(plat::ui::Image::imageNamed("CellArrow"));
  content.addSubview(arrow);
  auto status = std::make_shared<plat::ui::ImageView>();
  status->setHidden(true);
  content.addSubview(status);
  auto check = std::make_shared<plat::ui::Button>();
  // Only the selected state is given a picture, so the button looks empty until it is selected.
  check->setImage(plat::ui::Image::imageNamed("check2"), plat::ui::kControlStateSelected);
  content.addSubview(check);
  auto line = std::make_shared<plat::ui::View>();
  line->setBackgroundColor(plat::ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  load.outlet("cellLabel", name);
  load.outlet("cellText", value);
  load.outlet("arrowView", arrow);
  load.outlet("statusImgView", status);
  load.outlet("checkBtn", check);
  load.outlet("bottomLine", line);
  return {cell};
}

std::vector<std::shared_ptr<plat::ui::View>> buildSwitchCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<TableSwtichCell>(plat::ui::TableViewCellStyle::Default, "TableSwtichCell");
  cell->setFrame({{0, 0}, {width, kHeight}});
  auto& content = *cell->contentView();
  // On a 375-point screen the title is 375 - 30 - 51 = 294 points wide and ends at 309, exactly
  // where the switch begins. The switch sits (50 - 31) / 2 = 9.5 points down.
  auto title = std::make_shared<plat::ui::Label>(plat::ui::Rect{{kSide, 0}, {width - 2 * kSide - kSwitchWidth, kHeight}});
  title->setTextColor(plat::ui::Color::fromBytes(51, 51, 51));
  content.addSubview(title);
  auto toggle = std::make_shared<plat::ui::Switch>(
      plat::ui::Rect{{width - kSide - kSwitchWidth, (kHeight - kSwitchHeight) / 2}, {kSwitchWidth, kSwitchHeight}});
  content.addSubview(toggle);
  auto line = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, kHeight - 1}, {width, 1}});
  line->setBackgroundColor(plat::ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  load.outlet("titleLab", title);
  load.outlet("vexoSwitch", toggle);
  load.outlet("bottomLine", line);
  return {cell};
}
}  // namespace simplecell

void SimpleCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, simplecell::buildSimpleCell);
}

std::shared_ptr<SimpleCell> SimpleCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<SimpleCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // The button is only a mark here; with its touches off, a tap on it goes to the row.
  if (auto check = cell->checkBtn()) check->setUserInteractionEnabled(false);
  return cell;
}

void SimpleCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "cellLabel") cellLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "cellText") cellText_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "arrowView") arrowView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "statusImgView") statusImgView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "checkBtn") checkBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

// Replaces the default height of 1 and lays the cell out at once; layoutSubviews tolerates outlets
// that are not bound.
void SimpleCell::awakeFromNib() { setBottomLineHeight(0.5); }

void SimpleCell::setBottomLineHeight(double h) {
  bottomLineHeight_ = h;
  // Called directly, so the new frames are in place when the setter returns rather than at the
  // next layout pass.
  layoutSubviews();
}

void SimpleCell::setArrowViewAndRightBorder(double d) {
  arrowViewAndRightBorder_ = d;
  layoutSubviews();
}

void SimpleCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  const plat::ui::Rect b = contentView()->bounds();
  // A content view that has no height yet is laid out as if it were 50 points tall; with 0 the
  // centred 20-point views would start at -10.
  const double h = b.height() > 0 ? b.height() : simplecell::kHeight;
  // Left edge of the arrow's room, from which the value, the status picture and the check are
  // measured leftwards. With width 375 and the default margin of 15 it is 375 - 15 - 12 = 348.
  const double arrowX = b.width() - arrowViewAndRightBorder_ - simplecell::kArrowSlot;
  if (auto arrow = arrowView()) {
    // At its picture's own size, at the room's right edge: a chevron
    // keeps its shape.
    const plat::ui::Size side = arrow->sizeThatFits({});
    arrow->setFrame({{b.width() - arrowViewAndRightBorder_ - side.width, (h - side.height) / 2}, side});
  }
  // From the middle to 8 points before the arrow's room: 187.5 to 340 in the same example, 152.5
  // wide.
  if (auto value = cellText()) value->setFrame({{b.width() / 2, 0}, {arrowX - 8 - b.width() / 2, h}});
  // In the example this takes 318 to 338, inside the value's area, which is why setSimpleCellModel
  // hides the value when it shows the picture.
  if (auto status = statusImgView()) status->setFrame({{arrowX - 30, (h - 20) / 2}, {20, 20}});
  if (auto check = checkBtn()) {
    check->setFrame({{arrowX - 8 - simplecell::kCheckSide, (h - simplecell::kCheckSide) / 2},
                     {simplecell::kCheckSide, simplecell::kCheckSide}});
  }
  if (auto line = bottomLine()) line->setFrame({{0, h - bottomLineHeight_}, {b.width(), bottomLineHeight_}});
}

std::string SimpleCell::nameOf(const LocalModel& model) const {
  if (isChinese_) return isChineseTranditional_ ? model.name_fanti : model.name;
  return model.code;
}

void SimpleCell::setLocalModel(const LocalModel& model) {
  // A copy, so later changes to the caller's record do not reach localModel(). Records of other
  // kinds set earlier stay in their own members.
  localModel_ = std::make_shared<LocalModel>(model);
  if (auto label = cellLabel()) label->setText(nameOf(model));
}

void SimpleCell::setAreaCodeModel(const LocalModel& model) {
  areaCodeModel_ = std::make_shared<LocalModel>(model);
  if (auto label = cellLabel()) label->setText(nameOf(model));
  // The sign is added here, so the record must hold the number without one: 44 shows as "+44".
  if (auto text = cellText()) text->setText("+" + model.areanumber);
}

void SimpleCell::setSimpleCellModel(const SimpleCellModel& model) {
  simpleCellModel_ = std::make_shared<SimpleCellModel>(model);
  if (auto label = cellLabel()) label->setText(model.leftText);
  auto value = cellText();
  if (value) value->setText(model.rightText);
  if (auto status = statusImgView()) status->setHidden(!model.showImgView);
  if (value && model.showImgView) value->setHidden(true);
}

void SimpleCell::setThemeCategoriesModel(const ThemeCategoriesModel& model) {
  themeCategoriesModel_ = std::make_shared<ThemeCategoriesModel>(model);
  if (auto label = cellLabel()) label->setText(model.name);
  if (auto value = cellText()) value->setHidden(true);
}

void SimpleCell::setMainTags(const TagsModel& model) {
  mainTags_ = std::make_shared<TagsModel>(model);
  if (auto label = cellLabel()) label->setText(model.label_name);
  if (auto value = cellText()) value->setText(model.label_value);
}

void TableSwtichCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, simplecell::buildSwitchCell);
}

std::shared_ptr<TableSwtichCell> TableSwtichCell::initWIthTitle(const std::string& title, bool value,
                                                                SwitchBlock block) {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<TableSwtichCell>(kInterfaceFile);
  // When the load yields no cell, the block is dropped unused and the caller gets null.
  if (cell) cell->setUp(title, value, std::move(block));
  return cell;
}

void TableSwtichCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "titleLab") titleLab_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "vexoSwitch") vexoSwitch_ = std::dynamic_pointer_cast<plat::ui::Switch>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

void TableSwtichCell::setUp(const std::string& title, bool value, SwitchBlock block) {
  auto label = titleLab();
  if (label) label->setText(title);
  block_ = std::move(block);
  if (auto toggle = vexoSwitch()) {
    toggle->setOnTintColor(plat::ui::Color::fromBytes(83, 215, 105));
    toggle->setOn(value, true);
    // Attached after the first setting, so making the cell calls nothing.
    toggle->setChangeHandler([this](bool on) {
      // Reached through a bare this: the cell holds the switch through its content view, so an
      // owning pointer in the handler would make a cycle that keeps both alive. An empty block is
      // allowed, and a change then calls nothing.
      if (block_) block_(on);
    });
  }
  if (auto line = bottomLine()) line->setHidden(true);
  bottomLineHeight_ = 0.5;
  if (label) label->setFont(plat::ui::Font::systemFontOfSize(16));
}
