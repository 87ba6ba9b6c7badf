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
    HVXContextConfig param;
    param.sdk_app_id = config.sdkAppId().value_or("");
    param.app_id_at3rd = config.AppIdThird().value_or("");
    param.account_type = config.accountType().value_or("");
    const Json::Value id = config.currentUser().get("id", Json::Value());
    param.identifier = id.isString() ? id.asString() : std::string();
    context = HVXContext::CreateContext(param);
  }
  return context;
}

void QUtil::resetForTesting() { sharedContextSlot().reset(); }
