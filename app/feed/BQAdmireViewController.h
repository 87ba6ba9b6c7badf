// BQAdmireViewController: the admirations and comments other users gave
// the signed-in user's posts ("Admire&Discuss"), in the server's order,
// pages of 8 from IMMgr by the last item's "create_time" ("-1" first);
// only a full page lets the next be asked for, which happens when a row
// within 10 of the end is about to show; a failed page ends paging for the
// visit. Each page that arrives, and each appearance, clears the unread
// mark of the recent list's admire row. A row opens its post's page; its
// voice bubble plays the comment. Opened from the recent list's admire
// row. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class BQAdmireViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate {
 public:
  static constexpr int kPageSize = 8;
  static constexpr size_t kPrefetchLead = 10;
  static constexpr double kRowHeight = 96;

  ~BQAdmireViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateViewForLanguage() override;

  // The next page, when one may be asked for.
  void loadData();

  const Json::Value& data() const { return data_; }
  const std::string& lastTime() const { return lastTime_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  const std::shared_ptr<plat::ui::View>& noNotiView() const { return noNotiView_; }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kRowHeight;
  }
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                        const plat::ui::IndexPath& indexPath) override;

 private:
  Json::Value data_{Json::arrayValue};
  std::string lastTime_ = "-1";
  bool isloadData_ = true;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::View> noNotiView_;
};
