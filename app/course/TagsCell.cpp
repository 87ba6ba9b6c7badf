#include "app/course/TagsCell.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kTagsCellSide = 15;
constexpr double kTagsCellTop = 15;
constexpr double kTagsCellGap = 10;
constexpr double kTagsCellKeyWidth = 80;
}  // namespace

TagsCell::TagsCell() : BaseCell(plat::ui::TableViewCellStyle::Default, "TagsCell") {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  setFrame({{0, 0}, {width, 50}});
  keyLabel_ = std::make_shared<plat::ui::Label>(plat::ui::Rect{{kTagsCellSide, kTagsCellTop}, {kTagsCellKeyWidth, 20}});
  valueLabel_ = std::make_shared<plat::ui::Label>();
  valueLabel2_ = std::make_shared<plat::ui::Label>();
  for (const auto& l : {valueLabel_, valueLabel2_}) l->setNumberOfLines(0);
  midLine_ = std::make_shared<plat::ui::View>();
  bottomLine_ = std::make_shared<plat::ui::View>();
  midLine_->setBackgroundColor(plat::ui::Color::fromBytes(240, 240, 240));
  bottomLine_->setBackgroundColor(plat::ui::Color::fromBytes(240, 240, 240));
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{keyLabel_, valueLabel_, valueLabel2_,
                                                                              midLine_, bottomLine_}) {
    contentView()->addSubview(v);
  }
  setBaseLine(bottomLine_);
}

void TagsCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  const double x = keyLabel_->frame().maxX() + kTagsCellGap;
  auto place = [&](const std::shared_ptr<plat::ui::Label>& label, double y) {
    const double w = label->preferredMaxLayoutWidth() > 0 ? label->preferredMaxLayoutWidth() : 200;
    const plat::ui::Size fit = label->sizeThatFits({w, 10000});
    label->setFrame({{x, y}, {w, fit.height}});
  };
  place(valueLabel_, kTagsCellTop);
  midLine_->setFrame({{x, valueLabel_->frame().maxY() + kTagsCellGap / 2}, {midLineWidth_, 0.5}});
  place(valueLabel2_, valueLabel_->frame().maxY() + kTagsCellGap);
  const plat::ui::Rect b = bounds();
  bottomLine_->setFrame({{0, b.height() - 0.5}, {b.width(), 0.5}});
}
