// ZELInnerQuality: the gate through which the kit reports user actions to
// the analytics kit. Until the report service exists nothing is handed on:
// every report answers true, as the gate does with analytics off.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

class ZELInnerQuality {
 public:
  static bool onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                           int64_t size, const Json::Value& params);
  static void initAnalytics(const std::string& appKey, const std::string& userid,
                            const std::string& gatewayIP, int32_t logLevel);
};
