/*
 * Loads, caches, reads and transforms pictures whose pixels sit in a shared Bitmap. Copying an
 * Image copies its scale, orientation and caps but just the pointer to the Bitmap, so most
 * transforms copy first and then change fields on the copy. In-place pixel changes go through
 * mutablePixels, which splits off a shared Bitmap before handing it out. A Bitmap has its pixels
 * from the start or a fill function that ready() runs on the first read. Named pictures and failed
 * names are kept for the process under gNamedMutex, which is released while files are searched and
 * decoded.
 */
#include "platform/ui/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/Bundle.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"

namespace plat::ui {

namespace {

std::mutex gNamedMutex;
// The caller holds gNamedMutex for as long as it uses the returned reference or an iterator into
// it.
std::unordered_map<std::string, Image::Ptr>& namedCache() {
  static std::unordered_map<std::string, Image::Ptr> cache;
  return cache;
}

// The names that found no picture (under gNamedMutex).
std::vector<std::string>& notFound() {
  static std::vector<std::string> names;
  return names;
}

// False for a file that cannot be opened, is not a regular file or ends early; `out` may then hold
// part of it. An empty regular file gives true and an empty buffer, which neither codec
// recognises.
bool readFile(const std::string& path, std::vector<uint8_t>* out) {
  // In one piece, into a buffer of the file's size.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The buffer is sized from st_size, which gives a content length for a regular file but not for
  // a pipe or device.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < out->size()) {
      const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
      // A signal interrupted the read before any byte came; `done` is unchanged, so the same range
      // is asked for again.
      if (n < 0 && errno == EINTR) continue;
      // Zero means the file is now shorter than fstat said. Failing here keeps the unread zero
      // tail from passing as file content.
      if (n <= 0) ok = false;
      else done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

// True for the quarter turns, where the shown width is the bitmap's height.
bool swapsAxes(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right ||
         o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
}

// Each channel is multiplied by alpha before its one rounding to a byte. Red 1 at alpha 0.5 gives
// 127.5, rounded to 128 in both, so the word is 0x80800000.
inline uint32_t premultiply(double r, double g, double b, double a) {
  const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return (byte(a) << 24) | (byte(r * a) << 16) | (byte(g * a) << 8) | byte(b * a);
}

}  // namespace

// The pixels, made once by `fill` when the image was made lazily.
struct Image::Bitmap {
  // Empty in a lazy bitmap until ready() has run, so reads go through ready().
  std::vector<uint32_t> pixels;
  size_t count = 0;
  Fill fill;  // until the pixels are made
  // A once_flag cannot be copied, so neither can a Bitmap; mutablePixels builds a new one from the
  // pixels and count.
  std::once_flag made;
  // The PNG file the pixels are the picture of (a bundle picture's), kept
  // as the picture's PNG data until the pixels are changed.
  std::shared_ptr<const std::vector<uint8_t>> png;
  // Pixels that lie elsewhere, read in place until the image's own are
  // changed.
  std::shared_ptr<const uint32_t> held;

  const std::vector<uint32_t>& ready() {
    // Threads that arrive during the fill wait here and then see the finished pixels. If the fill
    // throws, the flag stays unset and `fill` is still there, so the next call tries again.
    std::call_once(made, [this] {
      if (!fill) return;
      fill(pixels);
      // Frees what the function captured, such as the source bitmap of a blur, which would
      // otherwise live as long as this picture.
      Fill().swap(fill);
      // A PNG that fails to decode leaves `pixels` empty. Filling up to `count` keeps every index
      // within width × height valid, and the picture shows clear.
      if (pixels.size() != count) pixels.assign(count, 0);
    });
    return pixels;
  }
};

// Negative sides become 0, and a scale that is zero, negative or not a number becomes 1, so size()
// can divide by it.
Image::Image(int pixelWidth, int pixelHeight, double scale)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1),
      bitmap_(std::make_shared<Bitmap>()) {
  // The cast makes the product a size_t: 50000 × 50000 is 2,500,000,000, too large for a 32-bit
  // int.
  bitmap_->count = static_cast<size_t>(width_) * height_;
  bitmap_->pixels.assign(bitmap_->count, 0);
}

Image::Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint32_t> pixels)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1),
      bitmap_(std::make_shared<Bitmap>()) {
  bitmap_->count = static_cast<size_t>(width_) * height_;
  if (pixels.size() == bitmap_->count) {
    bitmap_->pixels = std::move(pixels);
  } else {
    bitmap_->pixels.assign(bitmap_->count, 0);
  }
}

Image::Image(int pixelWidth, int pixelHeight, double scale, std::shared_ptr<const uint32_t> pixels)
    : width_(std::max(0, pixelWidth)), height_(std::max(0, pixelHeight)), scale_(scale > 0 ? scale : 1) {
  const size_t count = static_cast<size_t>(width_) * height_;
  if (!pixels) {
    bitmap_ = std::make_shared<Bitmap>();
    bitmap_->count = count;
    bitmap_->pixels.assign(count, 0);
    return;
  }
  // The function captures a bare pointer; `held` is what keeps that memory alive. So `held` may be
  // dropped only after the fill has run.
  const uint32_t* from = pixels.get();
  bitmap_ = lazyBitmap(count, [from, count](std::vector<uint32_t>& out) { out.assign(from, from + count); });
  bitmap_->held = std::move(pixels);
}

std::shared_ptr<Image::Bitmap> Image::lazyBitmap(size_t count, Fill fill) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->count = count;
  bitmap->fill = std::move(fill);
  return bitmap;
}

const std::vector<uint32_t>& Image::pixels() const { return bitmap_->ready(); }

// While `held` is set this returns the outside memory and makes no copy. After mutablePixels has
// cleared it, the image's own pixels are returned.
const uint32_t* Image::pixelData() const { return bitmap_->held ? bitmap_->held.get() : bitmap_->ready().data(); }

// Call this anew for each round of changes: if the image is copied afterwards, the two share the
// bitmap again, and writing through an old reference would change both.
std::vector<uint32_t>& Image::mutablePixels() {
  // Must come first: the fill may read the memory that `held` keeps, which is released below.
  const std::vector<uint32_t>& current = bitmap_->ready();
  if (bitmap_.use_count() > 1) {
    // The new bitmap has no fill, so its ready() returns these pixels as they are. `current` lies
    // in the old bitmap, which bitmap_ keeps alive until the copy is done.
    auto own = std::make_shared<Bitmap>();
    own->pixels = current;
    own->count = current.size();
    bitmap_ = std::move(own);
  }
  // Otherwise pngData would return the file's old bytes for changed pixels.
  bitmap_->png.reset();
  // The image's own pixels from now on, changed in place.
  bitmap_->held.reset();
  return bitmap_->pixels;
}

std::shared_ptr<Image> Image::namedFromFile(const std::string& path, double scale) {
  std::vector<uint8_t> data;
  if (!readFile(path, &data)) return nullptr;
  uint32_t width = 0, height = 0;
  if (codec::isPng(data)) {
    // Only the header now; the pixels when the picture is first drawn.
    if (!codec::readPngSize(data, &width, &height)) return nullptr;
    // Made 0 × 0 so that no full-size pixel buffer is allocated before the lazy bitmap takes its
    // place.
    auto image = std::make_shared<Image>(0, 0, scale);
    image->width_ = static_cast<int>(width);
    image->height_ = static_cast<int>(height);
    auto file = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    image->bitmap_ = lazyBitmap(static_cast<size_t>(width) * height,
                                [file, width, height](std::vector<uint32_t>& pixels) {
                                  codec::decodePngPixels(*file, width, height, &pixels);
                                });
    // The fill function holds its own reference to the same bytes, so moving this one leaves the
    // decode intact.
    image->bitmap_->png = std::move(file);
    return image;
  }
  auto decoded = imageWithData(data, scale);
  // imageWithData returns a pointer to const, and imageNamed must still set name_. The copy shares
  // the decoded bitmap.
  return decoded ? std::make_shared<Image>(*decoded) : nullptr;
}

// The lock is not held while loading, so two threads asking for a new name may both load it; the
// later store replaces the earlier and both pictures stay valid. A miss is not cached: the next
// call searches again.
Image::Ptr Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gNamedMutex);
    auto it = namedCache().find(name);
    if (it != namedCache().end()) return it->second;
  }
  const Bundle& bundle = Bundle::main();
  const int screenScale = static_cast<int>(std::lround(Screen::mainScreen().scale()));
  std::vector<std::pair<std::string, double>> candidates;
  // Any dot counts as a type, and then no ".png" or ".jpg" is added.
  const bool hasType = name.find('.') != std::string::npos;
  // The scaled files of `base` with type `ext`, the screen's own scale first.
  auto addScaled = [&](const std::string& base, const std::string& ext) {
    // Order by screen scale: 3 tries @3x, @2x; 2 tries @2x, then @3x; 1 tries @3x, then @2x. The
    // unscaled file comes after these.
    for (int s = std::max(1, screenScale); s >= 2; --s) {
      candidates.push_back({base + "@" + std::to_string(s) + "x" + ext, s});
    }
    if (screenScale < 3) candidates.push_back({base + "@3x" + ext, 3});
    if (screenScale < 2) candidates.push_back({base + "@2x" + ext, 2});
  };
  if (hasType) {
    const bool at2 = name.find("@2x.") != std::string::npos;
    const bool at3 = name.find("@3x.") != std::string::npos;
    // A name with its type still finds the scaled files of that name, as
    // one without: "close5.png" is "close5@2x.png" on a 2x screen.
    if (!at2 && !at3) {
      const size_t dot = name.rfind('.');
      addScaled(name.substr(0, dot), name.substr(dot));
    }
    candidates.push_back({name, at3 ? 3 : at2 ? 2 : 1});
  } else {
    addScaled(name, ".png");
    candidates.push_back({name + ".png", 1});
    candidates.push_back({name + ".jpg", 1});
  }
  for (const auto& [file, scale] : candidates) {
    auto path = bundle.pathForResource(file, "");
    // A candidate that is missing, or is found but cannot be decoded, gives way to the next.
    if (!path) continue;
    auto named = namedFromFile(*path, scale);
    if (!named) continue;
    // Set before the picture is shared through the cache, and to the name asked for, not the file
    // found.
    named->name_ = name;
    std::lock_guard<std::mutex> lock(gNamedMutex);
    namedCache()[name] = named;
    return named;
  }
  std::lock_guard<std::mutex> lock(gNamedMutex);
  // The linear search keeps each name once and in the order first asked.
  if (std::find(notFound().begin(), notFound().end(), name) == notFound().end()) notFound().push_back(name);
  return nullptr;
}

std::vector<std::string> Image::namesNotFound() {
  std::lock_guard<std::mutex> lock(gNamedMutex);
  return notFound();
}

// Pictures already handed out live on through their own pointers. The list of names not found is
// kept.
void Image::clearNamedCache() {
  std::lock_guard<std::mutex> lock(gNamedMutex);
  namedCache().clear();
}

// The format is told from the leading bytes, so a file's extension plays no part. Pixels are
// decoded at once here, unlike a bundle PNG's.
Image::Ptr Image::imageWithData(const std::vector<uint8_t>& data, double scale) {
  std::shared_ptr<Image> out;
  if (codec::isPng(data)) {
    if (!codec::decodePng(data, &out, scale)) return nullptr;
    return out;
  }
  if (codec::isJpeg(data)) {
    ImageOrientation orientation = ImageOrientation::Up;
    if (!codec::decodeJpeg(data, &out, scale, &orientation)) return nullptr;
    // The pixels stay as stored in the file; the tag is kept as orientation_, which size() and
    // drawing take into account.
    out->orientation_ = orientation;
    return out;
  }
  return nullptr;
}

Image::Ptr Image::imageWithContentsOfFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (!readFile(path, &data)) return nullptr;
  double scale = 1;
  if (path.find("@2x.") != std::string::npos) scale = 2;
  if (path.find("@3x.") != std::string::npos) scale = 3;
  return imageWithData(data, scale);
}

// No pixel is touched: a bitmap 100 pixels wide given scale 2 becomes 50 points wide and still
// shares its pixels. Caps, rendering mode and name carry over from the source.
Image::Ptr Image::imageWithImage(const Ptr& image, double scale, ImageOrientation orientation) {
  if (!image) return nullptr;
  auto copy = std::make_shared<Image>(*image);
  copy->scale_ = scale > 0 ? scale : 1;
  copy->orientation_ = orientation;
  return copy;
}

std::vector<uint8_t> Image::pngData() const {
  // A bundle picture as it came is its own file's PNG, with the very pixels
  // it decodes to.
  if (orientation_ == ImageOrientation::Up && bitmap_->png) return *bitmap_->png;
  if (orientation_ == ImageOrientation::Up) return codec::encodePng(*this);
  // The file's bytes hold the unturned bitmap, so a turned picture is redrawn and encoded anew
  // even when `png` is set.
  return codec::encodePng(*uprightImage());
}

std::vector<uint8_t> Image::jpegData(double quality) const {
  return codec::encodeJpeg(*this, std::clamp(quality, 0.0, 1.0), orientation_);
}

Size Image::size() const {
  const Size s{width_ / scale_, height_ / scale_};
  // A 300 × 200 bitmap at scale 2 is 150 × 100 points, shown as 100 × 150 when turned Right.
  return swapsAxes(orientation_) ? Size{s.height, s.width} : s;
}

Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clearColor();
  const uint32_t p = pixels()[static_cast<size_t>(y) * width_ + x];
  const double a = ((p >> 24) & 0xFF) / 255.0;
  // A clear pixel has no colour to recover, and the division below needs a nonzero alpha. For
  // 0x80800000, red is (128/255) / (128/255) = 1.
  if (a <= 0) return Color::clearColor();
  return {((p >> 16) & 0xFF) / 255.0 / a, ((p >> 8) & 0xFF) / 255.0 / a, (p & 0xFF) / 255.0 / a, a};
}

// Makes a lazy picture's pixels and scans up to the first one that is not opaque; a picture of no
// pixels gives false.
bool Image::hasAlpha() const {
  const std::vector<uint32_t>& px = pixels();
  return std::any_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
}

Image::Ptr Image::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
  const Size s = size();
  EdgeInsets caps;
  caps.left = std::max(0, leftCapWidth);
  caps.top = std::max(0, topCapHeight);
  // The stretched part is the one point after each cap; no cap stretches
  // the whole image along that axis.
  caps.right = leftCapWidth > 0 ? std::max(0.0, s.width - caps.left - 1) : 0;
  caps.bottom = topCapHeight > 0 ? std::max(0.0, s.height - caps.top - 1) : 0;
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = caps;
  copy->resizable_ = true;
  copy->resizingMode_ = ImageResizingMode::Stretch;
  return copy;
}

Image::Ptr Image::resizableImageWithCapInsets(const EdgeInsets& capInsets, ImageResizingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = capInsets;
  copy->resizable_ = true;
  copy->resizingMode_ = mode;
  return copy;
}

Image::Ptr Image::imageWithRenderingMode(ImageRenderingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->renderingMode_ = mode;
  return copy;
}

Image::Ptr Image::imageTintedWithColor(const Color& color) const {
  auto copy = std::make_shared<Image>(*this);
  // The copy still shares its bitmap with this image, so mutablePixels gives it its own and the
  // source stays unchanged.
  for (uint32_t& p : copy->mutablePixels()) {
    // The source's colour is dropped and the alphas multiply: 128 with a colour alpha of 0.5 gives
    // 64.
    const double a = ((p >> 24) & 0xFF) / 255.0 * color.alpha;
    p = premultiply(color.red, color.green, color.blue, a);
  }
  copy->renderingMode_ = ImageRenderingMode::AlwaysOriginal;
  return copy;
}

Image::Ptr Image::croppedToPixelRect(const Rect& pixelRect) const {
  const Rect inside = pixelRect.integral().intersection(Rect(0, 0, width_, height_));
  if (inside.isEmpty()) return nullptr;
  const int x0 = static_cast<int>(inside.x()), y0 = static_cast<int>(inside.y());
  const int w = static_cast<int>(inside.width()), h = static_cast<int>(inside.height());
  auto out = std::make_shared<Image>(w, h, 1);
  const std::vector<uint32_t>& from = pixels();
  std::vector<uint32_t>& to = out->mutablePixels();
  for (int y = 0; y < h; ++y) {
    // Rows are cut from the full width: with width_ 10, x0 2, y0 3 and w 4, row 0 copies from
    // index 32 to 0 and row 1 from 42 to 4.
    std::copy_n(&from[static_cast<size_t>(y0 + y) * width_ + x0], w, &to[static_cast<size_t>(y) * w]);
  }
  return out;
}

Image::Ptr Image::gaussianBlur(double radius) const {
  auto out = std::make_shared<Image>(*this);
  if (radius <= 0 || width_ == 0 || height_ == 0) return out;
  // Made when first drawn: the source's bitmap is kept till then.
  const Image source(*this);
  out->bitmap_ = lazyBitmap(static_cast<size_t>(width_) * height_, [source, radius](std::vector<uint32_t>& blurred) {
    const int width = source.width_, height = source.height_;
    const std::vector<uint32_t>& pixels = source.pixels();
    // A Gaussian with sigma = radius, cut at three sigmas; separable, edges
    // clamped, on premultiplied channels.
    const int reach = std::max(1, static_cast<int>(std::ceil(radius * 3)));
    std::vector<double> kernel(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += kernel[i + reach] = std::exp(-(i * i) / (2 * radius * radius));
    // Weights that add up to 1 leave an even area at its own value.
    for (double& k : kernel) k /= sum;
    // Four doubles a pixel, unrounded between the passes, so each channel is rounded once at the
    // end.
    std::vector<double> tmp(static_cast<size_t>(width) * height * 4);
    // Channel 0 is alpha (shift 24) and 3 is blue (shift 0); the packing at the end uses the same
    // shifts.
    auto channel = [](uint32_t p, int c) { return static_cast<double>((p >> (24 - 8 * c)) & 0xFF); };
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double acc[4] = {0, 0, 0, 0};
        for (int i = -reach; i <= reach; ++i) {
          const int sx = std::clamp(x + i, 0, width - 1);
          const uint32_t p = pixels[static_cast<size_t>(y) * width + sx];
          for (int c = 0; c < 4; ++c) acc[c] += kernel[i + reach] * channel(p, c);
        }
        for (int c = 0; c < 4; ++c) tmp[(static_cast<size_t>(y) * width + x) * 4 + c] = acc[c];
      }
    }
    blurred.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double acc[4] = {0, 0, 0, 0};
        for (int i = -reach; i <= reach; ++i) {
          // Past the top or bottom the edge row is repeated, as the first pass repeats the edge
          // column.
          const int sy = std::clamp(y + i, 0, height - 1);
          for (int c = 0; c < 4; ++c) acc[c] += kernel[i + reach] * tmp[(static_cast<size_t>(sy) * width + x) * 4 + c];
        }
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
          p |= static_cast<uint32_t>(std::clamp(std::lround(acc[c]), 0L, 255L)) << (24 - 8 * c);
        }
        blurred[static_cast<size_t>(y) * width + x] = p;
      }
    }
  });
  return out;
}

Image::Ptr Image::uprightImage() const {
  if (orientation_ == ImageOrientation::Up) return std::make_shared<Image>(*this);
  Image plain(*this);
  // The whole picture is to be drawn at its own size, so the caps are taken off the copy before
  // drawing.
  plain.capInsets_ = {};
  plain.resizable_ = false;
  const Size shown = size();
  auto drawn = drawImage(shown, false, scale_, [&](GraphicsContext& ctx) {
    ctx.drawImage(plain, Rect(0, 0, shown.width, shown.height), BlendMode::Copy);
  });
  // The rendering mode is carried over to the new picture; the caps and the bundle name are not.
  drawn->renderingMode_ = renderingMode_;
  return drawn;
}

}  // namespace plat::ui
