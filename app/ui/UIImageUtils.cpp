/*
 * Makes new images from colours, other images or bundle names, either drawing them here or handing
 * the work to ImageUtil. UIImageBundle looks a name up and passes the result to UIImageUtils,
 * whose null checks carry a missing image through as null. The resizing methods differ in the
 * scale they pass on: 1 gives one pixel per point, 0 follows the screen.
 */
#include "app/ui/UIImageUtils.h"

#include "app/ui/ImageUtil.h"
#include "platform/ui/GraphicsContext.h"

using plat::ui::Color;
using plat::ui::Image;
using plat::ui::Rect;
using plat::ui::Size;

namespace {
constexpr double kUploadQuality = 1.0;
constexpr int64_t kUploadMaxKb = 400;
constexpr float kUploadMaxWidth = 600;
constexpr int64_t kThumbnailMaxKb = 8;
constexpr float kThumbnailMaxWidth = 160;
constexpr double kBlurRadius = 2;
constexpr double kHalf = 0.5;
}  // namespace

Image::Ptr UIImageUtils::createImageWithColor(const Color& color) {
  return ImageUtil::createImageWithColor(color);
}

Image::Ptr UIImageUtils::imageWithColor(const Color& color, Size size) {
  return plat::ui::drawImage(size, false, 1, [&](plat::ui::GraphicsContext& ctx) {
    ctx.setFillColor(color);
    ctx.fillRect(Rect(0, 0, size.width, size.height));
  });
}

Image::Ptr UIImageUtils::reSizeImage(const Image::Ptr& image, Size size) {
  return image ? ImageUtil::redraw(*image, size, 1) : nullptr;
}

Image::Ptr UIImageUtils::stretchableWidth(const Image::Ptr& image, double a, double b) {
  if (!image) return nullptr;
  const Size size = image->size();
  // The casts drop fractions: a 45 x 31 image with both factors 0.5 gets caps of 22 and 15.
  return image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width * a),
                                                 static_cast<int>(size.height * b));
}

Image::Ptr UIImageUtils::imageWithTintColor(const Image::Ptr& image, const Color& color) {
  if (!image) return nullptr;
  const Size size = image->size();
  const Rect all(0, 0, size.width, size.height);
  return plat::ui::drawImage(size, false, 0, [&](plat::ui::GraphicsContext& ctx) {
    ctx.setFillColor(color);
    ctx.fillRect(all);
    // DestinationIn keeps what is already drawn in proportion to the image's alpha, so the colour
    // must be filled first; the image's own colours do not reach the result.
    ctx.drawImage(*image, all, plat::ui::BlendMode::DestinationIn, 1);
  });
}

Image::Ptr UIImageUtils::scaleToSize(const Image::Ptr& image, Size size) {
  // Scale 0 takes the screen's: on a screen of scale 2, a size of 10 x 10 yields 20 x 20 pixels,
  // where reSizeImage yields 10 x 10.
  return image ? ImageUtil::redraw(*image, size, 0) : nullptr;
}

Image::Ptr UIImageUtils::reSizeto(const Image::Ptr& image, Size size) {
  return reSizeImage(image, size);
}

Image::Ptr UIImageUtils::toScale(const Image::Ptr& image, float s) {
  return ImageUtil::scaleImage(image, s);
}

Image::Ptr UIImageUtils::getSubImage(const Image::Ptr& image, const Rect& rect) {
  return ImageUtil::getSubImage(rect, image);
}

std::vector<std::vector<uint8_t>> UIImageUtils::getArrayWithScaleSize(const Image::Ptr& image,
                                                                       float size) {
  (void)size;
  if (!image) return {};
  const Image::Ptr upload = ImageUtil::fixImageWithMaxSize(kUploadMaxKb, kUploadMaxWidth, image);
  // The thumbnail is reduced from the original image, not from the upload picture, so the two do
  // not add up their losses. Callers tell them apart by position only: upload first, thumbnail
  // second.
  const Image::Ptr thumbnail =
      ImageUtil::fixImageWithMaxSize(kThumbnailMaxKb, kThumbnailMaxWidth, image);
  return {upload->jpegData(kUploadQuality), thumbnail->jpegData(kUploadQuality)};
}

Image::Ptr UIImageUtils::imageWithGaussianBlur(const Image::Ptr& image) {
  if (!image) return nullptr;
  // The blur works on a copy decoded from PNG data. Passing the scale along keeps the copy's size
  // in points; if decoding gives nothing, the result is null.
  const Image::Ptr plain = Image::imageWithData(image->pngData(), image->scale());
  return plain ? plain->gaussianBlur(kBlurRadius) : nullptr;
}

Image::Ptr UIImageBundle::imageWithName(const std::string& name) { return Image::imageNamed(name); }

Image::Ptr UIImageBundle::resizedImageWithName(const std::string& name) {
  return resizedImageWithName(name, kHalf, kHalf);
}

Image::Ptr UIImageBundle::resizedImageWithName(const std::string& name, double left, double top) {
  return UIImageUtils::stretchableWidth(imageWithName(name), left, top);
}

Image::Ptr UIImageBundle::imageWithImageSimple(const Image::Ptr& image, Size size) {
  return UIImageUtils::reSizeImage(image, size);
}
