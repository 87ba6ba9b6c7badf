// MyViewController: a user's page. The signed-in user's own page is the
// fourth tab ("me", made with initWithProfile): the profile header over the
// own profile list, a settings and an edit button, the new-fans badge on
// the header and on the tab. Another user's page (pushed with a uid) shows
// the header's other-user form (follow, chat, call), the user's posts and,
// for a teacher, the profile list as a second segment, a "more" button
// (share, complaint) and a full-width call button at the bottom.
// The page holds a segmented page controller as its one child, whose
// header is the CustomHeader. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/account/EditProfileViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/home/follow/MyFollowListViewController.h"
#include "app/profile/CustomHeader.h"
#include "app/ui/BQActionSheet.h"
#include "platform/MainLoop.h"

class MyProfileViewController;
class UserModel;
namespace plat::ui {
class Button;
class Label;
class SegmentedPageController;
}  // namespace plat::ui

class MyViewController : public BaseViewController,
                         public CustomHeaderDelegate,
                         public BQActionSheetDelegate,
                         public MyFollowListViewControllerDelegate,
                         public VOauthViewControllerDelegate,
                         public EditProfileDelegate,
                         public BQDynamicListPageHost {
 public:
  static constexpr double kHeaderHeight = 320;
  static constexpr double kMiniTopInset = 64;
  static constexpr double kCallButtonHeight = 45;
  static constexpr double kDebounceSeconds = 1;
  static constexpr double kOpeningSeconds = 0.3;

  MyViewController();
  ~MyViewController() override;

  // The signed-in user's own page: the profile list alone.
  static std::shared_ptr<MyViewController> initWithProfile();

  bool needTabBar() override { return isLoginUser_; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void updateViewForLanguage() override;

  // ---- Set by the opener ----
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  bool isLoginUser() const { return isLoginUser_; }
  void setIsLoginUser(bool on) { isLoginUser_ = on; }
  bool isLoginUserCenter() const { return isLoginUserCenter_; }
  void setIsLoginUserCenter(bool on) { isLoginUserCenter_ = on; }
  bool isNeedChangeNav() const { return isNeedChangeNav_; }
  void setIsNeedChangeNav(bool on) { isNeedChangeNav_ = on; }
  const std::string& uid() const { return uid_; }
  void setUid(const std::string& uid) { uid_ = uid; }
  bool hasProfile() const { return hasProfile_; }
  bool isNeedRead() const { return isNeedRead_; }
  void setIsNeedRead(bool on) { isNeedRead_ = on; }
  const Json::Value& fansList() const { return fansList_; }
  void setFansList(const Json::Value& list) { fansList_ = list; }
  int64_t myViewType() const { return myViewType_; }
  void setMyViewType(int64_t type) { myViewType_ = type; }
  bool isNeedSetContentOffset() const { return isNeedSetContentOffset_; }
  void setIsNeedSetContentOffset(bool on) { isNeedSetContentOffset_ = on; }

  // ---- Read by the child lists (the call button they slide) ----
  bool isClickSegement() const override { return isClickSegement_; }
  void setIsClickSegement(bool on) override { isClickSegement_ = on; }
  bool canChangeCallView() const override { return canChangeCallView_; }
  void setCanChangeCallView(bool on) { canChangeCallView_ = on; }
  double callTeacherBtnY() const override { return callTeacherBtnY_; }
  void setCallTeacherBtnY(double y) { callTeacherBtnY_ = y; }
  plat::ui::View* callTeacherBtn() override;
  const std::shared_ptr<plat::ui::Button>& callTeacherButton() const { return callTeacherBtn_; }
  void setCallTeacherBtn(std::shared_ptr<plat::ui::Button> b) { callTeacherBtn_ = std::move(b); }

  // ---- State ----
  const std::shared_ptr<UserModel>& userModel();
  bool isLoaded() const { return isLoaded_; }
  bool isTeacher() const { return isTeacher_; }
  bool clickEnable() const { return clickEnable_; }
  bool isNeedChangeSegmentControl() const { return isNeedChangeSegmentControl_; }
  const std::shared_ptr<CustomHeader>& header() const { return header_; }
  const std::shared_ptr<plat::ui::SegmentedPageController>& segments() const { return segments_; }
  const std::shared_ptr<MyProfileViewController>& profileList() const { return profileVC_; }
  const std::shared_ptr<BQDynamicListViewController>& feedList() const { return dynamicVC_; }
  const std::shared_ptr<plat::ui::View>& netErrView() const { return netErrView_; }
  const std::shared_ptr<plat::ui::Label>& netErrorLabel() const { return netErrorLabel_; }
  const std::shared_ptr<plat::ui::Button>& netErrorBtn() const { return netErrorBtn_; }

  // ---- Operations ----
  void refreashAll();
  void refreash();
  void initData(const std::shared_ptr<UserModel>& model);
  void loadDataFormServer(const std::string& uid);
  void loadNewFansCount();
  // The new-fans answer's content: the new count (0 when missing), the
  // header's fans and following counts as text, the tab's and the kept
  // badge, then the header's badge.
  void newFansCountAnswered(const Json::Value& content);
  void initLatestFansCountView();
  // The header's height changed to `h` while the lists scroll.
  void segmentToInsetChanged(double h);
  void setNoOnlineBtn();
  void clickCallTeacherBtn();
  void goSetting();
  void goEditing();
  void clickMore();
  void netErrorRefreash();
  void readFans();
  void clearData();

  // ---- CustomHeaderDelegate ----
  void customHeadClickAvatar() override;
  void customHeadChat() override;
  void customHeadFollow() override;
  void customHeadFollowList() override;
  void customHeadFansList() override;
  void callTeacher() override;
  void becomeVIPTeacherClick() override;

  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void didFinishReadListView() override;

 private:
  std::shared_ptr<MyViewController> self();
  void loadData();
  void ensureProfileList();
  void ensureFeedList();
  void registerNotifications();
  void showNetError(bool shown);
  void becomeTeacher();
  void becomeTeacherFaild();
  void becomeSuperStudent(const std::string& teacherUid);
  void debounce();
  void pushVOauth();
  void placeLists();

  bool isClickSegement_ = false;
  bool canChangeCallView_ = true;
  double callTeacherBtnY_ = 0;
  std::shared_ptr<plat::ui::Button> callTeacherBtn_;
  bool isSelf_ = false;
  bool isLoginUser_ = false;
  bool isLoginUserCenter_ = false;
  bool isNeedChangeNav_ = false;
  bool hasProfile_ = false;
  bool isNeedRead_ = false;
  bool isNeedSetContentOffset_ = false;
  bool didPlaceLists_ = false;
  bool didReadFans_ = false;
  int64_t myViewType_ = 0;
  Json::Value fansList_{Json::arrayValue};
  std::string uid_;

  std::shared_ptr<UserModel> userModel_;
  bool isLoaded_ = false;
  bool isTeacher_ = false;
  bool clickEnable_ = true;
  bool isNeedChangeSegmentControl_ = false;
  plat::TimerId enableTimer_{};
  std::shared_ptr<CustomHeader> header_;
  std::shared_ptr<plat::ui::SegmentedPageController> segments_;
  std::shared_ptr<MyProfileViewController> profileVC_;
  std::shared_ptr<BQDynamicListViewController> dynamicVC_;
  std::shared_ptr<plat::ui::View> netErrView_;
  std::shared_ptr<plat::ui::Label> netErrorLabel_;
  std::shared_ptr<plat::ui::Button> netErrorBtn_;
};
