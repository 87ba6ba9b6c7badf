/*
 * Checks CSkinBeautyFilter by working out the expected luma a second time with plain scalar code
 * and comparing it byte for byte with what the filter leaves in the frame. makeFrame builds a
 * synthetic picture, wholeReference or skinReference predicts the smoothed luma, and the fixture's
 * run() drives Prepare, SetLevel and Process and captures what they print. Because Process works
 * in place, references and copies of the frame have to be taken before the call. The selected skin
 * parameter set is shared by all filters, so the fixture resets it before each test. The tests
 * cover the weight tables, refused sizes, the whole-plane and skin paths, small frames and failed
 * allocations.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/SkinBeautyFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace skinbeauty_test {

using Plane = std::vector<uint8_t>;

// One 4:2:0 picture in a single block: w * h luma bytes, then w * h / 2 chroma bytes. The layout
// is not stored here, so each helper has to be told the format or assume it.
struct Frame {
  int w = 0, h = 0;
  std::vector<uint8_t> bytes;  // I420 or NV12
  uint8_t* y() { return bytes.data(); }
};

// Luma: a gentle gradient with small noise (so that smoothing shows) and
// a few hard edges. Chroma: `chroma(x, y)` for each 2 x 2 block.
template <typename ChromaFn>
Frame makeFrame(int w, int h, int format, ChromaFn chroma, unsigned seed = 1) {
  Frame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3 / 2)};
  // The generator is seeded from the arguments alone, so a failing comparison repeats with the
  // same picture on each run.
  uint32_t s = seed * 2654435761u + 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      // The noise is 0..15 modulo 9, less 4, so -4..4. Without the stripe v stays within 66..152,
      // and with it no higher than 222. Luma is therefore never 0, which matters because
      // skinReference uses 0 to mean "not skin".
      int v = 70 + (x * 60) / w + (y * 20) / h + static_cast<int>(s >> 28) % 9 - 4;
      // Stripes cover x = 200..249, 450..499 and so on, so narrower frames have none. Two noise
      // values can take at most 8 off the rise of 70, and a step of 62 already has weight 0 at
      // sigma 16, so these edges must stay sharp.
      if ((x / 50) % 5 == 4) v += 70;
      f.bytes[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
  const size_t area = static_cast<size_t>(w) * h;
  for (int cy = 0; cy < h / 2; ++cy) {
    for (int cx = 0; cx < w / 2; ++cx) {
      const auto [u, v] = chroma(cx, cy);
      // I420 keeps U and V as two planes of area / 4 bytes each; NV12 stores U, V pairs in rows of
      // w bytes, U first.
      if (format == CSkinBeautyFilter::kFormatI420) {
        f.bytes[area + cy * (w / 2) + cx] = u;
        f.bytes[area + area / 4 + cy * (w / 2) + cx] = v;
      } else {
        f.bytes[area + cy * w + 2 * cx] = u;
        f.bytes[area + cy * w + 2 * cx + 1] = v;
      }
    }
  }
  return f;
}

struct UV {
  uint8_t u, v;
};
// Neutral chroma is skin for the narrow test (d2 = 689); (100, 100) only
// for the wide one (d2 = 10498); (255, 0) for neither (d2 saturates).
constexpr UV kNarrowSkin{128, 128};
// The 10498 is measured with the narrow offsets. With the wide ones the same chroma gives m = -45
// and l = -102, so d2 = 12429, still well below the limit of 30000.
constexpr UV kWideSkin{100, 100};
constexpr UV kNoSkin{255, 0};
auto flat(UV c) {
  return [c](int, int) { return std::pair<uint8_t, uint8_t>(c.u, c.v); };
}

// Gaussian weight, out of 256, given to a neighbour that differs by d. The modulo imitates a byte
// table: d = 0 gives 256, which wraps to 0. sigma must not be 0, since the exponent would then be
// 0 / 0 at d = 0.
std::vector<uint8_t> weights(double sigma) {
  std::vector<uint8_t> w(256);
  for (int d = 0; d < 256; ++d) {
    w[d] = static_cast<uint8_t>(static_cast<int>(std::floor(256 * std::exp(-(d * d) / (2 * sigma * sigma)))) % 256);
  }
  return w;
}

// One step of the recursive smoother: prev is the already smoothed neighbour, cur the raw sample.
// With sigma 10, prev = 100 and cur = 110 the weight is 155, giving (100 * 155 + 110 * 101) >> 8 =
// 103. Weight 0 keeps cur, both for equal values, where a blend would change nothing, and for
// steps too large to smooth.
int step(int prev, int cur, const std::vector<uint8_t>& w) {
  const int k = w[std::abs(prev - cur)];
  return k == 0 ? cur : (prev * k + cur * (256 - k)) >> 8;
}

// Both passes over a line; gated lines restart at zeros.
void passes(const std::vector<int>& in, const std::vector<uint8_t>& w, bool gated, std::vector<int>& back,
            std::vector<int>& fwd) {
  // The line must hold at least one sample, because both ends are read to seed the passes. Each
  // pass feeds on its own earlier results but takes raw samples from the input, so neither sees
  // the other's output.
  const int n = static_cast<int>(in.size());
  back.assign(n, 0);
  fwd.assign(n, 0);
  back[n - 1] = in[n - 1];
  for (int i = n - 2; i >= 0; --i)
    back[i] = gated && (in[i] == 0 || in[i + 1] == 0) ? in[i] : step(back[i + 1], in[i], w);
  fwd[0] = in[0];
  for (int i = 1; i < n; ++i) fwd[i] = gated && (in[i] == 0 || in[i - 1] == 0) ? in[i] : step(fwd[i - 1], in[i], w);
}

// Expected luma of the whole-plane path: the rows are smoothed first, then the columns of that
// result. Each output is the mean of the backward and forward passes, rounded down. The order
// matters, since the weights depend on the values met and the two directions cannot be swapped.
Plane wholeReference(const uint8_t* luma, int w, int h, double rowSigma, double leftoverSigma, double colSigma) {
  Plane L(luma, luma + static_cast<size_t>(w) * h);
  std::vector<int> line, b, t;
  // Rows in complete groups of 16 use rowSigma, the rest leftoverSigma. With h = 648, rows 0..639
  // are grouped and the last 8 are left over.
  const int grouped = h / 16 * 16;
  for (int y = 0; y < h; ++y) {
    line.assign(L.begin() + static_cast<long>(y) * w, L.begin() + static_cast<long>(y + 1) * w);
    passes(line, weights(y < grouped ? rowSigma : leftoverSigma), false, b, t);
    for (int x = 0; x < w; ++x) L[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((b[x] + t[x]) >> 1);
  }
  const std::vector<uint8_t> cw = weights(colSigma);
  for (int x = 0; x < w; ++x) {
    line.resize(h);
    for (int y = 0; y < h; ++y) line[y] = L[static_cast<size_t>(y) * w + x];
    passes(line, cw, false, b, t);
    // The top and bottom rows keep their value from the row pass, although they still seed the
    // column passes.
    for (int y = 1; y < h - 1; ++y) L[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((b[y] + t[y]) >> 1);
  }
  return L;
}

// The skin path worked out directly on an I420 frame.
Plane skinReference(const Frame& f, bool wide, double sigma, bool small) {
  const int w = f.w, h = f.h;
  const size_t area = static_cast<size_t>(w) * h;
  // Chroma offsets and distance limits of the two skin tests, written out here as literals so that
  // the reference does not depend on the filter's own table.
  const int P = wide ? 1146565 : 944989, Q = wide ? 6896675 : 6818383;
  const int outer = wide ? 30000 : 1000, inner = wide ? 30000 : 850;
  std::vector<int> M(area);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int U = f.bytes[area + (y / 2) * (w / 2) + x / 2];
      const int V = f.bytes[area + area / 4 + (y / 2) * (w / 2) + x / 2];
      // m and l are chroma rotated and shifted in fixed point with 14 fraction bits. The shift
      // rounds negative sums down: (128, 128) with the narrow offsets gives m = -407005 >> 14 =
      // -25 and l = -8, so d2 = 625 + 64 = 689.
      const int m = (16790 * V - 12587 * U - P) >> 14;
      const int l = (29894 * V + 22411 * U - Q) >> 14;
      const int d2 = std::min(m * m + l * l, 65535);
      const int Y = f.bytes[static_cast<size_t>(y) * w + x];
      // Below inner a pixel is skin whatever its luma; from inner up to outer it also needs luma
      // 61..159; from outer on it is not skin. The wide set has both limits equal, so luma plays
      // no part there.
      const bool skin = !(d2 >= inner && (Y <= 60 || Y >= 160 || d2 >= outer));
      // 0 marks a pixel that is not skin, and the gated passes restart at it.
      M[static_cast<size_t>(y) * w + x] = skin ? Y : 0;
    }
  }
  const std::vector<uint8_t> wt = weights(sigma);
  std::vector<int> line, b, t;
  for (int y = 0; y < h; ++y) {
    line.assign(M.begin() + static_cast<long>(y) * w, M.begin() + static_cast<long>(y + 1) * w);
    passes(line, wt, true, b, t);
    for (int x = 1; x < w; ++x) {
      // A quarter of the original and three quarters of the smoothed mean. The first pixel of each
      // skin run, including column 0, keeps its value. Testing line rather than M keeps the
      // decision on unsmoothed neighbours while M is being overwritten.
      if (line[x] != 0 && line[x - 1] != 0) M[static_cast<size_t>(y) * w + x] = (line[x] + 3 * ((b[x] + t[x]) >> 1)) >> 2;
    }
  }
  // Starting from the frame's own luma leaves pixels outside the skin mask exactly as they were.
  Plane L(f.bytes.begin(), f.bytes.begin() + static_cast<long>(area));
  for (int x = 0; x < w; ++x) {
    line.resize(h);
    for (int y = 0; y < h; ++y) line[y] = M[static_cast<size_t>(y) * w + x];
    passes(line, wt, true, b, t);
    for (int y = 0; y < h; ++y) {
      if (line[y] == 0) continue;
      int out = line[y];
      // The top pixel of a vertical skin run has no skin above it and keeps the row-pass result.
      if (y > 0 && line[y - 1] != 0) {
        const int mean = (b[y] + t[y]) >> 1;
        // Small frames blend halves in the columns only; their rows still use the quarter and
        // three quarters above.
        out = small ? (line[y] + mean) >> 1 : (line[y] + 3 * mean) >> 2;
      }
      L[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(out);
    }
  }
  return L;
}

Plane lumaOf(const Frame& f) { return Plane(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.w) * f.h); }
Plane chromaOf(const Frame& f) { return Plane(f.bytes.begin() + static_cast<long>(f.w) * f.h, f.bytes.end()); }

// The I420 form of an NV12 frame, for the references.
Frame asI420(const Frame& nv12) {
  Frame f = nv12;
  const size_t area = static_cast<size_t>(f.w) * f.h;
  for (int cy = 0; cy < f.h / 2; ++cy) {
    for (int cx = 0; cx < f.w / 2; ++cx) {
      f.bytes[area + cy * (f.w / 2) + cx] = nv12.bytes[area + cy * f.w + 2 * cx];
      f.bytes[area + area / 4 + cy * (f.w / 2) + cx] = nv12.bytes[area + cy * f.w + 2 * cx + 1];
    }
  }
  return f;
}

// Fixture with a new filter for each test, so blocks and level do not carry over. The selected
// parameter set would, as it belongs to the class, hence the reset.
class SkinBeauty : public ::testing::Test {
 protected:
  void SetUp() override { CSkinBeautyFilter::ResetSkinParamsForTesting(); }
  // Runs one frame as the camera does and answers the result and the output.
  int run(Frame& f, unsigned level, int format, std::string* out = nullptr) {
    ::testing::internal::CaptureStdout();
    filter.Prepare(f.w, f.h);
    filter.SetLevel(level);
    // An empty buffer stands for a null frame. Output of Prepare is captured together with that of
    // Process, so a message from either ends up in out.
    const int result = filter.Process(f.bytes.empty() ? nullptr : f.y(), format);
    const std::string said = ::testing::internal::GetCapturedStdout();
    if (out) *out = said;
    return result;
  }
  CSkinBeautyFilter filter;
};

TEST_F(SkinBeauty, WeightTablesFollowTheirDeviations) {
  const auto& S = CSkinBeautyFilter::kSkinWeights;
  const auto& W = CSkinBeautyFilter::kWholeWeights;
  EXPECT_EQ(S[0][0], 0);     // 256 does not fit: equal neighbours need no weight
  EXPECT_EQ(S[0][1], 248);   // 256 e^(-1/32) = 248.1
  EXPECT_EQ(S[4][10], 155);  // sigma 10: 256 e^(-1/2) = 155.3
  EXPECT_EQ(S[10][16], 155);  // sigma 16: the same ratio
  EXPECT_EQ(S[10][4], 248);   // 256 e^(-16/512) = 248.1
  EXPECT_EQ(S[10][53], 1);
  EXPECT_EQ(S[10][54], 0);
  for (int n = 0; n <= 10; ++n) {
    // Skin table 0 has sigma 4 and table n has sigma 6 + n, from 7 to 16. The whole-plane tables
    // below run evenly from 4 to 13. The sigmas expected in the later tests follow from these two
    // rules.
    EXPECT_EQ(std::vector<uint8_t>(S[n], S[n] + 256), weights(n == 0 ? 4 : 6 + n)) << n;
    // Even the widest table, sigma 16, reaches 0 at a difference of 54, so 64 and above must be 0
    // in all of them.
    for (int d = 64; d < 256; ++d) ASSERT_EQ(S[n][d], 0) << n << "/" << d;
  }
  for (int n = 0; n < 10; ++n) EXPECT_EQ(std::vector<uint8_t>(W[n], W[n] + 256), weights(4 + n)) << n;
  EXPECT_EQ(std::vector<uint8_t>(W[3], W[3] + 256), std::vector<uint8_t>(S[1], S[1] + 256));  // both sigma 7
  const auto& narrow = CSkinBeautyFilter::kSkinParams[0];
  const auto& wide = CSkinBeautyFilter::kSkinParams[1];
  EXPECT_EQ(narrow.offsetP, 944989);
  EXPECT_EQ(narrow.offsetQ, 6818383);
  EXPECT_EQ(narrow.outer, 1000);
  EXPECT_EQ(narrow.inner, 850);
  EXPECT_EQ(wide.offsetP, 1146565);
  EXPECT_EQ(wide.offsetQ, 6896675);
  EXPECT_EQ(wide.outer, 30000);
  EXPECT_EQ(wide.inner, 30000);
  for (const auto* p : {&narrow, &wide}) {
    EXPECT_EQ(p->coeffs[0][0], 16790);
    EXPECT_EQ(p->coeffs[0][1], 12587);
    EXPECT_EQ(p->coeffs[1][0], 29894);
    EXPECT_EQ(p->coeffs[1][1], 22411);
  }
}

TEST_F(SkinBeauty, RefusedFramesAreUnchanged) {
  const struct {
    int w, h;
    bool null;
    const char* message;
  } cases[] = {
      {640, 480, true, "Error: The skin beauty is error 1"},
      {0, 480, false, "Error: The skin beauty is error 1"},
      {640, 0, false, "Error: The skin beauty is error 1"},
      {641, 480, false, "Error: The skin beauty is error 1"},
      {640, 481, false, "Error: The skin beauty is error 1"},
      {-640, 480, false, "Error: The skin beauty is error 1"},
      {8193, 16, false, "Error: The skin beauty is error 2"},
      {16, 8194, false, "Error: The skin beauty is error 2"},
  };
  for (const auto& c : cases) {
    Frame f;
    f.w = c.w;
    f.h = c.h;
    // One extra column and row keep the buffer non-empty for a width or height of 0, so the
    // refusal comes from the size and not from a null pointer. 8193 is odd as well, yet the
    // expected message is error 2: the size limit is reported ahead of oddness.
    if (!c.null) f.bytes.assign(static_cast<size_t>(std::abs(c.w) + 1) * (c.h + 1) * 3 / 2, 90);
    const Frame before = f;
    std::string said;
    EXPECT_EQ(run(f, 3, CSkinBeautyFilter::kFormatNV12, &said), 0) << c.w << "x" << c.h;
    EXPECT_EQ(said, c.message) << c.w << "x" << c.h;
    EXPECT_EQ(f.bytes, before.bytes);
  }
}

// 1280 x 720 always takes the whole-plane path one or two levels up:
// level 3 smooths with sigma 10 (level 4), level 9 with sigma 16 (10).
TEST_F(SkinBeauty, HdFrameIsSmoothedOverTheWholePlane) {
  const struct {
    unsigned level;
    unsigned stored;
    double sigma;
  } cases[] = {{3, 4, 10}, {9, 10, 16}, {0, 1, 7}, {6, 5, 11}};
  for (const auto& c : cases) {
    Frame f = makeFrame(1280, 720, CSkinBeautyFilter::kFormatNV12, flat(kNoSkin));
    // The leftover sigma of 0 is never turned into weights, because 720 = 45 * 16 leaves no rows
    // over.
    const Plane expected = wholeReference(f.y(), 1280, 720, c.sigma, 0, c.sigma);
    const Plane chroma = chromaOf(f);
    ASSERT_EQ(run(f, c.level, CSkinBeautyFilter::kFormatNV12), 1);
    // The sigma follows the stored level, 6 + stored: level 0 is stored as 1 and gives 7. Level 6
    // becomes 4 on a smaller frame and ends one higher here, at 5, for sigma 11.
    EXPECT_EQ(filter.level(), c.stored);
    EXPECT_EQ(lumaOf(f), expected) << c.level;
    EXPECT_EQ(chromaOf(f), chroma);
  }
}

// Rows below the last group of 16 use the second table; a frame of 640
// rows or more is smoothed whatever its chroma.
TEST_F(SkinBeauty, TallFramesAreSmoothedEverywhere) {
  const struct {
    int w, h;
    unsigned level;
    double rows, leftover;
  } cases[] = {{800, 648, 2, 8, 6}, {640, 640, 0, 4, 4}, {1920, 1080, 5, 11, 9}};
  for (const auto& c : cases) {
    Frame f = makeFrame(c.w, c.h, CSkinBeautyFilter::kFormatI420, flat(kNoSkin), 4);
    const Plane before = lumaOf(f);
    // Grouped rows and columns use sigma 6 + level and leftover rows 4 + level, or 4 for both at
    // level 0. 1080 rows make 67 groups and leave 8 rows; 640 rows leave none.
    const Plane expected = wholeReference(f.y(), c.w, c.h, c.rows, c.leftover, c.rows);
    const Plane chroma = chromaOf(f);
    ASSERT_EQ(run(f, c.level, CSkinBeautyFilter::kFormatI420), 1) << c.w << "x" << c.h;
    EXPECT_EQ(lumaOf(f), expected) << c.w << "x" << c.h;
    // Guards against a comparison that would pass because neither side smoothed anything.
    EXPECT_NE(lumaOf(f), before);
    EXPECT_EQ(chromaOf(f), chroma);
  }
}

TEST_F(SkinBeauty, StepsOf64AreNeverSmoothedAcross) {
  for (int rise : {64, 90, 20}) {
    Frame f = makeFrame(640, 640, CSkinBeautyFilter::kFormatI420, flat(kNoSkin));
    uint32_t s = 5;
    for (int y = 0; y < 640; ++y) {
      for (int x = 0; x < 640; ++x) {
        s = s * 1103515245u + 12345u;
        const int noise = static_cast<int>(s >> 30);  // 0..3
        // The left half holds 50..53 and the right half 53 + rise up to 56 + rise, so the smallest
        // difference across the edge is exactly rise.
        f.bytes[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>((x < 320 ? 50 : 53 + rise) + noise);
      }
    }
    ASSERT_EQ(run(f, 9, CSkinBeautyFilter::kFormatI420), 1);
    int leftMax = 0, rightMin = 255;
    for (int y = 0; y < 640; ++y) {
      leftMax = std::max<int>(leftMax, f.bytes[static_cast<size_t>(y) * 640 + 319]);
      rightMin = std::min<int>(rightMin, f.bytes[static_cast<size_t>(y) * 640 + 320]);
    }
    // With weight 0 across the edge each side is averaged only with itself. An average rounded
    // down cannot leave the range of its whole-number inputs, so the bounds 53 and 53 + rise hold
    // exactly.
    if (rise >= 64) {
      EXPECT_LE(leftMax, 53) << rise;
      EXPECT_GE(rightMin, 53 + rise) << rise;
    } else {
      // A smaller step is blurred: the sides meet part way.
      EXPECT_GT(leftMax, 53) << rise;
      EXPECT_LT(rightMin, 53 + rise) << rise;
    }
  }
}

TEST_F(SkinBeauty, SkinPathSmoothsOnlySkin) {
  // Skin chroma in a rectangle, none elsewhere.
  auto patch = [](int cx, int cy) {
    // In luma samples this block range is x = 80..399 and y = 60..359, the rectangle skipped by
    // the check further down.
    const bool in = cx >= 40 && cx < 200 && cy >= 30 && cy < 180;
    const UV c = in ? kNarrowSkin : kNoSkin;
    return std::pair<uint8_t, uint8_t>(c.u, c.v);
  };
  for (int format : {CSkinBeautyFilter::kFormatI420, CSkinBeautyFilter::kFormatNV12}) {
    Frame f = makeFrame(640, 480, format, patch, 7);
    // skinReference reads planar chroma, so an NV12 frame is converted for it while the filter
    // still gets the original.
    const Frame i420 = format == CSkinBeautyFilter::kFormatI420 ? f : asI420(f);
    const Plane expected = skinReference(i420, false, 9, false);
    const Plane before = lumaOf(f);
    const Plane chroma = chromaOf(f);
    ASSERT_EQ(run(f, 3, format), 1);
    EXPECT_EQ(lumaOf(f), expected) << format;
    EXPECT_NE(lumaOf(f), before);
    EXPECT_EQ(chromaOf(f), chroma);
    EXPECT_EQ(CSkinBeautyFilter::CurrentSkinParams(), 0);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Outside the rectangle luma must be identical, which also shows that smoothing does not
        // leak over the skin border.
        if (x >= 80 && x < 400 && y >= 60 && y < 360) continue;
        ASSERT_EQ(f.bytes[static_cast<size_t>(y) * 640 + x], before[static_cast<size_t>(y) * 640 + x]) << x << "," << y;
      }
    }
  }
  Frame none = makeFrame(640, 480, CSkinBeautyFilter::kFormatNV12, flat(kNoSkin));
  const Frame before = none;
  // A frame without skin counts as processed, result 1, even though nothing in it changes.
  ASSERT_EQ(run(none, 9, CSkinBeautyFilter::kFormatNV12), 1);
  EXPECT_EQ(none.bytes, before.bytes);
  // A format the filter does not know is handed back as it is.
  Frame other = makeFrame(640, 480, CSkinBeautyFilter::kFormatI420, flat(kNarrowSkin));
  const Frame otherBefore = other;
  EXPECT_EQ(run(other, 3, 3), 1);
  EXPECT_EQ(other.bytes, otherBefore.bytes);
}

// Level 6 takes the wide test with the smoothing of level 4; the set stays
// selected for a level of 10.
TEST_F(SkinBeauty, WideTestFromLevelSix) {
  Frame five = makeFrame(640, 480, CSkinBeautyFilter::kFormatI420, flat(kWideSkin));
  const Frame fiveBefore = five;
  // Level 5 still uses the narrow test, where d2 = 10498 is past the outer limit of 1000, so no
  // pixel is skin.
  ASSERT_EQ(run(five, 5, CSkinBeautyFilter::kFormatI420), 1);
  EXPECT_EQ(five.bytes, fiveBefore.bytes);

  Frame six = makeFrame(640, 480, CSkinBeautyFilter::kFormatI420, flat(kWideSkin));
  const Plane expected = skinReference(six, true, 10, false);
  ASSERT_EQ(run(six, 6, CSkinBeautyFilter::kFormatI420), 1);
  EXPECT_EQ(filter.level(), 4u);
  EXPECT_EQ(CSkinBeautyFilter::CurrentSkinParams(), 1);
  EXPECT_EQ(lumaOf(six), expected);

  // An HD frame at level 9 leaves the level at 10; the next frame, not
  // given a level, keeps the wide set and smooths with sigma 16.
  Frame hd = makeFrame(1280, 720, CSkinBeautyFilter::kFormatNV12, flat(kNoSkin));
  ASSERT_EQ(run(hd, 9, CSkinBeautyFilter::kFormatNV12), 1);
  EXPECT_EQ(filter.level(), 10u);
  Frame next = makeFrame(640, 480, CSkinBeautyFilter::kFormatI420, flat(kWideSkin), 2);
  const Plane expectedNext = skinReference(next, true, 16, false);
  // Called directly instead of through run(), which would set a level and replace the stored 10
  // under test. Prepare is still needed for the new frame size.
  filter.Prepare(640, 480);
  ASSERT_EQ(filter.Process(next.y(), CSkinBeautyFilter::kFormatI420), 1);
  EXPECT_EQ(CSkinBeautyFilter::CurrentSkinParams(), 1);
  EXPECT_EQ(lumaOf(next), expectedNext);
  // A level below 6 selects the narrow set again for every filter.
  Frame back = makeFrame(640, 480, CSkinBeautyFilter::kFormatI420, flat(kWideSkin));
  const Frame backBefore = back;
  // A second filter changes the selection, which shows that the parameter set is shared and not
  // kept per object.
  CSkinBeautyFilter other;
  other.Prepare(640, 480);
  other.SetLevel(2);
  ASSERT_EQ(other.Process(back.y(), CSkinBeautyFilter::kFormatI420), 1);
  EXPECT_EQ(CSkinBeautyFilter::CurrentSkinParams(), 0);
  EXPECT_EQ(back.bytes, backBefore.bytes);
}

// Below 17 pixels in either direction: the narrow test always, and the
// column blend of halves.
TEST_F(SkinBeauty, SmallFramesUseTheNarrowTestAndHalfBlend) {
  // Each size is below 17 in at least one direction. Level 7 keeps its own sigma of 6 + 7 = 13
  // here, unlike level 6 on a 640 x 480 frame, which drops to level 4.
  const struct {
    int w, h;
    unsigned level;
    double sigma;
  } cases[] = {{16, 16, 3, 9}, {32, 12, 7, 13}, {8, 40, 0, 4}};
  for (const auto& c : cases) {
    for (int format : {CSkinBeautyFilter::kFormatI420, CSkinBeautyFilter::kFormatNV12}) {
      Frame f = makeFrame(c.w, c.h, format, flat(kNarrowSkin), 3);
      const Frame i420 = format == CSkinBeautyFilter::kFormatI420 ? f : asI420(f);
      const Plane expected = skinReference(i420, false, c.sigma, true);
      const Plane chroma = chromaOf(f);
      ASSERT_EQ(run(f, c.level, format), 1);
      EXPECT_EQ(lumaOf(f), expected) << c.w << "x" << c.h << " format " << format;
      EXPECT_EQ(chromaOf(f), chroma);
    }
    // Wide-only skin is not skin here, even at level 7.
    Frame wideOnly = makeFrame(c.w, c.h, CSkinBeautyFilter::kFormatI420, flat(kWideSkin));
    const Frame before = wideOnly;
    ASSERT_EQ(run(wideOnly, 7, CSkinBeautyFilter::kFormatI420), 1);
    EXPECT_EQ(wideOnly.bytes, before.bytes);
  }
}

// Blocks are obtained for the size prepared and grown for a larger one; a
// block that cannot be obtained refuses the frame instead of ending the
// process.
TEST_F(SkinBeauty, MissingMemoryRefusesTheFrame) {
  // One allocation to refuse, picked out by its exact byte count, and the text expected from
  // Prepare and from Process.
  struct Case {
    size_t failing;
    const char* prepareSays;
    const char* processSays;
  };
  const size_t area = 640 * 480;
  const Case cases[] = {
      {area, "", "error: the skin beauty is not enough memory."},
      {area * 3 / 2, "", "error: the skin beauty of yuv memory is not enough."},
      {4 * 640 + 16, "The skinbeauty memorry is not enough!", ""},
  };
  for (const Case& c : cases) {
    // A new filter for each case, so no block obtained earlier can stand in for the refused one.
    CSkinBeautyFilter f;
    f.setAllocatorForTesting([&](size_t n) { return n == c.failing ? nullptr : std::malloc(n); });
    ::testing::internal::CaptureStdout();
    f.Prepare(640, 480);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.prepareSays);
    f.SetLevel(3);
    Frame frame = makeFrame(640, 480, CSkinBeautyFilter::kFormatNV12, flat(kNarrowSkin));
    const Frame before = frame;
    ::testing::internal::CaptureStdout();
    // When Prepare has already reported the failure, as for the 4 * 640 + 16 block, Process
    // refuses without printing anything.
    EXPECT_EQ(f.Process(frame.y(), CSkinBeautyFilter::kFormatNV12), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.processSays);
    EXPECT_EQ(frame.bytes, before.bytes);
  }
  // Growing: a 1080p frame after a VGA one is processed in full; when the
  // larger blocks cannot be had, it is refused and left alone.
  bool failFromNow = false;
  filter.setAllocatorForTesting([&](size_t n) { return failFromNow ? nullptr : std::malloc(n); });
  Frame vga = makeFrame(640, 480, CSkinBeautyFilter::kFormatNV12, flat(kNarrowSkin));
  ASSERT_EQ(run(vga, 3, CSkinBeautyFilter::kFormatNV12), 1);
  Frame hd = makeFrame(1920, 1080, CSkinBeautyFilter::kFormatNV12, flat(kNoSkin));
  const Frame hdBefore = hd;
  failFromNow = true;
  std::string said;
  EXPECT_EQ(run(hd, 3, CSkinBeautyFilter::kFormatNV12, &said), 0);
  EXPECT_EQ(hd.bytes, hdBefore.bytes);
  // run() joins the output of both calls, so this exact match also shows that Process adds no
  // message of its own.
  EXPECT_EQ(said, "The skinbeauty memorry is not enough!");
  failFromNow = false;
  // The refused frame is unchanged, so it can serve as input again. The same filter must recover
  // once memory is available: level 3 gives sigma 9, and sigma 7 for the last 8 rows.
  const Plane expected = wholeReference(hd.y(), 1920, 1080, 9, 7, 9);
  EXPECT_EQ(run(hd, 3, CSkinBeautyFilter::kFormatNV12), 1);
  EXPECT_EQ(lumaOf(hd), expected);
  EXPECT_EQ(chromaOf(hd), chromaOf(hdBefore));
}

}  // namespace skinbeauty_test
