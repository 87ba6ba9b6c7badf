// BQLiveShareView: the panel that opens when a student runs out of paid
// time (the viewer's live room, the one-to-one lesson room). Over the whole
// screen it lays a 260-point bottom panel listing the ways to get coins:
// the share task, the invite task (both from "/activity/getInfo") and the
// store's coin packages with their prices. A task row's button hands the
// task back to the room (goShare, goInvite); a package row's button buys it
// through IAPMgr, whose "IAP_MGR_STATUS" ends the loading overlay. Kind
// 1002 lists the packages only. The room adds the panel to the key window.
// The server's and the store's answers hold the panel until they arrive.
// Main thread.
//
// BQLiveShareViewCell: one 56-point row: the "livingG" mark, the title,
// the share task's progress bar, the action button and the done and
// finish labels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/core/BaseView.h"
#include "app/money/DiamondModel.h"
#include "app/money/ShareMoneyMgr.h"
#include "app/ui/BaseCell.h"
#include "platform/StoreKit.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class ActivityIndicatorView;
class Button;
class Label;
class ImageView;
}  // namespace plat::ui

// The kind that lists the store packages only.
inline constexpr unsigned kBQLiveShareRechargeOnly = 1002;

class BQLiveShareViewCell : public BaseTableViewCell {
 public:
  static constexpr double kHeight = 56;
  static constexpr double kBarWidth = 130;
  static constexpr double kBarHeight = 9;

  explicit BQLiveShareViewCell(std::string reuseIdentifier, double width);

  // A task row.
  void setShareMoneyModel(const std::shared_ptr<ShareMoneyModel>& model);
  // A store package row.
  void setProduct(const plat::StoreProduct& product);

  std::shared_ptr<ShareMoneyModel> shareMoneyModel() const { return model_; }
  plat::ui::ImageView& icon() const { return *icon_; }
  plat::ui::Label& title() const { return *title_; }
  plat::ui::View& progressBg() const { return *progressBg_; }
  plat::ui::View& progressView() const { return *progressView_; }
  plat::ui::Label& progressTitle() const { return *progressTitle_; }
  plat::ui::Button& rightBtn() const { return *rightBtn_; }
  plat::ui::Label& doneLab() const { return *doneLab_; }
  plat::ui::Label& finishLab() const { return *finishLab_; }

 private:
  void setButtonTitle(const std::string& text);
  void placeTitle(bool bottomAtMiddle);
  void showBar(bool shown);

  double width_;
  std::shared_ptr<ShareMoneyModel> model_;
  std::shared_ptr<plat::ui::ImageView> icon_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::View> progressBg_;
  std::shared_ptr<plat::ui::View> progressView_;
  std::shared_ptr<plat::ui::Label> progressTitle_;
  std::shared_ptr<plat::ui::Button> rightBtn_;
  std::shared_ptr<plat::ui::Label> doneLab_;
  std::shared_ptr<plat::ui::Label> finishLab_;
  std::shared_ptr<plat::ui::View> separator_;
};

class BQLiveShareView : public BaseView,
                        public plat::ui::TableViewDataSource,
                        public plat::ui::TableViewDelegate {
 public:
  using Block = std::function<void()>;
  // A row: a task (shared with the panel's own models) or a store product.
  using Row = std::variant<std::shared_ptr<ShareMoneyModel>, plat::StoreProduct>;

  static constexpr double kBottomHeight = 260;
  static constexpr double kHeaderHeight = 43;
  static constexpr double kCloseSeconds = 0.2;

  // A panel the size of the screen, views built and the task report asked
  // for; kind 0, or the given kind.
  static std::shared_ptr<BQLiveShareView> init() { return initWithType(0); }
  static std::shared_ptr<BQLiveShareView> initWithType(unsigned showType);
  explicit BQLiveShareView(unsigned showType);
  ~BQLiveShareView() override;

  // After the room recorded a share: the share task's count and finish.
  void setShareMoneySuccecedModel(const ShareMoneySuccecedModel& model);
  // Slides away (0.2 s), then stops observing, calls goClose and leaves.
  void close();

  void setGoShare(Block b) { goShare_ = std::move(b); }
  void setGoInvite(Block b) { goInvite_ = std::move(b); }
  void setGoClose(Block b) { goClose_ = std::move(b); }
  unsigned showType() const { return showType_; }
  const std::shared_ptr<ShareMoneyModel>& shareMoneyModel() const { return shareMoneyModel_; }
  const std::shared_ptr<ShareMoneyModel>& accountShareMoneyModel() const { return accountShareMoneyModel_; }
  const std::vector<Row>& products() const { return products_; }
  const std::vector<DiamondModel>& serviceProducts() const { return serviceProducts_; }
  plat::ui::TableView& tableView() const { return *tableView_; }
  plat::ui::View& bottomView() const { return *bottomView_; }
  plat::ui::ActivityIndicatorView& activityView() const { return *activityView_; }
  plat::ui::Button& closeButton() const { return *closeButton_; }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;

  // The row button of the row at `tag`.
  void btn(int tag);
  // "IAP_MGR_STATUS".
  void IAPNoti(const Json::Value& userInfo);

  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  void build();
  void requestReport();
  void setup();
  void appendStoreProducts(const std::vector<plat::StoreProduct>& list);
  void packagesIn();

  unsigned showType_ = 0;
  Block goShare_;
  Block goInvite_;
  Block goClose_;
  std::shared_ptr<ShareMoneyModel> shareMoneyModel_ = std::make_shared<ShareMoneyModel>();
  std::shared_ptr<ShareMoneyModel> accountShareMoneyModel_;
  std::vector<Row> products_;
  std::vector<DiamondModel> serviceProducts_;
  bool storeProductsAdded_ = false;
  bool observing_ = false;
  BaseMgr::RequestHandle productRequest_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::View> bottomView_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityView_;
  std::shared_ptr<plat::ui::Button> closeButton_;
};
