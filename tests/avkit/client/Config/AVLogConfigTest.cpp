// The log configuration file "av_log_config.xml" of the Documents folder:
// the default file, level names and their thresholds, what a write keeps,
// and files that do not read.
#include <gtest/gtest.h>

#include <string>

#include "avkit/client/Config/AVLogConfig.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace {

using corvane::av::AVLogConfig;

// The file name on its own, because the configtest helpers put the Documents path in front of it.
// AVLogConfig takes no name and has its own path, which the first test checks against this one.
constexpr const char* kFile = "av_log_config.xml";
constexpr const char* kDefaultFile = "<config><log><Level>debug</Level></log></config>";

// The layout matches what Write produces, with no declaration and no whitespace, so one string
// serves both as input and as the expected file. WithLevel("debug") equals kDefaultFile. The level
// goes in unescaped, so it must not hold markup characters.
std::string WithLevel(const std::string& level) {
  return "<config><log><Level>" + level + "</Level></log></config>";
}

// GoogleTest builds a new fixture for each test. home_ is declared before lines_, so it is set up
// first and torn down last.
class LogConfigTest : public ::testing::Test {
 protected:
  std::string File() { return configtest::ReadDocumentsFile(kFile).value_or("<none>"); }

  plat::ScopedTestHome home_;
  roomtest::WriterLines lines_;
};

TEST_F(LogConfigTest, WithoutAFileTheDefaultIsWrittenAndTheThresholdIs5) {
  EXPECT_EQ(AVLogConfig::FilePath(), plat::AppPaths::documents() + "/av_log_config.xml");
  AVLogConfig config;
  EXPECT_FALSE(config.Read());
  EXPECT_EQ(config.GetLevel(), 5);
  EXPECT_TRUE(config.Write());
  EXPECT_EQ(File(), kDefaultFile);
  EXPECT_EQ(config.GetLevel(), 5);
  // What was written reads again.
  AVLogConfig again;
  EXPECT_TRUE(again.Read());
  EXPECT_EQ(again.GetLevel(), 5);
}

struct LevelCase {
  const char* level;  // the Level element's text
  int threshold;
  const char* written;  // the Level text the write-back holds
};

// The threshold and the stored text are checked apart: "verbose" gives 0 yet is written back as
// "verbose". The empty row is the exception to keeping the text, as it reads successfully, gives 5
// and is written as "0".
TEST_F(LogConfigTest, LevelNamesGiveTheirThresholdsAndTheFileKeepsWhatItHeld) {
  const LevelCase cases[] = {
      {"interface", 1, "interface"}, {"fault", 2, "fault"}, {"audio", 3, "audio"},
      {"error", 4, "error"},         {"debug", 5, "debug"},
      // Letter case counts; unknown names give 0 and stay in the file.
      {"Error", 0, "Error"},         {"verbose", 0, "verbose"},
      // A number is no name: the threshold falls back to "debug".
      {"4", 5, "4"},                 {"", 5, "0"},
  };
  for (const LevelCase& c : cases) {
    configtest::WriteDocumentsFile(kFile, WithLevel(c.level));
    // A new object for each row is needed because a failed read keeps the earlier level, which
    // could hide a row that did not read.
    AVLogConfig config;
    EXPECT_TRUE(config.Read()) << c.level;
    EXPECT_EQ(config.GetLevel(), c.threshold) << c.level;
    EXPECT_TRUE(config.Write()) << c.level;
    EXPECT_EQ(File(), WithLevel(c.written)) << c.level;
  }
  // The static lookup has no fallback to 5; a name that differs only in case gives 0.
  EXPECT_EQ(AVLogConfig::LevelOfName("error"), 4);
  EXPECT_EQ(AVLogConfig::LevelOfName("ERROR"), 0);
}

// The comparison covers the whole text: the root "settings" becomes "config", the declaration and
// whitespace go, and "log" comes before "upload" although the input has them the other way round.
TEST_F(LogConfigTest, ElementsBesideTheLogSurviveTheWriteBackUnderTheRootConfig) {
  configtest::WriteDocumentsFile(
      kFile, "<?xml version=\"1.0\"?>\n<settings>\n  <upload><on>true</on><server>local</server></upload>\n"
             "  <log><Level>error</Level><path>/tmp/av</path></log>\n</settings>\n");
  AVLogConfig config;
  ASSERT_TRUE(config.Read());
  EXPECT_EQ(config.GetLevel(), 4);
  ASSERT_TRUE(config.Write());
  EXPECT_EQ(File(), "<config><log><Level>error</Level><path>/tmp/av</path></log>"
                    "<upload><on>true</on><server>local</server></upload></config>");
}

TEST_F(LogConfigTest, FilesThatDoNotReadLeaveAFreshConfigurationToTheDefault) {
  // This text is well formed and holds a valid level, so only its depth can make it fail: config,
  // log and 70 nested elements make 72 levels, against a bound of 64.
  std::string deep = "<config><log><Level>error</Level>";
  for (int i = 0; i < 70; ++i) deep += "<a>";
  deep += "1";
  for (int i = 0; i < 70; ++i) deep += "</a>";
  deep += "</log></config>";
  const char* const cases[] = {
      "<config><log><Level>error</Level></log>",  // unclosed
      "<config><log><Level>error</Level></config>",
      "<config><logs><Level>error</Level></logs></config>",  // no "log"
      "<config><log>error</log></config>",                   // "log" holds only text
      "<config>error</config>",
      "\x01\xfe not xml at all",
      "",
  };
  for (const char* text : cases) {
    configtest::WriteDocumentsFile(kFile, text);
    AVLogConfig config;
    EXPECT_FALSE(config.Read()) << text;
    // Several of these texts contain "error", so a threshold of 5 rather than 4 shows that nothing
    // was taken from a rejected file.
    EXPECT_EQ(config.GetLevel(), 5) << text;
    // Writing after the failed read replaces the unreadable file with the default.
    EXPECT_TRUE(config.Write()) << text;
    EXPECT_EQ(File(), kDefaultFile) << text;
  }
  configtest::WriteDocumentsFile(kFile, deep);
  AVLogConfig config;
  EXPECT_FALSE(config.Read()) << "nested past the bound";
  // The count of one also shows that the shallow files read earlier in this test failed for other
  // reasons.
  EXPECT_EQ(lines_.count("Read. xml nested deeper than 64"), 1);
}

TEST_F(LogConfigTest, AFileThatDoesNotReadKeepsTheLevelReadBeforeAndSaysWhy) {
  configtest::WriteDocumentsFile(kFile, WithLevel("error"));
  AVLogConfig config;
  ASSERT_TRUE(config.Read());
  // The root is left unclosed. Had "fault" been taken from it, the level would be 2 instead of the
  // 4 kept from the first read.
  configtest::WriteDocumentsFile(kFile, "<config><log><Level>fault</Level></log>");
  EXPECT_FALSE(config.Read());
  EXPECT_EQ(config.GetLevel(), 4);
  bool said = false;
  // Only the prefix is matched, since the text after it depends on the parser's message.
  for (const std::string& line : lines_.all()) said = said || line.find("Read. invalid xml: ") != std::string::npos;
  EXPECT_TRUE(said);
  ASSERT_TRUE(config.Write());
  EXPECT_EQ(File(), WithLevel("error")) << "the configuration read before is written";
}

TEST_F(LogConfigTest, AWriteWithoutADocumentsFolderFailsAndChangesNothing) {
  // Without the folder the write has nowhere to go. The last check would also catch a Write that
  // created the folder itself.
  ASSERT_TRUE(plat::FileManager::removeItem(plat::AppPaths::documents()));
  AVLogConfig config;
  EXPECT_FALSE(config.Write());
  EXPECT_EQ(config.GetLevel(), 5);
  EXPECT_FALSE(plat::FileManager::fileExists(AVLogConfig::FilePath()));
}

}  // namespace
