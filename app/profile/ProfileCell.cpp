/*
 * Builds the profile page's rows and measures them against the main screen's width. Each create()
 * makes a cell with its subviews; for ProfileCell and MyProfileCell, update() then picks the left
 * margin, lays the row out at once and stores the height in cellheight_. Texts, and whether a
 * second value label is hidden, must be set before update(), since a later layout moves the frames
 * but leaves the stored height as it was. The video row has a fixed height, and the introduction
 * row sizes its text view during layout.
 */
#include "app/profile/ProfileCell.h"

#include <algorithm>
#include <cmath>

#include "app/ui/BQTextView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
namespace profilecells {
namespace ui = plat::ui;
// Points, shared by the rows below. The key line spans 15 to 35, so a value starts at 15 + 20 + 6
// = 41 in ProfileCell and MyProfileCell alike.
constexpr double kKeyTop = 15;
constexpr double kKeyHeight = 20;
constexpr double kValueGap = 6;
constexpr double kRightMargin = 15;
constexpr double kLineGap = 15;
constexpr double kLine = 0.5;
constexpr double kIconSide = 24;
constexpr double kArrowSide = 12;
constexpr double kTipsSide = 8;

// Widths come from the screen and not from the cell, so a row can be measured before a table has
// sized it.
double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
ui::Color keyColour() { return ui::Color::fromBytes(90, 90, 90); }
ui::Color valueColour() { return ui::Color::fromBytes(159, 159, 159); }
ui::Color lineColour() { return ui::Color::fromBytes(240, 240, 240); }

std::shared_ptr<ui::Label> keyLabel() {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(16));
  l->setTextColor(keyColour());
  return l;
}
std::shared_ptr<ui::Label> valueLabel() {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(15));
  l->setTextColor(valueColour());
  l->setNumberOfLines(0);
  return l;
}
// A value label's wrapped height at its preferred width (0 when empty).
double fittedHeight(const ui::Label& l, double width) {
  if (l.text().empty() && !l.attributedText()) return 0;
  // The 10000 stands for no height limit, and rounding up keeps a fractional last line from being
  // cut: 35.2 becomes 36.
  return std::ceil(l.sizeThatFits({width, 10000}).height);
}
}  // namespace profilecells
}  // namespace

std::shared_ptr<ProfileCell> ProfileCell::create() {
  namespace pc = profilecells;
  auto cell = std::make_shared<ProfileCell>(plat::ui::TableViewCellStyle::Default, "ProfileCell");
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setFrame({{0, 0}, {pc::screenWidth(), 72}});
  // The inherited constructors leave the subviews null, so they are made here; the null checks in
  // update(), setMargin() and layoutSubviews() are for rows that never ran build().
  cell->build();
  return cell;
}

void ProfileCell::build() {
  namespace pc = profilecells;
  iconView_ = std::make_shared<plat::ui::ImageView>();
  keyLabel_ = pc::keyLabel();
  valueLabel_ = pc::valueLabel();
  arrowView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed("CellArrow"));
  arrowView_->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
  bottomLine_ = std::make_shared<plat::ui::View>();
  bottomLine_->setBackgroundColor(pc::lineColour());
  moneyTipsView_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {pc::kTipsSide, pc::kTipsSide}});
  moneyTipsView_->setBackgroundColor(plat::ui::Color::redColor());
  moneyTipsView_->layer().setCornerRadius(pc::kTipsSide / 2);
  moneyTipsView_->setClipsToBounds(true);
  moneyTipsView_->setHidden(true);
  // The red mark goes in last so that it is drawn over the key label, whose frame reaches under
  // it.
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           iconView_, keyLabel_, valueLabel_, arrowView_, bottomLine_, moneyTipsView_}) {
    contentView()->addSubview(v);
  }
  setBaseLine(bottomLine_);
}

// The teacher test comes first, so a teacher's own page also gets margin 42 and no icon. Each path
// ends in setMargin(), which measures the row again even if the margin is unchanged.
void ProfileCell::update(bool isSelf, bool isTeacher) {
  if (!iconView_) return;
  if (isTeacher) {
    iconView_->setHidden(true);
    setMargin(kTeacherMargin);
  } else if (isSelf) {
    iconView_->setHidden(false);
    setMargin(kIconMargin);
  } else {
    setMargin(kTeacherMargin);
  }
}

void ProfileCell::updateWalletTitleMarginLeft(bool wide) { setMargin(wide ? kIconMargin : kTeacherMargin); }

// Lays out directly instead of waiting for the table, because the height is read from the line's
// new frame just after. With an empty value the line spans 71.5 to 72, giving 72.5; a value 36
// high puts it at 41 + 36 + 15 = 92, giving 93.
void ProfileCell::setMargin(double margin) {
  margin_ = margin;
  if (!keyLabel_) return;
  valueLabel_->setPreferredMaxLayoutWidth(profilecells::screenWidth() - margin - profilecells::kRightMargin);
  layoutSubviews();
  const plat::ui::Rect line = bottomLine_->frame();
  cellheight_ = line.maxY() + line.height();
}

void ProfileCell::layoutSubviews() {
  namespace pc = profilecells;
  BaseCell::layoutSubviews();
  // Rows built on this base with views of their own (the super-student
  // row) lay themselves out.
  if (!keyLabel_) return;
  const double w = pc::screenWidth();
  const double valueWidth = w - margin_ - pc::kRightMargin;
  // The icon is centred in the margin: for 81, (81 - 24) / 2 = 28.5. The small offsets from
  // kKeyTop here and below put the icon, arrow and red mark on the key's middle line at 25.
  iconView_->setFrame({{(margin_ - pc::kIconSide) / 2, pc::kKeyTop - 2}, {pc::kIconSide, pc::kIconSide}});
  // Shorter than the value by the arrow's width, so the key ends where the arrow begins.
  keyLabel_->setFrame({{margin_, pc::kKeyTop}, {valueWidth - pc::kArrowSide, pc::kKeyHeight}});
  const double valueHeight = pc::fittedHeight(*valueLabel_, valueWidth);
  const double valueTop = pc::kKeyTop + pc::kKeyHeight + pc::kValueGap;
  valueLabel_->setFrame({{margin_, valueTop}, {valueWidth, valueHeight}});
  // The lower bound of 71.5 holds while the value is at most 15.5 high; a taller one pushes the
  // line down.
  const double lineY = std::max(valueTop + valueHeight + pc::kLineGap, 72 - pc::kLine);
  bottomLine_->setFrame({{margin_, lineY}, {w - margin_, pc::kLine}});
  arrowView_->setFrame({{w - pc::kRightMargin - pc::kArrowSide, pc::kKeyTop + 4}, {pc::kArrowSide, pc::kArrowSide}});
  moneyTipsView_->setFrame({{w - pc::kRightMargin - pc::kArrowSide - 16, pc::kKeyTop + 6}, {pc::kTipsSide, pc::kTipsSide}});
}

std::shared_ptr<MyProfileCell> MyProfileCell::create() {
  namespace pc = profilecells;
  auto cell = std::make_shared<MyProfileCell>(plat::ui::TableViewCellStyle::Default, "MyProfileCell");
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setFrame({{0, 0}, {pc::screenWidth(), 72}});
  cell->keyLabel_ = pc::keyLabel();
  cell->valueLabel_ = pc::valueLabel();
  cell->valueLabel2_ = pc::valueLabel();
  cell->valueLabel2_->setHidden(true);
  cell->contentView()->addSubview(cell->keyLabel_);
  cell->contentView()->addSubview(cell->valueLabel_);
  cell->contentView()->addSubview(cell->valueLabel2_);
  return cell;
}

void MyProfileCell::update(bool isSelf, bool isTeacher) {
  setMargin(!isTeacher && isSelf ? ProfileCell::kIconMargin : ProfileCell::kTeacherMargin);
}

void MyProfileCell::updateWalletTitleMarginLeft(bool wide) {
  setMargin(wide ? ProfileCell::kIconMargin : ProfileCell::kTeacherMargin);
}

// The height runs to the last visible value plus 10. With both values 18 high, the first spans 41
// to 59 and the second 65 to 83, so the row is 93 high, or 69 while the second is hidden. The
// labels are used without a null check, so the cell must come from create().
void MyProfileCell::setMargin(double margin) {
  margin_ = margin;
  const double width = profilecells::screenWidth() - margin - profilecells::kRightMargin;
  valueLabel_->setPreferredMaxLayoutWidth(width);
  valueLabel2_->setPreferredMaxLayoutWidth(width);
  layoutSubviews();
  const plat::ui::Rect last = valueLabel2_->isHidden() ? valueLabel_->frame() : valueLabel2_->frame();
  cellheight_ = last.maxY() + 10;
}

void MyProfileCell::layoutSubviews() {
  namespace pc = profilecells;
  BaseCell::layoutSubviews();
  const double width = pc::screenWidth() - margin_ - pc::kRightMargin;
  keyLabel_->setFrame({{margin_, pc::kKeyTop}, {width, pc::kKeyHeight}});
  double y = pc::kKeyTop + pc::kKeyHeight + pc::kValueGap;
  const double h1 = pc::fittedHeight(*valueLabel_, width);
  valueLabel_->setFrame({{margin_, y}, {width, h1}});
  y += h1 + pc::kValueGap;
  valueLabel2_->setFrame({{margin_, y}, {width, pc::fittedHeight(*valueLabel2_, width)}});
}

std::shared_ptr<MyProfileVideoCell> MyProfileVideoCell::create() {
  namespace pc = profilecells;
  const double w = pc::screenWidth();
  auto cell = std::make_shared<MyProfileVideoCell>(plat::ui::TableViewCellStyle::Default, "MyProfileVideoCell");
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setFrame({{0, 0}, {w, kHeight}});
  cell->keyLabel_ = pc::keyLabel();
  cell->keyLabel_->setFrame({{ProfileCell::kTeacherMargin, pc::kKeyTop}, {w - 60, pc::kKeyHeight}});
  const bool pad = plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad;
  // On a phone the picture leaves 42 on the left and 35 on the right, so it is 298 wide on a 375
  // point screen.
  cell->width_ = pad ? 240 : w - 77;
  cell->videoImageView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect{{ProfileCell::kTeacherMargin, 45}, {cell->width_, kHeight - 45 - 15}});
  cell->videoImageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  cell->videoImageView_->setClipsToBounds(true);
  cell->videoImageView_->setUserInteractionEnabled(true);
  // The closure belongs to a recognizer on the cell's own picture, so a shared pointer here would
  // keep the cell alive in a cycle. The option is looked up at each tap, so it may be set after
  // create().
  MyProfileVideoCell* raw = cell.get();
  cell->videoImageView_->addGestureRecognizer(
      std::make_shared<plat::ui::TapGestureRecognizer>([raw](plat::ui::GestureRecognizer&) {
        if (raw->option()) raw->option()();
      }));
  cell->contentView()->addSubview(cell->keyLabel_);
  cell->contentView()->addSubview(cell->videoImageView_);
  return cell;
}

std::shared_ptr<IntroduceTextviewCell> IntroduceTextviewCell::create() {
  namespace pc = profilecells;
  const double w = pc::screenWidth();
  auto cell = std::make_shared<IntroduceTextviewCell>(plat::ui::TableViewCellStyle::Default, "IntroduceTextviewCell");
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setFrame({{0, 0}, {w, 100}});
  cell->keyLabel_ = pc::keyLabel();
  // A starting frame: layoutSubviews() repeats its left edge and width and replaces the height, so
  // both places must change together.
  cell->textView_ = std::make_shared<BQTextView>(plat::ui::Rect{{ProfileCell::kTeacherMargin - 5, 40}, {w - 80, 40}});
  cell->textView_->setEditable(false);
  cell->textView_->setShowsHorizontalScrollIndicator(false);
  cell->textView_->setShowsVerticalScrollIndicator(false);
  cell->textView_->setScrollEnabled(false);
  cell->textView_->setContentInset({});
  cell->textView_->setFont(plat::ui::Font::systemFontOfSize(15));
  cell->textView_->setTextColor(pc::valueColour());
  cell->contentView()->addSubview(cell->keyLabel_);
  cell->contentView()->addSubview(cell->textView_);
  return cell;
}

// Measures the text at the width it is shown with. No row height is stored here; the text view's
// frame, which starts at 40, carries the result.
void IntroduceTextviewCell::layoutSubviews() {
  namespace pc = profilecells;
  BaseCell::layoutSubviews();
  const double w = pc::screenWidth();
  keyLabel_->setFrame({{ProfileCell::kTeacherMargin, pc::kKeyTop}, {w - 60, pc::kKeyHeight}});
  const double h = std::ceil(textView_->sizeThatFits({w - 80, 100000}).height);
  textView_->setFrame({{ProfileCell::kTeacherMargin - 5, 40}, {w - 80, h}});
}
