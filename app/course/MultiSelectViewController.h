// MultiSelectViewController: a flat list of labels with a check button per
// row, at most maxCount chosen (0: any number) and, with isHaveSelect, at
// least one. It works on copies of the offered records and writes their
// marks back only on Done, which answers the chosen records (dataType and
// indexPath handed back unchanged) and goes back; leaving by the back
// button changes nothing. Pushed by its opener; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

class ThemeCategoriesModel;

class MultiSelectViewControllerDelegate {
 public:
  using Labels = std::vector<std::shared_ptr<ThemeCategoriesModel>>;
  virtual ~MultiSelectViewControllerDelegate() = default;
  virtual void multiSelectDidFinishDataType(const Labels& selected, int64_t dataType) {
    (void)selected;
    (void)dataType;
  }
  virtual void multiSelectDidFinishIndexPath(const Labels& selected, const plat::ui::IndexPath& indexPath) {
    (void)selected;
    (void)indexPath;
  }
};

class MultiSelectViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
 public:
  using Labels = MultiSelectViewControllerDelegate::Labels;
  static constexpr double kRowHeight = 50;

  const Labels& dataList() const { return dataList_; }
  void setDataList(Labels l) { dataList_ = std::move(l); }
  const Labels& selectedList() const { return selectedList_; }
  void setSelectedList(Labels l) { selectedList_ = std::move(l); }
  const std::vector<ThemeCategoriesModel>& tmpDataList() const { return tmpDataList_; }
  int64_t count() const { return count_; }
  int32_t maxCount() const { return maxCount_; }
  void setMaxCount(int32_t n) { maxCount_ = n; }
  bool isHaveSelect() const { return isHaveSelect_; }
  void setIsHaveSelect(bool on) { isHaveSelect_ = on; }
  int64_t dataType() const { return dataType_; }
  void setDataType(int64_t t) { dataType_ = t; }
  const plat::ui::IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(const plat::ui::IndexPath& p) { indexPath_ = p; }
  void setDelegate(std::weak_ptr<MultiSelectViewControllerDelegate> d) { delegate_ = std::move(d); }
  // A title set before loading replaces "select_tag_view_title".
  void setScreenTitle(const std::string& t) { screenTitle_ = t; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }

  void viewDidLoad() override;
  // Flips row `row`'s copy within the limit, else the maximum toast.
  void toggleRow(int row);
  void done();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  Labels dataList_;
  Labels selectedList_;
  std::vector<ThemeCategoriesModel> tmpDataList_;
  int64_t count_ = 0;
  int32_t maxCount_ = 0;
  bool isHaveSelect_ = true;
  int64_t dataType_ = 0;
  plat::ui::IndexPath indexPath_;
  std::optional<std::string> screenTitle_;
  std::weak_ptr<MultiSelectViewControllerDelegate> delegate_;
  std::shared_ptr<plat::ui::TableView> tableView_;
};
