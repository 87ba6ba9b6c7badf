/*
 * Builds a compact course row in code and fills it from a course record. init registers buildCell
 * under the interface file's name and loads it; buildCell makes the views and hands them over by
 * name, and bindOutlet stores them as weak references. awakeFromNib then applies the styling that
 * does not depend on a record, and update writes the record's values and switches between the
 * one-to-one look and the plain one. A tap on the button goes to the shared evaluateAction, which
 * leads back to update once the evaluation succeeds.
 */
#include "app/course/MyCourseTableViewCell.h"

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseCellStyle.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace mycoursecompactcell {
namespace ui = plat::ui;
using namespace mycoursecell;

// Makes a label and adds it to the parent at once. The cell's fields hold their views only weakly,
// so the view tree has to keep them alive.
std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  parent.addSubview(l);
  return l;
}

// The layout of the file: the date column (day, month, clock) beside an
// orange timeline, and the course block (picture with its length, name or
// title, length, price, button) with a hairline at the foot.
std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  const double h = MyCourseTableViewCell::kHeight;
  auto cell = std::make_shared<MyCourseTableViewCell>(ui::TableViewCellStyle::Default,
                                                      MyCourseTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, h}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = *cell->contentView();
  const ui::Color dark = ui::Color::fromBytes(90, 90, 90);
  auto day = label(content, {{8, 40}, {44, 26}}, 22, dark);
  day->setTextAlignment(ui::TextAlignment::Center);
  auto month = label(content, {{8, 66}, {44, 16}}, 12, dark);
  month->setTextAlignment(ui::TextAlignment::Center);
  auto time = label(content, {{4, 84}, {52, 14}}, 10, strikeGrey());
  time->setTextAlignment(ui::TextAlignment::Center);
  auto line1 = std::make_shared<ui::ImageView>(ui::Rect{{60, 0}, {1, h}});
  content.addSubview(line1);
  // The block starts 12 to the right of the timeline and ends 12 before the screen's edge. On a
  // screen 375 wide it is 291 wide, and with the row height of 184 it is 144 high.
  auto view3 = std::make_shared<ui::View>(ui::Rect{{72, 20}, {width - 84, h - 40}});
  view3->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  content.addSubview(view3);
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{10, 14}, {70, 70}});
  view3->addSubview(avatar);
  // Added after the picture so that the white text is drawn over it: the label covers y 70 to 84,
  // the lowest strip of a picture that ends at 84.
  auto duration = label(*view3, {{10, 70}, {70, 14}}, 10, ui::Color::whiteColor());
  // The text column starts 12 after the picture, which ends at 80, and stops 14 before the block's
  // edge: at screen width 375 it runs from 92 to 277 in a block of 291.
  auto view4 = std::make_shared<ui::View>(ui::Rect{{92, 14}, {width - 190, 22}});
  view3->addSubview(view4);
  auto lab1 = label(*view4, {{0, 0}, {width - 190, 22}}, 15, ui::Color::fromBytes(51, 51, 51));
  auto lab2 = label(*view3, {{92, 42}, {width - 190, 16}}, 12, strikeGrey());
  auto lab3 = label(*view3, {{92, 64}, {width - 190, 18}}, 14, orange());
  auto btn1 = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The frame is relative to the grey block, which is width - 84 wide, so the button's right edge
  // stays 10 inside it: 211 + 70 = 281 of 291 at screen width 375.
  btn1->setFrame({{width - 84 - 80, 100}, {70, 26}});
  btn1->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  view3->addSubview(btn1);
  auto bottom = std::make_shared<ui::View>(ui::Rect{{72, h - 1}, {width - 72, 0.5}});
  bottom->setBackgroundColor(hairline());
  content.addSubview(bottom);
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> outlets{
      {"line1", line1}, {"view3", view3}, {"day", day},   {"month", month}, {"time", time},
      {"avatar", avatar}, {"duration", duration}, {"view4", view4}, {"lab1", lab1}, {"lab2", lab2},
      {"btn1", btn1},   {"lab3", lab3},   {"bottomLine", bottom}};
  // These names must match the ones compared in bindOutlet. A view under an unknown name is still
  // drawn, but its field stays empty and the code that fills the row skips it.
  for (const auto& [outlet, view] : outlets) load.outlet(outlet, view);
  // The cell holds the button through its view tree, so a strong reference in the button's handler
  // would close a cycle and keep the cell alive.
  std::weak_ptr<MyCourseTableViewCell> weak = cell;
  btn1->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->evaluateBtnClick(c); },
      ui::kControlEventTouchUpInside);
  return {cell};
}
}  // namespace mycoursecompactcell

MyCourseTableViewCell::~MyCourseTableViewCell() = default;

void MyCourseTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, mycoursecompactcell::buildCell);
}

std::shared_ptr<MyCourseTableViewCell> MyCourseTableViewCell::init() {
  // Registering before each load spares callers a setup step; registerFileOnce is meant for such
  // repeated calls.
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<MyCourseTableViewCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

// Each name sets one field. A view of another type than expected casts to null and leaves the
// field empty, which is why the other methods test each getter's result before using it.
void MyCourseTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  auto label = [&] { return std::dynamic_pointer_cast<ui::Label>(view); };
  if (name == "line1") line1_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "view3") view3_ = view;
  if (name == "view4") view4_ = view;
  if (name == "bottomLine") bottomLine_ = view;
  if (name == "day") day_ = label();
  if (name == "month") month_ = label();
  if (name == "time") time_ = label();
  if (name == "duration") duration_ = label();
  if (name == "lab1") lab1_ = label();
  if (name == "lab2") lab2_ = label();
  if (name == "lab3") lab3_ = label();
  if (name == "btn1") btn1_ = std::dynamic_pointer_cast<ui::Button>(view);
}

// Needs the outlets bound first, since it styles them through the getters. These settings are made
// once per cell, while update changes the button's colours again for each record.
void MyCourseTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  if (auto b = btn1()) {
    b->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
    b->setBackgroundColor(orange());
    b->layer().setCornerRadius(2.5);
    b->setClipsToBounds(true);
  }
  // The image takes the line's own size, 1 by the row height, so the frame has to be set before
  // this.
  if (auto line = line1()) line->setImage(UIImageUtils::imageWithColor(orange(), line->frame().size));
  if (auto a = avatar()) {
    a->setContentMode(ui::ContentMode::ScaleAspectFill);
    a->setClipsToBounds(true);
  }
}

// A component that is missing counts as 0. Day and month are written without padding and the clock
// with two digits each: 7 March, 9:05:03 gives "7", "3月" and "09:05:03".
void MyCourseTableViewCell::setLeftTime(double milliseconds) {
  const plat::DateComponents d = TimeUtil::getDateInfoByTimestamp(milliseconds);
  if (auto l = day()) l->setText(plat::text::format("%ld", static_cast<long>(d.day.value_or(0))));
  if (auto l = month()) l->setText(plat::text::format("%ld月", static_cast<long>(d.month.value_or(0))));
  if (auto l = time()) {
    l->setText(plat::text::format("%02ld:%02ld:%02ld", static_cast<long>(d.hour.value_or(0)),
                                  static_cast<long>(d.minute.value_or(0)), static_cast<long>(d.second.value_or(0))));
  }
}

void MyCourseTableViewCell::update(const std::shared_ptr<CourseModel>& model) {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  // Stored before the null test: with a null record the row keeps its old content, but a tap no
  // longer acts on the old record, because evaluateAction returns on null.
  cellModel_ = model;
  if (!model) return;
  setLeftTime(model->create_time);
  if (auto a = avatar()) {
    plat::net::setImageWithURL(*a, ImageUtil::getFullPath(model->picture), ui::Image::imageNamed(kPlaceholderImage));
  }
  if (auto d = duration()) d->setHidden(true);
  auto b = btn1();
  if (model->courseFor == kCourseForOneToOne) {
    if (auto a = avatar()) {
      // Half the width turns the square picture into a circle: 70 gives a radius of 35. Clipping
      // is needed for the picture to follow it.
      a->layer().setCornerRadius(a->frame().width() / 2);
      a->layer().setBorderWidth(2);
      a->layer().setBorderColor(orange());
      a->setClipsToBounds(true);
    }
    if (auto l = lab1()) l->setText(model->nickname);
    if (b) {
      b->setClipsToBounds(true);
      b->setHidden(false);
      // Status 1 shows orange text without a fill, otherwise white on orange. The button stays
      // enabled either way, since a tap on an evaluated lesson opens its details.
      const bool evaluated = model->evaluate_status == 1;
      b->setTitle(LangUtil::langForKey(evaluated ? "evaluate" : "evaluateBtn"), ui::kControlStateNormal);
      b->setTitleColor(evaluated ? orange() : ui::Color::whiteColor(), ui::kControlStateNormal);
      b->setBackgroundColor(evaluated ? ui::Color::clearColor() : orange());
      b->setEnabled(true);
    }
  } else {
    if (auto l = lab1()) l->setText(model->title);
    if (b) {
      b->setClipsToBounds(false);
      b->setHidden(true);
    }
    if (auto a = avatar()) a->setClipsToBounds(false);
  }
  if (auto l = lab2()) {
    l->setText(LangUtil::fill(LangUtil::langForKey("timeCount"), {plat::text::textFromDouble(model->duration)}));
  }
  if (auto l = lab3()) {
    l->setText(LangUtil::fill(LangUtil::langForKey("moneyFormat1"), {MoneyMgr::stringConverseMoneyFenToYuan(model->price)}));
  }
}

void MyCourseTableViewCell::evaluateBtnClick(plat::ui::Control&) {
  std::weak_ptr<MyCourseTableViewCell> weak = std::static_pointer_cast<MyCourseTableViewCell>(shared());
  // The callback keeps its own reference to the record, so the record outlives the cell while the
  // evaluation page is open. The cell is held weakly and is simply not redrawn if it is gone by
  // then.
  auto model = cellModel_;
  mycoursecell::evaluateAction(model, tableView(), [weak, model] {
    if (auto self = weak.lock()) self->update(model);
  });
}
