/*
 * Runs the state machine shared by the gestures, and the tap, long press, swipe and pan built on
 * it. Touches enter through the handle* methods, which keep the touch list and pass them to the
 * subclass; the subclass judges them and calls setState(), which asks the delegate, waits for
 * other recognizers, calls the actions and tells the dependents. Timers reach setState() too,
 * without a touch event. A finished recognizer ignores further touches until reset() brings it
 * back to Possible. Recognizers must be owned by a shared_ptr, as setState() and fire() call
 * shared_from_this().
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace plat::ui {

namespace {
constexpr double kTapInterval = 0.35;   // seconds between taps of one gesture
constexpr double kTapWanderSlop = 45;         // points a tap may wander
constexpr double kSwipeDistance = 50;   // points a swipe must cover
constexpr double kSwipeDuration = 0.5;  // seconds a swipe may take
constexpr double kPanHysteresis = 10;   // points before a pan begins

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isRecognizing(GestureState s) {
  return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
  // Empty actions are dropped because calling an empty std::function throws.
  if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

double GestureRecognizer::now() { return toSeconds(Clock::current().monotonicNow()); }

void GestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
    // Cancelling before the reset lets the actions of a running gesture hear that it is over;
    // reset() itself calls none.
    setState(GestureState::Cancelled);
  }
  if (!enabled) reset();
}

// The link is kept on both sides: mustFail_ is what this one checks before recognizing,
// dependents_ is whom the other one notifies. Both are weak, so neither recognizer keeps the other
// alive.
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  mustFail_.push_back(other);
  other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return {};
  Point sum;
  for (const auto& t : touches_) {
    const Point p = t->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  return {sum.x / touches_.size(), sum.y / touches_.size()};
}

bool GestureRecognizer::hasRecognized() const { return isRecognizing(state_); }

bool GestureRecognizer::isFinished() const {
  return state_ == GestureState::Ended || state_ == GestureState::Failed ||
         state_ == GestureState::Cancelled;
}

bool GestureRecognizer::waitingForOthers() const {
  for (const auto& w : mustFail_) {
    auto other = w.lock();
    // Only a recognizer that has had touches and is still undecided blocks; one that is gone, or
    // untouched since its last reset, does not.
    if (other && other->tracking_ && other->state_ == GestureState::Possible) return true;
  }
  return false;
}

void GestureRecognizer::fire() {
  auto keep = shared_from_this();
  // An action may add a target or release the recognizer, so the loop runs over a copy while
  // `keep` holds the object.
  const auto actions = actions_;
  for (const auto& a : actions) a(*this);
}

// The delegate and the wait apply only on leaving Possible for Began or Ended; later changes pass
// straight through. A refusal becomes Failed, which calls no action. state_ is set before the
// actions run, so they read the new state.
void GestureRecognizer::setState(GestureState s) {
  auto keep = shared_from_this();
  const GestureState from = state_;
  if (from == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended)) {
    if (auto* d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
      s = GestureState::Failed;
    } else if (waitingForOthers()) {
      // While held, state_ stays Possible and no action has run; otherFinished() later releases or
      // fails it.
      held_ = true;
      heldState_ = s;
      return;
    }
  }
  state_ = s;
  if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
      s == GestureState::Cancelled) {
    fire();
  }
  // Leaving Possible is the moment that settles the dependents' wait, so they are told once per
  // gesture, after this recognizer's own actions.
  if (from == GestureState::Possible && s != GestureState::Possible) {
    const auto deps = dependents_;
    for (const auto& w : deps) {
      if (auto dep = w.lock()) dep->otherFinished(*this);
    }
  }
  // A gesture finished by a timer, with no finger down, starts over.
  if (isFinished() && touches_.empty()) reset();
}

// Settles a wait. Take a single tap that requires a double tap to fail: on the first lift the
// single tap is held at Ended; when 0.35 s pass without a second tap, the double tap fails and the
// single tap's actions run. If the second tap comes, the double tap wins and the single tap fails.
void GestureRecognizer::otherFinished(GestureRecognizer& other) {
  if (isRecognizing(other.state_)) {
    // The other one won: this one fails.
    if (held_ || state_ == GestureState::Possible) {
      held_ = false;
      state_ = GestureState::Failed;
      // A held tap may have lost its finger already, so it starts over at once; with fingers still
      // down it stays Failed and ignores them until reset.
      if (touches_.empty()) reset();
    }
    return;
  }
  if (held_ && !waitingForOthers()) {
    held_ = false;
    // state_ is still Possible, so the held state goes through the whole of setState() again, the
    // delegate's question included.
    setState(heldState_);
  }
}

// Writes state_ directly, so neither actions nor dependents hear of it. didReset() lets the
// subclass drop its counts and timers.
void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  held_ = false;
  tracking_ = false;
  touches_.clear();
  didReset();
}

void GestureRecognizer::handleTouchesBegan(const std::vector<std::shared_ptr<Touch>>& touches,
                                           const Event&) {
  if (!enabled_ || isFinished()) return;
  // Stays set after the fingers lift, so a double tap between its two taps still makes others
  // wait.
  tracking_ = true;
  for (const auto& t : touches) touches_.push_back(t);
  touchesBegan(touches);
}

void GestureRecognizer::handleTouchesMoved(const std::vector<std::shared_ptr<Touch>>& touches,
                                           const Event&) {
  if (!enabled_ || isFinished() || held_) return;
  touchesMoved(touches);
}

void GestureRecognizer::handleTouchesEnded(const std::vector<std::shared_ptr<Touch>>& touches,
                                           const Event&) {
  if (!enabled_) return;
  // The touches leave the list only after the subclass has run: a tap counts its fingers from the
  // list, actions can still ask for the location, and setState() does not reset yet because the
  // list is not empty.
  if (!isFinished() && !held_) touchesEnded(touches);
  for (const auto& t : touches) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
  }
}

void GestureRecognizer::handleTouchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches,
                                               const Event&) {
  if (!enabled_) return;
  // Held recognitions are let through here, unlike on a move or lift, because a cancelled touch
  // must also drop the pending result.
  if (!isFinished()) touchesCancelled(touches);
  for (const auto& t : touches) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
  }
}

void GestureRecognizer::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) {
  // A held gesture is still Possible, so it ends as Failed below; clearing the flag first keeps
  // otherFinished() from releasing it.
  held_ = false;
  if (state_ == GestureState::Began || state_ == GestureState::Changed) {
    setState(GestureState::Cancelled);
  } else if (state_ == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

// ---- Tap ----

void TapGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) {
  // The next tap has come in time; a timer left running could fail the gesture while the finger is
  // down.
  timeout_.invalidate();
  const Point p = touches.front()->locationInView(nullptr);
  if (taps_ == 0) {
    start_ = p;
  } else if (distance(p, start_) > kTapWanderSlop) {
    setState(GestureState::Failed);
  }
}

void TapGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) {
  if (distance(touches.front()->locationInView(nullptr), start_) > kTapWanderSlop) {
    setState(GestureState::Failed);
  }
}

void TapGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) {
  (void)touches;
  // Touches being lifted are still in the list, so this compares the fingers down at the lift with
  // the number required.
  if (static_cast<int>(this->touches().size()) < touchesRequired_) {
    setState(GestureState::Failed);
    return;
  }
  ++taps_;
  if (taps_ >= tapsRequired_) {
    setState(GestureState::Ended);
  } else {
    // With two taps required, the first lift makes taps_ 1 and starts the wait; the second makes
    // it 2 and ends the gesture.
    armTimeout();
  }
}

void TapGestureRecognizer::armTimeout() {
  // The timer holds only a weak pointer, so it neither keeps the recognizer alive nor touches one
  // already destroyed.
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timeout_ = Timer(seconds(kTapInterval), false, [weak] {
    if (auto self = weak.lock()) {
      auto* tap = static_cast<TapGestureRecognizer*>(self.get());
      if (tap->state() == GestureState::Possible) tap->setState(GestureState::Failed);
    }
  });
}

void TapGestureRecognizer::didReset() {
  taps_ = 0;
  timeout_.invalidate();
}

// ---- Long press ----

void LongPressGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) {
  start_ = touches.front()->locationInView(nullptr);
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  // A still finger sends no events, so the timer is what begins the press. It checks again that
  // the gesture is undecided and a finger is down.
  timer_ = Timer(seconds(minimum_), false, [weak] {
    if (auto self = weak.lock()) {
      auto* press = static_cast<LongPressGestureRecognizer*>(self.get());
      if (press->state() == GestureState::Possible && press->numberOfTouches() > 0) {
        press->setState(GestureState::Began);
      }
    }
  });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) {
  const Point p = touches.front()->locationInView(nullptr);
  if (state() == GestureState::Possible) {
    // The allowance counts only until the press begins; after that a move of any length is
    // reported as Changed.
    if (distance(p, start_) > allowance_) {
      timer_.invalidate();
      setState(GestureState::Failed);
    }
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) {
  (void)touches;
  timer_.invalidate();
  if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Ended);
  } else {
    // Lifted before the minimum duration, for example after 0.3 s of 0.5.
    setState(GestureState::Failed);
  }
}

void LongPressGestureRecognizer::didReset() { timer_.invalidate(); }

// ---- Swipe ----

void SwipeGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) {
  start_ = touches.front()->locationInView(nullptr);
  startTime_ = now();
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) {
  // Failing as soon as a move comes too late frees recognizers that wait for this one before the
  // finger lifts.
  if (now() - startTime_ > kSwipeDuration) setState(GestureState::Failed);
  (void)touches;
}

// Only the longer axis is judged, equal lengths counting as vertical. From (0, 0) to (60, 20) is
// horizontal and long enough, and matches if the right bit is set; direction_ may combine several
// bits.
bool SwipeGestureRecognizer::matches(Point from, Point to) const {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const bool horizontal = std::fabs(dx) > std::fabs(dy);
  if (horizontal && std::fabs(dx) >= kSwipeDistance) {
    return (dx > 0 && (direction_ & kSwipeDirectionRight)) || (dx < 0 && (direction_ & kSwipeDirectionLeft));
  }
  if (!horizontal && std::fabs(dy) >= kSwipeDistance) {
    return (dy > 0 && (direction_ & kSwipeDirectionDown)) || (dy < 0 && (direction_ & kSwipeDirectionUp));
  }
  return false;
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) {
  // The time is tested again because a finger that rested sent no moves to fail it.
  const bool quick = now() - startTime_ <= kSwipeDuration;
  if (quick && matches(start_, touches.front()->locationInView(nullptr))) {
    setState(GestureState::Ended);
  } else {
    setState(GestureState::Failed);
  }
}

// ---- Pan ----

void PanGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) {
  start_ = last_ = touches.front()->locationInView(nullptr);
  velocity_ = {};
  lastTime_ = now();
}

void PanGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) {
  const Point p = touches.front()->locationInView(nullptr);
  const double t = now();
  const double dt = t - lastTime_;
  // Two moves at the same clock reading would divide by zero, so the previous velocity is kept. A
  // step of 10 points in 0.02 s gives 500 points per second.
  if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
  last_ = p;
  lastTime_ = t;
  if (state() == GestureState::Possible) {
    // start_ is not moved here, so the translation at Began already includes these first 10
    // points.
    if (distance(p, start_) >= kPanHysteresis) setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) {
  (void)touches;
  if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Ended);
  } else {
    // The finger lifted without covering the distance, so the pan never began.
    setState(GestureState::Failed);
  }
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  if (!view) return {last_.x - start_.x, last_.y - start_.y};
  // Both points are converted before subtracting, so the view's offset cancels out while its scale
  // or rotation still shapes the result.
  const Point a = view->convertPointFromView(start_, nullptr);
  const Point b = view->convertPointFromView(last_, nullptr);
  return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  (void)view;
  // Moves the starting point so that the distance to last_ equals the given translation. Setting
  // zero after each change makes the next reading the step since then.
  start_ = {last_.x - translation.x, last_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  (void)view;
  return velocity_;
}

}  // namespace plat::ui
