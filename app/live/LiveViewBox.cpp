/*
 * Runs the base hit test, then answers null for itself.
 */
#include "app/live/LiveViewBox.h"

plat::ui::View* LiveViewBox::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = plat::ui::View::hitTest(point);
  return hit == this ? nullptr : hit;
}
