// MyMainTagsViewController: the main-tag screen over the teaching-tag tree:
// one section per subject area, one row per category with the labels chosen
// in it. Labels may be chosen in at most maxCount (2) categories; a tap on a
// category opens the multiple-choice screen on its labels (at most 5).
// Done answers one group ("area-category" with its chosen labels) per
// category that holds some, flag YES, and goes back. It starts from the
// signed-in user's stored labels whatever lists the opener set; a failed
// or empty tree shows the table's network-error page, whose button loads
// again. Pushed by its opener; main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/course/MultiSelectViewController.h"
#include "app/course/TagsMgr.h"
#include "app/ui/BaseTableView.h"

class MyMainTagsViewControllerDelegate {
 public:
  virtual ~MyMainTagsViewControllerDelegate() = default;
  virtual void didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t flag) {
    (void)groups;
    (void)flag;
  }
};

class MyMainTagsViewController : public BaseViewController,
                                 public plat::ui::TableViewDataSource,
                                 public plat::ui::TableViewDelegate,
                                 public BaseTableViewDelegate,
                                 public MultiSelectViewControllerDelegate {
 public:
  using Labels = TagsMgr::Labels;
  static constexpr int32_t kMaxCategories = 2;
  static constexpr int32_t kMaxLabels = 5;
  static constexpr double kHeaderHeight = 25;
  static constexpr double kMinRowHeight = 50;
  static constexpr const char* kCellIdentifier = "SimpleCell";

  const std::vector<TagsModel>& dataList() const { return dataList_; }
  void setDataList(std::vector<TagsModel> l) { dataList_ = std::move(l); }
  // While loading, the labels chosen so far.
  const Labels& selectedList() const { return selectedList_; }
  void setSelectedList(Labels l) { selectedList_ = std::move(l); }
  // After Done, the answer.
  const std::vector<TagsModel>& selectedGroups() const { return selectedGroups_; }
  int32_t maxCount() const { return maxCount_; }
  // Row key ("section-row") to the row of each category holding labels.
  const std::map<std::string, plat::ui::IndexPath>& count() const { return count_; }
  int64_t dataType() const { return dataType_; }
  void setDataType(int64_t t) { dataType_ = t; }
  void setDelegate(std::weak_ptr<MyMainTagsViewControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<BaseTableView> tableView() const { return tableView_; }

  void viewDidLoad() override;
  void loadData();
  void done();

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

  // BaseTableViewDelegate: the retry loads again; clearing empties the tree.
  void btnRefreshClick() override { loadData(); }
  void clearDataSource() override { dataList_.clear(); }

  // The multiple-choice screen's answer for a category row.
  void multiSelectDidFinishIndexPath(const Labels& selected, const plat::ui::IndexPath& indexPath) override;

 private:
  static std::string keyOf(const plat::ui::IndexPath& path);
  TagsModel* categoryAt(const plat::ui::IndexPath& path);
  void markRows();

  std::vector<TagsModel> dataList_;
  Labels selectedList_;
  std::vector<TagsModel> selectedGroups_;
  int32_t maxCount_ = kMaxCategories;
  std::map<std::string, plat::ui::IndexPath> count_;
  int64_t dataType_ = 0;
  std::weak_ptr<MyMainTagsViewControllerDelegate> delegate_;
  std::shared_ptr<BaseTableView> tableView_;
};
