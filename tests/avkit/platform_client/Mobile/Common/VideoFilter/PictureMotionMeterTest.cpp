#include "avkit/platform_client/Mobile/Common/VideoFilter/PictureMotionMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace motionmeter_test {

// A smooth luma picture moved right by `shift` input samples.
std::vector<uint8_t> smooth(int w, int h, int shift) {
  std::vector<uint8_t> luma(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double v = 128 + 60 * std::sin((x - shift) / 7.0) + 50 * std::cos(y / 9.0);
      luma[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(v));
    }
  return luma;
}

TEST(PictureMotionMeterTest, CostTableFollowsTheLogRule) {
  struct {
    int d;
    uint16_t cost;
  } cases[] = {{0, 1}, {1, 4}, {-1, 4}, {3, 6}, {8, 8}, {-8, 8}, {100, 15}, {16384, 30}, {-16384, 30}};
  for (auto c : cases) EXPECT_EQ(CPictureMotionMeter::MvCost(c.d), c.cost) << c.d;
}

TEST(PictureMotionMeterTest, HalfResolutionGeometry) {
  struct {
    int W, H, w, h, cols, rows;
  } cases[] = {{640, 360, 320, 184, 40, 23}, {320, 240, 160, 120, 20, 15}, {176, 144, 88, 72, 11, 9}};
  for (auto c : cases) {
    auto m = CPictureMotionMeter::Create(c.W, c.H);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->HalfWidth(), c.w);
    EXPECT_EQ(m->HalfHeight(), c.h);
    EXPECT_EQ(m->Columns(), c.cols);
    EXPECT_EQ(m->Rows(), c.rows);
  }
  // 640 x 360 measures through the rounded-up rows (the last real row
  // repeated), and a second frame of the same picture does not move.
  auto m = CPictureMotionMeter::Create(640, 360);
  const auto pic = smooth(640, 360, 0);
  EXPECT_GT(m->Measure(pic.data(), 640, 360), 0u);
  EXPECT_EQ(m->MotionValue(), 0.0f);
  m->Measure(pic.data(), 640, 360);
  EXPECT_EQ(m->MotionValue(), 0.0f);
}

TEST(PictureMotionMeterTest, FirstAndStillFramesHaveNoMotion) {
  auto m = CPictureMotionMeter::Create(320, 240);
  ASSERT_TRUE(m);
  const auto pic = smooth(320, 240, 0);
  const uint32_t first = m->Measure(pic.data(), 320, 240);
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, CPictureMotionMeter::kMaxCost) << "intra costs win on the first frame";
  EXPECT_EQ(m->MotionValue(), 0.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(m->Measure(pic.data(), 320, 240), first);
    EXPECT_EQ(m->MotionValue(), 0.0f);
  }
}

TEST(PictureMotionMeterTest, ShiftedPictureFindsItsVector) {
  auto m = CPictureMotionMeter::Create(320, 240);
  const auto a = smooth(320, 240, 0);
  const auto b = smooth(320, 240, 4);  // two half-resolution samples
  m->Measure(a.data(), 320, 240);
  const uint32_t cost = m->Measure(b.data(), 320, 240);
  const int cols = m->Columns(), rows = m->Rows();
  for (int r = 1; r <= rows - 2; ++r)
    for (int c = 1; c <= cols - 2; ++c) {
      EXPECT_EQ(m->VectorX(c, r), -8) << c << "," << r;
      EXPECT_EQ(m->VectorY(c, r), 0) << c << "," << r;
    }
  const int blocks = (cols - 2) * (rows - 2);
  EXPECT_FLOAT_EQ(m->MotionValue(), 8.0f * blocks / (160.0f * 120.0f));
  // The lowest row predicts zero from the untouched outer ring: the exact
  // vector costs 0 + cost(-8) + cost(0) - cost(0) + 5, plus 4 = 17. Every
  // other row is predicted exactly: 1 + 1 - 1 + 5 + 4 = 10.
  EXPECT_EQ(cost, static_cast<uint32_t>(17 * (cols - 2) + 10 * (cols - 2) * (rows - 3)));
}

TEST(PictureMotionMeterTest, ShortPicturesAndSizeChanges) {
  auto m = CPictureMotionMeter::Create(640, 46);
  ASSERT_TRUE(m);
  const auto low = smooth(640, 46, 0);
  const auto lowMoved = smooth(640, 46, 6);
  EXPECT_EQ(m->Measure(low.data(), 640, 46), 0u);
  EXPECT_EQ(m->Measure(lowMoved.data(), 640, 46), 0u);
  EXPECT_EQ(m->MotionValue(), 0.0f);

  // A new size rebuilds the meter: the next frame is a first frame.
  const auto a = smooth(320, 240, 0);
  const auto b = smooth(320, 240, 4);
  m->Measure(a.data(), 320, 240);
  m->Measure(b.data(), 320, 240);
  EXPECT_GT(m->MotionValue(), 0.0f);
  const auto big = smooth(640, 480, 0);
  m->Measure(big.data(), 640, 480);
  EXPECT_EQ(m->HalfWidth(), 320);
  EXPECT_EQ(m->MotionValue(), 0.0f);
  EXPECT_EQ(m->VectorX(5, 5), 0);
  EXPECT_EQ(CPictureMotionMeter::Create(1, 1), nullptr);
}

}  // namespace motionmeter_test
