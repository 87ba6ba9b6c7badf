/*
 * Halves each luma picture, pads it and, block by block from the bottom right, takes the cheaper
 * of predicting from the block's own surroundings and searching the previous picture. Measure
 * drives the order: the planes must be downscaled and then padded before any cost is taken, and
 * the swap at the end turns the current plane into the next frame's reference. The vector field
 * links the searches within a frame, because the blocks to the right and below are already done
 * and supply the predictor. Build sets up all of this and marks the next frame as first.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/PictureMotionMeter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

namespace motionmeter_detail {

// Motion-vector costs at lambda 1 for differences -16384..16384.
const std::array<uint16_t, 2 * CPictureMotionMeter::kMvCostRange + 1>& CostTable() {
  static const auto table = [] {
    std::array<uint16_t, 2 * CPictureMotionMeter::kMvCostRange + 1> t{};
    for (int d = -CPictureMotionMeter::kMvCostRange; d <= CPictureMotionMeter::kMvCostRange; ++d) {
      double v = 1.0;
      // A difference of 4 gives 2 * log2(5) + 2.218 = 6.86, so 6; no difference costs 1, not 0.
      if (d != 0) v = std::floor(2.0 * std::log2(std::abs(d) + 1.0) + 1.718 + 0.5);
      t[static_cast<size_t>(d + CPictureMotionMeter::kMvCostRange)] =
          static_cast<uint16_t>(std::min(v, 65535.0));
    }
    return t;
  }();
  return table;
}

// Limits c to the span between a and b: for 4, -8 and 0 it yields 0.
int16_t Median3(int16_t a, int16_t b, int16_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Both halves pass through uint16_t, so the sign bits of a negative x cannot spill into y; LowOf
// and HighOf restore the signs.
int32_t Pack(int x, int y) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                              static_cast<uint16_t>(x));
}
int16_t LowOf(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
int16_t HighOf(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }

// Sum of absolute differences of two 8 x 8 blocks.
uint32_t Sad8x8(const uint8_t* a, int strideA, const uint8_t* b, int strideB) {
  uint32_t sum = 0;
  for (int y = 0; y < 8; ++y, a += strideA, b += strideB) {
    for (int x = 0; x < 8; ++x) sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
  }
  return sum;
}

}  // namespace motionmeter_detail

using namespace motionmeter_detail;

uint16_t CPictureMotionMeter::MvCost(int d) {
  d = std::clamp(d, -kMvCostRange, kMvCostRange);
  return CostTable()[static_cast<size_t>(d + kMvCostRange)];
}

std::unique_ptr<CPictureMotionMeter> CPictureMotionMeter::Create(int32_t width, int32_t height) {
  std::unique_ptr<CPictureMotionMeter> meter(new (std::nothrow) CPictureMotionMeter());
  if (!meter || !meter->Build(width, height)) return nullptr;
  return meter;
}

bool CPictureMotionMeter::Build(int32_t width, int32_t height) {
  // Smaller sizes would leave no half-resolution sample, and DownScale and Pad both copy from a
  // last row or column that must exist.
  if (width < 2 || height < 2) return false;
  m_nWidth = width;
  m_nHeight = height;
  m_nHalfWidth = width / 2;
  // A height of 90 halves to 45 and rounds up to 48, giving six block rows. The width is not
  // rounded, so half-columns past the last full block are padded but never measured.
  m_nHalfHeight = (height / 2 + 7) / 8 * 8;
  m_nStride = m_nHalfWidth + 2 * kBorder;
  m_nCols = m_nHalfWidth / 8;
  m_nRows = m_nHalfHeight / 8;
  const size_t planeSize = static_cast<size_t>(m_nStride) * (m_nHalfHeight + 2 * kBorder);
  try {
    m_cur.assign(planeSize, 0);
    m_prev.assign(planeSize, 0);
    m_field.assign(static_cast<size_t>(m_nCols) * m_nRows, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_bFirst = true;
  m_dMotionSum = 0.0;
  m_uTotalCost = 0;
  return true;
}

void CPictureMotionMeter::DownScale(const uint8_t* luma) {
  const int realRows = m_nHeight / 2;
  for (int y = 0; y < realRows; ++y) {
    const uint8_t* s0 = luma + static_cast<size_t>(2 * y) * m_nWidth;
    const uint8_t* s1 = s0 + m_nWidth;
    uint8_t* d = m_cur.data() + static_cast<size_t>(y + kBorder) * m_nStride + kBorder;
    for (int x = 0; x < m_nHalfWidth; ++x) {
      const unsigned s = s0[2 * x] + s0[2 * x + 1] + s1[2 * x] + s1[2 * x + 1];
      // Equals (s + 2) >> 2: a sum of 6 gives 1 + 1 = 2, a sum of 5 gives 1.
      d[x] = static_cast<uint8_t>((s >> 2) + ((s >> 1) & 1));
    }
  }
  const uint8_t* last = At(m_cur, 0, realRows - 1);
  for (int y = realRows; y < m_nHalfHeight; ++y) {
    std::copy(last, last + m_nHalfWidth, const_cast<uint8_t*>(At(m_cur, 0, y)));
  }
}

void CPictureMotionMeter::Pad() {
  for (int y = 0; y < m_nHalfHeight; ++y) {
    uint8_t* row = m_cur.data() + static_cast<size_t>(y + kBorder) * m_nStride;
    std::fill(row, row + kBorder, row[kBorder]);
    std::fill(row + kBorder + m_nHalfWidth, row + m_nStride, row[kBorder + m_nHalfWidth - 1]);
  }
  // The side borders must be filled first, since these copies take whole strides and so fill the
  // corners as well.
  const uint8_t* top = m_cur.data() + static_cast<size_t>(kBorder) * m_nStride;
  const uint8_t* bottom = m_cur.data() + static_cast<size_t>(kBorder + m_nHalfHeight - 1) * m_nStride;
  for (int i = 0; i < kBorder; ++i) {
    std::copy(top, top + m_nStride, m_cur.data() + static_cast<size_t>(i) * m_nStride);
    std::copy(bottom, bottom + m_nStride,
              m_cur.data() + static_cast<size_t>(kBorder + m_nHalfHeight + i) * m_nStride);
  }
}

uint32_t CPictureMotionMeter::Sad(int c, int r, int mx, int my) const {
  return Sad8x8(At(m_cur, 8 * c, 8 * r), m_nStride, At(m_prev, 8 * c + mx, 8 * r + my), m_nStride);
}

// Tries three predictions built from the row above and the column to the left in the current
// picture: their rounded mean, the left sample of each row, and the top sample of each column. The
// best SAD plus 9 is the cost.
uint32_t CPictureMotionMeter::IntraCost(int c, int r) const {
  const uint8_t* blk = At(m_cur, 8 * c, 8 * r);
  const uint8_t* top = blk - m_nStride;
  uint32_t dcSum = 8;
  for (int i = 0; i < 8; ++i) dcSum += top[i] + blk[static_cast<ptrdiff_t>(i) * m_nStride - 1];
  const int dc = static_cast<int>(dcSum >> 4);
  uint32_t sadDc = 0, sadH = 0, sadV = 0;
  for (int y = 0; y < 8; ++y) {
    const uint8_t* row = blk + static_cast<ptrdiff_t>(y) * m_nStride;
    const int left = row[-1];
    for (int x = 0; x < 8; ++x) {
      sadDc += static_cast<uint32_t>(std::abs(row[x] - dc));
      sadH += static_cast<uint32_t>(std::abs(row[x] - left));
      sadV += static_cast<uint32_t>(std::abs(row[x] - top[x]));
    }
  }
  return std::min({sadDc, sadH, sadV}) + 9;
}

uint32_t CPictureMotionMeter::Search(int c, int r) {
  // The block may start up to 4 samples outside the grid; the diamond probes one further, so reads
  // reach at most 5 samples out, well within the border.
  const int xMin = -8 * c - 4, xMax = 8 * (m_nCols - c) - 4;
  const int yMin = -8 * r - 4, yMax = 8 * (m_nRows - r) - 4;

  int16_t candX[4] = {0, 0, 0, 0}, candY[4] = {0, 0, 0, 0};
  int n = 0;
  auto take = [&](int cc, int rr) {
    const int32_t v = Field(cc, rr);
    candX[n] = LowOf(v);
    candY[n] = HighOf(v);
    ++n;
  };
  if (c + 1 < m_nCols) take(c + 1, r);
  if (r + 1 < m_nRows) {
    take(c, r + 1);
    if (c >= 1) take(c - 1, r + 1);
    if (c + 1 < m_nCols) take(c + 1, r + 1);
  }
  int px = 0, py = 0;
  if (n >= 2) {
    // The median uses the right, below and below-left vectors; the below-right one serves only as
    // a starting candidate. Blocks on the grid's edge are never searched and keep the zero vector
    // from Build.
    px = Median3(candX[0], candX[1], candX[2]);
    py = Median3(candY[0], candY[1], candY[2]);
  } else if (n == 1) {
    px = candX[0];
    py = candY[0];
  }

  if (px == 0 && py == 0) {
    const uint32_t sad = Sad(c, r, 0, 0);
    // At most 63 over 64 samples is less than one level each, so a still block ends here, adding
    // nothing to the motion sum.
    if (sad <= 63) {
      Field(c, r) = 0;
      return std::min(sad, kMaxCost);
    }
  }

  // Positions are whole half-resolution samples while predictors are in quarters, hence the factor
  // 4.
  auto cost = [&](int x, int y) {
    return Sad(c, r, x, y) + MvCost(4 * x - px) + MvCost(4 * y - py);
  };
  // Turns quarters into whole samples: -12 gives -10 >> 2 = -3. The clamp is needed because a
  // neighbour's vector may lie outside this block's own range.
  int bx = std::clamp((px + 2) >> 2, xMin, xMax);
  int by = std::clamp((py + 2) >> 2, yMin, yMax);
  uint32_t best = cost(bx, by);
  auto consider = [&](int x, int y) {
    const uint32_t v = cost(x, y);
    // Strictly less, so on a tie the earlier candidate stays.
    if (v < best) {
      best = v;
      bx = x;
      by = y;
    }
  };
  for (int i = 0; i < n; ++i) {
    consider(std::clamp((candX[i] + 2) >> 2, xMin, xMax), std::clamp((candY[i] + 2) >> 2, yMin, yMax));
  }
  consider(0, 0);

  for (int step = 0; step < 16; ++step) {
    static constexpr int kDx[4] = {0, 0, -1, 1};
    static constexpr int kDy[4] = {-1, 1, 0, 0};
    uint32_t stepBest = best;
    int dir = -1;
    for (int k = 0; k < 4; ++k) {
      const uint32_t v = cost(bx + kDx[k], by + kDy[k]);
      if (v < stepBest) {
        stepBest = v;
        dir = k;
      }
    }
    if (dir < 0) break;
    best = stepBest;
    bx += kDx[dir];
    by += kDy[dir];
    // Checked after the move, so the stored vector can lie one sample beyond the range.
    if (bx < xMin || bx > xMax || by < yMin || by > yMax) break;
  }

  Field(c, r) = Pack(4 * bx, 4 * by);
  // Lengths are summed in quarter samples: a move of (3, 4) adds sqrt(12² + 16²) = 20.
  m_dMotionSum += std::sqrt(static_cast<double>(4 * bx) * (4 * bx) + static_cast<double>(4 * by) * (4 * by));
  uint32_t result = best > MvCost(0) ? best - MvCost(0) : 0;
  if (bx != 0 || by != 0) result += 5;
  return std::min(result, kMaxCost);
}

uint32_t CPictureMotionMeter::Measure(const uint8_t* luma, int32_t width, int32_t height) {
  if (luma == nullptr) return 0;
  if (width != m_nWidth || height != m_nHeight) {
    if (!Build(width, height)) return 0;
  }
  DownScale(luma);
  Pad();
  m_uTotalCost = 0;
  m_dMotionSum = 0.0;
  // Tests the half height before rounding: 46 rows halve to 23, which rounds up to three block
  // rows, yet the cost stays 0. The planes are still swapped.
  if (m_nHeight / 2 >= 24) {
    // This backward order is what makes the neighbours read by Search belong to the current frame.
    for (int r = m_nRows - 2; r >= 1; --r) {
      for (int c = m_nCols - 2; c >= 1; --c) {
        // On a first frame there is no reference; kMaxCost exceeds any intra cost, so intra wins
        // and the motion sum stays 0.
        const uint32_t inter = m_bFirst ? kMaxCost : Search(c, r) + 4;
        const uint32_t intra = IntraCost(c, r);
        m_uTotalCost += std::min(inter, intra);
      }
    }
  }
  std::swap(m_cur, m_prev);
  m_bFirst = false;
  return m_uTotalCost;
}

float CPictureMotionMeter::MotionValue() const {
  if (m_nCols == 0 || m_nRows == 0) return 0.0f;
  return static_cast<float>(m_dMotionSum / (static_cast<double>(m_nHalfWidth) * m_nHalfHeight));
}

int16_t CPictureMotionMeter::VectorX(int c, int r) const {
  return LowOf(m_field[static_cast<size_t>(r) * m_nCols + c]);
}
int16_t CPictureMotionMeter::VectorY(int c, int r) const {
  return HighOf(m_field[static_cast<size_t>(r) * m_nCols + c]);
}
