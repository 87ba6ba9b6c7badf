// PNG through libpng's simplified interface, JPEG through TurboJPEG, with
// the JPEG orientation tag (EXIF) read on decode and written on encode.
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Image.h"

namespace plat::ui::codec {

namespace {

// RGBA bytes (straight alpha) to premultiplied ARGB words and back.
void fromRgba(const uint8_t* rgba, size_t count, uint32_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
    out[i] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
  }
}

void toRgba(const uint32_t* px, size_t count, uint8_t* rgba, bool straight) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = px[i];
    const uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (straight && a > 0 && a < 255) {
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    rgba[4 * i] = static_cast<uint8_t>(r);
    rgba[4 * i + 1] = static_cast<uint8_t>(g);
    rgba[4 * i + 2] = static_cast<uint8_t>(b);
    rgba[4 * i + 3] = static_cast<uint8_t>(a);
  }
}

// EXIF orientation numbers and the phone's orientations.
int exifFromOrientation(ImageOrientation o) {
  switch (o) {
    case ImageOrientation::Up: return 1;
    case ImageOrientation::UpMirrored: return 2;
    case ImageOrientation::Down: return 3;
    case ImageOrientation::DownMirrored: return 4;
    case ImageOrientation::LeftMirrored: return 5;
    case ImageOrientation::Right: return 6;
    case ImageOrientation::RightMirrored: return 7;
    case ImageOrientation::Left: return 8;
  }
  return 1;
}

ImageOrientation orientationFromExif(int v) {
  switch (v) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
  }
}

// The orientation tag (0x0112) of the first EXIF segment; 1 without one.
int readExifOrientation(const std::vector<uint8_t>& d) {
  size_t pos = 2;
  while (pos + 4 <= d.size() && d[pos] == 0xFF) {
    const uint8_t marker = d[pos + 1];
    const size_t len = (static_cast<size_t>(d[pos + 2]) << 8) | d[pos + 3];
    if (marker == 0xDA || len < 2 || pos + 2 + len > d.size()) break;
    if (marker == 0xE1 && len >= 16 && std::memcmp(&d[pos + 4], "Exif\0\0", 6) == 0) {
      const size_t tiff = pos + 10;
      const size_t end = pos + 2 + len;
      const bool little = d[tiff] == 'I';
      auto u16 = [&](size_t at) -> unsigned {
        if (at + 2 > end) return 0;
        return little ? d[at] | (d[at + 1] << 8) : (d[at] << 8) | d[at + 1];
      };
      auto u32 = [&](size_t at) -> size_t {
        if (at + 4 > end) return 0;
        return little ? d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<size_t>(d[at + 3]) << 24)
                      : (static_cast<size_t>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
      };
      const size_t ifd = tiff + u32(tiff + 4);
      const unsigned count = u16(ifd);
      for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > end) break;
        if (u16(entry) == 0x0112) return static_cast<int>(u16(entry + 8));
      }
      return 1;
    }
    pos += 2 + len;
  }
  return 1;
}

// A minimal big-endian EXIF segment holding only the orientation tag.
std::vector<uint8_t> exifSegment(int orientation) {
  std::vector<uint8_t> s = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                            'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF head, IFD at 8
                            0x00, 0x01,                                      // one entry
                            0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // orientation, SHORT, 1
                            0x00, static_cast<uint8_t>(orientation), 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00};                         // no next IFD
  return s;
}

}  // namespace

bool isPng(const std::vector<uint8_t>& d) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return d.size() >= 8 && std::memcmp(d.data(), sig, 8) == 0;
}

bool isJpeg(const std::vector<uint8_t>& d) {
  return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

bool fitsDecodeLimits(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxDecodedSide && height <= kMaxDecodedSide &&
         width * height <= kMaxDecodedPixels;
}

namespace {

// libpng's reading of everything before the image data (the header, the
// palette, the chunks between, with its own checks); the size when all
// passed and fits the limits.
bool beginPngRead(const std::vector<uint8_t>& data, png_image* image) {
  std::memset(image, 0, sizeof *image);
  image->version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(image, data.data(), data.size())) return false;
  if (!fitsDecodeLimits(image->width, image->height)) {
    png_image_free(image);
    return false;
  }
  return true;
}

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// True when the image data chunks are there, whole and with right
// checksums: the run of "IDAT" chunks the decoder reads, which it ends at
// the first chunk of another type (what follows the run, the end chunk
// too, it never reads).
bool pngImageDataWhole(const std::vector<uint8_t>& data) {
  size_t pos = 8;
  bool inData = false;
  while (pos + 8 <= data.size()) {
    const uint32_t length = bigEndian32(&data[pos]);
    const bool isData = std::memcmp(&data[pos + 4], "IDAT", 4) == 0;
    if (inData && !isData) return true;
    // A chunk is at most 2^31 - 1 bytes long; this one must fit the file.
    if (length > 0x7FFFFFFFu || data.size() - pos < 12 + size_t{length}) return false;
    if (isData) {
      inData = true;
      const uint32_t stored = bigEndian32(&data[pos + 8 + length]);
      if (crc32(crc32(0L, Z_NULL, 0), &data[pos + 4], length + 4) != stored) return false;
    }
    pos += 12 + size_t{length};
  }
  return inData;
}

}  // namespace

bool readPngSize(const std::vector<uint8_t>& data, uint32_t* width, uint32_t* height) {
  if (!isPng(data)) return false;
  png_image image;
  if (!beginPngRead(data, &image)) return false;
  png_image_free(&image);
  if (!pngImageDataWhole(data)) return false;
  *width = image.width;
  *height = image.height;
  return true;
}

namespace {

// Reads a begun image's pixels, width x height, into `pixels`; the image is
// freed either way.
bool finishPngRead(png_image* image, uint32_t* pixels) {
  image->format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(*image));
  if (!png_image_finish_read(image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(image);
    return false;
  }
  fromRgba(rgba.data(), static_cast<size_t>(image->width) * image->height, pixels);
  return true;
}

}  // namespace

bool decodePngPixels(const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                     std::vector<uint32_t>* pixels) {
  png_image image;
  if (!beginPngRead(data, &image)) return false;
  if (image.width != width || image.height != height) {
    png_image_free(&image);
    return false;
  }
  std::vector<uint32_t> decoded(static_cast<size_t>(width) * height);
  if (!finishPngRead(&image, decoded.data())) return false;
  pixels->swap(decoded);
  return true;
}

bool decodePng(const std::vector<uint8_t>& data, std::shared_ptr<Image>* out, double scale) {
  png_image image;
  if (!beginPngRead(data, &image)) return false;
  auto img = std::make_shared<Image>(static_cast<int>(image.width), static_cast<int>(image.height), scale);
  if (!finishPngRead(&image, img->mutablePixels().data())) return false;
  *out = img;
  return true;
}

std::vector<uint8_t> encodePng(const Image& upright) {
  if (upright.pixelWidth() == 0 || upright.pixelHeight() == 0) return {};
  std::vector<uint8_t> rgba(static_cast<size_t>(upright.pixelWidth()) * upright.pixelHeight() * 4);
  toRgba(upright.pixels().data(), upright.pixels().size(), rgba.data(), true);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(upright.pixelWidth());
  image.height = static_cast<png_uint_32>(upright.pixelHeight());
  image.format = PNG_FORMAT_RGBA;
  // Speed over size: the same pixels, a somewhat larger file. One pass into
  // a buffer of the largest size such a picture can take (asking for the
  // size first would compress the whole picture twice).
  image.flags = PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool decodeJpeg(const std::vector<uint8_t>& data, std::shared_ptr<Image>* out, double scale,
                ImageOrientation* orientation) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return false;
  int w = 0, h = 0, sub = 0, space = 0;
  bool ok = tjDecompressHeader3(tj, data.data(), static_cast<unsigned long>(data.size()), &w, &h, &sub, &space) == 0 &&
            w > 0 && h > 0 && fitsDecodeLimits(static_cast<uint64_t>(w), static_cast<uint64_t>(h));
  std::vector<uint8_t> rgba;
  if (ok) {
    rgba.resize(static_cast<size_t>(w) * h * 4);
    ok = tjDecompress2(tj, data.data(), static_cast<unsigned long>(data.size()), rgba.data(), w, 0, h,
                       TJPF_RGBA, TJFLAG_ACCURATEDCT) == 0;
  }
  tjDestroy(tj);
  if (!ok) return false;
  auto img = std::make_shared<Image>(w, h, scale);
  fromRgba(rgba.data(), static_cast<size_t>(w) * h, img->mutablePixels().data());
  *out = img;
  if (orientation) *orientation = orientationFromExif(readExifOrientation(data));
  return true;
}

std::vector<uint8_t> encodeJpeg(const Image& image, double quality, ImageOrientation orientation) {
  if (image.pixelWidth() == 0 || image.pixelHeight() == 0) return {};
  // JPEG keeps no alpha: premultiplied colours are the picture over black.
  std::vector<uint8_t> rgba(static_cast<size_t>(image.pixelWidth()) * image.pixelHeight() * 4);
  toRgba(image.pixels().data(), image.pixels().size(), rgba.data(), false);
  tjhandle tj = tjInitCompress();
  if (!tj) return {};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  const bool ok = tjCompress2(tj, rgba.data(), image.pixelWidth(), 0, image.pixelHeight(), TJPF_RGBA, &buffer,
                              &size, TJSAMP_420, q, TJFLAG_ACCURATEDCT) == 0;
  std::vector<uint8_t> out;
  if (ok && size > 2) {
    out.assign(buffer, buffer + size);
    if (orientation != ImageOrientation::Up) {
      const auto seg = exifSegment(exifFromOrientation(orientation));
      out.insert(out.begin() + 2, seg.begin(), seg.end());
    }
  }
  if (buffer) tjFree(buffer);
  tjDestroy(tj);
  return out;
}

}  // namespace plat::ui::codec
