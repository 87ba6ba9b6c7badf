/*
 * Offers two home-screen quick actions and routes a chosen one to its screen. setTouchItem
 * rebuilds the items from a fixed table and hands them to the application object; the type string
 * stored in each item is what showView later reads to pick the route. showView does nothing for a
 * signed-out user, or when the tab bar, window or root screen it needs is not there.
 */
#include "app/core/threeDtouchUitl.h"

#include "app/account/LoginMgr.h"
#include "app/core/AppDelegate.h"
#include "app/core/BQTabBarController.h"
#include "app/feed/BQPublishViewController.h"
#include "app/home/home/BQHomeAndHotViewController.h"
#include "app/core/LangUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kIcon = "rarrow@2x.png";
constexpr const char* kTable = "kesra";
constexpr double kMinimumSystemVersion = 9;
constexpr const char* kPhotoPostType = "3";

struct QuickAction {
  const char* type;
  const char* titleKey;
};
// The second type must equal kPhotoPostType, since showView tells the photo action apart by that
// string alone; "1" becomes the number 1 for the publish screen.
constexpr QuickAction kActions[] = {{"1", "cratezb"}, {"3", "cratetw"}};
}  // namespace

threeDtouchUitl& threeDtouchUitl::sharedInstance() {
  static threeDtouchUitl* instance = new threeDtouchUitl();
  return *instance;
}

std::vector<plat::ui::ShortcutItem> threeDtouchUitl::buildItems() {
  std::vector<plat::ui::ShortcutItem> items;
  for (const QuickAction& action : kActions) {
    plat::ui::ShortcutItem item;
    item.type = action.type;
    // The title is looked up while building, so after a language change the installed items keep
    // the old wording until setTouchItem runs again.
    item.localizedTitle = LangUtil::langForKey(action.titleKey, kTable);
    item.localizedSubtitle = "";
    item.iconName = kIcon;
    item.userInfo["key"] = "value";
    items.push_back(item);
  }
  return items;
}

void threeDtouchUitl::setTouchItem() {
  plat::ConsoleLog::log("user_type: " + LoginMgr::sharedInstance().getLoginUserInfo().user_type);
  if (plat::text::doubleValue(plat::Device::current().systemVersion()) < kMinimumSystemVersion) {
    return;
  }
  plat::ui::Application::sharedApplication().setShortcutItems(buildItems());
}

void threeDtouchUitl::showView(const plat::ui::ShortcutItem& item) {
  if (!LoginMgr::sharedInstance().isLogin()) return;
  if (item.type == kPhotoPostType) {
    auto tabs = BQTabBarController::sharedTabBar();
    auto nav = tabs ? tabs->getVc(0) : nullptr;
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // Searches from the top of the stack down, so the home screen nearest the user takes the
    // photo; with none in the stack nothing opens.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (auto home = std::dynamic_pointer_cast<BQHomeAndHotViewController>(*it)) {
        home->publishPhoto();
        return;
      }
    }
    return;
  }
  auto delegate = AppDelegate::sharedAppDelegate();
  auto window = delegate ? delegate->window() : nullptr;
  auto root = window ? std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController()) : nullptr;
  if (!root) return;
  // A new publish screen starts with no home list and no post to edit.
  auto publish = std::make_shared<BQPublishViewController>();
  publish->setPublishType(plat::text::integerValue(item.type));
  root->presentViewController(plat::ui::NavigationController::withRootViewController(publish), true);
}
