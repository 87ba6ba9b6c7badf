#include "imkit/Vossa/source/ZELInnerQuality.h"

#include <mutex>

#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "platform/UserActionAnalytics.h"

namespace {

std::mutex& observerMutex() {
  static std::mutex mutex;
  return mutex;
}

ZELInnerQuality::Observer& observer() {
  static ZELInnerQuality::Observer instance;
  return instance;
}

}  // namespace

bool ZELInnerQuality::onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                                   int64_t size, const Json::Value& params) {
  Observer watching;
  {
    std::lock_guard<std::mutex> lock(observerMutex());
    watching = observer();
  }
  if (watching) watching(action, isSucceed, elapse, size, params);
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

void ZELInnerQuality::setObserverForTesting(Observer watcher) {
  std::lock_guard<std::mutex> lock(observerMutex());
  observer() = std::move(watcher);
}
