// MoneyViewController: the wallet. The balance card (UserMoneyCell) with
// its line of money tips, recharge and the conversion into a red envelope,
// and every bill of the signed-in user grouped by local day, newest first,
// twenty a page. Follows "MONEY_UPDATE_BANANCE" (balance again),
// "MONEY_UPDATE_LIST" (bills from the first page, new card) and
// "MONEY_UPATE_MAIN_VIEW" (reload when next shown). Its opener sets
// hasWithdraw from the money manager before pushing it. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/money/UserMoneyCell.h"
#include "app/ui/BaseTableView.h"
#include "platform/ui/TableView.h"

class BillCell;
class CustomTextAutoFooter;

// One section of the wallet's list: a day of bills, its header the
// "create_time" of its first bill ("%.0f").
struct MoneyDaySection {
  std::string header;
  std::vector<std::shared_ptr<BillCell>> items;
};

class MoneyViewController : public BaseViewController,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public UserMoneyDelegate,
                            public BaseTableViewDelegate {
 public:
  static constexpr int32_t kPageSize = 20;
  static constexpr double kRowHeight = 55;
  static constexpr double kSectionHeaderHeight = 25;
  // The conversion area's height, taken off the card when it is hidden.
  static constexpr double kConversionHeight = 38;

  ~MoneyViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;

  void getBalance();
  void getDetailList();
  void reloadData();
  void callUpdateView() { updateView_ = true; }
  void setupUserMoneyCell();
  void setWithItemVisible();
  void setMoneyTips();
  void loadWithdrawVisible();

  // UserMoneyDelegate.
  void recharge() override;
  void withDrawCash() override;
  // BaseTableViewDelegate.
  void btnRefreshClick() override;
  void clearDataSource() override;

  // The table.
  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

  int64_t hasWithdraw() const { return hasWithdraw_; }
  void setHasWithdraw(int64_t v) { hasWithdraw_ = v; }
  double lastTime() const { return lastTime_; }
  const std::optional<std::string>& timeStr() const { return timeStr_; }
  const std::vector<MoneyDaySection>& sections() const { return sections_; }
  const std::shared_ptr<UserMoneyCell>& usermoneyCell() const { return usermoneyCell_; }
  std::shared_ptr<BaseTableView> tableView() const { return tableView_; }
  std::shared_ptr<CustomTextAutoFooter> footer() const { return footer_; }
  double available_money() const { return available_money_; }
  double withdraw_money() const { return withdraw_money_; }
  bool isNextView() const { return isNextView_; }
  bool updateView() const { return updateView_; }

  // The day key of a bill time (ms) as the list compares them: "yyyyMMdd".
  static std::string dayOf(double createTimeMs);

 private:
  void detailArrived(const Json::Value& content);
  void detailFailed();
  void setTitleBarAlpha(double alpha);

  std::shared_ptr<BaseTableView> tableView_;
  std::shared_ptr<CustomTextAutoFooter> footer_;
  std::vector<MoneyDaySection> sections_;
  std::shared_ptr<UserMoneyCell> usermoneyCell_;
  double lastTime_ = -1;
  std::optional<std::string> timeStr_;
  int64_t hasWithdraw_ = 0;
  double available_money_ = 0;
  double withdraw_money_ = 0;
  double unpay_money_ = 0;
  double duein_money_ = 0;
  bool setTitleAlpha_ = false;
  bool isNextView_ = false;
  bool updateView_ = false;
  // Counts the restarts of the list: a page asked before the latest
  // restart is dropped when it arrives, so two restarts in a row (the
  // recharge screen's notice and the manager's) never show a day twice.
  uint64_t listGeneration_ = 0;
};
