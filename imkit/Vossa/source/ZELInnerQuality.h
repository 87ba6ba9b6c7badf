// ZELInnerQuality: the gate through which the kit reports user actions to
// the user-action analytics kit. Reports and the kit's start-up reach the
// kit only while analytics is switched on (ZELGlobalConfig); the gate
// answers true either way. Any thread; class operations only.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

class ZELInnerQuality {
 public:
  static bool onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                           int64_t size, const Json::Value& params);
  static void initAnalytics(const std::string& appKey, const std::string& userid,
                            const std::string& gatewayIP, int32_t logLevel);

  // Tests watch the reports here: the observer sees every report as given,
  // on the reporting thread, before it is handed on. Empty: none.
  using Observer = std::function<void(const std::string& action, bool isSucceed, int64_t elapse,
                                      int64_t size, const Json::Value& params)>;
  static void setObserverForTesting(Observer observer);
};
