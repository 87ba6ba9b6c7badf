// LearningNoteViewController: a user's learning notes: one row for each
// record (a live class, a lesson, a chat or a group chat) under which the
// user keeps favourites, with the related user, the time, the record's
// kind and one note as preview. Pages of 20 go by the number of rows held;
// a pull-down, the network-error page's button and "reloadListView" (the
// note page deleted a record's last favourite) load the first page again,
// a pull-up the next one. A tap opens the record's favourites on the note
// page; a swipe deletes all of the record's favourites. The opener sets
// `tag_id` (the user, as text) before the screen shows. Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/core/BaseTableViewController.h"
#include "app/ui/BaseTableView.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;
class NoDataView;

class LearningNoteViewController : public BaseTableViewController, public BaseTableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr const char* kListApi = "account/favorites/load";
  static constexpr int kRequestTag = 1000;
  static constexpr double kFooterHeight = 15;

  ~LearningNoteViewController() override;

  const std::string& tag_id() const { return tag_id_; }
  void setTag_id(const std::string& uid) { tag_id_ = uid; }

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  // ---- Actions ----
  // The first page (YES) or the next one.
  void loadtada(bool firstPage);
  // Deletes every favourite of the row's record.
  void deleteEntryAtIndexPath(const plat::ui::IndexPath& indexPath);
  // The row's height for a list entry (the index is not consulted).
  static double gethight2(const Json::Value& entry, const plat::ui::IndexPath& indexPath);
  void btnRefreshClick() override;
  void clearDataSource() override;

  // ---- State ----
  // The entries, in the server's order.
  const Json::Value& entries() const { return entries_; }
  bool finished() const { return finished_; }
  std::shared_ptr<NoDataView> noDataView() const { return noDataView_; }
  std::shared_ptr<CustomTextNormalHeader> refreshHeader() const { return refreshHeader_; }
  std::shared_ptr<CustomTextBackFooter> refreshFooter() const { return refreshFooter_; }
  // The last page request (null before the first).
  const BaseMgr::RequestHandle& pageRequest() const { return pageRequest_; }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::vector<plat::ui::TableViewRowAction> tableViewEditActionsForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<LearningNoteViewController> self();
  void showPage(const Json::Value& page, bool firstPage);
  void endRefreshing();
  void removeEntry(const std::string& recordId, Json::ArrayIndex row);

  std::string tag_id_;
  Json::Value entries_{Json::arrayValue};
  bool finished_ = false;
  // Counts first-page requests: an answer to a request older than the last
  // first page is dropped.
  uint64_t generation_ = 0;
  std::shared_ptr<NoDataView> noDataView_;
  std::shared_ptr<plat::ui::View> footer_;
  std::shared_ptr<CustomTextNormalHeader> refreshHeader_;
  std::shared_ptr<CustomTextBackFooter> refreshFooter_;
  BaseMgr::RequestHandle pageRequest_;
};
