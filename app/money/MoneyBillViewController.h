// MoneyBillViewController: the bill detail, opened from a wallet row with
// the bill (`topViewData`). The header (MoneyBillCell), then for every kind
// but the live lesson the bill's own row and the feedback row; for a
// live-lesson bill the entries of its gift, reward and course-fee lists, 8
// a page, one list after the other (gifts and rewards by the time of their
// last entry, course fees by the count received), and the feedback row
// once all are in. A tapped expense entry with an amount still to pay
// opens the coin purchase; the next balance ("MONEY_UPDATE_BANANCE") takes
// the available coins off that amount. The feedback row's button opens the
// complaint editor, whose text goes to "bank/feedback/submit". One page is
// asked at a time. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/ui/TextAreaViewController.h"
#include "platform/ui/TableView.h"

class BillCell;
class CustomTextAutoFooter;
class MoneyBillCell;
namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class MoneyBillViewController : public BaseViewController,
                                public plat::ui::TableViewDataSource,
                                public plat::ui::TableViewDelegate,
                                public TextAreaViewControllerDelegate {
 public:
  static constexpr int32_t kPageSize = 8;
  static constexpr double kRowHeight = 55;
  static constexpr double kFeedbackHeight = 100;
  static constexpr int64_t kFeedbackMaxCount = 1000;
  // loadListIdx.
  static constexpr int32_t kGifts = 1;
  static constexpr int32_t kRewards = 2;
  static constexpr int32_t kCourseFees = 3;

  // A row below the header: a record, or the feedback row.
  struct Row {
    std::shared_ptr<BillCell> bill;
    bool feedback = false;
  };

  ~MoneyBillViewController() override;

  void viewDidLoad() override;

  const std::shared_ptr<BillCell>& topViewData() const { return topViewData_; }
  void setTopViewData(std::shared_ptr<BillCell> bill) { topViewData_ = std::move(bill); }

  void getDetailList();
  void getBalance();
  void feedbackClick();
  void editTextAreaDidFinish(const std::string& text) override;

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

  // Section 1's rows.
  const std::vector<Row>& rows() const { return rows_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<CustomTextAutoFooter> footer() const { return footer_; }
  const std::shared_ptr<MoneyBillCell>& topView() const { return topView_; }
  const std::shared_ptr<plat::ui::TableViewCell>& feedbackView() const { return feedbackView_; }
  std::shared_ptr<plat::ui::Button> feedbackButton() const { return feedbackButton_.lock(); }
  const std::optional<plat::ui::IndexPath>& selectedPath() const { return selectedPath_; }
  double lastTime() const { return lastTime_; }
  double rewardLastTime() const { return rewardLastTime_; }
  int32_t current_count() const { return current_count_; }
  int32_t loadListIdx() const { return loadListIdx_; }
  bool isNoMoreData() const { return isNoMoreData_; }
  // A page is on its way.
  bool isLoading() const { return loading_; }

 private:
  void buildFeedbackView();
  void closeList();
  void entriesArrived(int32_t list, const Json::Value& content);
  void entriesFailed(int32_t list);

  std::shared_ptr<BillCell> topViewData_;
  std::vector<Row> rows_;
  bool hasSection1_ = false;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<CustomTextAutoFooter> footer_;
  std::shared_ptr<MoneyBillCell> topView_;
  std::shared_ptr<plat::ui::TableViewCell> feedbackView_;
  std::weak_ptr<plat::ui::Button> feedbackButton_;
  std::optional<plat::ui::IndexPath> selectedPath_;
  double lastTime_ = -1;
  double rewardLastTime_ = -1;
  int32_t current_count_ = 0;
  int32_t loadListIdx_ = kGifts;
  bool isNoMoreData_ = false;
  // A page is on its way: a second ask waits for it.
  bool loading_ = false;
};
