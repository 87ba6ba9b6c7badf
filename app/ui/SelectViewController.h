// SelectViewController: a list of choices with the current one checked; a
// tap hands the row's index path and dictionary to the delegate and pops
// the screen. The row shows the dictionary's "title"; other keys travel
// back untouched. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class ImageView;
}  // namespace plat::ui

// Receives the picked row. An implementer must be owned by a shared_ptr kept elsewhere, because
// the controller holds its delegate weakly and does not keep it alive.
class SelectViewControllerDelegate {
 public:
  virtual ~SelectViewControllerDelegate() = default;
  // Both arguments are references, so copy what must outlast the call. There is no default body,
  // so a concrete delegate has to implement this.
  virtual void selectDidFinish(const plat::ui::IndexPath& indexPath, const Json::Value& data) = 0;
};

class SelectViewController : public BaseViewController,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate {
 public:
  static const char* const kCheckImage;      // "check"
  static const char* const kCellIdentifier;  // "CellIdentifier"
  static constexpr double kTableTop = 64;
  static constexpr double kRowHeight = 50;

  void viewDidLoad() override;

  const std::vector<Json::Value>& dataList() const { return dataList_; }
  // Takes the list by value and moves it in, so a caller that hands over a temporary pays for no
  // copy of the records. It only stores the list and asks no table to reload. References to
  // records of the previous list are invalid afterwards.
  void setDataList(std::vector<Json::Value> list) { dataList_ = std::move(list); }
  int64_t selectedIndex() const { return selectedIndex_; }
  // Stores the index as given, with no check against the size of dataList_, so the index may be
  // set before the list.
  void setSelectedIndex(int64_t index) { selectedIndex_ = index; }
  void setDelegate(std::weak_ptr<SelectViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::string& content() const { return content_; }
  void setContent(std::string c) { content_ = std::move(c); }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::ImageView> accessoryView() const { return accessoryView_; }

  void done();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                         const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  std::vector<Json::Value> dataList_;
  int64_t selectedIndex_ = 0;
  // Weak, so a delegate that itself owns this controller forms no ownership cycle with it.
  std::weak_ptr<SelectViewControllerDelegate> delegate_;
  std::string content_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::ImageView> accessoryView_;
};
