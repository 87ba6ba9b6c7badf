#include "app/account/UserUtil.h"

UserUtil& UserUtil::sharedInstance() {
  static UserUtil* instance = new UserUtil();
  return *instance;
}

void UserUtil::checkNickNameWhenAppStart() {}

void UserUtil::shodErodi(const std::shared_ptr<plat::ui::ScreenController>& /*screen*/) {}
