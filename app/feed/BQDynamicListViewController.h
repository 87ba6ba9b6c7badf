// BQDynamicListViewController: a feed list screen of one kind (`type`): 1
// the live courses, 2 one user's posts (`uid`; the posts page of a user's
// page), 4 the recommended courses, 5 the interest list, the course kinds
// restricted to `label_id` when one is given. Pages of 20 come from
// HomeMgr; a time-ordered list pages by the last row's `create_time`
// ("-1" first), a count-ordered one by the rows held ("0" first); only a
// full page lets the next one be asked for, which happens when a row
// within 10 of the end is about to show. A pull-down (not on a user's
// page) and the network-error page's button load the first page again;
// the rows are replaced only when that page arrives. A live list shown
// again more than 120 s after its last reload reloads. A user page's list
// drops a deleted post ("BQNotificationDeleteDynamic"); the other kinds
// mark a praised post ("BQNotificationPraised") on every row of it.
// `update` hears the rows each time the screen is about to disappear.
// Inside a user's page the list moves the page's call button as it
// scrolls (the page answers through BQDynamicListPageHost). Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQBasePhotoViewController.h"
#include "app/ui/BaseTableView.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/TableView.h"

class BQDynamicModel;
namespace plat::ui {
class RefreshComponent;
}

// What a user's page offers the posts list inside it: whether it is
// switching pages or lets its call button move, where that button rests,
// and the button.
class BQDynamicListPageHost {
 public:
  virtual ~BQDynamicListPageHost() = default;
  virtual bool isClickSegement() const = 0;
  virtual void setIsClickSegement(bool on) = 0;
  virtual bool canChangeCallView() const = 0;
  virtual double callTeacherBtnY() const = 0;
  virtual plat::ui::View* callTeacherBtn() = 0;
};

// What the feed lists share: the empty view over a list.
namespace dynamiclist {
// A white view over `bounds` with the "HomeHat" picture `pictureTop` below
// its top and the texts under it, centred; hidden.
std::shared_ptr<plat::ui::View> makeEmptyView(const plat::ui::Rect& bounds, double pictureTop,
                                              const std::vector<std::string>& texts);
}  // namespace dynamiclist

class BQDynamicListViewController : public BQBasePhotoViewController,
                                    public plat::ui::TableViewDataSource,
                                    public plat::ui::TableViewDelegate,
                                    public BaseTableViewDelegate,
                                    public plat::ui::SegmentPage {
 public:
  using Items = std::vector<std::shared_ptr<BQDynamicModel>>;
  using UpdateBlock = std::function<void(const Items& items)>;

  static constexpr size_t kPageSize = 20;
  static constexpr size_t kPrefetchLead = 10;
  // A live list older than this reloads when it shows again.
  static constexpr double kStaleSeconds = 120;
  static constexpr double kDeleteReloadSeconds = 0.3;
  static constexpr double kTeacherFooterHeight = 45;
  static constexpr double kThinHeight = 0.1;
  // The call button of a user's page moves while the list is below this
  // offset, 100 points lower while scrolling down, in 0.5 s.
  static constexpr double kCallButtonOffsetLimit = -364;
  static constexpr double kCallButtonDrop = 100;
  static constexpr double kCallButtonSeconds = 0.5;

  BQDynamicListViewController();
  ~BQDynamicListViewController() override;

  // ---- What the opener sets ----
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::string& uid() const { return uid_; }
  void setUid(std::string uid) { uid_ = std::move(uid); }
  const std::string& label_id() const { return labelId_; }
  void setLabel_id(std::string id) { labelId_ = std::move(id); }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  std::shared_ptr<plat::ui::ViewController> baseVC() const { return baseVC_.lock(); }
  void setBaseVC(const std::shared_ptr<plat::ui::ViewController>& vc) { baseVC_ = vc; }
  const UpdateBlock& update() const { return update_; }
  void setUpdate(UpdateBlock block) { update_ = std::move(block); }

  // ---- State ----
  double updateTime() const { return updateTime_; }
  const Items& sourceData() const { return sourceData_; }
  const Items& items() const { return sourceData_; }
  const std::shared_ptr<BaseTableView>& tableView() const { return tableView_; }
  const std::string& lastTime() const { return lastTime_; }
  size_t allCount() const { return allCount_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<plat::ui::View>& noNotiView() const { return noNotiView_; }
  std::shared_ptr<plat::ui::RefreshComponent> refreshHeader() const;

  // ---- Screen ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;
  bool needTabBar() override { return type_ == 0; }
  std::string segmentTitle() override;
  plat::ui::ScrollView* streachScrollView() override { return tableView_.get(); }

  // ---- Loading ----
  void loadData();
  void addData();
  void DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath);
  void Praised(const plat::Notification& notification);
  void DeleteDynamic(const plat::Notification& notification);
  void btnRefreshClick() override { loadData(); }
  void clearDataSource() override { sourceData_.clear(); }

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
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<BQDynamicListViewController> self();
  // Removes the row with its fade and reloads the table 0.3 s later.
  void removeRow(size_t row);

  int32_t type_ = 0;
  std::string uid_;
  std::string labelId_;
  bool isTeacher_ = false;
  bool isSelf_ = false;
  std::weak_ptr<plat::ui::ViewController> baseVC_;
  UpdateBlock update_;
  double updateTime_ = 0;
  std::shared_ptr<BaseTableView> tableView_;
  Items sourceData_;
  std::string lastTime_ = "-1";
  size_t allCount_ = 0;
  bool isloadData_ = false;
  std::shared_ptr<plat::ui::View> noNotiView_;
  std::shared_ptr<plat::ui::RefreshComponent> header_;
  double callTearcherOffsetY_ = 0;
};
