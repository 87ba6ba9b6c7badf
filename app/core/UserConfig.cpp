#include "app/core/UserConfig.h"

UserConfig& UserConfig::shareConfig() {
  static UserConfig* instance = new UserConfig();
  return *instance;
}

void UserConfig::resetAppSetting() {}
