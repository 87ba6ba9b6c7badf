/*
 * Keeps the padding settings and works the text rectangle out from them at each query.
 */
#include "app/ui/MKTextView.h"

void MKTextView::setPadding(bool enable, float top, float right, float bottom, float left) {
  isEnablePadding_ = enable;
  paddingTop_ = top;
  paddingRight_ = right;
  paddingBottom_ = bottom;
  paddingLeft_ = left;
  // The paddings are stored even when the switch is off; the redraw request lets the view show the
  // change.
  setNeedsDisplay();
}

plat::ui::Rect MKTextView::textRectForBounds(const plat::ui::Rect& bounds) const {
  if (!isEnablePadding_) return bounds;
  return plat::ui::Rect(bounds.x() + paddingLeft_, bounds.y() + paddingTop_, bounds.width() - paddingRight_,
                        bounds.height() - paddingBottom_);
}
