// The reservation and one-to-one lesson lists against the loopback
// application server: paging with the footer and the time cursor, the
// no-data and network-error pages of the lesson list, deleting picked
// rows, the row buttons while editing, a lesson evaluated from the list,
// and a reservation row of a course in state 3.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/CourseTableViewCell.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/MyNewCourseTableViewCell.h"
#include "app/course/MyReservationViewController.h"
#include "app/course/OneToOneCourseTableView.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/TextAreaViewController.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "tests/app/course/LearningTestSupport.h"

namespace learninglisttest {

namespace ui = plat::ui;
// The paths stand without the server's "/liveapi/" prefix; a handler set directly on the server
// has to add it.
constexpr const char* kStudyList = "singlelive/record/studyList";
constexpr const char* kReservations = "multilive/course/subscribeList";
constexpr const char* kProductList = "bank/applePay/loadProductList";

// `count` reservation rows of live courses ended, the newest made at
// `newestMs` (with a fraction of a millisecond), one minute apart.
Json::Value reservationPage(int count, double newestMs, int64_t liveStatus = 2) {
  // The rows run from the newest to the oldest: row i is made i minutes before newestMs, so the
  // last row holds the time from which the next page is asked. course_time is the same in every
  // row, which keeps the two times apart in a check.
  Json::Value page(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value dic(Json::objectValue);
    dic["record_id"] = std::to_string(300100 + i);
    dic["type"] = 1;
    dic["live_status"] = Json::Int64(liveStatus);
    dic["course_time"] = newestMs;
    dic["create_time"] = newestMs - 60000.0 * i;
    dic["price"] = 800;
    dic["duration"] = 45;
    // The content is a JSON text inside a string, not a nested object.
    dic["course_content"] = R"({"msg": "Small talk", "image": "local/course/300001.jpg"})";
    page.append(dic);
  }
  return page;
}

class LearningListsTest : public learningtest::LearningTest {
 protected:
  std::shared_ptr<MyCourseViewController> openLearning() {
    auto screen = std::make_shared<MyCourseViewController>();
    pushed(screen);
    return screen;
  }
  // The footer's state tells whether the table expects another page; NoMoreData means it does not.
  static ui::RefreshState footerState(PQBaseTableView& table) { return table.footer()->state(); }
};

TEST_F(LearningListsTest, AReservationPageOfEightKeepsTheFooterAndTheNextAsksAfterItsLastRow) {
  struct Case {
    int rows;
    bool more;
  };
  // The screen asks for pages of 8. A full page may have more behind it and keeps the footer
  // going, while 7 rows already show the end of the list.
  for (const Case c : {Case{8, true}, Case{7, false}}) {
    SCOPED_TRACE(c.rows);
    // The answer has to be in place before the screen is pushed, since opening it sends the first
    // request.
    answer(kReservations, 0, reservationPage(c.rows, 1799496000000.75));
    // Requests of the earlier case are still counted, so this case counts from here: opening the
    // screen makes one and loadData the second.
    const size_t before = countOf(kReservations);
    auto screen = std::make_shared<MyReservationViewController>();
    pushed(screen);
    auto table = screen->tableView();
    ASSERT_TRUE(runUntil([&] { return table->datas().size() == static_cast<size_t>(c.rows); }));
    // The time -1 stands for the first page, as no row is known yet.
    EXPECT_EQ(fieldOf(lastTo(kReservations), "create_time"), "-1");
    EXPECT_EQ(fieldOf(lastTo(kReservations), "page_size"), "8");
    EXPECT_EQ(footerState(*table) == ui::RefreshState::NoMoreData, !c.more);
    // Pulling up asks for the page after the last row, its time without
    // decimals.
    answer(kReservations, 0, Json::Value(Json::arrayValue));
    table->loadData();
    ASSERT_TRUE(runUntil([&] { return countOf(kReservations) == before + 2; }));
    // For 8 rows the last one lies 7 minutes, or 420000 ms, before the first: 1799495580000.75,
    // which is sent rounded as 1799495580001. The fraction in the test data is there to show that
    // rounding.
    const double last = 1799496000000.75 - 60000.0 * (c.rows - 1);
    EXPECT_EQ(fieldOf(lastTo(kReservations), "create_time"), plat::text::format("%.0f", last));
    ASSERT_TRUE(runUntil([&] { return footerState(*table) == ui::RefreshState::NoMoreData; }));
    EXPECT_EQ(table->datas().size(), static_cast<size_t>(c.rows)) << "an empty page appends nothing";
    // Pulling down starts again from -1 and replaces the rows.
    answer(kReservations, 0, reservationPage(2, 1799000000000));
    table->refreshData();
    ASSERT_TRUE(runUntil([&] { return table->datas().size() == 2; }));
    EXPECT_EQ(fieldOf(lastTo(kReservations), "create_time"), "-1");
    // The screen is taken off before the next case pushes its own onto the same navigation
    // controller.
    nav_->popViewControllerAnimated(false);
    pass();
  }
}

TEST_F(LearningListsTest, AReservationRowInStateThreeReservesAndOpensTheEmptyEditor) {
  // The reservation is asked for by course id, so a course with the id of the row has to be on the
  // server.
  seedCourse("300777", kCourseCanceled, 3600, 1799496000);
  answer(kReservations, 0, reservationPage(1, 1799496000000, kCourseCanceled));
  // The row is the seeded course's.
  Json::Value page = reservationPage(1, 1799496000000, kCourseCanceled);
  page[0]["record_id"] = "300777";
  page[0]["subscribe_status"] = 0;
  answer(kReservations, 0, page);
  auto screen = std::make_shared<MyReservationViewController>();
  pushed(screen);
  auto table = screen->tableView();
  ASSERT_TRUE(runUntil([&] { return table->datas().size() == 1; }));
  // The table makes its cells during layout, so there is no cell to fetch before this.
  window_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CourseTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->bottonLine()->isHidden()) << "the last row has no separator";
  // Its rows are picked by marks: a swipe shows no delete button that would
  // change nothing.
  EXPECT_EQ(table->tableViewEditingStyleForRowAtIndexPath(*table, {0, 0}),
            ui::TableViewCellEditingStyle::MultipleSelection);
  EXPECT_FALSE(table->showEditActionsForRowAtIndexPath({0, 0}));
  // One tap does two things: it sends the reservation and pushes the text editor.
  ASSERT_TRUE(finger_->tapView(*cell->btn1()));
  ASSERT_TRUE(runUntil([&] { return countOf(kReserveCourseApi) == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kReserveCourseApi), "course_id"), "300777");
  auto editor = std::dynamic_pointer_cast<TextAreaViewController>(nav_->topViewController());
  ASSERT_TRUE(editor) << "the text editor is pushed";
  EXPECT_EQ(editor->content(), "");
  // Its text goes nowhere.
  table->editTextAreaDidFinish("Thanks");
  // That no request was sent can be checked only after one would have had time to arrive.
  settle();
  EXPECT_EQ(countOf(kCourseFeedbackApi), 0u);
}

TEST_F(LearningListsTest, AnEmptyFirstLessonPageShowsTheNoDataPage) {
  auto screen = openLearning();
  // The page does not exist until an empty first answer arrives, so its presence shows that the
  // answer has been handled.
  ASSERT_TRUE(runUntil([&] { return screen->noNotiView1() != nullptr; }));
  EXPECT_EQ(fieldOf(lastTo(kStudyList), "create_time"), "-1");
  EXPECT_EQ(fieldOf(lastTo(kStudyList), "page_size"), "20");
  EXPECT_EQ(screen->noNotiView1()->superview(), screen->scrollView().get());
  EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()) << "the edit button goes at once";
}

TEST_F(LearningListsTest, AFailedFirstLessonPageShowsTheNetworkErrorPageWhoseButtonAsksAgain) {
  // The flag is atomic because the server's handler reads it while the test changes it.
  std::atomic<bool> down{true};
  // While the flag is set the handler answers with status 500; afterwards it passes the request on
  // to the fixture's own lesson list. The first load and the retry thus go through the same path.
  server_.setHandler("/liveapi/" + std::string(kStudyList), [this, &down](const testnet::RecordedRequest& request) {
    return down ? testnet::Answer::text(500, "down") : lessons_.studyList(request);
  });
  auto screen = openLearning();
  auto list = screen->courseTableView();
  // The error page may not exist yet, so it is tested for null before its superview.
  ASSERT_TRUE(runUntil([&] { return list->getNetErrorView() && list->getNetErrorView()->superview(); }));
  // A failure is not an empty list: the no-data page must not appear beside the error page.
  EXPECT_FALSE(screen->noNotiView1());
  EXPECT_EQ(footerState(*list), ui::RefreshState::NoMoreData);
  // The lessons are put in before the server recovers, so the first good answer already has both
  // rows.
  putLessons(2);
  down = false;
  const size_t before = countOf(kStudyList);
  ASSERT_TRUE(finger_->tapView(*list->btnRefresh()));
  ASSERT_TRUE(runUntil([&] { return countOf(kStudyList) == before + 1; }));
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 2; }));
  EXPECT_FALSE(list->getNetErrorView()->superview()) << "a page hides the error page";
}

TEST_F(LearningListsTest, DeletingTwoPickedRowsSendsTheirIdsAndRemovesBothAtOnce) {
  putLessons(3);
  auto screen = openLearning();
  auto list = screen->courseTableView();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 3; }));
  window_->layoutIfNeeded();
  // "delete" with nothing picked sends nothing.
  screen->setEditing(true, true);
  // Leaving edit mode this way is what deletes the picked rows. With none picked, the request is
  // left out and the rows stay.
  screen->setEditing(false, true);
  settle();
  EXPECT_EQ(countOf(kDeleteOneToOneApi), 0u);
  EXPECT_EQ(list->datas().size(), 3u);
  screen->setEditing(true, true);
  EXPECT_TRUE(list->isEditing());
  EXPECT_TRUE(list->canEdit());
  // The last row is picked before the first, so the ids sent show the order of picking, 610002
  // before 610000. The row left must be 610001, which also shows that taking out one row does not
  // shift the removal of the other.
  list->userSelectRowAtIndexPath({0, 2});
  list->userSelectRowAtIndexPath({0, 0});
  ASSERT_EQ(list->selectArray().size(), 2u);
  // The server refuses: the rows still go.
  answer(kDeleteOneToOneApi, 1103);
  // The checks right after this call do not wait for anything, so the rows must be gone before the
  // server has answered.
  screen->setEditing(false, true);
  EXPECT_EQ(list->datas().size(), 1u) << "both rows go at once";
  EXPECT_TRUE(list->selectArray().empty());
  EXPECT_FALSE(list->isEditing());
  ASSERT_TRUE(runUntil([&] { return countOf(kDeleteOneToOneApi) == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kDeleteOneToOneApi), "record_ids"), "610002,610000,") << "in the order picked";
  EXPECT_EQ(std::dynamic_pointer_cast<CourseModel>(list->datas()[0])->record_id, "610001");
  // One lesson is left, so the no-data page has no reason to appear.
  EXPECT_FALSE(screen->noNotiView1());
}

TEST_F(LearningListsTest, TheRowButtonsDoNothingWhileEditingAndAnEvaluatedLessonShowsAtOnce) {
  // The last argument comes back further down as the unpaid amount, "300".
  putLesson(learningtest::lessonDic("620001", 1799496000000, 300));
  auto screen = openLearning();
  auto list = screen->courseTableView();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 1; }));
  window_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  const auto top = nav_->topViewController();
  screen->setEditing(true, true);
  // The row's handlers are called directly, not through taps, so the check covers the handlers
  // themselves and not only whether a finger reaches the buttons while editing.
  cell->clickPayBtn();
  cell->noteBtnClick(*cell->noteBtn());
  cell->evaluateBtnClick(*cell->btn1());
  pass();
  settle();
  EXPECT_EQ(nav_->topViewController(), top) << "nothing opens while editing";
  // Cancel also ends edit mode but, unlike setEditing(false, true), sends no delete request.
  screen->clickCancelBtn();
  EXPECT_FALSE(list->isEditing());
  EXPECT_EQ(countOf(kDeleteOneToOneApi), 0u) << "cancel deletes nothing";

  // Counted before the evaluation, to show later that the row changed without a new request for
  // the list.
  const size_t loads = countOf(kStudyList);
  // The row is drawn again out of edit mode.
  window_->layoutIfNeeded();
  // The cell is fetched again after the layout, since the pointer from before may no longer be the
  // one the table shows.
  cell = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(finger_->tapView(*cell->btn1()));
  pass();
  auto page = std::dynamic_pointer_cast<AVPairfinshViewController>(nav_->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->strroomcode(), "620001");
  EXPECT_EQ(page->teacher_id(), coursetest::kTeacherUid);
  EXPECT_EQ(page->time(), 30);
  EXPECT_EQ(page->payment(), "1000");
  EXPECT_EQ(page->unpay(), "300");
  EXPECT_TRUE(page->needBackBtn());
  EXPECT_FALSE(page->entryStyle());
  // As the page runs it once the server accepted the evaluation.
  ASSERT_TRUE(page->voidblock());
  // The first pair of brackets fetches the stored callback and the second runs it. It updates the
  // lesson in the list while the evaluation page is still on top, so the row shows the new state
  // as soon as the page is gone.
  page->voidblock()();
  nav_->popViewControllerAnimated(false);
  pass();
  window_->layoutIfNeeded();
  auto shown = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->btn1()->titleForState(ui::kControlStateNormal).value_or(""), kesa("evaluated"));
  EXPECT_EQ(countOf(kStudyList), loads) << "no reload of the list";

  // The pay button pushes the coin purchase; the courseware button the
  // lesson's notes, once the teacher is known. The purchase screen is left
  // only once it has its packages: left with its list still asked, it
  // would race the answer against its cancel.
  Json::Value package(Json::objectValue);
  package["product_id"] = "coins60";
  package["rmb_money"] = "6";
  Json::Value packages(Json::arrayValue);
  packages.append(package);
  // The package list has to be ready before the tap, because the purchase screen asks for it when
  // it opens.
  answer(kProductList, 0, packages);
  ASSERT_TRUE(finger_->tapView(*shown->payBtn()));
  pass();
  auto purchase = std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController());
  ASSERT_TRUE(purchase);
  ASSERT_TRUE(runUntil([&] { return purchase->serviceProducts().size() == 1; }));
  // The test gives up its own reference first, so that it does not keep the purchase screen alive
  // after the pop.
  purchase.reset();
  nav_->popViewControllerAnimated(false);
  pass();
  window_->layoutIfNeeded();
  shown = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(shown);
  ASSERT_TRUE(finger_->tapView(*shown->noteBtn()));
  // The notes do not open with the tap itself: the teacher has to be known first, so the test
  // waits for the push.
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<NoteDetailViewController>(nav_->topViewController()) != nullptr; }));
  auto notes = std::dynamic_pointer_cast<NoteDetailViewController>(nav_->topViewController());
  // The notes are opened for the lesson's record id and the teacher's name, and are marked as
  // courseware.
  EXPECT_EQ(notes->strid(), "620001");
  EXPECT_EQ(notes->strusername(), "Daniel");
  EXPECT_TRUE(notes->isCourseware());
  EXPECT_TRUE(notes->isTeacher());
  EXPECT_EQ(notes->record_type(), 2);
}

}  // namespace learninglisttest
