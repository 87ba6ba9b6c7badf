// LiveListViewController: the developer's list of the titles of the
// courses live now, 40 a page by the last row's start time ("-1" first);
// pulling down starts again from the first page, pulling up loads the next.
// A row opens its course through LiveUtil. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;
class LiveModel;

class LiveListViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate {
 public:
  static constexpr int kPageSize = 40;
  static constexpr const char* kCellIdentifier = "LiveListCellID";

  void viewDidLoad() override;
  void initViews();
  void loadMore();

  const std::shared_ptr<plat::ui::TableView>& mTableView() const { return mTableView_; }
  const std::vector<std::shared_ptr<LiveModel>>& datalist() const { return datalist_; }
  const std::string& lastTime() const { return lastTime_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<CustomTextBackFooter>& footer() const { return footer_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<plat::ui::TableView> mTableView_;
  std::vector<std::shared_ptr<LiveModel>> datalist_;
  std::string lastTime_ = "-1";
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<CustomTextBackFooter> footer_;
};
