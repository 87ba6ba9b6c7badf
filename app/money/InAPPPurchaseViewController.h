// InAPPPurchaseViewController: the coin packages sold through the store,
// one DiamondCell each: the server's packages (with turning indicators)
// until the store's products are known, then priced rows. A tap buys the
// row's store product through IAPMgr; "IAP_MGR_STATUS" tells how it went.
// Type 1 (a top-up for a pending purchase) runs `option` and closes after
// a purchase. Opened by the wallet, MoneyUtil and the lesson and live
// screens; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseMgr.h"
#include "app/core/BaseViewController.h"
#include "app/money/DiamondModel.h"
#include "app/ui/BaseCell.h"
#include "platform/StoreKit.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace plat::ui

// One coin package: the amount label and the price button, or a turning
// indicator while the price is not known. From the interface file
// "DiamondCell" (registered here), without selection style.
class DiamondCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "DiamondCell";
  static constexpr double kHeight = 50;

  using BaseCell::BaseCell;
  // A new cell: price button hidden, indicator turning.
  static std::shared_ptr<DiamondCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  std::shared_ptr<plat::ui::Label> diamondLabel() const { return diamondLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> diamondBtn() const { return diamondBtn_.lock(); }
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityView() const { return activityView_.lock(); }
  double lineHeight() const { return lineHeight_; }

 private:
  double lineHeight_ = 1;
  std::weak_ptr<plat::ui::Label> diamondLabel_;
  std::weak_ptr<plat::ui::Button> diamondBtn_;
  std::weak_ptr<plat::ui::ActivityIndicatorView> activityView_;
  std::weak_ptr<plat::ui::View> line_;
};

class InAPPPurchaseViewController : public BaseViewController,
                                    public plat::ui::TableViewDataSource,
                                    public plat::ui::TableViewDelegate {
 public:
  using Option = std::function<void()>;
  static constexpr int32_t kTypePlain = 0;
  static constexpr int32_t kTypeTopUp = 1;

  InAPPPurchaseViewController() = default;
  explicit InAPPPurchaseViewController(int32_t type) : type_(type) {}
  ~InAPPPurchaseViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  int32_t type() const { return type_; }
  void setOption(Option block) { option_ = std::move(block); }
  const std::vector<plat::StoreProduct>& products() const { return products_; }
  const std::vector<DiamondModel>& serviceProducts() const { return serviceProducts_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }

  // The status notifications of IAPMgr.
  void IAPNoti(const Json::Value& userInfo);
  void back();
  void done();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  void setup();

  int32_t type_ = kTypePlain;
  Option option_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::vector<plat::StoreProduct> products_;
  std::vector<DiamondModel> serviceProducts_;
  BaseMgr::RequestHandle request_;
};
