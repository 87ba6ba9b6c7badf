/*
 * Turns touches into control events and state changes. A run of tracking opens in touchesBegan if
 * the control is enabled and beginTracking agrees; later touches count only while tracking_ is set
 * and otherwise go to View. The handlers update the flags before sending events, so actions see
 * the new state. The state setters ignore an unchanged value and otherwise call stateDidChange and
 * ask for a redraw.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
// How far outside its bounds a finger may wander and still count inside.
constexpr double kTouchSlop = 70;
}

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget(const void* target, Action action, unsigned events) {
  if (!action || events == 0) return;
  targets_.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events) {
  for (auto& t : targets_) {
    // Clears only the given bits: a registration for touch down and touch up inside that loses the
    // latter still hears touch down. It is erased once no bits remain.
    if (!target || t.target == target) t.events &= ~events;
  }
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.events == 0; }),
                 targets_.end());
}

void Control::sendActionsForControlEvents(unsigned events) {
  // An action may drop the last outside reference to this control; this one keeps it alive until
  // the loop ends.
  auto keep = shared();
  // Iterates a copy, so actions may add or remove targets. Such changes take effect from the next
  // send.
  const auto targets = targets_;
  for (const auto& t : targets) {
    // One call for each matching registration, even if several of its events are sent together.
    if (t.events & events) t.action(*this);
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // Set directly so that stateDidChange runs once for the whole change. With tracking_ off, the
    // rest of a touch in progress sends no control events.
    highlighted_ = false;
    tracking_ = false;
  }
  stateDidChange();
  setNeedsDisplay();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
  setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
  setNeedsDisplay();
}

unsigned Control::state() const {
  unsigned s = kControlStateNormal;
  if (highlighted_) s |= kControlStateHighlighted;
  if (!enabled_) s |= kControlStateDisabled;
  if (selected_) s |= kControlStateSelected;
  return s;
}

void Control::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (!enabled_ || touches.empty()) {
    View::touchesBegan(touches, event);
    return;
  }
  auto keep = shared();
  const Touch& touch = *touches.front();
  // A refusal leaves the control without highlight, event or tracking.
  if (!beginTracking(touch)) return;
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  unsigned events = kControlEventTouchDown;
  if (touch.tapCount() > 1) events |= kControlEventTouchDownRepeat;
  sendActionsForControlEvents(events);
}

void Control::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (!tracking_ || touches.empty()) {
    View::touchesMoved(touches, event);
    return;
  }
  auto keep = shared();
  const Touch& touch = *touches.front();
  // A 100 by 40 control at origin 0 accepts x from -70 to 170, so a finger at x = 150 is still
  // inside and one at 180 is not.
  const bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this));
  unsigned events = inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside;
  if (inside != touchInside_) events |= inside ? kControlEventTouchDragEnter : kControlEventTouchDragExit;
  touchInside_ = inside;
  setHighlighted(inside);
  continueTracking(touch);
  sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (!tracking_ || touches.empty()) {
    View::touchesEnded(touches, event);
    return;
  }
  auto keep = shared();
  const Touch& touch = *touches.front();
  const bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this));
  // Cleared before the hook and the actions, which therefore find isTracking() false.
  tracking_ = false;
  touchInside_ = inside;
  setHighlighted(false);
  endTracking(touch, inside);
  sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
  if (!tracking_) {
    View::touchesCancelled(touches, event);
    return;
  }
  auto keep = shared();
  tracking_ = false;
  setHighlighted(false);
  cancelTracking();
  sendActionsForControlEvents(kControlEventTouchCancel);
}

}  // namespace plat::ui
