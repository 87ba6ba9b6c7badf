// BQNotiFicationListViewController: the user's business notices, newest
// first, in pages of 20 from the application server (IMMgr
// getBusiNotifyList, "im/busiNotify/load"), each page asked for from the
// create time of the last notice held. Opened by the recent list's notice
// button; each opening starts from the first page. Paging stops for good
// after a short page or a failed request. A tap opens what the notice is
// about (the chat with the sharer, the post, the wallet). Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class BQNoticeModel;

namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

class BQNotiFicationListViewController : public BaseViewController,
                                         public plat::ui::TableViewDataSource,
                                         public plat::ui::TableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr const char* kCellIdentifier = "tableCell";
  static constexpr const char* kFirstPageTime = "-1";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Asks for the next page, unless one is under way or paging has ended.
  void loadData();

  const std::vector<std::shared_ptr<BQNoticeModel>>& data() const { return data_; }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  const std::string& lastTime() const { return lastTime_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<plat::ui::View>& noNotiView() const { return noNotiView_; }

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<BQNoticeModel> noticeAt(int section) const;

  std::vector<std::shared_ptr<BQNoticeModel>> data_;
  std::shared_ptr<plat::ui::TableView> table_;
  std::string lastTime_ = kFirstPageTime;
  bool isloadData_ = true;
  std::shared_ptr<plat::ui::View> noNotiView_;
  std::shared_ptr<plat::ui::Label> noNotiLabel_;
};
