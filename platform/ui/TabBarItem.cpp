/*
 * Keeps a badge text and tells its observers of each new one, drawing the item again first through
 * changed().
 */
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace plat::ui {

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
  badge_ = std::move(value);
  changed();
  // Observers may remove themselves while told.
  auto observers = observers_;
  // The loop runs over a copy, yet each id is looked up in the live list, so an observer removed
  // by an earlier one is not called.
  for (auto& [id, observer] : observers) {
    const bool still = std::any_of(observers_.begin(), observers_.end(), [id = id](auto& o) { return o.first == id; });
    if (still && observer) observer(badge_);
  }
}

TabBarItem::ObserverId TabBarItem::addBadgeObserver(BadgeObserver observer) {
  const ObserverId id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void TabBarItem::removeBadgeObserver(ObserverId id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](auto& o) { return o.first == id; }),
                   observers_.end());
}

}  // namespace plat::ui
