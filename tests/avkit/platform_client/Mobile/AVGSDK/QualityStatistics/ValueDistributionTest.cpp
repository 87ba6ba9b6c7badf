#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/ValueDistribution.h"

#include <gtest/gtest.h>

namespace valuedistribution_test {

TEST(ValueDistributionTest, SamplesGoToTheFirstBoundAtOrAboveThem) {
  CValueDistribution d;
  d.SetBounds({0, 10, 30, 50, 100, 150, 0x7FFF, 0xFFFFFFFF});
  struct Case {
    uint32_t sample;
    uint32_t bucket;
  };
  for (const Case& c : {Case{0, 0}, Case{10, 1}, Case{11, 2}, Case{40, 3}, Case{150, 5}, Case{40000, 7}}) {
    CValueDistribution one = d;
    one.AddSample(c.sample);
    EXPECT_EQ(one.GetCounter(c.bucket), 1u) << c.sample;
    EXPECT_EQ(one.GetSamples(), 1u);
    EXPECT_EQ(one.GetSum(), c.sample);
  }
  d.AddSample(40);
  d.AddSample(0xFFFFFFFF);
  EXPECT_EQ(d.GetCounter(3), 1u);
  EXPECT_EQ(d.GetCounter(7), 1u);
  // "No value" is counted but neither summed nor sampled.
  EXPECT_EQ(d.GetSum(), 40u);
  EXPECT_EQ(d.GetSamples(), 1u);
  EXPECT_EQ(d.GetAverage(), 40u);
}

TEST(ValueDistributionTest, SampleAboveEveryBoundIsDropped) {
  CValueDistribution d;
  d.SetBounds({0, 10, 30, 50, 100, 150, 0x7FFF});
  d.AddSample(40000);
  for (uint32_t b = 0; b < CValueDistribution::kMaxBounds; ++b) EXPECT_EQ(d.GetCounter(b), 0u);
  EXPECT_EQ(d.GetSum(), 0u);
  EXPECT_EQ(d.GetSamples(), 0u);
  EXPECT_EQ(d.GetAverage(), 0u);
}

TEST(ValueDistributionTest, KeepsAtMostSixteenBounds) {
  uint32_t bounds[20];
  for (uint32_t i = 0; i < 20; ++i) bounds[i] = i * 10;
  CValueDistribution d;
  d.SetBounds(20, bounds);
  EXPECT_EQ(d.GetBoundCount(), 16u);
  d.AddSample(155);  // below bound 16 (160), which was not kept
  EXPECT_EQ(d.GetSamples(), 0u);
  d.AddSample(150);
  EXPECT_EQ(d.GetCounter(15), 1u);
}

TEST(ValueDistributionTest, SharesPackFourBucketsAWordTopByteFirst) {
  CValueDistribution d;
  d.SetBounds({0, 10, 30, 50, 100, 150, 0x7FFF, 0xFFFFFFFF});
  for (int i = 0; i < 3; ++i) d.AddSample(0);
  d.AddSample(5);
  uint32_t out[3] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
  d.GetShares(out, 2, 255, 0);
  // Bytes 191, 63, 0, 0 | 0, 0, 0, 0; the third word is not touched.
  EXPECT_EQ(out[0], 0xBF3F0000u);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[2], 0xDEADBEEFu);

  // From bucket 4 on: one word is all that is left of eight bounds.
  d.AddSample(100);  // bucket 4
  uint32_t second[2] = {1, 1};
  d.GetShares(second, 2, 200, 1);
  EXPECT_EQ(second[0], 40u << 24);  // 200 x 1 / 5
  EXPECT_EQ(second[1], 0u);
  // Past the bounds, or with nothing counted: zeros.
  d.GetShares(second, 2, 200, 2);
  EXPECT_EQ(second[0], 0u);
  CValueDistribution empty;
  empty.SetBounds({1, 2});
  uint32_t none[1] = {7};
  empty.GetShares(none, 1, 255, 0);
  EXPECT_EQ(none[0], 0u);
}

TEST(ValueDistributionTest, ResetClearsEverything) {
  CValueDistribution d;
  d.SetBounds({5});
  d.AddSample(3);
  d.Reset();
  EXPECT_EQ(d.GetBoundCount(), 0u);
  EXPECT_EQ(d.GetCounter(0), 0u);
  d.AddSample(3);  // no bounds: dropped
  EXPECT_EQ(d.GetSamples(), 0u);
}

TEST(ValueDistributionTest, SumAndCountPairAddsBoth) {
  tagSumCount pair;
  AddSumCount(pair, 7);
  AddSumCount(pair, 5);
  EXPECT_EQ(pair.dwSum, 12u);
  EXPECT_EQ(pair.dwCount, 2u);
}

}  // namespace valuedistribution_test
