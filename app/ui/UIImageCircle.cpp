/*
 * Draws pictures into new bitmaps through a drawing callback. One method lays a picture over a
 * disc and measures in points; the other fits a bitmap into a given size and measures in pixels.
 * Both return null for a null image.
 */
#include "app/ui/UIImageCircle.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

using plat::ui::Rect;

plat::ui::Image::Ptr UIImageCircle::clipCircleImageWithBorder(const plat::ui::Image::Ptr& image,
                                                              double border,
                                                              const plat::ui::Color& borderColor) {
  if (!image) return nullptr;
  const plat::ui::Size own = image->size();
  const double side = std::min(own.width, own.height) + 2 * border;
  return plat::ui::drawImage({side, side}, false, 0, [&](plat::ui::GraphicsContext& ctx) {
    ctx.setFillColor(borderColor);
    // The disc is filled before the clip is set; afterwards the fill would be confined to the
    // inner oval and no ring would show.
    ctx.fillEllipseInRect(Rect(0, 0, side, side));
    const Rect inner(border, border, own.width, own.height);
    ctx.clipToEllipse(inner);
    ctx.drawImage(*image, inner);
  });
}

plat::ui::Image::Ptr UIImageCircle::scaleToSize(const plat::ui::Image::Ptr& image,
                                                plat::ui::Size size) {
  // The ratios below divide by the pixel sizes, so an empty bitmap has to leave here.
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
  // Ratios in single precision, of the bitmap's pixel sizes.
  const float fh = static_cast<float>(size.height) / static_cast<float>(image->pixelHeight());
  const float fw = static_cast<float>(size.width) / static_cast<float>(image->pixelWidth());
  // The smaller ratio lets both sides fit: 200 x 100 pixels into 50 x 50 gives 0.5 and 0.25, so
  // the picture becomes 50 x 25 at (0, 12), the 12.5 cut to a whole number.
  const float f = std::min(fh, fw);
  const double w = static_cast<int>(image->pixelWidth() * f);
  const double h = static_cast<int>(image->pixelHeight() * f);
  const double x = static_cast<int>((size.width - w) / 2);
  const double y = static_cast<int>((size.height - h) / 2);
  return plat::ui::drawImage(size, false, 1, [&](plat::ui::GraphicsContext& ctx) {
    ctx.drawImage(*image, Rect(x, y, w, h));
  });
}
