/*
 * Checks the clarity filter against a slow pixel-by-pixel computation of the same formulas. The
 * table tests come first and compare fixed entries with known numbers, because the reference
 * functions borrow the filter's log-span table and curves and are only as good as those. The pass
 * tests then run whole frames through Process and ProcessAdaptive and expect equal bytes, in the
 * integer form for widths divisible by 8 and in the floating form for others. Passes work in
 * place, so each test copies the frame or computes the expected result before it calls the filter.
 */
#include "avkit/platform_client/Mobile/Common/VideoFilter/ClarityFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace clarityfilter_test {

// A picture with smooth gradients, edges and noise, so that every table
// region and both clamps of the sharpening are reached.
std::vector<uint8_t> picture(int w, int h, unsigned seed) {
  // The chroma part stays at 128; the loops write only the luma plane.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3 / 2, 128);
  // The generator wraps in 32 bits and depends on the seed alone, so the same arguments give the
  // same picture on each run.
  uint32_t x = seed * 2654435761u + 7;
  for (int y = 0; y < h; ++y) {
    for (int c = 0; c < w; ++c) {
      x = x * 1103515245u + 12345u;
      // Each gradient adds at most 127, and the top four random bits add noise from -8 to 7.
      int v = (c * 255) / w / 2 + (y * 255) / h / 2 + static_cast<int>(x >> 28) - 8;
      // Inverts a third of the 37 x 29 tiles to make hard edges. Values can now lie outside a
      // byte, for example 255 - (-8) = 263, so they are clamped before the cast, which would wrap
      // them.
      if ((c / 37 + y / 29) % 3 == 0) v = 255 - v;
      p[static_cast<size_t>(y) * w + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
  return p;
}

// The tone entry worked out from the formulas: R and X computed directly,
// S and the curves taken from the filter (checked separately).
int referenceTone(int m, int v, unsigned level) {
  // Values 0 and 1 share an entry. For m = v = 128: R = 455, r = (152 * 455) >> 8 = 270, the span
  // entry is 70, so a = 554 - 73 = 481 and e^4.81 rounds to 123.
  const int R = static_cast<int>(std::lround(65536.0 / (std::max(v, 1) + 16)));
  const int r = ((m + 24) * R) >> 8;
  int a = 554 - ((r * CClarityFilter::LogSpanTable()[v]) >> 8);
  // A bright neighbourhood around a dark pixel drives the exponent below zero; stopping at 0 gives
  // a tone of 1.
  if (a < 0) a = 0;
  int t = static_cast<int>(std::lround(std::exp(a / 100.0)));
  // Halving the level picks the curve: 1 gives curve 0, 2 and 3 give curve 1, and 9 gives curve 4.
  // Level 0 keeps the bare tone.
  if (level >= 1 && level <= 9) t = CClarityFilter::Curve(static_cast<int>(level / 2))[t];
  return t;
}

// Takes j away from the pixel and stretches what is left. The limits are applied before the cast,
// because converting NaN or a float outside the range of int is undefined.
int referenceLift(int c, int j) {
  const float inv = 1.0f / 0.85f;
  const float q = static_cast<float>(c - j) * 255.0f / (255.0f - static_cast<float>(j) * inv) + 0.5f;
  if (std::isnan(q) || q <= 0) return 0;
  if (q >= 255) return 255;
  return static_cast<int>(q);
}

// Carries the strength twice: gain serves the floating form and gain128, in 1/128 steps, the
// eight-pixel form.
struct Setting {
  unsigned level;
  float gain;
  int gain128;
  float share;  // < 0: plain pass
};

// A direct computation of one pass: rows top to bottom, the row above read
// filtered; in the eight-pixel form the own row is read as it was, in the
// floating form the left neighbour is read filtered.
std::vector<uint8_t> referencePass(std::vector<uint8_t> f, int w, int h, const Setting& s) {
  const bool eight = w % 8 == 0;
  const int lf = static_cast<int>(s.share * 128.0f);
  // The outermost rows and columns are skipped since they lack some of the nine neighbours.
  for (int y = 1; y < h - 1; ++y) {
    // Saved before the row is overwritten; the eight-pixel form must not see its own results to
    // the left.
    std::vector<uint8_t> orig(f.begin() + static_cast<long>(y) * w, f.begin() + static_cast<long>(y + 1) * w);
    for (int x = 1; x < w - 1; ++x) {
      auto at = [&](int dx, int dy) -> int {
        if (dy == 0 && eight) return orig[x + dx];
        return f[static_cast<size_t>(y + dy) * w + x + dx];
      };
      // The weights 1 2 1, 2 4 2, 1 2 1 add up to 16, so the shift by 4 gives the weighted mean.
      const int m = (at(-1, -1) + 2 * at(0, -1) + at(1, -1) + 2 * at(-1, 0) + 4 * at(0, 0) +
                     2 * at(1, 0) + at(-1, 1) + 2 * at(0, 1) + at(1, 1)) >>
                    4;
      const int v = at(0, 0);
      int k;
      if (s.share >= 0) {
        // Capping at v keeps the subtrahend from exceeding the pixel. The forms round differently:
        // with a share of 0.5 and a mean of 101 the integer form gives 50 and the floating form
        // 51.
        const int j = eight ? std::min((m * lf) >> 7, v)
                            : std::min(static_cast<int>(s.share * static_cast<float>(m) + 0.5f), v);
        // Only the pixel is lifted; the mean that goes into the tone and the sharpening is the
        // unlifted one.
        k = referenceTone(m, referenceLift(v, j), s.level);
      } else {
        k = referenceTone(m, v, s.level);
      }
      if (s.gain != 0) {
        if (eight) {
          // Pushes the tone away from the mean: k = 140, m = 120 and gain128 = 32 give 22400 -
          // 3840 = 18560, and 18560 >> 7 = 145. A negative sum becomes 0 before any shift.
          const int t = k * (128 + s.gain128) - m * s.gain128;
          k = t < 0 ? 0 : std::min(t >> 7, 255);
        } else {
          const float t = static_cast<float>(k) * (1 + s.gain) - s.gain * static_cast<float>(m);
          k = std::clamp(static_cast<int>(t), 0, 255);
        }
      }
      f[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(k);
    }
  }
  return f;
}

// Reset comes first because it clears the level, the strength and the weight that the two later
// calls set.
std::unique_ptr<CClarityFilter> prepared(int w, int h, unsigned level, float qp) {
  auto filter = std::make_unique<CClarityFilter>();
  filter->Reset(w, h);
  filter->SetParams(level, qp);
  filter->SetBrightnessWeight(0.7f);
  return filter;
}

TEST(ClarityTables, FixedTablesHoldTheirKnownEntries) {
  const int16_t* R = CClarityFilter::ReciprocalTable();
  // Entry 0 is computed as if the value were 1: 65536 / 17 = 3855, where 65536 / 16 would give
  // 4096.
  EXPECT_EQ(R[0], 3855);
  EXPECT_EQ(R[1], 3855);
  EXPECT_EQ(R[16], 2048);
  EXPECT_EQ(R[64], 819);
  EXPECT_EQ(R[255], 242);
  const uint8_t* X = CClarityFilter::ExpTable();
  EXPECT_EQ(X[0], 1);
  EXPECT_EQ(X[100], 3);   // e = 2.718
  EXPECT_EQ(X[425], 70);  // e^4.25 = 70.1
  // The highest exponent index the tone formula can produce, reached when nothing is subtracted;
  // e^5.54 = 254.7 still fits a byte.
  EXPECT_EQ(X[554], 255);
  const int16_t* S = CClarityFilter::LogSpanTable();
  EXPECT_EQ(S[0], 485);
  EXPECT_EQ(S[7], 334);
  EXPECT_EQ(S[64], 118);
  EXPECT_EQ(S[128], 70);
  EXPECT_EQ(S[254], 0);
  for (int i = 1; i < 256; ++i) EXPECT_LE(S[i], S[i - 1]) << i;
}

TEST(ClarityTables, CurvesAreMonotoneThroughTheirTellingRows) {
  const int knots[5][17] = {
      {0, 16, 33, 52, 71, 90, 109, 126, 142, 157, 171, 184, 197, 210, 225, 240, 255},
      {0, 16, 33, 53, 73, 93, 113, 131, 147, 161, 174, 186, 199, 211, 225, 240, 255},
      {0, 15, 33, 54, 76, 98, 119, 138, 153, 167, 179, 190, 200, 212, 224, 239, 255},
      {0, 15, 33, 55, 78, 102, 124, 143, 158, 171, 182, 192, 202, 212, 224, 239, 255},
      {0, 15, 33, 56, 81, 106, 130, 148, 163, 175, 185, 194, 203, 213, 224, 239, 255}};
  for (int c = 0; c < 5; ++c) {
    const uint8_t* C = CClarityFilter::Curve(c);
    ASSERT_NE(C, nullptr);
    // Knots lie 16 entries apart. The last one is read at 255, since 16 * 16 would be past the end
    // of the table.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(C[i == 16 ? 255 : 16 * i], knots[c][i]) << c << "/" << i;
    for (int x = 1; x < 256; ++x) EXPECT_GE(C[x], C[x - 1]) << c << "/" << x;
  }
  EXPECT_EQ(CClarityFilter::Curve(5), nullptr);
}

TEST(ClarityTables, LevelZeroToneMapsFlatNeighbourhoodsNearThemselves) {
  CClarityFilter filter;
  EXPECT_EQ(filter.builtLevel(), 0u);
  // A new filter already has its level 0 table, so no pass is needed. For 64, 64: r = 281, 281 *
  // 118 >> 8 = 129, and e^4.25 rounds to 70.
  EXPECT_EQ(filter.tone(64, 64), 70);
  EXPECT_EQ(filter.tone(128, 128), 123);
  EXPECT_EQ(filter.tone(200, 200), 194);
  // A darker neighbourhood brightens the pixel, a brighter one darkens it.
  EXPECT_GT(filter.tone(64, 128), filter.tone(128, 128));
  EXPECT_LT(filter.tone(200, 128), filter.tone(128, 128));
  for (int m = 0; m < 256; m += 5) {
    for (int v = 0; v < 256; v += 3) ASSERT_EQ(filter.tone(m, v), referenceTone(m, v, 0)) << m << "," << v;
  }
}

TEST(ClarityTables, LiftTableEndsAndAHandValue) {
  CClarityFilter filter;
  for (int c = 0; c < 256; ++c) {
    // Taking away the whole pixel leaves 0.5, which truncates to 0; taking away nothing leaves the
    // scale at 1 and the pixel as it was.
    EXPECT_EQ(filter.lift(c, c), 0) << c;
    EXPECT_EQ(filter.lift(c, 0), c) << c;
  }
  // (200 - 100) * 255 / (255 - 100 / 0.85) + 0.5 = 186.15
  EXPECT_EQ(filter.lift(200, 100), 186);
  // Past the pole (j / 0.85 > 255) the quotient is negative and clamps to 0.
  EXPECT_EQ(filter.lift(240, 230), 0);
  for (int c = 0; c < 256; c += 7) {
    for (int j = 0; j < 256; j += 3) ASSERT_EQ(filter.lift(c, j), referenceLift(c, j)) << c << "," << j;
  }
}

// Each level picks its curve: 1 -> C0, 2-3 -> C1, 4-5 -> C2, 6-7 -> C3,
// 8-9 -> C4 (and 10 is stored as 9).
TEST(ClarityTables, LevelsPickTheirCurves) {
  const struct {
    unsigned level;
    int curve;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 4}};
  CClarityFilter plain;
  for (const auto& c : cases) {
    auto filter = prepared(640, 8, c.level, 20);
    std::vector<uint8_t> frame = picture(640, 8, 1);
    // The pass builds the tone table for the new level, so the entries can be compared only after
    // it.
    ASSERT_EQ(filter->Process(frame.data()), 1);
    EXPECT_EQ(filter->builtLevel(), std::min(c.level, 9u));
    const uint8_t* C = CClarityFilter::Curve(c.curve);
    for (int m = 0; m < 256; m += 17) {
      for (int v = 0; v < 256; v += 13) {
        // The plain filter stays at level 0, so a levelled table must equal the curve applied to
        // its entries.
        ASSERT_EQ(filter->tone(m, v), C[plain.tone(m, v)]) << c.level << ":" << m << "," << v;
      }
    }
  }
}

TEST(ClarityParams, QuantiserBandsAndStrength) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // k comes from the level as passed in, before it is limited to 9: levels 10 and 18 are both
  // stored as 9 but give 2.1 and 2.9. The gain is k times a factor that shrinks as qp grows, and
  // gain128 is gain * 128 + 0.5 cut to an integer. From 38 the gain is 0 with the filter still on;
  // from 45, or with NaN, it is off.
  const struct {
    unsigned level;
    float qp;
    unsigned storedLevel;
    float gain;
    int gain128;
    bool enabled;
  } cases[] = {
      {0, 10, 0, 0.375f, 48, true},       // k = 1
      {0, 17.99f, 0, 0.375f, 48, true},
      {0, 18, 0, 0.3125f, 40, true},
      {5, 20, 5, 0.1875f, 24, true},      // k = 0.6: 24 + 0.5
      {1, 25, 1, 0.25f, 32, true},        // k = 1.0
      {9, 29, 9, 0.0375f, 5, true},       // k = 0.2: 4.8 + 0.5
      {10, 30, 9, 0.2625f, 34, true},     // k = 2.1: 33.6 + 0.5
      {18, 35, 9, 0.18125f, 23, true},    // k = 2.9: 23.2 + 0.5
      {19, 10, 9, 0, 0, true},            // k = 0
      {3, 37.9f, 3, 0.05f, 6, true},      // k = 0.8: 6.4 + 0.5
      {3, 38, 3, 0, 0, true},
      {3, 44.9f, 3, 0, 0, true},
      {3, 45, 3, 0, 0, false},
      {3, nan, 3, 0, 0, false},
  };
  for (const auto& c : cases) {
    auto filter = prepared(640, 480, c.level, c.qp);
    EXPECT_EQ(filter->level(), c.storedLevel) << c.level << "/" << c.qp;
    EXPECT_NEAR(filter->gain(), c.gain, 1e-6) << c.level << "/" << c.qp;
    EXPECT_EQ(filter->gain128(), c.gain128) << c.level << "/" << c.qp;
    EXPECT_EQ(filter->enabled(), c.enabled) << c.level << "/" << c.qp;
  }
}

TEST(ClarityParams, WeightRangeAndReset) {
  CClarityFilter filter;
  // A weight outside 0.2 to 1.5 is replaced by 0.7, not moved to the nearest limit: 1.51 becomes
  // 0.7, not 1.5.
  const struct {
    float in;
    float stored;
  } weights[] = {{0.2f, 0.2f}, {1.5f, 1.5f}, {1.0f, 1.0f}, {0.19f, 0.7f}, {1.51f, 0.7f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.7f}};
  for (const auto& w : weights) {
    filter.SetBrightnessWeight(w.in);
    EXPECT_EQ(filter.brightnessWeight(), w.stored) << w.in;
  }
  filter.Reset(640, 16);
  filter.SetParams(5, 20);
  std::vector<uint8_t> frame = picture(640, 16, 2);
  // Runs a pass so that the filter holds a level 5 table and a lift factor taken from a frame; the
  // checks after Reset then have something to clear or keep.
  ASSERT_EQ(filter.ProcessAdaptive(frame.data()), 1);
  filter.SetBrightnessWeight(1.2f);
  filter.Reset(800, 600);
  EXPECT_EQ(filter.width(), 800);
  EXPECT_EQ(filter.height(), 600);
  EXPECT_EQ(filter.level(), 0u);
  EXPECT_EQ(filter.gain(), 0.0f);
  EXPECT_EQ(filter.gain128(), 0);
  EXPECT_FALSE(filter.enabled());
  EXPECT_EQ(filter.brightnessWeight(), 0.7f);
  EXPECT_EQ(filter.liftFactor(), 64);
  EXPECT_EQ(filter.builtLevel(), 5u);  // the table is kept until the next pass
}

TEST(ClarityPasses, RefusedFramesAreLeftAlone) {
  const struct {
    int w, h;
    float qp;
    bool null;
  } cases[] = {{320, 240, 10, false}, {160, 120, 10, false}, {640, 480, 45, false},
               {640, 480, 60, false}, {640, 480, 10, true},  {640, 0, 10, false}};
  for (const auto& c : cases) {
    auto filter = prepared(c.w, c.h, 5, c.qp);
    // At least one row, so that the case with height 0 still has a real buffer to hand over and
    // compare.
    std::vector<uint8_t> frame = picture(c.w, std::max(c.h, 1), 3);
    const std::vector<uint8_t> before = frame;
    uint8_t* data = c.null ? nullptr : frame.data();
    EXPECT_EQ(filter->Process(data), 0) << c.w << "x" << c.h << " qp " << c.qp;
    EXPECT_EQ(filter->ProcessAdaptive(data), 0) << c.w << "x" << c.h << " qp " << c.qp;
    EXPECT_EQ(frame, before);
  }
  CClarityFilter neverSet;  // not reset: no size, not enabled
  std::vector<uint8_t> frame = picture(640, 4, 3);
  EXPECT_EQ(neverSet.Process(frame.data()), 0);
}

TEST(ClarityPasses, ToneWithoutSharpeningFrom38ToBelow45) {
  for (float qp : {38.0f, 41.5f, 44.9f}) {
    auto filter = prepared(640, 24, 0, qp);
    std::vector<uint8_t> frame = picture(640, 24, 4);
    // The negative share selects the plain pass and the zero gains leave out sharpening, so the
    // tone step is all that remains.
    const std::vector<uint8_t> expected = referencePass(frame, 640, 24, {0, 0, 0, -1});
    ASSERT_EQ(filter->Process(frame.data()), 1);
    EXPECT_EQ(frame, expected) << qp;
  }
}

TEST(ClarityPasses, MatchDirectComputationInBothForms) {
  // 640, 648 and 1280 divide by 8 and take the integer form; 642 and 646 take the floating one.
  const struct {
    int w, h;
    unsigned level;
    float qp;
  } cases[] = {{640, 40, 3, 20}, {642, 40, 3, 20}, {648, 24, 8, 10}, {646, 24, 0, 33}, {1280, 12, 6, 27}};
  for (const auto& c : cases) {
    for (bool adaptive : {false, true}) {
      auto filter = prepared(c.w, c.h, c.level, c.qp);
      std::vector<uint8_t> frame = picture(c.w, c.h, c.level + 11);
      // Worked out before the pass changes the frame. 0.7 is the weight that prepared() sets, and
      // the product is capped at 0.9.
      const float share = adaptive ? std::min(CClarityFilter::BrightnessFactor(frame.data(), c.w, c.h) * 0.7f, 0.9f)
                                   : -1.0f;
      const std::vector<uint8_t> expected =
          referencePass(frame, c.w, c.h, {c.level, filter->gain(), filter->gain128(), share});
      const std::vector<uint8_t> before = frame;
      ASSERT_EQ(adaptive ? filter->ProcessAdaptive(frame.data()) : filter->Process(frame.data()), 1);
      EXPECT_EQ(frame, expected) << c.w << " level " << c.level << (adaptive ? " adaptive" : " plain");
      // Guards against both sides agreeing only because nothing was filtered.
      EXPECT_NE(frame, before);
      // Border rows and columns, and the chroma after the plane, never change.
      for (int x = 0; x < c.w; ++x) {
        ASSERT_EQ(frame[x], before[x]);
        ASSERT_EQ(frame[static_cast<size_t>(c.h - 1) * c.w + x], before[static_cast<size_t>(c.h - 1) * c.w + x]);
      }
      for (int y = 0; y < c.h; ++y) {
        ASSERT_EQ(frame[static_cast<size_t>(y) * c.w], before[static_cast<size_t>(y) * c.w]);
        ASSERT_EQ(frame[static_cast<size_t>(y) * c.w + c.w - 1], before[static_cast<size_t>(y) * c.w + c.w - 1]);
      }
      EXPECT_TRUE(std::equal(frame.begin() + static_cast<long>(c.w) * c.h, frame.end(),
                             before.begin() + static_cast<long>(c.w) * c.h));
      // The integer lift factor is compared only in the eight-pixel form, where the reference uses
      // the share in 1/128 steps.
      if (adaptive && c.w % 8 == 0) {
        EXPECT_EQ(filter->liftFactor(), static_cast<int>(share * 128.0f));
      }
    }
  }
}

TEST(ClarityPasses, BrightnessFactorBands) {
  // 16320 is 64 * 255, so a flat frame gives value / 255 before the band is applied. 204 gives
  // 1.15 * 0.8 - 0.22 = 0.7, and 255 stays at 0.7 instead of rising to 0.93.
  const struct {
    uint8_t value;
    float factor;
  } cases[] = {{0, 0.0f},
               {50, 0.6f * (64 * 50 / 16320.0f)},
               {128, 1.15f * (64 * 128 / 16320.0f) - 0.22f},
               {204, 1.15f * (64 * 204 / 16320.0f) - 0.22f},
               {255, 0.7f}};
  for (const auto& c : cases) {
    std::vector<uint8_t> frame(640 * 480, c.value);
    EXPECT_NEAR(CClarityFilter::BrightnessFactor(frame.data(), 640, 480), c.factor, 1e-5) << int(c.value);
  }
  // Only the 8 x 8 grid at multiples of height/9 and width/9 is sampled.
  std::vector<uint8_t> frame(640 * 480, 0);
  for (int k = 1; k <= 8; ++k) {
    // 480 / 9 = 53 and 640 / 9 = 71 in whole numbers. Setting just these 64 pixels must give the
    // result of an all-white frame.
    for (int n = 1; n <= 8; ++n) frame[static_cast<size_t>(k * 53) * 640 + n * 71] = 255;
  }
  EXPECT_NEAR(CClarityFilter::BrightnessFactor(frame.data(), 640, 480), 0.7f, 1e-6);
  // 8 / 9 is 0, so there is no grid step to sample with; the factor is 0 although the picture is
  // white.
  std::vector<uint8_t> tiny(8 * 8, 255);
  EXPECT_EQ(CClarityFilter::BrightnessFactor(tiny.data(), 8, 8), 0.0f);
}

// A dark sampling grid gives a factor of 0: no subtrahend, so the adaptive
// pass gives exactly the plain pass, in both forms.
TEST(ClarityPasses, ZeroBrightnessMakesAdaptiveEqualPlain) {
  for (int w : {640, 642}) {
    const int h = 480;
    std::vector<uint8_t> frame = picture(w, h, 9);
    // Uses the same whole-number steps as the sampling, so each sampled pixel is dark while the
    // rest of the picture keeps its content.
    for (int k = 1; k <= 8; ++k) {
      for (int n = 1; n <= 8; ++n) frame[static_cast<size_t>(k * (h / 9)) * w + n * (w / 9)] = 0;
    }
    ASSERT_EQ(CClarityFilter::BrightnessFactor(frame.data(), w, h), 0.0f);
    std::vector<uint8_t> plain = frame;
    std::vector<uint8_t> adaptive = frame;
    ASSERT_EQ(prepared(w, h, 4, 21)->Process(plain.data()), 1);
    ASSERT_EQ(prepared(w, h, 4, 21)->ProcessAdaptive(adaptive.data()), 1);
    EXPECT_EQ(plain, adaptive) << w;
    // An all-dark frame also reaches the lowest table entries, where both passes must still agree.
    std::vector<uint8_t> zeros(static_cast<size_t>(w) * h, 0);
    std::vector<uint8_t> zerosAdaptive = zeros;
    ASSERT_EQ(prepared(w, h, 4, 21)->Process(zeros.data()), 1);
    ASSERT_EQ(prepared(w, h, 4, 21)->ProcessAdaptive(zerosAdaptive.data()), 1);
    EXPECT_EQ(zeros, zerosAdaptive) << w;
  }
}

TEST(ClarityPasses, GradeChangeRebuildsTheToneTable) {
  CClarityFilter filter;
  std::vector<uint8_t> first = picture(640, 16, 5);
  filter.Reset(640, 16);
  // qp 40 keeps sharpening out, so a difference between the two runs can only come from the tone
  // table.
  filter.SetParams(5, 40);
  ASSERT_EQ(filter.Process(first.data()), 1);
  EXPECT_EQ(filter.builtLevel(), 5u);
  EXPECT_NE(filter.tone(64, 64), 70);
  std::vector<uint8_t> second = picture(640, 16, 6);
  const std::vector<uint8_t> expected = referencePass(second, 640, 16, {0, 0, 0, -1});
  // Reset keeps the level 5 table, so the next pass has to notice the new level and rebuild. With
  // the old table the second frame would not match the level 0 reference.
  filter.Reset(640, 16);
  filter.SetParams(0, 40);
  ASSERT_EQ(filter.Process(second.data()), 1);
  EXPECT_EQ(filter.builtLevel(), 0u);
  EXPECT_EQ(filter.tone(64, 64), 70);
  EXPECT_EQ(second, expected);
}

}  // namespace clarityfilter_test
