// The pixel-format conversions of VidConvertProc: integer fixed-point loops
// over 2 x 2 blocks.
#include <cstring>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"

const ColorCoeffs kYuvToRgbCoeffs = {
    {{1024, 0, 1436}, {1024, -352, -731}, {1024, 1814, 0}}, {0, 128, 128}, 10};
const ColorCoeffs kRgbToYuvCoeffs = {
    {{306, 601, 117}, {-173, -339, 512}, {512, -429, -83}}, {0, 128, 128}, 10};

namespace colorconvert_detail {

inline uint8_t clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline int evenDown(int v) { return v > 0 ? v & ~1 : 0; }

// One row of a matrix applied with its rounding: (round + row . in) >> shift.
inline int applyRow(const ColorCoeffs& m, int row, int a, int b, int c) {
  return (m.coeffs[row][0] * a + m.coeffs[row][1] * b + m.coeffs[row][2] * c +
          (1 << (m.shift - 1))) >>
         m.shift;
}

struct Rgb {
  int r, g, b;
};

inline uint8_t rgbToY(const Rgb& c) {
  return clamp255(applyRow(kRgbToYuvCoeffs, 0, c.r, c.g, c.b) + kRgbToYuvCoeffs.offsets[0]);
}
inline uint8_t rgbToU(const Rgb& c) {
  return clamp255(applyRow(kRgbToYuvCoeffs, 1, c.r, c.g, c.b) + kRgbToYuvCoeffs.offsets[1]);
}
inline uint8_t rgbToV(const Rgb& c) {
  return clamp255(applyRow(kRgbToYuvCoeffs, 2, c.r, c.g, c.b) + kRgbToYuvCoeffs.offsets[2]);
}

enum class Packed { kRgb32, kRgb24, kRgb565 };

template <Packed kind>
inline int rowBytes(int width) {
  switch (kind) {
    case Packed::kRgb32: return width * 4;
    case Packed::kRgb24: return PaddedRowBytes(width, 24);
    default: return PaddedRowBytes(width, 16);
  }
}

template <Packed kind>
inline Rgb readPixel(const uint8_t* row, int x) {
  switch (kind) {
    case Packed::kRgb32: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    case Packed::kRgb24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default: {
      uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      // Widened by a shift, without repeating the high bits.
      return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p << 3) & 0xF8};
    }
  }
}

template <Packed kind>
inline void writePixel(uint8_t* row, int x, const Rgb& c) {
  switch (kind) {
    case Packed::kRgb32:
      row[4 * x] = static_cast<uint8_t>(c.b);
      row[4 * x + 1] = static_cast<uint8_t>(c.g);
      row[4 * x + 2] = static_cast<uint8_t>(c.r);
      row[4 * x + 3] = 255;
      break;
    case Packed::kRgb24:
      row[3 * x] = static_cast<uint8_t>(c.b);
      row[3 * x + 1] = static_cast<uint8_t>(c.g);
      row[3 * x + 2] = static_cast<uint8_t>(c.r);
      break;
    default: {
      const uint16_t p = static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
      std::memcpy(row + 2 * x, &p, 2);
      break;
    }
  }
}

template <Packed kind>
void fromI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  if (!src || !dst) return;
  const int w = evenDown(width);
  const int h = evenDown(height);
  const tagI420Planes in = LocateI420Planes(const_cast<uint8_t*>(src), width, height);
  const int stride = rowBytes<kind>(width);
  for (int y = 0; y < h; ++y) {
    const uint8_t* ys = in.y + static_cast<size_t>(y) * w;
    const uint8_t* us = in.u + static_cast<size_t>(y / 2) * (w / 2);
    const uint8_t* vs = in.v + static_cast<size_t>(y / 2) * (w / 2);
    uint8_t* row = dst + static_cast<size_t>(y) * stride;
    // The chroma terms are worked once for the two pixels that share them.
    const ColorCoeffs& m = kYuvToRgbCoeffs;
    const int round = 1 << (m.shift - 1);
    for (int x = 0; x < w; x += 2) {
      const int du = us[x / 2] - m.offsets[1];
      const int dv = vs[x / 2] - m.offsets[2];
      const int r = m.coeffs[0][1] * du + m.coeffs[0][2] * dv + round;
      const int g = m.coeffs[1][1] * du + m.coeffs[1][2] * dv + round;
      const int b = m.coeffs[2][1] * du + m.coeffs[2][2] * dv + round;
      for (int i = 0; i < 2; ++i) {
        const int dy = ys[x + i] - m.offsets[0];
        writePixel<kind>(row, x + i,
                         {clamp255((m.coeffs[0][0] * dy + r) >> m.shift),
                          clamp255((m.coeffs[1][0] * dy + g) >> m.shift),
                          clamp255((m.coeffs[2][0] * dy + b) >> m.shift)});
      }
    }
  }
}

template <Packed kind>
void toI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  if (!src || !dst) return;
  const int w = evenDown(width);
  const int h = evenDown(height);
  const tagI420Planes out = LocateI420Planes(dst, width, height);
  const int stride = rowBytes<kind>(width);
  // RGB565's mean is truncated; the 8-bit formats round.
  const int round = kind == Packed::kRgb565 ? 0 : 2;
  for (int y = 0; y < h; y += 2) {
    const uint8_t* row0 = src + static_cast<size_t>(y) * stride;
    const uint8_t* row1 = row0 + stride;
    for (int x = 0; x < w; x += 2) {
      const Rgb p[4] = {readPixel<kind>(row0, x), readPixel<kind>(row0, x + 1),
                        readPixel<kind>(row1, x), readPixel<kind>(row1, x + 1)};
      out.y[static_cast<size_t>(y) * w + x] = rgbToY(p[0]);
      out.y[static_cast<size_t>(y) * w + x + 1] = rgbToY(p[1]);
      out.y[static_cast<size_t>(y + 1) * w + x] = rgbToY(p[2]);
      out.y[static_cast<size_t>(y + 1) * w + x + 1] = rgbToY(p[3]);
      const Rgb mean = {(p[0].r + p[1].r + p[2].r + p[3].r + round) >> 2,
                        (p[0].g + p[1].g + p[2].g + p[3].g + round) >> 2,
                        (p[0].b + p[1].b + p[2].b + p[3].b + round) >> 2};
      const size_t c = static_cast<size_t>(y / 2) * (w / 2) + x / 2;
      out.u[c] = rgbToU(mean);
      out.v[c] = rgbToV(mean);
    }
  }
}

// Packed 4:2:2 with the byte offsets of Y0 and U in each four-byte group
// (V follows U by two, Y1 follows Y0 by two).
void packedToI420(int yOffset, int uOffset, const uint8_t* src, uint8_t* dst, int width,
                  int height) {
  if (!src || !dst) return;
  const int w = evenDown(width);
  const int h = evenDown(height);
  const tagI420Planes out = LocateI420Planes(dst, width, height);
  const size_t stride = static_cast<size_t>(width) * 2;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = src + y * stride;
    uint8_t* luma = out.y + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) luma[x] = row[(x / 2) * 4 + yOffset + (x % 2) * 2];
  }
  for (int y = 0; y < h; y += 2) {
    const uint8_t* upper = src + y * stride;
    const uint8_t* lower = upper + stride;
    for (int x = 0; x < w / 2; ++x) {
      const size_t c = static_cast<size_t>(y / 2) * (w / 2) + x;
      out.u[c] = static_cast<uint8_t>((upper[4 * x + uOffset] + lower[4 * x + uOffset]) >> 1);
      out.v[c] =
          static_cast<uint8_t>((upper[4 * x + uOffset + 2] + lower[4 * x + uOffset + 2]) >> 1);
    }
  }
}

}  // namespace colorconvert_detail

tagI420Planes LocateI420Planes(uint8_t* buffer, int width, int height) {
  tagI420Planes planes;
  if (!buffer) return planes;
  const size_t luma = static_cast<size_t>(colorconvert_detail::evenDown(width)) *
                      static_cast<size_t>(colorconvert_detail::evenDown(height));
  planes.y = buffer;
  planes.u = buffer + luma;
  planes.v = buffer + luma * 5 / 4;
  return planes;
}

int PaddedRowBytes(int width, int bitsPerPixel) {
  return static_cast<int>(((static_cast<int64_t>(bitsPerPixel) * width + 31) >> 5) * 4);
}

void ConvertI420ToRGB32(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::fromI420<colorconvert_detail::Packed::kRgb32>(src, dst, width, height);
}

void ConvertI420ToRGB24(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::fromI420<colorconvert_detail::Packed::kRgb24>(src, dst, width, height);
}

void ConvertI420ToRGB565(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::fromI420<colorconvert_detail::Packed::kRgb565>(src, dst, width, height);
}

void ConvertRGB32ToI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::toI420<colorconvert_detail::Packed::kRgb32>(src, dst, width, height);
}

void ConvertRGB24ToI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::toI420<colorconvert_detail::Packed::kRgb24>(src, dst, width, height);
}

void ConvertRGB565ToI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::toI420<colorconvert_detail::Packed::kRgb565>(src, dst, width, height);
}

void ConvertYUY2ToI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::packedToI420(0, 1, src, dst, width, height);
}

void ConvertUYVYToI420(const uint8_t* src, uint8_t* dst, int width, int height) {
  colorconvert_detail::packedToI420(1, 0, src, dst, width, height);
}

void SwapChromaPlanes(const uint8_t* src, uint8_t* dst, int width, int height) {
  if (!src || !dst) return;
  const size_t luma = static_cast<size_t>(colorconvert_detail::evenDown(width)) *
                      static_cast<size_t>(colorconvert_detail::evenDown(height));
  std::memcpy(dst, src, luma);
  std::memcpy(dst + luma, src + luma * 5 / 4, luma / 4);
  std::memcpy(dst + luma * 5 / 4, src + luma, luma / 4);
}
