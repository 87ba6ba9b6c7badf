// ViewController: a screen. It makes its view on first access (loadView,
// then viewDidLoad), hears will/did appear and disappear with the animated
// flag as containers and presentations show and hide it, carries a title,
// a navigation item and a tab item, knows the navigation and tab-bar
// controllers above it, presents and dismisses other screens over itself
// (completions run after the transition time on the main loop's clock),
// holds child screens, and tells observers when it goes away. Held by
// std::shared_ptr; a parent owns its children, a presenting screen the one
// it presents, each knowing the other through a weak pointer. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScreenController.h"

namespace plat::ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

// Seconds a push, pop, presentation, dismissal or tab zoom takes.
inline constexpr double kScreenTransitionSeconds = 0.35;

class ViewController : public ScreenController {
 public:
  using Ptr = std::shared_ptr<ViewController>;

  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // ---- The view ----
  // Loaded on first use: loadView() and then viewDidLoad().
  std::shared_ptr<View> view();
  std::shared_ptr<View> screenView() override { return view(); }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Sets the view (before loading, it replaces loadView()'s).
  void setView(std::shared_ptr<View> view);
  // Makes the view: the base a plain view of the main screen's bounds,
  // white. Subclasses set theirs with setView().
  virtual void loadView();
  virtual void viewDidLoad() {}

  // ---- Appearance ----
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // The system is short of memory.
  virtual void didReceiveMemoryWarning() {}
  // Runs the appearance events of this screen (and of the children it
  // does not manage itself): once per change, will before did.
  void beginAppearanceTransition(bool isAppearing, bool animated) override;
  void endAppearanceTransition() override;
  // Between did-appear and will-disappear.
  bool isVisible() const { return appearance_ == Appearance::Appeared; }
  // Coming on the screen or on it (containers pass appearance on then).
  bool isAppearingOrVisible() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
  }
  // Between will-appear and did-appear, or will-disappear and
  // did-disappear: coming or going.
  bool isInAppearanceTransition() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Disappearing;
  }

  // ---- Title and bar items ----
  const std::string& title() const { return title_; }
  // Also the navigation item's title, and the tab item's when it has none.
  virtual void setTitle(const std::string& title);
  std::shared_ptr<NavigationItem> navigationItem() const;
  // Made on first use with the title; a navigation controller without one
  // of its own answers its root screen's.
  virtual std::shared_ptr<TabBarItem> tabBarItem() const;
  bool hasOwnTabBarItem() const { return tabBarItem_ != nullptr; }
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
  bool extendedLayoutIncludesOpaqueBars() const { return extendedOpaque_; }
  void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedOpaque_ = on; }

  // ---- Containers ----
  ViewController* parentViewController() const { return parent_.lock().get(); }
  // The nearest navigation / tab-bar controller up the parents (and the
  // presenting screens for a presented one's children).
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;
  const std::vector<Ptr>& childViewControllers() const { return children_; }
  void addChildViewController(const Ptr& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

  // ---- Presentation ----
  // Puts `screen` over this one, filling the window; the completion runs
  // once the transition is over (at once when not animated: on the next
  // turn of the main loop).
  void presentViewController(const Ptr& screen, bool animated, std::function<void()> completion = {});
  // Takes down the screen this one presents (or, for a presented screen or
  // one inside it, the presented one); the completion runs after the
  // transition.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  Ptr presentedViewController() const { return presented_; }
  // The screen presenting this one or, for a screen inside a presented one
  // (a navigation controller's), the screen presenting the nearest such
  // ancestor; null when none is presented.
  ViewController* presentingViewController() const;

  std::vector<std::shared_ptr<ScreenController>> screensOnTop() const override;

  // ---- Going away ----
  // Called from the destructor with the screen's class name, in the order
  // added (a screen's destruction notice).
  void addDestructionHandler(std::function<void(const std::string& className)> handler);

  // Tells every loaded screen shown in the application's windows of a
  // memory warning.
  static void simulateMemoryWarning();

 protected:
  // The children that come and go with this screen's appearance: all of
  // them, or for a container only the one it shows.
  virtual std::vector<Ptr> childrenForAppearance() const { return children_; }
  // The screen after the view loaded: containers build their content.
  virtual void containerViewDidLoad() {}
  ViewController* findAncestor(const std::function<bool(const ViewController&)>& match) const;
  // The tab-bar controller that holds this screen among its parents only:
  // null for a screen on a presented stack, whose bars are its own.
  TabBarController* holdingTabBarController() const;

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  void setParent(ViewController* parent);

  std::shared_ptr<View> view_;
  bool loading_ = false;
  std::string title_;
  std::string className_;
  mutable std::shared_ptr<NavigationItem> navigationItem_;
  mutable std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBar_ = false;
  bool extendedOpaque_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool lastAnimated_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<Ptr> children_;
  Ptr presented_;
  std::weak_ptr<ViewController> presenting_;
  std::vector<std::function<void(const std::string&)>> destruction_;
};

}  // namespace plat::ui
