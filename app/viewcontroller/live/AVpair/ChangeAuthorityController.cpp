/*
 * Builds a modal page with a one-row caption table beside a table of five settings, where at most
 * one setting is ticked. Taps on the right table keep currentRightIndex_ in step with the tick;
 * the apply button turns that index into a buffer, closes the page and passes the buffer to the
 * delegate. listOf ties each table to its text list, so both tables share one set of callbacks.
 * loadTheConfig has to run before those callbacks, because it fills the lists and makes the
 * tables.
 */
#include "app/viewcontroller/live/AVpair/ChangeAuthorityController.h"

#include "platform/BuildSettings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace {
namespace changeauthority {

constexpr const char* kTitle = "修改权限";
constexpr const char* kBack = "返回";
constexpr const char* kApply = "应用修改权限";
constexpr const char* kChoose = "选择权限";
// Row order matters: the row index picks both the label here and the key in kBufferSettings, so
// the two arrays must be reordered together.
constexpr const char* kSettings[ChangeAuthorityController::kSettingCount] = {
    "权限全开", "权限全关", "仅音频上行", "仅视频上行", "仅音频视频上行"};

constexpr double kTableTop = 68;
constexpr double kLeftShare = 0.4;
constexpr double kLeftHeight = 88;
// Measured from the screen's bottom: 45 for the button's gap, 50 for its height and 5 more, which
// keeps the right table clear of the button.
constexpr double kRightBottomGap = 100;
constexpr double kButtonWidth = 100;
constexpr double kButtonHeight = 50;
constexpr double kButtonBottomGap = 45;
constexpr double kRowFontSize = 14;

}  // namespace changeauthority
}  // namespace

const char* const ChangeAuthorityController::kBufferSettings[kSettingCount] = {
    "av.authority.allOn", "av.authority.allOff", "av.authority.audioUp", "av.authority.videoUp",
    "av.authority.audioVideoUp"};

std::optional<std::vector<uint8_t>> ChangeAuthorityController::bufferForRow(int32_t row) {
  // -1, the index for no tick, fails this check too, so change() needs no test of its own before
  // asking.
  if (row < 0 || row >= kSettingCount) return std::nullopt;
  return plat::BuildSettings::shared().hexBytes(kBufferSettings[row], kBufferLength);
}

void ChangeAuthorityController::viewDidLoad() {
  namespace ui = plat::ui;
  ViewController::viewDidLoad();
  setTitle(changeauthority::kTitle);
  // The page holds its navigation item and so this button; a strong pointer in the action would
  // close a cycle and keep the page alive.
  std::weak_ptr<ChangeAuthorityController> weak =
      std::static_pointer_cast<ChangeAuthorityController>(shared_from_this());
  navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::itemWithTitle(changeauthority::kBack, ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->exit();
      }));
  loadTheConfig();
}

void ChangeAuthorityController::loadTheConfig() {
  namespace ui = plat::ui;
  namespace ca = changeauthority;
  view()->setBackgroundColor(ui::Color::whiteColor());
  currentLeftIndex_ = -1;
  currentRightIndex_ = -1;
  leftViewArray_ = {ca::kChoose};
  rightViewArray_.assign(std::begin(ca::kSettings), std::end(ca::kSettings));

  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  const double h = screen.height();
  // On a 375 by 667 screen the left table is 150 wide; the right one starts at x 150, is 225 wide
  // and 667 - 100 - 68 = 499 high.
  leftTableView_ = ui::make<ui::TableView>(ui::Rect{{0, ca::kTableTop}, {w * ca::kLeftShare, ca::kLeftHeight}});
  leftTableView_->setScrollEnabled(false);
  rightTableView_ = ui::make<ui::TableView>(ui::Rect{
      {w * ca::kLeftShare, ca::kTableTop}, {w * (1 - ca::kLeftShare), h - ca::kRightBottomGap - ca::kTableTop}});
  auto self = std::static_pointer_cast<ChangeAuthorityController>(shared_from_this());
  for (const auto& table : {leftTableView_, rightTableView_}) {
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
  }

  changeButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  changeButton_->setFrame({{(w - ca::kButtonWidth) / 2, h - ca::kButtonBottomGap - ca::kButtonHeight},
                           {ca::kButtonWidth, ca::kButtonHeight}});
  changeButton_->setTitle(std::string(ca::kApply), ui::kControlStateNormal);
  changeButton_->layer().setCornerRadius(ca::kButtonHeight / 2);
  changeButton_->layer().setMasksToBounds(true);
  std::weak_ptr<ChangeAuthorityController> weak = self;
  changeButton_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->change();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(changeButton_);
}

const std::vector<std::string>& ChangeAuthorityController::listOf(const plat::ui::TableView& tableView) const {
  return &tableView == leftTableView_.get() ? leftViewArray_ : rightViewArray_;
}

int ChangeAuthorityController::tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int /*section*/) {
  return static_cast<int>(listOf(tableView).size());
}

std::shared_ptr<plat::ui::TableViewCell> ChangeAuthorityController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  namespace ui = plat::ui;
  auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell) {
    cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    if (&tableView == rightTableView_.get()) cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  }
  const auto& list = listOf(tableView);
  // exit() and change() empty the lists while the tables are still on screen for the closing
  // animation, so a row asked for late can lie past the end; the cell then keeps the text it has.
  if (path.row >= 0 && static_cast<size_t>(path.row) < list.size()) cell->textLabel()->setText(list[path.row]);
  cell->textLabel()->setFont(cell->textLabel()->font().fontWithSize(changeauthority::kRowFontSize));
  return cell;
}

void ChangeAuthorityController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& path) {
  namespace ui = plat::ui;
  if (&tableView != rightTableView_.get()) return;
  for (int row = 0; row < static_cast<int>(rightViewArray_.size()); ++row) {
    if (row == path.row) continue;
    if (auto other = tableView.cellForRowAtIndexPath({path.section, row})) {
      other->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
  }
  auto cell = tableView.cellForRowAtIndexPath(path);
  if (!cell) return;
  // Tapping a ticked row clears it: a first tap on row 2 sets the index to 2, a second sets it
  // back to -1, and applying then hands over no buffer.
  if (cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    currentRightIndex_ = -1;
  } else {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    currentRightIndex_ = path.row;
  }
}

void ChangeAuthorityController::exit() {
  rightViewArray_.clear();
  dismissViewControllerAnimated(true);
}

void ChangeAuthorityController::change() {
  // The buffer is looked up before the page closes. The delegate is told last, even when there is
  // no buffer, and the call does not wait for the closing animation.
  const auto buffer = bufferForRow(currentRightIndex_);
  leftViewArray_.clear();
  rightViewArray_.clear();
  dismissViewControllerAnimated(true);
  if (changeDelegate_) changeDelegate_->changeAuthority(buffer);
}
