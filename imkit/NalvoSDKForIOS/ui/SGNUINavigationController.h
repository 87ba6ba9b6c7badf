// SGNUINavigationController: the navigation controller the kit's screens
// run in, rooted at the sign-in screen; it can pop to the nearest screen
// of a class.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationController.h"

class SGNUINavigationController : public plat::ui::NavigationController {
 public:
  // Pops to the topmost screen that is a T (or a subclass); the screens
  // popped, or nothing when no screen is one.
  template <class T>
  std::vector<Ptr> popToViewControllerClass(bool animated) {
    return popToFirstFromTop([](const Ptr& screen) { return dynamic_cast<T*>(screen.get()) != nullptr; },
                             animated);
  }
  // The topmost screen of class T, or null.
  template <class T>
  std::shared_ptr<T> topmostOfClass() const {
    const auto& stack = viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (auto screen = std::dynamic_pointer_cast<T>(*it)) return screen;
    return nullptr;
  }

 private:
  std::vector<Ptr> popToFirstFromTop(const std::function<bool(const Ptr&)>& match, bool animated);
};
