// Image: a decoded picture: a bitmap of premultiplied 32-bit pixels with a
// scale (pixels per point) and one of eight orientations, and how it is to
// be drawn (stretchable or resizable caps, template rendering). Decodes
// and encodes PNG and JPEG; images by name come from the main bundle and
// are cached for the process. Immutable once made; shared by
// std::shared_ptr and safe to read from any thread. Images made from one
// another share one bitmap until one of them is changed. A bundle PNG is
// decoded when its pixels are first needed (drawn, read, encoded), as a
// phone does it; its size is known from the file's header at once. A
// blurred image is likewise made when its pixels are first needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {

// The orientations of the phone's pictures, by their system numbers.
enum class ImageOrientation {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7,
};

enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
enum class ImageResizingMode { Tile, Stretch };

class Image {
 public:
  using Ptr = std::shared_ptr<const Image>;

  // A bitmap of the given pixel size, all transparent.
  Image(int pixelWidth, int pixelHeight, double scale = 1);
  // A bitmap of these pixels (premultiplied ARGB, rows of pixelWidth),
  // taken without a copy; all transparent when their count is not the size's.
  Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint32_t> pixels);
  // A bitmap of pixels that lie elsewhere and never change (memory mapped
  // read-only, say), pixelWidth × pixelHeight of them, read in place:
  // `pixels` keeps that memory as long as an image holds it. Drawn with no
  // copy; pixels() and the operations below copy them once, when first
  // asked.
  Image(int pixelWidth, int pixelHeight, double scale, std::shared_ptr<const uint32_t> pixels);

  // ---- Making images ----
  // The bundle image of that name ("head", "return", "icon@2x.png"): the
  // "@2x" and "@3x" forms are tried at the screen's scale, then the plain
  // name with ".png" and ".jpg". Cached; null when there is none.
  static Ptr imageNamed(const std::string& name);
  // Forgets the named-image cache (tests that change resources).
  static void clearNamedCache();
  // The names asked for by imageNamed that found no picture, each once,
  // in the order first asked (the host reports them beside its pictures).
  static std::vector<std::string> namesNotFound();
  // Decodes PNG or JPEG bytes (JPEG's orientation tag is read); null when
  // they are neither or are damaged.
  static Ptr imageWithData(const std::vector<uint8_t>& data, double scale = 1);
  static Ptr imageWithContentsOfFile(const std::string& path);
  // The same pixels with another scale and orientation.
  static Ptr imageWithImage(const Ptr& image, double scale, ImageOrientation orientation);

  // ---- Encoding ----
  // PNG of the picture as it shows (the orientation drawn in: PNG keeps
  // no orientation); empty on failure. A bundle PNG picture whose pixels
  // were not changed gives its file's own bytes.
  std::vector<uint8_t> pngData() const;
  // JPEG at `quality` 0 to 1, the orientation kept as the file's
  // orientation tag; empty on failure.
  std::vector<uint8_t> jpegData(double quality) const;

  // ---- Reading ----
  // Size in points, as shown (width and height swap for the left and
  // right orientations).
  Size size() const;
  double scale() const { return scale_; }
  ImageOrientation imageOrientation() const { return orientation_; }
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  // The bitmap's pixel, unpremultiplied, in the bitmap's own (unrotated)
  // coordinates; clear outside.
  Color pixelAt(int x, int y) const;
  // Premultiplied ARGB, native byte order, rows of pixelWidth(). The first
  // call on a picture made lazily makes its pixels (and may wait for
  // another thread making them).
  const std::vector<uint32_t>& pixels() const;
  // The same pixels where they lie (as an image of pixels held elsewhere
  // holds them), for drawing: pixelWidth() × pixelHeight() of them.
  const uint32_t* pixelData() const;
  // This image's own pixels to change: a bitmap shared with another image
  // is copied first.
  std::vector<uint32_t>& mutablePixels();
  // True when some pixel is not fully opaque.
  bool hasAlpha() const;
  // The bundle name it was loaded by ("" for others), for dumps.
  const std::string& name() const { return name_; }

  // ---- Drawing forms ----
  // Stretchable: the caps stay, the one pixel (point) after each cap is
  // stretched; 0 caps stretch the whole image.
  Ptr stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
  Ptr resizableImageWithCapInsets(const EdgeInsets& capInsets,
                                  ImageResizingMode mode = ImageResizingMode::Tile) const;
  EdgeInsets capInsets() const { return capInsets_; }
  bool isResizable() const { return resizable_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }
  int leftCapWidth() const { return static_cast<int>(capInsets_.left); }
  int topCapHeight() const { return static_cast<int>(capInsets_.top); }
  Ptr imageWithRenderingMode(ImageRenderingMode mode) const;
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  // The picture's shape filled with `color`: the colour where the picture
  // is opaque, transparent elsewhere (how template images are shown).
  Ptr imageTintedWithColor(const Color& color) const;

  // ---- Pixel operations ----
  // The part of the bitmap inside `pixelRect` (bitmap pixels; clipped to
  // the bitmap), scale 1, orientation up; null when nothing is inside.
  Ptr croppedToPixelRect(const Rect& pixelRect) const;
  // The picture blurred by a Gaussian of `radius` pixels, same size.
  Ptr gaussianBlur(double radius) const;
  // The picture drawn upright (orientation up), same point size and scale.
  Ptr uprightImage() const;

  Image(const Image&) = default;

 private:
  struct Bitmap;
  using Fill = std::function<void(std::vector<uint32_t>& pixels)>;
  // A bitmap of `count` pixels that `fill` makes on first need; pixels it
  // leaves of another count show clear.
  static std::shared_ptr<Bitmap> lazyBitmap(size_t count, Fill fill);
  // The picture of a bundle file, a PNG not yet decoded; null when the
  // file cannot be read or is no whole picture.
  static std::shared_ptr<Image> namedFromFile(const std::string& path, double scale);

  int width_ = 0;
  int height_ = 0;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::Up;
  std::shared_ptr<Bitmap> bitmap_;
  EdgeInsets capInsets_;
  bool resizable_ = false;
  ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  std::string name_;
};

// Decoders and encoders behind Image (libpng and TurboJPEG).
namespace codec {
bool isPng(const std::vector<uint8_t>& data);
bool isJpeg(const std::vector<uint8_t>& data);
// The most pixels a decoded picture may have (a side at most 32768): a
// file that claims more is refused as damaged, so that a picture from a
// peer cannot ask for more memory than a phone has.
inline constexpr uint64_t kMaxDecodedPixels = 40'000'000;
inline constexpr uint32_t kMaxDecodedSide = 32768;
bool fitsDecodeLimits(uint64_t width, uint64_t height);
// Fills an image with the decoded pixels; false on damaged data.
bool decodePng(const std::vector<uint8_t>& data, std::shared_ptr<Image>* out, double scale);
// The pixel size of a PNG file whose structure is whole, read without
// decoding it: what the decoder reads before the image data, with its own
// checks (signature, header within the decode limits, palette, checksums),
// then the image data chunks, whole and with right checksums. False for a
// truncated or damaged file, also one damaged only in an image data chunk
// after the end of its compressed stream, which the decoder never reads; a
// file it passes fails to decode only when its compressed data are wrong
// under a right checksum.
bool readPngSize(const std::vector<uint8_t>& data, uint32_t* width, uint32_t* height);
// Decodes a PNG of that pixel size into premultiplied pixels; false when it
// does not decode or has another size.
bool decodePngPixels(const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                     std::vector<uint32_t>* pixels);
bool decodeJpeg(const std::vector<uint8_t>& data, std::shared_ptr<Image>* out, double scale,
                ImageOrientation* orientation);
std::vector<uint8_t> encodePng(const Image& upright);
std::vector<uint8_t> encodeJpeg(const Image& image, double quality, ImageOrientation orientation);
}  // namespace codec

}  // namespace plat::ui
