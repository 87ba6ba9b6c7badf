/*
 * Builds the header cell's views in code, fills them from a BillCell and derives the cell's own
 * height. `build` hands each view over under a name, and `bindOutlet` keeps it under that name as
 * a weak pointer, the view tree being the owner. `updateWithBillModel` sets the texts first,
 * because the kind and number texts may change `view2Height` and `view4Height`. It then forces a
 * layout, which stacks the rows with those heights, and last reads the bottom of `view5`.
 * MoneyBillViewController takes the resulting frame height as its row height.
 */
#include "app/money/MoneyBillCell.h"

#include <cmath>

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
namespace moneybillcell {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr const char* kTableQuilm = "quilm";
constexpr double kCaptionX = 15;
// Values start at 95 and are 110 narrower than the screen, which leaves 15 free on the right: on a
// screen 375 wide they span 95 to 360.
constexpr double kValueX = 95;
// The value texts wrap within the screen's width less this.
constexpr double kValueInset = 110;
// Added to the measured text height, so a row grows once its text is higher than 16 (44 - 28).
constexpr double kGrowPadding = 28;
constexpr double kFontSize = 13;

std::string kesa(const char* key) { return LangUtil::langForKey(key, kTable); }
double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
ui::Color grey() { return ui::Color::fromBytes(153, 153, 153); }
ui::Color dark() { return ui::Color::fromBytes(51, 51, 51); }

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  return l;
}

// The names given to `load.outlet` here must match those tested in `bindOutlet`; a name missing
// there leaves its pointer empty, and the code using it skips that view. Only the cell gets a
// frame here; the rows, labels and lines get theirs in `layoutSubviews`.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  auto cell = std::make_shared<MoneyBillCell>(ui::TableViewCellStyle::Default, MoneyBillCell::kInterfaceFile);
  // 80 + 4 * 44 = 256, the height until a bill is set.
  cell->setFrame({{0, 0}, {width, MoneyBillCell::kAmountRowHeight + 4 * MoneyBillCell::kRowHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto row = [&](const char* name) {
    auto v = std::make_shared<ui::View>();
    v->setBackgroundColor(ui::Color::whiteColor());
    content.addSubview(v);
    load.outlet(name, v);
    return v;
  };
  auto view1 = row("view1");
  auto view2 = row("view2");
  auto view3 = row("view3");
  auto view4 = row("view4");
  auto view5 = row("view5");
  auto place = [&](const std::shared_ptr<ui::View>& in, const char* name, const std::shared_ptr<ui::Label>& l) {
    in->addSubview(l);
    load.outlet(name, l);
  };
  place(view1, "title1", label(13, grey()));
  auto money = label(28, dark());
  place(view1, "money", money);
  auto caption = [&] {
    auto l = label(kFontSize, grey());
    // Zero means no limit on lines, so a long translated caption wraps in its narrow column.
    l->setNumberOfLines(0);
    return l;
  };
  place(view2, "title2", caption());
  auto course = label(kFontSize, dark());
  course->setNumberOfLines(0);
  place(view2, "courseTitle", course);
  place(view3, "timeTipsLab", caption());
  place(view3, "time", label(kFontSize, dark()));
  place(view4, "billNumLab", caption());
  auto number = label(kFontSize, dark());
  number->setNumberOfLines(0);
  place(view4, "billTitle", number);
  place(view5, "billDetailLab", label(kFontSize, grey()));
  for (const auto& [in, name] : {std::pair{view2, "view2Line"}, std::pair{view3, "view3Line"}}) {
    auto line = std::make_shared<ui::View>();
    line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
    in->addSubview(line);
    load.outlet(name, line);
  }
  return {cell};
}
}  // namespace moneybillcell
}  // namespace

void MoneyBillCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, moneybillcell::build);
}

// Registers before loading, so callers need no setup of their own. The result is null when the
// load gives no cell of this type, and callers have to check for that.
std::shared_ptr<MoneyBillCell> MoneyBillCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<MoneyBillCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

void MoneyBillCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::Label;
  // A view of another type gives null here, so the label stays unset instead of being used
  // wrongly.
  auto asLabel = [&] { return std::dynamic_pointer_cast<Label>(view); };
  if (name == "title1") title1_ = asLabel();
  if (name == "money") money_ = asLabel();
  if (name == "title2") title2_ = asLabel();
  if (name == "courseTitle") courseTitle_ = asLabel();
  if (name == "timeTipsLab") timeTipsLab_ = asLabel();
  if (name == "time") time_ = asLabel();
  if (name == "billNumLab") billNumLab_ = asLabel();
  if (name == "billTitle") billTitle_ = asLabel();
  if (name == "billDetailLab") billDetailLab_ = asLabel();
  if (name == "view1") view1_ = view;
  if (name == "view2") view2_ = view;
  if (name == "view3") view3_ = view;
  if (name == "view4") view4_ = view;
  if (name == "view5") view5_ = view;
  if (name == "view2Line") view2Line_ = view;
  if (name == "view3Line") view3Line_ = view;
}

void MoneyBillCell::awakeFromNib() {
  using namespace moneybillcell;
  // Replaces the default of 1 with half-point separators; `layoutSubviews` uses the value both for
  // the line's thickness and for its position.
  view2BottomLineHeight = 0.5;
  view3BottomLineHeight = 0.5;
  if (auto l = timeTipsLab()) l->setText(kesa("Time"));
  if (auto l = billNumLab()) l->setText(kesa("Transaction number"));
  if (auto l = billDetailLab()) l->setText(kesa("Transaction details"));
}

// Stacks the five rows from the top. With the default heights they start at 0, 80, 124, 168 and
// 212 and end at 256; with a `view2Height` of 60 the third starts at 140 and the end moves to 272.
void MoneyBillCell::layoutSubviews() {
  using namespace moneybillcell;
  plat::ui::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  // Must stay the same width as in `grownHeight`, or a text would wrap differently from how it was
  // measured and not fit its row.
  const double valueWidth = screenWidth() - kValueInset;
  double y = 0;
  // Advances `y` even if the row is gone, so the order of the `rowAt` calls alone fixes the
  // positions.
  auto rowAt = [&](const std::weak_ptr<plat::ui::View>& weakRow, double height) {
    if (auto r = weakRow.lock()) r->setFrame({{0, y}, {width, height}});
    y += height;
  };
  rowAt(view1_, kAmountRowHeight);
  if (auto l = title1()) l->setFrame({{kCaptionX, 14}, {width - 2 * kCaptionX, 18}});
  if (auto l = money()) l->setFrame({{kCaptionX, 36}, {width - 2 * kCaptionX, 34}});
  for (const auto& [row, height, caption, value] :
       {std::tuple{view2_, view2Height, title2_, courseTitle_}, std::tuple{view3_, kRowHeight, timeTipsLab_, time_},
        std::tuple{view4_, view4Height, billNumLab_, billTitle_}}) {
    rowAt(row, height);
    if (auto l = caption.lock()) l->setFrame({{kCaptionX, 0}, {kValueX - kCaptionX, height}});
    if (auto l = value.lock()) l->setFrame({{kValueX, 0}, {valueWidth, height}});
  }
  rowAt(view5_, kRowHeight);
  if (auto l = billDetailLab()) l->setFrame({{kCaptionX, 0}, {width - 2 * kCaptionX, kRowHeight}});
  // Lies inside the row at its bottom edge: 44 - 0.5 = 43.5 for a row that has not grown.
  if (auto line = view2Line_.lock()) line->setFrame({{kCaptionX, view2Height - view2BottomLineHeight}, {width - kCaptionX, view2BottomLineHeight}});
  if (auto line = view3Line_.lock()) line->setFrame({{kCaptionX, kRowHeight - view3BottomLineHeight}, {width - kCaptionX, view3BottomLineHeight}});
}

// Live lessons and unlisted `order_src` values carry the bill's title, as in "name《title》"; the
// other kinds are a fixed text. The VIP student text comes from a different language table.
std::string MoneyBillCell::kindText(const BillCell& bill) {
  using namespace moneybillcell;
  auto titled = [&](const char* key) { return LangUtil::fill("%@《%@》", {kesa(key), bill.title}); };
  switch (bill.order_src) {
    case BillCell::kKindRecharge: return kesa("Recharge");
    case BillCell::kKindLive: return titled("LiveKe");
    case BillCell::kKindOneToOne: return kesa("OneToOne");
    case BillCell::kKindHongbao: return kesa("Hongbao");
    case BillCell::kKindShare: return kesa("share");
    case BillCell::kKindInvite: return kesa("invite");
    case BillCell::kKindBenefit: return kesa("Boss give Benefit");
    case BillCell::kKindVipStudent: return LangUtil::langForKey("vip_student", kTableQuilm);
    case BillCell::kKindTeacherWelfare: return kesa("The teacher welfare");
    default: return titled("Lesson");
  }
}

// The order matters: texts, then layout, then the cell's height.
void MoneyBillCell::updateWithBillModel(const BillCell& bill) {
  setMoneyText(bill);
  setTimeText(bill.create_time);
  setBillTitleText(bill.serial_id);
  setCourseTitleText(kindText(bill));
  setNeedsLayout();
  layoutIfNeeded();
  // `view5` has its final position only after the forced layout above. Origin and width are kept;
  // only the height changes.
  if (auto last = view5()) {
    plat::ui::Rect f = frame();
    setFrame({f.origin, {f.width(), last->frame().maxY()}});
  }
}

// Both branches set sign, colour and both captions, so setting another bill leaves nothing of the
// previous one. Without the amount label the captions are left alone too.
void MoneyBillCell::setMoneyText(const BillCell& bill) {
  using namespace moneybillcell;
  auto amount = money();
  if (!amount) return;
  if (bill.isIncome()) {
    amount->setText("+" + MoneyUtil::getUnit(bill.amount));
    amount->setTextColor(plat::ui::Color::fromBytes(47, 202, 137));
    setMoneyTitleText(kesa("Recorded Money"));
    setTitle2Text(kesa("Source"));
  } else {
    amount->setText("-" + MoneyUtil::getUnit(bill.amount));
    amount->setTextColor(plat::ui::Color::fromBytes(51, 51, 51));
    setMoneyTitleText(kesa("charge off money"));
    setTitle2Text(kesa("expend"));
  }
}

void MoneyBillCell::setMoneyTitleText(const std::string& text) {
  if (auto l = title1()) l->setText(text);
}

void MoneyBillCell::setTitle2Text(const std::string& text) {
  if (auto l = title2()) l->setText(text);
}

void MoneyBillCell::setTimeText(double createTimeMs) {
  // The helper takes the timestamp as text; "%.0f" writes the milliseconds in full, without
  // decimals or an exponent, such as 1500000000000.
  if (auto l = time()) l->setText(TimeUtil::getTimestrWithTimestamp(plat::text::format("%.0f", createTimeMs), "yyyy-MM-dd HH:mm"));
}

// Measures at the font size and width that the value labels use, then adds the padding.
double MoneyBillCell::grownHeight(const std::string& text) const {
  using namespace moneybillcell;
  const double h = NSStringUtils::sizeWithFont(text, plat::ui::Font::systemFontOfSize(kFontSize),
                                               screenWidth() - kValueInset)
                       .height;
  return h + kGrowPadding;
}

void MoneyBillCell::setCourseTitleText(const std::string& text) {
  if (auto l = courseTitle()) l->setText(text);
  // A text 32 high gives 60 and becomes the row's height; one 15 high gives 43, which is not above
  // 44, and changes nothing. The new height shows after the next layout.
  const double grown = grownHeight(text);
  if (grown > kRowHeight) view2Height = grown;
}

void MoneyBillCell::setBillTitleText(const std::string& text) {
  if (auto l = billTitle()) l->setText(text);
  const double grown = grownHeight(text);
  if (grown > kRowHeight) view4Height = grown;
}
