// UIImageCircle: pictures in a ring, and pictures fitted into a size with
// transparent borders. Class operations; main thread.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

class UIImageCircle {
 public:
  // A square of min(width, height) + 2b at the screen scale: a disc of the
  // border colour, the picture drawn at (b, b) inside the oval of its own
  // size.
  static plat::ui::Image::Ptr clipCircleImageWithBorder(const plat::ui::Image::Ptr& image,
                                                        double border,
                                                        const plat::ui::Color& borderColor);
  // A picture of the size, scale 1, with the bitmap fitted in its middle
  // (whole points), transparent around.
  static plat::ui::Image::Ptr scaleToSize(const plat::ui::Image::Ptr& image, plat::ui::Size size);
};
