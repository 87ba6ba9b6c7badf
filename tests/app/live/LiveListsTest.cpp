// The live lists: the pages of one status (the count cursor, paging on a
// full page only, a refresh, the booking notice, the buttons that book,
// no request without a signed-in user), the attended classes (the creation-time cursor, done
// without picks), the pager's release, the start-class button and the
// developer's title list.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "app/live/BQLiveListMainView.h"
#include "app/live/BQLiveListViewController.h"
#include "app/live/BQLiveTableView.h"
#include "app/live/LiveCourseTableView.h"
#include "app/live/LiveListViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewController.h"
#include "app/live/BQNodeVedioView.h"
#include "app/live/TestWatcViewController.h"
#include "platform/ui/Screen.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace {

namespace ui = plat::ui;

// The constants leave out the "/liveapi/" prefix: countOf takes the bare path, while handlers and
// requestsTo need the prefix added.
constexpr const char* kListApi = "multilive/course/list";
constexpr const char* kRecordListApi = "v2/multilive/record/list";

// Rows "c<n>" for a page of `count` from the cursor `from`.
Json::Value rows(int from, int count, int64_t status) {
  Json::Value page(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value row(Json::objectValue);
    row["course_id"] = "c" + std::to_string(from + i);
    row["course_title"] = "Course " + std::to_string(from + i);
    // Another teacher than the signed-in user, who is 100001 in the button cases below.
    row["teacher_uid"] = 200001;
    row["live_status"] = Json::Int64(status);
    // The start time grows by 1 ms a row but ignores `from`, so each page starts again at
    // 1801386000000 and a page of two ends at 1801386000001.
    row["course_time"] = Json::Int64(1801386000000 + i);
    page.append(row);
  }
  return page;
}

class LiveListsTest : public livetest::LiveTest {
 protected:
  // The list answers pages of the given sizes in turn (then empty ones).
  void servePages(std::vector<int> sizes, int64_t status = 1) {
    // The handler outlives this call, so it shares ownership of the sizes and the mutex instead of
    // referring to locals.
    auto left = std::make_shared<std::vector<int>>(std::move(sizes));
    auto mutex = std::make_shared<std::mutex>();
    server_.setHandler("/liveapi/" + std::string(kListApi), [left, mutex, status](const testnet::RecordedRequest& r) {
      std::lock_guard<std::mutex> lock(*mutex);
      // With the sizes used up the answer is still a success with no rows, not an error.
      const int count = left->empty() ? 0 : left->front();
      if (!left->empty()) left->erase(left->begin());
      const int from = plat::text::intValue(r.field("current_count").value_or("0"));
      return testnet::Answer::envelope(0, "", rows(from, count, status));
    });
  }
  // The status is set before any load because each request carries it as live_status.
  std::shared_ptr<BQLiveTableView> table(int64_t status = 1) {
    auto t = BQLiveTableView::initWithFrame({{0, 0}, {375, 600}}, ui::TableViewStyle::Grouped);
    t->setContext(root_);
    t->setLive_status(status);
    return t;
  }
  // The cursors in the order the requests were recorded, so back() is the latest one.
  std::vector<std::string> cursors() const {
    std::vector<std::string> sent;
    for (const auto& r : requestsTo("/liveapi/" + std::string(kListApi))) sent.push_back(fieldOf(r, "current_count"));
    return sent;
  }
  // Waits for the request count and both row counts together: a recorded request alone does not
  // mean that the table has taken in its answer.
  bool settled(size_t requests, const BQLiveTableView& t, size_t rows) {
    return runUntil([&] { return countOf(kListApi) == requests && t.data().size() == rows && t.allSize() == static_cast<int>(rows); });
  }
};

TEST_F(LiveListsTest, AFullPageLetsTheNextLoadAndAShortOneStopsUntilARefresh) {
  // Three pages in a row give 20, 40 and 59 rows; the 5 is kept for the refresh at the end.
  servePages({20, 20, 19, 5});
  auto t = table();
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 20));
  EXPECT_TRUE(t->isloadData());
  t->addData();
  t->addData();  // one page at a time
  // Had both calls gone out, the cursor "20" would appear twice in the list checked below.
  ASSERT_TRUE(settled(2, *t, 40));
  t->addData();
  ASSERT_TRUE(settled(3, *t, 59));
  EXPECT_FALSE(t->isloadData()) << "19 rows: the last page";
  t->addData();
  // Gives an unwanted request time to reach the server; without the wait the count would be 3
  // whether or not one was sent.
  settle();
  EXPECT_EQ(countOf(kListApi), 3u);
  EXPECT_EQ(cursors(), (std::vector<std::string>{"0", "20", "40"}));
  for (const auto& r : requestsTo("/liveapi/" + std::string(kListApi))) {
    EXPECT_EQ(fieldOf(r, "live_status"), "1");
    EXPECT_EQ(fieldOf(r, "page_size"), "20");
  }

  // A refresh starts from the first page; its rows replace the old ones.
  t->loadData();
  // The count is 5 and not 64, which tells replacing from appending.
  ASSERT_TRUE(settled(4, *t, 5));
  EXPECT_EQ(cursors().back(), "0");
  EXPECT_EQ(t->data().front()->course_id, "c0");
  EXPECT_EQ(t->tableViewNumberOfRowsInSection(*t, 0), 5);
}

TEST_F(LiveListsTest, TheNextPageIsAskedFiveRowsBeforeTheEnd) {
  servePages({20, 20});
  auto t = table();
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 20));
  // The display callback is called by hand, with no scrolling. The same cell serves both calls, as
  // only the index path differs.
  auto cell = t->tableViewCellForRowAtIndexPath(*t, {0, 14});
  t->tableViewWillDisplayCell(*t, *cell, {0, 14});
  settle();
  EXPECT_EQ(countOf(kListApi), 1u) << "row 14 of 20";
  // The threshold is 20 - 5 = 15, so row 15 is the first to ask for more.
  t->tableViewWillDisplayCell(*t, *cell, {0, 15});
  ASSERT_TRUE(settled(2, *t, 40));
  EXPECT_EQ(cursors().back(), "20");
}

TEST_F(LiveListsTest, AFailedPageStopsPagingUntilARefresh) {
  servePages({20});
  auto t = table();
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 20));
  // Takes the place of the paging handler, so every later list request fails.
  server_.setAnswer("/liveapi/" + std::string(kListApi), testnet::Answer::text(500, "down"));
  t->addData();
  ASSERT_TRUE(runUntil([&] { return countOf(kListApi) == 2; }));
  // The count rises when the server gets the request; the table still needs time to handle the
  // failed answer.
  settle();
  EXPECT_FALSE(t->isloadData());
  EXPECT_EQ(t->data().size(), 20u) << "the rows stay";
  t->addData();
  settle();
  EXPECT_EQ(countOf(kListApi), 2u);
}

TEST_F(LiveListsTest, TheBookingNoticeMarksOnlyAListedCourse) {
  // Status 0 is the one whose rows offer booking, which gives the button a title that can change.
  servePages({3}, 0);
  auto t = table(0);
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 3));
  // Asks the table for the cell on each call, so the title comes from the row's present state. A
  // cell of another type gives an empty title and fails the comparison.
  auto button = [&](int row) {
    auto cell = std::dynamic_pointer_cast<BQLiveListCell>(t->tableViewCellForRowAtIndexPath(*t, {0, row}));
    return cell ? cell->backPlay()->currentTitle() : std::string();
  };
  EXPECT_EQ(button(1), "预约");
  Json::Value unlisted(Json::objectValue);
  unlisted["course_id"] = "c99";
  NotificationUtil::postNotification(kNotificationLiveSubscribed, {}, unlisted);
  // A notice without any course id must be harmless too, so it is posted before the rows are
  // checked.
  NotificationUtil::postNotification(kNotificationLiveSubscribed);
  for (const auto& row : t->data()) EXPECT_EQ(row->subscribe_status, 0) << row->course_id;
  Json::Value listed(Json::objectValue);
  listed["course_id"] = "c1";
  // The course travels in the third argument, the user info; the second, the sender, stays empty.
  NotificationUtil::postNotification(kNotificationLiveSubscribed, {}, listed);
  EXPECT_EQ(t->data()[1]->subscribe_status, 1);
  EXPECT_EQ(t->data()[0]->subscribe_status, 0);
  EXPECT_EQ(button(1), "已预约");
  // "40001" refreshes every such table.
  NotificationUtil::postNotification(kNotificationLiveListReload);
  // The table itself was not called: the request comes from its hearing the notice, and the cursor
  // "0" shows a refresh and not a next page.
  ASSERT_TRUE(runUntil([&] { return countOf(kListApi) == 2; }));
  EXPECT_EQ(cursors().back(), "0");
}

TEST_F(LiveListsTest, RowsAndButtonsHandTheCourseToLiveUtilAndNothingGoesOutSignedOut) {
  servePages({2});
  auto t = table();
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 2));
  // Clears the courses recorded so far, so that the list below holds just these two taps.
  LiveUtil::sharedInstance().resetForTesting();
  t->tableViewDidSelectRowAtIndexPath(*t, {0, 1});
  // The rows have status 1, so the button opens the course as a tap on the row does.
  t->btnClick(t->data()[0]);
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), (std::vector<std::string>{"c1", "c0"}));
  EXPECT_FALSE(LiveUtil::sharedInstance().tmpIsPush());

  // An empty user stands for signed out. A new table is used so that rows loaded earlier cannot
  // hide a request or a result.
  signInAs("", "");
  auto signedOut = table();
  signedOut->loadData();
  settle();
  EXPECT_EQ(countOf(kListApi), 1u) << "no request without a signed-in user";
  EXPECT_TRUE(signedOut->data().empty());
}

// A row's button books only another teacher's course to come that the
// user holds no reservation of; every other button opens its course.
TEST_F(LiveListsTest, OnlyTheButtonOfAnotherTeachersCourseToComeNotBookedBooksIt) {
  // `books` tells the two outcomes apart: true expects one booking request and no opened course,
  // false the reverse.
  struct Case {
    const char* what;
    int64_t status;
    int64_t teacher;
    int64_t subscribed;
    bool books;
  };
  const Case cases[] = {
      {"another's course to come", kLiveStatusNotStarted, 200001, 0, true},
      {"another's course to come, booked", kLiveStatusNotStarted, 200001, 1, false},
      {"the user's own course to come", kLiveStatusNotStarted, 100001, 0, false},
      {"another's course live", kLiveStatusLive, 200001, 0, false},
      {"another's course ended", kLiveStatusPlayback, 200001, 0, false},
  };
  servePages({1}, 0);
  auto t = table(0);
  t->loadData();
  ASSERT_TRUE(settled(1, *t, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveUtil::sharedInstance().resetForTesting();
    // The model is built here and is not one of the table's rows; the button's choice rests on the
    // model passed in.
    auto model = std::make_shared<LiveModel>();
    model->course_id = livetest::kOtherCourse;
    model->live_status = c.status;
    model->teacher_uid = c.teacher;
    model->subscribe_status = c.subscribed;
    // The count is taken anew for each case, since a booking in an earlier case stays in the
    // record.
    const size_t before = countOf(kLiveCourseSubscribeApi);
    t->btnClick(model);
    // Where no booking is expected the next condition is true at once, so a stray request must get
    // its chance to arrive first.
    settle();
    ASSERT_TRUE(runUntil([&] { return countOf(kLiveCourseSubscribeApi) == before + (c.books ? 1 : 0); }));
    EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses().empty(), c.books);
    if (c.books) {
      EXPECT_EQ(fieldOf(lastTo(kLiveCourseSubscribeApi), "course_id"), livetest::kOtherCourse);
      // The server's own record is checked as well, so the request must have taken effect and not
      // merely been sent.
      EXPECT_EQ(courses_.reservationsOf(moneytest::kUid), std::vector<std::string>{livetest::kOtherCourse});
    }
  }
}

TEST_F(LiveListsTest, TheAttendedListPagesByTheLastCreationTimeAndDoneWithoutPicksDeletesNothing) {
  auto mutex = std::make_shared<std::mutex>();
  auto pages = std::make_shared<int>(0);
  // The handler ignores the cursor: the first call gets a full page of 20, later ones 3 rows.
  // Their ids start at 500 again, so the list must append rows without merging equal ids.
  server_.setHandler("/liveapi/" + std::string(kRecordListApi), [mutex, pages](const testnet::RecordedRequest&) {
    std::lock_guard<std::mutex> lock(*mutex);
    Json::Value page(Json::arrayValue);
    const int count = (*pages)++ == 0 ? 20 : 3;
    for (int i = 0; i < count; ++i) {
      Json::Value row(Json::objectValue);
      row["record_id"] = std::to_string(500 + i);
      row["type"] = 1;
      // Creation times fall by one second a row, newest first, so the last row of a page holds the
      // oldest time.
      row["create_time"] = Json::Int64(1798884000000 - i * 1000);
      page.append(row);
    }
    return testnet::Answer::envelope(0, "", page);
  });
  auto list = LiveCourseTableView::create({{0, 0}, {375, 600}});
  list->loadData();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 20; }));
  // Here a second loadData asks for the next page and appends, unlike BQLiveTableView, where
  // loadData starts over.
  list->loadData();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 23; }));
  const auto sent = requestsTo("/liveapi/" + std::string(kRecordListApi));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(fieldOf(sent[0], "create_time"), "-1");
  // Row 19 of the page: 1798884000000 - 19 * 1000 = 1798883981000. The first request has no row to
  // take a time from and sends -1.
  EXPECT_EQ(fieldOf(sent[1], "create_time"), "1798883981000") << "the 20th record's";
  EXPECT_EQ(fieldOf(sent[0], "page_size"), "20");

  // Enters and leaves editing with no row picked, then presses delete: no request may go out and
  // all 23 rows must stay.
  list->setEditing(true, false);
  list->setEditing(false, false);
  list->clickDelBtn();
  settle();
  EXPECT_EQ(countOf("v2/multilive/record/delete"), 0u);
  EXPECT_EQ(list->datas().size(), 23u);
  EXPECT_FALSE(list->isEditing());

  // A row that is not being picked opens its course.
  LiveUtil::sharedInstance().resetForTesting();
  list->tableViewDidSelectRowAtIndexPath(*list, {0, 2});
  // Row 2 has record_id 500 + 2, and that id is what is handed over as the course.
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), (std::vector<std::string>{"502"}));
}

TEST_F(LiveListsTest, AFailedAttendedPageOnAnEmptyListShowsTheErrorPageWhoseRetryLoads) {
  server_.setAnswer("/liveapi/" + std::string(kRecordListApi), testnet::Answer::text(500, "down"));
  auto list = LiveCourseTableView::create({{0, 0}, {375, 600}});
  list->loadData();
  // The error view may not exist until the failure is handled, hence the null test before its
  // superview is read.
  ASSERT_TRUE(runUntil([&] { return list->getNetErrorView() && list->getNetErrorView()->superview() == list.get(); }));
  // These are course rows without a record_id, which is enough here because only the number of
  // rows is checked.
  server_.setAnswer("/liveapi/" + std::string(kRecordListApi), testnet::Answer::envelope(0, "", rows(0, 1, 2)));
  list->btnRefreshClick();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 1; }));
  // The view is kept after the retry but is taken out of the list, so the pointer is still valid
  // here.
  EXPECT_EQ(list->getNetErrorView()->superview(), nullptr);
}

TEST_F(LiveListsTest, ThePagerSelectsThePageWhoseCentreIsNearerWhenReleased) {
  auto pager = BQLiveListMainView::initWithFrame({{0, 0}, {300, 400}}, {"直播中", "未开始"}, 15, ui::Color::grayColor(),
                                                 ui::Color::blackColor(), 40);
  std::vector<int> told;
  pager->setIndex([&](int index) { told.push_back(index); });
  // Two pages of width 300 make 600, and the height is 400 - 40 = 360.
  EXPECT_EQ(pager->scrollView()->contentSize(), (ui::Size{600, 360}));
  EXPECT_EQ(pager->segmentControl()->selectedSegmentIndex(), 0);
  struct Case {
    double x;
    int page;
  };
  // Pages are 300 wide, so the border lies at 150: 149 stays on page 0 and 150 already counts as
  // page 1. Going from 160 to 140 checks the way back.
  for (const Case& c : {Case{149, 0}, Case{150, 1}, Case{160, 1}, Case{140, 0}, Case{300, 1}}) {
    SCOPED_TRACE(c.x);
    pager->scrollView()->setContentOffset({c.x, 0});
    // Setting the offset involves no drag, so the end of the movement is reported by hand.
    pager->scrollViewDidEndDecelerating(*pager->scrollView());
    EXPECT_EQ(pager->segmentControl()->selectedSegmentIndex(), c.page);
    EXPECT_EQ(told.back(), c.page);
  }
  pager->segmentControl()->setSelectedSegmentIndex(0);
  // Selecting a segment in code is followed by an explicit call of the change handler; the second
  // of run time lets the scrolling finish before the offset is read.
  pager->segmentChanged();
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(pager->scrollView()->contentOffset().x, 0);
  EXPECT_EQ(told.back(), 0);
}

TEST_F(LiveListsTest, TheStartClassButtonShowsForATeachersProfileOrOnBecomingATeacher) {
  // Every list request gets an empty page, so the screen can load its tables without rows of its
  // own.
  servePages({});
  auto screen = std::make_shared<BQLiveListViewController>();
  auto stack = apptest::pushOverPlainRoot(*window_, screen);
  ASSERT_TRUE(screen->createButton());
  // No profile has been put in yet, and until one says otherwise the button stays hidden.
  EXPECT_TRUE(screen->createButton()->isHidden());
  EXPECT_EQ(screen->title(), "全部直播");
  EXPECT_TRUE(screen->livingTable()->scrollsToTop());
  EXPECT_FALSE(screen->noEndTable()->scrollsToTop());
  EXPECT_EQ(screen->livingTable()->live_status(), 1);
  EXPECT_EQ(screen->noEndTable()->live_status(), 0);
  // The second table starts where the first one ends, one page width to the right.
  EXPECT_DOUBLE_EQ(screen->noEndTable()->frame().origin.x, screen->livingTable()->frame().size.width);

  auto profile = std::make_shared<UserModel>();
  profile->user_type = "1";
  // The screen reads the profile stored under the signed-in user's id. The test keeps the same
  // object and changes user_type in place, so each notice makes the screen look again.
  UserMgr::sharedInstance().userInfoDic()[moneytest::kUid] = profile;
  NotificationUtil::postNotification(kNotificationUserInfoLoaded);
  EXPECT_TRUE(screen->createButton()->isHidden()) << "a student's profile";
  profile->user_type = "2";
  NotificationUtil::postNotification(kNotificationUserInfoLoaded);
  EXPECT_FALSE(screen->createButton()->isHidden());
  profile->user_type = "1";
  NotificationUtil::postNotification(kNotificationUserInfoLoaded);
  EXPECT_TRUE(screen->createButton()->isHidden());
  // The stored profile still says "1" here, so the notice alone must show the button.
  NotificationUtil::postNotification(kNotificationBecomeTeacher);
  EXPECT_FALSE(screen->createButton()->isHidden());

  // Only the page in sight answers a status-bar tap.
  screen->mainView()->segmentControl()->setSelectedSegmentIndex(1);
  screen->mainView()->segmentChanged();
  EXPECT_FALSE(screen->livingTable()->scrollsToTop());
  EXPECT_TRUE(screen->noEndTable()->scrollsToTop());
}

TEST_F(LiveListsTest, TheDeveloperPagesShowTheIdsAndPageTitlesByStartTime) {
  // The first page has only 2 rows though 40 are asked for, and loadMore still sends a request: a
  // short page does not end this list.
  servePages({2, 1});
  auto entry = std::make_shared<LiveViewController>();
  auto stack = apptest::pushOverPlainRoot(*window_, entry);
  EXPECT_EQ(entry->tfUid()->text(), moneytest::kUid);
  EXPECT_EQ(entry->uid(), moneytest::kUid);
  entry->btnCourseList();
  plat::MainLoop::main().runFor(plat::seconds(1));
  auto titles = std::dynamic_pointer_cast<LiveListViewController>(stack.nav->topViewController());
  ASSERT_TRUE(titles);
  ASSERT_TRUE(runUntil([&] { return titles->datalist().size() == 2; }));
  // 1801386000000 + 1, from the second row of the first page; it becomes the next request's
  // cursor.
  EXPECT_EQ(titles->lastTime(), "1801386000001") << "the last row's start time";
  titles->loadMore();
  ASSERT_TRUE(runUntil([&] { return titles->datalist().size() == 3; }));
  const auto sent = requestsTo("/liveapi/" + std::string(kListApi));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(fieldOf(sent[0], "current_count"), "-1");
  EXPECT_EQ(fieldOf(sent[0], "page_size"), "40");
  EXPECT_EQ(fieldOf(sent[1], "current_count"), "1801386000001");
  LiveUtil::sharedInstance().resetForTesting();
  titles->tableViewDidSelectRowAtIndexPath(*titles->mTableView(), {0, 2});
  // The id is read back from the row because the server builds ids from the cursor, which is a
  // time here and not a row count.
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), (std::vector<std::string>{titles->datalist()[2]->course_id}));
  EXPECT_EQ(titles->tableViewHeightForRowAtIndexPath(*titles->mTableView(), {0, 0}), 40);
}

TEST_F(LiveListsTest, TheStreamTestPageShrinksTheVideoAndCloses) {
  auto page = std::make_shared<TestWatcViewController>();
  root_->presentViewController(page, false);
  // Asking for the view makes the page build it, so the label exists before it is read.
  page->view();
  EXPECT_EQ(page->label()->text(), "0");
  page->play("rtmp://live.local/live/300004");
  ASSERT_TRUE(page->video());
  EXPECT_EQ(page->video()->mediaURL(), "rtmp://live.local/live/300004");
  const ui::Rect full = ui::Screen::mainScreen().bounds();
  EXPECT_EQ(page->video()->frame(), full);
  page->showSmall();
  plat::MainLoop::main().runFor(plat::seconds(1));
  // The height keeps the screen's proportions for a width of 90, less 20. On a 375 by 667 screen
  // that is 667 / 375 * 90 - 20, about 140.
  EXPECT_EQ(page->video()->frame(), (ui::Rect{{10, 10}, {90, full.size.height / full.size.width * 90 - 20}}));
  page->showFull();
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(page->video()->frame(), full);
  page->close();
  plat::MainLoop::main().runFor(plat::seconds(1));
  // Checked after the run time above, so that the dismissal has ended and the presenter has let go
  // of the page.
  EXPECT_FALSE(root_->presentedViewController());
}

}  // namespace
