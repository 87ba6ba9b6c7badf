#include "app/viewcontroller/live/AVpair/QUtil.h"

#include "app/core/UserConfig.h"

namespace {
std::shared_ptr<HVXContext>& sharedContextSlot() {
  static std::shared_ptr<HVXContext>* slot = new std::shared_ptr<HVXContext>();
  return *slot;
}
}  // namespace

std::shared_ptr<HVXContext> QUtil::sharedContext() {
  std::shared_ptr<HVXContext>& context = sharedContextSlot();
  if (!context) {
    UserConfig& config = UserConfig::shareConfig();
    HVXContextParam param;
    param.sdkAppId = config.sdkAppId().value_or("");
    param.appIdAt3rd = config.AppIdThird().value_or("");
    param.accountType = config.accountType().value_or("");
    const Json::Value id = config.currentUser().get("id", Json::Value());
    param.identifier = id.isString() ? id.asString() : std::string();
    context = std::make_shared<HVXContext>(std::move(param));
  }
  return context;
}

void QUtil::resetForTesting() { sharedContextSlot().reset(); }
