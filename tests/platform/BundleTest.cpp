/*
 * Checks how strings tables are parsed, how a language folder is chosen, and how strings and files
 * are then looked up. The parser tests pass text straight in and need no files. The BundleTest
 * fixture writes a small resource tree into a test home, points the shared main bundle at it and
 * puts the old path back afterwards. Preferred languages reach the bundle as overrides in
 * BuildSettings. The last test uses the build's own resources and so relies on that path having
 * been restored.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"

namespace plat {
namespace {

using Table = Bundle::StringTable;

struct ParseCase {
  // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits and
  // underscores.
  const char* name;
  // A std::string and not a char pointer, because the UTF-16 cases contain zero bytes. Their
  // length of 18 is two bytes of byte order mark and eight characters of two bytes each.
  std::string text;
  Table expected;
};

// GoogleTest calls this to describe a parameter; without it a failure would print the whole
// struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class StringsFormat : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringsFormat, ReadsEntriesCommentsAndEscapes) {
  const auto table = Bundle::parseStrings(GetParam().text);
  ASSERT_TRUE(table) << GetParam().text;
  EXPECT_EQ(*table, GetParam().expected);
}

// The escapes traced: \UD83D\UDE00 is a surrogate pair and becomes one character, while half a
// pair becomes U+FFFD, the bytes EF BF BD. An octal escape takes three digits at most, so \0102 is
// a backspace followed by the digit 2. In the expected text "\xBD" and "b" are separate literals
// because b is a hex digit and would be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, StringsFormat,
    ::testing::Values(
        ParseCase{"Plain", "\"ok\" = \"OK\";\n\"cancel\"=\"Cancel\";", {{"ok", "OK"}, {"cancel", "Cancel"}}},
        ParseCase{"Empty", "", {}},
        ParseCase{"Comments",
                  "/* Alert buttons\n   of the app */\n\"ok\" = /* inline */ \"OK\"; // trailing\n"
                  "// \"commented\" = \"out\";\n",
                  {{"ok", "OK"}}},
        ParseCase{"Escapes", R"("k" = "say \"hi\"\\ \n\t\r end";)", {{"k", "say \"hi\"\\ \n\t\r end"}}},
        ParseCase{"UnicodeEscapes", R"("k" = "\U00e9\u4E2D\UD83D\UDE00";)", {{"k", "é中😀"}}},
        ParseCase{"LoneSurrogate", R"("k" = "a\UD83Db";)", {{"k", "a\xEF\xBF\xBD" "b"}}},
        ParseCase{"LoneSurrogateAtTheEnd", R"("k" = "a\UD83D";)", {{"k", "a\xEF\xBF\xBD"}}},
        ParseCase{"OctalEscape", R"("k" = "\101\0102";)", {{"k", "A\b2"}}},
        ParseCase{"RawUtf8AndNoBreakSpace", "\"Latest Update: %@\" = \"最后更新\xC2\xA0%@\";",
                  {{"Latest Update: %@", "最后更新\xC2\xA0%@"}}},
        ParseCase{"UnquotedKeysAndValues", "demvo_cancle = Cancel;\nok = \"OK\";",
                  {{"demvo_cancle", "Cancel"}, {"ok", "OK"}}},
        ParseCase{"KeyAlone", "\"Done\";", {{"Done", "Done"}}},
        ParseCase{"LastRepeatWins", "\"k\" = \"1\"; \"k\" = \"2\";", {{"k", "2"}}},
        ParseCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
        ParseCase{"Utf16LittleEndian",
                  std::string("\xFF\xFE\"\0k\0\"\0=\0\"\0-N\"\0;\0", 18), {{"k", "中"}}},
        ParseCase{"Utf16BigEndian", std::string("\xFE\xFF\0\"\0k\0\"\0=\0\"N-\0\"\0;", 18),
                  {{"k", "中"}}}),
    [](const auto& info) { return std::string(info.param.name); });

class MalformedStrings : public ::testing::TestWithParam<std::string> {};

// One error costs the entire table: in the case with the open comment the first entry is well
// formed, and still nothing is returned.
TEST_P(MalformedStrings, AreRefusedWhole) { EXPECT_FALSE(Bundle::parseStrings(GetParam())); }

// Unlike the last entry of a property list in braces, the final entry here needs its semicolon
// too. The last two cases are a \U with no hex digits after it and a text that ends right after a
// backslash.
INSTANTIATE_TEST_SUITE_P(Refused, MalformedStrings,
                         ::testing::Values("\"k\" = \"v\"", "\"k\" = \"v", "\"k\" = ;",
                                           "\"a\" = \"b\"; /* open", "= \"v\";", "\"k\" \"v\";",
                                           "\"k\" = \"\\U\";", "\"k\" = \"ab\\"));

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = home_.path() + "/resources";
    // Has to be read before setResourcePath below, or TearDown would restore the test's own
    // folder.
    previous_ = Bundle::main().resourcePath();
    write("en.lproj/Localizable.strings", "\"hello\" = \"Hello\";");
    write("en.lproj/tobrek.strings", "\"ok\" = \"OK\";");
    write("zh-Hans.lproj/Localizable.strings", "\"hello\" = \"你好\";");
    write("zh-Hans.lproj/tobrek.strings", "\"ok\" = \"确定\";");
    // This language has no Localizable table, which the tests use to show what a missing table
    // answers.
    write("zh-Hant.lproj/tobrek.strings", "\"ok\" = \"確定\";");
    write("LocalList.json", "[]");
    // Lies only in the language folder, not at the top, so finding it proves that the folder was
    // searched.
    write("en.lproj/Intro.txt", "english intro");
    Bundle::main().setResourcePath(resources_);
  }
  void TearDown() override {
    Bundle::main().setResourcePath(previous_);
    // Also drops what prefer() set.
    BuildSettings::shared().resetForTesting();
  }
  // Makes the folder of the file first, so a relative path may name a new language. A failed
  // ASSERT in a helper leaves only the helper; the test itself goes on.
  void write(const std::string& relative, const std::string& content) {
    const std::string path = resources_ + "/" + relative;
    ASSERT_TRUE(FileManager::createDirectory(path.substr(0, path.find_last_of('/')), true));
    ASSERT_TRUE(FileManager::writeAtomically(path, content));
  }
  // The order of the list is the order of preference. It holds until the settings are reset in
  // TearDown.
  void prefer(std::initializer_list<const char*> languages) {
    Json::Value list(Json::arrayValue);
    for (const char* language : languages) list.append(language);
    BuildSettings::shared().overrideForTesting("device.preferredLanguages", list);
  }
  ScopedTestHome home_;
  std::string resources_;
  std::string previous_;
};

TEST_F(BundleTest, InformationValuesComeFromTheBuildSettings) {
  Bundle& bundle = Bundle::main();
  EXPECT_EQ(bundle.bundleIdentifier(), "com.tavolen.student");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString(), "Tavolen");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion").asString(), "1");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString(), "1.0.0");
  EXPECT_TRUE(bundle.objectForInfoDictionaryKey("UILaunchImages").isArray());
  EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isNull());
  BuildSettings::shared().overrideForTesting("bundle.CFBundleShortVersionString", "2.0.1");
  // The override shows at once, so the dictionary isn't a copy kept from an earlier call.
  EXPECT_EQ(bundle.infoDictionary()["CFBundleShortVersionString"].asString(), "2.0.1");
}

struct LanguageCase {
  std::vector<std::string> preferred;
  std::string localization;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
  for (const auto& language : c.preferred) *os << language << " ";
  *os << "-> " << c.localization;
}

// Takes the parameter through WithParamInterface because BundleTest is already a test class;
// TestWithParam would bring in a second Test base.
class PreferredLanguages : public BundleTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PreferredLanguages, PickTheFolderOfTheFirstLanguageThatHasOne) {
  Json::Value list(Json::arrayValue);
  for (const auto& language : GetParam().preferred) list.append(language);
  BuildSettings::shared().overrideForTesting("device.preferredLanguages", list);
  EXPECT_EQ(Bundle::main().preferredLocalization(), GetParam().localization);
}

// The folders are en, zh-Hans and zh-Hant. A region is dropped to find a match, so zh-Hans-CN
// gives zh-Hans. fr has no folder, so the next language is tried, and en is the answer when none
// fits. zh-HK ends there too, as no folder is called zh.
INSTANTIATE_TEST_SUITE_P(
    Matching, PreferredLanguages,
    ::testing::Values(LanguageCase{{"zh-Hans"}, "zh-Hans"}, LanguageCase{{"zh-Hans-CN"}, "zh-Hans"},
                      LanguageCase{{"zh-Hant-TW"}, "zh-Hant"}, LanguageCase{{"en-GB"}, "en"},
                      LanguageCase{{"fr", "zh-Hant"}, "zh-Hant"}, LanguageCase{{"fr"}, "en"},
                      LanguageCase{{"zh-HK"}, "en"}));

TEST_F(BundleTest, LocalizedStringsByTableAndLanguage) {
  prefer({"zh-Hans-CN"});
  Bundle& bundle = Bundle::main();
  EXPECT_EQ(bundle.localizedStringForKey("hello", "", ""), "你好") << "default table";
  EXPECT_EQ(bundle.localizedStringForKey("hello", "", "Localizable"), "你好");
  EXPECT_EQ(bundle.localizedStringForKey("ok", "", "tobrek"), "确定");
  EXPECT_EQ(bundle.localizedStringForKey("ok", "", "tobrek", "en"), "OK");
  EXPECT_EQ(bundle.localizedStringForKey("ok", "", "tobrek", "zh-Hant"), "確定");
  // With an empty fallback a missing key answers itself; the next line shows a given fallback
  // winning over the key.
  EXPECT_EQ(bundle.localizedStringForKey("missing_key", "", "tobrek"), "missing_key");
  EXPECT_EQ(bundle.localizedStringForKey("missing_key", "fallback", "tobrek"), "fallback");
  EXPECT_EQ(bundle.localizedStringForKey("ok", "", "kesra"), "ok") << "a missing table";
  // A named language is not left for another one: the answer is the key, although en and zh-Hans
  // both have this string.
  EXPECT_EQ(bundle.localizedStringForKey("hello", "", "Localizable", "zh-Hant"), "hello");
  EXPECT_EQ(bundle.localizedStringForKey("ok", "", "tobrek", "fr"), "ok") << "no such folder";
  EXPECT_EQ(bundle.localizedStringForKey("", "", "tobrek"), "");
}

TEST_F(BundleTest, ALanguageFolderOpensAsABundleOfItsOwn) {
  const auto path = Bundle::main().pathForResource("zh-Hant", "lproj");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, resources_ + "/zh-Hant.lproj");
  const auto language = Bundle::bundleWithPath(*path);
  ASSERT_TRUE(language);
  EXPECT_EQ(language->localizedStringForKey("ok", "", "tobrek"), "確定");
  // The bundle of one language sees only its own folder, so it doesn't fall back to the main
  // bundle's tables.
  EXPECT_EQ(language->localizedStringForKey("hello", "", ""), "hello");
  // The build's information values belong to the main bundle alone.
  EXPECT_TRUE(language->infoDictionary().empty());
  EXPECT_FALSE(Bundle::main().pathForResource("fr", "lproj"));
  EXPECT_EQ(Bundle::bundleWithPath(resources_ + "/fr.lproj"), nullptr);
  // A path that exists but is a file is refused like one that doesn't exist.
  EXPECT_EQ(Bundle::bundleWithPath(resources_ + "/LocalList.json"), nullptr);
}

TEST_F(BundleTest, ResourcesByNameAndType) {
  prefer({"en"});
  EXPECT_EQ(Bundle::main().pathForResource("LocalList", "json"), resources_ + "/LocalList.json");
  // With an empty type the name is taken as the full file name and no dot is added.
  EXPECT_EQ(Bundle::main().pathForResource("LocalList.json", ""), resources_ + "/LocalList.json");
  EXPECT_EQ(Bundle::main().pathForResource("Intro", "txt"), resources_ + "/en.lproj/Intro.txt");
  EXPECT_FALSE(Bundle::main().pathForResource("Shaderv", "glsl"));
  // Names come without the .lproj ending.
  EXPECT_EQ(Bundle::main().localizations(), (std::vector<std::string>{"en", "zh-Hans", "zh-Hant"}));
}

// A folder the host sets is looked at anew on every lookup: a file written
// after a lookup is found by the next one.
TEST_F(BundleTest, ASetFolderShowsAFileWrittenAfterALookup) {
  prefer({"en"});
  // A miss must not be remembered, or the lookup after the write would fail as well.
  EXPECT_FALSE(Bundle::main().pathForResource("later", "png"));
  write("later.png", "x");
  EXPECT_EQ(Bundle::main().pathForResource("later", "png"), resources_ + "/later.png");
  write("en.lproj/later.txt", "x");
  EXPECT_EQ(Bundle::main().pathForResource("later", "txt"), resources_ + "/en.lproj/later.txt");
}

TEST_F(BundleTest, TablesAreParsedOnceAndCached) {
  prefer({"en"});
  EXPECT_EQ(Bundle::main().localizedStringForKey("ok", "", "tobrek"), "OK");
  write("en.lproj/tobrek.strings", "\"ok\" = \"Okay\";");
  // The changed file goes unnoticed until clearCaches, so code that rewrites a table has to call
  // it.
  EXPECT_EQ(Bundle::main().localizedStringForKey("ok", "", "tobrek"), "OK") << "cached";
  const auto first = Bundle::main().stringTable("tobrek");
  // Compares pointers, not contents: the preferred language and the same language by name must
  // lead to one cached table.
  EXPECT_EQ(first, Bundle::main().stringTable("tobrek", "en")) << "one parsed table";
  Bundle::clearCaches();
  EXPECT_EQ(Bundle::main().localizedStringForKey("ok", "", "tobrek"), "Okay");
}

TEST_F(BundleTest, ABrokenTableAnswersTheKeys) {
  write("en.lproj/varsk.strings", "\"today\" = \"Today\"");  // no ";"
  // To a caller a table that can't be parsed looks just like a missing one.
  EXPECT_EQ(Bundle::main().localizedStringForKey("today", "", "varsk", "en"), "today");
  EXPECT_EQ(Bundle::main().stringTable("varsk", "en"), nullptr);
}

// The build's own resources are answered from their listing: the same
// answers as looking at the files, at the top, in the preferred language
// folder, for folders, subpaths and names that are nowhere.
TEST(BuiltResourcesTest, AreAnsweredFromTheirListingAsTheFilesAre) {
  Bundle& bundle = Bundle::main();
  const std::string root = bundle.resourcePath();
  // Stops here if an earlier test left the main bundle on another folder, since nothing below
  // would then test the build's listing.
  ASSERT_EQ(root, BuildSettings::sourceDir() + "/resources");
  BuildSettings::shared().overrideForTesting("device.preferredLanguages", Json::Value(Json::arrayValue).append("en"));
  Bundle::clearCaches();
  // Names are matched as written: head@2x is not found although head is, with no fallback between
  // scales. A name may hold a subpath, so en.lproj/Localizable counts as top while the bare
  // Localizable is found through the language folder.
  const struct {
    const char* name;
    const char* type;
    const char* where;  // "" nowhere, "top", "en"
  } cases[] = {
      {"head", "png", "top"},          {"head@2x", "png", ""},         {"en", "lproj", "top"},
      {"Localizable", "strings", "en"}, {"no-such-picture", "png", ""}, {"en.lproj/Localizable", "strings", "top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.type);
    const std::string file = std::string(c.name) + "." + c.type;
    const auto found = bundle.pathForResource(c.name, c.type);
    const std::string where = c.where;
    if (where.empty()) {
      EXPECT_FALSE(found);
      // A miss is checked against the disk as well, so a listing that lacks an existing file fails
      // here.
      EXPECT_FALSE(FileManager::fileExists(root + "/" + file));
      EXPECT_FALSE(FileManager::fileExists(root + "/en.lproj/" + file));
    } else {
      const std::string expected = where == "top" ? root + "/" + file : root + "/en.lproj/" + file;
      EXPECT_EQ(found, expected);
      EXPECT_TRUE(FileManager::fileExists(expected));
    }
  }
  // Its languages too: every language folder, in the folder's order.
  std::vector<std::string> languages;
  for (const auto& name : FileManager::contentsOfDirectory(root).value_or(std::vector<std::string>{})) {
    // The size test leaves out a folder called just ".lproj", whose language name would be empty.
    if (name.size() > 6 && name.ends_with(".lproj") && FileManager::isDirectory(root + "/" + name)) {
      languages.push_back(name.substr(0, name.size() - 6));
    }
  }
  // Keeps the comparison below from passing on two empty lists.
  EXPECT_GE(languages.size(), 2u);
  EXPECT_EQ(bundle.localizations(), languages);
  // There is no fixture to clean up here, so the test undoes its override and empties the caches
  // itself.
  BuildSettings::shared().resetForTesting();
  Bundle::clearCaches();
}

}  // namespace
}  // namespace plat
