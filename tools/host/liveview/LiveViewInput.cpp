/*
 * Replays viewers' events on a window as touches, scrolling and typing. A press stores a touch
 * under the viewer's id, later moves and the release look it up there, and a cancel, a new press
 * or the viewer's leaving takes it out. Wheel turns climb from the view under the pointer to a
 * scroll view that can still move, while text and deletion go to the keyboard or the first
 * responder and need no window.
 */
#include "tools/host/liveview/LiveViewInput.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Keyboard.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace host {

namespace {
namespace liveviewinput {
// How far a scroll view can move along each axis.
bool canMove(const plat::ui::ScrollView& view, bool horizontal) {
  const plat::ui::Point lo = view.minimumContentOffset();
  const plat::ui::Point hi = view.maximumContentOffset();
  return horizontal ? hi.x > lo.x : hi.y > lo.y;
}
}  // namespace liveviewinput
}  // namespace

LiveViewInput::LiveViewInput(WindowSource window) : window_(std::move(window)) {}

LiveViewInput::~LiveViewInput() = default;

// In a window 400 points wide starting at 0, x = 500 becomes 399.99 and x = -5 becomes 0. The
// std::max keeps the upper limit from falling below the lower one in an empty window, where
// std::clamp would be undefined.
plat::ui::Point LiveViewInput::inWindow(const plat::ui::Window& window, plat::ui::Point p) const {
  const plat::ui::Rect b = window.bounds();
  // The last point inside, so that a hit-test at the edge still lands.
  const double right = std::max(b.minX(), b.maxX() - 0.01);
  const double bottom = std::max(b.minY(), b.maxY() - 0.01);
  return {std::clamp(p.x, b.minX(), right), std::clamp(p.y, b.minY(), bottom)};
}

bool LiveViewInput::apply(uint64_t viewer, const LiveViewEvent& event) {
  using Kind = LiveViewEvent::Kind;
  plat::ui::Window* window = window_ ? window_() : nullptr;
  switch (event.kind) {
    case Kind::Down: {
      if (!window) return false;
      // A finger still down from this viewer (its release was lost) is
      // lifted first.
      viewerLeft(viewer);
      if (before_) before_();
      Finger finger;
      // Kept as a weak reference, so a press does not hold a closed window alive.
      finger.window = window->shared();
      finger.touch = plat::ui::TouchInjector(*window).down(inWindow(*window, event.at));
      fingers_[viewer] = std::move(finger);
      return true;
    }
    case Kind::Move:
    case Kind::Up: {
      auto it = fingers_.find(viewer);
      if (it == fingers_.end()) return false;
      // The finger stays with the window it went down in, even if the source now gives another.
      // The strong reference lasts through the injection, during which the touch's handling might
      // let go of the window.
      auto held = it->second.window.lock();
      auto* down = dynamic_cast<plat::ui::Window*>(held.get());
      if (!down) {
        fingers_.erase(it);
        return false;
      }
      plat::ui::TouchInjector injector(*down);
      if (event.kind == Kind::Move) {
        injector.move(it->second.touch, inWindow(*down, event.at));
        return true;
      }
      // The release where the mouse let go.
      auto touch = it->second.touch;
      // The touch is copied out first because erasing invalidates the iterator. The entry is gone
      // before the release is delivered, so the finger no longer counts as down while the release
      // is handled.
      fingers_.erase(it);
      const plat::ui::Point at = inWindow(*down, event.at);
      // A release at the touch's present place sends no extra move.
      if (!(touch->windowLocation() == at)) injector.move(touch, at);
      injector.up(touch);
      return true;
    }
    case Kind::Cancel: {
      // Asked before viewerLeft, which erases the entry.
      const bool had = fingers_.count(viewer) > 0;
      viewerLeft(viewer);
      return had;
    }
    case Kind::Wheel:
      return window && scroll(*window, inWindow(*window, event.at), event.delta);
    case Kind::Text:
    case Kind::Return: {
      if (before_) before_();
      return plat::ui::Keyboard::shared().type(event.kind == Kind::Text ? event.text : std::string("\n"));
    }
    case Kind::Backspace: {
      plat::ui::Responder* responder = plat::ui::Responder::currentFirstResponder();
      if (auto* field = dynamic_cast<plat::ui::TextField*>(responder)) {
        if (before_) before_();
        field->deleteBackward();
        return true;
      }
      if (auto* view = dynamic_cast<plat::ui::TextView*>(responder)) {
        if (before_) before_();
        view->deleteBackward();
        return true;
      }
      return false;
    }
  }
  return false;
}

void LiveViewInput::viewerLeft(uint64_t viewer) {
  auto it = fingers_.find(viewer);
  if (it == fingers_.end()) return;
  Finger finger = std::move(it->second);
  // Out of the map before the cancel is delivered, so a call for the same viewer made meanwhile
  // finds no finger and cannot cancel twice.
  fingers_.erase(it);
  auto held = finger.window.lock();
  if (auto* window = dynamic_cast<plat::ui::Window*>(held.get())) plat::ui::TouchInjector(*window).cancel(finger.touch);
}

bool LiveViewInput::scroll(plat::ui::Window& window, plat::ui::Point at, plat::ui::Point delta) {
  // One axis per turn, the larger: a delta of (3, -10) scrolls by -10 vertically and drops the 3.
  // A tie goes to the vertical.
  const bool horizontal = std::fabs(delta.x) > std::fabs(delta.y);
  if ((horizontal ? delta.x : delta.y) == 0) return false;
  plat::ui::View* hit = plat::ui::TouchInjector(window).viewAt(at);
  for (plat::ui::View* v = hit; v; v = v->superview()) {
    auto* view = dynamic_cast<plat::ui::ScrollView*>(v);
    if (!view || !view->isScrollEnabled() || !liveviewinput::canMove(*view, horizontal)) continue;
    const plat::ui::Point lo = view->minimumContentOffset();
    const plat::ui::Point hi = view->maximumContentOffset();
    plat::ui::Point offset = view->contentOffset();
    if (horizontal) {
      offset.x = std::clamp(offset.x + delta.x, lo.x, hi.x);
    } else {
      // At offset 950 with a maximum of 1000, a turn of 120 stops at 1000. The next turn down
      // leaves the offset unchanged and so climbs to an enclosing scroll view.
      offset.y = std::clamp(offset.y + delta.y, lo.y, hi.y);
    }
    // One already at its end passes the wheel on to the one around it.
    if (offset == view->contentOffset()) continue;
    if (before_) before_();
    view->setContentOffset(offset);
    return true;
  }
  return false;
}

}  // namespace host
