// selectdirectionViewController: the teaching-direction choice of the
// teacher filter. It lists "不限" first, then the directions it holds, the
// row of the filter's current direction marked ("不限" while none is
// chosen). A tap writes the choice into the shared filter state ("不限"
// clears it) and pops the screen. The direction list itself is not loaded
// yet, so only "不限" shows. Pushed by the filter screen; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseTableViewController.h"

class selectdirectionViewController : public BaseTableViewController {
 public:
  static constexpr const char* kAnyTitle = "不限";
  static constexpr double kRowHeight = 45;

  void viewDidLoad() override;

  // The directions after "不限" ({"id", "name"} dictionaries).
  const std::vector<Json::Value>& directions() const { return directions_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::vector<Json::Value> directions_;
};
