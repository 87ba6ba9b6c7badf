#include "app/account/UserUtil.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/BQTabBarController.h"
#include "app/core/LangUtil.h"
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
constexpr const char* kConfirmKey = "comfirm_btn_tip";
constexpr const char* kConfirmTable = "quilm";
constexpr int kSignedInElsewhereAlertTag = 1000001;
constexpr int64_t kHomeUserPageType = 3;

std::string callTimesKey() { return kUserCallTeacherTimeKey + LoginMgr::sharedInstance().getLoginId(); }

int64_t noticeNowWholeSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

std::shared_ptr<MyViewController> otherUserPage(const std::string& uid) {
  auto page = std::make_shared<MyViewController>();
  page->setIsSelf(false);
  page->setUid(uid);
  page->setIsNeedSetContentOffset(true);
  return page;
}
}  // namespace

UserUtil& UserUtil::sharedInstance() {
  static UserUtil* instance = new UserUtil();
  return *instance;
}

void UserUtil::checkNickNameWhenAppStart() {}

void UserUtil::shodErodi(const std::shared_ptr<plat::ui::ScreenController>& /*screen*/) {}

void UserUtil::alertShodErodi() {
  auto alert = plat::ui::AlertView::create("", LangUtil::langForKey(kSignedInElsewhereKey), {},
                                           LangUtil::langForKey(kConfirmKey, kConfirmTable));
  alert->setTag(kSignedInElsewhereAlertTag);
  alert->show();
}

void UserUtil::updateApplicationBadgeNum() {
  const plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
  plat::ui::Application::sharedApplication().setApplicationIconBadgeNumber(
      defaults.integerForKey(kMessageBadgeNumberKey) + defaults.integerForKey(kUserCenterBadgeNumberKey));
}

std::shared_ptr<plat::ui::ScreenController> UserUtil::getPresentedViewController() const {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  std::shared_ptr<plat::ui::ScreenController> top = window->rootViewController();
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
    plat::ui::Responder* next = window->subviews().front()->nextResponder();
    if (auto* screen = dynamic_cast<plat::ui::ScreenController*>(next)) {
      return std::static_pointer_cast<plat::ui::ScreenController>(screen->shared_from_this());
    }
  }
  return window->rootViewController();
}

std::string UserUtil::getImageFullPathWithPath(const std::string& path) {
  return ImageUtil::getFullPath(path);
}

bool UserUtil::setInfoByUID(const std::string& uid, plat::ui::ImageView* avatar, plat::ui::Label* name) {
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  if (avatar) {
    auto placeholder = plat::ui::Image::imageNamed(kDefaultHeadImage);
    if (user) {
      plat::net::setImageWithURL(*avatar, getImageFullPathWithPath(user->avatar), placeholder);
    } else {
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

void UserUtil::sendMsg(const std::string& msg, const std::string& toUid) {
  const Json::Value times = plat::UserDefaults::standardUserDefaults().objectForKey(callTimesKey());
  std::string time;
  if (times.isObject() && times.isMember(toUid)) time = CallTimeModel::unarchive(times[toUid]).time;
  if (time.empty()) saveTime(toUid);
  const int64_t last = time.empty() ? 0 : plat::text::integerValue(time);
  if (noticeNowWholeSeconds() - last <= kTeacherNoticeIntervalSeconds) return;
  IMMgr::sharedInstance().sendJosnMsg(
      msg, Json::Value(toUid), kTeacherCallFailedType, "",
      [toUid] { UserUtil::sharedInstance().saveTime(toUid); }, nullptr);
}

void UserUtil::saveTime(const std::string& toUid) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  const std::string key = callTimesKey();
  const Json::Value stored = defaults.objectForKey(key);
  Json::Value times = stored.isObject() ? stored : Json::Value(Json::objectValue);
  CallTimeModel record;
  record.uid = toUid;
  record.time = plat::text::textFromInteger(noticeNowWholeSeconds());
  times[toUid] = record.archive();
  defaults.setObject(times, key);
  defaults.synchronize();
}

bool UserUtil::isEnableSubmit(const std::string& text) const {
  for (const std::string& forbidden : LoginMgr::sharedInstance().nicknameLimit()) {
    if (forbidden == text) return false;
  }
  return true;
}
