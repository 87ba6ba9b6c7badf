// The region picker: countries without, with one and with several
// provinces, the cities that stand for their province, the filter mode's
// clearing row, the tool bar over the picker, Done without a change and the
// back button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/LocalViewController.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace regionpickertest {

using plat::ui::IndexPath;

// Stands in for the screen that asked for a region and keeps a copy of each result in order. An
// empty list means nothing was returned, and a size of one also shows that a result did not come
// twice.
class RegionRecorder : public LocalViewControllerDelegate {
 public:
  void localViewPickerResults(const NowLocalModel& model) override { heard.push_back(model); }
  std::vector<NowLocalModel> heard;
};

// Islandia has no provinces, Monoland one, Testland two; Testland's coastal
// province lists the city "Shanghai", which stands for its province.
constexpr const char* kRegionList = R"([
  {"name": "冰岛", "name_fanti": "冰島", "code": "Islandia", "areanumber": "354", "state": []},
  {"name": "独省", "name_fanti": "獨省", "code": "Monoland", "areanumber": "2",
   "state": [{"name": "独", "name_fanti": "獨", "code": "Solo",
              "city": [{"name": "甲", "name_fanti": "甲", "code": "Alpha"},
                       {"name": "乙", "name_fanti": "乙", "code": "Beta"}]}]},
  {"name": "测国", "name_fanti": "測國", "code": "Testland", "areanumber": "3",
   "state": [{"name": "内陆", "name_fanti": "內陸", "code": "Inland",
              "city": [{"name": "成都", "name_fanti": "成都", "code": "Chengdu"},
                       {"name": "绵阳", "name_fanti": "綿陽", "code": "Mianyang"}]},
             {"name": "沿海", "name_fanti": "沿海", "code": "Coastal",
              "city": [{"name": "上海", "name_fanti": "上海", "code": "Shanghai"},
                       {"name": "宁波", "name_fanti": "寧波", "code": "Ningbo"}]}]}
])";

// Drives the picker over a small fixed list of countries. Two endings must be kept apart:
// pressToolBarDone() only closes the wheels, while pressDone() hands the result to the recorder
// and leaves the screen.
class RegionPickerTest : public accounttest::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    // The list goes straight into the shared LocalMgr, before any screen is made, so the countries
    // and their order are those of kRegionList.
    LocalMgr::sharedInstance().setBufferList(*plat::json::parse(kRegionList));
    recorder_ = std::make_shared<RegionRecorder>();
  }
  // Gives the screen only the code of a nation, so no province or city is chosen at first. The
  // setters run before the screen is pushed.
  std::shared_ptr<LocalViewController> show(const std::string& nation, int32_t type = kLocalTypeProfile) {
    auto screen = std::make_shared<LocalViewController>();
    screen->setLocalType(type);
    screen->setDelegate(recorder_);
    screen->setNation(nation);
    nav_ = pushed(screen);
    return screen;
  }
  void tapRow(LocalViewController& screen, int row) {
    // The tap is a touch on the real cell, so the table has to have a cell for that row.
    auto cell = screen.tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(finger_->tapView(*cell));
    pass();
  }
  // Read from the data behind the row and not from a label.
  std::string rightText(LocalViewController& screen, int row) { return screen.cellDetails()[row].rightText; }
  void pressToolBarDone(LocalViewController& screen) {
    screen.toolBar()->rightButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    pass();
  }
  void pressDone(LocalViewController& screen) {
    screen.done();
    pass();
  }
  // The country row opens the country list; the choice comes back as the
  // list hands it over, and the list goes.
  void chooseCountry(LocalViewController& screen, const std::string& code) {
    // The country row is the last but one: row 0 of two in the profile mode, row 1 of three in the
    // filter mode.
    tapRow(screen, static_cast<int>(screen.cellDetails().size()) - 2);
    ASSERT_TRUE(std::dynamic_pointer_cast<CountryListViewController>(nav_->topViewController()));
    auto country = LocalMgr::sharedInstance().oneCountryData(code);
    ASSERT_TRUE(country);
    // The choice is handed over by a direct call, so the list does not close by itself here and is
    // popped by hand.
    screen.countryListDidSelected(*country);
    nav_->popViewControllerAnimated(false);
    pass();
  }
  bool onScreen(const std::shared_ptr<LocalViewController>& screen) const {
    return nav_->topViewController() == screen;
  }

  std::shared_ptr<RegionRecorder> recorder_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

// Starting from Testland makes the change visible: its name and its provinces must give way to a
// country that has none.
TEST_F(RegionPickerTest, ACountryWithoutProvincesOpensNoPickerAndReturnsItsCodeThrice) {
  auto screen = show("Testland");
  chooseCountry(*screen, "Islandia");
  EXPECT_EQ(rightText(*screen, 0), "Islandia");
  // The text of the region row when there is nothing to show, with a blank on either side of the
  // dashes.
  EXPECT_EQ(rightText(*screen, 1), " -- ");
  tapRow(*screen, 1);
  EXPECT_FALSE(screen->isPickerOpen());
  EXPECT_EQ(screen->cover()->alpha(), 0);
  pressDone(*screen);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  const NowLocalModel& got = recorder_->heard[0];
  EXPECT_EQ(got.nation, "Islandia");
  // With no province or city to choose, the country's code fills these fields too.
  EXPECT_EQ(got.province, "Islandia");
  EXPECT_EQ(got.city, "Islandia");
  EXPECT_FALSE(onScreen(screen));
}

// The only province, "Solo", appears neither on the wheel nor in the result: the code of the
// chosen city is returned as province and as city.
TEST_F(RegionPickerTest, ASingleProvinceListsItsCitiesInOneFullWidthColumn) {
  auto screen = show("Monoland");
  tapRow(*screen, 1);
  ASSERT_TRUE(screen->isPickerOpen());
  EXPECT_EQ(plat::ui::Keyboard::shared().inputView(), screen->pickerView().get());
  EXPECT_DOUBLE_EQ(screen->cover()->alpha(), LocalViewController::kCoverAlpha);
  auto picker = screen->pickerView();
  ASSERT_EQ(picker->numberOfComponents(), 1);
  EXPECT_EQ(picker->titlesInComponent(0), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_DOUBLE_EQ(picker->widthForComponent(0), screen->view()->bounds().width());
  // The first argument is the row, the second the column: row 1 of the only column is "Beta".
  picker->spinToRow(1, 0);
  pass();
  EXPECT_EQ(rightText(*screen, 1), "Beta");
  pressDone(*screen);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  EXPECT_EQ(recorder_->heard[0].nation, "Monoland");
  EXPECT_EQ(recorder_->heard[0].province, "Beta");
  EXPECT_EQ(recorder_->heard[0].city, "Beta");
  EXPECT_EQ(recorder_->heard[0].provinceText, "Beta");
}

TEST_F(RegionPickerTest, ACityThatStandsForItsProvinceShowsTheProvinceAloneAndStoresItsCode) {
  useLanguage("zh-Hans");
  auto screen = show("Testland");
  tapRow(*screen, 1);
  auto picker = screen->pickerView();
  ASSERT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->titlesInComponent(0), (std::vector<std::string>{"内陆", "沿海"}));
  // Turning the province's wheel also loads the other wheel with that province's cities and starts
  // it on the first one.
  picker->spinToRow(1, 0);
  pass();
  EXPECT_EQ(picker->titlesInComponent(1), (std::vector<std::string>{"上海", "宁波"}));
  // The province's first city is Shanghai: the province stands alone.
  EXPECT_EQ(rightText(*screen, 1), "沿海");
  picker->spinToRow(1, 1);
  pass();
  EXPECT_EQ(rightText(*screen, 1), "沿海-宁波");
  picker->spinToRow(0, 1);
  pass();
  EXPECT_EQ(rightText(*screen, 1), "沿海");
  pressDone(*screen);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  EXPECT_EQ(recorder_->heard[0].province, "Coastal");
  // The city's code is replaced by the province's, "Coastal", and "Shanghai" is not returned. The
  // names are not treated alike: cityText below is still "上海".
  EXPECT_EQ(recorder_->heard[0].city, "Coastal");
  EXPECT_EQ(recorder_->heard[0].nationText, "测国");
  EXPECT_EQ(recorder_->heard[0].provinceText, "沿海");
  EXPECT_EQ(recorder_->heard[0].cityText, "上海");
}

TEST_F(RegionPickerTest, TheFilterModesFirstRowClearsEverythingAndCloses) {
  auto screen = show("Testland", kLocalTypeFilter);
  ASSERT_EQ(screen->cellDetails().size(), 3u);
  // One tap is the whole action: the result is returned and the screen closes without a press of
  // Done.
  tapRow(*screen, 0);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  const NowLocalModel& got = recorder_->heard[0];
  // Names as well as codes have to be empty, so that the caller keeps no part of an earlier
  // region.
  for (const std::string* v : {&got.nation, &got.province, &got.city, &got.nationText, &got.provinceText,
                               &got.cityText}) {
    EXPECT_EQ(*v, "");
  }
  EXPECT_FALSE(onScreen(screen));
}

TEST_F(RegionPickerTest, TheToolBarsDoneAppliesTheFirstProvinceAndItsFirstCity) {
  auto screen = show("Testland");
  tapRow(*screen, 1);
  ASSERT_TRUE(screen->isPickerOpen());
  // No wheel has been turned, so the first row of each stands: "Inland" and "Chengdu".
  pressToolBarDone(*screen);
  EXPECT_FALSE(screen->isPickerOpen());
  EXPECT_EQ(screen->cover()->alpha(), 0);
  EXPECT_EQ(rightText(*screen, 1), "Inland-Chengdu");
  // Another city of the untouched first province gives way to its first.
  tapRow(*screen, 1);
  screen->pickerView()->spinToRow(1, 1);
  pass();
  // The row follows the wheel at once, before the tool bar's button is pressed.
  EXPECT_EQ(rightText(*screen, 1), "Inland-Mianyang");
  // The province's wheel was not turned in this round, so this press puts "Chengdu" back in place
  // of "Mianyang", and that is what gets returned.
  pressToolBarDone(*screen);
  pressDone(*screen);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  EXPECT_EQ(recorder_->heard[0].province, "Inland");
  EXPECT_EQ(recorder_->heard[0].city, "Chengdu");
}

TEST_F(RegionPickerTest, DoneWithoutChangeReturnsTheCallersCodesWithTheCountrysNameInTheLanguage) {
  struct Case {
    const char* language;
    const char* nationText;
  } cases[] = {{"en", "Testland"}, {"zh-Hans", "测国"}, {"zh-Hant", "測國"}};
  for (const auto& c : cases) {
    useLanguage(c.language);
    // The recorder is shared by the three languages; without this the size check below would fail
    // on the second.
    recorder_->heard.clear();
    // Built by hand because show() sets only the nation, and here all six values of the caller
    // matter.
    auto screen = std::make_shared<LocalViewController>();
    screen->setDelegate(recorder_);
    screen->setNation("Testland");
    screen->setProvince("Coastal");
    screen->setCity("Ningbo");
    screen->setNationText("old name");
    screen->setProvinceText("Coast");
    screen->setCityText("Ning");
    nav_ = pushed(screen);
    // The row joins the names the caller gave, "Coast" and "Ning", and not those of the list.
    EXPECT_EQ(rightText(*screen, 1), "Coast-Ning") << c.language;
    pressDone(*screen);
    ASSERT_EQ(recorder_->heard.size(), 1u) << c.language;
    const NowLocalModel& got = recorder_->heard[0];
    EXPECT_EQ(got.nation, "Testland");
    EXPECT_EQ(got.province, "Coastal");
    EXPECT_EQ(got.city, "Ningbo");
    // Only the country's name is looked up again: "old name" gives way to the list's name in the
    // current language, while the other two names come back as they were given.
    EXPECT_EQ(got.nationText, c.nationText) << c.language;
    EXPECT_EQ(got.provinceText, "Coast");
    EXPECT_EQ(got.cityText, "Ning");
  }
}

TEST_F(RegionPickerTest, AnUnknownNationShowsNoNameAndOpensNothing) {
  auto screen = std::make_shared<LocalViewController>();
  screen->setDelegate(recorder_);
  screen->setNation("Atlantis");
  screen->setNationText("Atlantis");
  nav_ = pushed(screen);
  // The name the caller gave is not used as a substitute when the list has no such country.
  EXPECT_EQ(rightText(*screen, 0), "");
  EXPECT_EQ(rightText(*screen, 1), " -- ");
  tapRow(*screen, 1);
  EXPECT_FALSE(screen->isPickerOpen());
  pressDone(*screen);
  ASSERT_EQ(recorder_->heard.size(), 1u);
  // The unknown code goes back unchanged, but with an empty name.
  EXPECT_EQ(recorder_->heard[0].nation, "Atlantis");
  EXPECT_EQ(recorder_->heard[0].nationText, "");
}

TEST_F(RegionPickerTest, TheBackButtonReturnsNothing) {
  auto screen = show("Testland");
  tapRow(*screen, 1);
  // A province is chosen first, so that there is a change that could be returned by mistake.
  screen->pickerView()->spinToRow(1, 0);
  pass();
  // Popping the screen stands for the back button; done() is not called.
  nav_->popViewControllerAnimated(false);
  pass();
  EXPECT_TRUE(recorder_->heard.empty());
  EXPECT_FALSE(onScreen(screen));
}

}  // namespace regionpickertest
