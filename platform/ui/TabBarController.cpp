/*
 * Keeps a list of child screens and shows one of them under a tab bar. Taps on the bar and calls
 * from code both end in select, which moves the selection, swaps the views and pairs the
 * appearance calls of the old and new page. The bar's items are built in the order of the pages,
 * so an index means the same in both. The controller must be held by a shared_ptr before the bar
 * is made or a page is selected.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

namespace plat::ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() {
  // The view's layout callback holds a plain pointer to this controller and the view may outlive
  // it, so the callback is dropped here. The cast relies on the view being the ContainerView that
  // loadView sets.
  if (isViewLoaded()) static_cast<ContainerView*>(view().get())->dropLayout();
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
  if (!bar_) {
    const Rect s = Screen::mainScreen().bounds();
    bar_ = std::make_shared<TabBar>(Rect{{0, s.height() - kTabBarHeight}, {s.width(), kTabBarHeight}});
    // A weak pointer, because the controller owns the bar and the bar owns this handler; a strong
    // one would keep both alive forever.
    std::weak_ptr<Responder> weak = weak_from_this();
    bar_->setSelectionHandler([weak](size_t index) {
      if (auto self = weak.lock()) static_cast<TabBarController*>(self.get())->select(index, true);
    });
  }
  return bar_;
}

void TabBarController::loadView() {
  TabBarController* self = this;
  auto view = std::make_shared<ContainerView>(Screen::mainScreen().bounds(), [self] { self->layout(); });
  view->setBackgroundColor(Color::whiteColor());
  setView(view);
  view->addSubview(tabBar());
  // Index 0 puts the page behind the bar, which was added just before.
  if (auto vc = selectedViewController()) view->insertSubviewAtIndex(vc->view(), 0);
  layout();
}

void TabBarController::layout() {
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  const double h = bar_->frame().height() > 0 ? bar_->frame().height() : kTabBarHeight;
  bar_->setFrame({{0, b.height() - h}, {b.width(), h}});
  if (auto vc = selectedViewController(); vc && vc->isViewLoaded()) {
    Rect content = b;
    // Only an opaque, visible bar takes room from the page: in a view 480 high with a bar of 49
    // the page gets 431, under a translucent or hidden bar the full 480.
    if (!bar_->isTranslucent() && !bar_->isHidden()) content.size.height -= h;
    vc->view()->setFrame(content);
  }
}

void TabBarController::setViewControllers(std::vector<Ptr> screens, bool animated) {
  (void)animated;
  auto before = selectedViewController();
  // Pages missing from the new list are detached here; the one on show is first told that it
  // disappears. Pages that stay are left alone.
  for (auto& vc : tabs_) {
    if (std::find(screens.begin(), screens.end(), vc) == screens.end()) {
      if (vc == before && isAppearingOrVisible()) {
        vc->beginAppearanceTransition(false, false);
        vc->endAppearanceTransition();
      }
      if (vc->isViewLoaded() && isViewLoaded() && vc->view()->superview() == view().get()) {
        vc->view()->removeFromSuperview();
      }
      vc->removeFromParentViewController();
    }
  }
  tabs_.clear();
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& vc : screens) {
    // Skips nulls and repeats, so a page has one tab at most.
    if (!vc || std::find(tabs_.begin(), tabs_.end(), vc) != tabs_.end()) continue;
    tabs_.push_back(vc);
    addChildViewController(vc);
    items.push_back(vc->tabBarItem());
  }
  tabBar()->setItems(items);
  size_t index = 0;
  if (before) {
    auto at = std::find(tabs_.begin(), tabs_.end(), before);
    if (at != tabs_.end()) index = static_cast<size_t>(at - tabs_.begin());
  }
  // Clears the selection so that select finds no previous page and does the full switch, even when
  // the same page stays selected. With no pages the value remains, and selectedViewController
  // gives null.
  selected_ = static_cast<size_t>(-1);
  if (!tabs_.empty()) select(index, false);
  else ScreenController::notifyScreensChanged();
}

TabBarController::Ptr TabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(size_t index) { select(index, false); }

void TabBarController::setSelectedViewController(const Ptr& screen) {
  auto at = std::find(tabs_.begin(), tabs_.end(), screen);
  if (at != tabs_.end()) select(static_cast<size_t>(at - tabs_.begin()), false);
}

// An index out of range is ignored. The delegate is asked and told only about taps, not about
// selections made in code. A tap on the tab already selected skips the switch, but the delegate
// still hears of it.
void TabBarController::select(size_t index, bool byUser) {
  if (index >= tabs_.size()) return;
  auto to = tabs_[index];
  // Holds the controller through the delegate and appearance calls, which may release it.
  auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
  if (byUser) {
    if (auto d = delegate_.lock(); d && !d->tabBarControllerShouldSelectViewController(*this, *to)) return;
  }
  auto from = selectedViewController();
  selected_ = index;
  tabBar()->setSelectedItem(to->tabBarItem());
  if (from != to) {
    const bool shown = isAppearingOrVisible();
    // Both pages begin their transitions around the swap of views and end them only after layout,
    // so the new page has its final frame when its appearance ends.
    if (shown && from) from->beginAppearanceTransition(false, false);
    if (isViewLoaded()) {
      if (from && from->isViewLoaded() && from->view()->superview() == view().get()) from->view()->removeFromSuperview();
      // The page goes in below the bar, which stays on top and keeps receiving taps.
      view()->insertSubviewBelowSubview(to->view(), bar_.get());
    }
    if (shown) to->beginAppearanceTransition(true, false);
    updateTabBarVisibility();
    layout();
    if (shown && from) from->endAppearanceTransition();
    if (shown) to->endAppearanceTransition();
    ScreenController::notifyScreensChanged();
  }
  if (byUser) {
    if (auto d = delegate_.lock()) d->tabBarControllerDidSelectViewController(*this, *to);
  }
}

void TabBarController::updateTabBarVisibility() {
  auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
  // A page that is not a navigation controller always shows the bar. The flag is set before
  // layout, which reads it to size the page.
  tabBar()->setHidden(nav && nav->hidesBottomBar());
  layout();
}

// Gives out the selected page alone, so the pages behind other tabs are left out; empty when there
// are no tabs.
std::vector<ViewController::Ptr> TabBarController::childrenForAppearance() const {
  if (auto vc = selectedViewController()) return {vc};
  return {};
}

// Lists the selected page first and then the screen presented over it, if there is one.
std::vector<std::shared_ptr<ScreenController>> TabBarController::screensOnTop() const {
  std::vector<std::shared_ptr<ScreenController>> on;
  if (auto vc = selectedViewController()) on.push_back(vc);
  if (presentedViewController()) on.push_back(presentedViewController());
  return on;
}

}  // namespace plat::ui
