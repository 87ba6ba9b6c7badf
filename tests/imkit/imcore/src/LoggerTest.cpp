/*
 * Checks how log lines are filtered, laid out and delivered to a file, the console or a callback,
 * and how old log files are removed. A fixed clock makes the dated file name predictable. After
 * LOGGER_INIT alone a test can read the file right after logging; InitOpenIM brings in a queue,
 * and from then on a test must flush the sink or count callback lines before it looks at results.
 * The callback level is set before LOGGER_INIT in the tests that use a callback.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "TestEnv.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore::testing {
namespace {

namespace fs = std::filesystem;

// A wall time at the given local date and time.
plat::WallTime LocalWall(int year, int month, int day, int hour, int minute, int second) {
  // Built from local time because file names and line stamps are local too, which keeps the
  // expected texts the same in any time zone. The structure counts years from 1900 and months from
  // 0, so March 2026 becomes 126 and 2.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

class LoggerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Each test gets its own directory. The name of a parameterized test contains a slash, as in
    // "Name/0", so the path can be several levels deep and needs create_directories.
    dir_ = fs::path(::testing::TempDir()) /
           ("imcore-log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run would otherwise mix with the lines the test searches for.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    prefix_ = (dir_ / "core").string();
    clock_->setWallTime(LocalWall(2026, 3, 14, 9, 26, 53));
  }
  // Valid only for lines logged on the day set in SetUp; a test that moves the clock past midnight
  // must name its files itself.
  std::string TodayFile() { return ReadFile(prefix_ + "_20260314.log"); }

  fs::path dir_;
  std::string prefix_;
};

// Call sites count from 1 for errors to 4 for debug, and other values such as 0 and 5 are treated
// as debug. An error is shown as EVENT, not ERROR, which the searches further down rely on. Core
// levels have names from 1 to 9.
TEST(LogLevels, CallSiteLevelsMapToCoreNames) {
  const struct {
    int callSite;
    const char* name;
  } cases[] = {{1, "EVENT"}, {2, "WARN"}, {3, "INFO"}, {4, "DEBUG"}, {5, "DEBUG"}, {0, "DEBUG"}};
  for (const auto& c : cases) EXPECT_STREQ(CoreLevelName(CoreLevelOf(c.callSite)), c.name);
  EXPECT_STREQ(CoreLevelName(0), "UNKNOWN");
  EXPECT_STREQ(CoreLevelName(10), "UNKNOWN");
  EXPECT_STREQ(CoreLevelName(1), "FATAL");
  EXPECT_STREQ(CoreLevelName(9), "METHOD");
}

// A level name leads to three numbers: the core level and the gates for file and callback. A gate
// lets through call-site levels up to its own value, so "INFO" with gate 3 passes errors, warnings
// and infos. Gate 0 passes nothing, and that is what METHOD, TRACE, NOTICE, EVENT and FATAL give,
// although they are known names. Names are case-sensitive.
TEST(LogLevels, LevelNamesOpenTheGates) {
  const struct {
    const char* name;
    int32_t core;
    int32_t file;
    int32_t callback;
  } cases[] = {
      {"METHOD", 9, 0, 0}, {"TRACE", 8, 0, 0}, {"DEBUG", 7, 4, 4}, {"INFO", 6, 3, 3},
      {"NOTICE", 5, 0, 0}, {"WARN", 4, 2, 2},  {"ERROR", 3, 1, 1}, {"EVENT", 2, 0, 0},
      {"FATAL", 1, 0, 0},  {"debug", 0, 0, 0}, {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoreLevelFromName(c.name), c.core) << c.name;
    EXPECT_EQ(FileLevelOfCoreLevel(c.core), c.file) << c.name;
    EXPECT_EQ(CallbackLevelFromName(c.name), c.callback) << c.name;
  }
}

// A null text drops its whole bracket, while an empty one leaves an empty pair. The file bracket
// needs both a file and a line other than 0, and shows the file name without its directories.
TEST(LogLine, LayoutLeavesOutWhatIsNotGiven) {
  const plat::WallTime when = LocalWall(2026, 3, 14, 9, 26, 53);
  const struct {
    const char* file;
    int line;
    const char* function;
    const char* tag;
    const char* expected;
  } cases[] = {
      {"/src/imcore/IMCoreCtx.cpp", 111, "InitOpenIM", "IMCore",
       "[26-03-14 09:26:53][INFO][IMCoreCtx.cpp:111][InitOpenIM][IMCore]hello\n"},
      {"plain.cpp", 0, "F", "T", "[26-03-14 09:26:53][INFO][F][T]hello\n"},
      {nullptr, 5, nullptr, nullptr, "[26-03-14 09:26:53][INFO]hello\n"},
      {"", 5, "", "", "[26-03-14 09:26:53][INFO][:5][][]hello\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildLogLine(when, 6, c.file, c.line, c.function, c.tag, "hello"), c.expected);
}

TEST_F(LoggerTest, NothingIsWrittenBeforeLoggerInit) {
  IMCORE_LOGE("before init");
  EXPECT_FALSE(fs::exists(prefix_ + "_20260314.log"));
  // With an empty prefix the name would shrink to the date part and the file would land in the
  // working directory, so that place is checked as well.
  EXPECT_FALSE(fs::exists(fs::path("_20260314.log")));
}

TEST_F(LoggerTest, AnEmptyPathPrefixWritesNoFile) {
  // The level INFO would let an error through, so it is the empty prefix alone that keeps the file
  // from being written.
  ctx().LOGGER_INIT("", "INFO", false, nullptr);
  IMCORE_LOGE("no file configured");
  EXPECT_FALSE(fs::exists(fs::path("_20260314.log")));
}

struct LengthCase {
  size_t length;
  bool kept;
};

class LoggerLength : public LoggerTest, public ::testing::WithParamInterface<LengthCase> {};

// Up to 13311 characters arrive whole. From 13312 on the message is replaced by a fixed text, not
// cut short, which the search for a run of 2000 letters confirms. The lengths 1023 and 1024 show
// that nothing changes around that size.
TEST_P(LoggerLength, LongMessagesAreKeptUpTo13311Characters) {
  ctx().LOGGER_INIT(prefix_, "DEBUG", false, nullptr);
  const std::string message(GetParam().length, 'm');
  // Passed as an argument, so the limit applies to the formatted result and not to the format
  // string.
  IMCORE_LOGW("%s", message.c_str());
  const std::string file = TodayFile();
  if (GetParam().kept) {
    EXPECT_NE(file.find("[IMCore]" + message + "\n"), std::string::npos);
  } else {
    EXPECT_NE(file.find("[IMCore](string_format error)\n"), std::string::npos);
    EXPECT_EQ(file.find(std::string(2000, 'm')), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LoggerLength,
                         ::testing::Values(LengthCase{1023, true}, LengthCase{1024, true},
                                           LengthCase{13311, true}, LengthCase{13312, false},
                                           LengthCase{20000, false}));

TEST_F(LoggerTest, TheFileLevelFollowsTheLevelName) {
  const struct {
    const char* level;
    bool error, warning, info, debug;
  } cases[] = {
      {"WARN", true, true, false, false},  {"ERROR", true, false, false, false},
      {"INFO", true, true, true, false},   {"DEBUG", true, true, true, true},
      {"TRACE", false, false, false, false}, {"NOTICE", false, false, false, false},
  };
  for (const auto& c : cases) {
    // A prefix per level gives each case a file of its own, so lines from an earlier case cannot
    // satisfy the search. A repeated LOGGER_INIT replaces both prefix and level.
    const std::string prefix = prefix_ + "-" + c.level;
    ctx().LOGGER_INIT(prefix, c.level, false, nullptr);
    IMCORE_LOGE("line-error");
    IMCORE_LOGW("line-warning");
    IMCORE_LOGI("line-info");
    IMCORE_LOGD("line-debug");
    const std::string file = ReadFile(prefix + "_20260314.log");
    EXPECT_EQ(file.find("[EVENT]") != std::string::npos && file.find("line-error") != std::string::npos, c.error) << c.level;
    EXPECT_EQ(file.find("[WARN]") != std::string::npos && file.find("line-warning") != std::string::npos, c.warning) << c.level;
    EXPECT_EQ(file.find("line-info") != std::string::npos, c.info) << c.level;
    EXPECT_EQ(file.find("line-debug") != std::string::npos, c.debug) << c.level;
  }
}

TEST_F(LoggerTest, EachLocalDayHasItsOwnFile) {
  ctx().LOGGER_INIT(prefix_, "INFO", false, nullptr);
  clock_->setWallTime(LocalWall(2026, 3, 14, 23, 59, 59));
  IMCORE_LOGI("late evening");
  // Two seconds after 23:59:59 is 00:00:01 on the next day. The file is chosen for each line as it
  // is written, without another LOGGER_INIT.
  clock_->advanceSeconds(2);
  IMCORE_LOGI("early morning");
  const std::string first = ReadFile(prefix_ + "_20260314.log");
  const std::string second = ReadFile(prefix_ + "_20260315.log");
  EXPECT_NE(first.find("[26-03-14 23:59:59][INFO]"), std::string::npos);
  EXPECT_NE(first.find("late evening"), std::string::npos);
  EXPECT_EQ(first.find("early morning"), std::string::npos);
  EXPECT_NE(second.find("[26-03-15 00:00:01][INFO]"), std::string::npos);
  EXPECT_NE(second.find("early morning"), std::string::npos);
}

TEST_F(LoggerTest, ConsolePrintIsASwitch) {
  for (bool print : {false, true}) {
    ctx().LOGGER_INIT(prefix_, "INFO", print, nullptr);
    ::testing::internal::CaptureStdout();
    IMCORE_LOGI("printed-%d", print ? 1 : 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("printed-") != std::string::npos, print);
    // The file gets the line whether or not printing is on. Both rounds write to the same file, so
    // the digit tells their lines apart.
    EXPECT_NE(TodayFile().find(print ? "printed-1" : "printed-0"), std::string::npos);
  }
}

TEST_F(LoggerTest, QueuedLinesReachTheCallbackAndTheFileInOrder) {
  // The two gates work apart: the callback takes infos and above, the file only warnings and
  // above, so one info line must show up in the first and not in the second.
  ctx().LOGGER_SETLOGCBLEVEL("INFO");
  ctx().LOGGER_INIT(prefix_, "WARN", false, new SinkCallback(sink_));
  ctx().InitOpenIM("", dir_.string(), &env_);
  IMCORE_LOGI("to the callback only");
  IMCORE_LOGW("to both");
  IMCORE_LOGD("to neither");
  // Repeated after the queue is released with the same null arguments, to show that the two paths
  // lay out the line differently.
  ctx().LOGGER_LOG(kLogWarning, nullptr, 0, nullptr, nullptr, "no function");
  ASSERT_TRUE(sink_->Flush());
  const auto lines = sink_->Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(sink_->CountContaining("to the callback only"), 1u);
  // These two are "to both" and "no function".
  EXPECT_EQ(sink_->CountContaining("[WARN]"), 2u);
  EXPECT_EQ(sink_->CountContaining("to neither"), 0u);
  // On the queued path a missing function shows as an empty pair.
  EXPECT_EQ(sink_->CountContaining("[WARN][][]no function\n"), 1u);
  const std::string file = TodayFile();
  EXPECT_EQ(file.find("to the callback only"), std::string::npos);
  EXPECT_NE(file.find("to both"), std::string::npos);
  EXPECT_NE(file.find("[WARN][][]no function\n"), std::string::npos);
  EXPECT_NE(file.find("[IMCoreCtx.cpp:"), std::string::npos);  // the init line

  // After the queue is gone lines are written on the caller's thread,
  // without the callback and without empty pairs.
  ctx().ReleaseLogQueue();
  ctx().LOGGER_LOG(kLogWarning, nullptr, 0, nullptr, nullptr, "synchronous");
  EXPECT_NE(TodayFile().find("[WARN]synchronous\n"), std::string::npos);
  EXPECT_EQ(sink_->CountContaining("synchronous"), 0u);
}

TEST_F(LoggerTest, TheLogQueueDropsLinesBeyondItsLimit) {
  // A callback that blocks the LOG queue's worker on its first line.
  struct Blocking final : ILogMsgCallback {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false;
    int lines = 0;
    void OnLogMsg(const std::string&, int, const std::string&) override {
      // The wait gives up the mutex while it blocks, so the test can read the counters meanwhile.
      // Once release is true later lines pass straight through, and the time limit keeps the
      // worker from hanging if the test stops early.
      std::unique_lock<std::mutex> lock(mutex);
      ++lines;
      entered = true;
      cv.notify_all();
      cv.wait_for(lock, kWaitLimit, [this] { return release; });
    }
  };
  auto* blocking = new Blocking;
  ctx().LOGGER_SETLOGCBLEVEL("DEBUG");
  ctx().LOGGER_INIT(prefix_, "WARN", false, blocking);
  ctx().InitOpenIM("", dir_.string(), &env_);
  IMCORE_LOGW("blocker");  // holds up the worker inside the callback
  {
    // The burst must not start before the worker is stuck in the callback; otherwise it would
    // empty the queue meanwhile and the number of dropped lines would vary.
    std::unique_lock<std::mutex> lock(blocking->mutex);
    ASSERT_TRUE(blocking->cv.wait_for(lock, kWaitLimit, [&] { return blocking->entered; }));
  }
  // The numbers show which lines survive: the earliest are kept and the newest 99 are lost, not
  // the other way round.
  for (int i = 1; i <= 3100; ++i) IMCORE_LOGW("queued %d.", i);
  {
    std::lock_guard<std::mutex> lock(blocking->mutex);
    blocking->release = true;
  }
  blocking->cv.notify_all();
  auto waitLines = [&](int n) {
    // The callback notifies on every line, so this wakes each time and checks the count again.
    std::unique_lock<std::mutex> lock(blocking->mutex);
    return blocking->cv.wait_for(lock, kWaitLimit, [&] { return blocking->lines >= n; });
  };
  // The init line, then 3001 of the 3100 lines: the 3002nd and later were
  // dropped while the worker was held up.
  ASSERT_TRUE(waitLines(1 + 3001));
  // Logged only after the backlog has drained, because a line sent earlier could still meet a full
  // queue. It shows that the queue accepts lines again.
  IMCORE_LOGW("after the burst");
  IMCORE_LOGW("final");  // its callback call comes after the file write above
  ASSERT_TRUE(waitLines(1 + 3001 + 2));
  const std::string file = TodayFile();
  size_t queued = 0;
  for (size_t at = file.find("queued "); at != std::string::npos; at = file.find("queued ", at + 1))
    ++queued;
  EXPECT_EQ(queued, 3001u);
  EXPECT_NE(file.find("queued 3001.\n"), std::string::npos);
  EXPECT_EQ(file.find("queued 3002.\n"), std::string::npos);
  EXPECT_NE(file.find("after the burst"), std::string::npos);
  std::lock_guard<std::mutex> lock(blocking->mutex);
  // An exact count, so a dropped line that still reached the callback would be noticed.
  EXPECT_EQ(blocking->lines, 1 + 3001 + 2);
}

TEST_F(LoggerTest, ClearLogRemovesAtMostTheCountOfOldMatchingFiles) {
  ctx().LOGGER_SETLOGCBLEVEL("DEBUG");
  ctx().LOGGER_INIT(prefix_, "ERROR", false, new SinkCallback(sink_));
  ctx().InitOpenIM("", dir_.string(), &env_);
  // A separate directory, because the live log file in dir_ also starts with "core" and is not
  // meant to take part.
  const fs::path logs = dir_ / "logs";
  fs::create_directories(logs);
  const time_t now = 2000000000;
  // Ten days old against an age limit of seven, so these files lie three days beyond the deadline.
  const time_t old = now - 10 * 86400;
  auto makeFile = [&](const std::string& name, time_t modified, time_t accessed) {
    const fs::path path = logs / name;
    // The temporary stream is closed at the end of this statement. That has to happen before the
    // times are set, since a later write would renew the modification time.
    std::ofstream(path) << "x";
    // utimensat expects the access time first and the modification time second, the reverse of the
    // lambda's parameters.
    const struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  for (int i = 0; i < 25; ++i) makeFile("core_old_" + std::to_string(i) + ".log", old, old);
  // One recent time is enough to keep a file: this one was read a minute ago, the next one written
  // a minute ago, and each is old by its other time.
  makeFile("core_recently_read.log", old, now - 60);
  makeFile("core_recently_written.log", now - 60, old);
  makeFile("other_old.log", old, old);
  fs::create_directories(logs / "core_directory");

  ctx().ClearLog(logs.string(), static_cast<uint64_t>(now), "core", 7 * 86400, 20);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ClearLog begin! this:"), 1u);
  EXPECT_EQ(sink_->CountContaining("ClearLog end!"), 1u);
  // One such line is logged per removed file, and the next check finds the name of an old core
  // file in all 20.
  EXPECT_EQ(sink_->CountContaining("[DEBUG][Logger.cpp:"), 20u);  // "ClearLog: <path>"
  EXPECT_EQ(sink_->CountContaining("ClearLog: " + logs.string() + "/core_old_"), 20u);

  int oldLeft = 0;
  for (int i = 0; i < 25; ++i) oldLeft += fs::exists(logs / ("core_old_" + std::to_string(i) + ".log"));
  // 25 candidates less the limit of 20. Only the number is checked, so the test does not depend on
  // the order in which the directory is listed.
  EXPECT_EQ(oldLeft, 5);
  EXPECT_TRUE(fs::exists(logs / "core_recently_read.log"));
  EXPECT_TRUE(fs::exists(logs / "core_recently_written.log"));
  EXPECT_TRUE(fs::exists(logs / "other_old.log"));
  EXPECT_TRUE(fs::exists(logs / "core_directory"));
}

TEST_F(LoggerTest, ClearLogRefusesAnAgeBeyondNowAndAMissingDirectory) {
  ctx().LOGGER_SETLOGCBLEVEL("DEBUG");
  ctx().LOGGER_INIT(prefix_, "ERROR", false, new SinkCallback(sink_));
  ctx().InitOpenIM("", dir_.string(), &env_);
  // 100 - 200 gives a deadline of -100, which is refused and reported as a signed number.
  ctx().ClearLog(dir_.string(), 100, "core", 200, 20);
  // Here the deadline is 990 and passes, so the call gets as far as scanning the directory; -2 is
  // libuv's code for a missing path on POSIX systems.
  ctx().ClearLog((dir_ / "missing").string(), 1000, "core", 10, 20);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("invalid param|now: 100|time_before: 200|deadline: -100"), 1u);
  EXPECT_EQ(sink_->CountContaining("uv_fs_scandir failed: -2"), 1u);
}

}  // namespace
}  // namespace imcore::testing
