// NavigationController: a stack of screens under a navigation bar. Pushing
// puts a screen on top (the one below hears will-disappear and, once the
// transition is over, did-disappear; the new one will-appear and
// did-appear); popping reverses it. The bar shows the top screen's
// navigation item and a back button that pops. A screen on the stack that
// hides the bottom bar when pushed hides the tab bar of the tab-bar
// controller around. Create with make<NavigationController>() and
// setViewControllers(), or withRootViewController(). Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {

class ContainerView;
class NavigationBar;

class NavigationController : public ViewController {
 public:
  NavigationController();
  ~NavigationController() override;

  static std::shared_ptr<NavigationController> withRootViewController(const Ptr& root);

  const std::vector<Ptr>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<Ptr> screens, bool animated = false);
  Ptr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  Ptr visibleViewController() const;

  // A screen already on the stack is not pushed again.
  virtual void pushViewController(const Ptr& screen, bool animated);
  // The root stays; null when only the root is left.
  virtual Ptr popViewControllerAnimated(bool animated);
  std::vector<Ptr> popToRootViewControllerAnimated(bool animated);
  // Pops down to `screen`; nothing when it is not on the stack.
  std::vector<Ptr> popToViewController(const Ptr& screen, bool animated);

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  // Whether a screen on the stack asks for the bottom bar to hide.
  bool hidesBottomBar() const;

  std::shared_ptr<TabBarItem> tabBarItem() const override;
  void loadView() override;
  std::vector<std::shared_ptr<ScreenController>> screensOnTop() const override;

 protected:
  std::vector<Ptr> childrenForAppearance() const override;

 private:
  // Replaces the stack, moving the views and running the events from
  // `from` (the top before) to the new top.
  void changeStack(std::vector<Ptr> stack, bool animated, bool popping);
  void layout();
  Rect contentFrame() const;

  std::vector<Ptr> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
  uint64_t transition_ = 0;
};

}  // namespace plat::ui
