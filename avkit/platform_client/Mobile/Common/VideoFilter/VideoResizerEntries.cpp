// The resizer's per-type entries: centred fit, the fixed-ratio downscalers,
// the NV12 conversions and the table-driven bilinear resample.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

namespace resizerentries_detail {

// Within this many pixels (or rows) the frame is fitted, not scaled.
constexpr int kFitSlack = 16;
// A padded decoder frame's border: luma 32, chroma 16 on each side.
constexpr int kPadLuma = 32;
// Twice kPadLuma, the border of both sides together; i420Source relies on the two agreeing.
constexpr int kPadExtra = 64;

// One plane of a source frame: samples `step` bytes apart, rows `stride`
// bytes apart.
struct Plane {
  const uint8_t* data = nullptr;
  int stride = 0;
  int step = 1;
  int width = 0;
  int height = 0;
  // No bounds check; callers keep x and y inside the plane. The step lets the same loops read
  // packed planes and interleaved NV12 chroma.
  uint8_t at(int x, int y) const {
    return data[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * step];
  }
};

// Has no step because output planes are packed; at returns a reference, so fillPlane can take a
// row's address from it.
struct OutPlane {
  uint8_t* data = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
  uint8_t& at(int x, int y) { return data[static_cast<size_t>(y) * stride + x]; }
};

struct I420Source {
  Plane y, u, v;
};

// Builds views without copying, so src must outlive them. For a padded 320 x 240 frame the stride
// is 384, the luma allocation 384 * 304 = 116736 bytes, and the picture starts at 32 * 384 + 32 =
// 12320. U begins at 116736 and V at 116736 + 29184 = 145920, each with its picture 16 * 192 + 16
// = 3088 bytes further in.
I420Source i420Source(const uint8_t* src, int width, int height, bool padded) {
  I420Source s;
  const int cw = width / 2;
  const int ch = height / 2;
  if (padded) {
    const int stride = width + kPadExtra;
    const size_t lumaBytes = static_cast<size_t>(stride) * (height + kPadExtra);
    const int cstride = stride / 2;
    const int cpad = kPadLuma / 2;
    s.y = {src + static_cast<size_t>(kPadLuma) * stride + kPadLuma, stride, 1, width, height};
    const uint8_t* u = src + lumaBytes;
    const uint8_t* v = u + lumaBytes / 4;
    s.u = {u + static_cast<size_t>(cpad) * cstride + cpad, cstride, 1, cw, ch};
    s.v = {v + static_cast<size_t>(cpad) * cstride + cpad, cstride, 1, cw, ch};
  } else {
    const size_t luma = static_cast<size_t>(width) * height;
    s.y = {src, width, 1, width, height};
    s.u = {src + luma, cw, 1, cw, ch};
    s.v = {src + luma + static_cast<size_t>(cw) * ch, cw, 1, cw, ch};
  }
  return s;
}

struct I420Target {
  OutPlane y, u, v;
};

// Output is packed, whatever the source's padding; an odd width or height rounds the chroma size
// down.
I420Target i420Target(uint8_t* dst, int width, int height) {
  I420Target t;
  const size_t luma = static_cast<size_t>(width) * height;
  const int cw = width / 2;
  const int ch = height / 2;
  t.y = {dst, width, width, height};
  t.u = {dst + luma, cw, cw, ch};
  t.v = {dst + luma + static_cast<size_t>(cw) * ch, cw, cw, ch};
  return t;
}

// NV12: the luma plane, then U,V pairs; the chroma planes read every
// second byte.
I420Source nv12Source(const uint8_t* src, int width, int height) {
  I420Source s;
  const size_t luma = static_cast<size_t>(width) * height;
  s.y = {src, width, 1, width, height};
  // A chroma row holds width / 2 pairs of two bytes, so its stride equals the luma width. V is the
  // same view begun one byte later.
  s.u = {src + luma, width, 2, width / 2, height / 2};
  s.v = {src + luma + 1, width, 2, width / 2, height / 2};
  return s;
}

inline uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One near direction is enough: 640 x 480 to 630 x 200 counts as near, and the rows are then
// cropped by 280 instead of scaled.
bool nearSize(int dstWidth, int dstHeight, int srcWidth, int srcHeight) {
  return std::abs(dstWidth - srcWidth) <= kFitSlack || std::abs(dstHeight - srcHeight) <= kFitSlack;
}

// Offsets of the centred region in one direction: where it starts in the
// source and in the destination, and its length.
struct Span {
  int srcOffset = 0;
  int dstOffset = 0;
  int length = 0;
};

// At most one of the two offsets is nonzero. From 320 to 330 the length is 320 and dstOffset 5;
// from 330 to 320 the length is again 320 and srcOffset 5.
Span centred(int srcLength, int dstLength) {
  Span s;
  s.length = srcLength < dstLength ? srcLength : dstLength;
  if (dstLength > srcLength) s.dstOffset = (dstLength - srcLength) / 2;
  if (srcLength > dstLength) s.srcOffset = (srcLength - dstLength) / 2;
  return s;
}

void fillPlane(OutPlane& out, uint8_t value) {
  for (int y = 0; y < out.height; ++y) std::memset(&out.at(0, y), value, static_cast<size_t>(out.width));
}

void copyRegion(const Plane& src, OutPlane& dst, int sx, int sy, int dx, int dy, int w, int h) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dst.at(dx + x, dy + y) = src.at(sx + x, sy + y);
  }
}

void fitI420(const I420Source& src, I420Target& dst) {
  const Span cols = centred(src.y.width, dst.y.width);
  const Span rows = centred(src.y.height, dst.y.height);
  // Filling has to come before the copies, which would otherwise be wiped. If neither direction
  // grows, the copied region covers the whole target and no fill is needed. Luma 0 with chroma 128
  // is black.
  if (dst.y.width > src.y.width || dst.y.height > src.y.height) {
    fillPlane(dst.y, 0);
    fillPlane(dst.u, 128);
    fillPlane(dst.v, 128);
  }
  copyRegion(src.y, dst.y, cols.srcOffset, rows.srcOffset, cols.dstOffset, rows.dstOffset,
             cols.length, rows.length);
  // Chroma is half size, so offsets and lengths are halved, rounding down; a luma offset of 5
  // becomes 2, and the region still ends inside the chroma plane.
  copyRegion(src.u, dst.u, cols.srcOffset / 2, rows.srcOffset / 2, cols.dstOffset / 2,
             rows.dstOffset / 2, cols.length / 2, rows.length / 2);
  copyRegion(src.v, dst.v, cols.srcOffset / 2, rows.srcOffset / 2, cols.dstOffset / 2,
             rows.dstOffset / 2, cols.length / 2, rows.length / 2);
}

// How down2 averages four samples. For 1, 2, 2, 2 kRounded gives 2 and the others 1; for 0, 1, 0,
// 3 kHalving gives 0, because it drops a remainder at each of its steps, and the others 1.
enum class Half { kRounded, kHalving, kTruncated };

// Reads up to column 2 * width - 1 and row 2 * height - 1 of the source, so callers first
// establish the exact 2:1 ratio.
void down2(const Plane& s, OutPlane& d, Half mode) {
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const int a = s.at(2 * x, 2 * y), b = s.at(2 * x + 1, 2 * y);
      const int c = s.at(2 * x, 2 * y + 1), e = s.at(2 * x + 1, 2 * y + 1);
      int v;
      if (mode == Half::kRounded) {
        v = (a + b + c + e + 2) >> 2;
      } else if (mode == Half::kHalving) {
        v = (((a + b) >> 1) + ((c + e) >> 1)) >> 1;
      } else {
        v = (a + b + c + e) >> 2;
      }
      d.at(x, y) = static_cast<uint8_t>(v);
    }
  }
}

// The source samples behind one output index of a 4:3 reduction: one
// sample, or a pair to average.
struct Taps {
  int first = 0;
  int second = -1;
};

// Four source samples become three: the outer two are kept and the middle two averaged. Output 4
// lies in the block starting at 4 and takes samples 5 and 6.
Taps taps43(int o, int length) {
  const int block = o / 3 * 4;
  Taps t;
  switch (o % 3) {
    case 0: t.first = block; break;
    case 1: t.first = block + 1; t.second = block + 2; break;
    default: t.first = block + 3; break;
  }
  // A block running past the plane's end repeats the last sample; a pair clamped to the same
  // sample averages to that sample.
  if (t.first >= length) t.first = length - 1;
  if (t.second >= length) t.second = length - 1;
  return t;
}

// Applies the taps in both directions, so a 4 x 4 block becomes 3 x 3: its corners are copied, the
// edge middles average two samples and the centre averages four, with rounding.
void down43(const Plane& s, OutPlane& d) {
  for (int y = 0; y < d.height; ++y) {
    const Taps ty = taps43(y, s.height);
    for (int x = 0; x < d.width; ++x) {
      const Taps tx = taps43(x, s.width);
      int v;
      if (tx.second < 0 && ty.second < 0) {
        v = s.at(tx.first, ty.first);
      } else if (ty.second < 0) {
        v = (s.at(tx.first, ty.first) + s.at(tx.second, ty.first) + 1) >> 1;
      } else if (tx.second < 0) {
        v = (s.at(tx.first, ty.first) + s.at(tx.first, ty.second) + 1) >> 1;
      } else {
        v = (s.at(tx.first, ty.first) + s.at(tx.second, ty.first) + s.at(tx.first, ty.second) +
             s.at(tx.second, ty.second) + 2) >>
            2;
      }
      d.at(x, y) = static_cast<uint8_t>(v);
    }
  }
}

// 3:2 keeping the first two of every three samples and rows.
void down32Keep(const Plane& s, OutPlane& d) {
  for (int y = 0; y < d.height; ++y) {
    // Outputs 0, 1, 2, 3 read source rows 0, 1, 3, 4; columns follow the same pattern.
    const int sy = y / 2 * 3 + y % 2;
    for (int x = 0; x < d.width; ++x) d.at(x, y) = s.at(x / 2 * 3 + x % 2, sy);
  }
}

// 3:2 keeping the first of every three samples and averaging the next two;
// rows alike.
void down32Average(const Plane& s, OutPlane& d) {
  for (int y = 0; y < d.height; ++y) {
    const int ry = y / 2 * 3;
    for (int x = 0; x < d.width; ++x) {
      const int rx = x / 2 * 3;
      int v;
      // Even outputs copy sample 0 of their group of three and odd ones average samples 1 and 2,
      // so output 3 averages 4 and 5. Averages are truncated, unlike those of down43.
      if (y % 2 == 0) {
        v = x % 2 == 0 ? s.at(rx, ry) : (s.at(rx + 1, ry) + s.at(rx + 2, ry)) >> 1;
      } else if (x % 2 == 0) {
        v = (s.at(rx, ry + 1) + s.at(rx, ry + 2)) >> 1;
      } else {
        v = (s.at(rx + 1, ry + 1) + s.at(rx + 2, ry + 1) + s.at(rx + 1, ry + 2) +
             s.at(rx + 2, ry + 2)) >>
            2;
      }
      d.at(x, y) = static_cast<uint8_t>(v);
    }
  }
}

void copyPlane(const Plane& s, OutPlane& d) { copyRegion(s, d, 0, 0, 0, 0, d.width, d.height); }

// Whether every position of `count` outputs keeps its 2 x 2 neighbourhood
// inside the plane.
bool positionsInside(const Plane& s, const int32_t* positions, size_t count) {
  // The test is made on the lower right neighbour, so a position in the last row is refused even
  // if its lower weights are zero. In a packed 320 x 240 plane the largest accepted position is
  // 76478, column 318 of row 238.
  const int64_t planeBytes = static_cast<int64_t>(s.stride) * s.height;
  for (size_t i = 0; i < count; ++i) {
    const int64_t p = positions[i];
    if (p < 0 || p + s.stride + s.step >= planeBytes) return false;
  }
  return true;
}

// Does no checks of its own; positionsInside has to pass first. Output sample i, counted in raster
// order, uses positions[i] and the four weights from 4 * i.
void tableResample(const Plane& s, OutPlane& d, const int32_t* positions, const uint32_t* weights) {
  size_t i = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x, ++i) {
      const uint8_t* p = s.data + positions[i];
      const uint32_t* w = weights + 4 * i;
      // Weights are full 32-bit values, so products and sum are kept in 64 bits. Four weights of
      // 262144 make a plain average: 10, 20, 30 and 40 give 25.
      const uint64_t v = static_cast<uint64_t>(w[0]) * p[0] + static_cast<uint64_t>(w[1]) * p[s.step] +
                         static_cast<uint64_t>(w[2]) * p[s.stride] +
                         static_cast<uint64_t>(w[3]) * p[s.stride + s.step];
      d.at(x, y) = clamp255(static_cast<int>(v >> 20));
    }
  }
}

// Resamples the three planes through the tables; false (nothing written)
// without tables or with a position outside its plane.
bool tableResampleI420(const I420Source& s, I420Target& d, const int32_t* positions,
                       const uint32_t* weights) {
  if (!positions || !weights) return false;
  const size_t luma = static_cast<size_t>(d.y.width) * d.y.height;
  const size_t chroma = static_cast<size_t>(d.u.width) * d.u.height;
  // Chroma offsets follow the luma ones and serve U and V alike. A 320 x 240 target has 76800 luma
  // positions, then 19200 chroma positions.
  const int32_t* chromaPositions = positions + luma;
  // The three planes are checked before the first write, so a bad chroma position cannot leave a
  // half-written frame.
  if (!positionsInside(s.y, positions, luma) || !positionsInside(s.u, chromaPositions, chroma) ||
      !positionsInside(s.v, chromaPositions, chroma)) {
    return false;
  }
  tableResample(s.y, d.y, positions, weights);
  tableResample(s.u, d.u, chromaPositions, weights);
  tableResample(s.v, d.v, chromaPositions, weights);
  return true;
}

// Cross-multiplies to avoid division, so the ratio must be exact in both directions. For 4:3, 640
// x 480 to 480 x 360 passes: 480 * 4 = 640 * 3 and 360 * 4 = 480 * 3.
bool isRatio(int dstWidth, int dstHeight, int srcWidth, int srcHeight, int num, int den) {
  return dstWidth * num == srcWidth * den && dstHeight * num == srcHeight * den;
}

bool validSizes(const void* dst, int dstWidth, int dstHeight, const void* src, int srcWidth,
                int srcHeight) {
  return dst && src && dstWidth > 0 && dstHeight > 0 && srcWidth > 0 && srcHeight > 0;
}

// Takes operations without further parameters; down2 needs a mode and is therefore called plane by
// plane.
void forEachPlane(const I420Source& s, I420Target& d, void (*op)(const Plane&, OutPlane&)) {
  op(s.y, d.y);
  op(s.u, d.u);
  op(s.v, d.v);
}

int resizeI420(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
               int srcHeight, const int32_t* positions, const uint32_t* weights, bool padded,
               bool fit, Half halfMode) {
  if (!validSizes(dst, dstWidth, dstHeight, src, srcWidth, srcHeight)) return 0;
  const I420Source s = i420Source(src, srcWidth, srcHeight, padded);
  I420Target d = i420Target(dst, dstWidth, dstHeight);
  // The near-size test comes before the ratios, so with fit set 32 x 32 to 16 x 16 is cropped, not
  // halved. Without fit, an equal size matches no ratio and goes to the tables.
  if (fit && nearSize(dstWidth, dstHeight, srcWidth, srcHeight)) {
    fitI420(s, d);
  } else if (isRatio(dstWidth, dstHeight, srcWidth, srcHeight, 2, 1)) {
    down2(s.y, d.y, halfMode);
    down2(s.u, d.u, halfMode);
    down2(s.v, d.v, halfMode);
  } else if (isRatio(dstWidth, dstHeight, srcWidth, srcHeight, 4, 3)) {
    forEachPlane(s, d, &down43);
  } else if (!tableResampleI420(s, d, positions, weights)) {
    return 0;
  }
  return 1;
}

// Tries the exact ratios first and leaves other sizes to the tables, without any near-size
// fitting. encoderType selects averaging over dropping samples at 3:2 and allows a direct copy at
// equal size; without it an equal size needs tables.
int convertNV12(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
                int srcHeight, const int32_t* positions, const uint32_t* weights, bool encoderType) {
  if (!validSizes(dst, dstWidth, dstHeight, src, srcWidth, srcHeight)) return 0;
  const I420Source s = nv12Source(src, srcWidth, srcHeight);
  I420Target d = i420Target(dst, dstWidth, dstHeight);
  if (isRatio(dstWidth, dstHeight, srcWidth, srcHeight, 2, 1)) {
    down2(s.y, d.y, Half::kTruncated);
    down2(s.u, d.u, Half::kTruncated);
    down2(s.v, d.v, Half::kTruncated);
  } else if (isRatio(dstWidth, dstHeight, srcWidth, srcHeight, 3, 2)) {
    forEachPlane(s, d, encoderType ? &down32Average : &down32Keep);
  } else if (isRatio(dstWidth, dstHeight, srcWidth, srcHeight, 4, 3)) {
    forEachPlane(s, d, &down43);
  } else if (encoderType && dstWidth == srcWidth && dstHeight == srcHeight) {
    // The copy also separates the chroma, since the source views step over two bytes and the
    // target planes are packed.
    forEachPlane(s, d, &copyPlane);
  } else if (!tableResampleI420(s, d, positions, weights)) {
    return 0;
  }
  return 1;
}

// Uses 8-bit fixed-point factors (359 / 256 is about 1.402) and takes luma unscaled from 0 to 255.
// For y = 128, u = 128, v = 255 red clamps to 255, green is 38 and blue 128, which packs to
// 0xF930.
uint16_t rgb565(int y, int u, int v) {
  const int du = u - 128;
  const int dv = v - 128;
  const int r = clamp255(y + ((359 * dv) >> 8));
  const int g = clamp255(y - ((88 * du + 183 * dv) >> 8));
  const int b = clamp255(y + ((454 * du) >> 8));
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Copies bytes because dst carries no 16-bit alignment guarantee; the pixel is stored in the
// machine's byte order.
void putPixel(uint8_t* dst, int stride, int x, int y, uint16_t pixel) {
  std::memcpy(dst + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 2, &pixel, 2);
}

}  // namespace resizerentries_detail

int ResizeI420Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
                  int srcHeight, const int32_t* positions, const uint32_t* weights, int padded) {
  return resizerentries_detail::resizeI420(dst, dstWidth, dstHeight, src, srcWidth, srcHeight,
                                           positions, weights, padded != 0, true,
                                           resizerentries_detail::Half::kRounded);
}

// Differs from ResizeI420Fit in two ways: near sizes are not cropped or padded, and 2:1 averages
// by repeated halving.
int ResizeI420Type7(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src, int srcWidth,
                    int srcHeight, const int32_t* positions, const uint32_t* weights, int padded) {
  return resizerentries_detail::resizeI420(dst, dstWidth, dstHeight, src, srcWidth, srcHeight,
                                           positions, weights, padded != 0, false,
                                           resizerentries_detail::Half::kHalving);
}

// The flag it passes picks the averaging 3:2 reduction and the equal-size copy; no centring takes
// place.
int ConvertNV12ToI420Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                         int srcWidth, int srcHeight, const int32_t* positions,
                         const uint32_t* weights) {
  return resizerentries_detail::convertNV12(dst, dstWidth, dstHeight, src, srcWidth, srcHeight,
                                            positions, weights, true);
}

int ConvertNV12ToI420Scaled(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                            int srcWidth, int srcHeight, const int32_t* positions,
                            const uint32_t* weights) {
  return resizerentries_detail::convertNV12(dst, dstWidth, dstHeight, src, srcWidth, srcHeight,
                                            positions, weights, false);
}

// Near sizes are converted straight from the source, centred. Other sizes, exact ratios included,
// are resampled through the tables into temporary I420 planes and converted from there, so they
// need both tables.
int ConvertI420ToRGB565Fit(uint8_t* dst, int dstWidth, int dstHeight, const uint8_t* src,
                           int srcWidth, int srcHeight, const int32_t* positions,
                           const uint32_t* weights, int padded) {
  namespace d = resizerentries_detail;
  if (!d::validSizes(dst, dstWidth, dstHeight, src, srcWidth, srcHeight)) return 0;
  const d::I420Source s = d::i420Source(src, srcWidth, srcHeight, padded != 0);
  const int stride = dstWidth * 2;
  if (d::nearSize(dstWidth, dstHeight, srcWidth, srcHeight)) {
    const d::Span cols = d::centred(srcWidth, dstWidth);
    const d::Span rows = d::centred(srcHeight, dstHeight);
    if (dstWidth > srcWidth || dstHeight > srcHeight) {
      // Zero is black in RGB565. The clear has to precede the pixel loop, which writes just the
      // centred region.
      std::memset(dst, 0, static_cast<size_t>(stride) * dstHeight);
    }
    const int cx = cols.srcOffset / 2;
    const int cy = rows.srcOffset / 2;
    for (int y = 0; y < rows.length; ++y) {
      for (int x = 0; x < cols.length; ++x) {
        const int luma = s.y.at(cols.srcOffset + x, rows.srcOffset + y);
        const int u = s.u.at(cx + x / 2, cy + y / 2);
        const int v = s.v.at(cx + x / 2, cy + y / 2);
        d::putPixel(dst, stride, cols.dstOffset + x, rows.dstOffset + y, d::rgb565(luma, u, v));
      }
    }
    return 1;
  }
  std::vector<uint8_t> planes(static_cast<size_t>(dstWidth) * dstHeight * 3 / 2 + 4);
  d::I420Target t = d::i420Target(planes.data(), dstWidth, dstHeight);
  // Runs on the temporary planes, so a refusal leaves dst untouched.
  if (!d::tableResampleI420(s, t, positions, weights)) return 0;
  for (int y = 0; y < dstHeight; ++y) {
    for (int x = 0; x < dstWidth; ++x) {
      // With an odd target size the last column or row has no chroma sample of its own: at width
      // 321, x = 320 gives 160 and is clamped to 159.
      const int cx = x / 2 < t.u.width ? x / 2 : t.u.width - 1;
      const int cy = y / 2 < t.u.height ? y / 2 : t.u.height - 1;
      // A target one pixel wide or high has empty chroma planes; 128 then makes the pixel grey.
      const int u = t.u.width > 0 && t.u.height > 0 ? t.u.at(cx, cy) : 128;
      const int v = t.v.width > 0 && t.v.height > 0 ? t.v.at(cx, cy) : 128;
      d::putPixel(dst, stride, x, y, d::rgb565(t.y.at(x, y), u, v));
    }
  }
  return 1;
}
