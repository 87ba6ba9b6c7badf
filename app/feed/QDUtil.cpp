/*
 * Divides both sides of a picture by one ratio, the larger of width to box width and height to box
 * height, so the result touches the box on one axis and stays within it on the other.
 */
#include "app/feed/QDUtil.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

plat::ui::Size QDUtil::sizeThatFits(const plat::ui::Image& image, plat::ui::Size box) {
  const double scale = image.scale() > 0 ? image.scale() : 1;
  const double w = image.size().width / scale;
  const double h = image.size().height / scale;
  // A picture without area has no shape to keep.
  if (!(w > 0) || !(h > 0)) return {};
  const double rw = w / box.width;
  const double rh = h / box.height;
  // A 200 by 100 picture in a 50 by 50 box has rw 4 and rh 2, giving 50 by 25.
  if (rw > rh) return {w / rw, h / rw};
  return {w / rh, h / rh};
}

plat::ui::Size QDUtil::contentSize(const plat::ui::ImageView& imageView) {
  const auto image = imageView.image();
  if (!image) return {};
  return sizeThatFits(*image, imageView.bounds().size);
}
