// The correlation measure of sample blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "avkit/comp/libKAVO/KAVOCalcCorrelation.h"

namespace kavo_correlation_test {

// Checks the normalised correlation, covariance over the root of the two variances, on blocks with
// known answers and on input where that division is impossible. The variance of the first block,
// the covariance and the mean of the second come back through optional pointers.
TEST(KAVOCalcCorrelationTest, IdenticalOppositeAndUnrelatedBlocks) {
  const std::vector<int16_t> x = {100, -250, 3000, 7, -32767, 32767, 0, 512};
  std::vector<int16_t> neg;
  // The samples stop at -32767 because the negative of -32768 does not fit an int16_t.
  for (int16_t v : x) neg.push_back(static_cast<int16_t>(-v));
  double varX = 0, cov = 0, meanY = 0;
  EXPECT_DOUBLE_EQ(KAVOCalcCorrelation(x.data(), x.data(), 8, &varX, &cov, &meanY), 1.0);
  EXPECT_GT(varX, 0);
  EXPECT_DOUBLE_EQ(cov, varX);
  EXPECT_DOUBLE_EQ(KAVOCalcCorrelation(x.data(), neg.data(), 8, nullptr, nullptr, nullptr), -1.0);

  const std::vector<int16_t> a = {1, 2, 3, 4};
  const std::vector<int16_t> b = {-1, -2, -3, -4};
  EXPECT_DOUBLE_EQ(KAVOCalcCorrelation(a.data(), b.data(), 4, nullptr, nullptr, nullptr), -1.0);
  // Worked by hand: x = 1 2 3 4, y = 2 1 4 3: cov 0.75, var 1.25 each.
  const std::vector<int16_t> c = {2, 1, 4, 3};
  // The sums are divided by the count, 4, not by 3: variance 5 / 4 = 1.25, covariance 3 / 4 =
  // 0.75, and 0.75 / 1.25 = 0.6.
  EXPECT_DOUBLE_EQ(KAVOCalcCorrelation(a.data(), c.data(), 4, &varX, &cov, &meanY), 0.6);
  EXPECT_DOUBLE_EQ(varX, 1.25);
  EXPECT_DOUBLE_EQ(cov, 0.75);
  EXPECT_DOUBLE_EQ(meanY, 2.5);
}

TEST(KAVOCalcCorrelationTest, AConstantBlockGivesZeroNotNaN) {
  const std::vector<int16_t> flat(16, 1234);
  std::vector<int16_t> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i * 100);
  double varX = -1, cov = -1, meanY = -1;
  // A flat block has variance 0, so the plain formula would divide 0 by 0.
  const double r = KAVOCalcCorrelation(flat.data(), ramp.data(), 16, &varX, &cov, &meanY);
  EXPECT_FALSE(std::isnan(r));
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(varX, 0.0);
  // The mean is still worked out: 100 * (0 + ... + 15) / 16 = 750.
  EXPECT_DOUBLE_EQ(meanY, 750.0);
  EXPECT_EQ(KAVOCalcCorrelation(ramp.data(), flat.data(), 16, nullptr, nullptr, nullptr), 0.0);
  EXPECT_EQ(KAVOCalcCorrelation(flat.data(), flat.data(), 16, nullptr, nullptr, nullptr), 0.0);
}

TEST(KAVOCalcCorrelationTest, ANonPositiveCountGivesZero) {
  const std::vector<int16_t> a = {1, 2};
  // Starting at -1 shows that the early return writes zeros to the outputs.
  double varX = -1, cov = -1, meanY = -1;
  EXPECT_EQ(KAVOCalcCorrelation(a.data(), a.data(), 0, &varX, &cov, &meanY), 0.0);
  EXPECT_EQ(varX, 0.0);
  EXPECT_EQ(cov, 0.0);
  EXPECT_EQ(meanY, 0.0);
  EXPECT_EQ(KAVOCalcCorrelation(a.data(), a.data(), -3, nullptr, nullptr, nullptr), 0.0);
}

}  // namespace kavo_correlation_test
