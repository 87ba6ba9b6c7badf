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

#include <json/value.h>

#include "app/feed/NoteListViewController.h"
#include "app/ui/BaseTableView.h"

class LearningNoteViewController : public NoteListViewController, public BaseTableViewDelegate {
 public:
  static constexpr const char* kListApi = "account/favorites/load";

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
  const Json::Value& entries() const { return rows_; }

  // ---- Table ----
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 protected:
  void loadPage(bool firstPage) override { loadtada(firstPage); }
  double rowHeight(const Json::Value& row) const override;
  void deleteRowAtIndexPath(const plat::ui::IndexPath& indexPath) override { deleteEntryAtIndexPath(indexPath); }
  plat::ui::View* deleteDecorationOf(plat::ui::TableViewCell& cell) const override;

 private:
  std::shared_ptr<LearningNoteViewController> self();
  void showPage(const Json::Value& page, bool firstPage) override;
  // The network-error page over an empty list.
  void pageFailed() override;
  void removeEntry(const std::string& recordId, Json::ArrayIndex row);

  std::string tag_id_;
};
