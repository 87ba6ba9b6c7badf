/*
 * Brings together the account-related screens and small lookups used across the application.
 * Sign-in prompts end in presentStack(), reached directly, through the login notification or by a
 * click on one of the two alerts, which share a tag for that purpose. Names and avatars come from
 * UserMgr's cache without starting a user fetch. The teacher notices are rate-limited through
 * times kept in the user defaults under a key that includes the login id. The singleton registers
 * its notification on construction and serves as the alerts' delegate.
 */
#include "app/account/UserUtil.h"

#include <cmath>

#include "app/account/LoginMainViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/NicknameViewController.h"
#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppDelegate.h"
#include "app/core/BQTabBarController.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/WatchLiveViewController.h"
#include "app/profile/MyViewController.h"
#include "app/ui/ImageUtil.h"
#include "app/viewcontroller/live/AVpair/CallTimeModel.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kSignedInElsewhereKey = "您的账号已经在其他地方登录！";
constexpr const char* kSignInLostKey = "本设备上的登录信息无法读取，请重新登录。";
constexpr const char* kConfirmKey = "comfirm_btn_tip";
constexpr const char* kConfirmTable = "quilm";
constexpr int64_t kHomeUserPageType = 3;

// The login id is part of the key, so accounts sharing a device keep separate notice times.
std::string callTimesKey() { return kUserCallTeacherTimeKey + LoginMgr::sharedInstance().getLoginId(); }

int64_t noticeNowWholeSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

// Holds the set-up the three page openers share. They set the read flag themselves before pushing
// the page.
std::shared_ptr<MyViewController> otherUserPage(const std::string& uid) {
  auto page = std::make_shared<MyViewController>();
  page->setIsSelf(false);
  page->setUid(uid);
  page->setIsNeedSetContentOffset(true);
  return page;
}


// Builds a new sign-in screen on each call, so no input from an earlier attempt is carried over.
std::shared_ptr<plat::ui::NavigationController> signInStack() {
  return plat::ui::NavigationController::withRootViewController(std::make_shared<LoginMainViewController>());
}

void presentStack(const std::shared_ptr<plat::ui::ScreenController>& screen,
                  const std::shared_ptr<plat::ui::NavigationController>& stack, bool animated,
                  std::function<void()> completion = {}) {
  auto presenter = std::dynamic_pointer_cast<plat::ui::ViewController>(screen);
  // A null screen, or one that isn't a view controller, ends here: nothing is presented and
  // `completion` is dropped.
  if (!presenter) return;
  presenter->presentViewController(stack, animated, std::move(completion));
}

// Prefers the application delegate's window to the key window, which may belong to something else,
// such as an alert. Once the delegate has a window its root is returned, even if that is null; the
// key window serves when there is no such delegate or window.
std::shared_ptr<plat::ui::ScreenController> applicationRootScreen() {
  auto& application = plat::ui::Application::sharedApplication();
  if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(application.delegate())) {
    if (auto window = delegate->window()) return window->rootViewController();
  }
  plat::ui::Window* key = application.keyWindow();
  return key ? key->rootViewController() : nullptr;
}
}  // namespace

UserUtil::UserUtil() {
  NotificationUtil::registerNotification(
      this, [](const plat::Notification&) { UserUtil::sharedInstance().shodErodi(); }, kShowLoginNotification);
}

UserUtil& UserUtil::sharedInstance() {
  static UserUtil* instance = [] {
    auto* made = new UserUtil();
    // The alerts take their delegate as a shared pointer, so the singleton holds one to itself.
    // The empty deleter matters: the object is meant to outlive its handles, and a normal deleter
    // would destroy it when the last one went.
    made->asDelegate_ = std::shared_ptr<UserUtil>(made, [](UserUtil*) {});
    return made;
  }();
  return *instance;
}

// A known nickname leads on to loading the user's data from the server; an empty one brings up the
// nickname screen instead. With no key window that screen isn't shown.
void UserUtil::checkNickNameWhenAppStart() {
  if (!LoginMgr::sharedInstance().getLoginUserInfo().nickname.empty()) {
    LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
    return;
  }
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (key) showNicknameVC(key->rootViewController());
}

void UserUtil::shodErodi() {
  // The popping runs after the sign-in screen has been presented, and the current screen is looked
  // up at that moment, not beforehand. Its child navigation stacks return to their first pages, so
  // pages opened earlier are gone when sign-in closes. Capturing `this` is fine for the singleton,
  // which isn't deleted.
  presentStack(applicationRootScreen(), signInStack(), true, [this] {
    auto current = std::dynamic_pointer_cast<plat::ui::ViewController>(getCurrentVC());
    if (!current) return;
    for (const auto& child : current->childViewControllers()) {
      if (auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(child)) {
        nav->popToRootViewControllerAnimated(true);
      }
    }
  });
}

// Presents over the given screen and leaves the navigation stacks as they are, unlike the version
// without an argument.
void UserUtil::shodErodi(const std::shared_ptr<plat::ui::ScreenController>& screen) {
  presentStack(screen, signInStack(), true);
}

void UserUtil::shodErodiLaunch(const std::shared_ptr<plat::ui::ScreenController>& screen) {
  presentStack(screen, signInStack(), false);
}

void UserUtil::showNicknameVC(const std::shared_ptr<plat::ui::ScreenController>& screen) {
  presentStack(screen,
               plat::ui::NavigationController::withRootViewController(std::make_shared<NicknameViewController>()),
               true);
}

// Closes a live room that is on top, hosted or watched, before the alert goes up. The sign-in
// screen opens later, from the alert's click handler.
void UserUtil::alertShodErodi() {
  auto top = getPresentedViewController();
  // getPresentedViewController() unwraps a navigation stack inside the tab bar but returns one
  // presented on its own as it is, so that case is unwrapped here.
  if (auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(top)) top = nav->topViewController();
  if (auto room = std::dynamic_pointer_cast<MutilLiveViewController>(top)) room->closeVc();
  else if (auto watch = std::dynamic_pointer_cast<WatchLiveViewController>(top)) watch->closeVc();
  auto alert = plat::ui::AlertView::create("", LangUtil::langForKey(kSignedInElsewhereKey), asDelegate_,
                                           LangUtil::langForKey(kConfirmKey, kConfirmTable));
  alert->setTag(kSignedInElsewhereAlertTag);
  alert->show();
}

void UserUtil::alertSignInLost() {
  // Logs out before the alert appears, so the unreadable login is dropped even if the user doesn't
  // answer.
  LoginMgr::sharedInstance().logout();
  auto alert = plat::ui::AlertView::create("", LangUtil::langForKey(kSignInLostKey), asDelegate_,
                                           LangUtil::langForKey(kConfirmKey, kConfirmTable));
  // Shares the tag of the other alert, which makes its button open the sign-in screen as well.
  alert->setTag(kSignedInElsewhereAlertTag);
  alert->show();
}

// The button index is ignored, since both alerts are created with a single button title.
void UserUtil::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int) {
  if (alertView.tag() == kSignedInElsewhereAlertTag) shodErodi();
}

void UserUtil::handlerImSignError() {
  // Checked before logging out, so an error that arrives when nobody is signed in raises no alert.
  if (!LoginMgr::sharedInstance().isLogin()) return;
  LoginMgr::sharedInstance().logout();
  alertShodErodi();
}

// The icon shows the sum of two saved counters, 3 and 2 giving 5. Call this after changing either
// one, as nothing here watches them.
void UserUtil::updateApplicationBadgeNum() {
  const plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
  plat::ui::Application::sharedApplication().setApplicationIconBadgeNumber(
      defaults.integerForKey(kMessageBadgeNumberKey) + defaults.integerForKey(kUserCenterBadgeNumberKey));
}

std::shared_ptr<plat::ui::ScreenController> UserUtil::getPresentedViewController() const {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  std::shared_ptr<plat::ui::ScreenController> top = window->rootViewController();
  // Follows the chain of presented screens to its end: if A presents B and B presents C, the
  // result is C. The tab bar is unwrapped afterwards, so it matters only when nothing is presented
  // over it.
  while (auto screen = std::dynamic_pointer_cast<plat::ui::ViewController>(top)) {
    auto presented = screen->presentedViewController();
    if (!presented) break;
    top = presented;
  }
  if (auto tabs = std::dynamic_pointer_cast<BQTabBarController>(top)) {
    auto selected = tabs->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(selected)) {
      return nav->topViewController();
    }
    return selected;
  }
  return top;
}

std::shared_ptr<plat::ui::ScreenController> UserUtil::getCurrentVC() const {
  auto& application = plat::ui::Application::sharedApplication();
  plat::ui::Window* window = application.keyWindow();
  // An alert or a similar overlay can be the key window at a raised level. The first window at the
  // normal level is used in its place; if there is none, the key window stays.
  if (window && window->windowLevel() != plat::ui::kWindowLevelNormal) {
    for (plat::ui::Window* one : application.windows()) {
      if (one->windowLevel() == plat::ui::kWindowLevelNormal) {
        window = one;
        break;
      }
    }
  }
  if (!window) return nullptr;
  if (!window->subviews().empty()) {
    // In UIKit's responder chain a controller's root view is followed by that controller, which is
    // how the screen is found from the first subview.
    plat::ui::Responder* next = window->subviews().front()->nextResponder();
    if (auto* screen = dynamic_cast<plat::ui::ScreenController*>(next)) {
      // Turns the raw responder pointer into shared ownership. The screen must already be held by
      // a shared pointer, or shared_from_this() throws.
      return std::static_pointer_cast<plat::ui::ScreenController>(screen->shared_from_this());
    }
  }
  return window->rootViewController();
}

std::string UserUtil::getImageFullPathWithPath(const std::string& path) {
  return ImageUtil::getFullPath(path);
}

// Either view may be null and is then skipped. An uncached user gets the placeholder and an empty
// name, and the result is true in both cases, so it doesn't tell whether the user was found.
bool UserUtil::setInfoByUID(const std::string& uid, plat::ui::ImageView* avatar, plat::ui::Label* name) {
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  if (avatar) {
    auto placeholder = plat::ui::Image::imageNamed(kDefaultHeadImage);
    if (user) {
      plat::net::setImageWithURL(*avatar, getImageFullPathWithPath(user->avatar), placeholder);
    } else {
      // Stops a load started for an earlier user; otherwise its picture could arrive later and
      // cover the placeholder, for instance in a reused list cell.
      plat::net::cancelCurrentImageLoad(*avatar);
      avatar->setImage(placeholder);
    }
  }
  if (name) name->setText(user ? user->nickname : std::string());
  return true;
}

std::string UserUtil::getNameByUID(const std::string& uid) const {
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  return user ? user->nickname : std::string();
}

void UserUtil::goUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid) {
  auto page = otherUserPage(uid);
  page->setIsNeedRead(false);
  nav.pushViewController(page, true);
}

void UserUtil::goHomeUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid) {
  auto page = otherUserPage(uid);
  page->setIsNeedRead(false);
  page->setMyViewType(kHomeUserPageType);
  nav.pushViewController(page, true);
}

void UserUtil::goUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid,
                                 bool isNeedRead, const Json::Value& dataList) {
  auto page = otherUserPage(uid);
  page->setFansList(dataList);
  page->setIsNeedRead(isNeedRead);
  nav.pushViewController(page, true);
}

// Sends a notice to a user unless one was recorded within kTeacherNoticeIntervalSeconds. An
// attempt that is held back returns silently and doesn't extend the wait.
void UserUtil::sendMsg(const std::string& msg, const std::string& toUid) {
  const Json::Value times = plat::UserDefaults::standardUserDefaults().objectForKey(callTimesKey());
  std::string time;
  if (times.isObject() && times.isMember(toUid)) time = CallTimeModel::unarchive(times[toUid]).time;
  // Stamps a first notice before it is sent, so another attempt soon afterwards is held back even
  // if no success has been reported yet. `time` itself stays empty, so `last` is 0 and this first
  // notice passes the check below.
  if (time.empty()) saveTime(toUid);
  const int64_t last = time.empty() ? 0 : plat::text::integerValue(time);
  // An age equal to the interval is still too soon; it has to be exceeded by at least one second.
  if (noticeNowWholeSeconds() - last <= kTeacherNoticeIntervalSeconds) return;
  IMMgr::sharedInstance().sendJosnMsg(
      msg, Json::Value(toUid), kTeacherCallFailedType, "",
      [toUid] { UserUtil::sharedInstance().saveTime(toUid); }, nullptr);
}

void UserUtil::saveTime(const std::string& toUid) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  const std::string key = callTimesKey();
  const Json::Value stored = defaults.objectForKey(key);
  // The whole dictionary is read, changed and written back, so the times of other recipients
  // survive. A missing or malformed value is replaced by an empty one.
  Json::Value times = stored.isObject() ? stored : Json::Value(Json::objectValue);
  CallTimeModel record;
  record.uid = toUid;
  record.time = plat::text::textFromInteger(noticeNowWholeSeconds());
  times[toUid] = record.archive();
  defaults.setObject(times, key);
  defaults.synchronize();
}

// Compares the whole text, case included: a forbidden "admin" blocks "admin" but not "Admin" or
// "admin1". An empty list blocks nothing.
bool UserUtil::isEnableSubmit(const std::string& text) const {
  for (const std::string& forbidden : LoginMgr::sharedInstance().nicknameLimit()) {
    if (forbidden == text) return false;
  }
  return true;
}
