/*
 * Keeps a touch's current and previous points in window coordinates and converts them only when a
 * view asks.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace plat::ui {

Point Touch::locationInView(const View* view) const {
  if (!view) return location_;
  return view->convertPointFromView(location_, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
  if (!view) return previous_;
  return view->convertPointFromView(previous_, nullptr);
}

void Touch::update(TouchPhase phase, Point windowPoint, double timestamp) {
  // A new touch has no earlier point, so both start equal.
  previous_ = phase == TouchPhase::Began ? windowPoint : location_;
  location_ = windowPoint;
  phase_ = phase;
  timestamp_ = timestamp;
}

}  // namespace plat::ui
