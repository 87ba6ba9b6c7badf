#include "platform/QQKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalQQKit.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(QQKit, LocalQQKit)

bool LocalQQKit::handleOpenURL(const std::string& url,
                               const std::shared_ptr<QQKitDelegate>& delegate) {
  Json::Value args;
  args["url"] = url;
  args["hasDelegate"] = static_cast<bool>(delegate);
  recorder_.record("handleOpenURL", args);
  std::lock_guard<std::mutex> lock(mutex_);
  handled_.emplace_back(url, delegate);
  return text::containsString(url, "://");
}

std::vector<std::pair<std::string, std::weak_ptr<QQKitDelegate>>> LocalQQKit::handled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handled_;
}

}  // namespace plat
