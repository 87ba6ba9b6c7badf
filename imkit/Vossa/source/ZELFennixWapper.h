// ZELFennixWapper: the IM kit's face of the crash-report kit. Each call looks
// the kit up at that moment and forwards; without the kit it does nothing.
#pragma once

#include <string>

class ZELFennixWapper {
 public:
  static void setSdkConfig(const std::string& value, const std::string& key);
  static void setComponentIdentifier(const std::string& identifier, const std::string& version);
  // Levels 0..4 become the kit's 0, 1, 2, 4, 8; any other level 16.
  static void logFennix(int level, const std::string& tag, const std::string& text);
  static void startWithAppId(const std::string& appId);
  static void setUserIdentifier(const std::string& identifier);

  static int kitLevel(int level);
};
