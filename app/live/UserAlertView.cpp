#include "app/live/UserAlertView.h"

namespace useralertview {
std::vector<std::shared_ptr<UserAlertView>>& shown() {
  static std::vector<std::shared_ptr<UserAlertView>> cards;
  return cards;
}
}  // namespace useralertview

void UserAlertView::show(const std::string& uid, bool isLiveOwner) {
  uid_ = uid;
  isLiveOwner_ = isLiveOwner;
  useralertview::shown().push_back(std::static_pointer_cast<UserAlertView>(shared()));
}

const std::vector<std::shared_ptr<UserAlertView>>& UserAlertView::shownForTesting() { return useralertview::shown(); }

void UserAlertView::resetForTesting() { useralertview::shown().clear(); }
