#include "platform/QQKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalQQKit.h"
#include "platform/Text.h"

namespace plat {

PLAT_KIT_SLOT(QQKit, LocalQQKit)

bool LocalQQKit::handleOpenURL(const std::string& url,
                               const std::shared_ptr<QQKitDelegate>& delegate) {
  handled_.add(recorder_, url, delegate);
  return text::containsString(url, "://");
}

std::vector<std::pair<std::string, std::weak_ptr<QQKitDelegate>>> LocalQQKit::handled() const {
  return handled_.entries();
}

}  // namespace plat
