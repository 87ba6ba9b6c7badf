// The country and area-code list on a small list: sections by the
// collation in English and Chinese, the history section, rows without a
// calling code, the side index, search in any letter case and in
// traditional names, the choice and its history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/CountryListViewController.h"
#include "app/account/LocalMgr.h"
#include "app/account/NameIndex.h"
#include "app/account/PinyinInitials.h"
#include "app/ui/SimpleCell.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace countrylisttest {

using plat::ui::IndexPath;

// Canada and the United States share a calling code; China comes before
// Canada and Chile, 中国 before 智利; Åland has no calling code.
constexpr const char* kCountryTestList = R"([
  {"name": "阿富汗", "name_fanti": "阿富汗", "code": "Afghanistan", "areanumber": "93"},
  {"name": "奥兰群岛", "name_fanti": "奧蘭群島", "code": "Åland Islands", "areanumber": ""},
  {"name": "中国", "name_fanti": "中國", "code": "China", "areanumber": "86"},
  {"name": "加拿大", "name_fanti": "加拿大", "code": "Canada", "areanumber": "1"},
  {"name": "美国", "name_fanti": "美國", "code": "United States", "areanumber": "1"},
  {"name": "智利", "name_fanti": "智利", "code": "Chile", "areanumber": "56"},
  {"name": "德国", "name_fanti": "德國", "code": "Germany", "areanumber": "49"}
])";

// Keeps the code of each delivered choice in the order heard, so a test can compare the whole
// sequence and a second delivery would show. The code tells Canada from the United States, which
// the calling code "1" does not.
class CountryRecorder : public CountryListViewDelegate {
 public:
  void countryListDidSelected(const LocalModel& country) override { heard.push_back(country.code); }
  std::vector<std::string> heard;
};

// Runs the country list over the seven entries of kCountryTestList. Tests go through show() and
// then act on the returned list with the finger, the section helpers or search().
class CountryListTest : public accounttest::AccountScreenTest {
 protected:
  void SetUp() override {
    // The base set-up resets LocalMgr, so the small list must go in after it.
    accounttest::AccountScreenTest::SetUp();
    LocalMgr::sharedInstance().setBufferList(*plat::json::parse(kCountryTestList));
  }
  // Style and delegate are set before the push, because pushed() puts the screen on the window and
  // lets the clock run. Only a weak pointer is passed, so the test must hold its recorder for as
  // long as it touches rows. Another call replaces the window's root and nav_.
  std::shared_ptr<CountryListViewController> show(int32_t style, std::weak_ptr<CountryListViewDelegate> d = {}) {
    auto list = std::make_shared<CountryListViewController>();
    list->setListStyle(style);
    list->setDelegate(std::move(d));
    nav_ = pushed(list);
    return list;
  }
  // Gives the position of a title, which doubles as the section number since titles and sections
  // run in parallel. A history section shifts the letters: "A" is 0 without one and 1 behind
  // "Recent". An absent title gives -1.
  static int sectionTitled(const CountryListViewController& list, const std::string& title) {
    const auto& titles = list.indexTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] == title) return static_cast<int>(i);
    }
    return -1;
  }
  // The codes of a section's entries, in order.
  static std::vector<std::string> codesIn(const CountryListViewController& list, int section) {
    std::vector<std::string> codes;
    // Stops -1 from being cast to a huge index. An empty answer therefore stands for an absent
    // title as well as for a section with no entries.
    if (section < 0) return codes;
    for (const auto& entry : list.indexList()[static_cast<size_t>(section)]) codes.push_back(entry.model.code);
    return codes;
  }
  // Touches the side index's title, as a finger would.
  void touchIndexTitle(CountryListViewController& list, const std::string& title) {
    // ASSERT_ macros return from the function they stand in, which must be void; hence the helper
    // reports through them and returns nothing.
    auto index = list.tableView()->sectionIndexView();
    ASSERT_TRUE(index);
    const int at = sectionTitled(list, title);
    ASSERT_GE(at, 0);
    finger_->tap(plat::ui::TouchInjector::centerInWindow(*index->titleLabels()[static_cast<size_t>(at)]));
  }
  // The name label of a shown row.
  static std::string rowName(plat::ui::TableView& table, const IndexPath& path) {
    // The cast gives null both for a row with no cell on screen and for a cell of another class;
    // the marker text then appears in the failed comparison instead of a null being dereferenced.
    auto cell = std::dynamic_pointer_cast<SimpleCell>(table.cellForRowAtIndexPath(path));
    return cell ? cell->cellLabel()->text() : "<not shown>";
  }
  void search(CountryListViewController& list, const std::string& text) {
    auto field = list.searchField();
    // Only the first call taps the field to start searching. Later calls in the same test find the
    // search open and just exchange the query.
    if (!list.isSearching()) {
      ASSERT_TRUE(finger_->tapView(*field));
    }
    while (!field->text().empty()) field->deleteBackward();
    // The old query is erased one character at a time and the new one inserted as typing, not
    // assigned with setText. Callers read the results straight afterwards, without letting the
    // clock run.
    field->insertText(text);
  }
  static std::vector<std::string> resultCodes(const CountryListViewController& list) {
    std::vector<std::string> codes;
    for (const auto& c : list.searchResults()) codes.push_back(c.code);
    return codes;
  }
  // The stack of the latest show(). It holds the plain root and the list, so a count of 1 means
  // that the list has gone.
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST(PinyinInitialsTest, IdeographsGiveTheirInitialAndOtherCharactersHash) {
  struct Case {
    const char* text;
    char initial;
  } cases[] = {{"中", 'z'}, {"国", 'g'}, {"美", 'm'}, {"法", 'f'}, {"阿", 'a'}, {"英", 'y'}, {"德", 'd'},
               {"日", 'r'}, {"韩", 'h'}, {"一", 'y'}, {"龥", 'y'}};
  for (const auto& c : cases) {
    // Each text is a single character of the basic plane, so its first UTF-16 unit is the whole
    // character. The cases include 一 (U+4E00) and 龥 (U+9FA5).
    const std::u16string units = plat::text::toUtf16(c.text);
    EXPECT_EQ(pinyinInitial(units.front()), c.initial) << c.text;
  }
  // 0x4DFF and 0x9FA6 are the direct neighbours of 一 and 龥, so a range check off by one at either
  // end fails here. The other two are a Latin letter and a hiragana.
  for (char32_t outside : {char32_t{0x4DFF}, char32_t{0x9FA6}, char32_t{'A'}, char32_t{0x3042}}) {
    EXPECT_EQ(pinyinInitial(outside), '#') << std::hex << static_cast<uint32_t>(outside);
  }
  // Every ideograph of the range has a letter or, without a Mandarin
  // reading, "#"; most have letters.
  int letters = 0;
  for (char32_t c = kPinyinFirstIdeograph; c <= kPinyinLastIdeograph; ++c) {
    const char initial = pinyinInitial(c);
    ASSERT_TRUE(initial == '#' || (initial >= 'a' && initial <= 'z')) << std::hex << static_cast<uint32_t>(c);
    letters += initial != '#';
  }
  // U+4E00 to U+9FA5 spans 20,902 characters, so over that range at most 101 may go without a
  // letter.
  EXPECT_GT(letters, 20800);
}

// A name starting with an ASCII letter is its own key, whole; an ideograph gives its lowercase
// pinyin initial; other first characters, such as Å or ア, give "#". An absent name also gives "#",
// while an empty one stays empty, so the two must not be merged.
TEST(NameIndexTest, KeysOfNames) {
  struct Case {
    std::optional<std::string> name;
    const char* key;
  } cases[] = {{"China", "China"}, {"Åland Islands", "#"}, {"中国", "z"}, {"智利", "z"},
               {"德國", "d"},       {std::nullopt, "#"},    {"", ""},       {"ア", "#"}};
  for (const auto& c : cases) {
    NameIndex entry;
    entry.lastName = c.name;
    EXPECT_EQ(entry.getLastName(), c.key) << c.name.value_or("<none>");
  }
  // No first name: every entry sorts as "#".
  EXPECT_EQ(NameIndex().getFirstName(), "#");
}

TEST_F(CountryListTest, EnglishNamesFallUnderTheirFirstLetterInListOrder) {
  auto list = show(kCountryListStyle);
  // The letters A to Z and "#" make 27. Letters without a country keep their title and section.
  ASSERT_EQ(list->indexTitles().size(), 27u);
  EXPECT_EQ(list->indexTitles().front(), "A");
  EXPECT_EQ(list->indexTitles().back(), "#");
  // Within a section the source order stands: Canada would precede China if the entries were
  // sorted by name.
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "C")), (std::vector<std::string>{"China", "Canada", "Chile"}));
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "#")), (std::vector<std::string>{"Åland Islands"}));
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "A")), (std::vector<std::string>{"Afghanistan"}));
  EXPECT_EQ(list->tableView()->sectionIndexTitles(), list->indexTitles());

  // The rows read the names (the whole list fits in the table).
  auto table = list->tableView();
  // Touching the index brings section C on screen, so that its cells exist for the checks below.
  touchIndexTitle(*list, "C");
  const int c = sectionTitled(*list, "C");
  EXPECT_EQ(rowName(*table, IndexPath::forRow(0, c)), "China");
  EXPECT_EQ(rowName(*table, IndexPath::forRow(2, c)), "Chile");
  auto cell = std::dynamic_pointer_cast<SimpleCell>(table->cellForRowAtIndexPath(IndexPath::forRow(1, c)));
  ASSERT_TRUE(cell);
  // In the country style both the arrow and the text at the side are hidden; the area-code style
  // shows the calling code in that text.
  EXPECT_TRUE(cell->arrowView()->isHidden());
  EXPECT_TRUE(cell->cellText()->isHidden());
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(1, c)).height(), 50);
  // Headers: 30 with rows and the section's title, 0.01 without.
  EXPECT_EQ(table->rectForHeaderInSection(c).height(), 30);
  EXPECT_EQ(table->rectForHeaderInSection(sectionTitled(*list, "B")).height(), 0.01);
  EXPECT_EQ(table->rectForFooterInSection(c).height(), 0.01);
}

TEST_F(CountryListTest, ChineseNamesFallUnderThePinyinInitialOfTheirFirstCharacter) {
  // The language is chosen before the screen is made, since it decides which name each entry is
  // sorted by.
  useLanguage("zh-Hans");
  auto list = show(kCountryListStyle);
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "Z")), (std::vector<std::string>{"China", "Chile"}));
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "A")), (std::vector<std::string>{"Afghanistan", "Åland Islands"}));
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "J")), (std::vector<std::string>{"Canada"}));
  // Åland Islands, under "#" in English because of its Å, is now sorted by 奥 and has moved to A,
  // which leaves this section empty.
  EXPECT_EQ(codesIn(*list, sectionTitled(*list, "#")), (std::vector<std::string>{}));
  touchIndexTitle(*list, "Z");
  EXPECT_EQ(rowName(*list->tableView(), IndexPath::forRow(0, sectionTitled(*list, "Z"))), "中国");
}

TEST_F(CountryListTest, RecordedChoicesLeadAsTheirOwnSection) {
  LocalMgr::sharedInstance().saveLocalModel(*LocalMgr::sharedInstance().oneCountryData("Canada"));
  auto list = show(kCountryListStyle);
  // The 27 usual titles plus "Recent", which takes section 0 and moves every letter up by one.
  ASSERT_EQ(list->indexTitles().size(), 28u);
  EXPECT_EQ(list->indexTitles().front(), "Recent");
  EXPECT_EQ(list->indexTitles()[1], "A");
  EXPECT_EQ(codesIn(*list, 0), (std::vector<std::string>{"Canada"}));
  EXPECT_EQ(rowName(*list->tableView(), IndexPath::forRow(0, 0)), "Canada");
}

TEST_F(CountryListTest, ACountryWithoutACallingCodeTakesNoVisibleRow) {
  auto list = show(kAreaCodeListStyle);
  auto table = list->tableView();
  const int hash = sectionTitled(*list, "#");
  // The entry keeps its row at height 0 and is not dropped, so row numbers still match positions
  // in the section's entries.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, hash)).height(), 0);
  const int c = sectionTitled(*list, "C");
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, c)).height(), 50);
  touchIndexTitle(*list, "C");
  auto china = std::dynamic_pointer_cast<SimpleCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, c)));
  ASSERT_TRUE(china);
  EXPECT_EQ(china->cellLabel()->text(), "China");
  EXPECT_FALSE(china->cellText()->isHidden());
  EXPECT_EQ(china->cellText()->text(), "+86");

  // Also among the search results.
  search(*list, "land");
  ASSERT_EQ(resultCodes(*list), (std::vector<std::string>{"Åland Islands"}));
  auto results = list->searchResultsTableView();
  EXPECT_EQ(results->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 0);
  search(*list, "ger");
  EXPECT_EQ(results->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 50);
}

TEST_F(CountryListTest, SearchMatchesInAnyLetterCaseAndShowsNoResult) {
  auto list = show(kCountryListStyle);
  ASSERT_TRUE(finger_->tapView(*list->searchField()));
  EXPECT_TRUE(list->isSearching());
  // The bar rises 44 points, from 64 to 20, while the navigation bar is hidden; cancelling must
  // undo both.
  EXPECT_EQ(list->searchBar()->frame().minY(), 20);
  EXPECT_FALSE(list->cancelButton()->isHidden());
  EXPECT_EQ(list->cancelButton()->currentTitle(), "Cancel");
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_EQ(list->getNavBackgroudView()->alpha(), 0);
  EXPECT_EQ(list->searchField()->placeholder(), "Search countries and regions");

  for (const char* query : {"chi", "CHI", "cHi"}) {
    search(*list, query);
    // Every spelling finds the same two entries, in the order of the list. "Canada" has no "chi"
    // and stays out.
    EXPECT_EQ(resultCodes(*list), (std::vector<std::string>{"China", "Chile"})) << query;
  }
  auto results = list->searchResultsTableView();
  EXPECT_FALSE(results->isHidden());
  EXPECT_TRUE(results->sectionIndexTitles().empty());
  EXPECT_EQ(results->rectForHeaderInSection(0).height(), 0.01);
  EXPECT_EQ(rowName(*results, IndexPath::forRow(1, 0)), "Chile");
  EXPECT_TRUE(list->noResultLabel()->isHidden());

  search(*list, "xyz");
  EXPECT_TRUE(list->searchResults().empty());
  EXPECT_FALSE(list->noResultLabel()->isHidden());
  EXPECT_EQ(list->noResultLabel()->text(), "No results");

  // Cancel puts the bar and the background back.
  ASSERT_TRUE(finger_->tapView(*list->cancelButton()));
  EXPECT_FALSE(list->isSearching());
  EXPECT_EQ(list->searchBar()->frame().minY(), 64);
  EXPECT_EQ(list->getNavBackgroudView()->alpha(), 1);
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  EXPECT_TRUE(results->isHidden());
}

TEST_F(CountryListTest, TraditionalChineseSearchesTheTraditionalNames) {
  useLanguage("zh-Hant");
  auto list = show(kCountryListStyle);
  search(*list, "中國");
  EXPECT_EQ(resultCodes(*list), (std::vector<std::string>{"China"}));
  EXPECT_EQ(rowName(*list->searchResultsTableView(), IndexPath::forRow(0, 0)), "中國");
  // The simplified 国 occurs in no traditional name of the list, where 中國, 美國 and 德國 are written
  // with 國. A hit here would mean that the simplified names were searched too.
  search(*list, "国");
  EXPECT_TRUE(list->searchResults().empty());
  EXPECT_EQ(list->noResultLabel()->text(), "無結果");
}

TEST_F(CountryListTest, AChoiceReachesTheDelegateIsRecordedAndTheScreenReturns) {
  auto recorder = std::make_shared<CountryRecorder>();
  auto list = show(kAreaCodeListStyle, recorder);
  touchIndexTitle(*list, "C");
  auto chile = list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, sectionTitled(*list, "C")));
  ASSERT_TRUE(chile);
  ASSERT_TRUE(finger_->tapView(*chile));
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"Chile"}));
  const auto history = LocalMgr::sharedInstance().getHistoryLocalModel();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].code, "Chile");
  // Delivery and recording are checked right after the touch; the return to the root is checked
  // once the clock has run.
  pass();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);

  // A search result is delivered as shown.
  list = show(kAreaCodeListStyle, recorder);
  search(*list, "ger");
  ASSERT_TRUE(finger_->tapView(*list->searchResultsTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  EXPECT_EQ(recorder->heard.back(), "Germany");
}

TEST_F(CountryListTest, ARecordedCountrySharingItsCallingCodeDeliversItself) {
  // Canada shares "1" with the United States, which comes later in the list.
  LocalMgr::sharedInstance().saveLocalModel(*LocalMgr::sharedInstance().oneCountryData("Canada"));
  auto recorder = std::make_shared<CountryRecorder>();
  auto list = show(kAreaCodeListStyle, recorder);
  // Makes sure that row 0 of section 0 is the recorded Canada. Without the history section that
  // place would be Afghanistan's.
  ASSERT_EQ(list->indexTitles().front(), "Recent");
  auto recorded = list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(recorded);
  ASSERT_TRUE(finger_->tapView(*recorded));
  // A lookup by the calling code alone could end at the United States, as both have "1". The
  // recorded country's own identity has to decide first.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"Canada"}));

  // A recorded country no longer in the list is found by its calling code.
  LocalModel gone;
  // No entry of the list has this code, but "49" is Germany's calling code, so Germany is what the
  // touch must deliver.
  gone.code = "Dominion";
  gone.name = gone.name_fanti = "自治领";
  gone.areanumber = "49";
  // Canada's record is removed so that the vanished country is the only one in the history and
  // stands at row 0.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kLocalModelHistoryKey);
  LocalMgr::sharedInstance().saveLocalModel(gone);
  list = show(kAreaCodeListStyle, recorder);
  ASSERT_TRUE(finger_->tapView(*list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  EXPECT_EQ(recorder->heard.back(), "Germany");
}

TEST_F(CountryListTest, WithoutADelegateNothingIsRecordedAndTheScreenReturns) {
  auto list = show(kCountryListStyle);
  auto afghanistan = list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(afghanistan);
  ASSERT_TRUE(finger_->tapView(*afghanistan));
  pass();
  // The touch closes the screen but leaves the history empty: a choice is recorded only when there
  // is a delegate to receive it.
  EXPECT_TRUE(LocalMgr::sharedInstance().getHistoryLocalModel().empty());
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

}  // namespace countrylisttest
