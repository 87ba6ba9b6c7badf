/*
 * Puts one plain table under the bar area and makes the screen its delegate and data source, so
 * the table calls back into the row and cell methods that subclasses override. tableview_ is null
 * until viewDidLoad has run, so an override calls this one before using it.
 */
#include "app/core/BaseTableViewController.h"

#include "app/core/ToolObject.h"
#include "app/ui/BaseTableView.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kCellIdentifier = "searchTableViewCell";
constexpr const char* kScreenBackground = "#F2F2F2";
constexpr double kTableTop = 64;
}  // namespace

void BaseTableViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ToolObject::colorWithHexString(kScreenBackground).value_or(plat::ui::Color::clearColor()));
  const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
  // On a screen 568 high the table starts at 64 and is 504 high, ending at the bottom edge.
  tableview_ = std::make_shared<BaseTableView>(
      plat::ui::Rect{{0, kTableTop}, {screen.width, screen.height - kTableTop}}, plat::ui::TableViewStyle::Plain);
  // shared_from_this needs the screen to be owned by a shared_ptr already.
  auto self = std::dynamic_pointer_cast<BaseTableViewController>(shared_from_this());
  tableview_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  tableview_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableview_->setBackgroundColor(plat::ui::Color::clearColor());
  tableview_->setSeparatorColor(plat::ui::Color::clearColor());
  view()->addSubview(tableview_);
}

int BaseTableViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 0; }

std::shared_ptr<plat::ui::TableViewCell> BaseTableViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  // A reused cell keeps its earlier row's content; the colours are set just once, on creation.
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(plat::ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(plat::ui::Color::whiteColor());
  }
  return cell;
}
