/*
 * Checks how an engine log line is formed and where it goes, how feature names become bits that
 * are included, excluded, realised and reset, and how dump file paths are built. The log cases
 * install a plain function as callback, print, and compare what it gathered in file-level
 * variables; a console capture takes the lines printed while no callback is set. Those variables
 * and the callback outlive a single case, so the fixture removes the callback and empties the
 * gathered lines before the next one. The path cases create a scoped test home first and ask for
 * the documents folder after it.
 */
#include "avkit/comp/libKAVO/KAVOLogPrint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/CExtLog.h"
#include "avkit/comp/libKAVO/kavo_config_impl.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace kavo_log_line_test {

// Held around the append, the clear and the copy of g_lines, so a line printed on another thread
// cannot meet one of them halfway.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;
// Atomic because several printing threads raise it at once. SetUp leaves it alone, so the case
// that counts sets it to zero itself.
std::atomic<int> g_count{0};

void Collect(const char* line) {
  std::lock_guard<std::mutex> lock(g_linesMutex);
  g_lines.emplace_back(line);
}

void CountLine(const char*) { g_count.fetch_add(1); }

class LogLineTest : public ::testing::Test {
 protected:
  // The callback goes first: with Collect still installed, a line could arrive after the clear and
  // show up in the next case.
  void SetUp() override {
    SetLogCallback(nullptr);
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines.clear();
  }
  void TearDown() override { SetLogCallback(nullptr); }

  static std::vector<std::string> Collected() {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines;
  }
};

// Trailing slashes do not count towards the base name: "/a/b/" gives b and "dir//file.cpp//" gives
// file.cpp, while a lone "/" stays as it is. The level 0 call has no entry in the expected list,
// so a line from it would fail the comparison.
TEST_F(LogLineTest, PrefixNamesTagLevelBaseNameAndLine) {
  SetLogCallback(&Collect);
  KAVOLogPrint(1, "/a/b/engine.c", 12, "x %d", 5);
  KAVOLogPrint(1, "/a/b/", 3, "y\n");
  KAVOLogPrint(2, "/", 4, "z");
  KAVOLogPrint(3, "dir//file.cpp//", 5, "w");
  KAVOLogPrint(0, "/a/b/engine.c", 6, "never");
  const std::vector<std::string> expected = {
      "[KAVO] [INFO] [engine.c:12] $ x 5",
      "[KAVO] [INFO] [b:3] $ y\n",
      "[KAVO] [WARNING] [/:4] $ z",
      "[KAVO] [ERROR] [file.cpp:5] $ w",
  };
  EXPECT_EQ(expected, Collected());
}

TEST_F(LogLineTest, LongMessageIsCutAtFiveHundredTwelveCharacters) {
  SetLogCallback(&Collect);
  const std::string message(600, 'm');
  KAVOLogPrint(1, "f.c", 1, "%s", message.c_str());
  // The limit covers the prefix as well: it takes 24 characters here, which leaves 488 of the 600.
  const std::string prefix = "[KAVO] [INFO] [f.c:1] $ ";
  ASSERT_EQ(1u, Collected().size());
  EXPECT_EQ(prefix + std::string(512 - prefix.size(), 'm'), Collected()[0]);
}

TEST_F(LogLineTest, LinesGoToTheConsoleUntilACallbackIsInstalledAndAfterItIsRemoved) {
  plat::ConsoleLog::Capture console;
  KAVOLogPrint(1, "a.c", 1, "first\n");
  SetLogCallback(&Collect);
  KAVOLogPrint(1, "a.c", 2, "second\n");
  SetLogCallback(nullptr);
  KAVOLogPrint(1, "a.c", 3, "third\n");
  // The console's copy comes without the closing newline, while the callback's line below still
  // has it.
  EXPECT_EQ((std::vector<std::string>{"[KAVO] [INFO] [a.c:1] $ first", "[KAVO] [INFO] [a.c:3] $ third"}),
            console.messages());
  EXPECT_EQ(std::vector<std::string>{"[KAVO] [INFO] [a.c:2] $ second\n"}, Collected());
}

// Every line reaches exactly one of the callback and the console while the
// callback comes and goes under printing threads.
TEST_F(LogLineTest, SwitchingTheCallbackWhileThreadsPrintLosesNoLine) {
  constexpr int kThreads = 3;
  constexpr int kLinesEach = 400;
  g_count = 0;
  plat::ConsoleLog::Capture console;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop goes on changing it. The flag is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&go, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kLinesEach; ++i) KAVOLogPrint(1, "t.c", t, "line %d", i);
    });
  }
  // Released once all the threads exist, so that their printing overlaps the switching.
  go = true;
  for (int i = 0; i < 200; ++i) {
    SetLogCallback(i % 2 == 0 ? &CountLine : nullptr);
  }
  for (auto& thread : threads) thread.join();
  SetLogCallback(nullptr);
  // Joining first makes both counts final. Three threads of 400 lines must add up to 1200, however
  // they were split.
  EXPECT_EQ(kThreads * kLinesEach, g_count.load() + static_cast<int>(console.messages().size()));
}

TEST(KavoConfigImplTest, IncludeExcludeResetAndRealise) {
  CKAVOConfigImpl config;
  EXPECT_EQ(0, config.IncludeFeature("kavo_feature_ap"));
  EXPECT_EQ(0, config.IncludeFeature("kavo_feature_rsfec"));
  // 0x04 for ap and 0x20 for rsfec. Excluding ecm, which was not included, still succeeds and
  // leaves this value.
  EXPECT_EQ(0x24u, config.WorkingFeatures());
  EXPECT_EQ(0u, config.RealisedFeatures());
  EXPECT_EQ(0, config.ExcludeFeature("kavo_feature_ecm"));
  EXPECT_EQ(0x24u, config.WorkingFeatures());
  EXPECT_EQ(0, config.ResetConfiguration());
  EXPECT_EQ(0u, config.WorkingFeatures());

  EXPECT_EQ(0, config.IncludeFeature("kavo_feature_ModuleReport"));
  EXPECT_EQ(0, config.IncludeFeature("kavo_feature_indev_wrap"));
  EXPECT_EQ(0, config.Realise());
  EXPECT_EQ(0x401u, config.RealisedFeatures());
  EXPECT_EQ(0, config.ExcludeFeature("kavo_feature_indev_wrap"));
  EXPECT_EQ(0x400u, config.WorkingFeatures());
  EXPECT_EQ(0x401u, config.RealisedFeatures());
  // A reset goes back to the last realised set: to 0 above, where nothing had been realised, and
  // to 0x401 here, which brings back the bit excluded since.
  EXPECT_EQ(0, config.ResetConfiguration());
  EXPECT_EQ(0x401u, config.WorkingFeatures());
  EXPECT_EQ(0, config.Reserved1());
  EXPECT_EQ(0, config.Reserved2());
}

// Matching is exact: another case, a trailing space or a shortened name gives 0.
TEST(KavoConfigImplTest, EveryNameHasItsBitAndOnlyExactNamesCount) {
  const struct {
    const char* name;
    uint32_t bit;
  } cases[] = {
      {"kavo_feature_indev_wrap", 0x001}, {"kavo_feature_outdev_wrap", 0x002}, {"kavo_feature_ap", 0x004},
      {"kavo_feature_ecm", 0x008}, {"kavo_feature_agcw", 0x010}, {"kavo_feature_rsfec", 0x020},
      {"kavo_feature_SpeechBreakDetect", 0x100}, {"kavo_feature_aecmaec", 0x200},
      {"kavo_feature_ModuleReport", 0x400}, {"kavo_feature_AP", 0}, {"kavo_feature_ap ", 0},
      {"kavo_feature_a", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bit, CKAVOConfigImpl::FeatureBit(c.name)) << c.name;
}

TEST(KavoConfigImplTest, UnknownNamesWarnAndChangeNothing) {
  CKAVOConfigImpl config;
  config.IncludeFeature("kavo_feature_agcw");
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(-1, config.IncludeFeature("kavo_feature_AP"));
  EXPECT_EQ(-1, config.ExcludeFeature("kavo_feature_AGCW"));
  EXPECT_EQ(0x10u, config.WorkingFeatures());
  const auto messages = kavo_log_test::KavoMessages(console);
  EXPECT_EQ((std::vector<std::string>{
                "[WARNING] CKAVOConfigImpl::IncludeFeature -- Unknown Feature [kavo_feature_AP]",
                "[WARNING] CKAVOConfigImpl::ExcludeFeature -- Unknown Feature [kavo_feature_AGCW]"}),
            messages);
  ASSERT_FALSE(console.messages().empty());
  // The line's own level is INFO although its text says [WARNING]. Searching backwards from
  // position 0 makes this a test of how the line starts.
  EXPECT_EQ(0u, console.messages()[0].rfind("[KAVO] [INFO] [kavo_config_impl.cpp:", 0));
}

TEST(KavoDumpPathTest, JoinsDocumentsFolderAndNameAndCreatesTheFolder) {
  plat::ScopedTestHome home;
  const std::string folder = plat::AppPaths::documents() + "/KAVO_DBG_DUMP";
  ASSERT_FALSE(std::filesystem::exists(folder));
  char out[kKavoDumpPathBytes];
  BuildDumpFilePath("VAD_Dump.wav", out);
  EXPECT_EQ(folder + "/VAD_Dump.wav", std::string(out));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  BuildDumpFilePath("second.pcm", out);
  EXPECT_EQ(folder + "/second.pcm", std::string(out));
}

TEST(KavoDumpPathTest, PathsThatDoNotFitLeaveTheBufferEmpty) {
  plat::ScopedTestHome home;
  const std::string folder = plat::AppPaths::documents() + "/KAVO_DBG_DUMP";
  char out[kKavoDumpPathBytes];
  // Filled so that an empty result proves the call wrote the NUL itself.
  std::memset(out, 'x', sizeof(out));
  BuildDumpFilePath(std::string(1000, 'n').c_str(), out);
  EXPECT_STREQ("", out);

  // Folder, separator and name filling 1023 characters still fit with the NUL.
  ASSERT_LT(folder.size() + 2, 1023u);
  // The check above keeps this unsigned subtraction from wrapping. One more character, as tried
  // below, empties the buffer instead of cutting the name.
  const std::string longest(1023 - folder.size() - 1, 'k');
  BuildDumpFilePath(longest.c_str(), out);
  EXPECT_EQ(folder + "/" + longest, std::string(out));
  BuildDumpFilePath((longest + "k").c_str(), out);
  EXPECT_STREQ("", out);

  std::memset(out, 'x', sizeof(out));
  BuildDumpFilePath(nullptr, out);
  EXPECT_STREQ("", out);
  BuildDumpFilePath("a", nullptr);  // no buffer: nothing to do
}

TEST(KavoDumpPathTest, AFolderThatCannotBeMadeLeavesTheFileInDocuments) {
  plat::ScopedTestHome home;
  ASSERT_TRUE(plat::AppPaths::ensureFolders());
  const std::string documents = plat::AppPaths::documents();
  {
    // A plain file holding the folder's name stops the folder from being created. The documents
    // folder must exist before this, or the file could not be opened.
    std::FILE* blocker = std::fopen((documents + "/KAVO_DBG_DUMP").c_str(), "w");
    ASSERT_NE(nullptr, blocker);
    std::fclose(blocker);
  }
  char out[kKavoDumpPathBytes];
  BuildDumpFilePath("VAD_Dump.wav", out);
  EXPECT_EQ(documents + "/VAD_Dump.wav", std::string(out));
}

}  // namespace kavo_log_line_test
