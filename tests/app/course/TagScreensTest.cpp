// The tag and style screens: the multiple-choice screen's limits and its
// answer, the main-tag screen's two categories, the course-style and tag
// pickers' id texts, and the tag row's height.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/course/CourseStyleViewController.h"
#include "app/course/MultiSelectViewController.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/course/TagsCell.h"
#include "app/course/UserTagsViewController.h"
#include "app/ui/SimpleCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/course/LabelsTestSupport.h"

namespace tagscreenstest {

using labelstest::label;
using labelstest::parse;
using Labels = MultiSelectViewController::Labels;

// Stands in for the screens that open the pickers: one object takes the answers of all four
// delegate interfaces and keeps the last one of each. The optionals start empty, so a test can
// tell "no answer came" from "an empty answer came", which the choice screen may give when no
// minimum is set.
class ChoiceListener : public MultiSelectViewControllerDelegate,
                       public MyMainTagsViewControllerDelegate,
                       public CourseStyleViewControllerDelegate,
                       public UserTagsViewControllerDelegate {
 public:
  std::optional<Labels> byType;
  std::optional<Labels> byPath;
  // Both numbers start at -1, which no test here expects as an answer, so a callback that never
  // ran can't pass for one.
  int64_t dataType = -1;
  std::optional<std::vector<TagsModel>> groups;
  int32_t flag = -1;
  std::optional<std::string> styles;
  std::optional<std::string> tags;
  void multiSelectDidFinishDataType(const Labels& selected, int64_t type) override {
    byType = selected;
    dataType = type;
  }
  // The choice screen reports one Done through this callback and the data type one alike; the
  // index path is dropped because the tests look only at the labels.
  void multiSelectDidFinishIndexPath(const Labels& selected, const plat::ui::IndexPath&) override { byPath = selected; }
  void didFinishSelectedMainTags(const std::vector<TagsModel>& g, int32_t f) override {
    groups = g;
    flag = f;
  }
  void chooseCourseStyleDidFinish(const std::string& ids) override { styles = ids; }
  void chooseTagsDidFinish(const std::string& ids) override { tags = ids; }
};

class TagScreensTest : public labelstest::LabelsTest {
 protected:
  // The base set-up runs first, and the listener is new for each test, so no answer carries over
  // from an earlier one.
  void SetUp() override {
    LabelsTest::SetUp();
    listener_ = std::make_shared<ChoiceListener>();
  }
  // Row r holds id r+1, so row 0 is "1"/"L1" and row 6 is "7"/"L7". Each call makes new records; a
  // test that compares records by identity or reads their marks afterwards has to keep the list it
  // passed in.
  static Labels seven() {
    Labels items;
    for (int i = 1; i <= 7; ++i) items.push_back(label(std::to_string(i), "L" + std::to_string(i)));
    return items;
  }
  // Everything is set before the push, so the screen has its list, chosen labels and limits when
  // it appears. A maxCount of 0 means no limit, and needOne makes Done refuse an empty choice. The
  // data type 7 is what the listener must get back.
  std::shared_ptr<MultiSelectViewController> openChoice(Labels items, Labels chosen, int32_t maxCount,
                                                        bool needOne) {
    auto screen = std::make_shared<MultiSelectViewController>();
    screen->setDataList(std::move(items));
    screen->setSelectedList(std::move(chosen));
    screen->setMaxCount(maxCount);
    screen->setIsHaveSelect(needOne);
    screen->setDataType(7);
    screen->setDelegate(listener_);
    pushed(screen);
    return screen;
  }
  // Needs the tree's answer set beforehand, because it waits for the list to fill. The check
  // inside doesn't stop the test: if the wait runs out, the screen still comes back, with an empty
  // list.
  std::shared_ptr<MyMainTagsViewController> openMainTags() {
    auto screen = std::make_shared<MyMainTagsViewController>();
    screen->setDelegate(listener_);
    pushed(screen);
    EXPECT_TRUE(runUntil([&] { return !screen->dataList().empty(); }));
    pass();
    return screen;
  }
  std::shared_ptr<ChoiceListener> listener_;
};

TEST_F(TagScreensTest, TheChoiceStopsAtItsMaximumButAlwaysLetsGoAndZeroMeansAny) {
  const Labels items = seven();
  auto screen = openChoice(items, {}, 5, true);
  // Rows 0 to 4 take all five places, so the next new row is the first one over the limit.
  for (int row = 0; row < 5; ++row) screen->toggleRow(row);
  EXPECT_EQ(screen->count(), 5);
  // Cleared so that the text read below can only come from the refused sixth choice.
  plat::ui::Toast::resetForTesting();
  screen->toggleRow(5);
  EXPECT_EQ(accounttest::shownToastText(), "Choose at most 5");
  EXPECT_FALSE(screen->tmpDataList()[5].isSlected);
  EXPECT_EQ(screen->count(), 5);
  screen->toggleRow(0);
  EXPECT_EQ(screen->count(), 4) << "unchoosing is always allowed";
  // A tap on a row toggles it as its check button does.
  auto cell = std::dynamic_pointer_cast<SimpleCell>(screen->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(6, 0)));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->arrowView()->isHidden());
  EXPECT_FALSE(cell->checkBtn()->isSelected());
  // (The toast over the window's middle has gone.)
  plat::ui::Toast::resetForTesting();
  // Row 0 was let go above, so four places are taken and this tap is accepted as the fifth. With
  // five still taken it would be refused.
  ASSERT_TRUE(finger_->tapView(*cell));
  pass();
  EXPECT_TRUE(screen->tmpDataList()[6].isSlected);
  EXPECT_EQ(screen->count(), 5);
  // The screen marks its own copies in tmpDataList; the list kept here shares the records it was
  // given, so an early write would show in it.
  EXPECT_FALSE(items[6]->isSlected) << "the offered records change only on Done";

  auto any = openChoice(seven(), {}, 0, true);
  for (int row = 0; row < 7; ++row) any->toggleRow(row);
  EXPECT_EQ(any->count(), 7);
}

TEST_F(TagScreensTest, DoneWritesTheMarksBackAndAnswersOrRefusesAnEmptyChoice) {
  const Labels items = seven();
  // The chosen label is the same record as the one offered in row 1, and it arrives already
  // marked.
  auto screen = openChoice(items, {items[1]}, 5, true);
  EXPECT_EQ(screen->title(), text("select_tag_view_title"));
  EXPECT_TRUE(screen->tmpDataList()[1].isSlected);
  // Takes away the only choice, so Done meets a count of 0 while one label is required: it shows
  // the tip, calls no delegate and leaves the screen open.
  screen->toggleRow(1);
  screen->done();
  EXPECT_EQ(accounttest::shownTipOn(*window_), text("tip_min_select_count"));
  EXPECT_FALSE(listener_->byType.has_value());
  EXPECT_EQ(nav_->topViewController(), screen);

  // Row 3 is chosen before row 2 on purpose: the answer below comes as items 2, 3, which shows
  // that it follows the list and not the order of the taps.
  screen->toggleRow(3);
  screen->toggleRow(2);
  screen->done();
  pass();
  ASSERT_TRUE(listener_->byType && listener_->byPath);
  ASSERT_EQ(listener_->byType->size(), 2u);
  EXPECT_EQ((*listener_->byType)[0], items[2]) << "the offered records, in list order";
  EXPECT_EQ((*listener_->byType)[1], items[3]);
  EXPECT_EQ(listener_->dataType, 7);
  // Done carries the marks over to the offered records both ways: 2 and 3 gain one, and 1 loses
  // the one it had.
  EXPECT_TRUE(items[2]->isSlected && items[3]->isSlected && !items[1]->isSlected);
  EXPECT_NE(nav_->topViewController(), screen);

  // Without the minimum, an empty choice answers an empty list.
  auto optional = openChoice(seven(), {}, 5, false);
  optional->done();
  pass();
  ASSERT_TRUE(listener_->byPath);
  // byPath still holds the two labels of the earlier answer, so it is the emptiness, not the
  // presence, that proves this Done answered.
  EXPECT_TRUE(listener_->byPath->empty());

  // A chosen entry that is not offered marks nothing but takes a place.
  auto stranger = openChoice(seven(), {label("999", "gone")}, 1, true);
  EXPECT_EQ(stranger->count(), 1);
  for (const auto& copy : stranger->tmpDataList()) EXPECT_FALSE(copy.isSlected);
  plat::ui::Toast::resetForTesting();
  // The count is already 1 of 1 because of the label that isn't in the list, so the first visible
  // row is refused although no row is marked.
  stranger->toggleRow(0);
  EXPECT_EQ(accounttest::shownToastText(), "Choose at most 1");
}

TEST_F(TagScreensTest, TheMainTagScreenHoldsLabelsInTwoCategoriesAtMost) {
  // The two names fall into two different categories, which uses up both places from the start.
  signInTeacher(R"({"nickname": "Oliver", "user_type": "2", "user_grade": "3", "labelV3": "Travel,IELTS,"})");
  answerTree();
  auto screen = openMainTags();
  EXPECT_EQ(screen->maxCount(), 2);
  ASSERT_EQ(screen->dataList().size(), 2u);
  EXPECT_EQ(screen->count().size(), 2u);
  // The keys read section-row: "0-1" is row 1 of section 0, whereas the category refused below is
  // row 0 of section 1.
  EXPECT_TRUE(screen->count().count("0-0") && screen->count().count("0-1"));
  // The rows show their chosen labels, the headers their areas.
  auto speaking = std::dynamic_pointer_cast<TagsCell>(screen->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(speaking);
  EXPECT_EQ(speaking->keyLabel()->text(), "Speaking");
  EXPECT_EQ(speaking->valueLabel()->text(), "#Travel ");
  EXPECT_TRUE(speaking->valueLabel2()->isHidden());

  // A third category: the toast with 2, nothing opens.
  plat::ui::Toast::resetForTesting();
  screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), plat::ui::IndexPath::forRow(0, 1));
  EXPECT_EQ(accounttest::shownToastText(), "Choose at most 2");
  pass();
  EXPECT_EQ(nav_->topViewController(), screen);

  // One of the two opens on its labels.
  screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), plat::ui::IndexPath::forRow(0, 0));
  pass();
  auto choice = std::dynamic_pointer_cast<MultiSelectViewController>(nav_->topViewController());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->title(), "Speaking");
  EXPECT_EQ(choice->maxCount(), 5);
  // No minimum is asked for here; otherwise the last label of a category could never be cleared.
  EXPECT_FALSE(choice->isHaveSelect());
  EXPECT_EQ(choice->dataList().size(), 3u);
  ASSERT_EQ(choice->selectedList().size(), 1u);
  EXPECT_EQ(choice->selectedList()[0]->name, "Travel");
  // Clearing it frees a place.
  choice->toggleRow(0);
  choice->done();
  pass();
  EXPECT_EQ(nav_->topViewController(), screen);
  EXPECT_EQ(screen->count().size(), 1u);
  screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), plat::ui::IndexPath::forRow(0, 1));
  pass();
  choice = std::dynamic_pointer_cast<MultiSelectViewController>(nav_->topViewController());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->title(), "Beginners");
  choice->toggleRow(1);
  choice->done();
  pass();

  screen->done();
  pass();
  ASSERT_TRUE(listener_->groups);
  EXPECT_EQ(listener_->flag, 1);
  std::vector<std::string> names;
  // Flattens each group to "name:label;label;" so that one comparison covers the groups, their
  // labels and the order of both.
  for (const TagsModel& g : *listener_->groups) {
    std::string line = g.label_name + ":";
    for (const auto& l : g.labels) line += l->name + ";";
    names.push_back(line);
  }
  // Speaking is gone because it was emptied. Each group's name joins its area and its category
  // with a dash.
  EXPECT_EQ(names, (std::vector<std::string>{"English-Exams:IELTS;", "Children-Beginners:Songs;"}));
}

TEST_F(TagScreensTest, TheMainTagScreenRefusesAnEmptyChoiceAndShowsTheErrorPageForNoTree) {
  signInTeacher();
  answerTree();
  auto screen = openMainTags();
  EXPECT_TRUE(screen->count().empty());
  plat::ui::Toast::resetForTesting();
  // Nothing is held, so Done answers with a toast here, where the choice screen shows a tip with
  // the same text.
  screen->done();
  EXPECT_EQ(accounttest::shownToastText(), text("tip_min_select_count"));
  EXPECT_FALSE(listener_->groups);

}

// The page may exist without being on screen, so it counts as shown only while it has a parent
// view.
bool errorShown(MyMainTagsViewController& screen) {
  auto page = screen.tableView()->getNetErrorView();
  return page && page->superview();
}

TEST_F(TagScreensTest, AnEmptyTreeShowsTheErrorPage) {
  signInTeacher();
  answer(labelstest::kTreeApi, 0, Json::Value(Json::arrayValue));
  // Built by hand because openMainTags waits for a filled list, which never comes here.
  auto empty = std::make_shared<MyMainTagsViewController>();
  pushed(empty);
  ASSERT_TRUE(runUntil([&] { return errorShown(*empty); }));
  EXPECT_TRUE(empty->dataList().empty());
}

TEST_F(TagScreensTest, AFailedLoadIsReportedAndTheErrorPagesButtonLoadsAgain) {
  signInTeacher();
  // A failure the response cache does not keep.
  server_.setAnswer("/liveapi/v3/base/label/loadListByGrade", testnet::Answer::text(500, "down"));
  auto failed = std::make_shared<MyMainTagsViewController>();
  pushed(failed);
  // The screen's report, beside any the transport sends of its own.
  auto reported = [&] {
    for (const auto& report : requestsTo("/liveapi/base/bug/gather")) {
      if (fieldOf(report, "text").find("加载教学方向标签失败") != std::string::npos) return true;
    }
    return false;
  };
  // Waits for the page and the report together, since either may come first.
  EXPECT_TRUE(runUntil([&] { return errorShown(*failed) && reported(); }));
  // The good answer has to be in place before the button is pressed, as the press starts the new
  // load.
  answerTree();
  failed->btnRefreshClick();
  ASSERT_TRUE(runUntil([&] { return !failed->dataList().empty(); }));
  EXPECT_FALSE(errorShown(*failed));
}

TEST_F(TagScreensTest, TheStylePickerMarksTheGivenIdsAndAnswersTheChosenOnes) {
  answer("base/theme/loadByLevel", 0,
         parse(R"([{"id": 12, "name": "Speaking"}, {"id": 15, "name": "Exams"}, {"id": 20, "name": "Kids"}])"));
  auto styles = std::make_shared<CourseStyleViewController>();
  // Ids travel as text with a comma after each one, the last included; 12 and 15 mark rows 0 and
  // 1, and 20 stays unmarked.
  styles->setCourses("12,15,");
  styles->setDelegate(listener_);
  pushed(styles);
  ASSERT_TRUE(runUntil([&] { return styles->courseStyleList().size() == 3; }));
  pass();
  EXPECT_TRUE(styles->courseStyleList()[0].isSlected);
  EXPECT_TRUE(styles->courseStyleList()[1].isSlected);
  EXPECT_FALSE(styles->courseStyleList()[2].isSlected);
  auto row = [&](int r) {
    // Asks the table for the cell on every call, so a check after a tap sees the current mark.
    return std::dynamic_pointer_cast<SimpleCell>(styles->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(r, 0)));
  };
  ASSERT_TRUE(row(0));
  EXPECT_TRUE(row(0)->arrowView()->isHidden());
  auto mark = std::dynamic_pointer_cast<plat::ui::ImageView>(row(0)->accessoryView());
  ASSERT_TRUE(mark && mark->image());
  EXPECT_EQ(mark->image()->name(), "check");
  // Row 1 goes off and row 2 comes on, turning "12,15," into "12,20,".
  styles->tableViewDidSelectRowAtIndexPath(*styles->tableView(), plat::ui::IndexPath::forRow(1, 0));
  styles->tableViewDidSelectRowAtIndexPath(*styles->tableView(), plat::ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(std::dynamic_pointer_cast<plat::ui::ImageView>(row(1)->accessoryView())->image()->name(), "check2");
  styles->done();
  pass();
  EXPECT_EQ(listener_->styles, "12,20,");

  // The tag picker: nothing chosen is refused with the tip.
  auto tags = std::make_shared<UserTagsViewController>();
  tags->setTags("20,");
  tags->setDelegate(listener_);
  pushed(tags);
  ASSERT_TRUE(runUntil([&] { return tags->tagsList().size() == 3; }));
  EXPECT_TRUE(tags->tagsList()[2].isSlected);
  // Row 2 was marked through "20,", so this tap clears the only choice and Done is refused without
  // an answer.
  tags->tableViewDidSelectRowAtIndexPath(*tags->tableView(), plat::ui::IndexPath::forRow(2, 0));
  tags->done();
  EXPECT_EQ(accounttest::shownTipOn(*window_), text("teaching_style_can_not_null"));
  EXPECT_FALSE(listener_->tags);
  EXPECT_EQ(nav_->topViewController(), tags);
  tags->tableViewDidSelectRowAtIndexPath(*tags->tableView(), plat::ui::IndexPath::forRow(0, 0));
  tags->done();
  EXPECT_EQ(listener_->tags, "12,");
}

TEST_F(TagScreensTest, TheTagRowTakesItsHeightFromItsLastLineWithText) {
  auto cell = TagsCell::create();
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->valueLabel2()->isHidden() && cell->midLine()->isHidden() && cell->topLine()->isHidden());
  EXPECT_EQ(cell->bottomLineHeight(), 0.5);
  TagsModel one;
  one.label_name = "Speaking";
  one.label_value = "#Travel #Food ";
  cell->setMainTags(one);
  EXPECT_EQ(cell->keyLabel()->text(), "Speaking");
  // setMainTags writes the height into the model it is given: the bottom of the last line with
  // text plus 10.
  EXPECT_DOUBLE_EQ(one.modelHeight, cell->valueLabel()->frame().maxY() + 10);
  TagsModel two = one;
  two.label_value2 = "#Meeting ";
  // The second line starts hidden in a new cell and is shown here before the model is set, so that
  // its bottom edge decides the height.
  cell->valueLabel2()->setHidden(false);
  cell->setMainTags(two);
  EXPECT_DOUBLE_EQ(two.modelHeight, cell->valueLabel2()->frame().maxY() + 10);
  EXPECT_GT(two.modelHeight, one.modelHeight);
  TagsModel nameless;
  // The cell still shows "Speaking" from the model before, so this also checks that an empty name
  // replaces old text.
  cell->setMainTags(nameless);
  EXPECT_EQ(cell->keyLabel()->text(), "");
}

}  // namespace tagscreenstest
