#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

#include <gtest/gtest.h>

namespace nettraffic_test {

TEST(NetTrafficStatisticsTest, CountsWithHeadersOnlyAboveTypeOne) {
  CNetTrafficStatistics* stats = CNetTrafficStatistics::Instance();
  stats->ResetDataSize();
  for (int type : {0, 1}) {
    stats->SetNetType(type);
    stats->AddUploadDataSize(1000, true);
    stats->AddDownloadDataSize(1000, false);
  }
  EXPECT_EQ(stats->GetUploadDataSize(), 0u);
  EXPECT_EQ(stats->GetDownloadDataSize(), 0u);

  stats->SetNetType(2);
  EXPECT_EQ(stats->GetApType(), 2);
  stats->AddUploadDataSize(100, true);
  stats->AddUploadDataSize(100, false);
  stats->AddDownloadDataSize(10, false);
  EXPECT_EQ(stats->GetUploadDataSize(), 140u + 128u);
  EXPECT_EQ(stats->GetDownloadDataSize(), 38u);
  // 306 bytes: below 500 the total is reported as 0.
  EXPECT_EQ(stats->GetTotalDataSize(false), 0u);
  stats->AddDownloadDataSize(200, true);
  EXPECT_EQ(stats->GetTotalDataSize(true), 546u);
  EXPECT_EQ(stats->GetUploadDataSize(), 0u);
  EXPECT_EQ(stats->GetDownloadDataSize(), 0u);
  stats->SetApnType(0);
}

}  // namespace nettraffic_test
