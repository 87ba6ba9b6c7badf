// BQHomeViewController: a home screen that shows everything in one grouped
// table: the signed-in user's latest post on top, then the home list
// (pages of 20 through HomeMgr, the first page shown from the user's cache
// until the server answers), and a footer whose button opens the list of
// all live classes. Its title follows the IM connection ("ChatStudy",
// with the "noConn" or "connecting" text in parentheses until the
// connection succeeds); a teacher gets the online switch, and the floating
// publish button opens the publish chooser, as on the home tab. Loads only
// on a sign-in and on pull-to-refresh. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/home/home/HomeListTableView.h"
#include "app/home/home/HomeScreenParts.h"
#include "platform/ui/CameraCaptureController.h"
#include "platform/ui/TableView.h"

class BQDynamicModel;
class BQPublishView;
class CustomTextNormalHeader;

class BQHomeViewController : public BaseViewController,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate,
                             public plat::ui::CameraCaptureControllerDelegate {
 public:
  using Records = std::vector<std::shared_ptr<BQDynamicModel>>;

  // The IM connection's states.
  static constexpr int kConnected = 1;
  static constexpr int kConnecting = 5;
  static constexpr int kNotConnected = 9;
  static constexpr int kPageSize = 20;
  static constexpr double kRowHeight = 82;
  static constexpr double kSectionHeaderHeight = 16;
  static constexpr double kSectionFooterHeight = 0.1;
  // The feed list screen's list of all live classes.
  static constexpr int32_t kAllLiveListType = 1;

  BQHomeViewController();
  ~BQHomeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateViewForLanguage() override;
  bool needTabBar() override { return true; }

  // ---- Connection title ----
  void onConn();
  void onConnSuc();
  void onConnecting();
  void onDisconnect();

  // ---- Data ----
  void readDefData();
  void loadData();
  void addData();
  void findMore();

  // ---- Online switch, tips, publishing ----
  void line();
  void showTip(const std::string& text);
  void actionBtn();
  void publishPhoto();
  static plat::ui::Image::Ptr getImage(const std::string& path) { return HomeScreenParts::videoFrame(path); }

  // ---- Notifications ----
  void becomeTeacher();
  void TeacherCancel();
  void login_success();

  // ---- Table ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  void tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

  // ---- The camera component ----
  void cameraCaptureDidTakePicture(plat::ui::CameraCaptureController& camera,
                                   const plat::ui::Image::Ptr& picture) override;
  void cameraCaptureDidRecordVideo(plat::ui::CameraCaptureController& camera, const std::string& path) override;

  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  const std::shared_ptr<BQTableView>& tableView() const { return tableView_; }
  const Records& sourceData() const { return sourceData_; }
  bool isloadData() const { return isloadData_; }
  const std::string& lastTime() const { return lastTime_; }
  size_t allCount() const { return allCount_; }
  int status() const { return status_; }
  const std::shared_ptr<plat::ui::Button>& onLineBtn() const { return onLineBtn_; }
  const std::shared_ptr<plat::ui::Button>& publishMoreBtn() const { return publishMoreBtn_; }
  double publishMoreBtnY() const { return publishMoreBtnY_; }
  const HomeListFooter& footer() const { return footer_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<BQPublishView>& publishView() const { return publishView_; }

  // The offset last seen by the table's scrolling, one for the process.
  static double lastScrollOffset();
  static void resetForTesting();

 private:
  std::shared_ptr<BQHomeViewController> self();
  // The top row's record before the server has told anything.
  std::shared_ptr<BQDynamicModel> emptyLatest(const std::string& uid) const;
  void livePublish();

  std::shared_ptr<BQDynamicModel> model_;
  std::shared_ptr<BQTableView> tableView_;
  Records sourceData_;
  bool isloadData_ = false;
  std::string lastTime_ = "-1";
  size_t allCount_ = 0;
  int status_ = kNotConnected;
  std::shared_ptr<plat::ui::Button> onLineBtn_;
  std::shared_ptr<plat::ui::Button> publishMoreBtn_;
  double publishMoreBtnY_ = 0;
  HomeListFooter footer_;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<BQPublishView> publishView_;
};
