// LiveCourseTableView: the second page of the learning record: the
// signed-in user's live-class records in pages of 20 by the last row's
// "create_time" (-1 first), loaded by pulling up and once by the screen
// (the header is hidden). Each row's cell gets the pay action (only for a
// record that still owes money: the in-app purchase screen) and the
// courseware action (the record's courseware notes); neither runs while
// the list is editing. In edit mode picked rows collect in `selectArray`;
// the screen's "delete" removes them on the server and at once from the
// list. An empty list asks the screen for its no-data page; a failed page
// on an empty list shows the network-error page, whose retry loads again.
// A row that is not being picked opens its course through LiveUtil. Make
// it with LiveCourseTableView::create(frame). Main thread.
#pragma once

#include <memory>
#include <vector>

#include <json/value.h>

#include "app/ui/NetErrorPage.h"
#include "app/ui/PQBaseTableView.h"

class CourseModel;
class MyCourseViewController;

class LiveCourseTableView : public PQBaseTableView, public NetErrorPageDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kRowHeight = 184;
  static constexpr const char* kReuseIdentifier = "tableCell";

  static std::shared_ptr<LiveCourseTableView> create(const plat::ui::Rect& frame);
  using PQBaseTableView::PQBaseTableView;
  ~LiveCourseTableView() override;

  static constexpr double kLoadingRestSeconds = 1;

  void loadData() override;
  // Only ends both refresh controls.
  void refreshData() override;
  // ---- Error page ----
  void btnRefreshClick() override { loadData(); }
  void clearDataSource() override { _datas.clear(); }
  bool isLoading() const { return _isLoading; }
  void clickDelBtn(plat::ui::Button& button) override;
  // Deletes the picked rows (after the screen ended editing); while the
  // list still edits it only drops the picks.
  void clickDelBtn();
  // Drops the picks and ends editing.
  void clickCancelBtn();

  // The records of a page's "content" (its object items, in order) and
  // the cursor after them: the last one's "create_time" (`cursor` is kept
  // for a page without records).
  static std::vector<std::shared_ptr<CourseModel>> recordsOfPage(const Json::Value& content, double* cursor);

  std::shared_ptr<MyCourseViewController> viewCtroller() const { return viewCtroller_.lock(); }
  void setViewCtroller(const std::shared_ptr<MyCourseViewController>& screen) { viewCtroller_ = screen; }
  double lastTime() const { return lastTime_; }

  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  plat::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void showPage(const Json::Value& content);
  void failed();
  void restLoading();

  double lastTime_ = -1;
  std::weak_ptr<MyCourseViewController> viewCtroller_;
};
