// The learning-record screen: its two pages and their switch, the edit
// mode and its bar buttons, page changes that end editing, the edit
// button by each page's no-data page, deleting nothing from an empty live
// list, the page a swipe ends on, and the live list shown only after half
// a second.
#include <memory>
#include <string>

#include "app/course/CourseMgr.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/OneToOneCourseTableView.h"
#include "app/live/LiveCourseTableView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/course/LearningTestSupport.h"

namespace mycoursesscreentest {

namespace ui = plat::ui;
// Both paths lack the "/liveapi/" prefix. The answer and count helpers take them like this, while
// setting an answer on the server itself needs the prefix added.
constexpr const char* kStudyList = "singlelive/record/studyList";
constexpr const char* kLiveList = "v2/multilive/record/list";

class MyCoursesScreenTest : public learningtest::LearningTest {
 protected:
  // Both lists load when the screen opens, whichever page is in front, so this waits for both
  // requests and then lets the answers be applied. Answers have to be set before calling it, or
  // the first load misses them.
  std::shared_ptr<MyCourseViewController> open() {
    auto screen = std::make_shared<MyCourseViewController>();
    pushed(screen);
    EXPECT_TRUE(runUntil([&] { return countOf(kStudyList) > 0 && countOf(kLiveList) > 0; }));
    settle();
    return screen;
  }
  static std::string rightTitle(MyCourseViewController& screen) {
    auto item = screen.navigationItem()->rightBarButtonItem();
    return item ? item->title() : "<none>";
  }
  static bool hasLeft(MyCourseViewController& screen) { return screen.navigationItem()->leftBarButtonItem() != nullptr; }
};

TEST_F(MyCoursesScreenTest, EditModeSwitchesTheBarAndAPageChangeEndsItWithoutDeleting) {
  putLessons(2);
  Json::Value records(Json::arrayValue);
  records.append(learningtest::lessonDic("299001", 1799496000000));
  // The record is built as a lesson, and type 1 turns it into a live one. The live list must not
  // be empty here, or its no-data page would take the edit button away from page 1.
  records[0]["type"] = 1;
  answer(kLiveList, 0, records);
  auto screen = open();
  ASSERT_TRUE(runUntil([&] { return screen->courseTableView()->datas().size() == 2; }));
  EXPECT_EQ(screen->title(), kesa("Learning Record"));
  EXPECT_EQ(rightTitle(*screen), kesa("edit"));
  screen->setEditing(true, true);
  EXPECT_TRUE(screen->editing());
  EXPECT_EQ(rightTitle(*screen), kesa("delete"));
  ASSERT_TRUE(hasLeft(*screen));
  EXPECT_EQ(screen->navigationItem()->leftBarButtonItem()->title(), kesa("cancel"));
  EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
  // A row is picked so that there is something a wrong page change could delete; with no selection
  // the later count of zero requests would prove little.
  screen->courseTableView()->userSelectRowAtIndexPath({0, 0});
  ASSERT_EQ(screen->courseTableView()->selectArray().size(), 1u);
  // The switch to page 1 abandons the edit.
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  EXPECT_FALSE(screen->editing());
  EXPECT_EQ(screen->idx(), 1);
  EXPECT_FALSE(hasLeft(*screen));
  EXPECT_FALSE(screen->navigationItem()->hidesBackButton());
  EXPECT_EQ(rightTitle(*screen), kesa("edit"));
  EXPECT_FALSE(screen->courseTableView()->isEditing());
  EXPECT_TRUE(screen->courseTableView()->selectArray().empty());
  // Gives a stray delete request time to reach the server before the count is taken.
  settle();
  EXPECT_EQ(countOf(kDeleteOneToOneApi), 0u);
  EXPECT_EQ(screen->courseTableView()->datas().size(), 2u);
  // Editing now applies to the live list.
  screen->setEditing(true, true);
  EXPECT_TRUE(screen->liveCourseTableView()->isEditing());
  EXPECT_FALSE(screen->courseTableView()->isEditing());
  // Cancel ends editing without deleting, unlike setEditing(false, ...), which is the delete
  // button's way out.
  screen->clickCancelBtn();
  EXPECT_FALSE(screen->liveCourseTableView()->isEditing());
}

TEST_F(MyCoursesScreenTest, TheEditButtonGoesWithEachPagesNoDataPage) {
  // No lessons and no live records.
  answer(kLiveList, 0, Json::Value(Json::arrayValue));
  auto screen = open();
  ASSERT_TRUE(runUntil([&] { return screen->noNotiView1() && screen->noNotiView2(); }));
  EXPECT_EQ(rightTitle(*screen), "<none>") << "the one-to-one list's report removes it at once";
  // Both pages lie side by side in one scroll view, so the second one begins a whole window width
  // from the left.
  EXPECT_DOUBLE_EQ(screen->noNotiView2()->frame().origin.x, window_->bounds().width()) << "on the second page";
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  EXPECT_EQ(rightTitle(*screen), "<none>");
  screen->segmentViewSelectIndex(*screen->segmentView(), 0);
  EXPECT_EQ(rightTitle(*screen), "<none>") << "a no-data page stays for the screen's life";
}

TEST_F(MyCoursesScreenTest, DeletingWithNothingPickedFromAnEmptyLiveListShowsItsNoDataPage) {
  putLessons(1);
  // The live list's page fails: no rows, the error page and no no-data page.
  server_.setAnswer("/liveapi/" + std::string(kLiveList), testnet::Answer::text(500, "down"));
  auto screen = open();
  auto live = screen->liveCourseTableView();
  // Waiting for the view alone wouldn't do: it also has to be attached to the list, since an error
  // view can exist without being shown.
  ASSERT_TRUE(runUntil([&] { return live->getNetErrorView() && live->getNetErrorView()->superview() == live.get(); }));
  EXPECT_TRUE(live->datas().empty());
  // A failed load is not an empty list, so it brings no no-data page and the edit button is still
  // available for the steps below.
  EXPECT_FALSE(screen->noNotiView2());
  // Edit on the live page, then delete with nothing picked.
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  screen->setEditing(true, true);
  ASSERT_TRUE(live->isEditing());
  // Leaving edit mode this way means delete. With nothing picked no request goes out, but the list
  // still reports that it is empty, and that report creates the no-data page.
  screen->setEditing(false, true);
  settle();
  EXPECT_FALSE(live->isEditing());
  EXPECT_EQ(countOf("v2/multilive/record/delete"), 0u) << "nothing to delete";
  ASSERT_TRUE(screen->noNotiView2()) << "the empty list's no-data page";
  EXPECT_EQ(screen->noNotiView2()->superview(), screen->scrollView().get());
}

TEST_F(MyCoursesScreenTest, TheLiveListsReportWaitsForTheNextPageChange) {
  putLessons(1);
  answer(kLiveList, 0, Json::Value(Json::arrayValue));
  auto screen = open();
  ASSERT_TRUE(runUntil([&] { return screen->noNotiView2() != nullptr; }));
  // The one lesson keeps page 0 from having a no-data page, so the two pages need different
  // buttons.
  EXPECT_FALSE(screen->noNotiView1());
  EXPECT_EQ(rightTitle(*screen), kesa("edit")) << "the live list's report leaves the button";
  // The button is worked out again for the page being entered: none on the empty live page, edit
  // again on the way back. Removing it as soon as the hidden live list reports would take it from
  // the lessons in front.
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  EXPECT_EQ(rightTitle(*screen), "<none>");
  screen->segmentViewSelectIndex(*screen->segmentView(), 0);
  EXPECT_EQ(rightTitle(*screen), kesa("edit"));
}

TEST_F(MyCoursesScreenTest, ASwipeEndingHalfWayOrMoreGivesPageOne) {
  auto screen = open();
  auto scroll = screen->scrollView();
  const double w = scroll->frame().width();
  struct Case {
    double offset;
    int page;
  };
  // Half a width is the boundary and belongs to page 1: 0.49 stays on page 0, 0.5 goes to page 1.
  // The last case starts from page 1, so going back is covered as well.
  for (const Case c : {Case{0.49 * w, 0}, Case{0.5 * w, 1}, Case{w, 1}, Case{0.2 * w, 0}}) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset({c.offset, 0});
    // Setting the offset in code involves no finger and no deceleration, so the end of the swipe
    // is reported by hand. The screen's index and the segment bar must then agree.
    screen->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(screen->idx(), c.page);
    EXPECT_EQ(screen->segmentView()->getSelectIndex(), c.page);
  }
}

// Doesn't use open(), whose waiting could use up the half second before the first check.
TEST_F(MyCoursesScreenTest, TheLiveListIsHiddenForHalfASecond) {
  auto screen = std::make_shared<MyCourseViewController>();
  auto stack = apptest::pushOverPlainRoot(*window_, std::make_shared<ui::ViewController>());
  nav_ = stack.nav;
  nav_->pushViewController(screen, false);
  auto live = screen->liveCourseTableView();
  ASSERT_TRUE(live);
  EXPECT_TRUE(live->isHidden());
  // 0.4 s falls short of the delay and the further 0.2 s passes it, so the change is caught
  // between 0.4 and 0.6 s. Until then the list sits at the left edge, over the first page, which
  // is why it has to stay hidden.
  pass(0.4);
  EXPECT_TRUE(live->isHidden()) << "still hidden at 0.4 s";
  EXPECT_DOUBLE_EQ(live->frame().origin.x, 0);
  pass(0.2);
  ASSERT_TRUE(runUntil([&] { return !live->isHidden(); }));
  EXPECT_DOUBLE_EQ(live->frame().origin.x, window_->bounds().width()) << "moved to the second page";
}

}  // namespace mycoursesscreentest
