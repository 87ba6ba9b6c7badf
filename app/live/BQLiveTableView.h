// BQLiveTableView: one page of the live-course screen: the courses of one
// live status in pages of 20, the cursor being the number of rows received
// since the last refresh. One request at a time; a page of 20 lets the
// next one load (5 rows before the end), a shorter page or a failure stops
// paging until the next refresh (a pull, "40001" or the owner's
// loadData), whose first page replaces the rows. "40002" marks its course
// as booked. The button of another teacher's course to come that the user
// has not booked books it; rows, their other buttons and the teacher's
// avatar hand the course to LiveUtil or the teacher's page to `context`.
// Make it with create(); the owner sets `context` and `live_status` before
// the first loadData. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/live/BQLiveListCell.h"
#include "platform/ui/TableView.h"

class LiveModel;
class CustomTextNormalHeader;
namespace plat {
struct Notification;
}  // namespace plat
namespace plat::ui {
class ViewController;
}  // namespace plat::ui

class BQLiveTableView : public plat::ui::TableView,
                        public plat::ui::TableViewDelegate,
                        public plat::ui::TableViewDataSource,
                        public BQLiveListCellDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kPrefetchRows = 5;
  static constexpr const char* kCellIdentifier = "cell";

  using TableView::TableView;
  ~BQLiveTableView() override;
  static std::shared_ptr<BQLiveTableView> initWithFrame(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);

  void loadData();
  void addData();
  void subscribeCourseOk(const plat::Notification& notification);
  void btnClick(const std::shared_ptr<LiveModel>& model) override;
  // The full-screen player of the address, over the key window's root.
  void play(const std::string& url);
  void live(const std::string& courseId);

  plat::ui::ViewController* context() const { return context_.lock().get(); }
  void setContext(const std::shared_ptr<plat::ui::ViewController>& screen) { context_ = screen; }
  int64_t live_status() const { return liveStatus_; }
  void setLive_status(int64_t status) { liveStatus_ = status; }
  const std::vector<std::shared_ptr<LiveModel>>& data() const { return data_; }
  int allSize() const { return allSize_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }

  // ---- Data source and delegate ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void received(const std::vector<std::shared_ptr<LiveModel>>& rows);
  void subscribe(const std::shared_ptr<LiveModel>& model);

  std::vector<std::shared_ptr<LiveModel>> data_;
  int allSize_ = 0;
  bool isloadData_ = false;
  std::weak_ptr<plat::ui::ViewController> context_;
  int64_t liveStatus_ = 0;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::set<std::string> subscribing_;  // courses whose booking is under way
};
