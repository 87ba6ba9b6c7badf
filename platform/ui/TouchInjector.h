// TouchInjector: touches and gestures as a user's finger makes them, for
// tests and the host: down, move, up and cancel at window points, taps
// (one or two), long presses, swipes and pans, and a tap on a view's
// centre that goes through hit-testing like a real one (so hidden,
// transparent, non-interactive and covered views are not reached). Time
// between phases passes on the main loop (a manual clock in tests).
#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace plat::ui {

class Touch;
class View;
class Window;

class TouchInjector {
 public:
  explicit TouchInjector(Window& window) : window_(window) {}

  std::shared_ptr<Touch> down(Point windowPoint, int tapCount = 1);
  void move(const std::shared_ptr<Touch>& touch, Point windowPoint);
  void up(const std::shared_ptr<Touch>& touch);
  void cancel(const std::shared_ptr<Touch>& touch);

  // Taps at a window point; with two taps the second follows at once.
  void tap(Point windowPoint, int taps = 1);
  // Taps the centre of the view as shown in the window. False (and no
  // touch sent) when the view is not in this window or the hit-test there
  // does not reach the view or a view inside it.
  bool tapView(View& view, int taps = 1);
  // Holds a finger down for `seconds`, then lifts it.
  void longPress(Point windowPoint, double seconds);
  // A finger from `from` to `to` over `seconds`, in `steps` moves.
  void drag(Point from, Point to, double seconds, int steps);
  void swipe(Point from, Point to) { drag(from, to, 0.1, 4); }
  void pan(Point from, Point to) { drag(from, to, 0.4, 8); }

  // The view a touch at the point would land on.
  View* viewAt(Point windowPoint);
  // The centre of the view in window coordinates.
  static Point centerInWindow(const View& view);

 private:
  void send(const std::shared_ptr<Touch>& touch);
  static double now();
  Window& window_;
};

}  // namespace plat::ui
