// LiveGroupMembersViewController: the list of the students who are in a
// live class now, opened by both rooms from the teacher badge or the viewer
// count: the teacher on top with the viewer count, then one row per online
// student, loaded from the application server in pages of 15, each page
// after the "create_time" of the previous page's last entry. A row (or the
// teacher's ring) opens the user card. Pulling down starts over, pulling up
// loads the next page. Main thread.
//
// LiveGroupMemberCell: one 70-point row of the list (interface file
// "LiveGroupMemberCell"): the avatar with its badges and the nickname.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

class BQHeadView;
class LiveModel;
class UserModel;
namespace plat::ui {
class ImageView;
class Label;
class Control;
class RefreshComponent;
}  // namespace plat::ui

class LiveGroupMemberCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LiveGroupMemberCell";
  static constexpr double kHeight = 70;

  using TableViewCell::TableViewCell;
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  // Fills the row from a profile, or leaves it blank with the placeholder.
  void setContent(const std::shared_ptr<UserModel>& model);

  plat::ui::ImageView* imgAvatar() const { return imgAvatar_.get(); }
  plat::ui::Label* labName() const { return labName_.get(); }
  BQHeadView* headView() const { return headView_.get(); }

 private:
  std::shared_ptr<plat::ui::ImageView> imgAvatar_;
  std::shared_ptr<plat::ui::Label> labName_;
  std::shared_ptr<BQHeadView> headView_;
};

class LiveGroupMembersViewController : public BaseViewController,
                                       public plat::ui::TableViewDataSource,
                                       public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "LiveListCellID";
  static constexpr const char* kPageSize = "15";
  static constexpr const char* kFirstCursor = "-1";
  static constexpr double kHeaderHeight = 198;
  static constexpr double kCardDelaySeconds = 0.01;

  static std::shared_ptr<LiveGroupMembersViewController> initWithLiveModel(std::shared_ptr<LiveModel> model,
                                                                           int64_t memberCount);
  LiveGroupMembersViewController(std::shared_ptr<LiveModel> model, int64_t memberCount);
  ~LiveGroupMembersViewController() override;

  void viewDidLoad() override;
  // The rooms that push the list hide the bar after the push; the list
  // shows its own (title and the way back).
  void viewDidAppear(bool animated) override;

  // The next page after the cursor.
  void loadMore();
  // Takes a page of entries in: the cursor moves to its last entry, the
  // missing profiles are fetched in one request, then every entry but the
  // teacher's becomes a row.
  void checkAndLoadMore(const Json::Value& page);
  // What a page holds: the cursor after it (none for a page without a
  // timed entry), the ids whose profiles the cache lacks (joined by ","),
  // and the ids that become rows (all but the teacher's, in order).
  struct PageTake {
    std::optional<std::string> cursor;
    std::string missing;
    std::vector<std::string> rows;
  };
  static PageTake readPage(const Json::Value& page, int64_t teacherUid,
                           const std::function<bool(const std::string& uid)>& isCached);
  // Pull-down: back to the first page.
  void refresh();

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                          const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;

  // ---- What tests look at ----
  const std::vector<std::string>& datalist() const { return datalist_; }
  const std::string& lastCreateTime() const { return lastCreateTime_; }
  int64_t memberCount() const { return memberCount_; }
  plat::ui::TableView* mTableView() const { return mTableView_.get(); }
  plat::ui::View* tableHeadView() const { return tableHeadView_.get(); }
  plat::ui::Control* ring() const { return ring_.get(); }
  plat::ui::Label* viewersLabel() const { return labNum_.get(); }
  plat::ui::RefreshComponent* header() const { return header_.get(); }
  plat::ui::RefreshComponent* footer() const { return footer_.get(); }

 private:
  void buildHeader();
  // The card of a user with this screen's chat and home-page actions.
  void showCard(const std::string& uid, bool isOwner);

  std::shared_ptr<LiveModel> liveModel_;
  int64_t memberCount_ = 0;
  std::string lastCreateTime_ = kFirstCursor;
  std::vector<std::string> datalist_;
  std::shared_ptr<plat::ui::TableView> mTableView_;
  std::shared_ptr<plat::ui::View> tableHeadView_;
  std::shared_ptr<plat::ui::Control> ring_;
  std::shared_ptr<plat::ui::Label> labNum_;
  std::shared_ptr<plat::ui::RefreshComponent> header_;
  std::shared_ptr<plat::ui::RefreshComponent> footer_;
};
