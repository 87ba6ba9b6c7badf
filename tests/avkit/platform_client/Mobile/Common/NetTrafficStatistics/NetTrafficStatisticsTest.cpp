#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"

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

struct Packet {
  bool upload;
  uint32_t length;
  bool tcp;
};

TEST(NetTrafficStatisticsTest, TotalsBelowFiveHundredReadZeroAndResetEmptiesBothSizes) {
  struct Case {
    const char* what;
    std::vector<Packet> packets;
    uint64_t total;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one UDP packet of 499", {{true, 471, false}}, 0},
      {"one UDP packet of 500", {{true, 472, false}}, 500},
      {"one TCP packet of 499", {{false, 459, true}}, 0},
      {"one TCP packet of 500", {{false, 460, true}}, 500},
      {"249 up and 250 down", {{true, 221, false}, {false, 210, true}}, 0},
      {"250 up and 250 down", {{true, 222, false}, {false, 210, true}}, 500},
      {"an empty TCP packet and a UDP one", {{true, 0, true}, {false, 432, false}}, 500},
  };
  CNetTrafficStatistics* stats = CNetTrafficStatistics::Instance();
  stats->SetNetType(2);
  for (const Case& c : cases) {
    for (bool reset : {false, true}) {
      stats->ResetDataSize();
      uint64_t up = 0;
      uint64_t down = 0;
      for (const Packet& p : c.packets) {
        const uint64_t counted = p.length + (p.tcp ? 40u : 28u);
        if (p.upload) {
          stats->AddUploadDataSize(p.length, p.tcp);
          up += counted;
        } else {
          stats->AddDownloadDataSize(p.length, p.tcp);
          down += counted;
        }
      }
      EXPECT_EQ(stats->GetTotalDataSize(reset), c.total) << c.what << " reset " << reset;
      // A reset empties both sizes even when the total read as 0.
      EXPECT_EQ(stats->GetUploadDataSize(), reset ? 0 : up) << c.what << " reset " << reset;
      EXPECT_EQ(stats->GetDownloadDataSize(), reset ? 0 : down) << c.what << " reset " << reset;
    }
  }
  stats->ResetDataSize();
  stats->SetApnType(0);
}

std::vector<std::string>& loggedLines() {
  static std::vector<std::string> lines;
  return lines;
}
int keepLine(const char* line, int level) {
  if (level == 4) loggedLines().emplace_back(line);
  return 0;
}
// The index of the first kept line holding `text` after `from`, or -1.
int lineWith(const std::string& text, int from = -1) {
  const std::vector<std::string>& lines = loggedLines();
  for (size_t i = static_cast<size_t>(from + 1); i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

TEST(NetTrafficStatisticsTest, ATotalWithResetLogsTheTotalThenTheReset) {
  CNetTrafficStatistics* stats = CNetTrafficStatistics::Instance();
  stats->SetNetType(2);
  stats->ResetDataSize();
  stats->AddUploadDataSize(600, false);
  loggedLines().clear();
  LogWriter::GetInstance()->SetLogParam(false, false, "", &keepLine);
  EXPECT_EQ(stats->GetTotalDataSize(false), 628u);
  EXPECT_EQ(lineWith("CNetTrafficStatistics::ResetDataSize."), -1) << "no reset without asking";
  EXPECT_EQ(stats->GetTotalDataSize(true), 628u);
  LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
  const int total = lineWith("CNetTrafficStatistics::GetTotalDataSize. m_apnType = 2, totalSize = 628", 0);
  ASSERT_GE(total, 1);
  EXPECT_GE(lineWith("CNetTrafficStatistics::ResetDataSize.", total), total + 1);
  stats->SetApnType(0);
}

// Waits until the reader has taken at least `count` totals.
void waitForTotals(std::atomic<int>& taken, int count) {
  for (int seen = taken.load(); seen < count; seen = taken.load()) taken.wait(seen);
}

TEST(NetTrafficStatisticsTest, TotalsTakenWithResetWhileThreadsAddLoseAndDoubleNothing) {
  CNetTrafficStatistics* stats = CNetTrafficStatistics::Instance();
  stats->SetNetType(2);
  stats->ResetDataSize();
  constexpr int kAdders = 4;
  constexpr int kRounds = 40;
  constexpr int kPacketsPerRound = 64;
  // Every packet counts 500 bytes or more with its headers, so any total
  // the reader takes reads whole, never as the 0 of a small total.
  constexpr uint32_t kSmallestPacket = 500 - CNetTrafficStatistics::kUdpHeaderBytes;

  std::atomic<int> totalsTaken{0};
  std::atomic<int> addersDone{0};
  uint64_t added[kAdders] = {};
  std::vector<std::thread> adders;
  for (int a = 0; a < kAdders; ++a) {
    adders.emplace_back([&, a] {
      for (int round = 0; round < kRounds; ++round) {
        // Each round begins after another total, so the resets fall among
        // the additions of every round rather than all before or after.
        waitForTotals(totalsTaken, round);
        for (int i = 0; i < kPacketsPerRound; ++i) {
          const uint32_t length = kSmallestPacket + static_cast<uint32_t>((a * 7 + i) % 61);
          const bool tcp = (a + i) % 2 == 1;
          if ((i / 2 + round) % 2 == 0) {
            stats->AddUploadDataSize(length, tcp);
          } else {
            stats->AddDownloadDataSize(length, tcp);
          }
          added[a] += length + (tcp ? CNetTrafficStatistics::kTcpHeaderBytes : CNetTrafficStatistics::kUdpHeaderBytes);
        }
      }
      addersDone.fetch_add(1);
    });
  }
  uint64_t taken = 0;
  std::thread reader([&] {
    while (addersDone.load() < kAdders) {
      taken += stats->GetTotalDataSize(true);
      totalsTaken.fetch_add(1);
      totalsTaken.notify_all();
    }
  });
  for (std::thread& adder : adders) adder.join();
  reader.join();

  uint64_t all = 0;
  for (uint64_t a : added) all += a;
  const uint64_t remaining = stats->GetUploadDataSize() + stats->GetDownloadDataSize();
  EXPECT_EQ(taken + remaining, all) << "taken " << taken << ", remaining " << remaining;
  EXPECT_GE(totalsTaken.load(), kRounds - 1);
  stats->ResetDataSize();
  stats->SetApnType(0);
}

}  // namespace nettraffic_test
