#include "app/core/threeDtouchUitl.h"

#include "app/account/LoginMgr.h"
#include "app/core/LangUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/Text.h"

namespace {
constexpr const char* kIcon = "rarrow@2x.png";
constexpr const char* kTable = "kesra";
constexpr double kMinimumSystemVersion = 9;

struct QuickAction {
  const char* type;
  const char* titleKey;
};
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

void threeDtouchUitl::showView(const plat::ui::ShortcutItem& /*item*/) {
  if (!LoginMgr::sharedInstance().isLogin()) return;
}
