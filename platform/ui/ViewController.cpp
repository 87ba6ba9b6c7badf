/*
 * Runs the life of a screen: its view is loaded on first use, the appearance hooks run in pairs,
 * and child and presented screens are linked into a tree. Presenting and dismissing both begin a
 * transition on the screen going and the screen coming, change the window's views, then end both,
 * after a delay when animated. The appearance state ties these steps together: a begin in the
 * direction already taken, or an end with nothing begun, does nothing. Containers pass each begin
 * and end on to the children they choose for appearance.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {
// Runs `done` after the transition (or on the next turn when not animated).
void afterTransition(bool animated, std::function<void()> done) {
  if (!done) return;
  if (animated) MainLoop::main().postDelayed(seconds(kScreenTransitionSeconds), std::move(done));
  else MainLoop::main().post(std::move(done));
}
}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // Children may have other owners and outlive this screen, so their link up is cut first.
  for (auto& child : children_) child->parent_.reset();
  for (auto& handler : destruction_) {
    // The stored name is used because the subclass part of the object is already destroyed here.
    if (handler) handler(className_);
  }
}

std::shared_ptr<View> ViewController::view() {
  // While loadView() runs, a nested call returns whatever is set so far, possibly null, instead of
  // loading again.
  if (view_ || loading_) return view_;
  if (className_.empty()) className_ = className();
  loading_ = true;
  loadView();
  // An override of loadView() that sets no view falls back to the plain white one, so view_ is set
  // for the lines below.
  if (!view_) ViewController::loadView();
  loading_ = false;
  view_->setOwningResponder(weak_from_this());
  containerViewDidLoad();
  viewDidLoad();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  view_ = std::move(view);
  if (view_) view_->setOwningResponder(weak_from_this());
}

void ViewController::loadView() {
  auto view = std::make_shared<View>(Screen::mainScreen().bounds());
  view->setBackgroundColor(Color::whiteColor());
  setView(view);
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  if (isAppearing) {
    // Only a repeat in the same direction is dropped. A screen still Appearing can turn to
    // Disappearing; the next end then reports only the disappearance.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    // Loads the view if needed, so viewDidLoad() comes before the first viewWillAppear().
    view();
    appearance_ = Appearance::Appearing;
    lastAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    lastAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (auto& child : childrenForAppearance()) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    // Layout is finished before viewDidAppear(), so that hook sees final frames.
    if (view_) {
      viewWillLayoutSubviews();
      view_->layoutIfNeeded();
      viewDidLayoutSubviews();
    }
    viewDidAppear(lastAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(lastAnimated_);
  } else {
    // Leaves the children alone too. Presenting without animation relies on this, since its ends
    // are called at once and again from the posted block.
    return;
  }
  for (auto& child : childrenForAppearance()) child->endAppearanceTransition();
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  navigationItem()->setTitle(title);
  auto item = tabBarItem();
  // The tab item takes the title only while its own is empty; the navigation item takes every new
  // title.
  if (item->title().empty()) item->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() const {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() const {
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, nullptr);
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

ViewController* ViewController::findAncestor(const std::function<bool(const ViewController&)>& match) const {
  // Up the parents; a presented screen continues at the one presenting it.
  const ViewController* at = this;
  // The climb stops after 64 steps, so a loop in the links cannot hang it. The match is tried on
  // ancestors, not on this screen first.
  for (int depth = 0; at && depth < 64; ++depth) {
    ViewController* up = at->parentViewController();
    if (!up) up = at->presentingViewController();
    if (up && match(*up)) return up;
    at = up;
  }
  return nullptr;
}

NavigationController* ViewController::navigationController() const {
  // A presented screen is not inside its presenter's navigation stack.
  const ViewController* at = this;
  for (int depth = 0; at && depth < 64; ++depth) {
    ViewController* up = at->parentViewController();
    if (!up) return nullptr;
    if (auto* nav = dynamic_cast<NavigationController*>(up)) return nav;
    at = up;
  }
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  // This search crosses from a presented screen to its presenter, while holdingTabBarController()
  // follows parents only.
  return dynamic_cast<TabBarController*>(
      findAncestor([](const ViewController& vc) { return dynamic_cast<const TabBarController*>(&vc) != nullptr; }));
}

TabBarController* ViewController::holdingTabBarController() const {
  for (ViewController* up = parentViewController(); up; up = up->parentViewController()) {
    if (auto* tabs = dynamic_cast<TabBarController*>(up)) return tabs;
  }
  return nullptr;
}

void ViewController::setParent(ViewController* parent) {
  parent_ = parent ? std::static_pointer_cast<ViewController>(parent->shared_from_this())
                   : std::shared_ptr<ViewController>();
}

void ViewController::addChildViewController(const Ptr& child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController() == this) return;
  // Leaving the old parent first keeps the child in one children_ list at a time.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->setParent(this);
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = parentViewController();
  if (!parent) return;
  // Erasing from the parent's list may drop the last other reference; this one keeps the object
  // alive for the lines after it.
  auto self = std::static_pointer_cast<ViewController>(shared_from_this());
  auto& list = parent->children_;
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

void ViewController::presentViewController(const Ptr& screen, bool animated, std::function<void()> completion) {
  // One presentation at a time; the screen presented goes over the top one.
  if (!screen || presented_ || screen.get() == this) return;
  Window* window = view()->window();
  // A screen whose view is not in a window yet presents in the key window.
  if (!window) window = Application::sharedApplication().keyWindow();
  if (!window) return;
  auto self = std::static_pointer_cast<ViewController>(shared_from_this());
  // Looked up before presented_ is set, while the new screen is not yet on top of this one.
  auto covered = ScreenController::topScreen(self);
  presented_ = screen;
  screen->presenting_ = self;
  auto shown = screen->view();
  covered->beginAppearanceTransition(false, animated);
  screen->beginAppearanceTransition(true, animated);
  shown->setFrame(window->bounds());
  shown->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  window->addSubview(shown);
  ScreenController::notifyScreensChanged();
  // Weak handles let either screen go away during the delay; its end is then skipped.
  std::weak_ptr<ScreenController> weakCovered = covered;
  std::weak_ptr<ViewController> weakScreen = screen;
  afterTransition(animated, [weakCovered, weakScreen, completion = std::move(completion)] {
    if (auto c = weakCovered.lock()) c->endAppearanceTransition();
    if (auto s = weakScreen.lock()) s->endAppearanceTransition();
    if (completion) completion();
  });
  if (!animated) {
    // The events end before the call returns; only the completion waits.
    covered->endAppearanceTransition();
    screen->endAppearanceTransition();
  }
}

ViewController* ViewController::presentingViewController() const {
  // Climbs the parents so that a child inside a presented container finds the presenter as well.
  for (const ViewController* at = this; at; at = at->parentViewController()) {
    if (auto presenter = at->presenting_.lock()) return presenter.get();
  }
  return nullptr;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  // With A presenting B and B presenting C, a call on C is handed to B and removes C, a call on B
  // also removes C, and a call on A removes both B and C.
  if (!presented_) {
    if (ViewController* presenter = presentingViewController()) {
      presenter->dismissViewControllerAnimated(animated, std::move(completion));
    }
    return;
  }
  auto screen = presented_;
  auto self = std::static_pointer_cast<ViewController>(shared_from_this());
  // A screen presented above the one leaving goes with it.
  auto leaving = ScreenController::topScreen(screen);
  leaving->beginAppearanceTransition(false, animated);
  if (leaving != screen) screen->beginAppearanceTransition(false, animated);
  // Must come before the next lookup, which would otherwise still have the leaving screen on top
  // of this one.
  presented_.reset();
  auto uncovered = ScreenController::topScreen(self);
  uncovered->beginAppearanceTransition(true, animated);
  // The captured handles keep the leaving screens alive until their last hooks, as presented_ no
  // longer holds them.
  auto finish = [screen, leaving, uncovered] {
    // The links above the dismissed screen are still in place, so this takes every view stacked on
    // it out of the window.
    for (auto* vc = screen.get(); vc; vc = vc->presented_.get()) {
      if (vc->view_) vc->view_->removeFromSuperview();
    }
    leaving->endAppearanceTransition();
    screen->endAppearanceTransition();
    // Cleared after the disappearance hooks, which can therefore still find the presenter.
    screen->presenting_.reset();
    uncovered->endAppearanceTransition();
  };
  if (animated) {
    MainLoop::main().postDelayed(seconds(kScreenTransitionSeconds), [finish, completion = std::move(completion)] {
      finish();
      ScreenController::notifyScreensChanged();
      if (completion) completion();
    });
  } else {
    finish();
    ScreenController::notifyScreensChanged();
    // The hooks have already run inside the call; just the completion waits for the next turn.
    afterTransition(false, std::move(completion));
  }
}

std::vector<std::shared_ptr<ScreenController>> ViewController::screensOnTop() const {
  if (presented_) return {presented_};
  return {};
}

void ViewController::addDestructionHandler(std::function<void(const std::string&)> handler) {
  // Stored now, while the object is whole, for the destructor to pass to the handlers.
  if (className_.empty()) className_ = className();
  destruction_.push_back(std::move(handler));
}

void ViewController::simulateMemoryWarning() {
  std::vector<std::shared_ptr<ViewController>> screens;
  std::function<void(const std::shared_ptr<ScreenController>&)> collect =
      [&](const std::shared_ptr<ScreenController>& s) {
        auto vc = std::dynamic_pointer_cast<ViewController>(s);
        // Skips a window without a root screen, and a screen already collected, which also ends
        // any loop.
        if (!vc || std::find(screens.begin(), screens.end(), vc) != screens.end()) return;
        screens.push_back(vc);
        for (auto& child : vc->children_) collect(child);
        if (vc->presented_) collect(vc->presented_);
      };
  for (Window* window : Application::sharedApplication().windows()) collect(window->rootViewController());
  // Hooks run after the walk is complete, so one that changes children or presentations cannot
  // disturb it; the list keeps each screen alive meanwhile.
  for (auto& vc : screens) {
    if (vc->isViewLoaded()) vc->didReceiveMemoryWarning();
  }
}

}  // namespace plat::ui
