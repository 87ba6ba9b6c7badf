// BaseTableViewController: a screen with one full-height table below the
// navigation bar, its data source and delegate. Subclasses answer the rows
// and cells; the base answers none and plain white cells.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class BaseTableView;

class BaseTableViewController : public BaseViewController,
                                public plat::ui::TableViewDataSource,
                                public plat::ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  std::shared_ptr<BaseTableView> tableview() const { return tableview_; }

 protected:
  std::shared_ptr<BaseTableView> tableview_;
};
