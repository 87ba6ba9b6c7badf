#include "platform/WeChatKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalWeChatKit.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(WeChatKit, LocalWeChatKit)

bool LocalWeChatKit::registerApp(const std::string& appId) {
  Json::Value args;
  args["appId"] = appId;
  recorder_.record("registerApp", args);
  std::lock_guard<std::mutex> lock(mutex_);
  appId_ = appId;
  return !appId.empty();
}

bool LocalWeChatKit::handleOpenURL(const std::string& url,
                                   const std::shared_ptr<WeChatKitDelegate>& delegate) {
  handled_.add(recorder_, url, delegate);
  std::lock_guard<std::mutex> lock(mutex_);
  return !appId_.empty() && text::hasPrefix(url, appId_ + "://");
}

std::vector<std::pair<std::string, std::weak_ptr<WeChatKitDelegate>>> LocalWeChatKit::handled()
    const {
  return handled_.entries();
}

bool LocalWeChatKit::isWXAppInstalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return installed_;
}

void LocalWeChatKit::setInstalled(bool installed) {
  std::lock_guard<std::mutex> lock(mutex_);
  installed_ = installed;
}

}  // namespace plat
