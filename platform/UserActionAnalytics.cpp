/*
 * Turns each analytics call into a JSON object of named arguments and hands it to the recorder
 * under the name of the method called. The methods here check nothing and depend on no earlier
 * call, so the record keeps the values as given.
 */
#include "platform/UserActionAnalytics.h"

#include "platform/KitSlot.h"
#include "platform/LocalUserActionAnalytics.h"

namespace plat {

PLAT_KIT_SLOT(UserActionAnalytics, LocalUserActionAnalytics)

void LocalUserActionAnalytics::setAppKey(const std::string& appKey) {
  Json::Value args;
  args["appKey"] = appKey;
  recorder_.record("setAppKey", args);
}

void LocalUserActionAnalytics::enableAnalytics(const std::string& userId,
                                               const std::string& gatewayIP) {
  Json::Value args;
  args["userId"] = userId;
  args["gatewayIP"] = gatewayIP;
  recorder_.record("enableAnalytics", args);
}

void LocalUserActionAnalytics::setLogLevel(int32_t level) {
  Json::Value args;
  args["level"] = level;
  recorder_.record("setLogLevel", args);
}

void LocalUserActionAnalytics::onUserAction(const std::string& action, bool isSucceed,
                                            int64_t elapse, int64_t size,
                                            const Json::Value& params) {
  Json::Value args;
  args["action"] = action;
  args["isSucceed"] = isSucceed;
  // The cast picks JsonCpp's own 64-bit type, which need not be the same type as int64_t, so the
  // choice of constructor stays unambiguous.
  args["elapse"] = static_cast<Json::Int64>(elapse);
  args["size"] = static_cast<Json::Int64>(size);
  // A null params still leaves a member of that name, holding null.
  args["params"] = params;
  recorder_.record("onUserAction", args);
}

}  // namespace plat
