#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace cpuusage_test {

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class CpuUsageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("cpuusage_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    CCpuUsage::resetForTesting();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
};

TEST(CpuUsageTest, ParsesTheAggregateLine) {
  CCpuUsage::Ticks ticks;
  // user nice system idle iowait irq softirq steal guest
  ASSERT_TRUE(CCpuUsage::ParseTicks("cpu  10 20 30 400 40 5 5 0 99\ncpu0 1 1 1 1\n", &ticks));
  EXPECT_EQ(ticks.user, 10u);
  EXPECT_EQ(ticks.nice, 20u);
  EXPECT_EQ(ticks.system, 40u);
  EXPECT_EQ(ticks.idle, 440u);
  ASSERT_TRUE(CCpuUsage::ParseTicks("cpu  1 2 3 4\n", &ticks));
  EXPECT_EQ(ticks.idle, 4u);
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu0 1 2 3 4\n", &ticks));
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu  1 2 3\n", &ticks));
  EXPECT_FALSE(CCpuUsage::ParseTicks("cpu  1 2 3 4\n", nullptr));
}

TEST_F(CpuUsageFiles, SharesAreProcessWideAndKeepTheirResultWithoutNewTicks) {
  const std::filesystem::path stat = root_ / "stat";
  CCpuUsage::resetForTesting(stat.string());
  // user nice system idle: 100 0 100 800 since boot.
  writeText(stat, "cpu  100 0 100 800 0 0 0\n");
  CCpuUsage first;
  EXPECT_FLOAT_EQ(first.GetCpuUsage(), 20.0f);
  EXPECT_FLOAT_EQ(first.GetSysCpuUsage(), 10.0f);

  // Each delta 50: busy (user + system) 100 of 200, system 50 of 200; a
  // second sampler measures against the same previous ticks.
  writeText(stat, "cpu  150 50 150 850 0 0 0\n");
  CCpuUsage second;
  EXPECT_FLOAT_EQ(second.GetCpuUsage(), 50.0f);
  EXPECT_FLOAT_EQ(second.GetSysCpuUsage(), 25.0f);

  // No tick elapsed: the previous results.
  EXPECT_FLOAT_EQ(first.GetCpuUsage(), 50.0f);
  EXPECT_FLOAT_EQ(first.GetSysCpuUsage(), 25.0f);

  std::filesystem::remove(stat);
  EXPECT_FLOAT_EQ(first.GetCpuUsage(), -1.0f);
  EXPECT_FLOAT_EQ(first.GetSysCpuUsage(), -1.0f);
}

TEST_F(CpuUsageFiles, NoTicksBeforeAnyResultAnswersZero) {
  const std::filesystem::path stat = root_ / "stat";
  CCpuUsage::resetForTesting(stat.string());
  writeText(stat, "cpu  0 0 0 0\n");
  EXPECT_FLOAT_EQ(CCpuUsage().GetCpuUsage(), 0.0f);
}

TEST_F(CpuUsageFiles, ProcessShareComesFromItsThreadsOverElapsedTime) {
  const long hz = sysconf(_SC_CLK_TCK);
  ASSERT_GT(hz, 0);
  // Fields after the command: state, then utime at 14, stime at 15 and
  // starttime at 22 (counted from 1 with pid and command).
  auto statLine = [](char state, long user, long system, long start) {
    std::string line = "42 (video (engine)) ";
    line += state;
    for (int field = 4; field <= 22; ++field) {
      line += ' ';
      if (field == 14) line += std::to_string(user);
      else if (field == 15) line += std::to_string(system);
      else if (field == 22) line += std::to_string(start);
      else line += "0";
    }
    return line + " 0 0\n";
  };
  tagThreadTimes times;
  ASSERT_TRUE(ParseThreadStat(statLine('R', 7, 8, 9), &times));
  EXPECT_EQ(times.state, 'R');
  EXPECT_EQ(times.userTicks, 7u);
  EXPECT_EQ(times.systemTicks, 8u);
  EXPECT_EQ(times.startTicks, 9u);
  EXPECT_FALSE(ParseThreadStat("42 (x) R 1 2", &times));

  tagProcessMonitor monitor;
  monitor.procRoot = root_.string();
  // Started 10 s after boot, now 20 s: 10 s elapsed; the threads used 2 s
  // and 1 s, the idle-state thread is not counted.
  writeText(root_ / "self" / "stat", statLine('S', 0, 0, 10 * hz));
  writeText(root_ / "uptime", "20.00 5.00\n");
  writeText(root_ / "self" / "task" / "1" / "stat", statLine('R', 1 * hz, 1 * hz, 10 * hz));
  writeText(root_ / "self" / "task" / "2" / "stat", statLine('S', 1 * hz, 0, 10 * hz));
  writeText(root_ / "self" / "task" / "3" / "stat", statLine('I', 50 * hz, 0, 10 * hz));
  EXPECT_NEAR(get_cpu_usage(&monitor), 30.0f, 0.01f);
  EXPECT_GE(monitor.processors, 1);

  // 5 s later the threads used 5 s more: one processor's whole time.
  writeText(root_ / "uptime", "25.00 5.00\n");
  writeText(root_ / "self" / "task" / "1" / "stat", statLine('R', 5 * hz, 2 * hz, 10 * hz));
  writeText(root_ / "self" / "task" / "2" / "stat", statLine('S', 1 * hz, 0, 10 * hz));
  EXPECT_NEAR(get_cpu_usage(&monitor), 100.0f, 0.01f);
  // No time elapsed: the previous result.
  EXPECT_NEAR(get_cpu_usage(&monitor), 100.0f, 0.01f);

  writeText(root_ / "self" / "task" / "2" / "stat", "garbage");
  EXPECT_FLOAT_EQ(get_cpu_usage(&monitor), -1.0f);
  EXPECT_FLOAT_EQ(get_cpu_usage(nullptr), -1.0f);
}

TEST(CpuUsageTest, ReadsThisHostAndProcess) {
  CCpuUsage sampler;
  const float busy = sampler.GetCpuUsage();
  EXPECT_GE(busy, 0.0f);
  EXPECT_LE(busy, 100.0f);
  tagProcessMonitor monitor;
  EXPECT_GE(get_cpu_usage(&monitor), 0.0f);
  EXPECT_GE(monitor.processors, 1);
}

}  // namespace cpuusage_test
