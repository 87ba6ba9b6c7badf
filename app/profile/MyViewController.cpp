/*
 * Shows a user's page, either the signed-in user's own or another person's, as one header over one
 * or two scrolling lists. loadData decides whose page it is: the own page is filled from the
 * cached record, another's from the server, and both routes end in initData. That step fixes
 * isSelf_ and isTeacher_ for the header and lists, chooses the lists, and finishes by applying the
 * height rules of segmentToInsetChanged. Calling, chatting, following and the more menu do nothing
 * until isLoaded_ is true. Notifications and each appearance of the own page send it through the
 * same steps again, so these have to stand being repeated.
 */
#include "app/profile/MyViewController.h"

#include <algorithm>
#include <string>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TipsUtil.h"
#include "app/core/shareView.h"
#include "app/feed/DynamicMgr.h"
#include "app/home/follow/FollowMgr.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/SettingViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/ReportUtil.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace userpage {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";
constexpr const char* kCallsTable = "norvane";
constexpr const char* kMessagesTable = "Quennet";
constexpr const char* kBadgeKey = "USERCENTER_BADGE_NUMBER";
constexpr const char* kSuperStudentNotification = "20008";
constexpr const char* kTeacherUidKey = "teacher_uid";
// The "%@" in both reports is replaced as plain text by replaceOccurrences, not by a formatter, so
// it must stay in the string for the error to appear.
constexpr const char* kFansFailedReport = "拉取新粉丝失败： %@";
constexpr const char* kStatusFailedReport = "获取老师在线状态失败： 失败提示： %@";
// Values compared with a teacher's online_status. kOnline starts a call; kBusy and kOffline lead
// to a tip and a chat message instead.
constexpr int64_t kOnline = 1;
constexpr int64_t kBusy = 5;
constexpr int64_t kOffline = 9;
constexpr int64_t kHomeFeedType = 3;
constexpr int64_t kFeedListOfOneUser = 2;
constexpr int64_t kComplaintOfUser = 2;
constexpr int32_t kAlertWithButtons = 2;
// Where the lists are put at the first appearance.
constexpr double kOneSegmentTop = -320.8;
// Offsets are negative because the list's content starts below the top edge, under the header. The
// two-segment value reaches 43 points further than the one-segment value: -320.8 - 43 = -363.8.
constexpr double kTwoSegmentsTop = -363.8;
constexpr double kHomeTeacherTop = -170;
constexpr double kHomeOwnTeacherTop = -126;
// Header heights below which parts of the header hide.
constexpr double kJobTitleLimit = 175;
constexpr double kNicknameLimit = 200;
// The limits are compared with a strict "greater than", so at a height of exactly 120 the blocks
// are already hidden.
constexpr double kBlocksLimit = 120;
constexpr double kCallLimit = 100;

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
std::string callText(const char* key) { return LangUtil::langForKey(key, kCallsTable); }
std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
ui::Rect screenBounds() { return ui::Screen::mainScreen().bounds(); }
void toast(const std::string& message) { ui::Toast::tip(message); }

// The segment base whose header is the page's CustomHeader.
class UserPageSegments : public ui::SegmentedPageController {
 public:
  UserPageSegments(std::vector<Ptr> pages, std::shared_ptr<CustomHeader> header)
      : SegmentedPageController(std::move(pages)), header_(std::move(header)) {}
  // Hands out the same header object that the page holds as header_, so a change made there shows
  // up in the segments with no further call.
  std::shared_ptr<ui::View> customHeaderView() override { return header_; }
  // The bar in the application's look: dark titles, the selected one
  // orange over an orange line.
  void loadView() override {
    // The base's loadView runs first, and the bar is fetched and styled only afterwards.
    SegmentedPageController::loadView();
    auto bar = segmentView();
    bar->setTitleColor(basecolors::labelText(), ui::kControlStateNormal);
    bar->setTitleColor(basecolors::buttonNormal(), ui::kControlStateSelected);
    bar->setSelectionIndicator(basecolors::buttonNormal(), kSegmentIndicatorHeight);
  }

 private:
  std::shared_ptr<CustomHeader> header_;
};

// Accepts a null view, so callers can pass header parts straight from their getters without
// checking each one.
void setHidden(const std::shared_ptr<ui::View>& view, bool hidden) {
  if (view) view->setHidden(hidden);
}
}  // namespace userpage
}  // namespace

// Makes both lists before it is known whose page this is; initData later picks the ones to show.
// Delegates and back links are not set here, because self() needs a shared_ptr that already owns
// the object. They wait for viewDidLoad.
MyViewController::MyViewController() {
  header_ = CustomHeader::create();
  header_->setBackgroundColor(plat::ui::Color::clearColor());
  ensureFeedList();
  ensureProfileList();
  segments_ = std::make_shared<userpage::UserPageSegments>(
      std::vector<plat::ui::ViewController::Ptr>{profileVC_, dynamicVC_}, header_);
  segments_->setSegmentMiniTopInset(kMiniTopInset);
  // Another user's page covers the tab bar: its call button lies there.
  setHidesBottomBarWhenPushed(true);
}

// The notification handlers capture a raw this, so they must be removed before the object goes.
// The pending click timer holds only a weak pointer and is cancelled because nothing is left for
// it to do.
MyViewController::~MyViewController() {
  NotificationUtil::removeObserver(this);
  if (enableTimer_) plat::MainLoop::main().cancel(enableTimer_);
}

// Builds the variant that keeps the tab bar and starts with the profile list alone. The feed list
// made by the constructor is dropped; ensureFeedList makes a new one should initData ever need it.
std::shared_ptr<MyViewController> MyViewController::initWithProfile() {
  auto screen = std::make_shared<MyViewController>();
  screen->hasProfile_ = true;
  screen->setHidesBottomBarWhenPushed(false);
  screen->dynamicVC_.reset();
  screen->segments_->setViewControllers({screen->profileVC_});
  return screen;
}

// Works only while a shared_ptr owns the page, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<MyViewController> MyViewController::self() {
  return std::static_pointer_cast<MyViewController>(shared_from_this());
}

// Makes an empty record on demand, so callers can dereference the result even before a load or
// after clearData. The returned reference is to the member itself and follows later replacements
// by initData.
const std::shared_ptr<UserModel>& MyViewController::userModel() {
  if (!userModel_) userModel_ = std::make_shared<UserModel>();
  return userModel_;
}

plat::ui::View* MyViewController::callTeacherBtn() { return callTeacherBtn_.get(); }

// Keeps an existing list, since initData calls this on each refresh and a new object would lose
// the list's state. ensureFeedList works the same way.
void MyViewController::ensureProfileList() {
  if (profileVC_) return;
  profileVC_ = std::make_shared<MyProfileViewController>();
}

void MyViewController::ensureFeedList() {
  if (dynamicVC_) return;
  dynamicVC_ = std::make_shared<BQDynamicListViewController>();
  dynamicVC_->setType(userpage::kFeedListOfOneUser);
}

void MyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  isNeedChangeNav_ = true;
  canChangeCallView_ = true;
  isLoaded_ = false;
  isNeedChangeSegmentControl_ = false;
  isClickSegement_ = false;
  // From here on a shared_ptr owns the page, so the header and both lists can be linked back to
  // it.
  auto me = self();
  header_->setDelegate(std::static_pointer_cast<CustomHeaderDelegate>(me));
  if (profileVC_) profileVC_->setSuperVC(me);
  if (dynamicVC_) dynamicVC_->setBaseVC(me);

  addChildViewController(segments_);
  segments_->view()->setFrame(view()->bounds());
  segments_->view()->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
  view()->addSubview(segments_->view());
  // The page owns segments_, and segments_ owns the observers. A strong pointer in them would form
  // a cycle and the page would never be freed.
  std::weak_ptr<MyViewController> weak = me;
  static_cast<ui::SegmentedPageController&>(*segments_).setSegmentToInsetObserver([weak](double h) {
    if (auto s = weak.lock()) s->segmentToInsetChanged(h);
  });
  segments_->setClickSegementObserver([weak](size_t) {
    if (auto s = weak.lock()) s->isClickSegement_ = true;
  });

  auto item = navigationItem();
  // The buttons, like the notifications further down, follow the flags as they stand now. loadData
  // can still turn isSelf_ on, but only after this choice, so whoever opens the own page should
  // set isSelf_ or isLoginUser_ before the view loads.
  if (isSelf_ || isLoginUser_) {
    clickEnable_ = true;
    item->setLeftBarButtonItem(ui::BarButtonItem::itemWithImage(
        ui::Image::imageNamed("set_up"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto s = weak.lock()) s->goSetting();
        }));
    item->setRightBarButtonItem(ui::BarButtonItem::itemWithImage(
        ui::Image::imageNamed("modify"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto s = weak.lock()) s->goEditing();
        }));
  } else {
    item->setRightBarButtonItem(ui::BarButtonItem::itemWithImage(
        ui::Image::imageNamed("point2"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto s = weak.lock()) s->clickMore();
        }));
  }
  registerNotifications();

  // The full-width call button at the bottom of another teacher's page.
  const ui::Rect screen = userpage::screenBounds();
  callTeacherBtnY_ = screen.height() - kCallButtonHeight;
  callTeacherBtn_ = std::make_shared<ui::Button>(
      ui::Rect{{0, callTeacherBtnY_}, {screen.width(), kCallButtonHeight}});
  callTeacherBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(15));
  callTeacherBtn_->addTarget(this, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->clickCallTeacherBtn();
  }, ui::kControlEventTouchUpInside);
  // Stays hidden until initData knows that the page shows another user who is a teacher.
  callTeacherBtn_->setHidden(true);
  view()->addSubview(callTeacherBtn_);

  // The network-error panel over the lists, hidden until a load fails.
  netErrView_ = std::make_shared<ui::View>(ui::Rect{{0, kHeaderHeight}, {screen.width(), 120}});
  netErrView_->setBackgroundColor(ui::Color::whiteColor());
  netErrorLabel_ = std::make_shared<ui::Label>(ui::Rect{{15, 20}, {screen.width() - 30, 30}});
  netErrorLabel_->setTextAlignment(ui::TextAlignment::Center);
  netErrorLabel_->setFont(ui::Font::systemFontOfSize(14));
  netErrorLabel_->setTextColor(ui::Color::fromBytes(0x9F, 0x9F, 0x9F));
  netErrView_->addSubview(netErrorLabel_);
  // Centred by hand: on a screen 375 wide, x is (375 - 120) / 2 = 127.5.
  netErrorBtn_ = std::make_shared<ui::Button>(ui::Rect{{(screen.width() - 120) / 2, 60}, {120, 36}});
  netErrorBtn_->setTitleColor(ui::Color::fromBytes(0xF2, 0xAD, 0x2D), ui::kControlStateNormal);
  netErrorBtn_->setTitleColor(ui::Color::fromBytes(0xB2, 0xB2, 0xB2), ui::kControlStateDisabled);
  netErrorBtn_->addTarget(this, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->netErrorRefreash();
  }, ui::kControlEventTouchUpInside);
  netErrView_->addSubview(netErrorBtn_);
  netErrView_->setHidden(true);
  view()->addSubview(netErrView_);

  updateViewForLanguage();
  // Comes after the views are built, because for the own page this runs initData at once, and that
  // shows or hides the call button.
  loadData();
  // An own page that has just been filled shows its bar at once. Another user's page keeps it
  // transparent until the record arrives and initData sets the alpha to 1.
  if (auto bar = segments_->segmentView()) bar->setAlpha(isLoaded_ ? 1 : 0);
}

// Own pages listen for changes to the signed-in user, other pages only for the notification that
// names a teacher. The handlers use a raw this, which is valid because the destructor removes
// them.
void MyViewController::registerNotifications() {
  if (isSelf_ || isLoginUser_) {
    NotificationUtil::registerNotification(this, [this](const plat::Notification&) {
      if (!LoginMgr::sharedInstance().isLogin()) return;
      // Must be set before the refresh: initData sets it only when given a model, and refreash
      // passes null.
      isLoaded_ = true;
      refreashAll();
    }, kNotificationUserInfoLoaded);
    NotificationUtil::registerNotification(this, [this](const plat::Notification&) { clearData(); },
                                           kNotificationLoggedOut);
    NotificationUtil::registerNotification(this, [this](const plat::Notification&) { becomeTeacherFaild(); },
                                           kNotificationBecomeTeacherFaild);
    // These events have one answer in common: becomeTeacher fetches the own record again,
    // whichever of them was posted.
    for (const char* name :
         {kNotificationBecomeTeacher, kNotificationLanguageUpdate, kNotificationBecomeTeacherCancel,
          kNotificationBecomeTeacherReBecome, kNotificationBecomeVipTeacher, kNotificationBecomeVipTeacherFaild,
          kNotificationSuperStudentOpen, kNotificationVIPIdentifyRemove, kNotificationVIPIdentifyRecover,
          kNotificationUpdateGrade, kNotificationUserinfoUpdate}) {
      NotificationUtil::registerNotification(this, [this](const plat::Notification&) { becomeTeacher(); }, name);
    }
  } else {
    NotificationUtil::registerNotification(this, [this](const plat::Notification& n) {
      // The uid is read through textForm, so it is compared as text later. A missing uid becomes
      // an empty string, which becomeSuperStudent ignores.
      const Json::Value* info = n.userInfo.isObject() ? plat::json::find(n.userInfo, userpage::kTeacherUidKey)
                                                       : nullptr;
      becomeSuperStudent(info ? plat::json::textForm(*info) : std::string());
    }, userpage::kSuperStudentNotification);
  }
}

void MyViewController::loadData() {
  if (!LoginMgr::sharedInstance().isLogin()) {
    // The tab's page is made at start-up, before anybody signed in: the
    // launch shows the sign-in screen itself and "10001" fills the page.
    if (!isLoginUser_) UserUtil::sharedInstance().shodErodi(self());
    return;
  }
  // An empty uid_ stands for the signed-in user. A page opened with the user's own uid is
  // recognised by the comparison below and also becomes an own page.
  if (uid_.empty()) uid_ = userpage::loginUid();
  if (uid_ == userpage::loginUid()) isSelf_ = true;
  // The own record comes from the cache, so the page is filled without waiting for the server.
  // Only the fan counts are requested.
  if (isSelf_) {
    isLoaded_ = true;
    refreashAll();
  } else {
    loadDataFormServer(uid_);
  }
}

void MyViewController::refreashAll() {
  // The record is put in place before the counts are requested, so that newFansCountAnswered
  // writes into the record now on show.
  refreash();
  loadNewFansCount();
}

// A null model tells initData to take the signed-in user's cached record, so this suits only the
// own page.
void MyViewController::refreash() { initData(nullptr); }

// Fetches a record and passes it to initData. Failure clears isLoaded_, which blocks the header
// actions even if an earlier load had worked, and shows the error panel.
void MyViewController::loadDataFormServer(const std::string& uid) {
  std::weak_ptr<MyViewController> weak = self();
  UserMgr::sharedInstance().loadUserInfoWithId(
      uid,
      [weak](const std::shared_ptr<UserModel>& model) {
        auto s = weak.lock();
        if (!s || !model) return;
        s->isLoaded_ = true;
        s->initData(model);
        s->showNetError(false);
        // Undoes the hiding done by the failure branch. The isViewLoaded check keeps this from
        // creating the list's view early.
        if (s->isSelf_ && s->profileVC_ && s->profileVC_->isViewLoaded()) s->profileVC_->view()->setHidden(false);
        // Fans are marked as read once per page, at the first successful load, however often the
        // record is fetched again.
        if (!s->didReadFans_ && s->isNeedRead_) {
          s->didReadFans_ = true;
          s->readFans();
        }
      },
      [weak](const std::string&) {
        auto s = weak.lock();
        if (!s) return;
        s->isLoaded_ = false;
        if (s->isSelf_ && s->profileVC_ && s->profileVC_->isViewLoaded()) s->profileVC_->view()->setHidden(true);
        s->showNetError(true);
      });
}

// Returns quietly if viewDidLoad has not built the panel yet. The texts are set on each call so
// that they follow the current language, and the button is enabled again after netErrorRefreash
// disabled it.
void MyViewController::showNetError(bool shown) {
  if (!netErrView_) return;
  netErrView_->setHidden(!shown);
  netErrorLabel_->setText(userpage::text("userpage_net_error"));
  netErrorBtn_->setTitle(userpage::text("userpage_net_retry"), plat::ui::kControlStateNormal);
  netErrorBtn_->setTitle(userpage::text("userpage_net_refreshing"), plat::ui::kControlStateDisabled);
  netErrorBtn_->setEnabled(true);
  if (shown) view()->bringSubviewToFront(netErrView_.get());
}

void MyViewController::netErrorRefreash() {
  // Disabling the button also switches it to the "refreshing" title. showNetError enables it again
  // when the request succeeds with a record or fails.
  netErrorBtn_->setEnabled(false);
  if (!LoginMgr::sharedInstance().isLogin()) {
    UserUtil::sharedInstance().shodErodi(self());
    return;
  }
  if (uid_.empty()) uid_ = userpage::loginUid();
  if (uid_ == userpage::loginUid()) isSelf_ = true;
  // A retry goes to the server even for the own page, where loadData would have used the cache.
  loadDataFormServer(uid_);
}

// Both loading routes meet here. A given model comes from the server; null means the signed-in
// user's cached record. It may run many times on one page, so it reuses the lists and sets each of
// their properties anew.
void MyViewController::initData(const std::shared_ptr<UserModel>& model) {
  namespace ui = plat::ui;
  const std::string login = userpage::loginUid();
  if (model) {
    userModel_ = model;
    // The fresh own record goes into the cache, so the next refreash, which passes null, finds it
    // there.
    if (isSelf_) UserMgr::sharedInstance().userInfoDic()[login] = model;
  } else {
    userModel_ = UserMgr::sharedInstance().getUserInfoById(login);
  }
  // Calls userModel() rather than reading the member: if the cache had no record, this creates an
  // empty one before the pointer goes to the header and the lists.
  const UserModel& user = *userModel();
  isTeacher_ = plat::text::intValue(user.user_type) == 2;
  header_->setIsTeacher(isTeacher_);
  header_->setIsSelf(isSelf_);
  header_->setUserModel(userModel_);
  if (model) isLoaded_ = true;

  // Another teacher gets two segments, feed first and profile second; another student gets the
  // feed alone. For example, user_type "2" with isSelf_ false gives both lists and the call
  // button.
  if (!isSelf_ && isTeacher_) {
    segments_->setIsNeedCallView(true);
    ensureFeedList();
    ensureProfileList();
    segments_->setViewControllers({dynamicVC_, profileVC_});
    segments_->refreashData();
    profileVC_->setUserModel(userModel_);
    profileVC_->setIsTeacher(isTeacher_);
    profileVC_->setIsSelf(isSelf_);
    profileVC_->setSuperVC(self());
    profileVC_->setupInfo();
    setNoOnlineBtn();
  } else if (!isSelf_) {
    ensureFeedList();
    segments_->setViewControllers({dynamicVC_});
    segments_->refreashData();
  }
  if (callTeacherBtn_) callTeacherBtn_->setHidden(isSelf_ || !isTeacher_);
  if (isSelf_) {
    ensureProfileList();
    profileVC_->setSuperVC(self());
    // The lists are replaced only if they differ, since the own page comes through here at each
    // appearance.
    if (segments_->viewControllers() != std::vector<ui::ViewController::Ptr>{profileVC_}) {
      segments_->setViewControllers({profileVC_});
    }
    segments_->initSegmentViewWithContrllers();
    profileVC_->setUserModel(userModel_);
    profileVC_->setIsTeacher(isTeacher_);
    profileVC_->setIsSelf(isSelf_);
    profileVC_->setupInfo();
  } else {
    dynamicVC_->setBaseVC(self());
    // The record may lack a uid; the uid the page was opened with then serves. It is set, with the
    // flags, before loadData so that the feed loads for the right user.
    dynamicVC_->setUid(user.uid.empty() ? uid_ : user.uid);
    dynamicVC_->setIsSelf(isSelf_);
    dynamicVC_->setIsTeacher(isTeacher_);
    if (dynamicVC_->isViewLoaded()) dynamicVC_->loadData();
    setTitle(user.nickname);
  }
  if (auto bar = segments_->segmentView()) bar->setAlpha(1);
  // The header's collapse rules follow the shown user's kind, known now.
  segmentToInsetChanged(segments_->segmentToInset());
}

void MyViewController::loadNewFansCount() {
  std::weak_ptr<MyViewController> weak = self();
  FollowMgr::sharedInstance().loadNewFansCount(
      [weak](const Json::Value& content) {
        if (auto s = weak.lock()) s->newFansCountAnswered(content);
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        userpage::setHidden(s->header_->latestFansCountBtn(), true);
        // A failed count is reported to BugMgr and not shown to the user, since the rest of the
        // page still works.
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(userpage::kFansFailedReport, "%@", error),
                                         "MyViewController");
      });
}

// Puts the counts into the record, labels, cache, tab badge and stored defaults. If the content is
// no object or lacks a key, the new-fan count becomes 0 and the labels show "(null)".
void MyViewController::newFansCountAnswered(const Json::Value& content) {
  UserModel& user = *userModel();
  const Json::Value* fresh = content.isObject() ? plat::json::find(content, "fans_new_count") : nullptr;
  user.latestFansCount =
      fresh ? static_cast<int32_t>(plat::text::integerValue(plat::json::textForm(*fresh))) : 0;
  const Json::Value* fans = content.isObject() ? plat::json::find(content, "fans_count") : nullptr;
  const Json::Value* follows = content.isObject() ? plat::json::find(content, "attention_count") : nullptr;
  const std::string fansText = fans ? plat::json::textForm(*fans) : std::string("(null)");
  const std::string followsText = follows ? plat::json::textForm(*follows) : std::string("(null)");
  // The labels for teachers and for students are both filled, so the result does not depend on
  // isTeacher_.
  if (auto l = header_->fansCountLabel()) l->setText(fansText);
  if (auto l = header_->studentFansCountLabel()) l->setText(fansText);
  if (auto l = header_->followingCountLabel()) l->setText(followsText);
  if (auto l = header_->studentFollowCountLabel()) l->setText(followsText);
  // Stored in the cache so that a later initData with null brings back a record that already holds
  // the new count.
  UserMgr::sharedInstance().userInfoDic()[userpage::loginUid()] = userModel();
  // Zero is written as "0" too, so a count from an earlier answer does not remain in the badge or
  // the defaults.
  const std::string badge = std::to_string(user.latestFansCount);
  tabBarItem()->setBadgeValue(badge);
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(badge), userpage::kBadgeKey);
  defaults.synchronize();
  UserUtil::updateApplicationBadgeNum();
  initLatestFansCountView();
}

// Draws the count in the badge that matches the user's kind and hides the other one. It uses only
// the record, so viewWillAppear can call it before the server has answered.
void MyViewController::initLatestFansCountView() {
  namespace ui = plat::ui;
  auto teacherBadge = header_->latestFansCountBtn();
  auto studentBadge = header_->studentLatestFansCountBtn();
  const int32_t count = userModel()->latestFansCount;
  if (count <= 0) {
    userpage::setHidden(teacherBadge, true);
    userpage::setHidden(studentBadge, true);
    return;
  }
  auto shown = isTeacher_ ? teacherBadge : studentBadge;
  userpage::setHidden(isTeacher_ ? studentBadge : teacherBadge, true);
  if (!shown) return;
  // 99 is shown as "99" and 100 becomes "99+", which keeps the title to three characters at most.
  std::string title = count > 99 ? std::string("99+") : std::to_string(count);
  ui::Image::Ptr picture;
  // One digit fits the plain dot. Wider titles use an image stretched at its middle so that its
  // round ends keep their shape: for a width of 21 the left cap is 10.
  if (count < 10) {
    picture = ui::Image::imageNamed("red-dot6");
  } else if (auto wide = ui::Image::imageNamed("red-dot5")) {
    picture = wide->stretchableImageWithLeftCapWidth(static_cast<int>(wide->size().width / 2), 0);
  }
  shown->setBackgroundImage(picture, ui::kControlStateNormal);
  shown->setTitle(title, ui::kControlStateNormal);
  shown->setHidden(false);
}

// Sets the visibility of header parts from the height h, as the header collapses and expands. On
// another teacher's page at h = 110 the follow and chat buttons are hidden (110 is not above 120),
// while the header's call button stays (110 is above 100).
void MyViewController::segmentToInsetChanged(double h) {
  using userpage::setHidden;
  // Before another user's record comes, his kind is not known: neither a
  // student's nor a teacher's blocks are shown yet (initData applies the
  // rules again once it is in).
  const bool tall = h > userpage::kBlocksLimit && (isSelf_ || isLoaded_);
  // The own header leaves nickname and location alone. On another user's page at h = 190 the
  // nickname is hidden, but the location button and a teacher's job title still show.
  if (isSelf_) {
    if (isTeacher_) setHidden(header_->jobTitle(), !(h > userpage::kJobTitleLimit));
  } else {
    setHidden(header_->nicknameLabel(), !(h > userpage::kNicknameLimit));
    setHidden(header_->localBtn(), !(h > userpage::kJobTitleLimit));
    if (isTeacher_) setHidden(header_->jobTitle(), !(h > userpage::kJobTitleLimit));
  }
  const bool student = !isTeacher_;
  if (tall) {
    setHidden(isTeacher_ ? header_->followView() : header_->studentFollowView(), false);
    setHidden(isTeacher_ ? header_->fansView() : header_->studentFansView(), false);
    setHidden(header_->lineView(), false);
    if (isSelf_) {
      if (plat::text::intValue(userModel()->user_type) == 2) setHidden(header_->becomeVIPTeacherBtn(), false);
      // Only the visibility changes here; the badge's number and picture come from
      // initLatestFansCountView.
      if (userModel()->latestFansCount != 0) {
        setHidden(student ? header_->studentLatestFansCountBtn() : header_->latestFansCountBtn(), false);
        setHidden(student ? header_->latestFansCountBtn() : header_->studentLatestFansCountBtn(), true);
      }
    } else {
      setHidden(isTeacher_ ? header_->followBtnView() : header_->studentFollowBtn(), false);
      setHidden(isTeacher_ ? header_->chatBtnView() : header_->studentChatBtn(), false);
    }
  } else {
    // Hides the blocks of both kinds, not just the current one, so that nothing stays behind from
    // before the user's kind was known.
    for (const auto& v : {header_->followView(), header_->fansView(), header_->lineView(),
                          header_->studentFollowView(), header_->studentFansView()}) {
      setHidden(v, true);
    }
    setHidden(header_->latestFansCountBtn(), true);
    setHidden(header_->studentLatestFansCountBtn(), true);
    setHidden(header_->becomeVIPTeacherBtn(), true);
    if (!isSelf_) {
      for (const auto& v : {header_->followBtnView(), header_->chatBtnView(), header_->studentFollowBtn(),
                            header_->studentChatBtn()}) {
        setHidden(std::static_pointer_cast<plat::ui::View>(v), true);
      }
    }
  }
  if (!isSelf_ && isTeacher_) setHidden(header_->callTeacherBtn(), !(h > userpage::kCallLimit));
}

// Paints the bottom call button from the record's status. The plain call title is set first and
// replaced for busy or offline: "5" gives the red busy look, while "1", or a value not named here,
// gives the orange one.
void MyViewController::setNoOnlineBtn() {
  namespace ui = plat::ui;
  if (!callTeacherBtn_) return;
  const int64_t status = plat::text::integerValue(userModel()->online_status);
  callTeacherBtn_->setTitle(userpage::text("call_teacher"), ui::kControlStateNormal);
  callTeacherBtn_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  // The red look does not block taps: clickCallTeacherBtn answers them with a tip and a message to
  // the teacher.
  if (status == userpage::kOffline || status == userpage::kBusy) {
    callTeacherBtn_->setTitle(userpage::callText(status == userpage::kOffline ? "tip_teacher_offline"
                                                                              : "tip_teacher_busy"),
                              ui::kControlStateNormal);
    callTeacherBtn_->setBackgroundColor(ui::Color::fromBytes(0xEB, 0x2D, 0x39));
    if (status == userpage::kBusy) callTeacherBtn_->setClipsToBounds(true);
  } else {
    callTeacherBtn_->setBackgroundColor(ui::Color::fromBytes(0xF2, 0xAD, 0x2D));
    callTeacherBtn_->layer().setBorderWidth(0);
    callTeacherBtn_->setClipsToBounds(true);
    callTeacherBtn_->setUserInteractionEnabled(true);
  }
}

// Asks the server for the status at each tap, because the one in the record may have changed since
// the page was loaded. A user who is busy on this device is turned away before any request.
void MyViewController::clickCallTeacherBtn() {
  if (!isLoaded_) return;
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    TipsUtil::showUpWithText(userpage::callText("您当前在忙碌状态，不能呼叫老师"));
    return;
  }
  std::weak_ptr<MyViewController> weak = self();
  // Copied because uid_ may be cleared by clearData before the answer comes.
  const std::string uid = uid_;
  UserMgr::sharedInstance().getOnlineStatusForSinglelive(
      uid,
      [weak, uid](const Json::Value& status) {
        auto s = weak.lock();
        if (!s) return;
        const int64_t value = plat::text::integerValue(plat::json::textForm(status));
        // Stored as text, the form setNoOnlineBtn parses, and stored before that call so that the
        // button shows the new status.
        s->userModel()->online_status = std::to_string(value);
        s->setNoOnlineBtn();
        // Only the exact online value starts a call. Busy and offline show a tip and send the
        // teacher a chat message; other values just repaint the button.
        if (value == userpage::kOnline) {
          s->callTeacher();
        } else if (value == userpage::kBusy || value == userpage::kOffline) {
          TipsUtil::showUpWithText(userpage::callText(value == userpage::kBusy ? "tip_teacher_busy"
                                                                               : "tip_teacher_offline"));
          UserUtil::sharedInstance().sendMsg(
              LangUtil::langForKey("call_offline_teacher_send_msg", userpage::kMessagesTable), uid);
        }
      },
      [](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(userpage::kStatusFailedReport, "%@", error),
                                         "MyViewController");
      });
}

// Disables the header's call button while the call is being set up and enables it again on either
// outcome, so a second tap there cannot start another call meanwhile.
void MyViewController::callTeacher() {
  if (!isLoaded_) return;
  auto button = header_->callTeacherBtn();
  if (button) button->setEnabled(false);
  // Held weakly, so a call that outlasts the page does not keep the button alive. With no button,
  // lock() gives null and the callback does nothing.
  std::weak_ptr<plat::ui::Button> weakButton = button;
  auto enable = [weakButton] {
    if (auto b = weakButton.lock()) b->setEnabled(true);
  };
  AVPairUtil::sharedInstance().goAVPairWithmodel(
      userModel(), [enable](const std::shared_ptr<UserModel>&) { enable(); }, [enable](const std::string&) { enable(); });
}

void MyViewController::customHeadClickAvatar() {
  if (auto avatar = header_->avatarView()) ImageUtil::showImage(userModel()->avatar, *avatar);
}

void MyViewController::customHeadChat() {
  if (!isLoaded_) return;
  plat::ui::NavigationController* nav = navigationController();
  if (nav) {
    // If the page was opened from a chat, going back to it avoids stacking a second one. In the
    // stack [list, chat, this page], the screen just below is the chat, so it is popped to.
    const auto& stack = nav->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), shared_from_this());
    if (at != stack.end() && at != stack.begin()) {
      // Copied out as a shared_ptr before the pop changes the stack that the iterator points into.
      auto below = *(at - 1);
      if (std::dynamic_pointer_cast<BQChatViewController>(below)) {
        nav->popToViewController(below, true);
        return;
      }
    }
  }
  auto chat = std::make_shared<BQChatViewController>();
  chat->setUid(uid_);
  chat->setTitle(userModel()->nickname);
  pushViewController(chat, true);
}

// Toggles following. The pictures and the record change only after the server agrees; a failure
// shows a toast and leaves both as they were.
void MyViewController::customHeadFollow() {
  if (!isLoaded_) return;
  namespace ui = plat::ui;
  std::weak_ptr<MyViewController> weak = self();
  const std::string uid = userModel()->uid.empty() ? uid_ : userModel()->uid;
  // Fixed at the time of the tap, so that the request and its answer agree on the direction. With
  // notice_status 0 the follow is added, both buttons get "cancel-attention" and the status
  // becomes 1.
  const bool followed = userModel()->notice_status != 0;
  auto done = [weak, uid, followed](const Json::Value&) {
    auto s = weak.lock();
    if (!s) return;
    if (followed) {
      if (auto b = s->header_->followBtnView()) b->setImage(ui::Image::imageNamed("follow20160426"), ui::kControlStateNormal);
      if (auto b = s->header_->studentFollowBtn()) b->setImage(ui::Image::imageNamed("follow3"), ui::kControlStateNormal);
      s->userModel()->notice_status = 0;
    } else {
      for (const auto& b : {s->header_->followBtnView(), s->header_->studentFollowBtn()}) {
        if (b) b->setImage(ui::Image::imageNamed("cancel-attention"), ui::kControlStateNormal);
      }
      s->userModel()->notice_status = 1;
    }
    // Passes the new status on to UserMgr as well, under the same uid as the request.
    UserMgr::sharedInstance().updataUserInfoWithUid(uid, s->userModel()->notice_status);
  };
  auto failed = [](const std::string& message) { userpage::toast(message); };
  if (followed) {
    FollowMgr::sharedInstance().delFollowById(uid, done, failed);
  } else {
    FollowMgr::sharedInstance().addFollowById(uid, done, failed);
  }
}

void MyViewController::customHeadFollowList() {
  if (!isLoaded_) return;
  auto list = std::make_shared<MyFollowListViewController>();
  list->setUid(userModel()->uid.empty() ? uid_ : userModel()->uid);
  pushViewController(list, true);
}

// Uses the same list class as customHeadFollowList; setIsFans switches it to fans, and the page
// becomes its delegate.
void MyViewController::customHeadFansList() {
  if (!isLoaded_) return;
  auto list = std::make_shared<MyFollowListViewController>();
  list->setUid(userModel()->uid.empty() ? uid_ : userModel()->uid);
  list->setIsFans(true);
  list->setIsSelf(isSelf_);
  list->setDelegate(std::static_pointer_cast<MyFollowListViewControllerDelegate>(self()));
  pushViewController(list, true);
}

void MyViewController::didFinishReadListView() {
  if (!isSelf_) return;
  plat::ui::NavigationController* nav = navigationController();
  // The request is sent only when the own page is the sole screen on its navigation stack, so not
  // while another screen lies above or below it.
  if (nav && nav->viewControllers().size() == 1) FollowMgr::sharedInstance().readFollowMeList();
}

void MyViewController::pushVOauth() {
  auto form = std::make_shared<VOauthViewController>();
  form->setOauth_type(kOauthTypeVerifiedStudent);
  form->setDelegate(std::static_pointer_cast<VOauthViewControllerDelegate>(self()));
  pushViewController(form, true);
}

// The record's vip_status decides. 1 does nothing, 0 shows a notice with just a close button, 2
// adds a confirm button that opens the form, and other values open the form directly.
void MyViewController::becomeVIPTeacherClick() {
  if (!isLoaded_) return;
  const int32_t status = userModel()->vip_status;
  if (status == 1) return;
  if (status == 0 || status == 2) {
    std::weak_ptr<MyViewController> weak = self();
    const bool failed = status == 2;
    auto alert = BQCustomAlertView::create(
        "", userpage::text(failed ? "VERIFY_STATUS_FAILED_VIP" : "VERIFY_STATUS_APPLY_VIP"), {},
        failed ? std::optional<std::string>(userpage::text("comfirm_btn_tip")) : std::nullopt,
        userpage::text("close_btn_tip"), userpage::kAlertWithButtons);
    if (failed) {
      // Index 0 is the confirm button, which exists only in the failed case; that is why no
      // handler is set for status 0.
      alert->setBtnClick([weak](int64_t index) {
        if (auto s = weak.lock(); s && index == 0) s->pushVOauth();
      });
    }
    alert->show();
    return;
  }
  pushVOauth();
}

// Blocks the settings and edit buttons for kDebounceSeconds. Both share clickEnable_, so a tap on
// one also holds back the other and two screens are not pushed at once.
void MyViewController::debounce() {
  clickEnable_ = false;
  auto& loop = plat::MainLoop::main();
  // An older timer would end the new waiting time too early, so it is cancelled first.
  if (enableTimer_) loop.cancel(enableTimer_);
  std::weak_ptr<MyViewController> weak = self();
  enableTimer_ = loop.postDelayed(plat::seconds(kDebounceSeconds), [weak] {
    if (auto s = weak.lock()) {
      s->clickEnable_ = true;
      // Cleared so that neither the next debounce nor the destructor cancels a timer that has
      // already run.
      s->enableTimer_ = {};
    }
  });
}

void MyViewController::goSetting() {
  if (!LoginMgr::sharedInstance().isLogin() || !clickEnable_) return;
  debounce();
  auto settings = std::make_shared<SettingViewController>();
  settings->setTitle(userpage::text("setting"));
  pushViewController(settings, true);
}

void MyViewController::goEditing() {
  if (!LoginMgr::sharedInstance().isLogin() || !clickEnable_) return;
  debounce();
  auto editor = std::make_shared<EditProfileViewController>();
  editor->setDelegate(std::static_pointer_cast<EditProfileDelegate>(self()));
  editor->setIsEdit(true);
  // Can be fixed at true because the edit button is installed only on own pages.
  editor->setIsSelf(true);
  editor->setIsTeacher(isTeacher_);
  editor->setUserModel(userModel());
  pushViewController(editor, true);
}

// The order of the titles matters: actionSheetClickedButtonAtIndex takes 0 as share and 1 as
// complaint.
void MyViewController::clickMore() {
  if (!isLoaded_) return;
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     userpage::text("cancel"), std::nullopt,
                                     {userpage::callText("share"), userpage::text("complaint")});
  sheet->showInView(view().get());
}

void MyViewController::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  std::weak_ptr<MyViewController> weak = self();
  if (buttonIndex == 0) {
    DynamicMgr::sharedInstance().shareUserWithUid(
        uid_,
        [weak](const Json::Value& envelope) {
          auto s = weak.lock();
          if (!s) return;
          // Name, words and picture are read when the answer arrives, so they match the record on
          // show by then.
          const std::string nickname = s->userModel()->nickname;
          const std::string words =
              LangUtil::fill(userpage::text(s->isTeacher_ ? "share_tearcher" : "share_student"), {nickname});
          const Json::Value* page = plat::json::find(envelope, "content");
          plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
          auto picture = s->header_->imageView() ? s->header_->imageView()->image() : nullptr;
          // The shared link is the resource address followed by the answer's "content"; without
          // that key only the address is passed.
          shareView::sharedInstance()->showsharealvanhidewithimage(
              picture, words, AppServerMgr::sharedInstance().getResUrl() + (page ? plat::json::textForm(*page) : ""),
              nickname, window ? window->shared() : nullptr);
        },
        [](const std::string& message) { userpage::toast(message); });
  } else if (buttonIndex == 1) {
    ReportUtil::sharedInstance().showalvwithtype(
        userpage::kComplaintOfUser, isTeacher_, uid_, uid_, view().get(),
        [](const Json::Value&) { userpage::toast(userpage::text("report_success")); },
        [](const std::string& message) { userpage::toast(message); });
  }
}

// Runs only on another user's page that was given a non-empty fan list. Once the server confirms,
// it marks this user as read in that list and lowers the signed-in user's count of new fans.
void MyViewController::readFans() {
  if (isSelf_ || !fansList_.isArray() || fansList_.empty()) return;
  std::weak_ptr<MyViewController> weak = self();
  const std::string uid = uid_;
  FollowMgr::sharedInstance().readFans(
      uid,
      [weak, uid](const Json::Value&) {
        auto s = weak.lock();
        if (!s) return;
        for (Json::Value& fan : s->fansList_) {
          const Json::Value* id = fan.isObject() ? plat::json::find(fan, "uid") : nullptr;
          if (id && plat::json::textForm(*id) == uid) fan["read_status"] = 1;
        }
        const std::string login = userpage::loginUid();
        if (auto own = UserMgr::sharedInstance().getUserInfoById(login)) {
          // One fan has been read, so 3 becomes 2; the lower bound keeps 0 from becoming -1.
          own->latestFansCount = std::max(0, own->latestFansCount - 1);
          UserMgr::sharedInstance().userInfoDic()[login] = own;
        }
      },
      [](const std::string&) {});
}

// Runs at sign-out. With uid_ empty, loadData or a retry takes the uid of whoever signs in next,
// and with isLoaded_ false the header actions stay blocked until then.
void MyViewController::clearData() {
  segments_->clearData();
  userModel_.reset();
  uid_.clear();
  isLoaded_ = false;
}

void MyViewController::becomeTeacher() {
  // Uses the login uid rather than uid_, which can be empty after clearData.
  if (isSelf_ && LoginMgr::sharedInstance().isLogin()) loadDataFormServer(userpage::loginUid());
}

// Changes the record in place and in the cache without a request, so the new status is there for
// the next refresh.
void MyViewController::becomeTeacherFaild() {
  userModel()->verify_status = "2";
  UserMgr::sharedInstance().userInfoDic()[userpage::loginUid()] = userModel();
}

void MyViewController::becomeSuperStudent(const std::string& teacherUid) {
  // Ignores notifications about other teachers. The check for empty is needed because uid_ may be
  // empty too, and the two would then compare as equal.
  if (teacherUid.empty() || teacherUid != uid_) return;
  // Only noted here; viewWillAppear makes the change when the page next comes into view.
  isNeedChangeSegmentControl_ = true;
  loadDataFormServer(teacherUid);
}

// Only a page with isLoginUser_ set gets its title here. The second test overrides the first:
// outside Chinese the title is "My Profile" even for the home type, while in Chinese the home type
// keeps the title it had.
void MyViewController::updateViewForLanguage() {
  if (!isLoginUser_) return;
  if (myViewType_ != userpage::kHomeFeedType) setTitle(userpage::text("profile"));
  if (!LangUtil::isChinese()) setTitle("My Profile");
}

void MyViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (isSelf_ && isViewLoaded() && LoginMgr::sharedInstance().isLogin()) {
    // The cached record and its known count are drawn at once; the count from the server replaces
    // them when it arrives.
    refreash();
    initLatestFansCountView();
    loadNewFansCount();
  }
  isNeedChangeNav_ = true;
  if (isNeedChangeSegmentControl_) {
    // Cleared before use so that one notification leads to one change, not one at each appearance.
    isNeedChangeSegmentControl_ = false;
    segments_->changeSegmentControl();
  }
}

void MyViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The header shows through the bar: the painted bar background stays
  // transparent on this page.
  if (navBackgroudView) navBackgroudView->setAlpha(0);
  // Lists are placed only at the first appearance. Doing it again on the way back from a pushed
  // screen would throw away the user's scroll position.
  if (isNeedSetContentOffset_ && !didPlaceLists_) {
    didPlaceLists_ = true;
    placeLists();
  }
}

// Scrolls the lists to their opening position, chosen by the kind of page and whose it is. Nothing
// is moved on the own page of a student in the home type.
void MyViewController::placeLists() {
  auto put = [](const std::shared_ptr<plat::ui::SegmentPage>& page, double y) {
    // The page or its scroll view may be missing, as on a page without a feed list; it is then
    // skipped. The horizontal offset is kept.
    plat::ui::ScrollView* list = page ? page->streachScrollView() : nullptr;
    if (list) list->setContentOffset({list->contentOffset().x, y});
  };
  // Pending layout is finished first, so that it cannot shift the lists after they have been
  // placed.
  view()->layoutIfNeeded();
  const bool otherTeacher = !isSelf_ && isTeacher_;
  if (otherTeacher) segments_->setIsNeedCallView(true);
  // Turned off before the offsets change, since placing the lists scrolls them just as a finger
  // would.
  canChangeCallView_ = false;
  if (myViewType_ == userpage::kHomeFeedType) {
    if (otherTeacher) {
      // Both of a teacher's lists get the same offset, so switching segments finds the other list
      // at the same position.
      put(dynamicVC_, userpage::kHomeTeacherTop);
      put(profileVC_, userpage::kHomeTeacherTop);
    } else if (isSelf_ && isTeacher_) {
      put(profileVC_, userpage::kHomeOwnTeacherTop);
    } else if (!isSelf_) {
      put(dynamicVC_, userpage::kOneSegmentTop);
    }
  } else if (isSelf_) {
    put(profileVC_, userpage::kOneSegmentTop);
  } else if (otherTeacher) {
    put(dynamicVC_, userpage::kTwoSegmentsTop);
    put(profileVC_, userpage::kTwoSegmentsTop);
  } else {
    put(dynamicVC_, userpage::kOneSegmentTop);
  }
  // The lists are placed at once here; the slide takes the animation's
  // time before the lists may move the call button again.
  std::weak_ptr<MyViewController> weak = self();
  // The weak pointer lets the page be closed during the wait; the flag is then simply not set.
  plat::MainLoop::main().postDelayed(plat::seconds(kOpeningSeconds), [weak] {
    if (auto s = weak.lock()) s->canChangeCallView_ = true;
  });
}
