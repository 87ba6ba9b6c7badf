/*
 * Insets the text equally while shown and while edited, so it keeps its place when editing begins;
 * a field 200 wide leaves 170.
 */
#include "app/ui/BQTextField.h"

plat::ui::Rect BQTextField::textRectForBounds(const plat::ui::Rect& bounds) const {
  return plat::ui::Rect(bounds.x() + kSideInset, bounds.y(), bounds.width() - 2 * kSideInset, bounds.height());
}

plat::ui::Rect BQTextField::editingRectForBounds(const plat::ui::Rect& bounds) const {
  return textRectForBounds(bounds);
}
