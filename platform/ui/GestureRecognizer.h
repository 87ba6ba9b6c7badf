// GestureRecognizer: turns the touches that land on its view (or inside
// it) into a gesture and calls its actions: taps, long presses, swipes and
// pans, with the states, the delegate questions and the require-to-fail
// ordering of the phone. Attached to a view, which owns it; main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

class GestureRecognizer;
class Touch;
class View;
struct Event;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) {
    return true;
  }
  virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&,
                                                                  GestureRecognizer&) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();

  void addTarget(Action action);
  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  GestureRecognizerDelegate* delegate() const { return delegate_.lock().get(); }
  // This recognizer waits until `other` has failed before it recognizes;
  // it fails when `other` recognizes.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // The centroid of the touches, in `view`'s bounds (null: the window).
  Point locationInView(const View* view) const;
  size_t numberOfTouches() const { return touches_.size(); }

  // ---- Fed by the window ----
  void handleTouchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& e);
  void handleTouchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& e);
  void handleTouchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& e);
  void handleTouchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& e);
  // Back to Possible after a gesture ended or failed (the window calls it
  // when all touches are up and nothing is pending).
  void reset();
  // Recognized (or began) and not yet reset.
  bool hasRecognized() const;
  // Finished one way or another, waiting for reset.
  bool isFinished() const;

 protected:
  // Subclass logic; the window calls these through the handle* methods.
  virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) = 0;
  virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) = 0;
  virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) = 0;
  virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches);
  virtual void didReset() {}
  // Moves the state; Began, Changed, Ended and Cancelled call the actions
  // (a recognition waiting for another recognizer's failure is held).
  void setState(GestureState state);
  const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }
  // Seconds on the clock's monotonic time.
  static double now();

 private:
  friend class View;
  void setView(View* view) { view_ = view; }
  void fire();
  void otherFinished(GestureRecognizer& other);
  bool waitingForOthers() const;

  std::vector<Action> actions_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  bool delaysTouchesEnded_ = true;
  bool held_ = false;  // recognized, waiting for others to fail
  GestureState heldState_ = GestureState::Possible;
  bool tracking_ = false;  // has had touches since the last reset
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
  std::vector<std::shared_ptr<Touch>> touches_;
};

// One or more taps of one or more fingers; each tap must follow the last
// within 0.35 s and stay within 45 points of the first.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

 protected:
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void didReset() override;

 private:
  void armTimeout();
  int tapsRequired_ = 1;
  int touchesRequired_ = 1;
  int taps_ = 0;
  Point start_;
  Timer timeout_;
};

// A press held for the minimum duration without moving more than the
// allowance: Began, then Changed while it moves, Ended on lift.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration() const { return minimum_; }
  void setMinimumPressDuration(double s) { minimum_ = s; }
  double allowableMovement() const { return allowance_; }
  void setAllowableMovement(double points) { allowance_ = points; }

 protected:
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void didReset() override;

 private:
  double minimum_ = 0.5;
  double allowance_ = 10;
  Point start_;
  Timer timer_;
};

enum SwipeDirection : unsigned {
  kSwipeDirectionRight = 1u << 0,
  kSwipeDirectionLeft = 1u << 1,
  kSwipeDirectionUp = 1u << 2,
  kSwipeDirectionDown = 1u << 3,
};

// A quick stroke (at least 50 points within 0.5 s) mostly along one of
// the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }

 protected:
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) override;

 private:
  bool matches(Point from, Point to) const;
  unsigned direction_ = kSwipeDirectionRight;
  Point start_;
  double startTime_ = 0;
};

// A drag: Began once the touch moved 10 points, Changed as it moves, Ended
// on lift; translation and velocity in a view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second over the last move.
  Point velocityInView(const View* view) const;

 protected:
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches) override;

 private:
  Point start_;  // window point the translation is measured from
  Point last_;
  Point velocity_;
  double lastTime_ = 0;
};

}  // namespace plat::ui
