#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"

#include <gtest/gtest.h>

namespace cpuusage_test {

TEST(CpuUsageTest, ParsesTheAggregateLineAndShares) {
  CCpuUsage::Ticks ticks;
  // user nice system idle iowait irq softirq steal guest
  ASSERT_TRUE(CCpuUsage::ParseTicks("cpu  10 20 30 400 40 5 5 0 99\ncpu0 1 1 1 1\n", &ticks));
  EXPECT_EQ(ticks.total, 510u);
  EXPECT_EQ(ticks.busy, 70u);
  EXPECT_EQ(ticks.system, 40u);
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu0 1 2 3 4\n", &ticks));
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu  1 2 3\n", &ticks));
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu  1 2 3 4\n", nullptr));

  EXPECT_EQ(CCpuUsage::Share(150, 100, 1200, 1000), 25);
  EXPECT_EQ(CCpuUsage::Share(150, 100, 1000, 1000), 0);

  CCpuUsage sampler;
  int first = sampler.GetCpuUsage();
  EXPECT_GE(first, 0);
  EXPECT_LE(first, 100);
  int system = sampler.GetSysCpuUsage();
  EXPECT_GE(system, 0);
  EXPECT_LE(system, 100);
}

}  // namespace cpuusage_test
