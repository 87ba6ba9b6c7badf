/*
 * Delivers each touch along a route fixed when it begins: the view it hit and the gesture
 * recognizers on that view and its ancestors. For each phase sendTouch() feeds the recognizers
 * first and the view second, so that a recognizer can take the touch away from the view, and it
 * drops the route when the touch ends or is cancelled. The window also swaps root screens with
 * their appearance events in order, and enters itself in the application's list for as long as it
 * lives.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

// Shared pointers keep the view and recognizers alive until the touch is over, even if they leave
// the tree meanwhile.
struct Window::TouchRoute {
  std::shared_ptr<Touch> touch;
  std::shared_ptr<View> view;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  bool cancelledInView = false;
};

Window::Window(const Rect& frame) : View(frame) {
  Application::sharedApplication().addWindow(this);
}

Window::~Window() { Application::sharedApplication().removeWindow(this); }

void Window::setRootViewController(std::shared_ptr<ScreenController> root) {
  if (root_ == root) return;
  // The local copy keeps the old screen alive through its events. Its view leaves between will and
  // did disappear, and only if it is still in this window.
  if (auto old = root_) {
    old->beginAppearanceTransition(false, false);
    if (auto view = old->screenView(); view && view->superview() == this) view->removeFromSuperview();
    old->endAppearanceTransition();
  }
  root_ = std::move(root);
  if (auto screen = root_) {
    // Asking for the view first gets it loaded before the screen hears that it will appear.
    if (auto view = screen->screenView()) {
      screen->beginAppearanceTransition(true, false);
      view->setOwningResponder(screen);
      view->setFrame(bounds());
      view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
      // Index 0 puts the root's view beneath any subviews the window already has.
      insertSubviewAtIndex(view, 0);
      screen->endAppearanceTransition();
    }
  }
  ScreenController::notifyScreensChanged();
}

void Window::makeKeyWindow() { Application::sharedApplication().setKeyWindow(this); }

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
  layoutTree();
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

Responder* Window::nextResponder() const { return &Application::sharedApplication(); }

void Window::layoutTree() { layoutIfNeeded(); }

namespace {
// Counts the hit view but not the owner: for a label in a button in a panel, the panel's tap finds
// the button between, while the button's own tap finds nothing.
bool controlBetween(View* hit, View* owner) {
  for (View* v = hit; v && v != owner; v = v->superview()) {
    if (dynamic_cast<Control*>(v)) return true;
  }
  return false;
}
}  // namespace

void Window::beginRoute(const std::shared_ptr<Touch>& touch) {
  // Pending layout runs first so that the hit test sees current frames.
  layoutTree();
  auto route = std::make_shared<TouchRoute>();
  route->touch = touch;
  View* hit = hitTest(touch->windowLocation());
  if (hit) route->view = hit->shared();
  touch->setView(route->view);
  touch->setWindow(this);
  // Recognizers are gathered from the hit view outwards, which is also the order they are fed in.
  // One disabled now stays out for the whole touch.
  for (View* v = hit; v; v = v->superview()) {
    for (const auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      // A control keeps its own tap ahead of taps on the views around it.
      if (v != hit && controlBetween(hit, v) && dynamic_cast<TapGestureRecognizer*>(g.get())) continue;
      if (auto* d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *touch)) continue;
      route->recognizers.push_back(g);
    }
  }
  routes_.push_back(route);
}

void Window::sendTouch(const std::shared_ptr<Touch>& touch) {
  if (touch->phase() == TouchPhase::Began) beginRoute(touch);
  auto it = std::find_if(routes_.begin(), routes_.end(),
                         [&](const auto& r) { return r->touch == touch; });
  // A touch that never began in this window has no route and is ignored.
  if (it == routes_.end()) return;
  // Handlers may send other touches and change routes_, so the route is held by its own pointer
  // and looked up again before it is erased.
  std::shared_ptr<TouchRoute> route = *it;
  Event event;
  event.allTouches = {touch};
  event.timestamp = touch->timestamp();
  const std::vector<std::shared_ptr<Touch>> touches{touch};
  const TouchPhase phase = touch->phase();

  for (const auto& g : route->recognizers) {
    switch (phase) {
      case TouchPhase::Began: g->handleTouchesBegan(touches, event); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: g->handleTouchesMoved(touches, event); break;
      case TouchPhase::Ended: g->handleTouchesEnded(touches, event); break;
      case TouchPhase::Cancelled: g->handleTouchesCancelled(touches, event); break;
    }
  }
  bool taken = false;
  for (const auto& g : route->recognizers) {
    if (g->hasRecognized() && g->cancelsTouchesInView()) taken = true;
  }

  if (View* view = route->view.get(); view && !route->cancelledInView) {
    // The view hears the beginning even if a recognizer already has the touch. With a tap
    // recognized on Ended, it gets touchesCancelled instead of touchesEnded, and then nothing more
    // of this touch.
    if (taken && phase != TouchPhase::Began) {
      route->cancelledInView = true;
      view->touchesCancelled(touches, event);
    } else {
      switch (phase) {
        case TouchPhase::Began: view->touchesBegan(touches, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(touches, event); break;
        case TouchPhase::Ended: view->touchesEnded(touches, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(touches, event); break;
      }
    }
  }

  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    routes_.erase(std::find(routes_.begin(), routes_.end(), route));
    for (const auto& g : route->recognizers) {
      // Reset comes last because hasRecognized() is read above; a recognizer that is not finished
      // keeps its state for later touches.
      if (g->isFinished()) g->reset();
    }
  }
}

}  // namespace plat::ui
