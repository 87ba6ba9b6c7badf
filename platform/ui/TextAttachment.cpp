/*
 * Answers an attachment's room and picture from what was set on it, ignoring where it stands.
 */
#include "platform/ui/TextAttachment.h"

namespace plat::ui {

Rect TextAttachment::attachmentBounds(const Rect& lineFragment, Point glyphPosition,
                                      size_t characterIndex) {
  (void)lineFragment;
  (void)glyphPosition;
  (void)characterIndex;
  // Bounds that were set win over the image's size; with neither, the answer is an empty
  // rectangle.
  if (!bounds_.isEmpty()) return bounds_;
  if (image_) return Rect(Point{}, image_->size());
  return Rect();
}

std::shared_ptr<const Image> TextAttachment::imageForBounds(const Rect& bounds, size_t characterIndex) {
  (void)bounds;
  (void)characterIndex;
  return image_;
}

}  // namespace plat::ui
