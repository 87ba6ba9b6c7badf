#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"

namespace intervalstat_test {

class IntervalStatTest : public ::testing::Test {
 protected:
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
};

TEST_F(IntervalStatTest, SelfClosingWindowReportsRatesOfTheLastTwoSeconds) {
  CIntervalStat stat(1);
  for (int i = 0; i < 10; ++i) stat.Add(100);
  // The window is still open: nothing closed yet.
  EXPECT_EQ(stat.GetCountRate(1), 0u);
  clock_->advance(plat::millis(1999));
  EXPECT_EQ(stat.GetCountRate(1), 0u);
  clock_->advance(plat::millis(1));
  EXPECT_EQ(stat.GetCountRate(1), 5u);
  EXPECT_EQ(stat.GetByteRate(8), 4000u);
  EXPECT_EQ(stat.GetAverageSize(1), 100u);
  EXPECT_EQ(stat.GetTotalCount(), 10);
  EXPECT_EQ(stat.GetTotalBytes(), 1000);
  // The next window is empty.
  clock_->advance(plat::millis(2000));
  EXPECT_EQ(stat.GetCountRate(1), 0u);
  EXPECT_EQ(stat.GetAverageSize(1), 0u);
  EXPECT_EQ(stat.GetTotalCount(), 10);
  stat.ResetTotalCount();
  EXPECT_EQ(stat.GetTotalCount(), 0);
}

TEST_F(IntervalStatTest, AddClosesAnOldWindowBeforeTheNextReadButCountsItsItemInIt) {
  CIntervalStat stat(1);
  stat.Add(50);
  clock_->advance(plat::millis(2500));
  // This item lands in the window it closes.
  stat.Add(150);
  EXPECT_EQ(stat.GetCountRate(1000), 800u);  // 1000 x 2 x 1000 / 2500
  EXPECT_EQ(stat.GetAverageSize(1), 100u);
}

TEST_F(IntervalStatTest, UpdatedWindowKeepsThePreviousOneUntilUpdate) {
  CIntervalStat stat(0);
  for (int i = 0; i < 4; ++i) stat.Add(250);
  clock_->advance(plat::millis(5000));
  // Reads and adds never close a mode-0 window.
  stat.Add(250);
  EXPECT_EQ(stat.GetCountRate(1), 0u);
  stat.Update();
  EXPECT_EQ(stat.GetCountRate(1), 1u);  // 5 items over 5000 ms
  EXPECT_EQ(stat.GetByteRate(1), 250u);
  stat.Add(1000);
  clock_->advance(plat::millis(999));
  stat.Update();
  // Too young: the previous window still answers.
  EXPECT_EQ(stat.GetByteRate(1), 250u);
  clock_->advance(plat::millis(1));
  stat.Update();
  EXPECT_EQ(stat.GetByteRate(1), 1000u);
  EXPECT_EQ(stat.GetAverageSize(1), 1000u);
}

}  // namespace intervalstat_test
