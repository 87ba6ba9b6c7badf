// ImageUtil: the application's stateless image utility: colours from hex
// texts, one-pixel colour images, view snapshots, the size cap of pictures
// before upload, crops and resizes, the address of a user picture, and a
// quick full-screen look at a tapped picture over the key window (with the
// feed's paging viewer for stored pictures). UIImageFixOrientation redraws
// camera pictures upright. Class operations; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {
class GestureRecognizer;
class ImageView;
class View;
}  // namespace plat::ui

class BQImageArrayModel;

// Path piece of user pictures on the resource server.
extern const char* const kUserImagePath;         // "user/image/"
// The bundle picture shown for a user picture that is missing or failed.
extern const char* const kHeadPlaceholderImage;  // "head"

class ImageUtil {
 public:
  // Carries nothing; no operation needs it.
  static ImageUtil& sharedInstance();

  // "#RRGGBB", "0XRRGGBB", "0X#RRGGBB" (blanks around, any case) as an
  // opaque colour in 32-bit components; else the clear colour.
  static plat::ui::Color colorWithStr(std::string_view text);
  // 1 x 1 point images, scale 1, of colorWithStr(text) / of the colour.
  static plat::ui::Image::Ptr getImageWithColorStr(std::string_view text);
  static plat::ui::Image::Ptr createImageWithColor(const plat::ui::Color& color);
  // Orange, white, blue, red or purple, uniformly.
  static plat::ui::Color getRadomColor();
  // Resource base + "user/image/" + the stored name.
  static std::string getFullPath(const std::string& name);
  // Loads the thumbnail of the stored user picture `path` (getFullPath of
  // its "-s" form) into the view, `placeholder` showing until it comes; an
  // empty path keeps the placeholder and asks for nothing.
  static void showThumbnail(plat::ui::ImageView& view, const std::string& path,
                            const plat::ui::Image::Ptr& placeholder);
  // The view as it shows, at the main screen's scale.
  static plat::ui::Image::Ptr createImageFromView(plat::ui::View& view);
  // The image redrawn at its size times the factor, scale 1.
  static plat::ui::Image::Ptr scaleImage(const plat::ui::Image::Ptr& image, float scale);
  // The upload cap: the image whose JPEG form fits `maxSizeKb` as far as
  // re-encoding at 1.0, at 0.6 (not wider than `maxWidth`), scaling to
  // `maxWidth` and re-encoding at the fitting quality reach.
  static plat::ui::Image::Ptr fixImageWithMaxSize(int64_t maxSizeKb, float maxWidth,
                                                  const plat::ui::Image::Ptr& image);
  // The JPEG bytes at quality 1.0 (empty for no image).
  static std::vector<uint8_t> getByteWithImage(const plat::ui::Image::Ptr& image);
  // Scaled to fill the size, then its centre cut out.
  static plat::ui::Image::Ptr getCenterScaleImageWithSize(plat::ui::Size size,
                                                          const plat::ui::Image::Ptr& image);
  static plat::ui::Image::Ptr getSubImageInCenter(plat::ui::Size size,
                                                  const plat::ui::Image::Ptr& image);
  // The part inside the rectangle (bitmap pixels), scale 1, upright; null
  // when nothing of it is inside.
  static plat::ui::Image::Ptr getSubImage(const plat::ui::Rect& rect,
                                          const plat::ui::Image::Ptr& image);
  // Scaled to fit inside width x height, aspect kept, at the screen scale.
  static plat::ui::Image::Ptr resizeImage(const plat::ui::Image::Ptr& image, double width,
                                          double height);

  // The image drawn stretched into a bitmap of `size` at `scale` (0: the
  // screen's), transparent unless `opaque`: the one redraw the image
  // helpers share.
  static plat::ui::Image::Ptr redraw(const plat::ui::Image& image, plat::ui::Size size,
                                     double scale, bool opaque = false);

  // ---- Quick viewer over the key window ----
  // Opens the source image view's picture full screen, growing from it.
  static void showImage(const std::shared_ptr<plat::ui::ImageView>& source);
  // The backdrop's tap: shrinks the picture back and removes the backdrop.
  static void hideImage(plat::ui::GestureRecognizer& tap);
  // Downloads the stored picture (placeholder "head" when it fails), then
  // opens it as showImage does from the source view.
  static void showImage(const std::shared_ptr<plat::ui::View>& source, const std::string& imgURL);
  // The feed's paging viewer on one stored picture, from the source view.
  static void showImage(const std::string& name, plat::ui::View& imageView);
  // The feed's paging viewer on the records, at the one with the key.
  static void showAttImages(std::vector<std::shared_ptr<BQImageArrayModel>> images,
                            const std::string& currentImage);

  // The saved source rectangle of the last quick viewer (tests).
  static plat::ui::Rect quickViewerRect();

 private:
  ImageUtil() = default;
  static void openQuickViewer(const plat::ui::Image::Ptr& image, plat::ui::View& source);
};

// UIImage(fixOrientation).
class UIImageFixOrientation {
 public:
  // The image itself when it is upright, else an upright copy (scale 1,
  // the point size as shown).
  static plat::ui::Image::Ptr fixOrientation(const plat::ui::Image::Ptr& image);
};
