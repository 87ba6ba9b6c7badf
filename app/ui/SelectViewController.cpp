/*
 * Shows a list of titles with one row checked and hands the picked entry to a delegate before
 * leaving the screen. viewDidLoad makes this controller both data source and delegate of the
 * table; the cells then read their titles from dataList_ and their check mark from selectedIndex_.
 * Picking a row does not itself move the check: it reports the entry and pops the screen.
 */
#include "app/ui/SelectViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

using plat::ui::Color;
using plat::ui::Rect;

const char* const SelectViewController::kCheckImage = "check";
const char* const SelectViewController::kCellIdentifier = "CellIdentifier";

namespace selectscreen {
constexpr const char* kTitleKey = "title";
constexpr double kHeaderHeight = 10;
constexpr double kLineHeight = 0.5;
constexpr double kTitleFontSize = 16;
constexpr int kLineTag = 1;
Color lineGrey() { return Color::fromBytes(242, 242, 242); }
Color titleGrey() { return Color::fromBytes(90, 90, 90); }
}  // namespace selectscreen

void SelectViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const plat::ui::Size size = view()->bounds().size;
  tableView_ = plat::ui::make<plat::ui::TableView>(Rect(0, kTableTop, size.width, size.height),
                                                   plat::ui::TableViewStyle::Plain);
  // The pointer is cast down to this class first, because only from here can it be converted to
  // the two table interfaces.
  auto self = std::dynamic_pointer_cast<SelectViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  // The table's own separators are off because each cell carries its own thin line.
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(Color::clearColor());
  tableView_->setRowHeight(kRowHeight);
  tableView_->setSectionHeaderHeight(selectscreen::kHeaderHeight);
  view()->addSubview(tableView_);
  // Must exist before the reload, since the checked row's cell takes it as its accessory.
  accessoryView_ = plat::ui::make<plat::ui::ImageView>(plat::ui::Image::imageNamed(kCheckImage));
  tableView_->reloadData();
}

void SelectViewController::done() {
  // Without a navigation controller there is nothing to pop, and the screen stays.
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int SelectViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(dataList_.size());
}

std::shared_ptr<plat::ui::TableViewCell> SelectViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Line, font and colour are set once per new cell. A reused cell already has them, and adding
  // the line again would pile up subviews as the table scrolls.
  if (!cell) {
    cell = plat::ui::make<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    const double width = plat::ui::Screen::mainScreen().bounds().size.width;
    auto line = plat::ui::make<plat::ui::View>(
        Rect(0, kRowHeight - selectscreen::kLineHeight, width, selectscreen::kLineHeight));
    line->setBackgroundColor(selectscreen::lineGrey());
    line->setTag(selectscreen::kLineTag);
    cell->contentView()->addSubview(line);
    cell->textLabel()->setFont(plat::ui::Font::systemFontOfSize(selectscreen::kTitleFontSize));
    cell->textLabel()->setTextColor(selectscreen::titleGrey());
  }
  // A negative row turns into a huge unsigned number, so the single check against the size covers
  // both ends.
  const size_t row = static_cast<size_t>(indexPath.row);
  std::string title;
  if (row < dataList_.size()) {
    const Json::Value& entry = dataList_[row];
    // The object test comes first because JsonCpp's isMember may only be asked of an object or
    // null. An entry without a string title gives an empty row.
    if (entry.isObject() && entry.isMember(selectscreen::kTitleKey) &&
        entry[selectscreen::kTitleKey].isString()) {
      title = entry[selectscreen::kTitleKey].asString();
    }
  }
  cell->textLabel()->setText(title);
  // One check image for the whole table: it moves to the checked row.
  if (indexPath.row == selectedIndex_) {
    cell->setAccessoryView(accessoryView_);
  } else if (cell->accessoryView() == accessoryView_) {
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

std::optional<double> SelectViewController::tableViewHeightForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  return kRowHeight;
}

std::optional<double> SelectViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  // The same height is given to the table in viewDidLoad; change both through the constant.
  return selectscreen::kHeaderHeight;
}

void SelectViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                           const plat::ui::IndexPath& indexPath) {
  const size_t row = static_cast<size_t>(indexPath.row);
  // A copy, so the entry stays valid if the delegate's reaction changes the list. A row out of
  // range gives a null value.
  const Json::Value data = row < dataList_.size() ? dataList_[row] : Json::Value();
  // The delegate may release the last outside reference to this controller; this one keeps it
  // alive until done() has returned.
  auto keep = shared_from_this();
  // Told before the pop, so the receiver has the choice before this screen starts to leave.
  if (auto d = delegate_.lock()) d->selectDidFinish(indexPath, data);
  done();
}

// Starting to scroll ends any text editing in this view, which puts the keyboard away.
void SelectViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }
