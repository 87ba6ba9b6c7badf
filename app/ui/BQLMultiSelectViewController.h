// BQLMultiSelectViewController: a pushed screen listing texts that the user
// ticks, up to maxCount at once, and hands back with the done button of
// the navigation bar (texts, dictionaries, texts again to a block and the
// indices to another), then pops. BQLMultiSelectCell is its row, with a
// tick mark on the right. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
}  // namespace plat::ui

// Receives the result of a confirmed selection. Both methods have empty bodies, so a receiver
// overrides just what it needs.
class BQLMultiSelectDelegate {
 public:
  virtual ~BQLMultiSelectDelegate() = default;
  virtual void returnArray(const std::vector<std::string>& texts) { (void)texts; }
  // Called after returnArray, with the ticked entries whole and in row order. The list is empty
  // when the screen was filled from plain texts.
  virtual void returnMutableArray(const std::vector<Json::Value>& dictionaries) { (void)dictionaries; }
};

class BQLMultiSelectCell : public plat::ui::TableViewCell {
 public:
  static const char* const kNormalImage;    // "check2"
  static const char* const kSelectedImage;  // "check"

  BQLMultiSelectCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  std::shared_ptr<plat::ui::Button> multiView() const { return multiView_; }

 private:
  void initViews();
  // Selected state shows the tick; the screen sets it each time it prepares the row.
  std::shared_ptr<plat::ui::Button> multiView_;
};

class BQLMultiSelectViewController : public BaseViewController,
                                     public plat::ui::TableViewDataSource,
                                     public plat::ui::TableViewDelegate {
 public:
  // Applies unless setMaxCount is called, and is large enough to act as no limit for ordinary
  // lists.
  static constexpr int32_t kDefaultMaxCount = 10000;
  static constexpr int kLineTag = 1;

  BQLMultiSelectViewController();
  void viewDidLoad() override;
  void done();

  int32_t maxCount() const { return maxCount_; }
  // Read at each tap, so a new value affects later taps but does not remove ticks already made.
  // With 0 or less no row can be ticked.
  void setMaxCount(int32_t n) { maxCount_ = n; }
  // The screen shares ownership of the delegate, which therefore lives at least as long as the
  // screen holds it.
  void setDelegate(std::shared_ptr<BQLMultiSelectDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::string>& array() const { return array_; }
  // Set before the view loads, since the flags are sized then. The texts are overwritten at load
  // if dictionaries are set too.
  void setArray(std::vector<std::string> a) { array_ = std::move(a); }
  const std::optional<std::vector<Json::Value>>& mutableArray() const { return mutableArray_; }
  // Each entry's "name" string becomes its row's text. Passing nullopt leaves the texts of
  // setArray in use, while an empty list gives an empty table.
  void setMutableArray(std::optional<std::vector<Json::Value>> a) { mutableArray_ = std::move(a); }
  void setRetArray(std::function<void(const std::vector<std::string>&)> b) { retArray_ = std::move(b); }
  // Gets zero-based row numbers in ascending order, after the delegate and the text block have
  // been called.
  void setIndexArray(std::function<void(const std::vector<int64_t>&)> b) { indexArray_ = std::move(b); }
  std::shared_ptr<plat::ui::TableView> table() const { return table_; }
  // "1" for a ticked row, "0" otherwise.
  const std::vector<std::string>& selArray() const { return selArray_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                        const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<plat::ui::TableView> table_;
  // As long as array_ once the view has loaded; a tap on a row beyond its end is ignored.
  std::vector<std::string> selArray_;
  int32_t maxCount_ = kDefaultMaxCount;
  std::shared_ptr<BQLMultiSelectDelegate> delegate_;
  std::vector<std::string> array_;
  // Kept whole beside the names taken from it, so that done() can return the original entries.
  std::optional<std::vector<Json::Value>> mutableArray_;
  std::function<void(const std::vector<std::string>&)> retArray_;
  std::function<void(const std::vector<int64_t>&)> indexArray_;
};
