#include "platform/ui/MenuController.h"

#include <algorithm>

#include "platform/NotificationCenter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace plat::ui {

MenuController& MenuController::sharedMenuController() {
  static MenuController menu;
  return menu;
}

void MenuController::setTargetRect(const Rect& rect, View& view) {
  target_ = rect;
  targetView_ = view.weak_from_this();
}

void MenuController::setMenuVisible(bool visible, bool /*animated*/) {
  const bool was = visible_;
  visible_ = visible;
  // A menu with nothing to offer does not show.
  if (visible_ && visibleItems().empty()) visible_ = false;
  if (was && !visible_) NotificationCenter::defaultCenter().postNotificationName(kMenuControllerDidHideMenuNotification);
}

bool MenuController::isMenuVisible() const { return visible_; }

std::vector<MenuItem> MenuController::visibleItems() const {
  std::vector<MenuItem> shown;
  Responder* first = Responder::currentFirstResponder();
  if (!visible_ || first == nullptr) return shown;
  for (const MenuItem& item : items_) {
    if (first->canPerformAction(item.action, nullptr)) shown.push_back(item);
  }
  return shown;
}

bool MenuController::performItem(const std::string& action) {
  const std::vector<MenuItem> shown = visibleItems();
  const bool offered = std::any_of(shown.begin(), shown.end(),
                                   [&](const MenuItem& item) { return item.action == action; });
  if (!offered) return false;
  visible_ = false;
  // The item goes to the responder that was first when it was picked,
  // even when hearing of the hidden menu makes it let go.
  Responder* current = Responder::currentFirstResponder();
  std::weak_ptr<Responder> first = current ? current->weak_from_this() : std::weak_ptr<Responder>();
  NotificationCenter::defaultCenter().postNotificationName(kMenuControllerDidHideMenuNotification);
  auto target = first.lock();
  return target != nullptr && target->performAction(action, nullptr);
}

void MenuController::resetForTesting() { *this = MenuController(); }

}  // namespace plat::ui
