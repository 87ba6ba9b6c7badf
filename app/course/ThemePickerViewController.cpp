/*
 * Lists the theme categories with a check mark each and lets the user choose several. viewDidLoad
 * starts the load, and its reply fills items() and marks those named in chosenIds(); a tap flips a
 * mark in items(), and the cells are drawn from there. The done button joins the marked ids,
 * stores them in chosenIds(), passes them to answer() and leaves the screen. The ids travel as one
 * comma-separated text in both directions.
 */
#include "app/course/ThemePickerViewController.h"

#include "app/account/LoginMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "app/course/TagsTexts.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/ui/SimpleCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace themepicker {
constexpr double kTop = 64;
constexpr const char* kChosenImage = "check";
constexpr const char* kUnchosenImage = "check2";
// Finds the separator line again on a reused cell.
constexpr int kLineTag = 4401;

// Splits at every comma and keeps empty pieces. The text done() writes, such as "3,7,", gives "3",
// "7" and an empty piece, which matches only an item with an empty id.
std::vector<std::string> piecesOf(const std::string& text) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(',', at);
    pieces.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return pieces;
}
}  // namespace themepicker

void ThemePickerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace themepicker;
  items().clear();
  // The blocks hold the screen weakly, so a pending load or the bar button does not keep a closed
  // screen alive.
  std::weak_ptr<ThemePickerViewController> weak =
      std::static_pointer_cast<ThemePickerViewController>(shared_from_this());
  // Started before the table exists, which is why the block tests tableView_. Should the reply
  // come before the table is built, the reloadData at the end of this method shows it. A failure
  // leaves the list empty without a message.
  LoginMgr::sharedInstance().directLoadThemeCategoriesCompletionBlock(
      [weak](const std::vector<ThemeCategoriesModel>& list) {
        auto s = weak.lock();
        if (!s) return;
        s->items() = list;
        const std::vector<std::string> pieces = piecesOf(s->chosenIds());
        for (auto& item : s->items()) {
          // Marks that come with the loaded list are discarded; chosenIds(), read when the reply
          // arrives, alone decides. Whole ids are compared, so "1" does not mark "12".
          item.isSlected = false;
          for (const auto& piece : pieces) {
            if (piece == item.id) item.isSlected = true;
          }
        }
        if (s->tableView_) s->tableView_->reloadData();
      },
      [](const std::string&) {});
  const plat::ui::Rect bounds = view()->bounds();
  tableView_ = std::make_shared<plat::ui::TableView>(
      plat::ui::Rect{{0, kTop}, {bounds.width(), bounds.height()}}, plat::ui::TableViewStyle::Plain);
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::fromBytes(239, 239, 239));
  // The interface file has to be registered under its name before the table is told to build cells
  // from it.
  SimpleCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(SimpleCell::kInterfaceFile, SimpleCell::kReuseIdentifier);
  auto self = weak.lock();
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(tagstexts::kDoneKey), plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
      }));
  tableView_->reloadData();
}

int ThemePickerViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(items().size());
}

std::shared_ptr<plat::ui::TableViewCell> ThemePickerViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  using namespace themepicker;
  auto cell = std::dynamic_pointer_cast<SimpleCell>(tableView.dequeueReusableCellWithIdentifier(SimpleCell::kReuseIdentifier));
  if (!cell) cell = SimpleCell::create();
  const auto row = static_cast<size_t>(path.row);
  // A negative row turns into a huge unsigned value and is caught here too; the cell then goes
  // back without a record.
  if (row >= items().size()) return cell;
  const ThemeCategoriesModel& item = items()[row];
  cell->setThemeCategoriesModel(item);
  if (hidesArrow()) {
    if (auto arrow = cell->arrowView()) arrow->setHidden(true);
  }
  if (auto check = cell->checkBtn()) check->setHidden(true);
  // A reused cell already has its image view, so one is made only the first time. The image is set
  // on every pass, since the old one shows another row's mark.
  auto mark = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->accessoryView());
  if (!mark) {
    mark = std::make_shared<plat::ui::ImageView>(plat::ui::Rect{{0, 0}, {20, 20}});
    cell->setAccessoryView(mark);
  }
  mark->setImage(plat::ui::Image::imageNamed(item.isSlected ? kChosenImage : kUnchosenImage));
  // Added once per cell; without the test each reuse would stack another line.
  if (!cell->contentView()->viewWithTag(kLineTag)) {
    auto line = std::make_shared<plat::ui::View>(
        plat::ui::Rect{{0, kRowHeight - 1}, {plat::ui::Screen::mainScreen().bounds().width(), 1}});
    line->setBackgroundColor(plat::ui::Color::fromBytes(240, 240, 240));
    line->setTag(kLineTag);
    cell->contentView()->addSubview(line);
  }
  return cell;
}

void ThemePickerViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& path) {
  tableView.deselectRowAtIndexPath(path, true);
  const auto row = static_cast<size_t>(path.row);
  if (row >= items().size()) return;
  // Flips this row only and leaves the others, so several can be chosen. The mark lives in the
  // record, not in the cell, and so survives scrolling; the reload redraws the image from it.
  items()[row].isSlected = !items()[row].isSlected;
  tableView.reloadRowsAtIndexPaths({path}, plat::ui::TableViewRowAnimation::None);
}

void ThemePickerViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  // The window is null while the view is not on screen.
  if (auto window = view()->window()) window->endEditing(true);
}

void ThemePickerViewController::done() {
  std::string ids;
  for (const auto& item : items()) {
    // Goes in list order, not in the order of the taps, with a comma after each id: items 3 and 7
    // give "3,7,".
    if (item.isSlected) ids += item.id + ",";
  }
  // Stored before the empty test, so an empty choice also replaces the earlier one, although the
  // screen then stays open and answer() is not called.
  chosenIds() = ids;
  if (ids.empty()) {
    TipsUtil::showWithText(LangUtil::langForKey(tagstexts::kStyleNotNullKey, tagstexts::kTable));
    return;
  }
  answer(ids);
  // Without a navigation controller the answer is still delivered and just the pop is skipped.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
