#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace twosecondreport_test {

namespace fs = std::filesystem;

// The platform clock's wall time at a local date and time.
plat::WallTime localAt(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
                       int millis = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return plat::WallTime(std::chrono::seconds(std::mktime(&t))) + std::chrono::milliseconds(millis);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file of `size` bytes that takes no room on the disk.
void sparseFile(const fs::path& path, uintmax_t size) {
  writeFile(path, "");
  fs::resize_file(path, size);
}

class TwoSecondReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tavolen-twosecond-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    at(2017, 1, 1);
    TwoSecondReport::DestroyInstance();
    report_ = TwoSecondReport::GetInstance();
  }
  void TearDown() override {
    TwoSecondReport::DestroyInstance();
    scoped_.reset();
    fs::remove_all(dir_);
  }

  // The clock at a local date and time.
  void at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int millis = 0) {
    scoped_.reset();
    clock_ = std::make_shared<plat::ManualClock>(localAt(year, month, day, hour, minute, second, millis));
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
  }
  // Directory set, user set, directory pruned: as the AV context starts.
  void start(uint64_t uin = 1001) {
    report_->SetLogDir(dir_.c_str());
    report_->SetUin(uin);
    report_->DoReport();
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) out.insert(entry.path().filename().string());
    return out;
  }
  bool add(uint32_t type, const std::string& payload) {
    return report_->AddReport(kTwoSecondReportName, type, payload.data(), static_cast<int32_t>(payload.size()));
  }

  fs::path dir_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  TwoSecondReport* report_ = nullptr;
};

TEST_F(TwoSecondReportTest, ALineCarriesUserTypeStampAndTheBase64OfThePayload) {
  at(2017, 1, 1, 14, 5, 9, 42);
  start(1001);
  ASSERT_TRUE(add(3, "abc"));
  // Buffered until the save.
  EXPECT_FALSE(fs::exists(dir_ / "RURIRI2S_1_20170101.log"));
  report_->SaveData();
  EXPECT_EQ(readFile(dir_ / "RURIRI2S_1_20170101.log"), "1001,3,2017/01/01 14:05:09.042,4,YWJj\r\n");
  EXPECT_EQ(readFile(dir_ / "RURIRI2S_ALL_20170101.log"), "2017/01/01 14:05:09.042|2017/01/01 14:05:09.042\r\n");
}

TEST_F(TwoSecondReportTest, LinesAreRefusedBeforeTheUserAfterTheSaveAndWithoutPayload) {
  report_->SetLogDir(dir_.c_str());
  report_->DoReport();
  EXPECT_FALSE(add(1, "abc"));
  report_->SetUin(7);
  EXPECT_FALSE(add(1, ""));
  EXPECT_FALSE(report_->AddReport(kTwoSecondReportName, 1, nullptr, 3));
  EXPECT_FALSE(report_->AddReport(kTwoSecondReportName, 1, "abc", -1));
  EXPECT_TRUE(add(1, "abc"));
  report_->SaveData();
  EXPECT_FALSE(add(1, "abc"));
  // A new user number gives the buffers back.
  report_->SetUin(7);
  EXPECT_TRUE(add(2, "d"));
  report_->SaveData();
  EXPECT_EQ(readFile(dir_ / "RURIRI2S_1_20170101.log"),
            "7,1,2017/01/01 12:00:00.000,4,YWJj\r\n7,2,2017/01/01 12:00:00.000,4,ZA==\r\n");
}

TEST_F(TwoSecondReportTest, WithoutADirectoryNothingIsWrittenAnywhere) {
  report_->SetUin(9);
  report_->DoReport();
  EXPECT_EQ(report_->GetLogFilePath(), "");
  // Buffered, but there is no file to write it to.
  EXPECT_TRUE(add(1, "abc"));
  report_->SaveData();
  EXPECT_FALSE(fs::exists("/RURIRI2S_ALL_20170101.log"));
  EXPECT_FALSE(fs::exists("RURIRI2S_ALL_20170101.log"));
  EXPECT_TRUE(names().empty());
}

struct PruneCase {
  const char* name;
  int year, month, day;
  const char* file;
  bool stays;
};

class TwoSecondReportPruneTest : public TwoSecondReportTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(TwoSecondReportPruneTest, StaleAndFutureFilesGoRecentOnesStay) {
  const PruneCase& c = GetParam();
  at(c.year, c.month, c.day);
  writeFile(dir_ / c.file, "x");
  start();
  EXPECT_EQ(fs::exists(dir_ / c.file), c.stays) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, TwoSecondReportPruneTest,
    ::testing::Values(
        // 2016 is a leap year: December 30 is two days before 2017-01-01.
        PruneCase{"DayBeforeAcrossALeapYear", 2017, 1, 1, "RURIRI2S_3_20161230.log", true},
        PruneCase{"ThreeDaysOld", 2017, 1, 1, "RURIRI2S_4_20161229.log", false},
        PruneCase{"Future", 2017, 1, 4, "RURIRI2S_2_20170105.log", false},
        PruneCase{"Yesterday", 2017, 3, 1, "RURIRI2S_1_20170228.log", true},
        PruneCase{"TwoYearsOld", 2017, 1, 1, "RURIRI2S_1_20151231.log", false},
        PruneCase{"NextYear", 2017, 12, 31, "RURIRI2S_1_20180101.log", false},
        PruneCase{"AllTimeDayBefore", 2017, 1, 2, "RURIRI2S_ALL_20161231.log", true},
        PruneCase{"AllTimeStale", 2017, 1, 5, "RURIRI2S_ALL_20170101.log", false},
        // Names whose index or date cannot be read are left alone.
        PruneCase{"UnreadableDate", 2017, 1, 5, "RURIRI2S_1_2016.log", true},
        PruneCase{"UnreadableIndex", 2017, 1, 5, "RURIRI2S_x_20100101.log", true},
        PruneCase{"NotADate", 2017, 1, 5, "RURIRI2S_1_20171341.log", true},
        PruneCase{"OtherFile", 2017, 1, 5, "report_1_20100101.log", true}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

TEST_F(TwoSecondReportTest, OnlyRegularFilesAreTouched) {
  at(2017, 1, 5);
  fs::create_directories(dir_ / "RURIRI2S_1_20100101.log");
  start();
  EXPECT_TRUE(fs::is_directory(dir_ / "RURIRI2S_1_20100101.log"));
}

TEST_F(TwoSecondReportTest, TheNewFileTakesTheHighestIndexOfTodayPlusOne) {
  at(2017, 1, 1);
  writeFile(dir_ / "RURIRI2S_3_20170101.log", "aaa");
  writeFile(dir_ / "RURIRI2S_7_20170101.log", "bbbbb");
  // Yesterday's higher index does not count.
  writeFile(dir_ / "RURIRI2S_9_20161231.log", "c");
  start();
  EXPECT_EQ(report_->GetLogFilePath(), (dir_ / "RURIRI2S_8_20170101.log").string());
  EXPECT_EQ(report_->GetRemainBudget(), TwoSecondReport::kDailyBudgetBytes - 8);
}

TEST_F(TwoSecondReportTest, AFolderWithoutReportFilesGivesIndexOneAndTheWholeBudget) {
  writeFile(dir_ / "other.log", "zzzz");
  // A directory path that ends in "/" takes no second one.
  report_->SetLogDir((dir_.string() + "/").c_str());
  report_->SetUin(1);
  report_->DoReport();
  EXPECT_EQ(report_->GetLogFilePath(), dir_.string() + "/RURIRI2S_1_20170101.log");
  EXPECT_EQ(report_->GetRemainBudget(), 10485760);
}

TEST_F(TwoSecondReportTest, ADayOverItsBudgetLosesItsFiles) {
  at(2017, 1, 3);
  // Two days before: over the budget together.
  sparseFile(dir_ / "RURIRI2S_1_20170101.log", 6000000);
  sparseFile(dir_ / "RURIRI2S_2_20170101.log", 6000000);
  // Yesterday: just within.
  sparseFile(dir_ / "RURIRI2S_1_20170102.log", 10485760);
  // Today: over, so the index starts again.
  sparseFile(dir_ / "RURIRI2S_4_20170103.log", 10485761);
  start();
  EXPECT_EQ(names(), (std::set<std::string>{"RURIRI2S_1_20170102.log"}));
  EXPECT_EQ(report_->GetLogFilePath(), (dir_ / "RURIRI2S_1_20170103.log").string());
  EXPECT_EQ(report_->GetRemainBudget(), 10485760);
}

TEST_F(TwoSecondReportTest, AtMostFiveHundredAndOneDailyFilesRemain) {
  for (int i = 1; i <= 505; ++i) writeFile(dir_ / ("RURIRI2S_" + std::to_string(i) + "_20170101.log"), "");
  writeFile(dir_ / "RURIRI2S_ALL_20170101.log", "");
  start();
  const std::set<std::string> left = names();
  EXPECT_EQ(left.size(), 502u);
  EXPECT_TRUE(left.count("RURIRI2S_ALL_20170101.log"));
}

TEST_F(TwoSecondReportTest, EachRunRewritesItsOwnAllTimeLineInPlace) {
  at(2017, 1, 1, 9, 0, 0, 0);
  start();
  ASSERT_TRUE(add(1, "one"));
  clock_->advance(plat::millis(1500));
  report_->SaveData();
  const fs::path all = dir_ / "RURIRI2S_ALL_20170101.log";
  EXPECT_EQ(readFile(all), "2017/01/01 09:00:00.000|2017/01/01 09:00:01.500\r\n");

  // The next run's line goes after it; its saves rewrite only that line.
  report_->SetUin(1001);
  clock_->advance(plat::millis(500));
  ASSERT_TRUE(add(1, "two"));
  clock_->advance(plat::millis(1000));
  report_->SaveData();
  EXPECT_EQ(readFile(all),
            "2017/01/01 09:00:00.000|2017/01/01 09:00:01.500\r\n"
            "2017/01/01 09:00:02.000|2017/01/01 09:00:03.000\r\n");
  EXPECT_EQ(readFile(all).size(), 2 * TwoSecondReport::kAllTimeLineLength);
}

TEST_F(TwoSecondReportTest, AFullBufferIsWrittenOutAndTheAllTimeLineFollows) {
  at(2017, 1, 1, 9, 0, 0, 0);
  start(5);
  // Each line: "5,1," + 23 + ",1336," + 1336 + CR LF = 1371 bytes; the sixth
  // would bring the buffer to 8226 >= 7936.
  const std::string payload(1000, 'p');
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(add(1, payload));
  const fs::path daily = dir_ / "RURIRI2S_1_20170101.log";
  EXPECT_FALSE(fs::exists(daily));
  clock_->advance(plat::millis(250));
  ASSERT_TRUE(add(1, payload));
  EXPECT_EQ(fs::file_size(daily), 5u * 1371u);
  EXPECT_EQ(readFile(dir_ / "RURIRI2S_ALL_20170101.log"), "2017/01/01 09:00:00.000|2017/01/01 09:00:00.250\r\n");
  report_->SaveData();
  EXPECT_EQ(fs::file_size(daily), 6u * 1371u);
}

TEST_F(TwoSecondReportTest, ALineLongerThanTheBufferIsWrittenWholeAfterTheBufferedOnes) {
  at(2017, 1, 1, 9, 0, 0, 0);
  start(5);
  ASSERT_TRUE(add(2, "abc"));
  // 7000 bytes give 9336 Base64 characters: a line of 9371 bytes.
  const std::string payload(7000, '\0');
  ASSERT_TRUE(add(1, payload));
  ASSERT_TRUE(add(2, "abc"));
  report_->SaveData();
  const std::string text = readFile(dir_ / "RURIRI2S_1_20170101.log");
  const std::string small = "5,2,2017/01/01 09:00:00.000,4,YWJj\r\n";
  const std::string big = "5,1,2017/01/01 09:00:00.000,9336," + std::string(9334, 'A') + "==\r\n";
  EXPECT_EQ(text, small + big + small);
}

TEST_F(TwoSecondReportTest, AnExhaustedBudgetStartsTheDailyFileOver) {
  at(2017, 1, 1, 9, 0, 0, 0);
  // Today's earlier file leaves a budget of 40 bytes.
  sparseFile(dir_ / "RURIRI2S_1_20170101.log", TwoSecondReport::kDailyBudgetBytes - 40);
  start(5);
  const fs::path daily = dir_ / "RURIRI2S_2_20170101.log";
  EXPECT_EQ(report_->GetLogFilePath(), daily.string());
  // 36 bytes fit (36 < 40).
  ASSERT_TRUE(add(2, "abc"));
  EXPECT_EQ(report_->GetRemainBudget(), 4);
  report_->SaveData();
  const std::string first = "5,2,2017/01/01 09:00:00.000,4,YWJj\r\n";
  EXPECT_EQ(readFile(daily), first);
  // The next line does not: the file starts over with what is buffered
  // (nothing) and the budget is whole again.
  report_->SetUin(5);
  ASSERT_TRUE(add(3, "abc"));
  EXPECT_EQ(report_->GetRemainBudget(), 10485760 - 36);
  EXPECT_EQ(readFile(daily), "");
  report_->SaveData();
  EXPECT_EQ(readFile(daily), "5,3,2017/01/01 09:00:00.000,4,YWJj\r\n");
}

TEST_F(TwoSecondReportTest, ADailyFileThatCannotBeOpenedKeepsTheLinesBuffered) {
  at(2017, 1, 1, 9, 0, 0, 0);
  start(5);
  // The daily file's name taken by a directory: it cannot be opened.
  fs::create_directories(dir_ / "RURIRI2S_1_20170101.log");
  const std::string payload(1000, 'p');
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(add(1, payload));
  EXPECT_FALSE(add(1, payload));
  fs::remove(dir_ / "RURIRI2S_1_20170101.log");
  ASSERT_TRUE(add(1, payload));
  report_->SaveData();
  EXPECT_EQ(fs::file_size(dir_ / "RURIRI2S_1_20170101.log"), 6u * 1371u);
}

}  // namespace twosecondreport_test
