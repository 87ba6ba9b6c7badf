// BQHomeHotTableView: the "Hot" page of the home tab: the teachers and the
// live and recorded classes the application server recommends
// (BQHomeHotModel), the first alone as a card rounded at both ends and the
// rest as one card below it. It shows the stored first page at once, loads
// pages of 20 through HomeMgr by the count held, pages while 10 rows are
// still to come, and opens a live or recorded class that names its course,
// else the record's user page. Made with HomeListTableView::create; main
// thread.
#pragma once

#include <memory>
#include <vector>

#include "app/home/home/HomeListTableView.h"

class BQHomeHotModel;

// The reuse identifier of the hot list's cards.
inline constexpr const char* kHomeHotCellIdentifier = "BQHomeHotTableViewStr";

class BQHomeHotTableView : public HomeListTableView {
 public:
  using Records = std::vector<std::shared_ptr<BQHomeHotModel>>;

  BQHomeHotTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);

  using HomeListTableView::addData;
  using HomeListTableView::loadData;
  void loadData(int size) override;
  void addData(int size) override;
  void readDefData() override;

  const Records& sourceData() const { return sourceData_; }
  size_t allCount() const { return allCount_; }
  bool isloadData() const { return isloadData_; }
  // The record a row shows.
  std::shared_ptr<BQHomeHotModel> recordAt(const plat::ui::IndexPath& indexPath) const;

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
  Records sourceData_;
  size_t allCount_ = 0;
  bool isloadData_ = false;
};
