/*
 * Smooths luma in place by running a recursive filter from both ends of each line and averaging
 * the two results, rows before columns. Prepare must come first: it stores the size and obtains
 * the blocks, and Process refuses a frame they cannot hold. Process then picks one of two routes:
 * WholePlane filters every row and column directly, while SkinPath builds a mask of skin luma from
 * the chroma, smooths the mask and writes only skin pixels back. Both routes share the weight
 * tables and the scratch lines; the selected skin set is shared by all filters in the process.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/SkinBeautyFilter.h"

#include <libyuv/convert.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kErrorRefused1[] = "Error: The skin beauty is error 1";
constexpr char kErrorRefused2[] = "Error: The skin beauty is error 2";
constexpr char kScratchShort[] = "The skinbeauty memorry is not enough!";
constexpr char kWorkShort[] = "error: the skin beauty is not enough memory.";
constexpr char kPlanarShort[] = "error: the skin beauty of yuv memory is not enough.";

constexpr int kMaxSide = 8192;
constexpr int kWholePlaneRows = 640;
constexpr int kSmallFrame = 17;
constexpr int kGroupRows = 16;
constexpr unsigned kTopLevel = 10;
constexpr int kWideFromLevel = 6;

// Messages go to standard output without a line end, each whole.
void Say(const char* text) {
  // The text has no line end, so a line-buffered stream would hold it back without the flush.
  std::fputs(text, stdout);
  std::fflush(stdout);
}

struct WeightTables {
  uint8_t skin[11][256];
  uint8_t whole[10][256];
  // Weight of the previous value by its difference from the current one: at sigma 10 a difference
  // of 10 gives 256 * exp(-0.5) = 155. At sigma 4 it reaches 0 from a difference of 14, so
  // stronger edges are left alone.
  static void Row(double sigma, uint8_t* out) {
    for (int d = 0; d < 256; ++d) {
      const double w = std::floor(256.0 * std::exp(-(d * d) / (2.0 * sigma * sigma)));
      out[d] = static_cast<uint8_t>(static_cast<int>(w) & 0xFF);  // 256 at d = 0 wraps to 0
    }
  }
  WeightTables() {
    Row(4, skin[0]);
    for (int n = 1; n <= 10; ++n) Row(6 + n, skin[n]);
    for (int n = 0; n < 10; ++n) Row(4 + n, whole[n]);
  }
};

const WeightTables& Weights() {
  static const WeightTables tables;
  return tables;
}

std::atomic<int> g_skinParams{0};

inline uint8_t Step(int prev, int cur, const uint8_t* w) {
  const int weight = w[std::abs(prev - cur)];
  // Zero means either equal values, where the table wrapped, or a difference too large to smooth;
  // the current value is right for both.
  if (weight == 0) return static_cast<uint8_t>(cur);
  // With prev 100, cur 110 and weight 155 this is (15500 + 11110) >> 8 = 103.
  return static_cast<uint8_t>((prev * weight + cur * (256 - weight)) >> 8);
}

// The pass from the far end of a line of n values; `gated` restarts the
// chain after a zero (a pixel outside the mask).
void BackPass(const uint8_t* in, int n, const uint8_t* w, bool gated, uint8_t* back) {
  back[n - 1] = in[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    const uint8_t cur = in[i];
    // Gating looks at the unsmoothed input, so a pixel next to a zero starts a new chain with its
    // own value.
    back[i] = gated && (cur == 0 || in[i + 1] == 0) ? cur : Step(back[i + 1], cur, w);
  }
}

}  // namespace

// Binding through Weights() builds the tables on first use, so they exist before the references
// point at them.
const uint8_t (&CSkinBeautyFilter::kSkinWeights)[11][256] = Weights().skin;
const uint8_t (&CSkinBeautyFilter::kWholeWeights)[10][256] = Weights().whole;

// The second set has equal inner and outer limits, so there the luma range in the skin test has no
// effect.
const CSkinBeautyFilter::SkinParams CSkinBeautyFilter::kSkinParams[2] = {
    {{{16790, 12587}, {29894, 22411}}, 944989, 6818383, 1000, 850},
    {{{16790, 12587}, {29894, 22411}}, 1146565, 6896675, 30000, 30000},
};

int CSkinBeautyFilter::CurrentSkinParams() { return g_skinParams.load(); }
void CSkinBeautyFilter::ResetSkinParamsForTesting() { g_skinParams.store(0); }

CSkinBeautyFilter::~CSkinBeautyFilter() {
  std::free(scratch_.data);
  std::free(work_.data);
  std::free(planar_.data);
}

void CSkinBeautyFilter::setAllocatorForTesting(std::function<void*(size_t)> allocate) {
  // Blocks from this function are released with std::free too, so it must return memory that free
  // accepts.
  allocate_ = std::move(allocate);
}

void CSkinBeautyFilter::SetLevel(unsigned level) { level_ = static_cast<uint8_t>(level < 10 ? level : 9); }

bool CSkinBeautyFilter::Obtain(Block& block, size_t size) {
  if (block.data && block.size >= size) return true;
  void* fresh = allocate_ ? allocate_(size) : std::malloc(size);
  // The old block is freed only after the new one is obtained, so a failure leaves it usable at
  // its old size. Contents are not carried over when a block grows.
  if (!fresh) return false;
  std::free(block.data);
  block.data = static_cast<uint8_t*>(fresh);
  block.size = size;
  return true;
}

void CSkinBeautyFilter::Prepare(int width, int height) {
  // Stored even when the size is unusable, so that Process sees it and refuses the frame.
  width_ = width;
  height_ = height;
  // Sizes the refusals of Process would turn away get no memory.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // Two lines of the longer side for the passes, with room to spare.
  const size_t lines = 4 * ((std::max(w, h) + 15) & ~size_t{15}) + 16;
  // A failed block is not reported to the caller; Process finds it by checking each block's size.
  if (Obtain(scratch_, lines)) {
    scratch_.data[0] = 0;
  } else {
    Say(kScratchShort);
  }
  Obtain(work_, w * h);
  if (Obtain(planar_, w * h * 3 / 2)) planar_.data[0] = 0;
}

int CSkinBeautyFilter::Process(uint8_t* frame, int format) {
  const int w = width_;
  const int h = height_;
  if (!frame || w <= 0 || h <= 0 || level_ > kTopLevel) {
    Say(kErrorRefused1);
    return 0;
  }
  // The size limit is told before oddness, so an oversized odd width is
  // reported as oversized.
  if (w > kMaxSide || h > kMaxSide) {
    Say(kErrorRefused2);
    return 0;
  }
  // The chroma planes are taken as exactly half the width and height, which needs even sides.
  if ((w & 1) || (h & 1)) {
    Say(kErrorRefused1);
    return 0;
  }
  const size_t area = static_cast<size_t>(w) * static_cast<size_t>(h);
  // A frame the blocks were not prepared for is refused rather than
  // filtered past their ends.
  if (!scratch_.data || scratch_.size < 2 * static_cast<size_t>(std::max(w, h))) return 0;
  if (!work_.data || work_.size < area) {
    Say(kWorkShort);
    return 0;
  }
  if (!planar_.data || planar_.size < area * 3 / 2) {
    Say(kPlanarShort);
    return 0;
  }

  if (level_ < kWideFromLevel) {
    g_skinParams.store(0);
  } else if (level_ < kTopLevel) {
    g_skinParams.store(1);
    if (level_ == kWideFromLevel) level_ = 4;
  }
  if (w == 1280 && h == 720) {
    level_ = static_cast<uint8_t>(std::min<unsigned>(level_ > 5 ? level_ + 2 : level_ + 1, kTopLevel));
    WholePlane(frame);
    return 1;
  }
  // This route never looks at the format, so an unknown format is still smoothed here, while a
  // lower frame of that kind returns 1 unchanged.
  if (h >= kWholePlaneRows) {
    WholePlane(frame);
    return 1;
  }
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  if (format == kFormatI420) {
    u = frame + area;
    v = u + area / 4;
  } else if (format == kFormatNV12) {
    uint8_t* py = planar_.data;
    uint8_t* pu = py + area;
    uint8_t* pv = pu + area / 4;
    // Splits the interleaved chroma into separate planes for the skin test. The luma copy is not
    // used; smoothing works on the frame itself.
    libyuv::NV12ToI420(frame, w, frame + area, w, py, w, pu, w / 2, pv, w / 2, w, h);
    u = pu;
    v = pv;
  } else {
    return 1;
  }
  SkinPath(frame, u, v, w < kSmallFrame || h < kSmallFrame);
  return 1;
}

void CSkinBeautyFilter::WholePlane(uint8_t* luma) {
  const int w = width_;
  const int h = height_;
  const size_t stride = static_cast<size_t>(w);
  const unsigned n = level_;
  const uint8_t* rowsW = Weights().skin[n];
  // The whole table has rows 0 to 9 only, so level 10 takes row 0 instead of reading past its end.
  const uint8_t* leftoverW = Weights().whole[n < 10 ? n : 0];
  // Rows after the last full group of 16 use the other weights: with 1080 rows, the final 8.
  const int grouped = h / kGroupRows * kGroupRows;
  uint8_t* back = scratch_.data;
  uint8_t* column = scratch_.data + std::max(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = luma + y * stride;
    const uint8_t* wt = y < grouped ? rowsW : leftoverW;
    // Must run before the forward loop, which overwrites the row it reads.
    BackPass(row, w, wt, false, back);
    uint8_t t = row[0];
    row[0] = static_cast<uint8_t>((back[0] + t) >> 1);
    for (int x = 1; x < w; ++x) {
      // The chain carries the forward value, not the averaged output; row[x] is still unsmoothed
      // when read here.
      t = Step(t, row[x], wt);
      row[x] = static_cast<uint8_t>((back[x] + t) >> 1);
    }
  }
  if (h < 3) return;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) column[y] = luma[y * stride + x];
    BackPass(column, h, rowsW, false, back);
    uint8_t t = column[0];
    // The first and last rows keep their row-pass result; they only feed the chains.
    for (int y = 1; y < h - 1; ++y) {
      t = Step(t, column[y], rowsW);
      luma[y * stride + x] = static_cast<uint8_t>((back[y] + t) >> 1);
    }
  }
}

void CSkinBeautyFilter::SkinPath(uint8_t* luma, const uint8_t* u, const uint8_t* v, bool small) {
  const int w = width_;
  const int h = height_;
  const size_t stride = static_cast<size_t>(w);
  // Small frames take the narrow set whatever the level.
  const SkinParams& p = kSkinParams[small ? 0 : g_skinParams.load()];
  const uint8_t* wt = Weights().skin[level_];
  uint8_t* mask = work_.data;

  // Skin test per 2 x 2 luma block with its chroma sample.
  for (int y = 0; y < h; ++y) {
    const uint8_t* ly = luma + y * stride;
    const uint8_t* uy = u + (y / 2) * (stride / 2);
    const uint8_t* vy = v + (y / 2) * (stride / 2);
    uint8_t* my = mask + y * stride;
    for (int x = 0; x < w; ++x) {
      const int32_t U = uy[x / 2];
      const int32_t V = vy[x / 2];
      // Distance of the chroma from a fixed centre along two axes, scaled by 2^14. In the narrow
      // set U 110 and V 150 give 11 and 7, so d2 is 121 + 49 = 170, which is skin.
      const int32_t m = (p.coeffs[0][0] * V - p.coeffs[0][1] * U - p.offsetP) >> 14;
      const int32_t l = (p.coeffs[1][0] * V + p.coeffs[1][1] * U - p.offsetQ) >> 14;
      const int32_t d2 = std::min(m * m + l * l, 65535);
      const int Y = ly[x];
      // In the narrow set a distance below 850 is skin at any luma, 850 to 999 only for luma 61 to
      // 159, and 1000 or more never.
      const bool notSkin = d2 >= p.inner && (Y <= 60 || Y >= 160 || d2 >= p.outer);
      // The mask carries the luma itself with 0 as the marker, so a black pixel counts as outside
      // the skin.
      my[x] = notSkin ? 0 : static_cast<uint8_t>(Y);
    }
  }

  uint8_t* back = scratch_.data;
  uint8_t* line = scratch_.data + std::max(w, h);
  // Rows of the mask, gated: a chain restarts after a non-skin pixel.
  for (int y = 0; y < h; ++y) {
    uint8_t* my = mask + y * stride;
    // The loop overwrites the mask row but still needs the unsmoothed left neighbour, hence the
    // copy.
    std::memcpy(line, my, stride);
    BackPass(line, w, wt, true, back);
    uint8_t t = line[0];
    for (int x = 1; x < w; ++x) {
      const uint8_t cur = line[x];
      t = cur == 0 || line[x - 1] == 0 ? cur : Step(t, cur, wt);
      // One quarter original, three quarters mean: 120 with passes 110 and 114 gives (120 + 3 *
      // 112) >> 2 = 114. The first pixel of a run stays as it is.
      if (cur != 0 && line[x - 1] != 0) my[x] = static_cast<uint8_t>((cur + 3 * ((back[x] + t) >> 1)) >> 2);
    }
  }
  // Columns of the row-smoothed mask, written into the luma plane.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) line[y] = mask[y * stride + x];
    BackPass(line, h, wt, true, back);
    uint8_t t = line[0];
    if (line[0] != 0) luma[x] = line[0];
    for (int y = 1; y < h; ++y) {
      const uint8_t cur = line[y];
      t = cur == 0 || line[y - 1] == 0 ? cur : Step(t, cur, wt);
      // Leaves the frame's own luma in place outside the mask; the chain has already restarted
      // above.
      if (cur == 0) continue;
      uint8_t out = cur;
      if (line[y - 1] != 0) {
        const int mean = (back[y] + t) >> 1;
        // Small frames are smoothed more gently: 120 with mean 112 becomes 116 rather than 114.
        out = static_cast<uint8_t>(small ? (cur + mean) >> 1 : (cur + 3 * mean) >> 2);
      }
      luma[y * stride + x] = out;
    }
  }
}
