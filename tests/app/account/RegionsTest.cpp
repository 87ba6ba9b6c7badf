/*
 * Drives LocalMgr through its shared instance, with a small in-memory country list for the lookup
 * tests and the application's own resource for the two loading tests. A nation code picks a
 * country, the province and city codes then narrow it, and the language set in LangUtil decides
 * whether names or codes are joined with hyphens. The history tests go through the signed-in user
 * and the user defaults. Because these objects are shared by the whole process, the fixture resets
 * the language and the manager before each test, and a test that wants the resource has to drop
 * the small list first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/account/LocalMgr.h"
#include "app/core/LangUtil.h"
#include "platform/Json.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace regionstest {

// Three kinds of country: several provinces, one province with cities,
// none at all.
constexpr const char* kSmallList = R"([
  {"name": "中国", "name_fanti": "中國", "code": "China", "areanumber": "86", "state": [
    {"name": "北京", "name_fanti": "北京", "code": "Beijing", "city": [
      {"name": "东城", "name_fanti": "東城", "code": "Dongcheng"}]},
    {"name": "浙江", "name_fanti": "浙江", "code": "Zhejiang", "city": [
      {"name": "杭州", "name_fanti": "杭州", "code": "Hangzhou"}]},
    {"name": "西藏", "name_fanti": "西藏", "code": "Tibet"}]},
  {"name": "台湾", "name_fanti": "台灣", "code": "Taiwan", "areanumber": "886", "state": [
    {"name": "台湾省", "name_fanti": "台灣省", "code": "TW", "city": [
      {"name": "台北", "name_fanti": "台北", "code": "Taipei"}]}]},
  {"name": "新加坡", "name_fanti": "新加坡", "code": "Singapore", "areanumber": "65"}
])";

class RegionsTest : public apptest::ClientTest {
 protected:
  // The base fixture goes first. The small list is installed after the manager's reset, because a
  // reset discards the buffer and the next lookup would then read the resource instead.
  void SetUp() override {
    apptest::ClientTest::SetUp();
    LangUtil::resetForTesting();
    LocalMgr::sharedInstance().resetForTesting();
    LocalMgr::sharedInstance().setBufferList(*plat::json::parse(kSmallList));
  }
  // Resets the manager before the base fixture is taken down, so the small list doesn't reach a
  // test of another suite in the same process.
  void TearDown() override {
    LocalMgr::sharedInstance().resetForTesting();
    apptest::ClientTest::TearDown();
  }
};

// One row of the lookup table. The three codes are optional because an absent code and an
// unmatched one take different paths: with Tibet as province, no city still gives 中国-西藏, while no
// nation gives an empty text.
struct RegionCase {
  const char* language;
  std::optional<std::string> nation, province, city;
  const char* expected;
};

TEST_F(RegionsTest, DisplayTextFollowsTheStoredCodes) {
  const RegionCase cases[] = {
      // Three equal codes: the country alone, even with provinces.
      {"zh-Hans", "China", "China", "China", "中国"},
      {"zh-Hans", "China", "Zhejiang", "Hangzhou", "中国-浙江-杭州"},
      {"zh-Hant", "China", "Zhejiang", "Hangzhou", "中國-浙江-杭州"},
      // A province code passed as city code stops at the province.
      {"zh-Hans", "China", "Beijing", "Beijing", "中国-北京"},
      {"zh-Hans", "China", "Tibet", "Tibet", "中国-西藏"},
      // No city: only a province without cities is named.
      {"zh-Hans", "China", "Tibet", std::nullopt, "中国-西藏"},
      {"zh-Hans", "China", "Zhejiang", std::nullopt, ""},
      // A single province with cities: country and city, whatever the province.
      {"zh-Hans", "Taiwan", "Taipei", "Taipei", "台湾-台北"},
      {"zh-Hans", "Taiwan", "anything", "Taipei", "台湾-台北"},
      {"zh-Hans", "Singapore", "Singapore", "Singapore", "新加坡"},
      {"zh-Hans", "Singapore", "x", "y", "新加坡"},
      // Every other language reads the code.
      {"en", "China", "Zhejiang", "Hangzhou", "China-Zhejiang-Hangzhou"},
      {"en", "Taiwan", "TW", "Taipei", "Taiwan-Taipei"},
      {"en", "Atlantis", "a", "b", ""},
      {"en", std::nullopt, "Zhejiang", "Hangzhou", ""},
  };
  for (const auto& c : cases) {
    // The language is set anew for each row and getLocalString follows it at once: Zhejiang and
    // Hangzhou read 中国-浙江-杭州, 中國-浙江-杭州 or China-Zhejiang-Hangzhou from the same list.
    LangUtil::setUserlanguage(c.language);
    EXPECT_EQ(LocalMgr::sharedInstance().getLocalString(c.nation, c.province, c.city), c.expected)
        << c.language << " " << c.nation.value_or("<none>") << "/" << c.province.value_or("<none>")
        << "/" << c.city.value_or("<none>");
  }
}

TEST_F(RegionsTest, AnAbsentNationDoesNotReadTheList) {
  // A null buffer and a resource folder that doesn't exist leave the manager without a source of
  // countries. Lookups must then come back empty rather than fail.
  LocalMgr::sharedInstance().setBufferList(Json::Value());
  // The resource path belongs to the process-wide main bundle, so it is kept here and put back on
  // the last line. The checks between are EXPECT, not ASSERT: a failed one doesn't return early
  // and skip the restoring, which the resource tests depend on.
  const std::string resources = plat::Bundle::main().resourcePath();
  plat::Bundle::main().setResourcePath("/nonexistent-resources");
  EXPECT_EQ(LocalMgr::sharedInstance().getLocalString(std::nullopt, "a", "b"), "");
  EXPECT_TRUE(LocalMgr::sharedInstance().countryList().empty());
  EXPECT_FALSE(LocalMgr::sharedInstance().oneCountryData("China").has_value());
  plat::Bundle::main().setResourcePath(resources);
}

TEST_F(RegionsTest, CountriesAndNames) {
  const auto countries = LocalMgr::sharedInstance().countryList();
  // Stops the test on a wrong size, since the indexes 0 and 2 below would otherwise run past the
  // end.
  ASSERT_EQ(countries.size(), 3u);
  EXPECT_EQ(countries[0].code, "China");
  EXPECT_EQ(countries[0].localArray.size(), 3u);
  // Singapore has no "state" key at all; that must read as an empty list of provinces.
  EXPECT_TRUE(countries[2].localArray.empty());
  ASSERT_TRUE(LocalMgr::sharedInstance().oneCountryData("Taiwan").has_value());
  EXPECT_EQ(LocalMgr::sharedInstance().oneCountryData("Taiwan")->areanumber, "886");
  LangUtil::setUserlanguage("zh-Hant");
  EXPECT_EQ(LocalMgr::sharedInstance().getCountryName("Taiwan"), "台灣");
  // An unknown code gives no value rather than an empty name, so callers can tell the two apart.
  EXPECT_FALSE(LocalMgr::sharedInstance().getCountryName("Atlantis").has_value());
}

TEST_F(RegionsTest, TheApplicationsListLoadsFromItsResource) {
  // Drops the small list from SetUp. Without this the checks below would pass on it, as it also
  // has China with 86 and provinces.
  LocalMgr::sharedInstance().resetForTesting();
  const auto china = LocalMgr::sharedInstance().oneCountryData("China");
  ASSERT_TRUE(china.has_value());
  EXPECT_EQ(china->areanumber, "86");
  EXPECT_FALSE(china->localArray.empty());
}

// The lists show the countries in the resource's order: the Chinese
// regions first, the others after them in alphabetical order (as a reader
// looks them up).
TEST_F(RegionsTest, TheApplicationsListPutsTheChineseRegionsFirstAndTheOthersInAlphabeticalOrder) {
  LocalMgr::sharedInstance().resetForTesting();
  std::vector<std::string> codes;
  for (const LocalModel& country : LocalMgr::sharedInstance().countryList()) codes.push_back(country.code);
  // More than four codes keep begin() + 3 in range and leave at least two other countries, so the
  // order check below compares something.
  ASSERT_GT(codes.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 3),
            (std::vector<std::string>{"China", "Hong Kong", "Taiwan"}));
  const std::vector<std::string> others(codes.begin() + 3, codes.end());
  // The strings are compared byte by byte, so a space sorts before letters and capitals before
  // small letters. The list is written out only when the check fails.
  EXPECT_TRUE(std::is_sorted(others.begin(), others.end())) << plat::json::write([&] {
    Json::Value list(Json::arrayValue);
    for (const std::string& code : others) list.append(code);
    return list;
  }());
}

TEST_F(RegionsTest, HistoryKeepsOneEntryPerUserAndCallingCode) {
  EXPECT_TRUE(LocalMgr::sharedInstance().getHistoryLocalModel().empty());
  LocalModel taiwan = *LocalMgr::sharedInstance().oneCountryData("Taiwan");
  apptest::signIn("7", "t");
  LocalMgr::sharedInstance().saveLocalModel(taiwan);
  // The second save of the same country by the same user must replace the first: both go under the
  // key 7-886, made of the user id and the calling code.
  LocalMgr::sharedInstance().saveLocalModel(taiwan);
  ASSERT_EQ(LocalMgr::sharedInstance().getHistoryLocalModel().size(), 1u);
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(kLocalModelHistoryKey);
  EXPECT_TRUE(stored.isMember("7-886"));

  apptest::signIn("8", "t");
  LocalMgr::sharedInstance().saveLocalModel(taiwan);
  const auto history = LocalMgr::sharedInstance().getHistoryLocalModel();
  // The history isn't filtered by user: user 8 also sees the entry saved by user 7, so Taiwan
  // appears twice, under 7-886 and 8-886.
  ASSERT_EQ(history.size(), 2u);
  for (const auto& entry : history) {
    EXPECT_EQ(entry.code, "Taiwan");
    EXPECT_EQ(entry.name_fanti, "台灣");
    EXPECT_EQ(entry.areanumber, "886");
    // Provinces aren't kept in the history, although the saved country had one.
    EXPECT_TRUE(entry.localArray.empty());
  }
}

TEST_F(RegionsTest, SavedCountryRecordKeepsItsFourTexts) {
  const LocalModel china = *LocalMgr::sharedInstance().oneCountryData("China");
  // Goes to the saved form and back without touching the store. China has three provinces in the
  // list, so the empty localArray below shows that the record leaves them out.
  const LocalModel back = LocalModelSave::initWithLocalModel(china).toLocalModel();
  EXPECT_EQ(back.name, "中国");
  EXPECT_EQ(back.code, "China");
  EXPECT_EQ(back.areanumber, "86");
  EXPECT_TRUE(back.localArray.empty());
}

}  // namespace regionstest
