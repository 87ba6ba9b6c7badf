// MenuController: the edit menu that a long press opens over a piece of
// content (beside the table's own copy menu): items with titles and
// actions, a target rectangle in a view and the direction of its arrow.
// Only the items the first responder accepts are shown, asked one action
// at a time (Responder::canPerformAction); picking one has the first
// responder perform it. Process-wide; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui {

// Posted (no object) each time a shown menu hides.
inline constexpr const char* kMenuControllerDidHideMenuNotification = "MenuControllerDidHideMenuNotification";

class Responder;
class View;

struct MenuItem {
  std::string title;
  std::string action;  // "copy2:", "delete2:", ...
  bool operator==(const MenuItem&) const = default;
};

enum class MenuArrowDirection { Default = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

class MenuController {
 public:
  static MenuController& sharedMenuController();

  const std::vector<MenuItem>& menuItems() const { return items_; }
  void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
  // The rectangle, in `view`'s coordinates, the menu points at.
  void setTargetRect(const Rect& rect, View& view);
  Rect targetRect() const { return target_; }
  // The view of the target rectangle; null once it is gone.
  std::shared_ptr<Responder> targetView() const { return targetView_.lock(); }
  MenuArrowDirection arrowDirection() const { return arrow_; }
  void setArrowDirection(MenuArrowDirection d) { arrow_ = d; }

  // Showing needs a first responder that accepts at least one item.
  void setMenuVisible(bool visible, bool animated);
  bool isMenuVisible() const;
  // The items the shown menu offers, in order; none while it is hidden.
  std::vector<MenuItem> visibleItems() const;
  // The user picks the item of that action: the menu hides and the first
  // responder performs it. False when the shown menu does not offer it.
  bool performItem(const std::string& action);

  void resetForTesting();

 private:
  std::vector<MenuItem> items_;
  Rect target_;
  std::weak_ptr<Responder> targetView_;
  MenuArrowDirection arrow_ = MenuArrowDirection::Default;
  bool visible_ = false;
};

}  // namespace plat::ui
