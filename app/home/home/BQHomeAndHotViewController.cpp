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
constexpr const char* kOfflineTipKey = "onetooneOff";
constexpr const char* kOnlineTipKey = "onetooneOn";
constexpr const char* kBusyTipKey = "您当前在忙碌状态，不能呼叫老师";
constexpr const char* kTeacherBusyKey = "tip_teacher_busy";
constexpr const char* kTeacherOfflineKey = "tip_teacher_offline";
// What a called teacher hears when the call could not reach them.
constexpr const char* kCallOfflineMessage = "call_offline_teacher_send_msg";
constexpr const char* kStatusFailedReport = "获取老师在线状态失败： 失败提示： %@";
constexpr const char* kServerSheetTitle = "选择服务器";
constexpr const char* kCancelTitle = "取消";
constexpr const char* kOnlineImage = "online";
constexpr const char* kOfflineImage = "offline";
constexpr const char* kPublishImage = "release_z";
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
constexpr double kPublishBottomGap = 60;
constexpr double kPublishRightGap = 10;
constexpr double kBottomEdgeSlack = 2;
constexpr double kTipFont = 12;

plat::ui::Color screenColor() { return plat::ui::Color::fromBytes(224, 233, 233); }
plat::ui::Color tipColor() { return plat::ui::Color::fromBytes(235, 45, 57); }

struct SharedState {
  double lastListOffset = 0;
  bool calling = false;
};
SharedState& state() {
  static SharedState s;
  return s;
}

// Runs its block once: when asked, or at the latest when the last block
// holding it is let go of (a request that ends without calling either of
// its blocks), on the main thread.
class ReleaseOnce {
 public:
  explicit ReleaseOnce(std::function<void()> release) : release_(std::move(release)) {}
  ~ReleaseOnce() {
    if (release_) plat::runOnMain(std::move(release_));
  }
  ReleaseOnce(const ReleaseOnce&) = delete;
  ReleaseOnce& operator=(const ReleaseOnce&) = delete;
  void run() {
    auto release = std::move(release_);
    release_ = nullptr;
    if (release) release();
  }

 private:
  std::function<void()> release_;
};

std::shared_ptr<ReleaseOnce> callingRound() {
  state().calling = true;
  return std::make_shared<ReleaseOnce>([] { state().calling = false; });
}

std::string text(const char* key) { return HomeCardCell::text(key); }
}  // namespace homeandhot

BQHomeAndHotViewController::BQHomeAndHotViewController() = default;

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

  const auto onlineImage = plat::ui::Image::imageNamed(kOnlineImage);
  onLineBtn_ = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  onLineBtn_->setFrame(plat::ui::Rect({0, 0}, onlineImage ? onlineImage->size() : plat::ui::Size{}));
  onLineBtn_->setImage(onlineImage, plat::ui::kControlStateNormal);
  onLineBtn_->setImage(plat::ui::Image::imageNamed(kOfflineImage), plat::ui::kControlStateSelected);
  onLineBtn_->addTarget(this, [this](plat::ui::Control&) { line(); }, plat::ui::kControlEventTouchUpInside);
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithCustomView(onLineBtn_));
  onLineBtn_->setHidden(true);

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
  scrollView_->setContentSize(plat::ui::Size{frame.width() * 2, 0});
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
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
  UIViewMorlin::setLeft(*hotList_, UIViewMorlin::width(*followList_));
  hotList_->setBaseVc(me);
  hotList_->setHomeDelegate(me);
  hotList_->setBackgroundColor(screenColor());

  selectWithIndex(0);

  const auto publishImage = plat::ui::Image::imageNamed(kPublishImage);
  const double w = publishImage ? publishImage->size().width : 0;
  publishMoreBtn_ = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  publishMoreBtn_->setImage(publishImage, plat::ui::kControlStateNormal);
  publishMoreBtnY_ = frame.height() - w - kPublishBottomGap;
  publishMoreBtn_->setFrame(plat::ui::Rect(frame.width() - w - kPublishRightGap, publishMoreBtnY_, w, w));
  view()->addSubview(publishMoreBtn_);
  publishMoreBtn_->addTarget(this, [this](plat::ui::Control&) { actionBtn(); }, plat::ui::kControlEventTouchUpInside);

  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { login_success(); }, kNotificationUserInfoLoaded);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { becomeTeacher(); }, kNotificationBecomeTeacher);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { becomeTeacher(); }, kNotificationBecomeTeacherReBecome);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { TeacherCancel(); }, kNotificationBecomeTeacherCancel);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { NoFollWData(); }, kNotificationNoFollowData);

  if (navBackgroudView) view()->bringSubviewToFront(navBackgroudView.get());
}

void BQHomeAndHotViewController::viewWillAppear(bool animated) {
  // The base screen's appearance steps are left out: no page view, no
  // navigation-bar changes.
  plat::ui::ViewController::viewWillAppear(animated);
  auto& app = plat::ui::Application::sharedApplication();
  app.setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  app.setStatusBarHidden(false, false);
  if (followList_->scrollsToTop()) {
    followList_->viewWillAppear();
  } else {
    hotList_->viewWillAppear();
  }
}

void BQHomeAndHotViewController::updateViewForLanguage() {
  if (!segmentControl_) return;
  segmentControl_->setTitle(homeandhot::text(homeandhot::kFollowKey), 0);
  segmentControl_->setTitle(homeandhot::text(homeandhot::kHotKey), 1);
}

void BQHomeAndHotViewController::selectWithIndex(int index) {
  followList_->setScrollsToTop(index == 0);
  hotList_->setScrollsToTop(!followList_->scrollsToTop());
  followList_->setContentOffset(followList_->contentOffset(), false);
  hotList_->setContentOffset(hotList_->contentOffset(), false);
  movePublishButton(publishMoreBtnY_);
}

void BQHomeAndHotViewController::segmentChanged() {
  const int index = segmentControl_->selectedSegmentIndex();
  selectWithIndex(index);
  plat::ui::View::animateWithDuration(homeandhot::kSegmentSeconds, [this, index] {
    scrollView_->setContentOffset(plat::ui::Point{scrollView_->bounds().width() * index, 0});
  });
}

void BQHomeAndHotViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  if (&scrollView != scrollView_.get()) return;
  const double width = scrollView.bounds().width();
  if (width <= 0) return;
  const int index = static_cast<int>(std::floor((scrollView.contentOffset().x + width * 0.5) / width));
  segmentControl_->setSelectedSegmentIndex(index);
  selectWithIndex(index);
}

void BQHomeAndHotViewController::movePublishButton(double top) {
  if (!publishMoreBtn_) return;
  // The spring's end state: the headless views apply it at once.
  plat::ui::View::animateWithDuration(kSpringSeconds, 0, 0, [this, top] {
    UIViewMorlin::setTop(*publishMoreBtn_, top);
  });
}

void BQHomeAndHotViewController::scrollViewDidScrollHome(plat::ui::ScrollView& list) {
  using namespace homeandhot;
  const double offset = list.contentOffset().y;
  const double rest = list.contentSize().height - list.bounds().height() - offset;
  if (offset > 0 && rest > kBottomEdgeSlack) {
    const double target = publishMoreBtnY_ + (offset > state().lastListOffset ? kPublishSlide : 0);
    movePublishButton(target);
  }
  state().lastListOffset = offset;
}

void BQHomeAndHotViewController::actionBtn() {
  publishView_ = std::make_shared<BQPublishView>();
  publishView_->setBtn(publishMoreBtn_);
  publishView_->setIsTeacher(true);
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  publishView_->setBack([weak](int index) {
    auto screen = weak.lock();
    if (!screen) return;
    if (index == kPublishChoiceMoments) {
      screen->publishPhoto();
      return;
    }
    if (index == kPublishChoiceLive) {
      DeviceMgr::sharedInstance().checkCamera();
      DeviceMgr::sharedInstance().checkMic();
    }
    screen->livePublish();
  });
  publishView_->show();
}

void BQHomeAndHotViewController::livePublish() {
  auto publish = std::make_shared<BQPublishViewController>();
  publish->setPublishType(kPublishLiveClass);
  publish->setHome_tableView(followList_);
  publish->setModel(followList_->model());
  presentViewController(plat::ui::NavigationController::withRootViewController(publish), true);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
}

void BQHomeAndHotViewController::publishPhoto() {
  DeviceMgr::sharedInstance().checkCamera();
  DeviceMgr::sharedInstance().checkMic();
  auto camera = plat::ui::CameraCaptureController::make();
  camera->setDelegate(std::static_pointer_cast<plat::ui::CameraCaptureControllerDelegate>(self()));
  presentViewController(camera, true);
}

void BQHomeAndHotViewController::pushPublish(plat::ui::CameraCaptureController& camera,
                                             const std::shared_ptr<BQPublishViewController>& publish) {
  publish->setPublishType(kPublishTakenMedia);
  publish->setHome_tableView(followList_);
  publish->setModel(followList_->model());
  camera.pushViewController(publish, true);
}

void BQHomeAndHotViewController::cameraCaptureDidTakePicture(plat::ui::CameraCaptureController& camera,
                                                             const plat::ui::Image::Ptr& picture) {
  auto publish = std::make_shared<BQPublishViewController>();
  publish->setImage(ImageUtil::fixImageWithMaxSize(kPictureMaxKb, kPictureMaxWidth, picture));
  pushPublish(camera, publish);
}

void BQHomeAndHotViewController::cameraCaptureDidRecordVideo(plat::ui::CameraCaptureController& camera,
                                                             const std::string& path) {
  auto publish = std::make_shared<BQPublishViewController>();
  const auto bytes = plat::FileManager::contentsOfFile(path);
  publish->setImage(getImage(path));
  publish->setVideoPath(path);
  publish->setVideoData(bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>());
  pushPublish(camera, publish);
}

plat::ui::Image::Ptr BQHomeAndHotViewController::getImage(const std::string& path) {
  const auto asset = plat::ui::MovieAsset::assetWithPath(path);
  return asset && asset->isReadable() ? asset->copyFirstFrame() : nullptr;
}

void BQHomeAndHotViewController::line() {
  using namespace homeandhot;
  onLineBtn_->setSelected(!onLineBtn_->isSelected());
  onLineBtn_->setEnabled(false);
  auto& device = DeviceMgr::sharedInstance();
  device.setIsOnline(!onLineBtn_->isSelected());
  std::weak_ptr<plat::ui::Button> weakButton = onLineBtn_;
  auto enable = std::make_shared<ReleaseOnce>([weakButton] {
    if (auto button = weakButton.lock()) button->setEnabled(true);
  });
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  device.reportActiveSucc(
      [weak, enable](const Json::Value&) {
        enable->run();
        auto screen = weak.lock();
        if (!screen) return;
        screen->showTip(text(screen->onLineBtn_->isSelected() ? kOfflineTipKey : kOnlineTipKey));
      },
      [enable](const std::string& error) {
        plat::ui::Toast::tip(error);
        enable->run();
      });
}

void BQHomeAndHotViewController::showTip(const std::string& message) {
  using namespace homeandhot;
  auto tip = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  tip->setFrame(plat::ui::Rect(0, 0, view()->frame().width(), kTipHeight));
  tip->setUserInteractionEnabled(false);
  tip->setBackgroundColor(tipColor());
  tip->setTitle(message, plat::ui::kControlStateNormal);
  tip->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  tip->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kTipFont));
  if (navBackgroudView && navBackgroudView->superview() == view().get()) {
    view()->insertSubviewBelowSubview(tip, navBackgroudView.get());
  } else {
    view()->addSubview(tip);
  }
  const double top = viewTop();
  plat::ui::View::animateWithDuration(
      kTipSlideSeconds, [tip, top] { UIViewMorlin::setTop(*tip, top); },
      [tip](bool) {
        TimeUtil::delayCall(static_cast<float>(kTipShownSeconds), [tip] {
          plat::ui::View::animateWithDuration(
              kTipSlideSeconds, [tip] { UIViewMorlin::setTop(*tip, 0); },
              [tip](bool) { tip->removeFromSuperview(); });
        });
      });
}

void BQHomeAndHotViewController::callTeacher(const std::shared_ptr<UserModel>& record) {
  using namespace homeandhot;
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    showTip(text(kBusyTipKey));
    return;
  }
  if (state().calling || !record) return;
  auto round = callingRound();
  const std::string uid = record->uid;
  std::weak_ptr<BQHomeAndHotViewController> weak = self();
  UserMgr::sharedInstance().getOnlineStatusForSinglelive(
      uid,
      [weak, round, record, uid](const Json::Value& status) {
        const int64_t value = plat::text::integerValue(plat::json::textForm(status));
        auto screen = weak.lock();
        if (value == kStatusOnline) {
          AVPairUtil::sharedInstance().goAVPairWithmodel(
              record, [round] { round->run(); }, [round](const std::string&) { round->run(); });
          return;
        }
        if ((value == kStatusBusy || value == kStatusOffline) && screen) {
          screen->showTip(text(value == kStatusBusy ? kTeacherBusyKey : kTeacherOfflineKey));
          UserUtil::sharedInstance().sendMsg(kCallOfflineMessage, uid);
        }
        round->run();
      },
      [weak, round](const std::string& error) {
        round->run();
        const std::string className = weak.lock() ? weak.lock()->className() : std::string();
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(kStatusFailedReport, "%@", error),
                                         className);
      });
}

bool BQHomeAndHotViewController::checkAndSelectServer() {
  using namespace homeandhot;
  if (!LoginMgr::sharedInstance().isLogin()) return false;
  if (plat::text::doubleValue(plat::Device::current().systemVersion()) < kMinServerChoiceVersion) return false;
  auto sheet = plat::ui::AlertController::alertControllerWithTitle(kServerSheetTitle, "",
                                                                   plat::ui::AlertControllerStyle::ActionSheet);
  for (const auto& set : AppServerMgr::sharedInstance().getServerTypes()) {
    const unsigned long type = set->type();
    sheet->addAction({set->name(), plat::ui::AlertActionStyle::Default,
                      [type](const plat::ui::AlertAction&) { AppServerMgr::sharedInstance().saveServerType(type); }});
  }
  sheet->addAction({kCancelTitle, plat::ui::AlertActionStyle::Cancel, nullptr});
  presentViewController(sheet, true);
  return true;
}

void BQHomeAndHotViewController::login_success() {
  isNoFollWData_ = false;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  onLineBtn_->setHidden(!(user && user->user_type == homeandhot::kTeacherType));
  onLineBtn_->setSelected(false);
  followList_->loadData();
  hotList_->loadData();
}

void BQHomeAndHotViewController::becomeTeacher() {
  onLineBtn_->setHidden(false);
  followList_->loadData();
}

void BQHomeAndHotViewController::TeacherCancel() {
  onLineBtn_->setHidden(true);
  followList_->loadData();
}

void BQHomeAndHotViewController::NoFollWData() {
  if (!isNoFollWData_) {
    segmentControl_->setSelectedSegmentIndex(1);
    segmentChanged();
  }
  isNoFollWData_ = true;
}
