/*
 * Checks a settings store that keeps values in memory and in a JSON file, with long texts in files
 * of their own. Most tests change the shared store, call resetForTesting to act out a new start,
 * and read again, so the second answer has to come from disk. A second UserDefaults opened on the
 * same path serves as an independent reader. When the main loop is bound to the test's thread,
 * writes wait for the end of the turn, and the tests that bind it reset it afterwards. The data
 * folder is a temporary one, and the shared store must change its contents whenever that folder
 * changes.
 */
#include <gtest/gtest.h>
#include <json/writer.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/StorageTrouble.h"
#include "platform/UserDefaults.h"

namespace plat {
namespace {

// The home_ member exists before SetUp and outlives TearDown, so both resets of the store happen
// while the temporary data folder is in place. TearDown also clears BuildSettings, because an
// override left by one test would change the answers of the next.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { UserDefaults::resetForTesting(); }
  void TearDown() override {
    UserDefaults::resetForTesting();
    BuildSettings::shared().resetForTesting();
  }
  // Worked out at each call from the current preferences folder. A test that enters another data
  // folder has to copy the path beforehand if it still needs the outer one.
  std::string storePath() const { return AppPaths::preferences() + "/com.tavolen.student.json"; }
  ScopedTestHome home_;
};

// One stored value and what each typed getter must make of it. An empty asString means the value
// has no text form, which differs from an empty text.
struct ReadCase {
  const char* name;
  Json::Value stored;
  std::optional<std::string> asString;
  bool asBool;
  int64_t asInteger;
  double asDouble;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ReadCase. Failure
// messages then show the case's name instead of a dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class TypedReads : public UserDefaultsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TypedReads, ConvertTheWayThePhoneDoes) {
  const ReadCase& c = GetParam();
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(c.stored, "key");
  // Once as written, once as read back by a new start.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(defaults.stringForKey("key"), c.asString) << "round " << round;
    EXPECT_EQ(defaults.boolForKey("key"), c.asBool) << "round " << round;
    EXPECT_EQ(defaults.integerForKey("key"), c.asInteger) << "round " << round;
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble) << "round " << round;
    // The reference taken before the loop is used again in the next round, so a reset may drop the
    // store's contents but must leave the object itself alive.
    UserDefaults::resetForTesting();
  }
}

// Starting from arrayValue makes an empty list come out as an array and not as null.
Json::Value array(std::initializer_list<const char*> items) {
  Json::Value v(Json::arrayValue);
  for (const char* item : items) v.append(item);
  return v;
}

// Number getters read the leading number of a text and ignore the rest: "  -42abc" gives -42, and
// "12.75 lessons" gives 12 as an integer and 12.75 as a double. "YES" and "true" are true as
// booleans although their number is 0. A number too large for int64_t stops at its maximum, while
// the double keeps 1e20. Numbers and booleans have a text form ("100" for 100.0, "1" for true); a
// list has none.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedReads,
    ::testing::Values(
        ReadCase{"TextOne", "1", "1", true, 1, 1},
        ReadCase{"TextYes", "YES", "YES", true, 0, 0},
        ReadCase{"TextTrue", "true", "true", true, 0, 0},
        ReadCase{"TextNo", "NO", "NO", false, 0, 0},
        ReadCase{"TextZero", "0", "0", false, 0, 0},
        ReadCase{"TextLeadingZeros", "007", "007", true, 7, 7},
        ReadCase{"TextSignedWithSpace", "  -42abc", "  -42abc", true, -42, -42},
        ReadCase{"TextFraction", "12.75 lessons", "12.75 lessons", true, 12, 12.75},
        ReadCase{"TextEmpty", "", "", false, 0, 0},
        ReadCase{"TextNotANumber", "abc", "abc", false, 0, 0},
        ReadCase{"TextInfinityIsNoNumber", "inf", "inf", false, 0, 0},
        ReadCase{"TextOverflow", "99999999999999999999", "99999999999999999999", true,
                 std::numeric_limits<int64_t>::max(), 1e20},
        ReadCase{"Integer", Json::Value(Json::Int64(20)), "20", true, 20, 20},
        ReadCase{"NegativeInteger", Json::Value(Json::Int64(-3)), "-3", true, -3, -3},
        ReadCase{"Double", 1.5, "1.5", true, 1, 1.5},
        ReadCase{"WholeDouble", 100.0, "100", true, 100, 100},
        ReadCase{"BoolTrue", true, "1", true, 1, 1},
        ReadCase{"BoolFalse", false, "0", false, 0, 0},
        ReadCase{"Array", array({"a", "b"}), std::nullopt, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers each kind of setter in one file, including a nested record with a list and letters
// outside ASCII, to show that kinds do not disturb each other on the way to disk and back.
TEST_F(UserDefaultsTest, ValuesSurviveANewStart) {
  auto& defaults = UserDefaults::standardUserDefaults();
  Json::Value record;
  record["login_uid"] = "1001";
  record["flags"].append(1);
  record["nested"]["name"] = "中文";
  defaults.setObject(record, "KEY_LOGIN_MEMBER_INFO");
  defaults.setObject("20", "SAVE_SERVER_TYPE_KEY");
  defaults.setBool(true, "FindTabRedPoint");
  defaults.setInteger(100, "kIS_INIT_SPOTLIGHT_KEYS");
  defaults.setDouble(0.25, "volume");
  const WallTime when = WallTime(std::chrono::milliseconds(1767225600123));
  defaults.setDate(when, "lastUpdate");
  EXPECT_TRUE(defaults.synchronize());

  UserDefaults::resetForTesting();  // the next start reads the file
  EXPECT_EQ(defaults.objectForKey("KEY_LOGIN_MEMBER_INFO"), record);
  EXPECT_EQ(defaults.stringForKey("SAVE_SERVER_TYPE_KEY"), "20");
  EXPECT_TRUE(defaults.boolForKey("FindTabRedPoint"));
  EXPECT_EQ(defaults.integerForKey("kIS_INIT_SPOTLIGHT_KEYS"), 100);
  EXPECT_DOUBLE_EQ(defaults.doubleForKey("volume"), 0.25);
  ASSERT_TRUE(defaults.dateForKey("lastUpdate"));
  // Dates are kept as seconds in a double. Near 1767225600 neighbouring doubles lie about a
  // quarter of a microsecond apart, so the date may come back slightly off and is compared within
  // one microsecond, not for equality.
  EXPECT_LT(std::chrono::abs(*defaults.dateForKey("lastUpdate") - when),
            std::chrono::microseconds(1));
  EXPECT_FALSE(defaults.stringForKey("lastUpdate")) << "a date is no text";
  EXPECT_EQ(defaults.integerForKey("lastUpdate"), 0);

  // A second store on the same file sees the same.
  UserDefaults reopened(storePath());
  EXPECT_EQ(reopened.objectForKey("KEY_LOGIN_MEMBER_INFO"), record);
  EXPECT_TRUE(reopened.dateForKey("lastUpdate"));
}

// Dates and other values sit in separate parts of the file, so one key could end up in both. Each
// setter must therefore clear what the other kind left under the key. Removing a key that was
// never set is allowed, and the reset shows that removals reach the file as well.
TEST_F(UserDefaultsTest, RemovalAndReplacementAcrossKinds) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setDate(WallTime(std::chrono::seconds(10)), "k");
  defaults.setObject("text", "k");
  EXPECT_FALSE(defaults.dateForKey("k")) << "a new value of another kind replaces the date";
  EXPECT_EQ(defaults.stringForKey("k"), "text");
  defaults.setObject(Json::Value(), "k");
  EXPECT_TRUE(defaults.objectForKey("k").isNull()) << "setting null removes";
  defaults.setBool(false, "LOCAL_MODEL_HISTORY");
  defaults.removeObjectForKey("LOCAL_MODEL_HISTORY");
  defaults.removeObjectForKey("never-set");
  UserDefaults::resetForTesting();
  EXPECT_TRUE(defaults.objectForKey("LOCAL_MODEL_HISTORY").isNull());
  EXPECT_FALSE(defaults.stringForKey("k"));
  EXPECT_FALSE(defaults.boolForKey("missing"));
  EXPECT_EQ(defaults.integerForKey("missing"), 0);
}

// A settings file that does not read as one: set aside beside itself with
// one line saying which and why, the store goes on empty (as on a new
// phone) and the next change makes a new file; the damaged file is kept
// as it was. Nothing throws, whatever the file holds.
struct DamagedSettingsCase {
  const char* name;
  std::string content;
  // The reason expected between the brackets of the report line; it has to match word for word.
  const char* why;
};

class DamagedSettingsTest : public UserDefaultsTest, public ::testing::WithParamInterface<DamagedSettingsCase> {};

// A file that reads well, from which the cut cases are made. Its first 20 characters end inside
// the key "BQSTART", before the closing quote.
const std::string kSoundSettings = R"({"values": {"BQSTART": "1", "userLanguage": "en"}, "dates": {"seen": 5.0}})";

// The damaged content must be in place before the store is first used, since that first read is
// what loads the file and produces the report.
TEST_P(DamagedSettingsTest, IsSetAsideAndTheStoreGoesOnEmpty) {
  ASSERT_TRUE(FileManager::writeAtomically(storePath(), GetParam().content));
  std::vector<std::string> lines;
  StorageTrouble::setReportSink([&lines](const std::string& line) { lines.push_back(line); });
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_TRUE(defaults.objectForKey("BQSTART").isNull());
  // The sink holds a reference to the local list, so it is taken away before the checks that may
  // leave the test early.
  StorageTrouble::setReportSink({});
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 tests for a prefix. The end of the new file name is left unchecked; only
  // its fixed part is compared.
  EXPECT_EQ(lines[0].rfind("damaged file " + storePath() + " (" + GetParam().why + ") set aside as com.tavolen.student.json.damaged-", 0), 0u)
      << lines[0];
  const auto names = FileManager::contentsOfDirectory(AppPaths::preferences());
  // One entry means that the file was moved and not copied, and that merely reading an empty store
  // writes no new file.
  ASSERT_TRUE(names && names->size() == 1u);
  EXPECT_EQ(*FileManager::contentsOfFile(AppPaths::preferences() + "/" + names->front()), GetParam().content);
  defaults.setObject("zh-Hans", "userLanguage");
  UserDefaults::resetForTesting();
  // The new value is read from disk after the reset, which shows that the store can write again at
  // the path the damaged file had.
  EXPECT_EQ(defaults.stringForKey("userLanguage"), "zh-Hans");
}

// Bytes of a program with its zero byte; the length comes from the literal so
// that the zero does not end it.
constexpr char kGarbageBytes[] = "\x7f\x45\x4c\x46\x00\x01 not a settings file";
const std::string kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);

// nested(3) gives {"values": [[[]]]}. With 5'000'000 levels the text is 10,000,012 bytes long,
// deep enough to exhaust the stack of a parser that recurses without a limit.
std::string nested(size_t depth) { return R"({"values": )" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// The cases go from text that is no JSON to JSON of the wrong shape. One bad date is enough to set
// the whole file aside, even beside a sound "values". An empty file counts as damaged, unlike a
// file that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedSettingsTest,
    ::testing::Values(DamagedSettingsCase{"truncated", kSoundSettings.substr(0, 20), "not JSON"},
                      DamagedSettingsCase{"halfCut", kSoundSettings.substr(0, kSoundSettings.size() / 2), "not JSON"},
                      DamagedSettingsCase{"garbage", kGarbage, "not JSON"},
                      DamagedSettingsCase{"empty", "", "not JSON"},
                      DamagedSettingsCase{"aListForItsRoot", R"(["BQSTART", "1"])", "its top level is not an object"},
                      DamagedSettingsCase{"valuesAList", R"({"values": ["BQSTART", "1"]})", "\"values\" is not an object"},
                      DamagedSettingsCase{"datesOfTheWrongType", R"({"values": {}, "dates": {"seen": "yesterday"}})",
                                          "the date of \"seen\" is not a number"},
                      DamagedSettingsCase{"filesOfTheWrongType", R"({"values": {}, "files": "v-list"})",
                                          "\"files\" is not a list"},
                      DamagedSettingsCase{"tenMegabytesNested", nested(5'000'000), "nested deeper than 512 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file of a long value that does not read is set aside too; its key
// alone is lost.
TEST_F(UserDefaultsTest, ALongValuesFileThatDoesNotReadIsSetAsideAndItsKeyAloneGoes) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // 70 KB is long enough for the store to give the value its own file, while "BQSTART" stays in
  // the shared one.
  defaults.setObject(Json::Value(std::string(70 * 1024, 'x')), "long");
  defaults.setObject("1", "BQSTART");
  ASSERT_TRUE(defaults.synchronize());
  const std::string own = defaults.filePathForKey("long");
  // Stops the test if the long text has no file of its own; the next steps would otherwise delete
  // the store's file.
  ASSERT_NE(own, storePath());
  ASSERT_TRUE(FileManager::removeItem(own));
  ASSERT_TRUE(FileManager::createDirectory(own, false)) << "a folder where the text's file was";
  // The reset makes the store load again, now with the folder in the way. Only one report may come
  // of it, and the short value must still be read.
  UserDefaults::resetForTesting();
  std::vector<std::string> lines;
  StorageTrouble::setReportSink([&lines](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(defaults.stringForKey("BQSTART"), "1");
  EXPECT_TRUE(defaults.objectForKey("long").isNull());
  StorageTrouble::setReportSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("damaged file " + own + " (not a regular file) set aside as ", 0), 0u) << lines[0];
}

TEST_F(UserDefaultsTest, AFailedWriteIsRetriedBySynchronize) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject("1", "BQSTART");
  // The preferences folder turns into a file: writes fail.
  ASSERT_TRUE(FileManager::removeItem(AppPaths::preferences()));
  ASSERT_TRUE(FileManager::writeAtomically(AppPaths::preferences(), "in the way"));
  defaults.setObject("zh-Hans", "userLanguage");
  EXPECT_EQ(defaults.stringForKey("userLanguage"), "zh-Hans") << "memory keeps the change";
  // The earlier setter gave no sign of the failed write; synchronize is where the caller learns
  // that changes are still not on disk.
  EXPECT_FALSE(defaults.synchronize());

  ASSERT_TRUE(FileManager::removeItem(AppPaths::preferences()));
  // The preferences folder is gone at this point, so synchronize has to create it again. "BQSTART"
  // had been written before the folder was removed, and its return shows that the whole store is
  // written from memory, not just the latest change.
  EXPECT_TRUE(defaults.synchronize());
  UserDefaults::resetForTesting();
  EXPECT_EQ(defaults.stringForKey("userLanguage"), "zh-Hans");
  EXPECT_EQ(defaults.stringForKey("BQSTART"), "1");
}

// The same reference is used throughout. Which store it stands for depends on the data folder at
// the time of the call, so values set in the inner folder must not show in the outer one, and the
// outer value must be there again when the inner scope ends.
TEST_F(UserDefaultsTest, TheStandardStoreFollowsTheDataFolder) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject("outer", "where");
  {
    ScopedTestHome inner;
    EXPECT_TRUE(defaults.objectForKey("where").isNull()) << "another data folder, another store";
    defaults.setObject("inner", "where");
    EXPECT_EQ(defaults.filePath(), inner.path() + "/Library/Preferences/com.tavolen.student.json");
  }
  EXPECT_EQ(defaults.stringForKey("where"), "outer");
}

// The system's answer is only a fallback: once the application stores its own list under the key,
// that list wins. The override made here is undone in TearDown.
TEST_F(UserDefaultsTest, SystemLanguagesAnswerWhenTheApplicationSetNone) {
  BuildSettings::shared().overrideForTesting("device.preferredLanguages",
                                             array({"zh-Hans-CN", "en"}));
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.objectForKey("AppleLanguages"), array({"zh-Hans-CN", "en"}));
  EXPECT_EQ(defaults.objectForKey("AppleLocale").asString(), "en_US");
  defaults.setObject(array({"fr"}), "AppleLanguages");
  EXPECT_EQ(defaults.objectForKey("AppleLanguages"), array({"fr"}));
}

// Four threads write 25 keys each, 100 different keys in all, so a single lost update shows up as
// a wrong number. The reads of "key-0-0" only add contention; their result does not matter, as the
// key may not exist yet.
TEST_F(UserDefaultsTest, WritersOnManyThreadsAllLand) {
  auto& defaults = UserDefaults::standardUserDefaults();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 25; ++i) {
        defaults.setInteger(i, "key-" + std::to_string(t) + "-" + std::to_string(i));
        defaults.integerForKey("key-0-0");
      }
    });
  }
  // All threads must have ended before the reset, which drops the memory they write to.
  for (auto& thread : threads) thread.join();
  UserDefaults::resetForTesting();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(defaults.integerForKey("key-" + std::to_string(t) + "-" + std::to_string(i)), i);
    }
  }
}

TEST_F(UserDefaultsTest, AMainThreadTurnsChangesLandTogetherAtItsEnd) {
  MainLoop& loop = MainLoop::main();
  loop.resetForTesting();
  // Binding the loop makes this thread the main thread, and that is what turns immediate writes
  // into one write at the end of the turn.
  loop.bindToCurrentThread();
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject("en", "userLanguage");
  defaults.setBool(true, "FindTabRedPoint");
  defaults.setDate(WallTime(std::chrono::seconds(10)), "lastUpdate");
  EXPECT_TRUE(defaults.boolForKey("FindTabRedPoint")) << "memory has the change at once";
  EXPECT_FALSE(FileManager::fileExists(storePath())) << "the file waits for the turn's end";
  loop.runUntilIdle();
  {
    // A separate store reads the file itself; asking the shared one would only show what it has in
    // memory.
    UserDefaults reader(storePath());
    EXPECT_EQ(reader.stringForKey("userLanguage"), "en");
    EXPECT_TRUE(reader.boolForKey("FindTabRedPoint"));
    EXPECT_TRUE(reader.dateForKey("lastUpdate"));
  }

  // A loop reset drops the scheduled write; the next change schedules
  // another.
  defaults.setObject("zh-Hans", "userLanguage");
  loop.resetForTesting();
  loop.bindToCurrentThread();
  // If the store merely remembered that a write had been scheduled, this change would wait for a
  // task that no longer exists. Both this value and the language set before the reset must reach
  // the file.
  defaults.setInteger(3, "count");
  loop.runUntilIdle();
  {
    UserDefaults reader(storePath());
    EXPECT_EQ(reader.stringForKey("userLanguage"), "zh-Hans");
    EXPECT_EQ(reader.integerForKey("count"), 3);
  }

  // Changes still unwritten when the data folder changes go to their own
  // folder's file.
  const std::string outerFile = storePath();
  defaults.setObject("outer", "where");
  {
    ScopedTestHome inner;
    // This read makes the shared store turn to the inner folder while the outer change is still
    // unwritten. That change must not appear here, nor be lost.
    EXPECT_TRUE(defaults.objectForKey("where").isNull());
    defaults.setObject("inner", "where");
    loop.runUntilIdle();
    EXPECT_EQ(UserDefaults(defaults.filePath()).stringForKey("where"), "inner");
  }
  EXPECT_EQ(UserDefaults(outerFile).stringForKey("where"), "outer");
  loop.resetForTesting();
}

TEST_F(UserDefaultsTest, ARemovedDataFolderIsNotMadeAgainForItsUnwrittenChanges) {
  MainLoop& loop = MainLoop::main();
  loop.resetForTesting();
  loop.bindToCurrentThread();
  auto& defaults = UserDefaults::standardUserDefaults();
  std::string removed;
  {
    ScopedTestHome inner;
    // Copied because the inner home no longer exists when the path is checked.
    removed = inner.path();
    defaults.setObject("lost", "where");
  }
  EXPECT_EQ(defaults.stringForKey("where"), std::nullopt) << "the outer folder's store";
  // Runs whatever write was left scheduled. Creating missing folders for it would bring the
  // deleted data folder back.
  loop.runUntilIdle();
  EXPECT_FALSE(FileManager::fileExists(removed));
  loop.resetForTesting();
}

// ---- Long texts ----

// A long text as a stored list is: quotes, line breaks, backslashes and
// letters of several scripts, `size` bytes or a little more.
std::string longText(size_t size, char tag) {
  // Each row is 20 bytes with the two Chinese letters as UTF-8, so 200 * 1024 bytes are exactly
  // 10240 rows. The first piece is made a std::string so that the tag is appended as a character
  // and not added to a pointer.
  std::string text;
  while (text.size() < size) text += std::string("{\"row\":\"") + tag + "\\n中文\"}\n";
  return text;
}

// The file's identity: an atomic replacement gives it a new one.
ino_t inodeOf(const std::string& path) {
  // The word struct is needed because the function stat hides the type of the same name. A path
  // that cannot be examined gives 0.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(UserDefaultsTest, ALongTextLivesInAFileOfItsOwnThatOnlyItsOwnChangesReplace) {
  auto& defaults = UserDefaults::standardUserDefaults();
  const std::string list = longText(200 * 1024, 'a');
  defaults.setObject(list, "RECENT_DATA_UID1001");
  defaults.setObject("en", "userLanguage");
  ASSERT_TRUE(defaults.synchronize());
  const std::string own = defaults.filePathForKey("RECENT_DATA_UID1001");
  ASSERT_NE(own, storePath());
  EXPECT_EQ(defaults.filePathForKey("userLanguage"), storePath());
  EXPECT_EQ(FileManager::contentsOfFile(own), list) << "the text's bytes as they are";
  EXPECT_LT(FileManager::contentsOfFile(storePath()).value_or("").size(), 1024u) << "the store's file stays small";

  // Another key's change replaces the store's file alone; the text's
  // change replaces its file alone.
  const ino_t ownBefore = inodeOf(own);
  defaults.setObject("zh-Hans", "userLanguage");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(inodeOf(own), ownBefore);
  // Taken only after the language change, which has itself replaced the store's file.
  const ino_t storeBefore = inodeOf(storePath());
  const std::string longer = longText(300 * 1024, 'b');
  defaults.setObject(longer, "RECENT_DATA_UID1001");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_NE(inodeOf(own), ownBefore);
  EXPECT_EQ(inodeOf(storePath()), storeBefore);

  // A new start reads both; a second store on the same file too.
  UserDefaults::resetForTesting();
  EXPECT_EQ(defaults.stringForKey("RECENT_DATA_UID1001"), longer);
  EXPECT_EQ(defaults.stringForKey("userLanguage"), "zh-Hans");
  EXPECT_EQ(UserDefaults(storePath()).objectForKey("RECENT_DATA_UID1001").asString(), longer);
}

// What becomes of a long text's file when its value shrinks, turns into a
// date or goes: the value lands in the store's file (or nowhere) and the
// file goes with it; a text that grows long again has a file again.
TEST_F(UserDefaultsTest, ALongTextsFileGoesWhenTheValueNoLongerNeedsIt) {
  struct Case {
    const char* name;
    std::function<void(UserDefaults&)> change;
    Json::Value after;  // what a new start reads (a date: its seconds)
  };
  const std::vector<Case> cases = {
      {"Shrinks", [](UserDefaults& d) { d.setObject("short", "k"); }, Json::Value("short")},
      {"BecomesAList", [](UserDefaults& d) { d.setObject(array({"x"}), "k"); }, array({"x"})},
      {"BecomesADate", [](UserDefaults& d) { d.setDate(WallTime(std::chrono::seconds(5)), "k"); }, Json::Value(5.0)},
      {"IsRemoved", [](UserDefaults& d) { d.removeObjectForKey("k"); }, Json::Value()},
      {"IsSetToNull", [](UserDefaults& d) { d.setObject(Json::Value(), "k"); }, Json::Value()},
  };
  auto& defaults = UserDefaults::standardUserDefaults();
  for (const Case& c : cases) {
    // All cases share one test, so the trace names the one that failed.
    SCOPED_TRACE(c.name);
    defaults.setObject(longText(100 * 1024, 'c'), "k");
    ASSERT_TRUE(defaults.synchronize());
    // The path has to be asked for while the text is still long; after the change the same call
    // answers with the store's file.
    const std::string own = defaults.filePathForKey("k");
    ASSERT_TRUE(FileManager::fileExists(own));
    c.change(defaults);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(FileManager::fileExists(own));
    EXPECT_EQ(defaults.filePathForKey("k"), storePath());
    UserDefaults::resetForTesting();
    // For a date the plain object is its number of seconds, hence 5.0; for a removed key it is
    // null.
    EXPECT_EQ(defaults.objectForKey("k"), c.after);
  }
}

// Keys of any bytes name files inside the store's folder, each its own.
TEST_F(UserDefaultsTest, LongTextsOfKeysOfAnyBytesKeepFilesOfTheirOwnInTheFolder) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // The keys are chosen to collide or escape if names were made carelessly: "%41" and "A" become
  // one under percent decoding, ".." and "../up" lead out of the folder, and the two long keys
  // exceed common file name limits and differ only in their last letter.
  const std::vector<std::string> keys = {"", "..", "../up", "a/b", "中文", "%41", "A", std::string(400, 'x'),
                                         std::string(400, 'x') + "y"};
  for (size_t i = 0; i < keys.size(); ++i) defaults.setObject(longText(70 * 1024, static_cast<char>('d' + i)), keys[i]);
  ASSERT_TRUE(defaults.synchronize());
  std::set<std::string> files;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string own = defaults.filePathForKey(keys[i]);
    EXPECT_EQ(own.rfind(storePath() + ".values/", 0), 0u) << own;
    // ".values/" is 8 characters long, so the search starts right after the folder. Finding no
    // further slash means that the file lies directly in it.
    EXPECT_EQ(own.find('/', storePath().size() + 8), std::string::npos) << own;
    files.insert(own);
  }
  // A set drops duplicates, so equal sizes mean that no two keys share a file.
  EXPECT_EQ(files.size(), keys.size());
  UserDefaults::resetForTesting();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(defaults.stringForKey(keys[i]), longText(70 * 1024, static_cast<char>('d' + i))) << i;
  }
}

// A store an earlier build wrote holds its long texts in its own file: it
// reads the same, and the next write moves them to files of their own.
TEST_F(UserDefaultsTest, AnEarlierBuildsStoreWithALongTextInsideReadsTheSameAndMovesItOut) {
  const std::string list = longText(150 * 1024, 'e');
  Json::Value root;
  root["values"]["RECENT_DATA_UID1001"] = list;
  root["values"]["BQSTART"] = "1";
  // Given as an empty object so that the file holds {} under "dates" and not null.
  root["dates"] = Json::Value(Json::objectValue);
  Json::StreamWriterBuilder builder;
  ASSERT_TRUE(FileManager::createDirectory(AppPaths::preferences(), true));
  ASSERT_TRUE(FileManager::writeAtomically(storePath(), Json::writeString(builder, root)));
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.stringForKey("RECENT_DATA_UID1001"), list);
  // Reading alone is not expected to move the text; a change of another key gives the store a
  // reason to write.
  defaults.setObject("en", "userLanguage");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_NE(defaults.filePathForKey("RECENT_DATA_UID1001"), storePath());
  EXPECT_LT(FileManager::contentsOfFile(storePath()).value_or("").size(), 1024u);
  UserDefaults::resetForTesting();
  EXPECT_EQ(defaults.stringForKey("RECENT_DATA_UID1001"), list);
  EXPECT_EQ(defaults.stringForKey("BQSTART"), "1");
  EXPECT_EQ(defaults.stringForKey("userLanguage"), "en");
}

// A change the main thread made in the process's last turn still reaches
// the file when the process ends normally before that turn is over (the
// host's "quit", SIGTERM and SIGINT end so). The process that exits is a
// test process of its own; the data folder reaches it in the environment.
TEST(UserDefaultsExitTest, AChangeOfTheLastTurnIsWrittenWhenTheProcessExits) {
  // In this style the child process starts the test program anew and runs this test from its
  // beginning, so it passes through the lines up to EXPECT_EXIT as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kHomeVariable = "TAVOLEN_DEFAULTS_EXIT_HOME";
  std::optional<ScopedTestHome> made;
  std::string home;
  // The child finds the variable set and takes over the parent's folder. It leaves the optional
  // empty, so the parent alone owns the folder and can look into it afterwards.
  if (const char* given = std::getenv(kHomeVariable)) {
    home = given;
  } else {
    made.emplace();
    home = made->path();
    setenv(kHomeVariable, home.c_str(), 1);
  }
  // The child never runs its loop, so only work done during a normal exit can write the value.
  // Code 3, given through _Exit without any exit handlers, keeps a failed set-up apart from the
  // expected 0.
  EXPECT_EXIT(
      {
        std::string why;
        if (!AppPaths::setHome(home, &why)) std::_Exit(3);
        MainLoop::main().resetForTesting();
        MainLoop::main().bindToCurrentThread();
        UserDefaults::standardUserDefaults().setObject("kept", "lastTurn");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv(kHomeVariable);
  UserDefaults::resetForTesting();
  // The value was set in another process, so this one can only know it from the file.
  EXPECT_EQ(UserDefaults(UserDefaults::standardUserDefaults().filePath()).stringForKey("lastTurn"), "kept");
  UserDefaults::resetForTesting();
}

}  // namespace
}  // namespace plat
