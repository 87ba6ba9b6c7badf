// NoteListViewController: what the note lists (a user's learning notes,
// the notes of one record) share: their rows as a JSON array, paged 20 at
// a time with a pull-down for the first page and a pull-up for the next
// (an answer to a request older than the last first page is dropped, and
// a next page after the last asks for nothing), the white footer, the
// no-data page added once, and the swipe's delete action whose blank
// title lets the row's own decoration show. Each list asks for its pages,
// lays out its rows and deletes on the server itself. Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/core/BaseTableViewController.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;
class NoDataView;

class NoteListViewController : public BaseTableViewController {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kRequestTag = 1000;
  static constexpr double kFooterHeight = 15;

  // ---- State ----
  bool finished() const { return finished_; }
  std::shared_ptr<NoDataView> noDataView() const { return noDataView_; }
  std::shared_ptr<CustomTextNormalHeader> refreshHeader() const { return refreshHeader_; }
  std::shared_ptr<CustomTextBackFooter> refreshFooter() const { return refreshFooter_; }
  // The last page request (null before the first).
  const BaseMgr::RequestHandle& pageRequest() const { return pageRequest_; }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  // The list's row height; 0 for a row it does not hold.
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  // One delete action for a list whose rows may go, none otherwise.
  std::vector<plat::ui::TableViewRowAction> tableViewEditActionsForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 protected:
  // The first page (true) or the next one.
  virtual void loadPage(bool firstPage) = 0;
  virtual double rowHeight(const Json::Value& row) const = 0;
  // Whether a swipe may delete rows, and the delete of the row's entry.
  virtual bool rowsMayGo() const { return true; }
  virtual void deleteRowAtIndexPath(const plat::ui::IndexPath& indexPath) = 0;
  // The delete decoration of one of the list's cells, if it is one.
  virtual plat::ui::View* deleteDecorationOf(plat::ui::TableViewCell& cell) const = 0;

  // The footer and the two refresh controls, which call loadPage.
  void installPaging();
  // Starts a page: a first page begins again and outdates every request
  // before it; false (the footer stopped) for a next page after the last.
  bool beginPage(bool firstPage);
  // Asks `api` for a page: an accepted answer's "content" goes to
  // showPage, a failure to pageFailed; the answers of an outdated request
  // are dropped, and another code changes nothing, not even the refresh
  // controls.
  void requestPage(const std::string& api, Json::Value params, bool firstPage);
  virtual void showPage(const Json::Value& page, bool firstPage) = 0;
  // Stops the refresh controls.
  virtual void pageFailed() { endRefreshing(); }
  // The page's entries after the rows (in their place for a first page);
  // the last page is one shorter than a whole one. The table reloads and
  // the refresh controls stop.
  void takePage(const Json::Value& page, bool firstPage);
  void endRefreshing();
  // Puts the no-data page up, once; the list never takes it away.
  void showNoData(std::shared_ptr<NoDataView> page);
  // The row of the entry whose `key` is `id` (at `row` unless the list
  // changed meanwhile); none when it is gone.
  std::optional<Json::ArrayIndex> takeOut(const char* key, const std::string& id, Json::ArrayIndex row);
  // After takeOut left rows: the row goes from the table, and a list left
  // shorter than the screen asks for its next page a moment later.
  void removeShownRow(Json::ArrayIndex at);

  Json::Value rows_{Json::arrayValue};
  BaseMgr::RequestHandle pageRequest_;

 private:
  std::shared_ptr<NoteListViewController> self();

  bool finished_ = false;
  // Counts first-page requests.
  uint64_t generation_ = 0;
  std::shared_ptr<NoDataView> noDataView_;
  std::shared_ptr<plat::ui::View> footer_;
  std::shared_ptr<CustomTextNormalHeader> refreshHeader_;
  std::shared_ptr<CustomTextBackFooter> refreshFooter_;
};
