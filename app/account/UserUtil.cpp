#include "app/account/UserUtil.h"

#include "app/core/LangUtil.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {
constexpr const char* kSignedInElsewhereKey = "您的账号已经在其他地方登录！";
constexpr const char* kConfirmKey = "comfirm_btn_tip";
constexpr const char* kConfirmTable = "quilm";
constexpr int kSignedInElsewhereAlertTag = 1000001;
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
