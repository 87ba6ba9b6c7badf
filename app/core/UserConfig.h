// UserConfig: the AV settings record of the lessons and live rooms, and
// the current-user dictionary the AV side signs in with. Process-wide, main
// thread.
//
// Until the AV settings are built it keeps only the current-user
// dictionary; resetAppSetting has no other settings to restore and leaves
// that dictionary as it is.
#pragma once

#include <json/value.h>

class UserConfig {
 public:
  static UserConfig& shareConfig();

  // Restores the AV settings' defaults and saves them.
  void resetAppSetting();
  // The current user of the AV settings, a dictionary (empty at first).
  Json::Value& currentUser() { return currentUser_; }

  void resetForTesting() { currentUser_ = Json::Value(Json::objectValue); }

 private:
  UserConfig() = default;
  Json::Value currentUser_{Json::objectValue};
};
