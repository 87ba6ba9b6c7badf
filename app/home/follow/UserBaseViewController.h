// UserBaseViewController: the base of a settings-style user page: the data
// source and delegate of its subclass's table, drawing `dataList` (groups
// of settings items with their header and footer titles) with the
// settings cell: the first row of every section 130 points high, the
// others 44; a tap runs the item's option or opens its screen. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/HLSettingGroup.h"
#include "platform/ui/TableView.h"

class UserBaseViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate {
 public:
  static constexpr double kFirstRowHeight = 130;
  static constexpr double kRowHeight = 44;

  std::vector<std::shared_ptr<HLSettingGroup>>& dataList() { return dataList_; }

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<std::string> tableViewTitleForFooterInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<HLSettingGroup> group(int section) const;
  std::shared_ptr<HLSettingItem> item(const plat::ui::IndexPath& indexPath) const;

  std::vector<std::shared_ptr<HLSettingGroup>> dataList_;
};
