// teacherListViewController: the teachers that match the teacher filter, as
// a grid of cards three to a row, in pages of 21 from the application
// server ("/singlelive/filterTeacher"): the first page on load, on a
// pull-down, whenever the filter screen goes off screen ("reloadteacherlist")
// and after a sign-in that an unsigned load waited for; the next page on a
// pull-up. The signed-in user never shows among the teachers. A card opens
// its teacher's page; the bar buttons open the search and the filter. While
// it exists it also takes up fresh one-to-one lesson invitations. Made with
// a plain constructor and shown on a navigation controller; main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/home/find/teachListCell.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/TableView.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;
class filterModel;

namespace teacherlist {
inline constexpr const char* kFilterTeacherApi = "/singlelive/filterTeacher";
inline constexpr const char* kPageSize = "21";
inline constexpr int kRequestTag = 1000;
inline constexpr const char* kInvitationTooOldReport = "邀请超时 Failed: err=%@";
inline constexpr const char* kClassName = "teacherListViewController";
// An invitation older than this (in whole seconds) is only reported.
inline constexpr int64_t kInvitationLifeSeconds = 60;
// A fresh invitation opens its lesson this long after it came.
inline constexpr double kInvitationDelaySeconds = 2;

// The request's parameters from the filter state, the signed-in user's
// uid and token, and the number of teachers held (the cursor).
Json::Value requestParams(const filterModel& filter, const std::string& loginUid, const std::string& loginToken,
                          size_t page);
// Applies an accepted page's "content" to the list: a first page (page 0)
// replaces it; the dictionaries are appended in order, but for the one
// whose "uid" is the signed-in user's. Answers the new count.
size_t applyPage(std::vector<Json::Value>& list, size_t page, const Json::Value& content, const std::string& loginUid);
// The records of grid row `row` under "1", "2" and "3".
Json::Value rowRecords(const std::vector<Json::Value>& list, int row);
}  // namespace teacherlist

class teacherListViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public teachlistdelegate {
 public:
  static constexpr const char* kTitle = "LIVE";
  static constexpr double kRowHeight = 155;

  ~teacherListViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void initalldata();
  void initui();
  void addnotification();
  // Requests the page after the teachers held (the first when none).
  void reloadtableview();
  // From the first page again.
  void resetpage();
  // A sign-in came: stops waiting for it and loads.
  void reloaddata();
  // The search and the filter screens.
  void left();
  void right();
  int tableviewrow() const;
  void btnselect(plat::ui::Button& button) override;
  void inv(const plat::Notification& notification);

  const std::vector<Json::Value>& teacherlist() const { return teacherlist_; }
  size_t page() const { return page_; }
  std::shared_ptr<plat::ui::TableView> tableview() const { return tableview_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<CustomTextBackFooter>& footer() const { return footer_; }

  // Kept for callers; the request reads the filter state instead.
  std::string teaching_direction, gender, evaluate_star, online_status, nationality, city;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;

 private:
  std::shared_ptr<teacherListViewController> self();
  // Pushed (animated) on the navigation controller, the bottom bar hidden.
  void pushWithoutBottomBar(const plat::ui::ViewController::Ptr& screen);
  void pageArrived(const Json::Value& envelope);

  std::shared_ptr<plat::ui::TableView> tableview_;
  std::vector<Json::Value> teacherlist_;
  size_t page_ = 0;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<CustomTextBackFooter> footer_;
  std::vector<plat::ObserverToken> signInWaits_;
};
