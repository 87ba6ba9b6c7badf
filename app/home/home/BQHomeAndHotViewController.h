// BQHomeAndHotViewController: the home screen, root of the first tab. A
// "Follow"/"Hot" segment control in the navigation bar pages between the
// follow list and the hot list in a horizontal pager; a floating publish
// button opens the publish chooser (a live course, or a post with a picture
// or video from the camera component) and slides out of the way while a
// list scrolls down; a teacher gets an online/offline switch; red banner
// tips slide out under the navigation bar; a teacher can be called by the
// teacher's online status; and a signed-in user can be offered the choice
// of server set. Lives as long as the tab bar; main thread.
//
// The calling flag (a teacher call is being set up) and the last list
// offset are process-wide. The flag and the switch are released when the
// request behind them ends, also when it ends without calling a block.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/home/home/HomeListTableView.h"
#include "app/home/home/HomeScreenParts.h"
#include "platform/ui/CameraCaptureController.h"

class BQHomeFollowTableView;
class BQHomeHotTableView;
class BQPublishView;

namespace plat::ui {
class Button;
class SegmentedControl;
}  // namespace plat::ui

class BQHomeAndHotViewController : public BaseViewController,
                                   public plat::ui::ScrollViewDelegate,
                                   public plat::ui::CameraCaptureControllerDelegate,
                                   public BQHomeFollowTableViewDelegate {
 public:
  static constexpr double kSpringSeconds = HomeScreenParts::kSpringSeconds;
  static constexpr double kPublishSlide = HomeScreenParts::kPublishSlide;
  static constexpr double kTipSlideSeconds = HomeScreenParts::kTipSlideSeconds;
  static constexpr double kTipShownSeconds = HomeScreenParts::kTipShownSeconds;
  static constexpr double kTipHeight = HomeScreenParts::kTipHeight;

  BQHomeAndHotViewController();
  ~BQHomeAndHotViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void updateViewForLanguage() override;
  // The root of a tab shows the tab bar on the screens it pushes.
  bool needTabBar() override { return true; }

  // ---- Pages ----
  void selectWithIndex(int index);
  void segmentChanged();
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

  // ---- The lists' reports ----
  void scrollViewDidScrollHome(plat::ui::ScrollView& list) override;
  void callTeacher(const std::shared_ptr<UserModel>& record) override;

  // ---- Online switch, tips, publishing, server sets ----
  void line();
  void showTip(const std::string& text);
  void actionBtn();
  void publishPhoto();
  // The first frame of the video file at `path`, upright; null when the
  // file yields none.
  static plat::ui::Image::Ptr getImage(const std::string& path) { return HomeScreenParts::videoFrame(path); }
  bool checkAndSelectServer();

  // ---- Notifications ----
  void login_success();
  void becomeTeacher();
  void TeacherCancel();
  void NoFollWData();

  // ---- The camera component ----
  void cameraCaptureDidTakePicture(plat::ui::CameraCaptureController& camera,
                                   const plat::ui::Image::Ptr& picture) override;
  void cameraCaptureDidRecordVideo(plat::ui::CameraCaptureController& camera, const std::string& path) override;

  const std::shared_ptr<plat::ui::SegmentedControl>& segmentControl() const { return segmentControl_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<BQHomeFollowTableView>& followList() const { return followList_; }
  const std::shared_ptr<BQHomeHotTableView>& hotList() const { return hotList_; }
  const std::shared_ptr<plat::ui::Button>& onLineBtn() const { return onLineBtn_; }
  const std::shared_ptr<plat::ui::Button>& publishMoreBtn() const { return publishMoreBtn_; }
  double publishMoreBtnY() const { return publishMoreBtnY_; }
  bool isNoFollWData() const { return isNoFollWData_; }
  // The chooser of the last publish, while it lives.
  const std::shared_ptr<BQPublishView>& publishView() const { return publishView_; }

  // The process-wide state.
  static bool isCallingTeacher();
  static double lastListOffset();
  static void resetForTesting();

 private:
  std::shared_ptr<BQHomeAndHotViewController> self();
  void livePublish();

  std::shared_ptr<plat::ui::SegmentedControl> segmentControl_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<BQHomeFollowTableView> followList_;
  std::shared_ptr<BQHomeHotTableView> hotList_;
  std::shared_ptr<plat::ui::Button> onLineBtn_;
  std::shared_ptr<plat::ui::Button> publishMoreBtn_;
  double publishMoreBtnY_ = 0;
  bool isNoFollWData_ = false;
  std::shared_ptr<BQPublishView> publishView_;
};
