// QDUtil: the size of a picture fitted into a box, keeping its shape: for
// a picture (sizeThatFits, which may be larger than the picture) and for
// an image view's picture in its bounds (contentSize). Free of state.
#pragma once

#include "platform/ui/Geometry.h"

namespace plat::ui {
class Image;
class ImageView;
}  // namespace plat::ui

class QDUtil {
 public:
  // The largest size with the picture's aspect ratio inside `box`.
  static plat::ui::Size sizeThatFits(const plat::ui::Image& image, plat::ui::Size box);
  // The image view's picture fitted into its bounds size; zero without a
  // picture.
  static plat::ui::Size contentSize(const plat::ui::ImageView& imageView);
};
