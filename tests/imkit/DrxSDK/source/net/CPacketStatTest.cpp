#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/net/CPacketStat.h"

TEST(CPacketStat, CountsRepliesAndTimeoutsAndResetsWhenRead) {
  CPacketStat stat;
  EXPECT_EQ(stat.FormatAndReset(), "0,0,0");
  stat.AddReply(1000, 1250);
  stat.AddReply(2000, 2000);
  stat.AddReply(5000, 4990);  // a clock step back: counted, its cost is not
  stat.AddRecvTimeout();
  EXPECT_EQ(stat.count(), 3);
  EXPECT_EQ(stat.totalCostMs(), 250);
  EXPECT_EQ(stat.FormatAndReset(), "3,250,1");
  EXPECT_EQ(stat.FormatAndReset(), "0,0,0");
}

TEST(CPacketStat, TotalKeepsSixtyFourBits) {
  CPacketStat stat;
  stat.AddReply(0, 3000000000LL);
  stat.AddReply(0, 3000000000LL);
  EXPECT_EQ(stat.FormatAndReset(), "2,6000000000,0");
}

TEST(ExtraField, CarrierAndBundleVersion) {
  EXPECT_EQ(BuildExtraField("46000", "1"), "|46000|I1");
  EXPECT_EQ(BuildExtraField("00000", ""), "|00000|I");
}
