// TabBarController: screens side by side, one shown at a time above a tab
// bar of their tab items. Selecting a tab (a tap on its button, or in
// code) takes the old screen's view away and puts the new one's in, with
// the appearance events, and tells the delegate. The bar hides while the
// selected navigation stack holds a screen that hides the bottom bar.
// Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace plat::ui {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  ~TabBarController() override;

  const std::vector<Ptr>& viewControllers() const { return tabs_; }
  void setViewControllers(std::vector<Ptr> screens, bool animated = false);
  // npos before any screen is set.
  size_t selectedIndex() const { return selected_; }
  // An index without a screen changes nothing.
  void setSelectedIndex(size_t index);
  Ptr selectedViewController() const;
  void setSelectedViewController(const Ptr& screen);
  std::shared_ptr<TabBar> tabBar();
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

  // Shows or hides the bar for the selected stack (called by navigation
  // controllers after their stack changed).
  void updateTabBarVisibility();

  void loadView() override;
  std::vector<std::shared_ptr<ScreenController>> screensOnTop() const override;

 protected:
  std::vector<Ptr> childrenForAppearance() const override;

 private:
  void layout();
  void select(size_t index, bool byUser);

  std::vector<Ptr> tabs_;
  size_t selected_ = static_cast<size_t>(-1);
  std::shared_ptr<TabBar> bar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace plat::ui
