// The teacher filter: its start state, the option rows (their tags, the
// index each button writes and the chosen one's colours), the direction,
// country and region choices, the notice posted at every disappearance of
// the filter screen, and the choices kept across closing and reopening it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/LocalMgr.h"
#include "app/account/LocalViewController.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/selectdirectionViewController.h"
#include "app/home/find/TeacherFilterScreens.h"
#include "app/ui/BaseTableView.h"
#include "app/home/find/filterModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace teacherfiltertest {

namespace ui = plat::ui;

// Taps through the teacher filter and compares the shared filterModel, which holds the choices,
// with the cells that draw them. open pushes a filter screen, a tap writes to the model, pass lets
// the redraw happen, and chosenOptions or choiceValues read the result back from the table. The
// model is one object for the whole process, so the fixture resets it before and after a test,
// while a screen opened later in the same test shows what it still holds. The fixture also counts
// the reload notices in reloads_.
ui::Color hex(const char* text) { return *ToolObject::colorWithHexString(text); }

class TeacherFilterTest : public hometest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    // Resets the shared model before a screen reads it. Tests that need an earlier choice write it
    // to the model after this and before open.
    filterModel::sharedInstance().initWithData();
    NotificationUtil::registerNotification(
        this, [this](const plat::Notification&) { ++reloads_; }, kReloadTeacherListNotification);
  }
  void TearDown() override {
    // The registered callback captures this test object, so it has to be removed before the object
    // goes away.
    NotificationUtil::removeObserver(this);
    // Choices made in this test would otherwise stay in the process-wide model for whatever test
    // runs next.
    filterModel::sharedInstance().initWithData();
    ListScreenTest::TearDown();
  }
  std::shared_ptr<filterViewController> open() {
    auto screen = std::make_shared<filterViewController>();
    // On the first call there is no navigation stack yet, and pushed sets it up. A later call, as
    // in the reopening test, pushes onto the stack that is already there.
    if (nav_) {
      nav_->pushViewController(screen, false);
      pass();
    } else {
      pushed(screen);
    }
    // The helpers below read cells and frames from the table, so the layout has to be done before
    // a test gets the screen.
    window_->layoutIfNeeded();
    return screen;
  }
  // Sections 0 to 3 hold one option row each, and section 4 holds the three choice rows. Both
  // kinds are of this cell type.
  static std::shared_ptr<filterTableViewCell> cell(filterViewController& screen, int section, int row = 0) {
    return std::dynamic_pointer_cast<filterTableViewCell>(
        screen.tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
  }
  // The chosen option of each option row, read from the drawn buttons.
  static std::vector<int> chosenOptions(filterViewController& screen) {
    std::vector<int> chosen;
    for (int section = 0; section < filterTableViewCell::kOptionSections; ++section) {
      // Stays -1 when no button of the row is lit, so a row without a choice differs from one
      // where option 0 is chosen.
      int found = -1;
      for (const auto& button : cell(screen, section)->buttons()) {
        const bool on = button->backgroundColor() == hex("#F2AD2E");
        if (on) {
          EXPECT_EQ(found, -1) << "one chosen option per row";
          // A tag is ten times the section plus the option's index, so the remainder gives the
          // index: tag 33 is option 3 of section 3.
          found = static_cast<int>(button->tag() % 10);
          EXPECT_EQ(button->titleColorForState(ui::kControlStateNormal), ui::Color::whiteColor());
        } else {
          EXPECT_EQ(button->backgroundColor(), ui::Color::whiteColor());
          EXPECT_EQ(button->titleColorForState(ui::kControlStateNormal), hex("#CDCDCD"));
        }
      }
      chosen.push_back(found);
    }
    return chosen;
  }
  static std::vector<std::string> choiceValues(filterViewController& screen) {
    std::vector<std::string> values;
    // The values come in row order: direction, country, region. Tests index the result by these
    // row numbers.
    for (int row = 0; row < 3; ++row) values.push_back(cell(screen, 4, row)->lab()->text());
    return values;
  }
  std::shared_ptr<ui::Button> option(filterViewController& screen, const std::string& title) {
    for (int section = 0; section < filterTableViewCell::kOptionSections; ++section) {
      for (const auto& button : cell(screen, section)->buttons()) {
        // The first match wins, going through the sections in order. A title that several rows
        // share, such as "不限", can therefore only be found in the first of them.
        if (button->titleForState(ui::kControlStateNormal) == title) return button;
      }
    }
    // Marks the test as failed but does not stop it, so callers that go on to use the button check
    // for null.
    ADD_FAILURE() << "no option " << title;
    return nullptr;
  }
  void tapChoice(filterViewController& screen, int row) {
    // A fatal failure here ends only this helper. The caller notices when the screen it expects on
    // top of the stack is not there.
    ASSERT_TRUE(finger_->tapView(*cell(screen, 4, row)));
    pass();
  }
  int reloads_ = 0;
};

TEST_F(TeacherFilterTest, AtFirstUseEveryRowShowsAny) {
  const filterModel& model = filterModel::sharedInstance();
  EXPECT_EQ(model.sex, "0");
  EXPECT_EQ(model.start, "0");
  EXPECT_EQ(model.strprice, "0");
  EXPECT_EQ(model.onlinestatus, "0");
  // "No country" is an empty optional, unlike the option fields, which hold "0" for their first
  // option.
  EXPECT_FALSE(model.locaselect.has_value());
  auto screen = open();
  EXPECT_EQ(screen->title(), "筛选");
  ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), "确定");
  EXPECT_EQ(chosenOptions(*screen), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(choiceValues(*screen), (std::vector<std::string>{"不限", "不限", "不限"}));
  EXPECT_EQ(cell(*screen, 4, 0)->textLabel()->text(), "教育方向");
  EXPECT_EQ(cell(*screen, 4, 1)->textLabel()->text(), "国籍");
  EXPECT_EQ(cell(*screen, 4, 2)->textLabel()->text(), "所在地");

  const std::vector<std::string> headers = {"性别", "星级", "状态", "学习币"};
  for (int section = 0; section < 4; ++section) {
    SCOPED_TRACE(section);
    auto header = screen->tableview()->headerViewForSection(section);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), headers[static_cast<size_t>(section)]);
    EXPECT_DOUBLE_EQ(cell(*screen, section)->frame().height(), filterTableViewCell::kOptionRowHeight);
  }
  // Only the four option sections have a header; the choice rows carry their name in their own
  // text label.
  EXPECT_FALSE(screen->tableview()->headerViewForSection(4));
  EXPECT_DOUBLE_EQ(cell(*screen, 4, 1)->frame().height(), filterTableViewCell::kChoiceRowHeight);
}

TEST_F(TeacherFilterTest, OptionButtonsCarryTheirTagAndLayout) {
  auto screen = open();
  const double width = ui::Screen::mainScreen().bounds().width();
  const std::vector<size_t> counts = {3, 4, 2, 4};
  for (int section = 0; section < 4; ++section) {
    SCOPED_TRACE(section);
    const auto& buttons = cell(*screen, section)->buttons();
    ASSERT_EQ(buttons.size(), counts[static_cast<size_t>(section)]);
    // The titles are kept per section, so the cell's own section picks the list that must match
    // its buttons in number.
    EXPECT_EQ(cell(*screen, section)->arrytitle()[static_cast<size_t>(section)].size(), buttons.size());
    // The buttons share the width left after 15 points on each side. With 320 points and four
    // buttons a slot is 72.5, a button 67.5 wide, and the third one starts at 15 + 2 * 72.5 = 160.
    const double slot = (width - 30) / static_cast<double>(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->tag(), 10 * section + static_cast<int>(i));
      EXPECT_DOUBLE_EQ(buttons[i]->frame().minX(), 15 + static_cast<double>(i) * slot);
      EXPECT_DOUBLE_EQ(buttons[i]->frame().width(), slot - 5);
      EXPECT_DOUBLE_EQ(buttons[i]->frame().height(), 26);
    }
  }
}

TEST_F(TeacherFilterTest, ATapWritesTheOptionIndexAndRedraws) {
  struct Case {
    const char* title;
    // A pointer to member lets one loop check a different model field for each case.
    std::string filterModel::*field;
    const char* value;
    std::vector<int> chosen;
  };
  // The cases run in order on one screen and build on each other, so chosen lists all four rows
  // after the tap. "3-5" gives {2, 1, 1, 3} because the sex, star and status choices made before
  // it must stay; moving or removing a case changes those after it.
  const std::vector<Case> cases = {
      {"男性", &filterModel::sex, "1", {1, 0, 0, 0}},
      {"女性", &filterModel::sex, "2", {2, 0, 0, 0}},
      {"女性", &filterModel::sex, "2", {2, 0, 0, 0}},  // the chosen one again
      {"4星以上", &filterModel::start, "3", {2, 3, 0, 0}},
      {"2星以上", &filterModel::start, "1", {2, 1, 0, 0}},
      {"在线", &filterModel::onlinestatus, "1", {2, 1, 1, 0}},
      {"3-5", &filterModel::strprice, "3", {2, 1, 1, 3}},
      {"1-3", &filterModel::strprice, "2", {2, 1, 1, 2}},
  };
  auto screen = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto button = option(*screen, c.title);
    ASSERT_TRUE(button);
    ASSERT_TRUE(finger_->tapView(*button));
    pass();
    // The model holds the option's index as text, the same number that chosenOptions reads back
    // from the button's tag.
    EXPECT_EQ(filterModel::sharedInstance().*c.field, c.value);
    EXPECT_EQ(chosenOptions(*screen), c.chosen);
  }
  // "不限" of the sex row (the first one there) goes back to "0".
  ASSERT_TRUE(finger_->tapView(*cell(*screen, 0)->buttons()[0]));
  pass();
  EXPECT_EQ(filterModel::sharedInstance().sex, "0");
}

TEST_F(TeacherFilterTest, ATagOutsideTheRowsOnlyRedraws) {
  auto screen = open();
  auto stray = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // Read as section and index, 40 points to section 4, which has no options, and 99 to section 9,
  // which does not exist; -1 lies below the first tag. The button is handed straight to the
  // handler and never placed in a view.
  for (int tag : {40, -1, 99}) {
    stray->setTag(tag);
    screen->btnselect(*stray);
  }
  EXPECT_EQ(chosenOptions(*screen), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TeacherFilterTest, TheCountryScreenSetsAndClearsTheCountry) {
  const std::vector<LocalModel> countries = LocalMgr::sharedInstance().countryList();
  // The test picks countries[1], so the list needs at least two entries.
  ASSERT_GE(countries.size(), 2u);
  auto screen = open();
  tapChoice(*screen, 1);
  auto county = std::dynamic_pointer_cast<selectcountyViewController>(nav_->topViewController());
  ASSERT_TRUE(county);
  EXPECT_EQ(reloads_, 1) << "the filter screen went off screen";
  // One row more than there are countries, because row 0 is "不限". Row n therefore shows
  // countries[n - 1], and row 2 is countries[1].
  ASSERT_EQ(county->tableview()->numberOfRowsInSection(0), static_cast<int>(countries.size()) + 1);
  EXPECT_EQ(county->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->textLabel()->text(), "不限");
  EXPECT_EQ(county->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))->textLabel()->text(),
            countries[1].name);
  EXPECT_DOUBLE_EQ(county->tableview()->frame().minY(), 74);
  ASSERT_TRUE(finger_->tapView(*county->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  pass();
  EXPECT_EQ(nav_->topViewController(), screen);
  ASSERT_TRUE(filterModel::sharedInstance().locaselect);
  EXPECT_EQ(filterModel::sharedInstance().locaselect->code, countries[1].code);
  EXPECT_EQ(choiceValues(*screen)[1], countries[1].name);

  tapChoice(*screen, 1);
  // The choice row is tapped again after the return, so the country screen is looked up anew and
  // the pointer from the first visit is not reused.
  county = std::dynamic_pointer_cast<selectcountyViewController>(nav_->topViewController());
  ASSERT_TRUE(county);
  ASSERT_TRUE(finger_->tapView(*county->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  pass();
  // Row 0 empties the optional instead of storing a country without a name, and the filter row
  // falls back to "不限".
  EXPECT_FALSE(filterModel::sharedInstance().locaselect.has_value());
  EXPECT_EQ(choiceValues(*screen)[1], "不限");
}

TEST_F(TeacherFilterTest, TheRegionResultSetsOrClearsTheAddress) {
  struct Case {
    const char* name;
    NowLocalModel result;
    const char* address;
    const char* code;
  };
  auto region = [](const char* nation, const char* province, const char* city, const char* nationText,
                   const char* provinceText, const char* cityText) {
    NowLocalModel r;
    r.nation = nation;
    r.province = province;
    r.city = city;
    r.nationText = nationText;
    r.provinceText = provinceText;
    r.cityText = cityText;
    return r;
  };
  // The address joins the texts that are not empty with "-", while the code comes from the city
  // field. In the second case the city text is empty, so the address is "中国-北京", yet the code is
  // still "Beijing".
  const std::vector<Case> cases = {
      {"nation, province and city", region("China", "Zhejiang", "Hangzhou", "中国", "浙江", "杭州"), "中国-浙江-杭州",
       "Hangzhou"},
      {"no city text", region("China", "Beijing", "Beijing", "中国", "北京", ""), "中国-北京", "Beijing"},
      {"no province and city texts", region("China", "Beijing", "Beijing", "中国", "", ""), "中国", "Beijing"},
      {"the clearing row", region("", "", "", "", "", ""), "", ""},
  };
  auto screen = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hands the result straight to the filter screen, without opening the region screen, so
    // combinations of texts can be tried freely.
    screen->localViewPickerResults(c.result);
    EXPECT_EQ(filterModel::sharedInstance().straddress, c.address);
    EXPECT_EQ(filterModel::sharedInstance().straddressID, c.code);
    // *c.address is the first character of the text, which is zero for an empty one. An empty
    // address must be drawn as "不限".
    EXPECT_EQ(choiceValues(*screen)[2], *c.address ? c.address : "不限");
  }
}

TEST_F(TeacherFilterTest, TheRegionScreensFirstRowClearsTheAddress) {
  // Written to the model before the screen opens. The test thus shows that an address already held
  // is drawn, and that the tap on row 0 really removes something.
  filterModel::sharedInstance().straddress = "中国-浙江-杭州";
  filterModel::sharedInstance().straddressID = "Hangzhou";
  auto screen = open();
  EXPECT_EQ(choiceValues(*screen)[2], "中国-浙江-杭州");
  tapChoice(*screen, 2);
  auto local = std::dynamic_pointer_cast<LocalViewController>(nav_->topViewController());
  ASSERT_TRUE(local);
  EXPECT_EQ(local->localType(), kLocalTypeFilter);
  ASSERT_TRUE(finger_->tapView(*local->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  pass();
  EXPECT_EQ(nav_->topViewController(), screen);
  EXPECT_EQ(filterModel::sharedInstance().straddress, "");
  EXPECT_EQ(filterModel::sharedInstance().straddressID, "");
  EXPECT_EQ(choiceValues(*screen)[2], "不限");
}

TEST_F(TeacherFilterTest, EveryDisappearancePostsTheReloadNotice) {
  // The direction list asks for the themes; none come, so "不限" stands alone.
  server_.setAnswer("/liveapi//base/theme/loadByLevel",
                    testnet::Answer::envelope(0, "", Json::Value(Json::arrayValue)));
  filterModel::sharedInstance().direction = "Business English";
  filterModel::sharedInstance().directionID = "7";
  auto screen = open();
  EXPECT_EQ(choiceValues(*screen)[0], "Business English");
  EXPECT_EQ(reloads_, 0);
  tapChoice(*screen, 0);
  auto direction = std::dynamic_pointer_cast<selectdirectionViewController>(nav_->topViewController());
  ASSERT_TRUE(direction);
  EXPECT_EQ(reloads_, 1);
  // The themes come from the server, so the list is complete only some time after the push. With
  // an empty answer just the "不限" row remains.
  ASSERT_TRUE(runUntil([&] { return direction->tableview()->numberOfRowsInSection(0) == 1; }));
  auto any = std::dynamic_pointer_cast<desCell>(direction->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(any);
  EXPECT_EQ(any->textLabel()->text(), "不限");
  EXPECT_FALSE(any->isSelect()) << "another direction is chosen";
  ASSERT_TRUE(finger_->tapView(*any));
  pass();
  EXPECT_EQ(nav_->topViewController(), screen);
  EXPECT_EQ(filterModel::sharedInstance().direction, "");
  EXPECT_EQ(filterModel::sharedInstance().directionID, "");
  EXPECT_EQ(choiceValues(*screen)[0], "不限");
  EXPECT_EQ(reloads_, 1) << "coming back posts nothing";

  tapChoice(*screen, 0);
  direction = std::dynamic_pointer_cast<selectdirectionViewController>(nav_->topViewController());
  ASSERT_TRUE(direction);
  ASSERT_TRUE(runUntil([&] { return direction->tableview()->numberOfRowsInSection(0) == 1; }));
  auto anyAgain =
      std::dynamic_pointer_cast<desCell>(direction->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(anyAgain);
  // The model no longer holds a direction, so the same row that was unmarked on the first visit is
  // now the chosen one.
  EXPECT_TRUE(anyAgain->isSelect());
  EXPECT_EQ(reloads_, 2);
  nav_->popViewControllerAnimated(false);
  pass();

  tapChoice(*screen, 2);
  EXPECT_EQ(reloads_, 3);
  nav_->popViewControllerAnimated(false);
  pass();
  // "确定" leaves the screen.
  ASSERT_EQ(nav_->navigationBar()->rightItemViews().size(), 1u);
  ASSERT_TRUE(finger_->tapView(*nav_->navigationBar()->rightItemViews()[0]));
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
  // Three visits to a choice screen and the final leaving make four notices. The three returns in
  // between add none.
  EXPECT_EQ(reloads_, 4);
}

TEST_F(TeacherFilterTest, TheChoicesSurviveClosingAndReopening) {
  auto screen = open();
  // The titles stand at indexes 2, 2, 1 and 1 of their rows, which is what the reopened screen
  // must show.
  for (const char* title : {"女性", "3星以上", "在线", "0-1"}) {
    ASSERT_TRUE(finger_->tapView(*option(*screen, title)));
    pass();
  }
  screen->right();
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
  auto again = open();
  // The first screen is still held by this test, so the two can only differ if open really built a
  // new one. Its choices then come from the shared model and not from the old screen.
  EXPECT_NE(again, screen);
  EXPECT_EQ(chosenOptions(*again), (std::vector<int>{2, 2, 1, 1}));
}

}  // namespace teacherfiltertest
