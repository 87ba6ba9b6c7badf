#include "app/course/selectdirectionViewController.h"

#include "app/core/ToolObject.h"
#include "app/home/find/filterModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace directionchoice {
namespace ui = plat::ui;
constexpr const char* kCellIdentifier = "selectdirectionCell";
constexpr const char* kIdKey = "id";
constexpr const char* kNameKey = "name";
constexpr double kFontSize = 13;
}  // namespace directionchoice

void selectdirectionViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  directions_.clear();
}

int selectdirectionViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(directions_.size()) + 1;
}

std::shared_ptr<plat::ui::TableViewCell> selectdirectionViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace directionchoice;
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
  }
  const auto row = static_cast<size_t>(indexPath.row);
  const std::string chosen = filterModel::sharedInstance().directionID;
  std::string id;
  if (row == 0) {
    cell->textLabel()->setText(kAnyTitle);
  } else if (row - 1 < directions_.size()) {
    id = ToolObject::getStringValueInDic(directions_[row - 1], kIdKey);
    cell->textLabel()->setText(ToolObject::getStringValueInDic(directions_[row - 1], kNameKey));
  }
  const bool marked = row == 0 ? chosen.empty() : (!id.empty() && id == chosen);
  cell->setAccessoryType(marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
  return cell;
}

std::optional<double> selectdirectionViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                      const plat::ui::IndexPath&) {
  return kRowHeight;
}

void selectdirectionViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                     const plat::ui::IndexPath& indexPath) {
  using namespace directionchoice;
  const auto row = static_cast<size_t>(indexPath.row);
  filterModel& filter = filterModel::sharedInstance();
  if (row == 0) {
    filter.directionID.clear();
    filter.direction.clear();
  } else if (row - 1 < directions_.size()) {
    filter.directionID = ToolObject::getStringValueInDic(directions_[row - 1], kIdKey);
    filter.direction = ToolObject::getStringValueInDic(directions_[row - 1], kNameKey);
  } else {
    return;
  }
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
