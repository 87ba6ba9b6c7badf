/*
 * Makes colours and pictures, fits pictures to sizes and byte limits, builds picture addresses and
 * opens full-screen viewers. The scaling and cropping helpers build on one another: a centre fill
 * scales and then crops, and the byte limiter scales before it compresses further. The quick
 * viewer saves its source rectangle on opening and shrinks back to it on closing. The paging
 * viewers only prepare models and hand them to a separate view. Picture helpers answer null, or no
 * bytes, for a null picture.
 */
#include "app/ui/ImageUtil.h"

#include <random>

#include "app/core/AppServerMgr.h"
#include "app/core/StringUtil.h"
#include "app/feed/BQImageArrayView.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

using plat::ui::Color;
using plat::ui::Image;
using plat::ui::Rect;
using plat::ui::Size;

const char* const kUserImagePath = "user/image/";
const char* const kHeadPlaceholderImage = "head";

namespace {
constexpr double kJpegFullQuality = 1.0;
constexpr double kJpegReducedQuality = 0.6;
constexpr int64_t kBytesPerKb = 1024;
constexpr double kQuickViewerSeconds = 0.3;
constexpr int64_t kQuickViewerImageTag = 1;
constexpr int64_t kPagingViewerTag = 1;

// The quick viewer's source rectangle, kept from opening to closing.
Rect& savedRect() {
  // One slot serves all quick viewers, so a second opening overwrites the rectangle of the first.
  // It is created on first use.
  static Rect rect;
  return rect;
}

Image::Ptr decoded(const std::vector<uint8_t>& jpeg) { return Image::imageWithData(jpeg); }
}  // namespace

ImageUtil& ImageUtil::sharedInstance() {
  static ImageUtil instance;
  return instance;
}

// Text that cannot be read as a colour gives the clear colour, not an error, and
// getImageWithColorStr then makes a transparent picture. Otherwise the alpha is 1 and each byte is
// divided by 255, so 51 becomes 0.2.
Color ImageUtil::colorWithStr(std::string_view text) {
  const auto rgb = StringUtil::hexColorComponents(text, true);
  if (!rgb) return Color::clearColor();
  // 32-bit components, as the colour is computed on the phone.
  return Color::rgba(static_cast<float>((*rgb)[0]) / 255.0f, static_cast<float>((*rgb)[1]) / 255.0f,
                     static_cast<float>((*rgb)[2]) / 255.0f, 1.0f);
}

Image::Ptr ImageUtil::getImageWithColorStr(std::string_view text) {
  return createImageWithColor(colorWithStr(text));
}

Image::Ptr ImageUtil::createImageWithColor(const Color& color) {
  // One point at scale 1 is a single pixel. The context is not opaque, so a colour with
  // transparency keeps it.
  return plat::ui::drawImage({1, 1}, false, 1, [&](plat::ui::GraphicsContext& ctx) {
    ctx.setFillColor(color);
    ctx.fillRect(Rect(0, 0, 1, 1));
  });
}

Color ImageUtil::getRadomColor() {
  static const Color colors[] = {Color::orangeColor(), Color::whiteColor(), Color::blueColor(),
                                 Color::redColor(), Color::purpleColor()};
  // Each thread has its own engine, so no lock is needed. The range includes both ends, hence the
  // minus one: five colours give indexes 0 to 4.
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, std::size(colors) - 1);
  return colors[pick(engine)];
}

namespace {
// The resource base followed by the users' picture folder.
std::string userImageBase() {
  // No slash is put between the two parts, so the resource base has to bring its own.
  return plat::text::format("%s%s", AppServerMgr::sharedInstance().getResUrl().c_str(), kUserImagePath);
}
}  // namespace

std::string ImageUtil::getFullPath(const std::string& name) {
  return plat::text::format("%s%s", userImageBase().c_str(), name.c_str());
}

void ImageUtil::showThumbnail(plat::ui::ImageView& view, const std::string& path, const Image::Ptr& placeholder) {
  if (path.empty()) {
    // An earlier load for this view could otherwise finish later and replace the placeholder with
    // an old picture.
    plat::net::cancelCurrentImageLoad(view);
    view.setImage(placeholder);
    return;
  }
  // The thumbnail name is worked out from the bare path, before the base goes in front.
  plat::net::setImageWithURL(view, getFullPath(NSStringUtils::getThumbnailImageURL(path)), placeholder);
}

Image::Ptr ImageUtil::createImageFromView(plat::ui::View& view) {
  return plat::ui::snapshotImage(view, 0);
}

// Stretches the picture over the whole of `size`. Proportions hold only because scaleImage and
// resizeImage use one factor for both sides.
Image::Ptr ImageUtil::redraw(const Image& image, Size size, double scale, bool opaque) {
  return plat::ui::drawImage(size, opaque, scale, [&](plat::ui::GraphicsContext& ctx) {
    ctx.drawImage(image, Rect(0, 0, size.width, size.height));
  });
}

Image::Ptr ImageUtil::scaleImage(const Image::Ptr& image, float scale) {
  if (!image) return nullptr;
  const Size size = image->size();
  // In 32-bit floats: a factor of max / width gives exactly max.
  const float w = static_cast<float>(size.width) * scale;
  const float h = static_cast<float>(size.height) * scale;
  // Scale 1 gives one pixel per point, so a size of 640 by 480 with a factor of 0.5 becomes 320 by
  // 240 pixels.
  return redraw(*image, {w, h}, 1);
}

// Tries the mildest step first: full quality, then lower quality for a picture already narrow
// enough, then scaling to `maxWidth`, and last scaling with compression. The results of the
// compressing steps are not measured again, so the limit is a target there. Pictures that come
// back through JPEG data have no transparency.
Image::Ptr ImageUtil::fixImageWithMaxSize(int64_t maxSizeKb, float maxWidth,
                                          const Image::Ptr& image) {
  if (!image) return nullptr;
  // The limit is raised to zero while still signed; a negative number turned into size_t would
  // become a huge budget. A limit of 100 gives 102400 bytes.
  const size_t budget = static_cast<size_t>(std::max<int64_t>(0, maxSizeKb) * kBytesPerKb);
  const std::vector<uint8_t> full = image->jpegData(kJpegFullQuality);
  if (full.size() <= budget) return decoded(full);
  const float width = static_cast<float>(image->size().width);
  if (width <= maxWidth) return decoded(image->jpegData(kJpegReducedQuality));
  // The width is above the maximum here, so the factor is below 1 and the picture can only shrink.
  const Image::Ptr scaled = scaleImage(image, maxWidth / width);
  const std::vector<uint8_t> scaledFull = scaled->jpegData(kJpegFullQuality);
  if (scaledFull.size() <= budget) return scaled;
  // The data is larger than the budget here, so the divisor is not zero and the quality lies
  // between 0 and 1. A budget of 102400 against 204800 bytes gives 0.5. Without the casts, integer
  // division would give 0.
  return decoded(scaled->jpegData(static_cast<double>(budget) / static_cast<double>(scaledFull.size())));
}

std::vector<uint8_t> ImageUtil::getByteWithImage(const Image::Ptr& image) {
  if (!image) return {};
  return image->jpegData(kJpegFullQuality);
}

Image::Ptr ImageUtil::getSubImage(const Rect& rect, const Image::Ptr& image) {
  if (!image) return nullptr;
  return image->croppedToPixelRect(rect);
}

// Half of the spare width and height goes to each side: cutting 100 by 100 from 400 by 300 starts
// at (150, 100).
Image::Ptr ImageUtil::getSubImageInCenter(Size size, const Image::Ptr& image) {
  if (!image) return nullptr;
  const Size own = image->size();
  const float x = static_cast<float>((own.width - size.width) / 2);
  const float y = static_cast<float>((own.height - size.height) / 2);
  return getSubImage(Rect(x, y, size.width, size.height), image);
}

// The larger factor makes the picture cover the target on both sides before the crop. For 400 by
// 200 into 100 by 100 the factors are 0.25 and 0.5; 0.5 gives 200 by 100, and the crop starts at x
// 50. The scaled picture has one pixel per point, so its size can serve for a crop in pixels.
Image::Ptr ImageUtil::getCenterScaleImageWithSize(Size size, const Image::Ptr& image) {
  if (!image) return nullptr;
  const Size own = image->size();
  const float sx = static_cast<float>(size.width / own.width);
  const float sy = static_cast<float>(size.height / own.height);
  return getSubImageInCenter(size, scaleImage(image, std::max(sx, sy)));
}

// The smaller factor keeps the whole picture inside the box, with no crop: 400 by 200 into 100 by
// 100 becomes 100 by 50.
Image::Ptr ImageUtil::resizeImage(const Image::Ptr& image, double width, double height) {
  if (!image) return nullptr;
  const Size own = image->size();
  const double ratio = std::min(width / own.width, height / own.height);
  return redraw(*image, {own.width * ratio, own.height * ratio}, 0);
}

Rect ImageUtil::quickViewerRect() { return savedRect(); }

void ImageUtil::openQuickViewer(const Image::Ptr& image, plat::ui::View& source) {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  // A picture of no size cannot be fitted to the screen width.
  if (!key || !image || image->size().width <= 0) return;
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto backdrop = plat::ui::make<plat::ui::View>(Rect(0, 0, screen.size.width, screen.size.height));
  backdrop->setBackgroundColor(Color::blackColor());
  backdrop->setAlpha(0);
  // Converted to the window's coordinates, because the picture sits in a backdrop that starts at
  // the window's origin. It must be saved before the next frame is set, and hideImage reads it
  // again on closing.
  savedRect() = source.convertRectToView(source.bounds(), key);
  auto imageView = plat::ui::make<plat::ui::ImageView>(image);
  imageView->setFrame(savedRect());
  imageView->setTag(kQuickViewerImageTag);
  backdrop->addSubview(imageView);
  key->addSubview(backdrop);
  backdrop->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [](plat::ui::GestureRecognizer& tap) { hideImage(tap); }));
  const Size shown = image->size();
  // The picture takes the full screen width and keeps its proportions: 200 by 100 on a screen of
  // 320 by 480 becomes 320 by 160, placed at y 160.
  const double height = shown.height * screen.size.width / shown.width;
  plat::ui::View::animateWithDuration(kQuickViewerSeconds, [&] {
    imageView->setFrame(Rect(0, (screen.size.height - height) / 2, screen.size.width, height));
    backdrop->setAlpha(1);
  });
}

// A source view without a picture opens nothing, since openQuickViewer returns on a null image.
void ImageUtil::showImage(const std::shared_ptr<plat::ui::ImageView>& source) {
  if (source) openQuickViewer(source->image(), *source);
}

// Reverses the opening. The recogniser sits on the backdrop, so the tap leads to it, and the tag
// set on opening finds the picture inside.
void ImageUtil::hideImage(plat::ui::GestureRecognizer& tap) {
  plat::ui::View* backdrop = tap.view();
  if (!backdrop) return;
  plat::ui::View* imageView = backdrop->viewWithTag(kQuickViewerImageTag);
  std::shared_ptr<plat::ui::View> held = backdrop->shared();
  plat::ui::View::animateWithDuration(
      kQuickViewerSeconds,
      [&] {
        if (imageView) imageView->setFrame(savedRect());
        backdrop->setAlpha(0);
      },
      [held](bool) { held->removeFromSuperview(); });
}

void ImageUtil::showImage(const std::shared_ptr<plat::ui::View>& source, const std::string& imgURL) {
  if (!source) return;
  // The picture is loaded into a detached image view, as the download kit
  // fills one, and shown from there.
  auto detached = plat::ui::make<plat::ui::ImageView>(Image::imageNamed(kHeadPlaceholderImage));
  plat::net::ImageLoader::sharedInstance().loadImage(
      getFullPath(imgURL), plat::net::kImageLoadNoOptions, {},
      [source, detached](const plat::net::ImageResult& result) {
        if (result.image) {
          if (Image::Ptr picture = Image::imageWithData(*result.image)) detached->setImage(picture);
        }
        openQuickViewer(detached->image(), *source);
      });
}

void ImageUtil::showImage(const std::string& name, plat::ui::View& imageView) {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return;
  // An empty name leaves the placeholder's own name in both fields, without the resource base.
  std::string big = kHeadPlaceholderImage;
  std::string thumbnail = kHeadPlaceholderImage;
  if (!name.empty()) {
    big = getFullPath(name);
    thumbnail = plat::text::format("%s%s", userImageBase().c_str(), NSStringUtils::getThumbnailImageURL(name).c_str());
  }
  auto model = std::make_shared<BQImageArrayModel>();
  model->setThumbnail(thumbnail);
  model->setBigIma(big);
  auto viewer = plat::ui::make<BQImageArrayView>(
      std::vector<std::shared_ptr<BQImageArrayModel>>{model}, "",
      imageView.convertRectToView(imageView.bounds(), key));
  viewer->setTag(kPagingViewerTag);
  key->addSubview(viewer);
}

void ImageUtil::showAttImages(std::vector<std::shared_ptr<BQImageArrayModel>> images,
                              const std::string& currentImage) {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return;
  // Passes the window's whole frame where the single-picture viewer passes the rectangle of the
  // tapped view.
  key->addSubview(plat::ui::make<BQImageArrayView>(std::move(images), currentImage, key->frame()));
}

// An upright or null picture comes back as the same pointer, with no redraw.
Image::Ptr UIImageFixOrientation::fixOrientation(const Image::Ptr& image) {
  if (!image || image->imageOrientation() == plat::ui::ImageOrientation::Up) return image;
  // The context draws the picture with its orientation applied, which is
  // the transform of the phone's redraw.
  const Size size = image->size();
  return plat::ui::drawImage(size, false, 1, [&](plat::ui::GraphicsContext& ctx) {
    // Copy mode writes the picture's pixels, transparency included, over the empty context without
    // blending.
    ctx.drawImage(*image, Rect(0, 0, size.width, size.height), plat::ui::BlendMode::Copy);
  });
}
