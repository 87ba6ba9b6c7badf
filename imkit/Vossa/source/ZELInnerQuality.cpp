#include "imkit/Vossa/source/ZELInnerQuality.h"

#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "platform/UserActionAnalytics.h"

bool ZELInnerQuality::onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                                   int64_t size, const Json::Value& params) {
  if (ZELGlobalConfig::sharedInstance().enableAnalytics()) {
    plat::UserActionAnalytics::shared().onUserAction(action, isSucceed, elapse, size, params);
  }
  return true;
}

void ZELInnerQuality::initAnalytics(const std::string& appKey, const std::string& userid,
                                    const std::string& gatewayIP, int32_t logLevel) {
  if (!ZELGlobalConfig::sharedInstance().enableAnalytics()) return;
  plat::UserActionAnalytics& kit = plat::UserActionAnalytics::shared();
  kit.setAppKey(appKey);
  kit.enableAnalytics(userid, gatewayIP);
  kit.setLogLevel(logLevel);
}
