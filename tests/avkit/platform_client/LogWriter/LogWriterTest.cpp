/*
 * Checks the log writer's line layout, level filter, day files, clean-up, size limit and return
 * values. The fixture pins the clock to 10 March 2026 and the time zone to offset zero, so time
 * stamps and file names can be written out in full. A test usually opens the log with SetLogParam,
 * prints, and then compares what the callback captured with what the day's file holds. The writer
 * is one object for the whole process, so SetUp and TearDown both reset it, and captured lines are
 * shared behind a mutex.
 */
#include "avkit/platform_client/LogWriter/LogWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/AppPaths.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"

namespace logwriter_test {

// Keeps its own copy of the text, because the callback is handed a bare pointer.
struct Captured {
  std::string line;
  int level;
};

std::mutex& capturedMutex() {
  static std::mutex m;
  return m;
}
std::vector<Captured>& captured() {
  static std::vector<Captured> lines;
  return lines;
}
// Differs from 0, the answer for a dropped line, so a Print that returns it must have passed on
// the callback's result.
constexpr int kCallbackAnswer = 4711;
int captureLine(const char* line, int level) {
  std::lock_guard<std::mutex> lock(capturedMutex());
  captured().push_back({line, level});
  return kCallbackAnswer;
}

// Takes the month as 1 to 12, while struct tm counts months from 0 and years from 1900: March 2026
// becomes 2 and 126. timegm reads the fields as UTC whatever the zone of the machine, and the
// milliseconds are added afterwards because struct tm has no place for them.
plat::WallTime utcTime(int year, int month, int day, int hour, int minute, int second,
                       int millis = 0) {
  struct tm fields {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  time_t t = timegm(&fields);
  return plat::WallTime(std::chrono::seconds(t)) + std::chrono::milliseconds(millis);
}

// Binary mode keeps line feeds as they are, which the byte comparisons need. A file that cannot be
// opened reads as an empty string, so a test that cares about absence uses exists instead.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Month and day are padded with zeros: 9 March 2026 gives RURIRI_20260309.log.
std::string dayFile(int year, int month, int day) {
  char name[64];
  snprintf(name, sizeof name, "RURIRI_%04d%02d%02d.log", year, month, day);
  return name;
}

// Cuts first and fills afterwards, so the result has exactly the given width: "AVGSDK" at width 7
// gains one space, "CAVGRoomLogic" becomes "CAVGRoo".
std::string pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The label takes 7 of the 12 columns, which leaves 5 digits: an id of 123456 shows as
// "Thread:12345". It must be called on the thread that prints, since it asks for the id of the
// current one.
std::string threadField() {
  return pad("Thread:" + std::to_string(static_cast<unsigned>(xpthread_selfid() & 0xFFFFFFFFu)),
             12);
}

const std::string kBanner = "\n" + std::string(144, '*') + "\n";
const std::string kHeader =
    "Time                    | L | Thread       | Module  | Source File:Line:Function                                          | Content\n";

// Holds what the log tests share: a home directory for the test, a clock moved by hand, the writer
// and a log folder. TearDown undoes the process-wide settings in an order that lets the writer
// close down under the test's own clock and home.
class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::fixed(0));
    clock_ = std::make_shared<plat::ManualClock>(utcTime(2026, 3, 10, 12, 34, 56, 789));
    scopedClock_ = std::make_unique<plat::ScopedClock>(clock_);
    LogWriter::resetForTesting();
    writer_ = LogWriter::GetInstance();
    // The trailing slash matters, because the tests append file names to logDir_ directly. The
    // folder has to exist before SetLogParam, which does not create a missing one.
    logDir_ = home_.path() + "/logs/";
    mkdir(logDir_.c_str(), 0700);
    std::lock_guard<std::mutex> lock(capturedMutex());
    captured().clear();
  }
  void TearDown() override {
    // Detaches the file and the callback before the clock and the home go away.
    writer_->SetLogParam(false, false, "", nullptr);
    LogWriter::resetForTesting();
    scopedClock_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
  }
  // Returns a copy made under the lock, so a test can look through it without holding the mutex.
  std::vector<Captured> lines() {
    std::lock_guard<std::mutex> lock(capturedMutex());
    return captured();
  }

  // Declared first and therefore destroyed last, after the clock objects.
  plat::ScopedTestHome home_;
  // Kept next to the ScopedClock so that a test can still move the time after the clock is
  // installed.
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scopedClock_;
  LogWriter* writer_ = nullptr;
  std::string logDir_;
};

// Columns start at 0 for the time (23 wide), 26 for the level, 30 for the thread, 45 for the
// module, 55 for the source and 121 for the last separator, so the message begins at 124. The
// other tests cut lines at these offsets.
TEST_F(LogWriterTest, WritesTheLineLayoutByteForByte) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  int answer = LogWriter::Print(writer_, 4, "AVGSDK", "platform_client/AVGSDK/Common/AVGEnvParam",
                                42, "AVGAPI_SetSDKEnv", "value %d and %s", 7, "text");
  EXPECT_EQ(answer, kCallbackAnswer);
  std::string expected = "2026/03/10 12:34:56.789 | E | " + threadField() + " | AVGSDK  | " +
                         pad("AVGEnvParam:42:AVGAPI_SetSDKEnv", 66) + " | value 7 and text";
  auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].line, expected);
  EXPECT_EQ(got[0].level, 4);
  std::string file = readFile(logDir_ + dayFile(2026, 3, 10));
  // Guards the subtraction below, which would wrap around for a file shorter than the line. The
  // tail is compared because the opening text comes first in the file.
  ASSERT_GE(file.size(), expected.size() + 1);
  EXPECT_EQ(file.substr(file.size() - expected.size() - 1), expected + "\n");
}

struct FieldCase {
  const char* name;
  // A line passes when its level is not above the threshold: level 5 is dropped at 4 and shown at
  // 5.
  int threshold;
  int level;
  const char* module;
  const char* file;
  const char* function;
  // Empty: the line is dropped.
  std::string letter;
  // The module field is given at its full width of 7, trailing spaces included, while the source
  // field is given bare and padded by the test.
  std::string moduleField;
  std::string sourceField;
};

class LogWriterFieldTest : public LogWriterTest,
                           public ::testing::WithParamInterface<FieldCase> {};

// FieldCase stores the pointer from c_str(), so this string has to live as long as the cases do.
// Its last part has 39 characters; with ":7:" that makes 42 and leaves 24 of the 66 source columns
// for the function. The 28 characters of "CAVGRoomLogic::ChangeAVState" do not fit, so the scope
// goes. The plain function name keeps its last 29 characters, of which the column then shows the
// first 24.
const std::string kLongFile =
    "platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicWithAVeryLongSourceFileName";

TEST_P(LogWriterFieldTest, FormatsOrDropsTheLine) {
  const FieldCase& c = GetParam();
  writer_->SetLogLevel(c.threshold);
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  int answer = LogWriter::Print(writer_, c.level, c.module, c.file, 7, c.function, "m");
  auto got = lines();
  if (c.letter.empty()) {
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(got.empty());
    std::string file = readFile(logDir_ + dayFile(2026, 3, 10));
    // The file holds the opening text even when the line is dropped, so the test looks for the
    // message with its separator. The header's "Module" does not match, as its M is a capital.
    EXPECT_EQ(file.find(" | m"), std::string::npos);
    return;
  }
  ASSERT_EQ(got.size(), 1u);
  const std::string& line = got[0].line;
  // 124 is the length with an empty message, so a longer line is needed before the columns are cut
  // out.
  ASSERT_GT(line.size(), 124u);
  EXPECT_EQ(line.substr(26, 1), c.letter);
  EXPECT_EQ(line.substr(45, 7), c.moduleField);
  EXPECT_EQ(line.substr(55, 66), pad(c.sourceField, 66));
  EXPECT_EQ(line.substr(121), " | m");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LogWriterFieldTest,
    ::testing::Values(
        FieldCase{"LevelZero", 4, 0, "Client", "a/b/File", "F", "U", "Client ", "File:7:F"},
        FieldCase{"LevelOne", 4, 1, "Client", "File", "F", "I", "Client ", "File:7:F"},
        FieldCase{"LevelTwo", 4, 2, "Client", "File", "F", "F", "Client ", "File:7:F"},
        FieldCase{"LevelThree", 4, 3, "Client", "File", "F", "A", "Client ", "File:7:F"},
        FieldCase{"LevelFourIsE", 4, 4, "Client", "File", "F", "E", "Client ", "File:7:F"},
        FieldCase{"LevelFiveDroppedAtFour", 4, 5, "Client", "File", "F", "", "", ""},
        FieldCase{"LevelFiveShownAtFive", 5, 5, "Client", "File", "F", "D", "Client ", "File:7:F"},
        FieldCase{"ModuleCutToSeven", 4, 4, "CAVGRoomLogic", "File", "F", "E", "CAVGRoo",
                  "File:7:F"},
        FieldCase{"FunctionThatFitsStaysWhole", 4, 4, "unnamed", "dir/AVGRoomLogic",
                  "CAVGRoomLogic::ChangeAVState", "E", "unnamed",
                  "AVGRoomLogic:7:CAVGRoomLogic::ChangeAVState"},
        FieldCase{"FunctionThatDoesNotFitKeepsLastName", 4, 4, "unnamed", kLongFile.c_str(),
                  "CAVGRoomLogic::ChangeAVState", "E", "unnamed",
                  "AVGRoomLogicWithAVeryLongSourceFileName:7:ChangeAVState"},
        FieldCase{"PlainFunctionThatDoesNotFitKeepsLast29", 4, 4, "unnamed", kLongFile.c_str(),
                  "AVeryLongPlainFunctionNameWithoutAnyScopeAtAll", "E", "unnamed",
                  "AVGRoomLogicWithAVeryLongSourceFileName:7:ctionNameWithoutAnyScopeAtAll"},
        FieldCase{"NullModule", 4, 4, nullptr, "File", "F", "", "", ""},
        FieldCase{"NullFile", 4, 4, "Client", nullptr, "F", "", "", ""},
        FieldCase{"NullFunction", 4, 4, "Client", "File", nullptr, "", "", ""}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// A null format and a null writer both answer 0, and neither reaches the callback.
TEST_F(LogWriterTest, NullFormatWritesNothing) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  const char* format = nullptr;
  EXPECT_EQ(LogWriter::VPrint(writer_, 4, "Client", "File", 1, "F", format, nullptr), 0);
  EXPECT_EQ(LogWriter::Print(nullptr, 4, "Client", "File", 1, "F", "x"), 0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(LogWriterTest, LongMessageIsCutTo1022CharactersWithOneLineFeed) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  std::string message(2000, 'x');
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "%s", message.c_str());
  auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].line.size(), 1022u);
  // The limit covers the whole line: 124 columns of prefix leave 898 characters of the 2000. The
  // file adds the line feed on top, hence 1023 bytes at its end.
  EXPECT_EQ(got[0].line.substr(124), std::string(1022 - 124, 'x'));
  std::string file = readFile(logDir_ + dayFile(2026, 3, 10));
  EXPECT_EQ(file.substr(file.size() - 1023), got[0].line + "\n");
  // A message that brings its own line feed gets no second one.
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "ends\n");
  file = readFile(logDir_ + dayFile(2026, 3, 10));
  EXPECT_EQ(file.substr(file.size() - 8), " | ends\n");
}

// The opening is written by SetLogParam itself, before a line is printed. Comparing the whole file
// also shows that nothing else gets in.
TEST_F(LogWriterTest, OpeningWritesBannerStartLineAndHeader) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), nullptr));
  std::string expected = kBanner + "Start to print log. Process ID[" + std::to_string(getpid()) +
                         "]\n" + kHeader;
  EXPECT_EQ(readFile(logDir_ + dayFile(2026, 3, 10)), expected);
  EXPECT_EQ(writer_->GetDir(), logDir_);
}

struct DeletionCase {
  const char* name;
  int year;
  int month;
  // Written out instead of computed, so that the January case states the change of year as an
  // expected value.
  int lastYear;
  int lastMonth;
};

class LogWriterDeletionTest : public LogWriterTest,
                              public ::testing::WithParamInterface<DeletionCase> {};

// With the 10th as today, days 8 to 10 survive and days 1 to 7 go, together with the whole
// previous month. A file from the month before that stays.
TEST_P(LogWriterDeletionTest, EnablingDeletesOldDaysAndLastMonth) {
  const DeletionCase& c = GetParam();
  clock_->setWallTime(utcTime(c.year, c.month, 10, 9, 0, 0));
  for (int day = 1; day <= 10; ++day) {
    std::ofstream(logDir_ + dayFile(c.year, c.month, day)) << "old";
  }
  // Makes all 31 names even for February, so files named after days that do not exist must go as
  // well.
  for (int day = 1; day <= 31; ++day) {
    std::ofstream(logDir_ + dayFile(c.lastYear, c.lastMonth, day)) << "old";
  }
  // The March case gives January 2026 here, the January case November 2025.
  int beforeYear = c.lastMonth == 1 ? c.lastYear - 1 : c.lastYear;
  int beforeMonth = c.lastMonth == 1 ? 12 : c.lastMonth - 1;
  std::ofstream(logDir_ + dayFile(beforeYear, beforeMonth, 15)) << "older";
  std::ofstream(logDir_ + "other.txt") << "kept";

  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), nullptr));
  for (int day = 1; day <= 7; ++day) {
    EXPECT_FALSE(exists(logDir_ + dayFile(c.year, c.month, day))) << day;
  }
  for (int day = 8; day <= 10; ++day) {
    EXPECT_TRUE(exists(logDir_ + dayFile(c.year, c.month, day))) << day;
  }
  for (int day = 1; day <= 31; ++day) {
    EXPECT_FALSE(exists(logDir_ + dayFile(c.lastYear, c.lastMonth, day))) << day;
  }
  EXPECT_TRUE(exists(logDir_ + dayFile(beforeYear, beforeMonth, 15)));
  EXPECT_TRUE(exists(logDir_ + "other.txt"));
  // Day 9 shows that a kept file is left untouched; day 10 is the one just opened for writing.
  EXPECT_EQ(readFile(logDir_ + dayFile(c.year, c.month, 9)), "old");
}

INSTANTIATE_TEST_SUITE_P(Days, LogWriterDeletionTest,
                         ::testing::Values(DeletionCase{"March", 2026, 3, 2026, 2},
                                           DeletionCase{"January", 2026, 1, 2025, 12}),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LogWriterTest, FirstLineAfterLocalMidnightGoesToTheNewDaysFile) {
  // 21:59:59.500 UTC is 23:59:59.500 two hours east.
  plat::TimeZone::setDefaultTimeZone(plat::TimeZone::fixed(7200));
  clock_->setWallTime(utcTime(2026, 3, 9, 21, 59, 59, 500));
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  testing::internal::CaptureStdout();
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "before midnight");
  // The advance leads to 22:00:00.500 UTC, still the 9th there, so the change of file can come
  // only from the local date.
  clock_->advance(plat::millis(1000));
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "after midnight");
  std::string out = testing::internal::GetCapturedStdout();

  std::string oldDay = readFile(logDir_ + dayFile(2026, 3, 9));
  EXPECT_NE(oldDay.find("2026/03/09 23:59:59.500 | E"), std::string::npos);
  EXPECT_NE(oldDay.find(" | before midnight\n"), std::string::npos);
  EXPECT_EQ(oldDay.find("after midnight"), std::string::npos);

  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  std::string newDay = readFile(logDir_ + dayFile(2026, 3, 10));
  std::string opening = kBanner + "Start to print log. Process ID[" + std::to_string(getpid()) +
                        "]\n" + kHeader;
  // The new file gets the full opening before its first line, just as if it had been opened by
  // SetLogParam.
  EXPECT_EQ(newDay, opening + got[1].line + "\n");
  EXPECT_EQ(got[1].line.substr(0, 23), "2026/03/10 00:00:00.500");
  // The console stayed off and the callback stayed in place.
  EXPECT_EQ(out.find("midnight"), std::string::npos);
  EXPECT_EQ(writer_->GetDir(), logDir_);
}

TEST_F(LogWriterTest, LoggingThatIsOffStaysOffAcrossMidnight) {
  // The file is off but the callback is set, so both lines are still captured. An empty directory
  // would lead to the documents folder, which is where a file opened by mistake at midnight would
  // appear.
  writer_->SetLogParam(false, false, "", &captureLine);
  clock_->setWallTime(utcTime(2026, 3, 10, 23, 59, 59));
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "a");
  clock_->advance(plat::millis(2000));
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "b");
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_FALSE(exists(plat::AppPaths::documents() + "/" + dayFile(2026, 3, 11)));
}

TEST_F(LogWriterTest, PastTheSizeLimitTheFileIsRewrittenFromTheStart) {
  std::string path = logDir_ + dayFile(2026, 3, 10);
  {
    std::ofstream(path) << "";
  }
  // Stretches the empty file to the limit without writing that much data; the opening text then
  // takes it past the limit.
  ASSERT_EQ(truncate(path.c_str(), LogWriter::kMaxFileSize), 0);
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "over the limit");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The line that finds the file too long empties it and is not stored there itself. The next line
  // starts the file, with no banner before it.
  EXPECT_EQ(st.st_size, 0);
  LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "first again");
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(readFile(path), got[1].line + "\n");
}

TEST_F(LogWriterTest, ReopeningEveryHundredLinesKeepsEveryLine) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), nullptr));
  for (int i = 0; i < 250; ++i) LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "n%d", i);
  std::string file = readFile(logDir_ + dayFile(2026, 3, 10));
  int count = 0;
  // The message separator followed by a small n occurs once in each printed line and not in the
  // opening text, so the count equals the lines kept.
  for (size_t at = file.find(" | n"); at != std::string::npos; at = file.find(" | n", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 250);
  EXPECT_NE(file.find(" | n249\n"), std::string::npos);
  // One banner: the reopening appends without a new one.
  EXPECT_EQ(file.find(kHeader), file.rfind(kHeader));
}

TEST_F(LogWriterTest, UnopenableFileAnswersFalseWhileConsoleAndCallbackGoOn) {
  std::string missing = home_.path() + "/no/such/folder";
  // The answer false concerns the file alone. The directory reads back empty and the missing
  // folder is not created, yet console and callback are in force.
  EXPECT_FALSE(writer_->SetLogParam(true, true, missing.c_str(), &captureLine));
  EXPECT_EQ(writer_->GetDir(), "");
  testing::internal::CaptureStdout();
  int answer = LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "still shown");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, kCallbackAnswer);
  auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(out.find(got[0].line + "\n"), std::string::npos);
  EXPECT_FALSE(exists(missing));
}

TEST_F(LogWriterTest, WithoutCallbackTheConsoleStepIsTheAnswer) {
  ASSERT_TRUE(writer_->SetLogParam(true, true, logDir_.c_str(), nullptr));
  testing::internal::CaptureStdout();
  int answer = LogWriter::Print(writer_, 4, "Client", "File", 1, "F", "abc");
  std::string out = testing::internal::GetCapturedStdout();
  // With no callback, Print returns the number of characters it put on the console, line feed
  // included.
  EXPECT_EQ(answer, static_cast<int>(out.size()));
  EXPECT_EQ(out.substr(out.size() - 7), " | abc\n");
}

// Destroy logs a line about itself before the writer becomes unavailable, so one captured line is
// expected. After that Instance answers null and Print with a null writer returns 0.
TEST_F(LogWriterTest, AfterDestroyNothingIsLogged) {
  ASSERT_TRUE(writer_->SetLogParam(true, false, logDir_.c_str(), &captureLine));
  ASSERT_EQ(LogWriter::Instance(), writer_);
  LogWriter::Destroy();
  EXPECT_EQ(LogWriter::Instance(), nullptr);
  auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  // Pins the line number 78 in the source field, so a Destroy that reports another number fails
  // here.
  EXPECT_NE(got[0].line.find(" | unnamed | LogWriter:78:Destroy"), std::string::npos);
  EXPECT_EQ(got[0].line.substr(got[0].line.size() - 23), " | LogWriter::Destroy()");
  EXPECT_EQ(LogWriter::Print(LogWriter::Instance(), 1, "Client", "File", 1, "F", "late"), 0);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(readFile(logDir_ + dayFile(2026, 3, 10)).find("late"), std::string::npos);
}

// Instance stays null until GetInstance is called, which hands back the same object with its
// callback still in place. The first captured line is the one from Destroy, the second the new
// message.
TEST_F(LogWriterTest, TheFirstRequestAfterDestroyMakesTheWriterAvailableAgain) {
  ASSERT_TRUE(writer_->SetLogParam(false, false, "", &captureLine));
  LogWriter::Destroy();
  ASSERT_EQ(LogWriter::Instance(), nullptr);
  EXPECT_EQ(LogWriter::GetInstance(), writer_);
  EXPECT_EQ(LogWriter::Instance(), writer_);
  LogWriter::Print(LogWriter::Instance(), 1, "Client", "File", 1, "F", "again");
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].line.substr(got[1].line.size() - 8), " | again");
}

TEST_F(LogWriterTest, LogDirIsTheDocumentsDirectory) {
  char buffer[256];
  // Filling the buffer first makes a missing terminator visible, since the string built from it
  // would then run on into the z characters.
  memset(buffer, 'z', sizeof buffer);
  writer_->GetLogDir(buffer);
  EXPECT_EQ(std::string(buffer), plat::AppPaths::documents());
  writer_->GetLogDir(nullptr);
  // With no directory given, the day's file goes to the documents folder.
  ASSERT_TRUE(writer_->SetLogParam(true, false, "", nullptr));
  EXPECT_TRUE(exists(plat::AppPaths::documents() + "/" + dayFile(2026, 3, 10)));
}

}  // namespace logwriter_test
