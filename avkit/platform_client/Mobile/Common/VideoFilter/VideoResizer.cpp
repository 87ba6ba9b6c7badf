/*
 * Scales I420 frames plane by plane in two separable passes, across the rows first and down the
 * columns second, and holds the object that owns the scratch memory and the per-type entry
 * pointers. Both passes come down to a precomputed 4-tap sum per output index: buildAxis maps
 * output to source positions, buildTaps turns them into indices and weights, and scaleRows and
 * scaleColumns apply them. ScaleI420 runs the installed plane scaler three times over one shared
 * temp buffer. Init or Configure must come first, since they install that scaler; until then
 * ScaleI420 answers 0.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace videoresizer_detail {

constexpr int kKernelEntries = 2048;
constexpr int kKernelOne = 1024;
constexpr double kKernelScale = 16384.0;
constexpr double kEnlargeA = -0.65;
constexpr double kReduceA = -0.85;

// Holds one side of a symmetric two-piece cubic, the first formula for distances below 1 and the
// second from 1 up to 2. At k = 1536, x is 1.5 and the second piece gives a * 0.125, so table 0
// holds -1331 (-1331.2 truncated towards zero).
struct KernelTables {
  int32_t table[2][kKernelEntries];
  KernelTables() {
    const double a[2] = {kEnlargeA, kReduceA};
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < kKernelEntries; ++k) {
        const double x = static_cast<double>(k) / kKernelOne;
        double w;
        if (x < 1.0) {
          w = (a[t] + 2) * x * x * x - (a[t] + 3) * x * x + 1;
        } else {
          w = a[t] * x * x * x - 5 * a[t] * x * x + 8 * a[t] * x - 4 * a[t];
        }
        table[t][k] = static_cast<int32_t>(w * kKernelScale);
      }
    }
  }
};

const KernelTables& kernelTables() {
  // Built on the first call; the language runs the initialiser once even if several threads arrive
  // together.
  static const KernelTables tables;
  return tables;
}

// Source index and 10-bit fraction of every destination index of one
// direction, the ratio and the bilinear margin.
struct Axis {
  std::vector<int> index;
  std::vector<int> fraction;
  float ratio = 1.0f;
  int margin = 1;
};

// Maps end sample onto end sample, so the ratio divides intervals, not lengths. From 3 to 5
// samples r = 4 / 2 = 2; i = 1 lands at 0.5001, which gives index 0 and fraction 512, and the
// margin is int(2.9999) = 2.
void buildAxis(int srcLength, int dstLength, Axis* axis) {
  axis->index.assign(static_cast<size_t>(dstLength), 0);
  axis->fraction.assign(static_cast<size_t>(dstLength), 0);
  // A length of 1 has no interval to divide by; the zero-filled tables then point at source sample
  // 0.
  if (srcLength <= 1 || dstLength <= 1) {
    axis->ratio = 1.0f;
    axis->margin = 1;
    return;
  }
  const float r = static_cast<float>(dstLength - 1) / static_cast<float>(srcLength - 1);
  axis->ratio = r;
  axis->margin = static_cast<int>(r + 0.9999f);
  for (int i = 0; i < dstLength; ++i) {
    // The small offset keeps a quotient that should be whole, but comes out just under it, from
    // truncating to the index below. The remainder is under 1, so the fraction stays within 0 to
    // 1023.
    const float pos = static_cast<float>(i) / r + 0.0001f;
    int p = static_cast<int>(pos);
    int f = static_cast<int>((pos - static_cast<float>(p)) * 1024.0f);
    if (p > srcLength - 1) {
      p = srcLength - 1;
      f = 0;
    }
    axis->index[static_cast<size_t>(i)] = p;
    axis->fraction[static_cast<size_t>(i)] = f;
  }
}

inline uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline int clampIndex(int i, int length) { return i < 0 ? 0 : (i >= length ? length - 1 : i); }

// The margin spans about one source interval, so from there on the tap before p exists. With
// length 5 and margin 2, index 2 alone is cubic.
inline bool isCubicColumn(int i, int length, int margin, bool cubic) {
  return cubic && i >= margin && i <= length - margin - 1;
}

// The four source indices (clamped to the source) and 14-bit weights of
// one destination index. Bilinear indices carry their 10-bit weights
// shifted up by 4 (the same result after the 14-bit shift) and the last
// index a single weight of one, so every index is one 4-tap sum.
struct Taps {
  int index[4];
  int weight[4];
};

void buildTaps(int srcLength, int dstLength, bool cubic, std::vector<Taps>* taps) {
  Axis axis;
  buildAxis(srcLength, dstLength, &axis);
  const int32_t* k = kernelTables().table[axis.ratio > 1.0f ? 0 : 1];
  taps->resize(static_cast<size_t>(dstLength));
  const int last = dstLength - 1;
  for (int i = 0; i < dstLength; ++i) {
    const int p = axis.index[static_cast<size_t>(i)];
    const int f = axis.fraction[static_cast<size_t>(i)];
    Taps& t = (*taps)[static_cast<size_t>(i)];
    t.index[0] = clampIndex(p - 1, srcLength);
    t.index[1] = p;
    t.index[2] = clampIndex(p + 1, srcLength);
    t.index[3] = clampIndex(p + 2, srcLength);
    // Tested before the cubic case, so the last index is a plain copy in both modes, also when
    // dstLength is 1.
    if (i == last) {
      t.weight[0] = 0;
      t.weight[1] = 1 << 14;
      t.weight[2] = 0;
      t.weight[3] = 0;
    } else if (isCubicColumn(i, dstLength, axis.margin, cubic)) {
      // The offsets keep the lookups inside the 2048 entries: f = 0 reads up to entry 2047 and f =
      // 1023 reads entry 2046 for the first tap.
      t.weight[0] = k[f + 1023];
      t.weight[1] = k[f];
      t.weight[2] = k[1023 - f];
      t.weight[3] = k[2047 - f];
    } else {
      t.weight[0] = 0;
      // The two weights add up to 1 << 14; f = 512 gives 8192 and 8192.
      t.weight[1] = (1024 - f) << 4;
      t.weight[2] = f << 4;
      t.weight[3] = 0;
    }
  }
}

void scaleRows(const uint8_t* src, int srcWidth, int height, uint8_t* dst, int dstWidth,
               bool cubic) {
  std::vector<Taps> taps;
  buildTaps(srcWidth, dstWidth, cubic, &taps);
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + static_cast<size_t>(y) * srcWidth;
    uint8_t* d = dst + static_cast<size_t>(y) * dstWidth;
    for (int x = 0; x < dstWidth; ++x) {
      const Taps& t = taps[static_cast<size_t>(x)];
      // Cubic outer weights can be negative, so the sum may fall below 0 or exceed 255 and has to
      // be clamped. The shift drops the remainder without rounding.
      d[x] = clampByte((s[t.index[0]] * t.weight[0] + s[t.index[1]] * t.weight[1] +
                        s[t.index[2]] * t.weight[2] + s[t.index[3]] * t.weight[3]) >>
                       14);
    }
  }
}

void scaleColumns(const uint8_t* src, int width, int srcHeight, uint8_t* dst, int dstHeight,
                  bool cubic) {
  std::vector<Taps> taps;
  buildTaps(srcHeight, dstHeight, cubic, &taps);
  const size_t stride = static_cast<size_t>(width);
  for (int y = 0; y < dstHeight; ++y) {
    const Taps& t = taps[static_cast<size_t>(y)];
    uint8_t* d = dst + stride * y;
    // Decided by the weights, not by the mode: bilinear rows and the copied last row take this
    // path and skip two multiplications per pixel with the same result.
    if (t.weight[0] == 0 && t.weight[3] == 0) {
      const uint8_t* r1 = src + stride * t.index[1];
      const uint8_t* r2 = src + stride * t.index[2];
      const int k1 = t.weight[1], k2 = t.weight[2];
      for (int x = 0; x < width; ++x) d[x] = clampByte((r1[x] * k1 + r2[x] * k2) >> 14);
    } else {
      const uint8_t* r0 = src + stride * t.index[0];
      const uint8_t* r1 = src + stride * t.index[1];
      const uint8_t* r2 = src + stride * t.index[2];
      const uint8_t* r3 = src + stride * t.index[3];
      const int k0 = t.weight[0], k1 = t.weight[1], k2 = t.weight[2], k3 = t.weight[3];
      for (int x = 0; x < width; ++x) {
        d[x] = clampByte((r0[x] * k0 + r1[x] * k1 + r2[x] * k2 + r3[x] * k3) >> 14);
      }
    }
  }
}

}  // namespace videoresizer_detail

const int32_t* CubicKernelTable(int which) {
  return videoresizer_detail::kernelTables().table[which == 0 ? 0 : 1];
}

// The horizontal pass fills temp with dstWidth x srcHeight bytes, which the vertical pass then
// reads. With equal widths temp is not touched and may be null; with equal heights the vertical
// pass becomes a copy, so dst must not overlap its input.
int ScalePlaneCubic(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                    int dstHeight, uint8_t* temp, int cubic) {
  if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return 0;
  const uint8_t* rows = src;
  if (srcWidth != dstWidth) {
    if (!temp) return 0;
    videoresizer_detail::scaleRows(src, srcWidth, srcHeight, temp, dstWidth, cubic != 0);
    rows = temp;
  }
  if (srcHeight != dstHeight) {
    videoresizer_detail::scaleColumns(rows, dstWidth, srcHeight, dst, dstHeight, cubic != 0);
  } else {
    std::memcpy(dst, rows, static_cast<size_t>(dstWidth) * dstHeight);
  }
  return 1;
}

int ScalePlaneBilinear(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth,
                       int dstHeight, uint8_t* temp) {
  return ScalePlaneCubic(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, temp, 0);
}

namespace videoresizer_detail {
// Stand in for real entries so that the pointers stay callable; 0 tells the caller that no frame
// was written.
int nothingI420(uint8_t*, int, int, const uint8_t*, int, int, const int32_t*, const uint32_t*, int) {
  return 0;
}
int nothingNV12(uint8_t*, int, int, const uint8_t*, int, int, const int32_t*, const uint32_t*) {
  return 0;
}
}  // namespace videoresizer_detail

CVideoResizer::~CVideoResizer() { Free(); }

// Pointers are nulled and the size zeroed together, so a second call, such as the destructor after
// Free, does nothing. A stale m_nTempSize would make ScaleI420 skip its allocation and pass a null
// temp.
void CVideoResizer::clearBlocks() {
  delete[] m_pTemp;
  m_pTemp = nullptr;
  m_nTempSize = 0;
  for (uint8_t*& block : m_pWorkNew) {
    delete[] block;
    block = nullptr;
  }
  for (void*& block : m_pWorkMalloc) {
    std::free(block);
    block = nullptr;
  }
}

void CVideoResizer::Init() {
  clearBlocks();
  m_pfnScalePlane = &ScalePlaneCubic;
  m_pfnScalePlaneAlt = &ScalePlaneBilinear;
}

// Ends in Init, so reconfiguring also releases the temp buffer and the next ScaleI420 allocates
// again.
void CVideoResizer::Configure(int type) {
  if (type == kTypeEncoder) {
    m_pfnResizeI420 = &ResizeI420Type7;
    m_pfnI420ToRGB565 = &ConvertI420ToRGB565Fit;
    m_pfnNV12ToI420 = &ConvertNV12ToI420Fit;
  } else if (type == kTypeNone) {
    m_pfnResizeI420 = &videoresizer_detail::nothingI420;
    m_pfnI420ToRGB565 = &videoresizer_detail::nothingI420;
    m_pfnNV12ToI420 = &videoresizer_detail::nothingNV12;
  } else {
    m_pfnResizeI420 = &ResizeI420Fit;
    m_pfnI420ToRGB565 = &ConvertI420ToRGB565Fit;
    m_pfnNV12ToI420 = &ConvertNV12ToI420Scaled;
  }
  m_pfnI420ToRGB565Display = m_pfnI420ToRGB565;
  Init();
}

// Leaves the function pointers installed, so ScaleI420 still works afterwards and allocates a new
// buffer.
void CVideoResizer::Free() { clearBlocks(); }

int CVideoResizer::ScaleI420(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst,
                             int dstWidth, int dstHeight) {
  if (!src || !dst || !m_pfnScalePlane) return 0;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return 0;
  if ((srcWidth | srcHeight | dstWidth | dstHeight) & 1) return 0;
  if (dstWidth > kMaxWidth || dstHeight > kMaxHeight) return 0;
  // The larger width times the larger height covers the dstWidth x srcHeight intermediate in both
  // directions of scaling. It is computed in 64 bits because the source size has no upper limit
  // here; 320 x 240 to 640 x 480 needs 460800 bytes.
  const int64_t need = static_cast<int64_t>(srcWidth > dstWidth ? srcWidth : dstWidth) *
                       (srcHeight > dstHeight ? srcHeight : dstHeight) * 3 / 2;
  if (need > INT32_MAX) return 0;
  if (m_nTempSize < need) {
    delete[] m_pTemp;
    m_pTemp = new uint8_t[static_cast<size_t>(need)];
    m_nTempSize = static_cast<int>(need);
  }
  const size_t srcLuma = static_cast<size_t>(srcWidth) * srcHeight;
  const size_t dstLuma = static_cast<size_t>(dstWidth) * dstHeight;
  m_pfnScalePlane(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, m_pTemp, 1);
  m_pfnScalePlane(src + srcLuma, srcWidth / 2, srcHeight / 2, dst + dstLuma, dstWidth / 2,
                  dstHeight / 2, m_pTemp, 1);
  // V follows the luma plane and a quarter of it for U: at 320 x 240 that is 76800 * 5 / 4 =
  // 96000. The even sizes checked above make this division exact.
  m_pfnScalePlane(src + srcLuma * 5 / 4, srcWidth / 2, srcHeight / 2, dst + dstLuma * 5 / 4,
                  dstWidth / 2, dstHeight / 2, m_pTemp, 1);
  return 1;
}
