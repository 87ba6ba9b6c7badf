// MyReservationViewController and MyReservationTableView: the live courses
// the signed-in user reserved, in the course cell, in pages of 8 by the
// last row's "create_time" (-1 first; pulling down starts again). A row's
// button reserves or cancels through the cell; a course that is live or
// has ended then opens its room or playback, and a course in state 3 also
// opens an empty text editor, whose text is not sent. The screen has the
// edit switch of the platform's screens but nothing turns it on, and the
// table deletes nothing. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/course/CourseTableViewCell.h"
#include "app/ui/PQBaseTableView.h"
#include "app/ui/TextAreaViewController.h"

class MyReservationViewController;
namespace plat::ui {
class BarButtonItem;
}

class MyReservationTableView : public PQBaseTableView,
                               public CourseCellDelegate,
                               public TextAreaViewControllerDelegate {
 public:
  static constexpr int kPageSize = 8;
  static constexpr double kRowHeight = 115;
  static constexpr const char* kReuseIdentifier = "tableCell";

  static std::shared_ptr<MyReservationTableView> create(const plat::ui::Rect& frame);
  using PQBaseTableView::PQBaseTableView;
  ~MyReservationTableView() override;

  void refreshData() override;
  void loadData() override;

  void courseBtnClick(const std::shared_ptr<CourseModel>& model, CourseTableViewCell& cell) override;
  void editTextAreaDidFinish(const std::string& text) override;
  // Presents the full-screen player with the address over the key
  // window's root screen.
  void play(const std::string& url);

  std::shared_ptr<MyReservationViewController> curVC() const { return curVC_.lock(); }
  void setCurVC(const std::shared_ptr<MyReservationViewController>& screen) { curVC_ = screen; }
  double lastTime() const { return lastTime_; }
  int pageSize() const { return pageSize_; }

  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  plat::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyle(plat::ui::TableView& tableView, plat::ui::TableViewCellEditingStyle style,
                                   const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void load(bool fromStart);
  void showPage(const Json::Value& content, bool replace);

  int idx_ = 1;
  double lastTime_ = -1;
  int pageSize_ = kPageSize;
  std::weak_ptr<MyReservationViewController> curVC_;
};

class MyReservationViewController : public BaseViewController {
 public:
  ~MyReservationViewController() override;

  void viewDidLoad() override;
  // The platform's edit switch (no item of this screen calls it).
  void setEditing(bool editing, bool animated);
  void clickCancelBtn();

  std::shared_ptr<MyReservationTableView> tableView() const { return tableView_; }
  bool editing() const { return editing_; }

 private:
  std::shared_ptr<MyReservationTableView> tableView_;
  bool editing_ = false;
  std::shared_ptr<plat::ui::BarButtonItem> rightItem_;
};
