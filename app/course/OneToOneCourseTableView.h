// OneToOneCourseTableView: the first page of the learning record: the
// signed-in student's one-to-one lesson records in pages of 20 by the
// last row's "create_time" (-1 first), loaded only by pulling up (the
// header is hidden; pulling down fetches nothing). Each row's cell gets
// its pay (only for a lesson that still owes money), courseware and
// evaluation actions, none of which runs while the list is editing. In
// edit mode picked rows collect in `selectArray`; the screen's "delete"
// removes them on the server and at once from the list, whatever the
// answer. An empty list asks the screen for its no-data page; a failed
// first load shows the network-error page, whose button asks again. Make
// it with OneToOneCourseTableView::create(frame). Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/ui/PQBaseTableView.h"

class CourseModel;
class MyCourseViewController;

class OneToOneCourseTableView : public PQBaseTableView, public BaseTableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kRowHeight = 184;
  static constexpr const char* kReuseIdentifier = "tableCell";

  static std::shared_ptr<OneToOneCourseTableView> create(const plat::ui::Rect& frame);
  using PQBaseTableView::PQBaseTableView;
  ~OneToOneCourseTableView() override;

  void refreshData() override;
  void loadData() override;
  // Deletes the picked rows (after the screen ended editing); while the
  // list still edits it only drops the picks.
  void clickDelBtn(plat::ui::Button& button) override;
  void clickDelBtn();
  // Drops the picks and ends editing.
  void clickCancelBtn();
  void btnRefreshClick() override;
  void clearDataSource() override;

  std::shared_ptr<MyCourseViewController> viewCtroller() const { return viewCtroller_.lock(); }
  void setViewCtroller(const std::shared_ptr<MyCourseViewController>& screen) { viewCtroller_ = screen; }
  double lastTime() const { return lastTime_; }
  int pageSize() const { return pageSize_; }

  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  plat::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyle(plat::ui::TableView& tableView, plat::ui::TableViewCellEditingStyle style,
                                   const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void initList();
  void showPage(const Json::Value& content);
  void showFailure();
  void openPurchase();
  void openNotes(const std::shared_ptr<CourseModel>& record);
  void openEvaluation(const std::shared_ptr<CourseModel>& record);

  int idx_ = 1;
  double lastTime_ = -1;
  int pageSize_ = kPageSize;
  std::weak_ptr<MyCourseViewController> viewCtroller_;
};
