#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/MainLoop.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace plat::ui {

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() {
  if (isViewLoaded()) static_cast<ContainerView*>(view().get())->dropLayout();
}

std::shared_ptr<NavigationController> NavigationController::withRootViewController(const Ptr& root) {
  auto nav = std::make_shared<NavigationController>();
  if (root) nav->setViewControllers({root});
  return nav;
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() const {
  if (!hasOwnTabBarItem() && !stack_.empty()) return stack_.front()->tabBarItem();
  return ViewController::tabBarItem();
}

void NavigationController::loadView() {
  NavigationController* self = this;
  auto view = std::make_shared<ContainerView>(Screen::mainScreen().bounds(), [self] { self->layout(); });
  view->setBackgroundColor(Color::whiteColor());
  setView(view);
  navigationBar();
  view->addSubview(bar_);
  if (auto top = topViewController()) view->insertSubviewAtIndex(top->view(), 0);
  layout();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<NavigationBar>(
        Rect{{0, kStatusBarHeight}, {Screen::mainScreen().bounds().width(), kNavigationBarHeight}});
    std::weak_ptr<Responder> weak = weak_from_this();
    bar_->setBackAction([weak] {
      if (auto self = weak.lock()) static_cast<NavigationController*>(self.get())->popViewControllerAnimated(true);
    });
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(items);
  }
  return bar_;
}

Rect NavigationController::contentFrame() const {
  Rect b = const_cast<NavigationController*>(this)->view()->bounds();
  auto top = topViewController();
  const bool under = barHidden_ || !bar_ || bar_->isTranslucent() || (top && top->extendedLayoutIncludesOpaqueBars());
  if (!under) {
    const double barBottom = bar_->frame().maxY();
    b.origin.y += barBottom;
    b.size.height -= barBottom;
  }
  return b;
}

void NavigationController::layout() {
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  bar_->setFrame({{0, kStatusBarHeight}, {b.width(), bar_->frame().height() > 0 ? bar_->frame().height() : kNavigationBarHeight}});
  bar_->setHidden(barHidden_);
  if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
}

NavigationController::Ptr NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

bool NavigationController::hidesBottomBar() const {
  // The root alone never hides it: the flag counts once something is pushed.
  return stack_.size() > 1 &&
         std::any_of(stack_.begin(), stack_.end(), [](const Ptr& vc) { return vc->hidesBottomBarWhenPushed(); });
}

void NavigationController::changeStack(std::vector<Ptr> stack, bool animated, bool popping) {
  auto from = topViewController();
  std::vector<Ptr> old = stack_;
  stack_ = std::move(stack);
  for (auto& vc : stack_) {
    if (vc->parentViewController() != this) addChildViewController(vc);
  }
  for (auto& vc : old) {
    if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) vc->willMoveToParentViewController(nullptr);
  }
  auto to = topViewController();
  if (bar_) {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    bar_->setItems(items, animated);
  }
  const bool shown = isAppearingOrVisible();
  if (isViewLoaded() && from != to) {
    if (to) {
      auto toView = to->view();
      if (from && from->isViewLoaded() && from->view()->superview() == view().get()) {
        if (popping) view()->insertSubviewBelowSubview(toView, from->view().get());
        else view()->insertSubviewAboveSubview(toView, from->view().get());
      } else {
        view()->insertSubviewAtIndex(toView, 0);
      }
      toView->setFrame(contentFrame());
    }
    if (shown) {
      if (from) from->beginAppearanceTransition(false, animated);
      if (to) to->beginAppearanceTransition(true, animated);
    }
    const uint64_t transition = ++transition_;
    std::weak_ptr<ViewController> weakFrom = from, weakTo = to;
    std::weak_ptr<Responder> weakSelf = weak_from_this();
    auto finish = [weakSelf, weakFrom, weakTo, transition, old] {
      auto selfPtr = weakSelf.lock();
      if (!selfPtr) return;
      auto* self = static_cast<NavigationController*>(selfPtr.get());
      auto f = weakFrom.lock();
      auto t = weakTo.lock();
      if (f && f != self->topViewController() && f->isViewLoaded() && f->view()->superview() == self->view().get() &&
          transition == self->transition_) {
        f->view()->removeFromSuperview();
      }
      if (f) f->endAppearanceTransition();
      if (t) t->endAppearanceTransition();
      for (auto& vc : old) {
        if (std::find(self->stack_.begin(), self->stack_.end(), vc) == self->stack_.end() &&
            vc->parentViewController() == self) {
          if (vc->isViewLoaded() && vc->view()->superview() == self->view().get() && vc != self->topViewController()) {
            vc->view()->removeFromSuperview();
          }
          vc->removeFromParentViewController();
        }
      }
    };
    if (animated) MainLoop::main().postDelayed(seconds(kScreenTransitionSeconds), finish);
    else finish();
  } else {
    for (auto& vc : old) {
      if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end() && vc->parentViewController() == this) {
        vc->removeFromParentViewController();
      }
    }
  }
  // Only the tab bar this stack stands in: a presented stack's pushes and
  // pops leave the bars under it as they are.
  if (auto* tabs = holdingTabBarController()) tabs->updateTabBarVisibility();
  ScreenController::notifyScreensChanged();
}

void NavigationController::setViewControllers(std::vector<Ptr> screens, bool animated) {
  std::vector<Ptr> stack;
  for (auto& vc : screens) {
    if (vc && std::find(stack.begin(), stack.end(), vc) == stack.end()) stack.push_back(vc);
  }
  changeStack(std::move(stack), animated, false);
}

void NavigationController::pushViewController(const Ptr& screen, bool animated) {
  if (!screen || std::find(stack_.begin(), stack_.end(), screen) != stack_.end()) return;
  auto stack = stack_;
  stack.push_back(screen);
  changeStack(std::move(stack), animated, false);
}

NavigationController::Ptr NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto top = stack_.back();
  auto stack = stack_;
  stack.pop_back();
  changeStack(std::move(stack), animated, true);
  return top;
}

std::vector<NavigationController::Ptr> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<NavigationController::Ptr> NavigationController::popToViewController(const Ptr& screen, bool animated) {
  auto at = std::find(stack_.begin(), stack_.end(), screen);
  if (at == stack_.end() || at + 1 == stack_.end()) return {};
  std::vector<Ptr> popped(at + 1, stack_.end());
  std::vector<Ptr> stack(stack_.begin(), at + 1);
  changeStack(std::move(stack), animated, true);
  return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (isViewLoaded()) {
    layout();
  }
}

std::vector<ViewController::Ptr> NavigationController::childrenForAppearance() const {
  if (auto top = topViewController()) return {top};
  return {};
}

std::vector<std::shared_ptr<ScreenController>> NavigationController::screensOnTop() const {
  std::vector<std::shared_ptr<ScreenController>> on;
  if (auto top = topViewController()) on.push_back(top);
  if (presentedViewController()) on.push_back(presentedViewController());
  return on;
}

}  // namespace plat::ui
