// BQHomeFollowTableView: the "Follow" page of the home tab: section 0 is
// one card with the signed-in user's latest post (`model`), section 1 the
// home records (`sourceData`), the recent activity of the people the user
// follows, each with its unread count. It shows the stored latest post and
// first page at once, reloads them through HomeMgr (the latest post, then
// pages of 20 by the last record's `create_time` and the count held),
// pages while 10 rows are still to come, marks a record read when its
// owner's page opens, opens courses, and posts "BQNoFollWData" when a load
// ends with no records so that the home tab can move to the hot page.
// Made with HomeListTableView::create; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/home/home/HomeListTableView.h"

class BQDynamicModel;

// Posted (no object) when a load of the follow list ends with no records.
inline constexpr const char* kNotificationNoFollowData = "BQNoFollWData";
// The reuse identifier of the follow list's cards.
inline constexpr const char* kHomeFollowCellIdentifier = "BQHomeFollowTableViewStr";

class BQHomeFollowTableView : public HomeListTableView {
 public:
  using Records = std::vector<std::shared_ptr<BQDynamicModel>>;

  BQHomeFollowTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);

  using HomeListTableView::addData;
  using HomeListTableView::loadData;
  void loadData(int size) override;
  void addData(int size) override;
  void readDefData() override;

  const Records& sourceData() const { return sourceData_; }
  // The user's latest post; an empty record when none is known.
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  // The paging cursor: "-1" for a first page, then the last record's time.
  const std::string& lastTime() const { return lastTime_; }
  size_t allCount() const { return allCount_; }
  bool isloadData() const { return isloadData_; }

  // ---- Data source and delegate ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                        const plat::ui::IndexPath& indexPath) override;

 protected:
  size_t recordCount() const override { return sourceData_.size(); }

 private:
  // Marks the record read: its unread count goes to 0 once the server
  // accepted, and the table shows it.
  void markRead(const std::shared_ptr<BQDynamicModel>& record);

  Records sourceData_;
  std::shared_ptr<BQDynamicModel> model_;
  std::string lastTime_ = "-1";
  size_t allCount_ = 0;
  bool isloadData_ = false;
};
