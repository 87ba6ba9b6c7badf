// RechangeViewController: recharge by a free amount: the balance card
// (UserMoneyCell, its buttons hidden) and the pay cell
// (RechangeTableViewCell: the amount in whole yuan and the WeChat Pay and
// PayPal buttons); optional statement rows after them. A payment's success
// toasts "Recharge Ok" and posts "MONEY_UPDATE_BANANCE" and
// "MONEY_UPDATE_LIST"; its failure toasts "pay fail". Opened by
// MoneyUtil; main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/money/UserMoneyCell.h"
#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

class BillCell;
namespace plat::ui {
class Button;
class Label;
class TextField;
}  // namespace plat::ui

// The amount field and the two pay buttons. From the interface file
// "RechangeTableViewCell" (registered here), without selection style.
class RechangeTableViewCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "RechangeTableViewCell";

  using BaseCell::BaseCell;
  static std::shared_ptr<RechangeTableViewCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  void updateViewForLanguage();
  void completeInput();
  void weixinPay();
  void paypalPay();

  void setDelegate(std::weak_ptr<UserMoneyDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::Label> tips() const { return tips_.lock(); }
  std::shared_ptr<plat::ui::TextField> money() const { return money_.lock(); }
  std::shared_ptr<plat::ui::Button> weixinPayButton() const { return weixinPay_.lock(); }
  std::shared_ptr<plat::ui::Button> paypalPayButton() const { return paypalPay_.lock(); }

 private:
  std::weak_ptr<UserMoneyDelegate> delegate_;
  std::weak_ptr<plat::ui::Label> tips_;
  std::weak_ptr<plat::ui::TextField> money_;
  std::weak_ptr<plat::ui::Button> weixinPay_;
  std::weak_ptr<plat::ui::Button> paypalPay_;
};

class RechangeViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate,
                               public UserMoneyDelegate {
 public:
  static constexpr int32_t kStatementPageSize = 8;
  static constexpr double kStatementRowHeight = 55;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;

  void getBalance();
  // The first eight statements as rows after the pay cell.
  void loadBankStatements();
  // The amount typed, in whole yuan; none when it is not above 0 (then
  // the overlay asks for one and the field takes the focus).
  std::optional<int32_t> checkedAmount();

  // UserMoneyDelegate: WeChat Pay and PayPal.
  void recharge() override;
  void withDrawCash() override;

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

  float cash() const { return cash_; }
  const std::shared_ptr<UserMoneyCell>& balanceCell() const { return balanceCell_; }
  const std::shared_ptr<RechangeTableViewCell>& payCell() const { return payCell_; }
  const std::vector<std::shared_ptr<BillCell>>& statements() const { return statements_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  // The last toast text shown by a payment's outcome.
  const std::string& lastToast() const { return lastToast_; }

 private:
  void toast(const std::string& text);
  void paid(bool refreshBalance);

  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<UserMoneyCell> balanceCell_;
  std::shared_ptr<RechangeTableViewCell> payCell_;
  std::vector<std::shared_ptr<BillCell>> statements_;
  float cash_ = 0;
  bool titleBarFlag_ = false;
  std::string lastToast_;
};
