/*
 * Plays finger input into one window by updating a touch and sending it, then running the main
 * loop until idle. Longer gestures are built from down, move and up, and the same touch object
 * must be passed through all of them.
 */
#include "platform/ui/TouchInjector.h"

#include "platform/MainLoop.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace plat::ui {

double TouchInjector::now() { return toSeconds(Clock::current().monotonicNow()); }

void TouchInjector::send(const std::shared_ptr<Touch>& touch) {
  // Handling the touch may release the window, so a reference is held until the loop is idle.
  auto keep = window_.shared();
  window_.sendTouch(touch);
  // Work the touch posted (layout passes, deferred actions) runs before
  // the next finger movement.
  MainLoop::main().runUntilIdle();
}

std::shared_ptr<Touch> TouchInjector::down(Point p, int tapCount) {
  auto touch = std::make_shared<Touch>();
  touch->setTapCount(tapCount);
  touch->update(TouchPhase::Began, p, now());
  send(touch);
  return touch;
}

void TouchInjector::move(const std::shared_ptr<Touch>& touch, Point p) {
  touch->update(TouchPhase::Moved, p, now());
  send(touch);
}

void TouchInjector::up(const std::shared_ptr<Touch>& touch) {
  // A finger lifts where it last was, so up() takes no point.
  touch->update(TouchPhase::Ended, touch->windowLocation(), now());
  send(touch);
}

void TouchInjector::cancel(const std::shared_ptr<Touch>& touch) {
  touch->update(TouchPhase::Cancelled, touch->windowLocation(), now());
  send(touch);
}

void TouchInjector::tap(Point p, int taps) {
  for (int i = 1; i <= taps; ++i) up(down(p, i));
}

Point TouchInjector::centerInWindow(const View& view) {
  const Rect b = view.bounds();
  return view.convertPointToView(b.center(), nullptr);
}

View* TouchInjector::viewAt(Point p) {
  // Pending layout runs first so the hit-test sees current frames.
  window_.layoutTree();
  return window_.hitTest(p);
}

bool TouchInjector::tapView(View& view, int taps) {
  if (view.window() != &window_) return false;
  const Point p = centerInWindow(view);
  View* hit = viewAt(p);
  if (!hit || !hit->isDescendantOfView(&view)) return false;
  tap(p, taps);
  return true;
}

void TouchInjector::longPress(Point p, double seconds) {
  auto touch = down(p);
  MainLoop::main().runFor(plat::seconds(seconds));
  up(touch);
}

void TouchInjector::drag(Point from, Point to, double seconds, int steps) {
  // At least one step is needed, as the count divides both time and distance.
  if (steps < 1) steps = 1;
  auto touch = down(from);
  for (int i = 1; i <= steps; ++i) {
    MainLoop::main().runFor(plat::seconds(seconds / steps));
    // The last fraction is exactly 1, so the drag ends on the target. A swipe of 0.1 s in 4 steps
    // moves every 25 ms, to 0.25, 0.5, 0.75 and 1 of the way.
    const double f = static_cast<double>(i) / steps;
    move(touch, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  up(touch);
}

}  // namespace plat::ui
