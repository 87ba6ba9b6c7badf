/*
 * Turns a course id into a page, a toast or an alert. The entry methods all end in
 * onCourseClickWithCourseID, which fetches the course and branches on its fields. An alert ends
 * that call, and clickedButtonAtIndexView takes over later, where the super-student callback
 * starts the route again from the fetch. To bridge that gap the course travels in the alert and
 * the push-or-present choice in tmpIsPush_. Screens are held weakly across requests, and the
 * opening helpers ignore a null screen. The remaining methods are separate helpers for chat, the
 * top screen, sizes and praise animations.
 */
#include "app/live/LiveUtil.h"

#include <random>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BaseViewController.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/SuperStudentMgr.h"
#include "app/live/AVLivePlayerMp4ViewController.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LivePlaybackViewController.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/WatchLiveViewController.h"
#include "app/money/MoneyUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace liveutil {
constexpr const char* kLiveTable = "demvo";
constexpr const char* kBusyKey = "tesk_tip_can_not_look";
constexpr const char* kDeletedKey = "tesk_live_timout";
constexpr const char* kNotBegunKey = "tesk_tip_teacher_busy";
constexpr const char* kUnpaidKey = "tesk_alert_your_cost";
constexpr const char* kPayKey = "tesk_pay";
constexpr const char* kCancelKey = "tesk_cancle";
constexpr const char* kOnlySuperKey = "tesk_live_only_look";
constexpr const char* kBecomeSuperKey = "tesk_become_super_student";
constexpr const char* kEndTitleKey = "tesk_live_end";
constexpr const char* kEndTitleOtherKey = "直播结束";
constexpr const char* kNotEnoughCoinsKey = "tesk_tip_not_money";
constexpr const char* kPlaybackBaseSetting = "live.playbackVideoBase";
constexpr const char* kPlaybackSuffix = ".f0.mp4";
constexpr int64_t kAlertType = 2;
constexpr int kChatSessionShowType = 2;
constexpr float kSessionReloadDelay = 0.2f;
constexpr double kFallSeconds = 5;
constexpr double kRiseSeconds = 3;
constexpr double kRiseHeight = 180;
constexpr double kRiseSide = 40;

std::string live(const char* key) { return LangUtil::langForKey(key, kLiveTable); }

std::mt19937& random() {
  static std::mt19937 engine(std::random_device{}());
  return engine;
}
// The mask keeps 31 bits, so the number is never negative and neither are the remainders taken
// from it.
int64_t randomNumber() { return static_cast<int64_t>(random()() & 0x7fffffff); }

// Gives an empty pointer for a null screen, and also for one that no shared pointer owns, since
// there is then nothing to lock.
std::weak_ptr<plat::ui::ViewController> weakScreen(plat::ui::ViewController* vc) {
  if (!vc) return {};
  return std::dynamic_pointer_cast<plat::ui::ViewController>(vc->weak_from_this().lock());
}

// A BaseViewController is asked first, so its own pushViewController handles the page; another
// kind of screen needs a navigation controller around it. With neither, nothing opens.
void pushOn(plat::ui::ViewController* vc, const plat::ui::ViewController::Ptr& page) {
  if (!vc) return;
  if (auto* base = dynamic_cast<BaseViewController*>(vc)) {
    base->pushViewController(page, true);
  } else if (plat::ui::NavigationController* nav = vc->navigationController()) {
    nav->pushViewController(page, true);
  }
}

void presentFrom(plat::ui::ViewController* vc, const plat::ui::ViewController::Ptr& page) {
  if (!vc) return;
  vc->presentViewController(plat::ui::NavigationController::withRootViewController(page), true);
}

void open(plat::ui::ViewController* vc, const plat::ui::ViewController::Ptr& page, bool isPush) {
  if (isPush) pushOn(vc, page);
  else presentFrom(vc, page);
}

bool hasText(const std::string& text) { return !text.empty(); }

// The modal screen `vc` belongs to closes: itself when it is presented, else
// its navigation screen.
void closeModal(plat::ui::ViewController& vc) {
  plat::ui::NavigationController* nav = vc.navigationController();
  if (vc.presentingViewController() || vc.presentedViewController() || !nav) vc.dismissViewControllerAnimated(true);
  else nav->dismissViewControllerAnimated(true);
}

}  // namespace liveutil

// Shared ownership is also what makes weak_from_this work in the request callbacks; without it
// they would find no instance and return early.
LiveUtil& LiveUtil::sharedInstance() {
  // Held by a shared pointer: the alerts hold it as their delegate weakly.
  static std::shared_ptr<LiveUtil> instance = std::make_shared<LiveUtil>();
  return *instance;
}

// ---- The entry ----

void LiveUtil::presentLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId) {
  goLivePageWithVc(vc, courseId, false);
}

void LiveUtil::pushLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId) {
  goLivePageWithVc(vc, courseId, true);
}

void LiveUtil::goLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId, bool isPush) {
  onCourseClickWithCourseID(courseId, vc, isPush);
}

void LiveUtil::onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController* vc, bool isPush) {
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    plat::ui::Toast::tip(liveutil::live(liveutil::kBusyKey));
    return;
  }
  // Recorded before the fetch, so lastCourseId names the latest course asked for even when no page
  // opens. A return through reGoLive adds the id again.
  requested_.push_back(courseId);
  auto screen = liveutil::weakScreen(vc);
  std::weak_ptr<LiveUtil> weakSelf = weak_from_this();
  LiveMgr::sharedInstance().getLiveInfoWithCourseID(
      courseId, false,
      [weakSelf, screen, isPush](const Json::Value& content) {
        auto self = weakSelf.lock();
        // Null when the screen closed during the fetch. It is passed on as it is: opening from it
        // does nothing, while toasts and alerts still show.
        auto vcNow = screen.lock();
        if (!self) return;
        Course model = LiveModel::initWithDic(content);
        if (model->is_delete == 1) {
          if (isPush && vcNow) liveutil::closeModal(*vcNow);
          plat::ui::Toast::tip(liveutil::live(liveutil::kDeletedKey));
          return;
        }
        const int64_t me = plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
        const bool owner = model->teacher_uid == me;
        // Ended means any status other than these two, so an unknown value also leads to playback
        // or the end page. It is tested before the owner, so a teacher takes the viewer's route
        // once the course is over.
        const bool ended = model->live_status != kLiveStatusNotStarted && model->live_status != kLiveStatusLive;
        if (ended) {
          if (model->live_status == kLiveStatusPlayback && liveutil::hasText(model->playback_url) &&
              model->playback_can_play == 1) {
            self->goLivePlayback(model, vcNow.get(), isPush);
          } else {
            self->goLiveEndView(model, vcNow.get(), isPush);
          }
          return;
        }
        if (owner) {
          if (model->live_status == kLiveStatusNotStarted) {
            // course_time is text in milliseconds, cut to whole seconds before the clock is
            // subtracted. With "1700000500999" and a clock of 1700000500400 the difference is
            // 1700000500 - 1700000500.4 = -0.4, so the room opens; a clock of 1700000499000 gives
            // 1 and nothing opens.
            const double startsIn = static_cast<double>(plat::text::integerValue(model->course_time) / 1000) -
                                    static_cast<double>(plat::Clock::current().unixMillis()) / 1000.0;
            // The owner's course whose time has not come opens silently
            // nothing.
            if (startsIn > 0) return;
          }
          self->liveOwnerEnterLiveModel(model, vcNow.get(), isPush);
          return;
        }
        if (model->live_status == kLiveStatusNotStarted) {
          plat::ui::Toast::tip(liveutil::live(liveutil::kNotBegunKey));
          return;
        }
        self->checkWatchLiveAlert(model, vcNow.get(), isPush);
      },
      nullptr);
}

void LiveUtil::liveOwnerEnterLiveModel(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  auto screen = liveutil::weakScreen(vc);
  // The room id comes from a second request and is written into the shared course before the room
  // is built from both. The lambda's copy of the pointer keeps the course alive until the reply.
  LiveMgr::sharedInstance().courseGetRoomIdSucc([model, screen, isPush](const Json::Value& envelope) {
    const Json::Value* content = plat::json::find(envelope, "content");
    model->live_room_id = content ? plat::json::textForm(*content) : std::string();
    auto room = MutilLiveViewController::initWithRoomID(plat::text::integerValue(model->live_room_id), model);
    auto vcNow = screen.lock();
    liveutil::open(vcNow.get(), room, isPush);
  });
}

// The order of the tests decides the result: the super-student need blocks first, then free time
// left lets the viewer in even with a bill, and the bill counts only when the course has a price.
// With remain_free_time 0 and unpay_price 30, a course_unit_price of 10 shows the bill, while 0
// opens the room.
void LiveUtil::checkWatchLiveAlert(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  tmpIsPush_ = isPush;
  if (model->need_buy_superstudent >= 1) {
    showAlert(kLiveAlertSuperStudentLive, liveutil::live(liveutil::kOnlySuperKey),
              liveutil::live(liveutil::kBecomeSuperKey), model);
    return;
  }
  if (model->remain_free_time > 0) {
    watchLive(model, vc, isPush);
    return;
  }
  if (model->unpay_price >= 1 && model->course_unit_price > 0) {
    const std::string owed = MoneyUtil::getUnit(static_cast<double>(model->unpay_price));
    showAlert(kLiveAlertUnpaid, LangUtil::fill(liveutil::live(liveutil::kUnpaidKey), {owed}),
              liveutil::live(liveutil::kPayKey), model);
    return;
  }
  watchLive(model, vc, isPush);
}

void LiveUtil::watchLive(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  auto room = std::make_shared<WatchLiveViewController>();
  room->setLiveModel(model);
  room->play(model->live_url);
  liveutil::open(vc, room, isPush);
}

// isPush matters here only for the way back in after the alert; the playback itself is presented
// whichever value comes.
void LiveUtil::goLivePlayback(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  tmpIsPush_ = isPush;
  if (model->need_buy_superstudent <= 0) {
    presentLivePlayBackWithVc(vc, model);
    return;
  }
  showAlert(kLiveAlertSuperStudentPlayback, liveutil::live(liveutil::kOnlySuperKey),
            liveutil::live(liveutil::kBecomeSuperKey), model);
}

void LiveUtil::presentLivePlayBackWithVc(plat::ui::ViewController* vc, const Course& model) {
  liveutil::presentFrom(vc, LivePlaybackViewController::initWithLiveModel(model));
}

// The unnamed last argument has no effect: the end page is pushed, also for callers that asked to
// present.
void LiveUtil::goLiveEndView(const Course& model, plat::ui::ViewController* vc, bool) {
  auto page = std::make_shared<BQLiveEndViewController>();
  page->setLiveinfo(model);
  page->setTitle(liveutil::live(liveutil::kEndTitleKey));
  liveutil::pushOn(vc, page);
}

// Decides by the recording's address alone, not by status, and opens the mp4 player where
// goLivePlayback opens the playback screen.
void LiveUtil::checkWatchBackPlayAlert(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  tmpIsPush_ = isPush;
  if (liveutil::hasText(model->playback_url)) {
    goWatchPlayBack(model, vc, isPush);
    return;
  }
  auto page = std::make_shared<BQLiveEndViewController>();
  page->setLiveinfo(model);
  page->setTitle(liveutil::live(liveutil::kEndTitleOtherKey));
  liveutil::pushOn(vc, page);
}

void LiveUtil::payToWatchPlayBack(const Course& model, plat::ui::ViewController* vc, bool isPush) {
  tmpIsPush_ = isPush;
  auto screen = liveutil::weakScreen(vc);
  std::weak_ptr<LiveUtil> weakSelf = weak_from_this();
  LiveMgr::sharedInstance().asyncRecordBuyPlayBackWithCourseID(
      model->course_id,
      [weakSelf, model, screen, isPush](const Json::Value& envelope) {
        const Json::Value* code = plat::json::find(envelope, "code");
        // A reply without a code counts as -1 and so shows the server's message; only 0 opens the
        // recording. The not-enough-coins code is taken out first because it has its own text.
        const int64_t value = code ? plat::json::integerValue(*code) : -1;
        auto self = weakSelf.lock();
        if (!self) return;
        if (value == kLiveCodeNotEnoughCoins) {
          self->showNotSufficientFundsAlert();
        } else if (value != 0) {
          plat::ui::Toast::tip(BaseMgr::messageOf(envelope));
        } else {
          auto vcNow = screen.lock();
          self->goWatchPlayBack(model, vcNow.get(), isPush);
        }
      },
      [](const std::string& text) { plat::ui::Toast::tip(text); });
}

void LiveUtil::goWatchPlayBack(const Course& model, plat::ui::ViewController*, bool) {
  auto player = AVLivePlayerMp4ViewController::initWithLiveModel(model);
  player->setMediaURL(getLivePlayBackUrl(model->playback_url).value_or(std::string()));
  player->setBAutoPlay(true);
  // The player is presented from the key window's root, so the screen and push flag passed in are
  // not used. Without a key window nothing opens.
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  auto root = key ? std::dynamic_pointer_cast<plat::ui::ViewController>(key->rootViewController()) : nullptr;
  if (root) root->presentViewController(player, true);
}

// The course rides in userinfo as a Course, the exact type the click handler's any_cast needs;
// with another type the cast would give null and the done button would do nothing. The tag picks
// the handler's branch.
void LiveUtil::showAlert(int64_t tag, const std::string& message, const std::string& done, const Course& model) {
  auto alert = BQCustomAlertView::create("", message, weak_from_this(), done, liveutil::live(liveutil::kCancelKey),
                                         liveutil::kAlertType);
  alert->setTag(tag);
  alert->setUserinfo(model);
  alert->show();
}

void LiveUtil::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  if (buttonIndex != kCustomAlertDoneIndex) return;
  const Course* model = std::any_cast<Course>(&alert.userinfo());
  if (!model || !*model) return;
  const int64_t tag = alert.tag();
  if (tag == kLiveAlertUnpaid) {
    MoneyUtil::goInAppPay(getPresentedViewController(), tmpIsPush_);
  } else if (tag == kLiveAlertSuperStudentLive || tag == kLiveAlertSuperStudentPlayback) {
    std::weak_ptr<LiveUtil> weakSelf = weak_from_this();
    // The id is copied out because the callback may run after the alert is gone.
    const std::string courseId = (*model)->course_id;
    SuperStudentMgr::sharedInstance().showSuperStudentWithTid(
        plat::text::format("%ld", static_cast<long>((*model)->teacher_uid)),
        std::dynamic_pointer_cast<BaseViewController>(getPresentedViewController()),
        [weakSelf, courseId](const std::string&) {
          if (auto self = weakSelf.lock()) self->reGoLive(courseId);
        });
  }
}

// Fetches the course again instead of reusing the old one, so the changed standing is read anew.
// The busy check applies again, and the page opens from the screen now on top.
void LiveUtil::reGoLive(const std::string& courseId) {
  onCourseClickWithCourseID(courseId, getPresentedViewController().get(), tmpIsPush_);
}

// ---- Small operations ----

void LiveUtil::showNotSufficientFundsAlert() { plat::ui::Toast::tip(liveutil::live(liveutil::kNotEnoughCoinsKey)); }

// Items are parted by commas: "a1,b2" gives the base followed by "/a1.f0.mp4". An empty text is
// not the same as none and still yields an address.
std::optional<std::string> LiveUtil::getLivePlayBackUrl(const std::optional<std::string>& playbackUrl) {
  if (!playbackUrl) return std::nullopt;
  const std::vector<std::string> items = plat::text::componentsSeparatedByString(*playbackUrl, ",");
  const std::string first = items.empty() ? std::string() : items.front();
  return plat::BuildSettings::shared().string(liveutil::kPlaybackBaseSetting) + "/" + first + liveutil::kPlaybackSuffix;
}

void LiveUtil::goChatWithVc(plat::ui::ViewController* vc, const std::string& uid, int32_t fromType) {
  auto chat = std::make_shared<BQChatViewController>();
  chat->setUid(uid);
  chat->setTitle(uid);
  chat->setFrom_type(fromType);
  liveutil::pushOn(vc, chat);
}

void LiveUtil::goChatSessionList(plat::ui::ViewController* vc) {
  auto list = std::make_shared<BQRecentMsgViewController>(liveutil::kChatSessionShowType);
  liveutil::pushOn(vc, list);
  std::weak_ptr<BQRecentMsgViewController> weakList = list;
  TimeUtil::delayCall(liveutil::kSessionReloadDelay, [weakList] {
    if (auto l = weakList.lock()) l->reloadRecentList();
  });
}

// Climbs from the key window's root through the presented screens, then unfolds a tab bar to the
// top page of its selected tab. Only a tab bar is unfolded: a presented navigation controller is
// itself the answer, not the page inside it.
std::shared_ptr<plat::ui::ViewController> LiveUtil::getPresentedViewController() const {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return nullptr;
  auto top = std::dynamic_pointer_cast<plat::ui::ViewController>(key->rootViewController());
  while (top && top->presentedViewController()) top = top->presentedViewController();
  if (auto tabs = std::dynamic_pointer_cast<BQTabBarController>(top)) {
    if (auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(tabs->selectedViewController())) {
      return nav->topViewController();
    }
  }
  return top;
}

std::shared_ptr<plat::ui::ViewController> LiveUtil::getCurrentVC() const {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  plat::ui::Window* window = app.keyWindow();
  // When a window above or below the normal level is key, the first normal one is used instead; if
  // there is none, the key window stays.
  if (window && window->windowLevel() != plat::ui::kWindowLevelNormal) {
    for (plat::ui::Window* w : app.windows()) {
      if (w->windowLevel() == plat::ui::kWindowLevelNormal) {
        window = w;
        break;
      }
    }
  }
  if (!window) return nullptr;
  if (!window->subviews().empty()) {
    // The controller is found as the next responder of the window's first subview. When that is no
    // controller, or there are no subviews, the window's root controller is the answer.
    if (auto* next = dynamic_cast<plat::ui::ViewController*>(window->subviews().front()->nextResponder())) {
      return std::dynamic_pointer_cast<plat::ui::ViewController>(next->weak_from_this().lock());
    }
  }
  return std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController());
}

plat::ui::Size LiveUtil::getPreviewSize() const {
  plat::ui::Screen& screen = plat::ui::Screen::mainScreen();
  if (screen.userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad) return {210, 294};
  const plat::ui::Rect bounds = screen.bounds();
  // The comparison is in pixels, points times scale: 320 x 480 at scale 2 gives 640 x 960 and the
  // small preview, while 375 x 667 at scale 2 gives 750 x 1334 and the larger one.
  const double w = bounds.size.width * screen.scale();
  const double h = bounds.size.height * screen.scale();
  if (w == 640 && (h == 960 || h == 1136)) return {65, 91};
  return {107, 150};
}

std::shared_ptr<const plat::ui::Image> LiveUtil::getGiftImage() {
  // The remainder runs from 0 to 25 and the added 1 shifts it to the pictures' numbering: a draw
  // of 53 gives 53 % 26 + 1 = 2, so "praise_2".
  return plat::ui::Image::imageNamed(kGiftImagePrefix + std::to_string(liveutil::randomNumber() % kGiftImageCount + 1));
}

void LiveUtil::showPraiseWithViewBox(plat::ui::View& viewBox) {
  auto image = getGiftImage();
  auto praise = std::make_shared<plat::ui::ImageView>(image);
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  const int64_t span = static_cast<int64_t>(screen.size.width - 10);
  // A screen 320 points wide gives a span of 310 and a start from 0 to 309. The test on span keeps
  // the remainder from dividing by zero on a very narrow screen.
  const double x = static_cast<double>(span > 0 ? liveutil::randomNumber() % span : 0);
  plat::ui::Rect frame = praise->frame();
  frame.origin = {x, -50};
  praise->setFrame(frame);
  viewBox.addSubview(praise);
  std::weak_ptr<plat::ui::ImageView> weak = praise;
  plat::ui::View::animateWithDuration(
      liveutil::kFallSeconds,
      [praise, x, screen] {
        plat::ui::Rect end = praise->frame();
        end.origin = {x, screen.size.height + 50};
        praise->setFrame(end);
        praise->setAlpha(0);
      },
      [weak](bool) {
        if (auto p = weak.lock()) p->removeFromSuperview();
      });
}

void LiveUtil::showPraiseWithViewBox(plat::ui::View& viewBox, plat::ui::Point startPoint) {
  auto praise = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect(-100, -100, liveutil::kRiseSide, liveutil::kRiseSide));
  praise->setImage(getGiftImage());
  viewBox.addSubview(praise);
  // The views animate end states: the curve's end point, the shrink and
  // the fade (they draw no curved path, so the curve's sideways control
  // point has no effect).
  praise->setCenter(startPoint);
  // The start centre is set outside the animation, so the move begins there. From (100, 500) the
  // picture ends at (100, 320), shrunk from 40 to 4 points a side.
  plat::ui::View::animateWithDuration(liveutil::kRiseSeconds, [praise, startPoint] {
    praise->setCenter({startPoint.x, startPoint.y - liveutil::kRiseHeight});
    praise->setTransform(plat::ui::AffineTransform::makeScale(0.1, 0.1));
    praise->setAlpha(0.1);
  });
  std::weak_ptr<plat::ui::ImageView> weak = praise;
  // The fade stops at alpha 0.1, so the picture has to be removed; the delay equals the
  // animation's 3 seconds.
  TimeUtil::delayCall(static_cast<float>(liveutil::kRiseSeconds), [weak] {
    if (auto p = weak.lock()) p->removeFromSuperview();
  });
}

// The lowest bit of a draw picks the sign: 5 gives 5 or -5, and 0 stays 0.
int64_t LiveUtil::getJJ(int64_t value) { return (liveutil::random()() & 1) ? value : -value; }
