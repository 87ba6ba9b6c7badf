// FilterViewController: the label choice of the find-teacher tab: a row
// for all categories, then every second-level label of the label tree (as
// TagsMgr keeps it), the label in use checked. A tap hands the row's label
// id ("all" for all categories) to the delegate and pops the screen. A
// failed load of the tree is reported and leaves the "all" row. Its view
// comes from the interface file "FilterViewController". Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

struct TagsModel;

class FilterViewControllerDelegate {
 public:
  virtual ~FilterViewControllerDelegate() = default;
  // The chosen label id; "all" for all categories.
  virtual void didFinishFilterViewController(const std::string& labelId) = 0;
};

class FilterViewController : public BaseViewController,
                             public plat::ui::InterfaceFileOwner,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "FilterViewController";
  static constexpr const char* kClassName = "FilterViewController";
  static constexpr double kRowHeight = 71;

  FilterViewController();
  ~FilterViewController() override;

  void loadView() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void viewDidLoad() override;

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_.lock(); }
  const std::vector<TagsModel>& dataList() const { return dataList_; }
  void setDelegate(std::weak_ptr<FilterViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::string& selectedID() const { return selectedID_; }
  void setSelectedID(const std::string& id) { selectedID_ = id; }

  // The "all" row, then the tree's second-level labels once loaded.
  void initData();

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::weak_ptr<plat::ui::TableView> tableView_;
  std::vector<TagsModel> dataList_;
  std::weak_ptr<FilterViewControllerDelegate> delegate_;
  std::string selectedID_;
};
