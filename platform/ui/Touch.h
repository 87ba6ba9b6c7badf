// Touch: one finger on the screen, from touch-down to lift-off: its phase,
// position in the window, tap count and time stamp, and the view it
// started on. Event: the touches of one delivery. Made by the touch
// injector; main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  int tapCount() const { return tapCount_; }
  // Seconds on the clock's monotonic time.
  double timestamp() const { return timestamp_; }
  View* view() const { return view_.lock().get(); }
  Window* window() const { return window_; }
  // Where the touch is and was, in `view`'s bounds (null: the window).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

  // For the injector: a new phase at a window point.
  void update(TouchPhase phase, Point windowPoint, double timestamp);
  void setTapCount(int count) { tapCount_ = count; }
  void setView(const std::shared_ptr<View>& view) { view_ = view; }
  void setWindow(Window* window) { window_ = window; }
  Point windowLocation() const { return location_; }

 private:
  TouchPhase phase_ = TouchPhase::Began;
  int tapCount_ = 1;
  double timestamp_ = 0;
  std::weak_ptr<View> view_;
  Window* window_ = nullptr;
  Point location_;
  Point previous_;
};

struct Event {
  std::vector<std::shared_ptr<Touch>> allTouches;
  double timestamp = 0;
};

}  // namespace plat::ui
