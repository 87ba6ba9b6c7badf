// UIImageUtils: the image operations the whole application uses: one-colour
// images for backgrounds, stretchable images from proportional caps,
// tinting of template icons, resizes and scales, cut-outs, a light blur and
// the full and thumbnail JPEG pair that feature screens upload.
// UIImageBundle: bundle images by name, plain or stretchable. Class
// operations; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

class UIImageUtils {
 public:
  // A 1 x 1 image of the colour, scale 1.
  static plat::ui::Image::Ptr createImageWithColor(const plat::ui::Color& color);
  // An image of the size filled with the colour, scale 1.
  static plat::ui::Image::Ptr imageWithColor(const plat::ui::Color& color, plat::ui::Size size);
  // The image stretched into the size, scale 1.
  static plat::ui::Image::Ptr reSizeImage(const plat::ui::Image::Ptr& image, plat::ui::Size size);
  // Stretchable with caps of whole(width * a) and whole(height * b).
  static plat::ui::Image::Ptr stretchableWidth(const plat::ui::Image::Ptr& image, double a,
                                               double b);
  // The colour where the image is opaque, transparent elsewhere, at the
  // screen scale.
  static plat::ui::Image::Ptr imageWithTintColor(const plat::ui::Image::Ptr& image,
                                                 const plat::ui::Color& color);
  // The image stretched into the size at the screen scale / at scale 1.
  static plat::ui::Image::Ptr scaleToSize(const plat::ui::Image::Ptr& image, plat::ui::Size size);
  static plat::ui::Image::Ptr reSizeto(const plat::ui::Image::Ptr& image, plat::ui::Size size);
  // The image at its size times s, scale 1.
  static plat::ui::Image::Ptr toScale(const plat::ui::Image::Ptr& image, float s);
  // The part of the bitmap inside the rectangle (pixels); null when none.
  static plat::ui::Image::Ptr getSubImage(const plat::ui::Image::Ptr& image,
                                          const plat::ui::Rect& rect);
  // [upload JPEG (400 KB, 600 points), thumbnail JPEG (8 KB, 160 points)],
  // each at quality 1.0 of the capped picture. The size is not used.
  static std::vector<std::vector<uint8_t>> getArrayWithScaleSize(const plat::ui::Image::Ptr& image,
                                                                 float size);
  // Blurred with a Gaussian of radius 2 on its own extent.
  static plat::ui::Image::Ptr imageWithGaussianBlur(const plat::ui::Image::Ptr& image);
};

class UIImageBundle {
 public:
  // The bundle image (cached by the platform); null when there is none.
  static plat::ui::Image::Ptr imageWithName(const std::string& name);
  // Stretchable at half its width and height.
  static plat::ui::Image::Ptr resizedImageWithName(const std::string& name);
  static plat::ui::Image::Ptr resizedImageWithName(const std::string& name, double left,
                                                   double top);
  // The image stretched into the size, scale 1.
  static plat::ui::Image::Ptr imageWithImageSimple(const plat::ui::Image::Ptr& image,
                                                   plat::ui::Size size);
};
