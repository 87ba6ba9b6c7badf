/*
 * Layout's query for the bounds doubles as the record of where the picture stands, which
 * BQTextView later compares with taps.
 */
#include "app/ui/BQTextAttachment.h"

plat::ui::Rect BQTextAttachment::attachmentBounds(const plat::ui::Rect& lineFragment, plat::ui::Point glyphPosition,
                                                  size_t characterIndex) {
  (void)lineFragment;
  (void)characterIndex;
  position_ = glyphPosition;
  return plat::ui::Rect(plat::ui::Point{}, imageSize_);
}
