/*
 * Runs a home screen of two lists side by side in a paging scroll view, follow on the left and hot
 * on the right. A tap on the segment control and a swipe both end in selectWithIndex, which gives
 * scrollsToTop to the chosen list; viewWillAppear reads that flag back to know which page to
 * refresh. Observers set up in viewDidLoad react to sign-in, teacher status and missing follow
 * data. Calls to a teacher are limited by a flag shared by all instances, and publishing goes
 * through HomeScreenParts with the follow list and its model.
 */
#include "app/home/home/BQHomeAndHotViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQPublishView.h"
#include "app/feed/BQPublishViewController.h"
#include "app/home/home/BQHomeFollowTableView.h"
#include "app/home/home/BQHomeHotTableView.h"
#include "app/home/home/HomeCardCell.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Device.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toast.h"

namespace homeandhot {
constexpr const char* kTitleKey = "ChatStudy";
constexpr const char* kFollowKey = "Follow";
constexpr const char* kHotKey = "Hot";
constexpr const char* kBusyTipKey = "您当前在忙碌状态，不能呼叫老师";
constexpr const char* kTeacherBusyKey = "tip_teacher_busy";
constexpr const char* kTeacherOfflineKey = "tip_teacher_offline";
// What a called teacher hears when the call could not reach them.
constexpr const char* kCallOfflineMessage = "call_offline_teacher_send_msg";
// callTeacher puts the error text in place of %@.
constexpr const char* kStatusFailedReport = "获取老师在线状态失败： 失败提示： %@";
constexpr const char* kServerSheetTitle = "选择服务器";
constexpr const char* kCancelTitle = "取消";
constexpr const char* kTeacherType = "2";
constexpr double kMinServerChoiceVersion = 8.2;

constexpr int64_t kStatusOnline = 1;
constexpr int64_t kStatusBusy = 5;
constexpr int64_t kStatusOffline = 9;

constexpr double kSegmentWidth = 120;
constexpr double kSegmentHeight = 30;
constexpr double kSegmentFont = 14;
constexpr double kSegmentRadius = 8;
constexpr double kSegmentSeconds = 0.2;

plat::ui::Color screenColor() { return plat::ui::Color::fromBytes(224, 233, 233); }

// One copy for the whole process, so the last list offset and the calling flag outlive any single
// screen.
struct SharedState {
  double lastListOffset = 0;
  bool calling = false;
};
SharedState& state() {
  static SharedState s;
  return s;
}

using ReleaseOnce = HomeScreenParts::ReleaseOnce;

// Raises the calling flag and returns the object that lowers it again. Whoever takes a round must
// see that it is run on every way out, since callTeacher ignores calls while the flag is up.
std::shared_ptr<ReleaseOnce> callingRound() {
  state().calling = true;
  return std::make_shared<ReleaseOnce>([] { state().calling = false; });
}

std::string text(const char* key) { return HomeCardCell::text(key); }
}  // namespace homeandhot

BQHomeAndHotViewController::BQHomeAndHotViewController() = default;

// The observers were registered under this pointer, so they have to go before the object does.
BQHomeAndHotViewController::~BQHomeAndHotViewController() { NotificationUtil::removeObserver(this); }

std::shared_ptr<BQHomeAndHotViewController> BQHomeAndHotViewController::self() {
  return std::static_pointer_cast<BQHomeAndHotViewController>(shared_from_this());
}

bool BQHomeAndHotViewController::isCallingTeacher() { return homeandhot::state().calling; }
double BQHomeAndHotViewController::lastListOffset() { return homeandhot::state().lastListOffset; }
void BQHomeAndHotViewController::resetForTesting() { homeandhot::state() = homeandhot::SharedState(); }

void BQHomeAndHotViewController::viewDidLoad() {
  using namespace homeandhot;
  BaseViewController::viewDidLoad();
  setTitle(text(kTitleKey));
  view()->setBackgroundColor(screenColor());

  onLineBtn_ = HomeScreenParts::makeOnlineSwitch(*this, [this] { line(); });

  segmentControl_ = plat::ui::make<plat::ui::SegmentedControl>(
      std::vector<std::string>{text(kFollowKey), text(kHotKey)},
      plat::ui::Rect(0, 0, kSegmentWidth, kSegmentHeight));
  segmentControl_->setSelectedSegmentIndex(0);
  segmentControl_->setTitleFont(plat::ui::Font::systemFontOfSize(kSegmentFont), plat::ui::kControlStateSelected);
  segmentControl_->setTitleColor(plat::ui::Color::redColor(), plat::ui::kControlStateSelected);
  segmentControl_->setTitleFont(plat::ui::Font::systemFontOfSize(kSegmentFont), plat::ui::kControlStateNormal);
  segmentControl_->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  segmentControl_->layer().setCornerRadius(kSegmentRadius);
  segmentControl_->layer().setMasksToBounds(true);
  segmentControl_->layer().setBorderColor(plat::ui::Color::whiteColor());
  segmentControl_->layer().setBorderWidth(1);
  segmentControl_->addTarget(this, [this](plat::ui::Control&) { segmentChanged(); },
                             plat::ui::kControlEventValueChanged);
  navigationItem()->setTitleView(segmentControl_);

  const plat::ui::Rect frame = view()->frame();
  const double top = viewTop();
  scrollView_ = plat::ui::make<plat::ui::ScrollView>(
      plat::ui::Rect(frame.origin.x, top, frame.width(), frame.height() - top - tabBarHeight()));
  scrollView_->setBackgroundColor(plat::ui::Color::whiteColor());
  // Two pages wide, 640 for a view 320 wide, and a height of 0 so that it scrolls sideways only.
  scrollView_->setContentSize(plat::ui::Size{frame.width() * 2, 0});
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  // The pager gives up scroll-to-top so that it does not compete with the lists; selectWithIndex
  // turns it on for one of them.
  scrollView_->setScrollsToTop(false);
  scrollView_->setDelegate(std::static_pointer_cast<plat::ui::ScrollViewDelegate>(self()));
  view()->addSubview(scrollView_);

  const auto me = self();
  const plat::ui::Rect pageBounds = scrollView_->bounds();
  followList_ = HomeListTableView::create<BQHomeFollowTableView>(pageBounds, plat::ui::TableViewStyle::Grouped);
  scrollView_->addSubview(followList_);
  followList_->setBaseVc(me);
  followList_->setHomeDelegate(me);
  followList_->setBackgroundColor(screenColor());
  hotList_ = HomeListTableView::create<BQHomeHotTableView>(pageBounds, plat::ui::TableViewStyle::Grouped);
  scrollView_->addSubview(hotList_);
  // Moves the hot list one page to the right, to x = 320 when the follow list is 320 wide, which
  // is the offset segmentChanged scrolls to for index 1.
  UIViewMorlin::setLeft(*hotList_, UIViewMorlin::width(*followList_));
  hotList_->setBaseVc(me);
  hotList_->setHomeDelegate(me);
  hotList_->setBackgroundColor(screenColor());

  // Needs both lists, as it sets their flags; it also gives scrollsToTop its first value, which
  // viewWillAppear relies on.
  selectWithIndex(0);

  publishMoreBtn_ = HomeScreenParts::makePublishButton(*view(), publishMoreBtnY_, [this] { actionBtn(); });

  HomeScreenParts::observeTeacherNotices(
      this, [this] { login_success(); }, [this] { becomeTeacher(); }, [this] { TeacherCancel(); });
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { NoFollWData(); }, kNotificationNoFollowData);

  // The scroll view and the publish button were added later than this bar and would otherwise lie
  // over it.
  if (navBackgroudView) view()->bringSubviewToFront(navBackgroudView.get());
}

void BQHomeAndHotViewController::viewWillAppear(bool animated) {
  // The base screen's appearance steps are left out: no page view, no
  // navigation-bar changes.
  plat::ui::ViewController::viewWillAppear(animated);
  auto& app = plat::ui::Application::sharedApplication();
  app.setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  app.setStatusBarHidden(false, false);
  // scrollsToTop doubles as the record of the page on show: set on the follow list it means page
  // 0, otherwise the hot list is showing.
  if (followList_->scrollsToTop()) {
    followList_->viewWillAppear();
  } else {
    hotList_->viewWillAppear();
  }
}

void BQHomeAndHotViewController::updateViewForLanguage() {
  // A language change can arrive before the view has loaded, when there is no control to retitle;
  // viewDidLoad then reads the new texts itself.
  if (!segmentControl_) return;
  segmentControl_->setTitle(homeandhot::text(homeandhot::kFollowKey), 0);
  segmentControl_->setTitle(homeandhot::text(homeandhot::kHotKey), 1);
}

// Makes one list the current one without moving the pager, which is left to the caller. Index 0
// means follow, and any other value means hot.
void BQHomeAndHotViewController::selectWithIndex(int index) {
  followList_->setScrollsToTop(index == 0);
  // Derived from the other list's flag, so exactly one of the two has it.
  hotList_->setScrollsToTop(!followList_->scrollsToTop());
  // Setting a list to the offset it already has, without animation, stops a scroll that is still
  // gliding and leaves its position alone.
  followList_->setContentOffset(followList_->contentOffset(), false);
  hotList_->setContentOffset(hotList_->contentOffset(), false);
  HomeScreenParts::movePublishButton(publishMoreBtn_.get(), publishMoreBtnY_);
}

void BQHomeAndHotViewController::segmentChanged() {
  const int index = segmentControl_->selectedSegmentIndex();
  selectWithIndex(index);
  // The index is captured by value; at a width of 320, index 1 moves the pager to x = 320.
  plat::ui::View::animateWithDuration(homeandhot::kSegmentSeconds, [this, index] {
    scrollView_->setContentOffset(plat::ui::Point{scrollView_->bounds().width() * index, 0});
  });
}

void BQHomeAndHotViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  // Reacts to the pager alone; a list that comes to rest must not change the page.
  if (&scrollView != scrollView_.get()) return;
  const double width = scrollView.bounds().width();
  // Guards the division below before the pager has been given a width.
  if (width <= 0) return;
  // Rounds to the nearest page: at a width of 320, an offset of 160 gives (160 + 160) / 320 = 1,
  // while 159 stays just under 1 and gives 0.
  const int index = static_cast<int>(std::floor((scrollView.contentOffset().x + width * 0.5) / width));
  segmentControl_->setSelectedSegmentIndex(index);
  // Called directly and not through segmentChanged, because the pager already rests on this page
  // and needs no animation.
  selectWithIndex(index);
}

void BQHomeAndHotViewController::scrollViewDidScrollHome(plat::ui::ScrollView& list) {
  HomeScreenParts::followListScroll(publishMoreBtn_.get(), publishMoreBtnY_, list, homeandhot::state().lastListOffset);
}

void BQHomeAndHotViewController::actionBtn() {
  // The chooser's callbacks hold the screen weakly, so a choice made after it has gone does
  // nothing.
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  publishView_ = HomeScreenParts::openPublishChooser(
      publishMoreBtn_,
      [weak] {
        if (auto screen = weak.lock()) screen->publishPhoto();
      },
      [weak] {
        if (auto screen = weak.lock()) screen->livePublish();
      });
}

// Like the photo and video routes below, passes the follow list and its model whichever page is
// showing.
void BQHomeAndHotViewController::livePublish() {
  HomeScreenParts::presentLivePublish(*this, followList_, followList_->model());
}

void BQHomeAndHotViewController::publishPhoto() {
  HomeScreenParts::presentCamera(*this, std::static_pointer_cast<plat::ui::CameraCaptureControllerDelegate>(self()));
}

void BQHomeAndHotViewController::cameraCaptureDidTakePicture(plat::ui::CameraCaptureController& camera,
                                                             const plat::ui::Image::Ptr& picture) {
  HomeScreenParts::pushPicturePublish(camera, picture, followList_, followList_->model());
}

void BQHomeAndHotViewController::cameraCaptureDidRecordVideo(plat::ui::CameraCaptureController& camera,
                                                             const std::string& path) {
  HomeScreenParts::pushVideoPublish(camera, path, followList_, followList_->model());
}

void BQHomeAndHotViewController::line() {
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  HomeScreenParts::flipOnlineSwitch(onLineBtn_, [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showTip(text);
  });
}

void BQHomeAndHotViewController::showTip(const std::string& message) { HomeScreenParts::showTip(*this, message); }

// Asks for the teacher's status first and starts the pairing only if it is online. A busy user
// gets a tip; a call already running or a null record is ignored without one.
void BQHomeAndHotViewController::callTeacher(const std::shared_ptr<UserModel>& record) {
  using namespace homeandhot;
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    showTip(text(kBusyTipKey));
    return;
  }
  if (state().calling || !record) return;
  // Taken after the checks above, so that their early returns leave the flag alone. Both callbacks
  // share the round, which keeps further calls out until the request has an outcome.
  auto round = callingRound();
  const std::string uid = record->uid;
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  UserMgr::sharedInstance().getOnlineStatusForSinglelive(
      uid,
      [weak, round, record, uid](const Json::Value& status) {
        const int64_t value = plat::text::integerValue(plat::json::textForm(status));
        auto screen = weak.lock();
        // Returns without running the round here: the pairing's success or failure callback does
        // it, so the flag stays up while the pairing is under way. This branch does not need the
        // screen to be alive.
        if (value == kStatusOnline) {
          AVPairUtil::sharedInstance().goAVPairWithmodel(
              record, [round](const std::shared_ptr<UserModel>&) { round->run(); },
              [round](const std::string&) { round->run(); });
          return;
        }
        // Status 5 shows the busy tip and 9 the offline one, and either sends the teacher a
        // message. If the screen has gone, or for any other value, the round is just released.
        if ((value == kStatusBusy || value == kStatusOffline) && screen) {
          screen->showTip(text(value == kStatusBusy ? kTeacherBusyKey : kTeacherOfflineKey));
          UserUtil::sharedInstance().sendMsg(kCallOfflineMessage, uid);
        }
        round->run();
      },
      [weak, round](const std::string& error) {
        // Released before the report, so that a new call is possible whatever the reporting does.
        // The class name is empty when the screen has gone.
        round->run();
        const std::string className = weak.lock() ? weak.lock()->className() : std::string();
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(kStatusFailedReport, "%@", error),
                                         className);
      });
}

// Returns true when the sheet was presented, and false when nobody is signed in or the system
// version is below 8.2.
bool BQHomeAndHotViewController::checkAndSelectServer() {
  using namespace homeandhot;
  if (!LoginMgr::sharedInstance().isLogin()) return false;
  // Compares numbers and not text, so version 10.0 passes as 10 although its text sorts before
  // 8.2.
  if (plat::text::doubleValue(plat::Device::current().systemVersion()) < kMinServerChoiceVersion) return false;
  auto sheet = plat::ui::AlertController::alertControllerWithTitle(kServerSheetTitle, "",
                                                                   plat::ui::AlertControllerStyle::ActionSheet);
  for (const auto& set : AppServerMgr::sharedInstance().getServerTypes()) {
    // Copied out so that the action holds a plain number and does not depend on the server entry.
    const unsigned long type = set->type();
    sheet->addAction({set->name(), plat::ui::AlertActionStyle::Default,
                      [type](const plat::ui::AlertAction&) { AppServerMgr::sharedInstance().saveServerType(type); }});
  }
  sheet->addAction({kCancelTitle, plat::ui::AlertActionStyle::Cancel, nullptr});
  presentViewController(sheet, true);
  return true;
}

void BQHomeAndHotViewController::login_success() {
  // Lets the next notice of missing follow data move the new session to the hot page once more.
  isNoFollWData_ = false;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  // The switch shows for a user of type 2; someone not yet in the user cache is treated as no
  // teacher, and becomeTeacher can still reveal it later.
  onLineBtn_->setHidden(!(user && user->user_type == homeandhot::kTeacherType));
  onLineBtn_->setSelected(false);
  followList_->loadData();
  hotList_->loadData();
}

// Reloads the follow list but not the hot one, as TeacherCancel does; only a sign-in reloads both.
void BQHomeAndHotViewController::becomeTeacher() {
  onLineBtn_->setHidden(false);
  followList_->loadData();
}

void BQHomeAndHotViewController::TeacherCancel() {
  onLineBtn_->setHidden(true);
  followList_->loadData();
}

void BQHomeAndHotViewController::NoFollWData() {
  // The first notice since sign-in moves to the hot page. Later ones change nothing, so a user who
  // goes back to the follow page is not pushed away again.
  if (!isNoFollWData_) {
    segmentControl_->setSelectedSegmentIndex(1);
    // Called by hand to bring the lists and the pager in line with the index set in code.
    segmentChanged();
  }
  isNoFollWData_ = true;
}
