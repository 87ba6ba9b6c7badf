/*
 * Runs the screen on which a student watches one live course. play() loads the view, starts a
 * player on the model's stream address and puts a blurred cover in place; the player then reports
 * back through delegate methods such as onConnecting, onPlaying and responeCurrentBufferLen. The
 * first onPlaying builds the overlays, hooks up room messages, and schedules the join record whose
 * answer starts the periodic reports. Report answers and the free-time countdown can lead to a
 * debt alert, the end page or leaving. Answers to server calls replace the shared liveModel_,
 * while flags such as closed_, isShowAlert_ and isShareLoad_ keep overlapping callbacks from
 * repeating work. Leaving goes through close(), which tears down views and timers once before
 * navigating away.
 */
#include "app/live/WatchLiveViewController.h"

#include <cmath>

#include "app/account/UserUtil.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseExtModel.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/ObjectUtil.h"
#include "app/live/BQGedCoinsView.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveStudentMenuView.h"
#include "app/live/BQLiveShareView.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/money/MoneyUtil.h"
#include "app/money/ShareMoneyMgr.h"
#include "app/core/shareView.h"
#include "platform/ui/Window.h"
#include "app/live/BQNodeVedioView.h"
#include "app/live/BQLiveFollowView.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveRewardView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveTipsView.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/money/MoneyMgr.h"
#include "app/whiteboard/GlobalVars.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"

namespace {
namespace watchlive {
// Text keys and notification names below are matched as strings at run time, unusual spellings
// included. Changing the spelling here alone would stop a lookup or a notification from matching.
constexpr const char* kTable = "demvo";
constexpr const char* kCloseKey = "tesk_close";
constexpr const char* kLoadingKey = "tesk_loading";
constexpr const char* kTeacherAwayKey = "tesk_teacher_leave";
constexpr const char* kNetworkErrorKey = "tesk_network_error";
constexpr const char* kNetworkExceptionKey = "tesk_network_exception";
constexpr const char* kWatchEndedKey = "tesk_watch_live_end";
constexpr const char* kLiveEndedKey = "tesk_live_end";
constexpr const char* kNotStartedKey = "tesk_live_not_start";
constexpr const char* kConfirmExitKey = "tesk_confirm_exit";
constexpr const char* kExitKey = "tesk_exit";
constexpr const char* kCancelKey = "tesk_cancle";
constexpr const char* kExitingKey = "tesk_exiting";
constexpr const char* kWbBegin = "WBBEGIN";
constexpr const char* kShareSuccess = "SHARESUCCECE";
constexpr const char* kNoMoney = "COMMON_CHAT_TEXTVIEW_CLICK_NO_MONEY";
constexpr const char* kCallStatus = "SYSTEM_CALL_STATUS";
constexpr const char* kBecameSuperStudent = "20008";
constexpr const char* kCallDisconnected = "CTCallStateDisconnected";
constexpr const char* kAudienceImage = "Audience3";
// Insets handed to the player view in reStartLive, which locks it to its bounds.
constexpr double kVideoInsetBottom = 60;
constexpr double kVideoInsetRight = 20;
constexpr double kExitRight = 10;
constexpr double kFollowLeft = 15;
constexpr double kFollowWidth = 55;
constexpr double kFollowHeight = 29;
constexpr double kAnchorWidth = 320;
constexpr double kAnchorHeight = 100;
constexpr double kLookNumberTop = 150;
constexpr double kLookNumberWidth = 100;
constexpr double kLookNumberHeight = 22;
constexpr double kLookNumberGap = 10;
constexpr int kAlertType = 2;
constexpr const char* kNoMoneyLineKey = "tesk_no_money_line";
constexpr const char* kYourCostKey = "tesk_alert_your_cost";
constexpr const char* kArrearsLimitKey = "tesk_arrears_limit";
constexpr const char* kGetCoinKey = "getCoin";
constexpr const char* kNoMoneyKey = "noMoney";
constexpr const char* kShareTextKey = "livingEndStudentshare";

// Read afresh at each call rather than kept, so a line or gift sent later carries the uid of
// whoever is signed in at that moment.
std::string signedInUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
// Gives an empty string when there is no user model, so the texts that fill in a name still get
// built.
std::string signedInNickname() {
  const auto me = UserMgr::sharedInstance().userModel();
  return me ? me->nickname : std::string();
}
// The application hands out a raw window pointer, so shared ownership is recovered from the window
// itself. Null when there is no key window; the callers in this controller that add a subview test
// for that first.
std::shared_ptr<plat::ui::View> keyWindowView() {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  return key ? std::static_pointer_cast<plat::ui::View>(key->shared_from_this()) : nullptr;
}

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// Whole seconds, rounded down: 12.9 gives 12. onConnecting stores the result and treats 0 as "has
// not connected yet".
int64_t nowSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

}  // namespace watchlive
}  // namespace

// The room has to be owned by a shared_ptr because self() relies on shared_from_this. The model is
// set before the view loads, since viewDidLoad derives the free time from it.
std::shared_ptr<WatchLiveViewController> WatchLiveViewController::initWithLiveModel(std::shared_ptr<LiveModel> model) {
  auto room = std::make_shared<WatchLiveViewController>();
  room->setLiveModel(std::move(model));
  return room;
}

// Observers are registered under the raw this pointer, so they are dropped here before the address
// becomes invalid. self() must not be used at this point: no shared owner is left during
// destruction.
WatchLiveViewController::~WatchLiveViewController() {
  NotificationUtil::removeObserver(this);
  if (curRewardView_) curRewardView_->cancle();
}

std::shared_ptr<WatchLiveViewController> WatchLiveViewController::self() {
  return std::static_pointer_cast<WatchLiveViewController>(shared_from_this());
}

// The returned pointer shares the room's reference count but points at its BQVedioMiniViewDelegate
// base, which is the type the player expects as its delegate.
std::shared_ptr<BQVedioMiniViewDelegate> WatchLiveViewController::asPlayerOwner() {
  auto me = self();
  return std::shared_ptr<BQVedioMiniViewDelegate>(me, static_cast<BQVedioMiniViewDelegate*>(me.get()));
}

void WatchLiveViewController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace wl = watchlive;
  BaseViewController::viewDidLoad();
  // A course counts as free when there is no model or its unit price is 0. Otherwise
  // remain_free_time is multiplied by 60 into a countdown: 5 becomes 300. A free course gets 0,
  // and caleFreeTime then starts no timer.
  isFree_ = !liveModel_ || liveModel_->course_unit_price == 0;
  remain_free_time_ = isFree_ ? 0 : static_cast<int32_t>(liveModel_->remain_free_time * 60);
  // Marks the device busy for as long as the room is open; close() and showLiveEndView() set it
  // back.
  DeviceMgr::sharedInstance().setIsBusy(true);
  isFirstPlay_ = true;
  // Buttons, observers and most timers capture this weak pointer, so a callback that outlives the
  // room does nothing and does not keep the room alive.
  std::weak_ptr<WatchLiveViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithTitle(
      wl::text(wl::kCloseKey), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto room = weak.lock()) room->close();
      }));
  // The preview width is kept because initOtherViewBeforeVideoStar later places the follow view to
  // the right of it.
  minW_ = static_cast<int32_t>(LiveUtil::sharedInstance().getPreviewSize().width);
  view()->setBackgroundColor(ui::Color::blackColor());
  viewBox_ = std::make_shared<LiveViewBox>(view()->bounds());
  view()->addSubview(viewBox_);

  auto exitImage = ui::Image::imageNamed(kExitImage);
  // Without the image a 30 by 30 button is used, so the exit can still be tapped. In a view 320
  // wide that puts its left edge at 320 - 30 - 10 = 280.
  const ui::Size exitSize = exitImage ? exitImage->size() : ui::Size{30, 30};
  btnExit_ = std::make_shared<ui::Button>(
      ui::Rect(view()->bounds().width() - exitSize.width - wl::kExitRight, kExitTop, exitSize.width, exitSize.height));
  btnExit_->setImage(exitImage, ui::kControlStateNormal);
  btnExit_->addTarget(
      this, [weak](ui::Control&) { if (auto room = weak.lock()) room->alertExit(); },
      ui::kControlEventTouchUpInside);
  view()->addSubview(btnExit_);

  // Small helper for the observers: it wraps a handler so that the handler runs only while the
  // room still exists. New observers should go through it for the same reason.
  auto on = [this, weak](const char* name, std::function<void(WatchLiveViewController&, const plat::Notification&)> f) {
    NotificationUtil::registerNotification(
        this, [weak, f](const plat::Notification& n) { if (auto room = weak.lock()) f(*room, n); }, name);
  };
  on(wl::kWbBegin, [](WatchLiveViewController& r, const plat::Notification&) { r.wbBegin(); });
  on(wl::kShareSuccess, [](WatchLiveViewController& r, const plat::Notification&) { r.shareSucceced(); });
  on(wl::kNoMoney, [](WatchLiveViewController& r, const plat::Notification&) { r.readyShare(); });
  on(ui::kKeyboardWillShowNotification,
     [](WatchLiveViewController& r, const plat::Notification&) { r.handlerKeyboardWillShow(); });
  on(ui::kKeyboardDidHideNotification,
     [](WatchLiveViewController& r, const plat::Notification&) { r.handlerKeyboardDidHide(); });
  on(wl::kCallStatus, [](WatchLiveViewController& r, const plat::Notification& n) { r.handlerCallStatus(n); });
  on(kNotificationMoneyUpdateBalance,
     [](WatchLiveViewController& r, const plat::Notification& n) { r.blanceUpdate(n); });
  on(wl::kBecameSuperStudent,
     [](WatchLiveViewController& r, const plat::Notification& n) { r.handlerBecomeSuperStudent(n); });

  // A fresh balance for the minute reports.
  MoneyMgr::sharedInstance().getBalance(nullptr, nullptr);
  // One-shot tip for a stream that does not start in time. onPlaying stops it, so a stream that
  // plays before the delay is over never triggers it.
  showTeacherLeaveTipTimer_ = plat::Timer(plat::seconds(kTeacherTipSeconds), false, [weak] {
    if (auto room = weak.lock()) room->showTeacherStepOutTip();
  });
  auto me = self();
  // This repeating timer holds the room strongly, so the room stays alive until the timer is
  // invalidated, which onPlaying and clearTimer both do. It covers the wait before the first
  // picture.
  checkCourseIsCancleTimer_ = plat::Timer(plat::seconds(kCourseCheckSeconds), true, [me] { me->checkCourseIsEnd(); });
  // The delayed call is not cancelled anywhere here, so showWaitLoading checks for itself whether
  // the loading text still makes sense.
  TimeUtil::delayCall(static_cast<float>(kWaitLoadingSeconds), [me] { me->showWaitLoading(); });
}

// Turns the idle timer off so that the display does not go to sleep while someone watches without
// touching it. viewWillDisappear turns it on again, also when another page is only pushed on top.
void WatchLiveViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto nav = getNavBackgroudView()) nav->setAlpha(0);
  plat::ui::Application::sharedApplication().setIdleTimerDisabled(true);
}

void WatchLiveViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // A push shows the pushing screen's bar again once this screen appeared.
  if (plat::ui::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, false);
  // Back from getting coins: is the debt settled?
  if (isGoingPay_) {
    // The flag is cleared before the request, so another appearance does not ask a second time. If
    // the debt is still open, blanceUpdate raises the alert again, and choosing to get coins there
    // sets the flag anew.
    isGoingPay_ = false;
    blanceUpdate();
  }
}

void WatchLiveViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setIdleTimerDisabled(false);
  // The room hid the status bar: whatever screen comes next has it back.
  giveStatusBarBack();
}

// Asking for view() first forces the view to load, so viewDidLoad has run before the player is
// added. The cover goes in last and is sent to the back, which leaves it beneath the player until
// doMTTimer raises it.
void WatchLiveViewController::play(const std::string& url) {
  playing_ = url;
  view();
  reStartLive();
  putUpCover();
}

void WatchLiveViewController::putUpCover() {
  namespace ui = plat::ui;
  // The path stays empty when there is no model, when course_content does not parse as an object,
  // or when "image" is missing or not a string. Each of these ends with the blurred placeholder.
  std::string path;
  if (liveModel_) {
    const auto content = plat::json::parse(liveModel_->course_content);
    if (content && content->isObject()) {
      const Json::Value* image = plat::json::find(*content, "image");
      if (image && image->isString()) path = image->asString();
    }
  }
  // A repeated play() replaces the earlier cover instead of stacking a second one over it.
  if (layerImg_) layerImg_->removeFromSuperview();
  layerImg_ = std::make_shared<ui::ImageView>(view()->bounds());
  layerImg_->setContentMode(ui::ContentMode::ScaleAspectFill);
  layerImg_->setClipsToBounds(true);
  auto placeholder = ui::Image::imageNamed(kCoverPlaceholder);
  if (path.empty()) {
    layerImg_->setImage(placeholder ? placeholder->gaussianBlur(kCoverBlurRadius) : nullptr);
  } else {
    // The weak pointer lets a download finish after the cover was replaced or the room closed
    // without touching a dead view. Until the picture arrives the placeholder shows unblurred; the
    // picture itself is blurred before it is set.
    std::weak_ptr<ui::ImageView> weakCover = layerImg_;
    plat::net::setImageWithURL(*layerImg_, UserUtil::getImageFullPathWithPath(path), placeholder, 0, {},
                               [weakCover](ui::Image::Ptr image, const plat::net::ImageResult&) {
                                 auto cover = weakCover.lock();
                                 if (cover && image) cover->setImage(image->gaussianBlur(kCoverBlurRadius));
                               });
  }
  view()->addSubview(layerImg_);
  view()->sendSubviewToBack(layerImg_.get());
}

// ---- Stream ----

void WatchLiveViewController::reStartLive() {
  namespace wl = watchlive;
  clearVideo();
  auto video = BQNodeVedioView::init(view()->bounds());
  // Touches pass through the picture, so it cannot swallow taps meant for the controls.
  video->setUserInteractionEnabled(false);
  video->setIsLockBound(true);
  video->setInsets(plat::ui::EdgeInsets{0, 0, wl::kVideoInsetBottom, wl::kVideoInsetRight});
  view()->addSubview(video);
  view()->sendSubviewToBack(video.get());
  // The delegate is set before start(), so the room can receive callbacks from the very beginning
  // of the stream.
  video->setDelegate(asPlayerOwner());
  // The address is taken from liveModel_, so _restart has to store the fresh model before it
  // schedules this method.
  video->setMediaURL(liveModel_ ? liveModel_->live_url : std::string());
  video->start();
  // Asks onPlaying for one checkShowSk per player. onPlaying clears it, so repeated playing
  // callbacks of the same stream do not repeat the check.
  isNeedToCheckShowSK_ = true;
  videoMinView_ = video;
  view()->sendSubviewToBack(video.get());
}

// May be called repeatedly: without a player it returns at once. showLiveEndView and a later
// close() both rely on that.
void WatchLiveViewController::clearVideo() {
  if (!videoMinView_) return;
  videoMinView_->clearAll();
  videoMinView_->removeFromSuperview();
  videoMinView_.reset();
}

void WatchLiveViewController::timerRestart() {
  _restart();
  timer_.invalidate();
}

// Asks the server for the current state of the course and restarts only if it is still live.
// isRestarting_ turns further calls away until the answer or the failure arrives.
void WatchLiveViewController::_restart() {
  namespace wl = watchlive;
  if (isRestarting_ || !liveModel_) return;
  isRestarting_ = true;
  auto me = self();
  LiveMgr::sharedInstance().getLiveInfoWithCourseID(
      liveModel_->course_id, false,
      [me](const Json::Value& content) {
        // The whole model is replaced before its status is read, so the delayed reStartLive sees
        // the new stream address.
        me->liveModel_ = LiveModel::modelWithDictionary(content);
        switch (me->liveModel_->live_status) {
          case kLiveStatusLive:
            TimeUtil::delayCall(static_cast<float>(kReStartLiveDelaySeconds), [me] { me->reStartLive(); });
            break;
          // An ended course only produces a tip here and the room stays open, whereas
          // checkCourseIsEnd closes it for the same status.
          case kLiveStatusPlayback:
            plat::ui::Toast::tip(wl::text(wl::kLiveEndedKey));
            break;
          case kLiveStatusNotStarted:
            plat::ui::Toast::tip(wl::text(wl::kNotStartedKey));
            break;
          default:
            break;
        }
        // Cleared as soon as the answer has been handled, not when the stream is back: in the live
        // case reStartLive is still waiting for its delay.
        me->isRestarting_ = false;
      },
      [me](const std::string&) {
        plat::ui::Toast::tip(wl::text(wl::kNetworkExceptionKey));
        // A kept flag would refuse every later restart: the 6 s check that
        // could clear it has stopped once the stream played.
        me->isRestarting_ = false;
      });
}

// Called on each tick of checkCourseIsCancleTimer_ until the stream first plays. If the course has
// turned into a playback by then, there is nothing live to wait for and the room closes. No
// failure handler is passed; the next tick asks again.
void WatchLiveViewController::checkCourseIsEnd() {
  namespace wl = watchlive;
  if (!liveModel_) return;
  auto me = self();
  LiveMgr::sharedInstance().getLiveInfoWithCourseID(
      liveModel_->course_id, false,
      [me](const Json::Value& content) {
        me->liveModel_ = LiveModel::modelWithDictionary(content);
        if (me->liveModel_->live_status == kLiveStatusPlayback) {
          plat::ui::Toast::tip(wl::text(wl::kWatchEndedKey));
          me->close();
        }
        me->isRestarting_ = false;
        me->checkShowSk();
      },
      nullptr);
}

// ---- Tips and cover ----

void WatchLiveViewController::replaceTip(const std::string& tip) {
  removeTip();
  tipsView_ = LiveTipsView::showWithStr(tip, view().get(), kTipSeconds, true);
}

void WatchLiveViewController::removeTip() {
  if (tipsView_) tipsView_->removeFromSuperview();
  tipsView_.reset();
}

void WatchLiveViewController::showWaitLoading() {
  // Arrives after a fixed delay, so it is dropped if the stream has played or the room has closed
  // in the meantime.
  if (!isFirstPlay_ || closed_) return;
  replaceTip(watchlive::text(watchlive::kLoadingKey));
}

void WatchLiveViewController::showTeacherStepOutTip() {
  if (closed_) return;
  replaceTip(watchlive::text(watchlive::kTeacherAwayKey));
}

void WatchLiveViewController::roomOwnerStepOut() {
  // Without a player there is no picture to cover, so the call is ignored, for example after
  // clearVideo.
  if (!videoMinView_) return;
  showLayerImg();
  showTeacherStepOutTip();
}

// Brings the cover on screen in line with wantShowLayerImg_. Other code only states the wish; this
// tick carries it out, and only when wish and state differ. Several changes between two ticks
// therefore end in at most one fade.
void WatchLiveViewController::doMTTimer() {
  if (wantShowLayerImg_ == currentLayerImgShown_ || !layerImg_) return;
  // Recorded before the fade starts, so the next tick does not launch the same animation again.
  currentLayerImgShown_ = wantShowLayerImg_;
  auto cover = layerImg_;
  if (wantShowLayerImg_) {
    if (videoMinView_) videoMinView_->setHidden(true);
    cover->setAlpha(0);
    // Raising the cover would also bury the controls, so the view box, the exit button and the tip
    // are lifted above it again, in that order. The exit has to stay reachable while the picture
    // is covered.
    if (auto* parent = cover->superview()) parent->bringSubviewToFront(cover.get());
    if (viewBox_) view()->bringSubviewToFront(viewBox_.get());
    if (btnExit_) view()->bringSubviewToFront(btnExit_.get());
    if (tipsView_ && tipsView_->superview()) tipsView_->superview()->bringSubviewToFront(tipsView_.get());
    plat::ui::View::animateWithDuration(kCoverFadeSeconds, [cover] { cover->setAlpha(1); });
    cover->setHidden(false);
    return;
  }
  // Already hidden means there is nothing to fade.
  if (cover->isHidden()) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  plat::ui::View::animateWithDuration(
      kCoverFadeSeconds, [cover] { cover->setAlpha(0); },
      [weak, cover](bool) {
        // Only after the fade does the cover become hidden and the player visible. If the room or
        // its player has gone by then, the remaining steps are skipped.
        cover->setHidden(true);
        auto room = weak.lock();
        if (!room || !room->videoMinView_) return;
        room->videoMinView_->setHidden(false);
        if (auto* parent = cover->superview()) parent->sendSubviewToBack(cover.get());
      });
}

// ---- Player ----

void WatchLiveViewController::onConnecting() {
  // The very first connect passes without a tip, as conntectingTime_ is still 0. On later ones a
  // missing network is named first; with a network, and once something has played, the teacher is
  // reported as away. A tip that is still held is left alone.
  if (conntectingTime_ > 0 && !tipsView_) {
    if (!NetMgr::sharedInstance().getNetStatus()) {
      replaceTip(watchlive::text(watchlive::kNetworkErrorKey));
    } else if (!isFirstPlay_ && viewBox_) {
      showTeacherStepOutTip();
    }
  }
  conntectingTime_ = watchlive::nowSeconds();
  showLayerImg();
}

// Separates work done once from work done per stream. The loading tip goes and the overlays are
// built on the first play, while the checkShowSk request set by reStartLive is honoured once for
// each new player.
void WatchLiveViewController::onPlaying() {
  if (isFirstPlay_) removeTip();
  isFirstPlay_ = false;
  // The stream is running, so the repeated check for an ended course stops. From here an end is
  // learned through the report answers.
  checkCourseIsCancleTimer_.invalidate();
  if (!overlaysBuilt_) initOtherViewBeforeVideoStar();
  showTeacherLeaveTipTimer_.invalidate();
  if (isNeedToCheckShowSK_) {
    isNeedToCheckShowSK_ = false;
    checkShowSk();
  }
}

void WatchLiveViewController::initOtherViewBeforeVideoStar() {
  namespace ui = plat::ui;
  namespace wl = watchlive;
  // Set at the start so that a later onPlaying, for instance after a restart, does not build the
  // overlays again.
  overlaysBuilt_ = true;
  ++overlayBuilds_;
  const auto ext = CourseExtModel::fromJsonText(liveModel_ ? liveModel_->course_ext : std::string());
  // Without a readable course_ext the status is 0, which keeps the audience button hidden further
  // down; it shows only for status 1.
  const int32_t wbStatus = ext ? ext->wb_status : 0;
  if (videoMinView_) view()->sendSubviewToBack(videoMinView_.get());
  menuView_ = LiveStudentMenuView::loadFromInterfaceFile();
  showMenu();
  if (menuView_) viewBox_->addSubview(menuView_);
  // The follow view, level with the exit button, hidden until the room
  // shows it.
  const double exitY = btnExit_ ? btnExit_->frame().y() : kExitTop;
  // Placed 15 to the right of the preview width: with minW_ at 90 it starts at x = 105.
  gzView_ = BQLiveFollowView::initWithFrame(ui::Rect(minW_ + wl::kFollowLeft, exitY, wl::kFollowWidth, wl::kFollowHeight));
  gzView_->setMyY(exitY);
  gzView_->setDelegate(self());
  gzView_->setData(liveModel_ ? liveModel_->teacher_uid : 0);
  gzView_->setHiddenWai(true);
  view()->addSubview(gzView_);
  anchorView_ = LiveAnchorView::loadFromInterfaceFile();
  std::weak_ptr<WatchLiveViewController> weak = self();
  if (anchorView_) {
    anchorView_->setFrame(ui::Rect(0, 0, wl::kAnchorWidth, wl::kAnchorHeight));
    anchorView_->setDelegate(self());
    anchorView_->setData(liveModel_ ? liveModel_->teacher_uid : 0);
    anchorView_->addTarget(
        this, [weak](ui::Control&) { if (auto room = weak.lock()) room->showMembersList(); },
        ui::kControlEventTouchUpInside);
    viewBox_->addSubview(anchorView_);
  }
  btnLookNumber_ = std::make_shared<ui::Button>(
      ui::Rect(0, wl::kLookNumberTop, wl::kLookNumberWidth, wl::kLookNumberHeight));
  btnLookNumber_->setImage(ui::Image::imageNamed(wl::kAudienceImage), ui::kControlStateNormal);
  // Provisional text, so that the button is not blank before a member count is set.
  btnLookNumber_->setTitle("2", ui::kControlStateNormal);
  btnLookNumber_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  btnLookNumber_->titleLabel()->setShadowColor(ui::Color::blackColor());
  btnLookNumber_->titleLabel()->setShadowOffset(ui::Size{1, 1});
  btnLookNumber_->setImageEdgeInsets(ui::EdgeInsets{2, 0, 0, 0});
  btnLookNumber_->setHidden(wbStatus != 1);
  btnLookNumber_->addTarget(
      this, [weak](ui::Control&) { if (auto room = weak.lock()) room->showMembersList(); },
      ui::kControlEventTouchUpInside);
  viewBox_->addSubview(btnLookNumber_);
  checkChatRoom();
  // Registered here and not in viewDidLoad, so room messages are handled only from the first play
  // onward.
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification& n) { if (auto room = weak.lock()) room->handleRecMsg(n); },
      kNotificationNewMessage);
  caleFreeTime();
  const std::string courseId = liveModel_ ? liveModel_->course_id : std::string();
  // The join is recorded after a delay and only if the room still exists then, so someone who
  // leaves at once is not recorded. Reporting starts from the join answer, which puts the join
  // before the first report.
  TimeUtil::delayCall(static_cast<float>(kJoinDelaySeconds), [weak, courseId] {
    if (!weak.lock()) return;
    LiveMgr::sharedInstance().recordJoinCourseID(courseId, [weak](const Json::Value&) {
      if (auto room = weak.lock()) room->startStuTimer();
    });
  });
  auto me = self();
  // Holds the room strongly until clearTimer stops it, so a room that has played is released only
  // after close() or showLiveEndView() has run.
  mMTTimer_ = plat::Timer(plat::seconds(kCoverTickSeconds), true, [me] { me->doMTTimer(); });
  // Wanted and shown are set to differ on purpose: the first tick of doMTTimer then takes the hide
  // branch, which hides the cover, unhides the player and sends the cover to the back.
  wantShowLayerImg_ = false;
  currentLayerImgShown_ = true;
  TimeUtil::delayCall(static_cast<float>(kNoticeDelaySeconds), [weak] {
    if (auto room = weak.lock()) room->checkNotice();
  });
  plat::AudioSession::sharedInstance().setCategory(plat::kAudioSessionCategoryPlayback);
  // _tipsView is a different member from tipsView_, which holds the short tips made by replaceTip.
  if (_tipsView) {
    viewBox_->addSubview(_tipsView);
    _tipsView->setHidden(true);
  }
  wantShowLayerImg_ = false;
  // Makes the cover transparent at once instead of waiting for the first tick.
  if (layerImg_) layerImg_->setAlpha(0);
}

// The cover goes away only after two positive reports in a row, so one short burst of data does
// not uncover a picture that stalls again. With 5, 0, 5, 5 the zero resets the count and the
// fourth report hides the cover.
void WatchLiveViewController::responeCurrentBufferLen(int64_t length) {
  if (length <= 0) {
    had_buffer_tiwce_ = 0;
    return;
  }
  ++had_buffer_tiwce_;
  if (had_buffer_tiwce_ >= 2) {
    hideLayerImg();
    removeTip();
  }
}

// The return value says only whether a request was sent, not whether it succeeded. The block runs
// later, with the fresh address, and is not called when the request fails or the room has gone.
bool WatchLiveViewController::getNewPlayUrlWithBlock(std::function<void(const std::string&)> block) {
  if (!liveModel_) return false;
  std::weak_ptr<WatchLiveViewController> weak = self();
  LiveMgr::sharedInstance().getLiveInfoWithCourseID(
      liveModel_->course_id, false,
      [weak, block](const Json::Value& content) {
        auto room = weak.lock();
        if (!room) return;
        room->liveModel_ = LiveModel::modelWithDictionary(content);
        if (block) block(room->liveModel_->live_url);
      },
      nullptr);
  return true;
}

// Keeps the audience button centred below the player as it moves. A player from x 200 to 300 with
// its lower edge at 300 puts a button 100 wide at x = 200, y = 310.
void WatchLiveViewController::moveChange() {
  if (!btnLookNumber_ || !videoMinView_) return;
  const plat::ui::Rect v = videoMinView_->frame();
  plat::ui::Rect b = btnLookNumber_->frame();
  btnLookNumber_->setFrame(plat::ui::Rect(v.midX() - b.width() / 2, v.maxY() + watchlive::kLookNumberGap, b.width(),
                                          b.height()));
}

// ---- Room messages ----

void WatchLiveViewController::handleRecMsg(const plat::Notification& notification) {
  const auto batch = notification.object.as<BQNewMessages>();
  // An empty room id is refused up front, since it could otherwise match a conversation whose
  // receiver is empty as well.
  if (!batch || !liveModel_ || liveModel_->im_room_id.empty()) return;
  for (const auto& msg : batch->msgs) {
    if (!msg) continue;
    const auto conversation = msg->getConversation();
    // The notification can carry messages of other conversations; only those addressed to this
    // room are passed on.
    if (!conversation || conversation->getReceiver() != liveModel_->im_room_id) continue;
    // The one reader of the rooms: a record without a sender is the IM
    // message's sender's.
    if (const std::optional<LiveMsgObj> record = liveMsgFromMessage(*msg)) handleRoomMsg(*record);
  }
}

// ---- Notifications ----

void WatchLiveViewController::handlerKeyboardWillShow() {
  if (btnExit_) btnExit_->setHidden(true);
  if (btnLookNumber_) btnLookNumber_->setHidden(true);
  if (isInSk_ && videoMinView_) videoMinView_->setHidden(true);
}

void WatchLiveViewController::handlerKeyboardDidHide() {
  if (btnExit_) btnExit_->setHidden(false);
  if (btnLookNumber_) btnLookNumber_->setHidden(false);
  if (videoMinView_) videoMinView_->setHidden(false);
  // The audience button belongs to the isInSk_ state, so outside it the button is hidden again
  // right after the general restore above.
  if (!isInSk_ && btnLookNumber_) btnLookNumber_->setHidden(true);
}

void WatchLiveViewController::wbBegin() { view()->endEditing(true); }

// Only the end of a phone call matters here: the player is paused and started again to get the
// stream going after the interruption. Other call states are ignored.
void WatchLiveViewController::handlerCallStatus(const plat::Notification& notification) {
  const auto state = notification.object.as<std::string>();
  if (state && *state == watchlive::kCallDisconnected && videoMinView_) videoMinView_->pauseAndStart();
}

// ---- Exit ----

void WatchLiveViewController::alertExit() {
  namespace wl = watchlive;
  // Whatever is open gives way first, so the exit question does not lie over a reward view or an
  // older alert.
  if (curRewardView_) curRewardView_->cancle();
  if (curShowCustomAlertView_) curShowCustomAlertView_->close();
  auto me = self();
  curShowCustomAlertView_ = BQCustomAlertView::create(
      "", wl::text(wl::kConfirmExitKey),
      std::shared_ptr<BQCustomAlertViewDelegate>(me, static_cast<BQCustomAlertViewDelegate*>(me.get())),
      wl::text(wl::kExitKey), wl::text(wl::kCancelKey), wl::kAlertType);
  // The tag is how clickedButtonAtIndexView tells the alerts apart, as they all share this
  // controller as delegate.
  curShowCustomAlertView_->setTag(kWatchLiveAlertExit);
  curShowCustomAlertView_->show();
}

void WatchLiveViewController::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  // Cleared for every alert, whichever button was pressed, so that alertSufficientFunds may show
  // the debt alert again.
  isShowAlert_ = false;
  switch (alert.tag()) {
    case kWatchLiveAlertExit:
      if (buttonIndex == kCustomAlertDoneIndex) leave();
      break;
    case kWatchLiveAlertDebt:
      if (buttonIndex == kCustomAlertDoneIndex) {
        // Has to be set before the share view opens: closing that view calls viewDidAppear, which
        // repeats the debt check only when this flag is set.
        isGoingPay_ = true;
        readyShare();
      } else {
        // Declining to settle a debt means leaving the room; the alert for a gift that costs too
        // much simply closes instead.
        leave();
      }
      break;
    case kWatchLiveAlertNotEnough:
      if (buttonIndex == kCustomAlertDoneIndex) readyShare();
      break;
    default:
      break;
  }
}

// Disabling the button first keeps further taps from opening the exit question while the room
// closes.
void WatchLiveViewController::leave() {
  if (btnExit_) btnExit_->setEnabled(false);
  close();
}

void WatchLiveViewController::closeVc() { leave(); }

// The single way out, guarded by closed_ because a button, a report answer and the end page can
// all ask for it. Server and device are told first, then the page is emptied, and navigation comes
// last.
void WatchLiveViewController::close() {
  if (closed_) return;
  closed_ = true;
  // Clearing timers and popping the screen can release the last other owners; this reference keeps
  // the object valid until the method returns.
  auto keep = self();
  showTips(watchlive::text(watchlive::kExitingKey));
  DeviceMgr::sharedInstance().setIsBusy(false);
  if (liveModel_) {
    LiveMgr::sharedInstance().recordQuitCourseID(liveModel_->course_id, nullptr, nullptr);
  }
  clearPage();
  plat::ui::NavigationController* nav = navigationController();
  if (nav) {
    const auto& stack = nav->viewControllers();
    for (size_t i = 0; i < stack.size(); ++i) {
      if (stack[i].get() != this) continue;
      // Popping to the screen below the room also removes anything pushed on top of it. With home,
      // room and end page on the stack, the room is at index 1 and the pop goes to home. At index
      // 0 nothing lies below, so the whole navigation controller is dismissed.
      if (i > 0) {
        nav->popToViewController(stack[i - 1], true);
      } else {
        nav->dismissViewControllerAnimated(true);
      }
      return;
    }
  }
  // Reached when the room is not on a navigation stack and has to dismiss itself.
  dismissViewControllerAnimated(true);
}

// Stops playback and timers but leaves the room on the stack under the end page. The real exit
// follows when that page calls back into close().
void WatchLiveViewController::showLiveEndView() {
  if (curRewardView_) curRewardView_->cancle();
  DeviceMgr::sharedInstance().setIsBusy(false);
  clearVideo();
  clearTimer();
  auto page = std::make_shared<BQLiveEndViewController>();
  page->setLiveinfo(liveModel_);
  std::weak_ptr<WatchLiveViewController> weak = self();
  page->setClose([weak] {
    if (auto room = weak.lock()) room->close();
  });
  pushViewController(page, false);
}

// Members are reset after their views are removed, so callbacks that test these pointers find null
// and skip their work.
void WatchLiveViewController::clearPage() {
  removeTip();
  if (skiTeacherTip_) skiTeacherTip_->removeFromSuperview();
  skiTeacherTip_.reset();
  clearVideo();
  GlobalVars::shareInstance().reNilWriteBoard();
  GlobalVars::shareInstance().clearAll();
  if (anchorView_) anchorView_->removeFromSuperview();
  anchorView_.reset();
  if (gzView_) gzView_->removeFromSuperview();
  gzView_.reset();
  if (viewBox_) viewBox_->removeFromSuperview();
  viewBox_.reset();
  clearTimer();
}

void WatchLiveViewController::showMembersList() {
  pushViewController(LiveGroupMembersViewController::initWithLiveModel(liveModel_, currentGroupMemberNum_), true);
}

// Used by both close() and showLiveEndView(), so it may run twice for one room. A new timer member
// belongs in this list, above all one that holds the room strongly.
void WatchLiveViewController::clearTimer() {
  timer_.invalidate();
  mMTTimer_.invalidate();
  removeTip();
  showTeacherLeaveTipTimer_.invalidate();
  checkCourseIsCancleTimer_.invalidate();
  stuTimer_.invalidate();
  freeTimer_.invalidate();
  praiseTimer_.invalidate();
}

// ---- Free time ----

void WatchLiveViewController::caleFreeTime() {
  if (remain_free_time_ <= 0) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  // The countdown begins when the overlays are built, so time spent waiting for the stream does
  // not use up free time.
  freeTimer_ = plat::Timer(plat::seconds(kFreeTickSeconds), true, [weak] {
    if (auto room = weak.lock()) room->handlerFreeTimer();
  });
}

void WatchLiveViewController::handlerFreeTimer() {
  // The value before the decrement decides: starting from 3, the first two ticks see 3 and 2 and
  // return, and the third sees 1, leaves 0 and stops the timer.
  const int32_t before = remain_free_time_--;
  if (before > 1) return;
  freeTimer_.invalidate();
  // The end of the free time matters only if something is owed. Reporting then stops until
  // blanceUpdate finds the debt settled and calls startReportTask.
  if (liveModel_ && liveModel_->unpay_price > 0) {
    sendNoMoneyMsg();
    alertSufficientFunds();
    cancleReportTask();
  }
}

// ---- Minute reports ----

void WatchLiveViewController::startStuTimer() {
  // A running timer is left alone, so a second call causes neither an extra report nor a shifted
  // rhythm.
  if (!stuTimer_.isValid()) startReportTask();
}

// Always starts over: the old timer is stopped, a new one is set, and one report goes out
// immediately instead of after the first full interval.
void WatchLiveViewController::startReportTask() {
  stuTimer_.invalidate();
  std::weak_ptr<WatchLiveViewController> weak = self();
  stuTimer_ = plat::Timer(plat::seconds(kReportSeconds), true, [weak] {
    if (auto room = weak.lock()) room->reportRecord();
  });
  reportRecord();
}

void WatchLiveViewController::cancleReportTask() { stuTimer_.invalidate(); }

void WatchLiveViewController::reportRecord() {
  if (!liveModel_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  LiveMgr::sharedInstance().recordStudentReport(liveModel_->course_id, record_section_id_,
                                                [weak](const Json::Value& answer) {
                                                  if (auto room = weak.lock()) room->handleReportAnswer(answer);
                                                });
}

// A missing code is read as 0 and falls to the default unless a case has that value. Since reports
// repeat, the notices and the end page each have a flag that limits them to one showing per room.
void WatchLiveViewController::handleReportAnswer(const Json::Value& answer) {
  const Json::Value* code = plat::json::find(answer, "code");
  switch (code ? plat::json::integerValue(*code) : 0) {
    case kLiveCodeNotEnoughCoins:
      if (!isSendNoMoneyMsg_) {
        sendNoMoneyMsg();
        isSendNoMoneyMsg_ = true;
      }
      break;
    case kLiveCodeCourseEnded:
      if (!isShowLiveEnd_) {
        isShowLiveEnd_ = true;
        showLiveEndView();
      }
      break;
    case kLiveCodeArrearsLimit:
      // No flag is needed here, because close() ignores calls after the first.
      arrrearsLimitExit();
      break;
    case kLiveCodeArrearsNear:
      if (!isShowWillExit_) {
        isShowWillExit_ = true;
        addSystemMsgToSelf(LangUtil::fill(watchlive::text(watchlive::kArrearsLimitKey), {watchlive::signedInNickname()}));
      }
      break;
    default:
      break;
  }
}

void WatchLiveViewController::arrrearsLimitExit() { leave(); }

// ---- Room lines ----

void WatchLiveViewController::sendRoomMsg(int64_t type, const std::string& text) {
  roomMessages_.emplace_back(type, text);
  if (commonChatView_) commonChatView_->sendMsg(text, type);
}

void WatchLiveViewController::sendNoMoneyMsg() {
  // Every member receives it; only the viewer's own chat shows it.
  LiveSystemMsgModel line;
  line.msgType = kLiveSysNoStudyTime;
  line.content = watchlive::text(watchlive::kNoMoneyLineKey);
  line.touid = watchlive::signedInUid();
  line.msgTextType = kLiveSysTextAsSent;
  sendRoomMsg(kLiveMsgSystem, line.getJsonStr());
}

// Hands the chat view a system line with the viewer's own uid in both id arguments, instead of
// going through sendRoomMsg. The text is kept in ownLines_ even without a chat view.
void WatchLiveViewController::addSystemMsgToSelf(const std::string& text) {
  ownLines_.push_back(text);
  const std::string me = watchlive::signedInUid();
  if (commonChatView_) commonChatView_->addSystemMsg(text, me, me, kLiveSysToOne);
}

// ---- Debt ----

void WatchLiveViewController::alertSufficientFunds(bool animated) {
  namespace wl = watchlive;
  (void)animated;
  // Scheduled before the isShowAlert_ test, so the cover is requested again even if the alert is
  // already open.
  std::weak_ptr<WatchLiveViewController> weak = self();
  TimeUtil::delayCall(static_cast<float>(kDebtCoverDelaySeconds), [weak] {
    if (auto room = weak.lock()) room->showLayerImg();
  });
  // Several triggers can find the same debt, such as the free timer and a balance check; the flag
  // keeps a second alert from replacing the open one.
  if (isShowAlert_) return;
  if (commonChatView_) commonChatView_->hideKeyborad();
  isShowAlert_ = true;
  const std::string text =
      LangUtil::fill(wl::text(wl::kYourCostKey), {MoneyUtil::getUnit(liveModel_ ? liveModel_->unpay_price : 0)});
  if (curShowCustomAlertView_) curShowCustomAlertView_->close();
  auto me = self();
  curShowCustomAlertView_ = BQCustomAlertView::create(
      text, text, std::shared_ptr<BQCustomAlertViewDelegate>(me, static_cast<BQCustomAlertViewDelegate*>(me.get())),
      wl::text(wl::kGetCoinKey), wl::text(wl::kExitKey), wl::kAlertType);
  curShowCustomAlertView_->setTag(kWatchLiveAlertDebt);
  curShowCustomAlertView_->show();
  // The stream stays paused while the debt question is open. blanceUpdate resumes it once nothing
  // is owed.
  if (videoMinView_) videoMinView_->pasue();
}

// Asks the server what is still owed. Nothing owed resumes reports and playback; otherwise the new
// amount is stored first, because the alert text is built from unpay_price.
void WatchLiveViewController::blanceUpdate() {
  std::weak_ptr<WatchLiveViewController> weak = self();
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& answer) {
        auto room = weak.lock();
        if (!room) return;
        const Json::Value* content = plat::json::find(answer, "content");
        const Json::Value* unpaid = content ? plat::json::find(*content, "unpay_money") : nullptr;
        // An answer without content or unpay_money counts as 0 owed and takes the settled branch
        // below.
        const int64_t owed = unpaid ? plat::json::integerValue(*unpaid) : 0;
        if (owed <= 0) {
          room->isGoingPay_ = false;
          room->hideLayerImg();
          room->startReportTask();
          if (room->videoMinView_) room->videoMinView_->play();
          return;
        }
        if (room->liveModel_) room->liveModel_->unpay_price = owed;
        room->alertSufficientFunds();
      },
      [weak](const Json::Value&) {
        // A failed check counts as debt.
        if (auto room = weak.lock()) room->alertSufficientFunds();
      });
}

// Shares its name with the debt check but sends no request: it answers the balance notification by
// showing a coin view built from moneying() over the key window.
void WatchLiveViewController::blanceUpdate(const plat::Notification&) {
  auto coins = BQGedCoinsView::initWithCount(MoneyMgr::sharedInstance().moneying());
  if (auto key = watchlive::keyWindowView()) key->addSubview(coins);
}

// ---- Coins by sharing ----

void WatchLiveViewController::readyShare() {
  // An earlier share view is taken away first, so repeated taps do not stack several on the
  // window.
  if (liveShareView_) liveShareView_->removeFromSuperview();
  liveShareView_ = BQLiveShareView::init();
  std::weak_ptr<WatchLiveViewController> weak = self();
  liveShareView_->setGoShare([weak] {
    if (auto room = weak.lock()) room->menuBlockShare();
  });
  liveShareView_->setGoInvite([weak] {
    if (auto room = weak.lock()) room->invite();
  });
  liveShareView_->setGoClose([weak] {
    // A settlement the viewer went for is looked at again.
    if (auto room = weak.lock()) room->viewDidAppear(true);
  });
  if (auto key = watchlive::keyWindowView()) key->addSubview(liveShareView_);
}

void WatchLiveViewController::menuBlockShare() {
  // isShareLoad_ is shared with invite(), so only one of the two requests runs at a time. Both the
  // success and the failure handler clear it; a path that forgot to would block sharing for the
  // rest of the visit.
  if (isShareLoad_ || !liveModel_) return;
  isShareLoad_ = true;
  std::weak_ptr<WatchLiveViewController> weak = self();
  LiveMgr::sharedInstance().shareLiveWithCourseID(
      liveModel_->course_id,
      [weak](const std::string& url) {
        auto room = weak.lock();
        if (!room) return;
        room->isShareLoad_ = false;
        room->share(url);
      },
      [weak](const std::string&) {
        if (auto room = weak.lock()) room->isShareLoad_ = false;
      });
}

void WatchLiveViewController::share(const std::string& url) {
  // Marks the current share as one of the live course. shareSucceced reports a success only while
  // this is set, and invite() clears it.
  isShare_ = true;
  const std::string teacher = liveModel_ ? liveModel_->nickname : std::string();
  const std::string text = LangUtil::fill(watchlive::text(watchlive::kShareTextKey), {teacher});
  shareView::sharedInstance()->showsharealvanhidewithimage(layerImg_ ? layerImg_->image() : nullptr, text, url,
                                                           teacher, watchlive::keyWindowView());
}

void WatchLiveViewController::invite() {
  if (isShareLoad_) return;
  isShareLoad_ = true;
  std::weak_ptr<WatchLiveViewController> weak = self();
  // Unlike menuBlockShare, this fetches separate links for weibo, weixin and qq and passes them on
  // together in ShareUrlData.
  ShareMoneyMgr::sharedInstance().getOauth2(
      [weak](const Oauth2Model& links) {
        auto room = weak.lock();
        if (!room) return;
        room->isShareLoad_ = false;
        room->isShare_ = false;
        const std::string teacher = room->liveModel_ ? room->liveModel_->nickname : std::string();
        const std::string text = LangUtil::fill(watchlive::text(watchlive::kShareTextKey), {teacher});
        ShareUrlData data;
        data.weibo = links.weibo;
        data.weixin = links.weixin;
        data.qq = links.qq;
        shareView::sharedInstance()->showsharealvanhidewithimage(room->layerImg_ ? room->layerImg_->image() : nullptr,
                                                                 text, watchlive::signedInNickname(),
                                                                 watchlive::keyWindowView(), data);
      },
      [weak](const std::string& message) {
        if (auto room = weak.lock()) room->isShareLoad_ = false;
        plat::ui::Toast::tip(message);
      });
}

void WatchLiveViewController::shareSucceced() {
  // The notification also arrives for shares that are not of this course, such as an invitation;
  // those are not recorded.
  if (!isShare_ || !liveModel_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  ShareMoneyMgr::sharedInstance().addMultiliveShareRecordWithCourse_id(
      liveModel_->course_id,
      [weak](const ShareMoneySuccecedModel& model) {
        // The share view may have been replaced or the room closed while the request ran, so both
        // are tested before the result is shown.
        auto room = weak.lock();
        if (room && room->liveShareView_) room->liveShareView_->setShareMoneySuccecedModel(model);
      },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

// ---- Menu ----

void WatchLiveViewController::showMenu() {
  if (!menuView_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  // Turns a member function into a callback that holds the room weakly, so the menu does not keep
  // the room alive.
  auto on = [weak](void (WatchLiveViewController::*action)()) {
    return [weak, action] {
      if (auto room = weak.lock()) ((*room).*action)();
    };
  };
  menuView_->showViewPrivateLetter(on(&WatchLiveViewController::goChat), on(&WatchLiveViewController::menuBlockFav),
                                   on(&WatchLiveViewController::menuBlockMoney),
                                   on(&WatchLiveViewController::menuBlockShare),
                                   on(&WatchLiveViewController::menuBlockSave), [weak](plat::ui::Button& button) {
                                     if (auto room = weak.lock()) room->menuBlockClear(button.isSelected());
                                   });
}

void WatchLiveViewController::menuBlockFav() {
  // Without a gift button in the menu neither the animation nor the praise is sent.
  if (!menuView_ || !menuView_->getBtnGift()) return;
  showPraiseAnima();
  sendPraise();
}

void WatchLiveViewController::goChat() {
  if (!liveModel_) return;
  LiveUtil::sharedInstance().goChatWithVc(this, plat::text::format("%ld", static_cast<long>(liveModel_->teacher_uid)),
                                          1);
}

// ---- Gifts ----

void WatchLiveViewController::menuBlockMoney() {
  // The menu offers no choice of gift: the first entry of the list is the one given, and an empty
  // list makes the tap do nothing.
  const auto& gifts = GiftMgr::sharedInstance().getGiftList();
  if (!gifts || gifts->empty() || !liveModel_) return;
  const std::shared_ptr<GiftModel> gift = gifts->front();
  // Checked locally before asking the server. A gift costing exactly the available amount passes:
  // price 10 with 10 available is sent, with 9.5 the alert opens instead.
  if (static_cast<double>(gift->gift_price) > MoneyMgr::sharedInstance().available_money()) {
    giveFileByNoTEnough();
    return;
  }
  std::weak_ptr<WatchLiveViewController> weak = self();
  // Copied into the callback, so giveSucc gets the price that applied at the tap even if the list
  // changes before the answer.
  const int64_t price = gift->gift_price;
  GiftMgr::sharedInstance().asyncGiftPresentGiftId(
      gift->gift_id, liveModel_->course_id, watchlive::signedInUid(), 1,
      [weak, price](const Json::Value&) {
        if (auto room = weak.lock()) room->giveSucc(price);
      },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

// Uses its own tag, so that cancelling keeps the viewer in the room, unlike cancelling the debt
// alert.
void WatchLiveViewController::giveFileByNoTEnough() {
  namespace wl = watchlive;
  if (curShowCustomAlertView_) curShowCustomAlertView_->close();
  auto me = self();
  curShowCustomAlertView_ = BQCustomAlertView::create(
      "", wl::text(wl::kNoMoneyKey),
      std::shared_ptr<BQCustomAlertViewDelegate>(me, static_cast<BQCustomAlertViewDelegate*>(me.get())),
      wl::text(wl::kGetCoinKey), wl::text(wl::kCancelKey), wl::kAlertType);
  curShowCustomAlertView_->setTag(kWatchLiveAlertNotEnough);
  curShowCustomAlertView_->show();
}

void WatchLiveViewController::giveSucc(int64_t amount) {
  const auto& gifts = GiftMgr::sharedInstance().getGiftList();
  // Looked up again because the server answer comes later and the list may be empty by then.
  if (!gifts || gifts->empty()) return;
  // A reference to the shared gift object, so the change below is also seen by later users of the
  // list.
  GiftModel& gift = *gifts->front();
  gift.gift_numbber = amount;
  sendRoomMsg(kLiveMsgGift, gift.getJsonStr());
}
