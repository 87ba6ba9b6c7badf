// BQDynamicListTableView: a table of the signed-in user's feed that loads
// its own pages of 20 from HomeMgr, by the last row's `create_time` ("-1"
// first): `type` 3 the posts of the users followed, 2 the user's own
// posts. Its pull-down header and its network-error page load the first
// page again (the rows are replaced only when it arrives); only a full
// page lets the next be asked for, when a row within 10 of the end is
// about to show. It is its own data source and delegate; the screen that
// holds it (`baseVc`, not owned) is the feed cells' host. Made with
// create(frame, style); main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/BQTableView.h"

class BQDynamicModel;
class CustomTextNormalHeader;
namespace plat::ui {
class ViewController;
}

class BQDynamicListTableView : public BQTableView,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate,
                               public BaseTableViewDelegate {
 public:
  using Items = std::vector<std::shared_ptr<BQDynamicModel>>;

  static constexpr int32_t kFollowedType = 3;
  static constexpr int32_t kOwnType = 2;
  static constexpr const char* kCellIdentifier = "BQDynamicTableViewCellStr";

  static std::shared_ptr<BQDynamicListTableView> create(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);
  BQDynamicListTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);
  ~BQDynamicListTableView() override;

  int32_t type() const { return type_; }
  // Also builds the empty view of the kind.
  void setType(int32_t type);
  std::shared_ptr<plat::ui::ViewController> baseVc() const { return baseVc_.lock(); }
  void setBaseVc(const std::shared_ptr<plat::ui::ViewController>& vc) { baseVc_ = vc; }

  const Items& sourceData() const { return sourceData_; }
  const std::string& lastTime() const { return lastTime_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<plat::ui::View>& noNotiView() const { return noNotiView_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }

  // Starts the pull-down header, which loads the first page.
  void beginRefreshing();
  void loadData();
  void addData();
  void DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath);
  void btnRefreshClick() override { loadData(); }
  void clearDataSource() override { sourceData_.clear(); }
  void updateViewForLanguage() override { reloadData(); }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                        const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<BQDynamicListTableView> self();
  void setUp();

  int32_t type_ = 0;
  std::weak_ptr<plat::ui::ViewController> baseVc_;
  Items sourceData_;
  std::string lastTime_ = "-1";
  bool isloadData_ = false;
  std::shared_ptr<plat::ui::View> noNotiView_;
  std::shared_ptr<CustomTextNormalHeader> header_;
};
