// BQEvaluateViewController: the star-class assessments of the signed-in
// user's lessons, opened from the recent list's evaluation row: pages of 8
// by the last item's "create_time" ("-1" first) through IMMgr, asked for
// once a row within 10 of the end is shown while a full page came last; a
// shorter page or a failed request ends paging for the screen's life. An
// empty list shows the no-data view. Showing the screen and every answer
// clear the unread-evaluation mark. A row opens the lesson's evaluation
// details. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class BQEvaluateViewController : public BaseViewController,
                                 public plat::ui::TableViewDataSource,
                                 public plat::ui::TableViewDelegate {
 public:
  static constexpr int kPageSize = 8;
  static constexpr int kPrefetchRows = 10;
  static constexpr const char* kFirstCursor = "-1";

  ~BQEvaluateViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // Asks for the next page when another may follow.
  void loadData();

  const Json::Value& data() const { return data_; }
  const std::string& lastTime() const { return lastTime_; }
  bool isloadData() const { return isloadData_; }
  std::shared_ptr<plat::ui::TableView> table() const { return table_; }
  std::shared_ptr<plat::ui::View> noNotiView() const { return noNotiView_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewWillDisplayCell(plat::ui::TableView& tableView, plat::ui::TableViewCell& cell,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void showPage(const Json::Value& reply);

  Json::Value data_{Json::arrayValue};
  std::string lastTime_ = kFirstCursor;
  bool isloadData_ = true;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::View> noNotiView_;
};
