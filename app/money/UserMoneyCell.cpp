/*
 * Builds the balance card's views in code and registers that builder under the cell's interface
 * file name, so create() can load the card like any other interface file. Loading hands the views
 * to bindOutlet by name, awakeFromNib gives the sizes and button handlers their first values, and
 * layoutSubviews turns the public size fields into frames. Those fields are the shared state: a
 * change to one shows after the next layout pass. Taps go to the delegate, and the scroll position
 * comes in through updateBgImageWithScrollY.
 */
#include "app/money/UserMoneyCell.h"

#include <algorithm>
#include <vector>

#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
namespace usermoneycell {
namespace ui = plat::ui;

constexpr const char* kTable = "varsk";
// The card: the orange area down to kCardBottom, then the button row; its
// texts start below the clear title bar that lies over it.
constexpr double kCardBottom = 200;
constexpr double kTextTop = 68;
// Used twice: as the starting height of the row and its areas, and in layoutSubviews as the cap on
// the buttons' height.
constexpr double kButtonRow = 60;
// Adds to the cell's height alone: 200 + 60 + 10 = 270, which leaves a strip of the cell's own
// grey under the button row.
constexpr double kBottomLimit = 10;
constexpr double kSide = 15;

ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }

std::shared_ptr<ui::Button> button(const ui::Color& color) {
  auto b = std::make_shared<ui::Button>();
  b->setTitleColor(color, ui::kControlStateNormal);
  b->setBackgroundColor(ui::Color::whiteColor());
  return b;
}

// The names given to load.outlet must match those tested in bindOutlet. The cell keeps weak
// pointers to these views, so their place in the view tree has to keep them alive.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<UserMoneyCell>(ui::TableViewCellStyle::Default, UserMoneyCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, kCardBottom + kButtonRow + kBottomLimit}});
  cell->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  // The background starts at -64, above the cell's top edge, and grows further when pulled.
  // Clipping on either the cell or its content view would cut that part off.
  cell->setClipsToBounds(false);
  cell->contentView()->setClipsToBounds(false);
  auto& content = *cell->contentView();
  auto background = std::make_shared<ui::View>();
  background->setBackgroundColor(orange());
  auto title = std::make_shared<ui::Label>();
  title->setFont(ui::Font::systemFontOfSize(14));
  title->setTextColor(ui::Color::whiteColor());
  auto cash = std::make_shared<ui::Label>();
  cash->setFont(ui::Font::boldSystemFontOfSize(36));
  cash->setTextColor(ui::Color::whiteColor());
  auto tips = std::make_shared<ui::Label>();
  tips->setFont(ui::Font::systemFontOfSize(12));
  tips->setTextColor(ui::Color::whiteColor());
  tips->setNumberOfLines(2);
  auto row = std::make_shared<ui::View>();
  // This grey shows through the half-point gaps that layoutSubviews leaves around the white
  // buttons, which makes the dividing lines.
  row->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  auto pay = button(orange());
  auto area = std::make_shared<ui::View>();
  area->setBackgroundColor(ui::Color::whiteColor());
  auto withdraw = button(ui::Color::fromBytes(90, 90, 90));
  // The button sits inside the area, so hiding the area hides the button with it.
  area->addSubview(withdraw);
  row->addSubview(pay);
  row->addSubview(area);
  // Later views lie on top, so the background must come first or it would cover the texts.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{background, title, cash, tips, row}) content.addSubview(v);
  load.outlet("background", background);
  load.outlet("title", title);
  load.outlet("cashLabel", cash);
  load.outlet("withDrawLab", tips);
  load.outlet("payBtn", pay);
  load.outlet("withdrawBtn", withdraw);
  load.outlet("btnView", row);
  load.outlet("btnView2", area);
  return {cell};
}

}  // namespace usermoneycell
}  // namespace

void UserMoneyCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, usermoneycell::build);
}

// Registers first, so a caller needs no setup of its own. The result is null when the load yields
// no cell.
std::shared_ptr<UserMoneyCell> UserMoneyCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<UserMoneyCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

// A view of another type than expected leaves its pointer empty, and an unknown name is ignored.
// The accessors then return null, which is why their users test before use.
void UserMoneyCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::Button;
  using plat::ui::Label;
  if (name == "background") background_ = view;
  if (name == "title") title_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "cashLabel") cashLabel_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "withDrawLab") withDrawLab_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "payBtn") payBtn_ = std::dynamic_pointer_cast<Button>(view);
  if (name == "withdrawBtn") withdrawBtn_ = std::dynamic_pointer_cast<Button>(view);
  if (name == "btnView") btnView_ = view;
  if (name == "btnView2") btnView2_ = view;
}

void UserMoneyCell::awakeFromNib() {
  using namespace usermoneycell;
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  view1BottomHeight = kButtonRow;
  btnView2Height = kButtonRow;
  view1BottomLimit = kBottomLimit;
  if (auto c = cashLabel()) c->setText("0");
  if (auto t = withDrawLab()) t->setText("");
  // Half the screen's width, taken once here; layoutSubviews uses these stored halves rather than
  // the content's current width.
  btnView1Width = width / 2;
  btn2ViewWidth = width / 2;
  if (auto pay = payBtn()) {
    pay->addTarget(this, [this](plat::ui::Control&) { rechargeClick(); }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto w = withdrawBtn()) {
    w->addTarget(this, [this](plat::ui::Control&) { withDrawCashClick(); }, plat::ui::kControlEventTouchUpInside);
  }
  // The origin values are copies of the starting sizes, so they must be taken after the
  // assignments above; earlier, the two row heights would be recorded as 0.
  originMainHeight = frame().height();
  originView1BottomHeight = view1BottomHeight;
  originBtnView2Height = btnView2Height;
  updateViewForLanguage();
}

void UserMoneyCell::updateViewForLanguage() {
  using namespace usermoneycell;
  if (auto t = title()) t->setText(LangUtil::langForKey("Balance", kTable));
  if (auto p = payBtn()) p->setTitle(LangUtil::langForKey("Recharge", kTable), plat::ui::kControlStateNormal);
  if (auto w = withdrawBtn()) {
    w->setTitle(LangUtil::langForKey("Converte into Hongbao", kTable), plat::ui::kControlStateNormal);
  }
  setNeedsLayout();
}

void UserMoneyCell::layoutSubviews() {
  using namespace usermoneycell;
  BaseCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  // At rest the background runs from -64 down to 200, a height of 264. After a pull of 20 it
  // starts at -84 with both sides at -10, so it is 284 high and 20 wider than the content.
  if (auto bg = background_.lock()) {
    bg->setFrame({{bgLeft, bgHeight}, {w - bgLeft - bgRight, kCardBottom - bgHeight}});
  }
  if (auto t = title()) t->setFrame({{kSide, kTextTop}, {w - 2 * kSide, 20}});
  if (auto c = cashLabel()) c->setFrame({{kSide, kTextTop + 22}, {w - 2 * kSide, 48}});
  if (auto t = withDrawLab()) t->setFrame({{kSide, kTextTop + 78}, {w - 2 * kSide, 40}});
  if (auto row = btnView()) row->setFrame({{0, kCardBottom}, {w, std::max(0.0, view1BottomHeight)}});
  // Half a point less than the row, for the line along the bottom: 60 gives 59.5. A row height of
  // 0 gives -0.5, which the frames below clamp to 0.
  const double buttonHeight = std::min(kButtonRow, std::max(0.0, view1BottomHeight)) - 0.5;
  // Without the conversion area beside it, the recharge button takes the
  // whole row rather than leaving the other half empty.
  auto area = btnView2();
  const bool alone = !area || area->isHidden();
  if (auto p = payBtn()) p->setFrame({{0, 0}, {alone ? w : btnView1Width - 0.25, std::max(0.0, buttonHeight)}});
  if (area) {
    // With halves of 160 the recharge button ends at 159.75 and this area starts at 160.25,
    // leaving a half-point line between them.
    area->setFrame({{btnView1Width + 0.25, 0}, {btn2ViewWidth - 0.25, std::max(0.0, std::min(btnView2Height, buttonHeight))}});
    if (auto wd = withdrawBtn()) wd->setFrame(area->bounds());
  }
}

void UserMoneyCell::rechargeClick() {
  // The delegate is held weakly; once it is gone a tap does nothing.
  if (auto d = delegate_.lock()) d->recharge();
}

void UserMoneyCell::withDrawCashClick() {
  if (auto d = delegate_.lock()) d->withDrawCash();
}

// The top moves by the whole pull and each side by half of it: y = -20 gives a top of -84 and
// sides of -10. Scrolling up, with y above 0, puts the resting values back.
void UserMoneyCell::updateBgImageWithScrollY(double y) {
  if (y <= 0) {
    bgHeight = y + kBackgroundTop;
    bgLeft = bgRight = y * 0.5;
  } else {
    bgHeight = kBackgroundTop;
    bgLeft = bgRight = 0;
  }
  setNeedsLayout();
  // Called directly so the new frames apply within this scroll step instead of waiting for the
  // next layout pass.
  layoutSubviews();
}
