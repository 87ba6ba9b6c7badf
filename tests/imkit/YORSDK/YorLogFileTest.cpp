// The access layer's log lines: what reaches the listener and the hour
// files, the framework's lines through the hook, and the clean-up of old
// files, on a manual clock.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/YORSDK/YorLogger.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"

namespace {

// Unix time of a local time of day on 2026-12-16.
int64_t LogFileLocalTime(int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = 2026 - 1900;
  // struct tm counts months from 0, so 11 is December, and years from 1900.
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime work out whether daylight saving applies, so the hour comes out as asked in the
  // machine's own time zone.
  t.tm_isdst = -1;
  return int64_t(mktime(&t));
}

std::string LogFileRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that doesn't exist reads as empty text, so a search for a line in it finds nothing.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the proxy one second before a full hour, with both log types pointed at hour files in the
// test's caches folder.
class YorLogFileTest : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    // Set before the base set-up, so that the start-up's own lines also fall in the hour from
    // 13:00.
    clock_->setWallTime(plat::WallTime(std::chrono::seconds(LogFileLocalTime(13, 59, 59))));
    yortest::ProxyTest::SetUp();
    // Configured after the base set-up, so that these paths and the period of 3600 seconds are the
    // ones in force when a test logs.
    YorLogger::sharedInstance().configure(YorLogger::kSdk, Caches() + "/sdk.log", 3600);
    YorLogger::sharedInstance().configure(YorLogger::kApp, Caches() + "/app.log", 3600);
  }
  static std::string Caches() { return plat::AppPaths::caches(); }
  static std::string HourFile(int hour) {
    // HourFile(13) ends in "sdk.log.26-12-16_13:00:00".
    return Caches() + "/sdk.log." + YorLogger::stamp(LogFileLocalTime(hour, 0, 0));
  }
  std::string FileText(int hour) {
    // File lines are written through a queue. Without this wait the file could be read before the
    // last line is in it.
    YorSDKProxy::waitForLogQueue();
    return LogFileRead(HourFile(hour));
  }
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope_{clock_};
};

TEST(YorLoggerLine, FormatsTimeLevelTagAndText) {
  const int64_t t = LogFileLocalTime(13, 5, 9);
  EXPECT_EQ(YorLogger::buildLine(3, "yor", "bind ok", t), "[26-12-16_13:05:09][ERROR][yor]bind ok\n");
  // With an empty tag the brackets go too, rather than leaving "[]" in the line.
  EXPECT_EQ(YorLogger::buildLine(6, "", "no tag", t), "[26-12-16_13:05:09][INFO]no tag\n");
  // Levels run from 1 to 9; the 0 and the 10 check both sides of that range.
  const std::pair<int32_t, const char*> names[] = {
      {1, "FATAL"}, {2, "EVENT"}, {3, "ERROR"}, {4, "WARN"},   {5, "NOTICE"}, {6, "INFO"},
      {7, "DEBUG"}, {8, "TRACE"}, {9, "METHOD"}, {0, "UNKNOWN"}, {10, "UNKNOWN"}};
  for (const auto& [level, name] : names) EXPECT_STREQ(YorLogger::levelName(level), name) << level;
}

TEST(YorLoggerLine, FilePeriodAndEmptyText) {
  // This test has no fixture, so it brings its own home folder. The logger is shared by the whole
  // process and keeps this configuration until another test sets its own.
  plat::ScopedTestHome home;
  YorLogger& logger = YorLogger::sharedInstance();
  logger.configure(YorLogger::kApp, plat::AppPaths::caches() + "/app.log", 0);
  EXPECT_EQ(logger.period(YorLogger::kApp), 3600) << "a period of 0 is the hour";
  const int64_t t = LogFileLocalTime(9, 30, 0);
  // 9:30 falls in the period that starts at 9:00, and the file is named by that start.
  EXPECT_EQ(logger.fileFor(YorLogger::kApp, t),
            plat::AppPaths::caches() + "/app.log." + YorLogger::stamp(LogFileLocalTime(9, 0, 0)));
  // "app.log." has 8 characters and the stamp 17, which makes 25.
  EXPECT_EQ(std::filesystem::path(logger.fileFor(YorLogger::kApp, t)).filename().string().size(),
            25u);
  EXPECT_FALSE(logger.write(YorLogger::kApp, t, "")) << "an empty text writes nothing";
  // The refused write must not leave an empty file behind either.
  EXPECT_FALSE(std::filesystem::exists(logger.fileFor(YorLogger::kApp, t)));
  EXPECT_TRUE(logger.write(YorLogger::kApp, t, "x\n"));
  EXPECT_EQ(std::filesystem::status(logger.fileFor(YorLogger::kApp, t)).type(),
            std::filesystem::file_type::regular);
}

TEST_F(YorLogFileTest, TypesReachListenerAndFileByType) {
  proxy().log(yor::kLogError, "yor", "an error");
  proxy().log(yor::kLogWarning, "yor", "a warning");
  proxy().log(yor::kLogInfo, "yor", "some news");
  proxy().log(yor::kLogDebug, "yor", "a detail");
  // applog() lines reach the listener like the others, but are not found in the SDK's file.
  proxy().applog(yor::kLogError, "app", "listener only");
  for (const char* line : {"an error", "a warning", "some news", "a detail", "listener only"}) {
    EXPECT_TRUE(logs->Has(line)) << line;
  }
  // The listener's lines are checked without waiting; only the file needs the queue to run empty.
  const std::string text = FileText(13);
  EXPECT_NE(text.find("[26-12-16_13:59:59][ERROR][yor]an error\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[WARN][yor]a warning\n"), std::string::npos);
  EXPECT_NE(text.find("[INFO][yor]some news\n"), std::string::npos);
  EXPECT_EQ(text.find("a detail"), std::string::npos) << "debug lines stay off the file";
  EXPECT_EQ(text.find("listener only"), std::string::npos);
}

TEST_F(YorLogFileTest, ClosedLocalLogKeepsEveryLineOffTheFile) {
  proxy().closeLocalLog();
  proxy().log(yor::kLogError, "yor", "closed error");
  proxy().log(yor::kLogInfo, "yor", "closed info");
  // Closing the local log affects only the file: the listener still hears the line.
  EXPECT_TRUE(logs->Has("closed error"));
  EXPECT_EQ(FileText(13).find("closed"), std::string::npos);
}

TEST_F(YorLogFileTest, FrameworkLinesByTagAndLevel) {
  // The hook passes on the finished text, with tag and message joined by "|". Level 2 under @PK
  // ends up as an ERROR line with the tag "drx".
  DRX_LOG(2, "@PK", "packet %d lost", 7);
  DRX_LOG(1, "@NN", "notice");
  // Same level as the @NN line above, yet it stays off the file: the tag decides that, not only
  // the level.
  DRX_LOG(1, "@XX", "general");
  // Level 7 is dropped before the listener, although the same tag at level 2 reaches the file.
  DRX_LOG(7, "@PK", "above the threshold");
  EXPECT_TRUE(logs->Has("@XX|general")) << "other tags reach the listener";
  EXPECT_FALSE(logs->Has("@PK|above the threshold"));
  const std::string text = FileText(13);
  EXPECT_NE(text.find("[ERROR][drx]@PK|packet 7 lost\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[INFO][drx]@NN|notice\n"), std::string::npos) << "level 1 is type 3";
  EXPECT_EQ(text.find("general"), std::string::npos);
}

TEST_F(YorLogFileTest, LinesEitherSideOfTheHourGoToTwoFiles) {
  proxy().log(yor::kLogInfo, "yor", "before the hour");
  // Moves the clock from 13:59:59 to 14:00:00. The first line may still be queued, so its stamp
  // and its file have to come from the time it was logged.
  clock_->advanceSeconds(1);
  proxy().log(yor::kLogInfo, "yor", "on the hour");
  const std::string thirteen = FileText(13);
  const std::string fourteen = FileText(14);
  EXPECT_NE(thirteen.find("[26-12-16_13:59:59][INFO][yor]before the hour"), std::string::npos);
  EXPECT_EQ(thirteen.find("on the hour"), std::string::npos);
  EXPECT_NE(fourteen.find("[26-12-16_14:00:00][INFO][yor]on the hour"), std::string::npos);
  EXPECT_EQ(fourteen.find("before the hour"), std::string::npos);
  // The files are named by the local start of their hour.
  EXPECT_TRUE(std::filesystem::exists(Caches() + "/sdk.log.26-12-16_13:00:00"));
  EXPECT_TRUE(std::filesystem::exists(Caches() + "/sdk.log.26-12-16_14:00:00"));
}

TEST_F(YorLogFileTest, ClearLogDeletesFilesOlderThanSevenDays) {
  const int64_t now = int64_t(plat::Clock::current().unixSeconds());
  // Seven days are 604800 seconds. From 13:59:59 on the 16th that leads to 13:59:59 on the 9th,
  // and the start of that hour, 13:00:00, is the cutoff. The file of 12:00:00 goes, while those of
  // 13:00:00 and 14:00:00 stay.
  const int64_t cutoff = YorLogger::periodStart(now - 604800, 3600);
  const std::string old = YorLogger::stamp(cutoff - 3600);
  const std::string edge = YorLogger::stamp(cutoff);
  const std::string young = YorLogger::stamp(cutoff + 3600);
  const std::vector<std::string> gone = {"sdk.log." + old, "app.log." + old};
  // The edge file shows that the cutoff itself is kept. The last three survive by name: no
  // readable stamp, a different prefix before an old stamp, and no log name at all.
  const std::vector<std::string> kept = {"sdk.log." + edge, "app.log." + young, "sdk.log.x",
                                         "sdk.txt." + old, "log_temp.zip"};
  for (const auto& name : gone) std::ofstream(Caches() + "/" + name) << "old";
  for (const auto& name : kept) std::ofstream(Caches() + "/" + name) << "kept";
  proxy().clearLog();
  for (const auto& name : gone) EXPECT_FALSE(std::filesystem::exists(Caches() + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(Caches() + "/" + name)) << name;
  EXPECT_TRUE(logs->Has("clean log finished"));
}

TEST_F(YorLogFileTest, ClearLogBeforeSevenDaysAfterTheEpochDeletesNothing) {
  // One second short of seven days, so now - 604800 would be -1. clearLog then stops early,
  // without deleting and without its closing line.
  clock_->setWallTime(plat::WallTime(std::chrono::seconds(604799)));
  const std::string name = "sdk.log." + YorLogger::stamp(0);
  std::ofstream(Caches() + "/" + name) << "at the epoch";
  {
    // The listener's lines can be added from other threads, so they are cleared under its lock.
    std::lock_guard<std::mutex> lock(logs->m);
    logs->lines.clear();  // start-up cleaned already
  }
  proxy().clearLog();
  EXPECT_TRUE(std::filesystem::exists(Caches() + "/" + name));
  EXPECT_FALSE(logs->Has("clean log finished"));
}

}  // namespace
