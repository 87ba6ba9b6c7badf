/*
 * Checks the resizer against a second, plainly written model of its arithmetic instead of stored
 * pictures. Pseudo-random planes go through the code under test, and the same planes go through a
 * table and row model built here from the cubic formula; the results must match byte for byte.
 * Where no filtering is involved, such as centred copies, fixed ratios and NV12 splitting, the
 * expected samples are computed directly from source coordinates. Refusals are checked by filling
 * the destination with a known byte first and requiring it to be unchanged afterwards.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace videoresizer_test {

// Deterministic noise: the same seed and length give the same bytes on each run, so a failure can
// be repeated. The top byte of the generator's state is taken because the low bits of a
// power-of-two congruential generator repeat after short cycles, which could hide a sample read
// from the wrong column.
std::vector<uint8_t> patterned(size_t n, unsigned seed) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

// The cubic-convolution weight at distance x for parameter a.
double keysWeight(double x, double a) {
  if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
  return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
}

// Entry k is the weight at distance k/1024, so the table covers distances from 0 up to just below
// 2, in fixed point where 16384 stands for 1. The cast truncates toward zero, which matters for
// the negative weights: at a = -0.85 and k = 1536, -0.10625 * 16384 = -1740.8 becomes -1740, where
// rounding down would give -1741.
std::vector<int> referenceTable(double a) {
  std::vector<int> table(2048);
  for (int k = 0; k < 2048; ++k) table[k] = static_cast<int>(keysWeight(k / 1024.0, a) * 16384.0);
  return table;
}

// The cubic weights are negative between distances 1 and 2, so a sum next to a sharp edge can fall
// below 0 or above 255. Without the clamp the cast to a byte would wrap, turning a slight
// overshoot into a dark pixel.
int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// One row scaled by the written rule: positions in single precision,
// margin columns and the last-but-one bilinear, the last copied, the rest
// cubic with the given table.
std::vector<uint8_t> referenceRow(const uint8_t* s, int S, int D, const std::vector<int>& K,
                                  int expectedMargin) {
  // Dividing by the sizes less one makes the first and last samples of both rows coincide, so S
  // has to be at least 2. The margin is the ratio rounded up, near enough: 639/319 = 2.003 gives
  // 3, and 319/639 = 0.499 gives 1.
  const float r = static_cast<float>(D - 1) / static_cast<float>(S - 1);
  const int n = static_cast<int>(r + 0.9999f);
  // Checks the model itself: the caller states the margin it worked out by hand, so a slip in this
  // formula is reported apart from a wrong pixel.
  EXPECT_EQ(n, expectedMargin);
  std::vector<uint8_t> d(static_cast<size_t>(D));
  for (int i = 0; i < D; ++i) {
    // The small bias keeps a position that should be whole from truncating to the sample before it
    // when the single-precision division lands just under. For i = 3 at 320 -> 640, 3/2.00313 +
    // 0.0001 = 1.4977, so p = 1 and f = 509.
    const float pos = static_cast<float>(i) / r + 0.0001f;
    const int p = static_cast<int>(pos);
    const int f = static_cast<int>((pos - static_cast<float>(p)) * 1024.0f);
    // This case has to come first: the last column maps to p = S - 1, where even the bilinear
    // formula would read s[S], one past the row.
    if (i == D - 1) {
      d[i] = s[S - 1];
    } else if (i < n || i >= D - n) {
      d[i] = static_cast<uint8_t>(clampByte(((1024 - f) * s[p] + f * s[p + 1]) >> 10));
    } else {
      // With f in 0..1023 the four indexes stay within the table's 2048 entries: f = 0 reads 1023,
      // 0, 1023 and 2047, and f = 1023 reads 2046, 1023, 0 and 1024. The shift by 14 removes the
      // 16384 scale, and clamping follows it, on the full signed sum.
      d[i] = static_cast<uint8_t>(clampByte(
          (s[p - 1] * K[f + 1023] + s[p] * K[f] + s[p + 1] * K[1023 - f] + s[p + 2] * K[2047 - f]) >>
          14));
    }
  }
  return d;
}

TEST(VideoResizerTest, KernelTablesFollowTheCubicWeights) {
  // Argument 0 selects the table for a = -0.65, used when enlarging, and 1 the one for a = -0.85,
  // used when reducing.
  const int32_t* enlarge = CubicKernelTable(0);
  const int32_t* reduce = CubicKernelTable(1);
  // Worked by hand: x = 0 -> 1; x = 0.5 -> 0.58125 and 0.60625; x = 1 -> 0;
  // x = 1.5 -> -0.08125 and -0.10625 (truncated toward zero).
  EXPECT_EQ(enlarge[0], 16384);
  EXPECT_EQ(enlarge[512], 9523);
  EXPECT_EQ(reduce[512], 9932);
  EXPECT_EQ(enlarge[1024], 0);
  EXPECT_EQ(enlarge[1536], -1331);
  EXPECT_EQ(reduce[1536], -1740);
  // The hand-worked entries above anchor the formula; this sweep then compares the full tables, so
  // the reference rows used by later tests rest on the same weights as the resizer.
  const std::vector<int> a65 = referenceTable(-0.65), a85 = referenceTable(-0.85);
  for (int k = 0; k < 2048; ++k) {
    ASSERT_EQ(enlarge[k], a65[k]) << k;
    ASSERT_EQ(reduce[k], a85[k]) << k;
  }
}

TEST(VideoResizerTest, EqualSizesCopyEachPlane) {
  CVideoResizer resizer;
  resizer.Init();
  const std::vector<uint8_t> src = patterned(64 * 48 * 3 / 2, 1);
  std::vector<uint8_t> dst(src.size(), 0);
  ASSERT_EQ(resizer.ScaleI420(src.data(), 64, 48, dst.data(), 64, 48), 1);
  EXPECT_EQ(dst, src);
  resizer.Free();
  EXPECT_EQ(resizer.TempSize(), 0);
}

TEST(VideoResizerTest, RefusesOddSizesAndDestinationsAbove640x480) {
  CVideoResizer resizer;
  resizer.Init();
  // Both buffers are larger than any frame named in the cases, so a size that was wrongly accepted
  // would show as changed bytes in dst and not as an overrun.
  const std::vector<uint8_t> src = patterned(660 * 500 * 3 / 2, 2);
  std::vector<uint8_t> dst(660 * 500 * 3 / 2, 0x77);
  struct Case {
    int sw, sh, dw, dh;
  };
  // Each case breaks one rule by the smallest step. 642 and 482 are even, so they can be refused
  // for size alone; the other four make one source or destination dimension odd while staying
  // within 640 x 480.
  for (const Case& c : {Case{320, 240, 642, 480}, Case{320, 240, 640, 482}, Case{321, 240, 640, 480},
                        Case{320, 241, 640, 480}, Case{320, 240, 639, 480}, Case{320, 240, 640, 479}}) {
    EXPECT_EQ(resizer.ScaleI420(src.data(), c.sw, c.sh, dst.data(), c.dw, c.dh), 0)
        << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
  EXPECT_EQ(resizer.ScaleI420(nullptr, 320, 240, dst.data(), 640, 480), 0);
  EXPECT_EQ(resizer.ScaleI420(src.data(), 320, 240, nullptr, 640, 480), 0);
  EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x77));
  // A refusal has to come before the working buffer is allocated as well as before any output is
  // written.
  EXPECT_EQ(resizer.TempSize(), 0);
}

TEST(VideoResizerTest, EnlargingColumnsFollowTheirRules) {
  // 320 -> 640 across (ratio 639/319, margin 3) with equal heights: columns
  // 0-2 and 637-638 bilinear, 639 the source's last, the rest cubic with
  // a = -0.65.
  const int S = 320, D = 640, rows = 4;
  const std::vector<uint8_t> src = patterned(static_cast<size_t>(S) * rows, 3);
  std::vector<uint8_t> dst(static_cast<size_t>(D) * rows), temp(static_cast<size_t>(D) * rows);
  // With equal heights the expected rows need the horizontal rule alone, so a mismatch points at
  // that pass. The final argument is 1 here and in the reducing test too, although the kernels
  // differ, so the kernel follows from the sizes and not from this argument.
  ASSERT_EQ(ScalePlaneCubic(src.data(), S, rows, dst.data(), D, rows, temp.data(), 1), 1);
  const std::vector<int> a65 = referenceTable(-0.65);
  for (int y = 0; y < rows; ++y) {
    const std::vector<uint8_t> want = referenceRow(src.data() + y * S, S, D, a65, 3);
    ASSERT_EQ(std::vector<uint8_t>(dst.begin() + y * D, dst.begin() + (y + 1) * D), want) << y;
  }
  EXPECT_EQ(dst[639], src[319]);
  // The cubic columns are not the bilinear ones.
  std::vector<uint8_t> bilinear(dst.size());
  ASSERT_EQ(ScalePlaneBilinear(src.data(), S, rows, bilinear.data(), D, rows, temp.data()), 1);
  // The first three columns lie in the cubic scaler's bilinear margin, so both scalers must agree
  // on them exactly.
  EXPECT_EQ(std::memcmp(bilinear.data(), dst.data(), 3), 0);
  EXPECT_NE(bilinear, dst);
}

TEST(VideoResizerTest, ReducingUsesTheSharperKernelAndAMarginOfOne) {
  const int S = 640, D = 320, rows = 2;
  const std::vector<uint8_t> src = patterned(static_cast<size_t>(S) * rows, 4);
  std::vector<uint8_t> dst(static_cast<size_t>(D) * rows), temp(static_cast<size_t>(D) * rows);
  ASSERT_EQ(ScalePlaneCubic(src.data(), S, rows, dst.data(), D, rows, temp.data(), 1), 1);
  const std::vector<int> a85 = referenceTable(-0.85);
  for (int y = 0; y < rows; ++y) {
    const std::vector<uint8_t> want = referenceRow(src.data() + y * S, S, D, a85, 1);
    ASSERT_EQ(std::vector<uint8_t>(dst.begin() + y * D, dst.begin() + (y + 1) * D), want) << y;
  }
  // With the enlarging kernel some column would come out otherwise.
  const std::vector<uint8_t> other = referenceRow(src.data(), S, D, referenceTable(-0.65), 1);
  EXPECT_NE(std::vector<uint8_t>(dst.begin(), dst.begin() + D), other);
}

TEST(VideoResizerTest, ScaleI420RunsBothPassesOnEveryPlane) {
  // 320 x 240 -> 640 x 480 against the two passes worked row by row: the
  // horizontal pass, then the vertical one on the columns of its result.
  CVideoResizer resizer;
  resizer.Init();
  const int sw = 320, sh = 240, dw = 640, dh = 480;
  const std::vector<uint8_t> src = patterned(static_cast<size_t>(sw) * sh * 3 / 2, 5);
  std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 3 / 2);
  ASSERT_EQ(resizer.ScaleI420(src.data(), sw, sh, dst.data(), dw, dh), 1);
  EXPECT_GE(resizer.TempSize(), dw * dh * 3 / 2);
  const std::vector<int> a65 = referenceTable(-0.65);
  struct PlaneCase {
    size_t srcOffset, dstOffset;
    int sw, sh, dw, dh, margin;
  };
  // In I420 the U plane follows the luma and V follows U, a quarter of the luma size later, hence
  // sl * 5 / 4. For 320 x 240 that puts U at 76800 and V at 96000. The margin is 3 for every plane
  // in both directions, since each ratio here is slightly above 2, for example 239/119 = 2.008 for
  // the chroma height.
  const size_t sl = static_cast<size_t>(sw) * sh, dl = static_cast<size_t>(dw) * dh;
  for (const PlaneCase& p : {PlaneCase{0, 0, sw, sh, dw, dh, 3},
                             PlaneCase{sl, dl, sw / 2, sh / 2, dw / 2, dh / 2, 3},
                             PlaneCase{sl * 5 / 4, dl * 5 / 4, sw / 2, sh / 2, dw / 2, dh / 2, 3}}) {
    // The intermediate plane has the new width but the old height, and holds bytes. Rounding and
    // clamping to bytes between the passes is part of the expected result, so keeping more
    // precision here, or running the vertical pass first, could give different pixels.
    std::vector<uint8_t> mid(static_cast<size_t>(p.dw) * p.sh);
    for (int y = 0; y < p.sh; ++y) {
      const std::vector<uint8_t> row = referenceRow(src.data() + p.srcOffset + y * p.sw, p.sw, p.dw, a65, p.margin);
      std::memcpy(mid.data() + static_cast<size_t>(y) * p.dw, row.data(), row.size());
    }
    for (int x = 0; x < p.dw; ++x) {
      // referenceRow knows nothing of direction: each column is gathered into a contiguous row so
      // that the same rule serves the vertical pass.
      std::vector<uint8_t> column(static_cast<size_t>(p.sh));
      for (int y = 0; y < p.sh; ++y) column[y] = mid[static_cast<size_t>(y) * p.dw + x];
      const std::vector<uint8_t> want = referenceRow(column.data(), p.sh, p.dh, a65, p.margin);
      for (int y = 0; y < p.dh; ++y) {
        ASSERT_EQ(dst[p.dstOffset + static_cast<size_t>(y) * p.dw + x], want[y])
            << "plane at " << p.dstOffset << " x " << x << " y " << y;
      }
    }
  }
}

// Reads samples of an I420 frame by plane, column and row. It borrows the vector, which must
// outlive the view, and expects even sizes. There is no bounds check per plane: a U row past the
// last one lands in V. For 640 x 496, U begins at 317440 and V at 396800.
struct I420View {
  std::vector<uint8_t>* frame;
  int w, h;
  uint8_t y(int x, int r) const { return (*frame)[static_cast<size_t>(r) * w + x]; }
  uint8_t u(int x, int r) const { return (*frame)[static_cast<size_t>(w) * h + static_cast<size_t>(r) * (w / 2) + x]; }
  uint8_t v(int x, int r) const {
    return (*frame)[static_cast<size_t>(w) * h * 5 / 4 + static_cast<size_t>(r) * (w / 2) + x];
  }
};

TEST(VideoResizerTest, FittingIntoATallerFrameAddsBlackRowsAboveAndBelow) {
  CVideoResizer resizer;
  resizer.Configure(0);
  ASSERT_EQ(resizer.m_pfnResizeI420, &ResizeI420Fit);
  std::vector<uint8_t> src = patterned(640 * 480 * 3 / 2, 6);
  // The fill is neither 0 nor 128, so a border row left unwritten fails the check.
  std::vector<uint8_t> dst(640 * 496 * 3 / 2, 0x33);
  // The resize entries take the destination first, the reverse of ScaleI420. Null tables are
  // accepted here because a centred copy needs neither positions nor weights.
  ASSERT_EQ(resizer.m_pfnResizeI420(dst.data(), 640, 496, src.data(), 640, 480, nullptr, nullptr, 0), 1);
  const I420View in{&src, 640, 480}, out{&dst, 640, 496};
  for (int r = 0; r < 496; ++r) {
    for (int x = 0; x < 640; x += 7) {
      // The 16 extra rows are split 8 above and 8 below, which is 4 and 4 in the half-height
      // chroma planes. Black is luma 0 with chroma at its neutral 128; zero chroma would tint the
      // border.
      const int want = (r < 8 || r >= 488) ? 0 : in.y(x, r - 8);
      ASSERT_EQ(out.y(x, r), want) << r;
    }
  }
  for (int r = 0; r < 248; ++r) {
    for (int x = 0; x < 320; x += 5) {
      const bool border = r < 4 || r >= 244;
      ASSERT_EQ(out.u(x, r), border ? 128 : in.u(x, r - 4)) << r;
      ASSERT_EQ(out.v(x, r), border ? 128 : in.v(x, r - 4)) << r;
    }
  }
}

TEST(VideoResizerTest, FittingIntoANarrowerFrameCutsTheCentre) {
  std::vector<uint8_t> src = patterned(660 * 480 * 3 / 2, 7);
  std::vector<uint8_t> dst(640 * 480 * 3 / 2);
  ASSERT_EQ(ResizeI420Fit(dst.data(), 640, 480, src.data(), 660, 480, nullptr, nullptr, 0), 1);
  const I420View in{&src, 660, 480}, out{&dst, 640, 480};
  for (int r = 0; r < 480; r += 13) {
    // The 20 surplus columns are cut 10 from each side, so output column x comes from x + 10, and
    // from x + 5 in chroma. The width differs by more than 16, but with equal heights the crop is
    // still taken.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(out.y(x, r), in.y(x + 10, r));
  }
  for (int r = 0; r < 240; r += 11) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(out.u(x, r), in.u(x + 5, r));
  }
}

TEST(VideoResizerTest, PaddedDecoderFramesAreReadInsideTheirBorder) {
  // The padded frame has 32 luma samples of border on each side, so 16 x 8 sits in 80 x 72, and
  // the chroma planes have 16. U therefore begins at 5760 and V at 7200. The border byte 0xEE is
  // 238, a value the picture does not contain, so reading from the border is noticeable.
  const int w = 16, h = 8, stride = w + 64;
  std::vector<uint8_t> padded(static_cast<size_t>(stride) * (h + 64) * 3 / 2, 0xEE);
  const size_t uStart = static_cast<size_t>(stride) * (h + 64);
  const size_t vStart = uStart + uStart / 4;
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < w; ++x) padded[static_cast<size_t>(r + 32) * stride + x + 32] = static_cast<uint8_t>(r * w + x);
  }
  for (int r = 0; r < h / 2; ++r) {
    for (int x = 0; x < w / 2; ++x) {
      padded[uStart + static_cast<size_t>(r + 16) * (stride / 2) + x + 16] = static_cast<uint8_t>(200 + x);
      padded[vStart + static_cast<size_t>(r + 16) * (stride / 2) + x + 16] = static_cast<uint8_t>(100 + r);
    }
  }
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 3 / 2);
  // The final 1 tells the entry that the source carries the border; w and h remain the size of the
  // visible picture.
  ASSERT_EQ(ResizeI420Fit(dst.data(), w, h, padded.data(), w, h, nullptr, nullptr, 1), 1);
  const I420View out{&dst, w, h};
  EXPECT_EQ(out.y(0, 0), 0);
  EXPECT_EQ(out.y(15, 7), 127);
  EXPECT_EQ(out.u(7, 3), 207);
  EXPECT_EQ(out.v(7, 3), 103);
}

TEST(VideoResizerTest, FixedRatioReductions) {
  // 64 x 48 -> 32 x 24 (no centred fit: both differ by more than 16).
  std::vector<uint8_t> src = patterned(64 * 48 * 3 / 2, 8);
  std::vector<uint8_t> half(32 * 24 * 3 / 2), halving(32 * 24 * 3 / 2);
  ASSERT_EQ(ResizeI420Fit(half.data(), 32, 24, src.data(), 64, 48, nullptr, nullptr, 0), 1);
  ASSERT_EQ(ResizeI420Type7(halving.data(), 32, 24, src.data(), 64, 48, nullptr, nullptr, 0), 1);
  const I420View in{&src, 64, 48}, a{&half, 32, 24}, b{&halving, 32, 24};
  for (int r = 0; r < 24; ++r) {
    for (int x = 0; x < 32; ++x) {
      const int p = in.y(2 * x, 2 * r), q = in.y(2 * x + 1, 2 * r), s = in.y(2 * x, 2 * r + 1),
                t = in.y(2 * x + 1, 2 * r + 1);
      // The fit entry rounds once over four samples, while type 7 truncates each pair and then the
      // pair of means. For 1, 2, 2, 2 the first gives (7 + 2) >> 2 = 2 and the second (1 + 2) >> 1
      // = 1.
      ASSERT_EQ(a.y(x, r), (p + q + s + t + 2) >> 2);
      ASSERT_EQ(b.y(x, r), (((p + q) >> 1) + ((s + t) >> 1)) >> 1);
    }
  }
  for (int r = 0; r < 12; ++r) {
    for (int x = 0; x < 16; ++x) {
      const int sum = in.u(2 * x, 2 * r) + in.u(2 * x + 1, 2 * r) + in.u(2 * x, 2 * r + 1) + in.u(2 * x + 1, 2 * r + 1);
      ASSERT_EQ(a.u(x, r), (sum + 2) >> 2);
      const int vsum = in.v(2 * x, 2 * r) + in.v(2 * x + 1, 2 * r) + in.v(2 * x, 2 * r + 1) + in.v(2 * x + 1, 2 * r + 1);
      ASSERT_EQ(a.v(x, r), (vsum + 2) >> 2);
    }
  }
  // The two rounding rules part somewhere on this picture.
  EXPECT_NE(half, halving);

  // 4:3 (96 x 72 -> 72 x 54, beyond the fit's 16): samples 0 and 3 kept,
  // 1 and 2 averaged, rows alike, the centre the mean of four.
  std::vector<uint8_t> large = patterned(96 * 72 * 3 / 2, 11);
  std::vector<uint8_t> three(72 * 54 * 3 / 2);
  ASSERT_EQ(ResizeI420Fit(three.data(), 72, 54, large.data(), 96, 72, nullptr, nullptr, 0), 1);
  const I420View c{&three, 72, 54};
  const I420View l{&large, 96, 72};
  EXPECT_EQ(c.y(0, 0), l.y(0, 0));
  EXPECT_EQ(c.y(2, 0), l.y(3, 0));
  EXPECT_EQ(c.y(1, 0), (l.y(1, 0) + l.y(2, 0) + 1) >> 1);
  EXPECT_EQ(c.y(0, 1), (l.y(0, 1) + l.y(0, 2) + 1) >> 1);
  EXPECT_EQ(c.y(1, 1), (l.y(1, 1) + l.y(2, 1) + l.y(1, 2) + l.y(2, 2) + 2) >> 2);
  // Output column 3g + j comes from the group of four starting at 4g. Column 5 is g = 1, j = 2, so
  // it keeps source column 7; column 4 is j = 1 and averages columns 5 and 6, as the U check below
  // expects.
  EXPECT_EQ(c.y(5, 5), l.y(7, 7));
  EXPECT_EQ(c.u(4, 2), (l.u(5, 3) + l.u(6, 3) + 1) >> 1);
  // Type 7 takes no centred fit: 64 x 48 -> 48 x 36 is a 4:3 there.
  std::vector<uint8_t> seven(48 * 36 * 3 / 2);
  ASSERT_EQ(ResizeI420Type7(seven.data(), 48, 36, src.data(), 64, 48, nullptr, nullptr, 0), 1);
  const I420View s7{&seven, 48, 36};
  EXPECT_EQ(s7.y(1, 0), (in.y(1, 0) + in.y(2, 0) + 1) >> 1);
  EXPECT_EQ(s7.y(2, 2), in.y(3, 3));
}

TEST(VideoResizerTest, TypesInstallTheirEntries) {
  CVideoResizer seven, five, other;
  seven.Configure(CVideoResizer::kTypeEncoder);
  five.Configure(CVideoResizer::kTypeNone);
  other.Configure(1);
  EXPECT_EQ(seven.m_pfnResizeI420, &ResizeI420Type7);
  EXPECT_EQ(seven.m_pfnNV12ToI420, &ConvertNV12ToI420Fit);
  EXPECT_EQ(other.m_pfnNV12ToI420, &ConvertNV12ToI420Scaled);
  EXPECT_EQ(other.m_pfnI420ToRGB565, &ConvertI420ToRGB565Fit);
  EXPECT_EQ(other.m_pfnI420ToRGB565Display, &ConvertI420ToRGB565Fit);
  EXPECT_EQ(seven.m_pfnScalePlane, &ScalePlaneCubic);
  EXPECT_EQ(seven.m_pfnScalePlaneAlt, &ScalePlaneBilinear);
  std::vector<uint8_t> src = patterned(64 * 48 * 3 / 2, 9);
  std::vector<uint8_t> dst(32 * 24 * 3 / 2, 0x11);
  // The entries of this type can still be called: they answer 0 and leave the destination alone,
  // so a caller needs no null check before using the pointers.
  EXPECT_EQ(five.m_pfnResizeI420(dst.data(), 32, 24, src.data(), 64, 48, nullptr, nullptr, 0), 0);
  EXPECT_EQ(five.m_pfnI420ToRGB565(dst.data(), 32, 24, src.data(), 64, 48, nullptr, nullptr, 0), 0);
  EXPECT_EQ(five.m_pfnNV12ToI420(dst.data(), 32, 24, src.data(), 64, 48, nullptr, nullptr), 0);
  EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x11));
}

TEST(VideoResizerTest, NV12Conversions) {
  // 6 x 4 NV12: luma 0..23, chroma pairs (U, V) = (100 + i, 200 + i).
  std::vector<uint8_t> nv12(36);
  for (int i = 0; i < 24; ++i) nv12[i] = static_cast<uint8_t>(i * 10);
  // U climbs in threes from 100 and V in fives from 200, so the two stay apart and a swapped or
  // shifted pair changes the expected lists.
  for (int i = 0; i < 6; ++i) {
    nv12[24 + 2 * i] = static_cast<uint8_t>(100 + i * 3);
    nv12[24 + 2 * i + 1] = static_cast<uint8_t>(200 + i * 5);
  }
  // Equal sizes (type 7): copy the luma, split the chroma.
  std::vector<uint8_t> same(36);
  ASSERT_EQ(ConvertNV12ToI420Fit(same.data(), 6, 4, nv12.data(), 6, 4, nullptr, nullptr), 1);
  EXPECT_EQ(std::vector<uint8_t>(same.begin(), same.begin() + 24), std::vector<uint8_t>(nv12.begin(), nv12.begin() + 24));
  EXPECT_EQ(std::vector<uint8_t>(same.begin() + 24, same.begin() + 30), (std::vector<uint8_t>{100, 103, 106, 109, 112, 115}));
  EXPECT_EQ(std::vector<uint8_t>(same.begin() + 30, same.end()), (std::vector<uint8_t>{200, 205, 210, 215, 220, 225}));
  // Other types have no equal-size rule: without tables nothing is done.
  EXPECT_EQ(ConvertNV12ToI420Scaled(same.data(), 6, 4, nv12.data(), 6, 4, nullptr, nullptr), 0);

  // 3:2 of 6 x 6 -> 4 x 4.
  std::vector<uint8_t> big(54);
  // Steps of 4 keep the last value at 212, so each byte is distinct and identifies the position it
  // was read from.
  for (int i = 0; i < 54; ++i) big[i] = static_cast<uint8_t>(i * 4);
  std::vector<uint8_t> keep(24), average(24);
  ASSERT_EQ(ConvertNV12ToI420Scaled(keep.data(), 4, 4, big.data(), 6, 6, nullptr, nullptr), 1);
  ASSERT_EQ(ConvertNV12ToI420Fit(average.data(), 4, 4, big.data(), 6, 6, nullptr, nullptr), 1);
  auto at = [&](int x, int y) { return static_cast<int>(big[y * 6 + x]); };
  // Kept: columns 0, 1, 3, 4 of rows 0, 1, 3, 4.
  EXPECT_EQ(keep[0], at(0, 0));
  // The two entries differ here: one keeps column 1, value 4, while the other averages columns 1
  // and 2, (4 + 8) >> 1 = 6.
  EXPECT_EQ(keep[1], at(1, 0));
  EXPECT_EQ(keep[2], at(3, 0));
  EXPECT_EQ(keep[4 + 3], at(4, 1));
  EXPECT_EQ(keep[8], at(0, 3));
  // Averaged: column 1 from columns 1 and 2, row 1 from rows 1 and 2.
  EXPECT_EQ(average[0], at(0, 0));
  EXPECT_EQ(average[1], (at(1, 0) + at(2, 0)) >> 1);
  EXPECT_EQ(average[4], (at(0, 1) + at(0, 2)) >> 1);
  EXPECT_EQ(average[5], (at(1, 1) + at(2, 1) + at(1, 2) + at(2, 2)) >> 2);
  // Chroma of 3 x 3 pairs -> 2 x 2: U of the first kept pair.
  EXPECT_EQ(keep[16], big[36]);
  EXPECT_EQ(keep[20], big[37]);

  // 2:1 of 4 x 4 -> 2 x 2: truncated four-sample means.
  std::vector<uint8_t> quarter(6);
  // The same buffer is now read as a 4 x 4 frame, using its first 24 bytes: luma rows are 4 apart
  // and the chroma pairs begin at 16. The first luma mean is (0 + 4 + 16 + 20) >> 2 = 10.
  ASSERT_EQ(ConvertNV12ToI420Scaled(quarter.data(), 2, 2, big.data(), 4, 4, nullptr, nullptr), 1);
  EXPECT_EQ(quarter[0], (big[0] + big[1] + big[4] + big[5]) >> 2);
  EXPECT_EQ(quarter[4], (big[16] + big[18] + big[20] + big[22]) >> 2);
  EXPECT_EQ(quarter[5], (big[17] + big[19] + big[21] + big[23]) >> 2);
}

TEST(VideoResizerTest, TableDrivenResampleAndRgb565) {
  // 8 x 8 -> 10 x 10 through type 7 (no fit): every output from its table.
  std::vector<uint8_t> src = patterned(8 * 8 * 3 / 2, 10);
  // The position table has one entry per luma output, followed by a single set of 25 for the
  // chroma, left at 0 here.
  const int outputs = 10 * 10 + 5 * 5;
  std::vector<int32_t> positions(static_cast<size_t>(outputs), 0);
  std::vector<uint32_t> weights(static_cast<size_t>(10 * 10) * 4, 0);
  for (int i = 0; i < 100; ++i) {
    positions[i] = 9;  // row 1, column 1
    // Weights are fixed point with 1 << 20 as one, so four of 1 << 18 give the plain mean.
    // Position 9 in rows of 8 uses samples 9, 10, 17 and 18.
    for (int k = 0; k < 4; ++k) weights[4 * i + k] = 1u << 18;  // a quarter each
  }
  std::vector<uint8_t> dst(10 * 10 * 3 / 2);
  ASSERT_EQ(ResizeI420Type7(dst.data(), 10, 10, src.data(), 8, 8, positions.data(), weights.data(), 0), 1);
  const int mean = (src[9] + src[10] + src[17] + src[18]) >> 2;
  EXPECT_EQ(dst[0], mean);
  EXPECT_EQ(dst[99], mean);
  // Chroma position 0 with the first quads.
  const int uMean = (src[64] + src[65] + src[68] + src[69]) >> 2;
  EXPECT_EQ(dst[100], uMean);
  // Without tables, or with a position whose neighbours leave the plane,
  // nothing is written.
  std::vector<uint8_t> untouched(dst.size(), 0x5C);
  EXPECT_EQ(ResizeI420Type7(untouched.data(), 10, 10, src.data(), 8, 8, nullptr, nullptr, 0), 0);
  // 63 is the last luma sample, row 7 and column 7, so its right and lower neighbours fall outside
  // the plane. The bad entry sits midway through the table, yet not one byte may change, so
  // positions have to be checked before the first output is written.
  positions[50] = 63;
  EXPECT_EQ(ResizeI420Type7(untouched.data(), 10, 10, src.data(), 8, 8, positions.data(), weights.data(), 0), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(dst.size(), 0x5C));

  // RGB565 fit of mid grey 4 x 4 into 4 x 6: a black row above and below.
  std::vector<uint8_t> grey(4 * 4 * 3 / 2, 128);
  std::vector<uint8_t> rgb(4 * 6 * 2, 0xFF);
  ASSERT_EQ(ConvertI420ToRGB565Fit(rgb.data(), 4, 6, grey.data(), 4, 4, nullptr, nullptr, 0), 1);
  auto word = [&](int x, int y) {
    // The pixel is copied out of the byte buffer into a 16-bit word, which avoids reading through
    // a misaligned or wrongly typed pointer.
    uint16_t w;
    std::memcpy(&w, rgb.data() + (y * 4 + x) * 2, 2);
    return w;
  };
  EXPECT_EQ(word(0, 0), 0);
  EXPECT_EQ(word(3, 5), 0);
  // Neutral chroma leaves all three channels at 128, which packs to 16, 32 and 16 in the 5, 6 and
  // 5 bit fields: 0x8000 + 0x0400 + 0x0010.
  EXPECT_EQ(word(0, 1), 0x8410);
  EXPECT_EQ(word(3, 4), 0x8410);
  // Y 100, U 200, V 50: R = 100 + (359 x -78 >> 8) = -10 -> 0,
  // G = 100 - ((88 x 72 - 183 x 78) >> 8) = 132, B = 100 + (454 x 72 >> 8) = 227.
  std::vector<uint8_t> colour = {100, 100, 100, 100, 200, 50};
  std::vector<uint8_t> one(2 * 2 * 2);
  ASSERT_EQ(ConvertI420ToRGB565Fit(one.data(), 2, 2, colour.data(), 2, 2, nullptr, nullptr, 0), 1);
  uint16_t px;
  std::memcpy(&px, one.data(), 2);
  // The green term depends on the shift rounding down: -7938 >> 8 is -32, giving 132 and a field
  // of 33, while truncation toward zero would give 131 and a field of 32. Red has to be clamped
  // before packing, since a negative value would spill into the wrong bits.
  EXPECT_EQ(px, (0 << 11) | ((132 >> 2) << 5) | (227 >> 3));
}

}  // namespace videoresizer_test
