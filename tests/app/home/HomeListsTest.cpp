// The home tab's two lists in the home screen: the follow list's paging,
// footer, empty page and its notice, the reload on appearance and on a
// language change, the taps of both lists, and the hot list's sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/BQHomeHotTableViewCell.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/home/home/HomeCardCell.h"
#include "app/profile/MyViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/app/home/HomeScreenTestSupport.h"

namespace homeliststest {

using hometest::homePage;

// The usual course of a test is to stage the server's answer, drive a list controller through the
// home screen, wait for a state or a request count, then read the fields of the last request on
// that path. Counts run on for the whole test, so repeated loads are compared with a count taken
// beforehand.
class HomeListsTest : public hometest::HomeScreenTest {
 protected:
  // Expected wording is looked up by key instead of being spelled out, so an assertion that uses
  // it does not depend on the current language.
  static std::string text(const char* key) { return HomeCardCell::text(key); }
};

// Twenty records fill the requested page size of 20, which is what keeps paging open; the
// follow-up page of 19 falls one short and closes it.
TEST_F(HomeListsTest, AFullFirstPageHidesTheButtonAndThePageAfterItFollowsTheTwentiethRecord) {
  showHome();
  loadFollow(homePage(20));
  ASSERT_EQ(follow().sourceData().size(), 20u);
  EXPECT_TRUE(follow().btnFind()->isHidden());
  EXPECT_EQ(follow().msg()->text(), text("NoMore"));
  EXPECT_TRUE(follow().isloadData());
  const auto first = lastTo("v3/mainpage/show");
  EXPECT_EQ(fieldOf(first, "create_time"), "-1");
  EXPECT_EQ(fieldOf(first, "current_count"), "0");
  EXPECT_EQ(fieldOf(first, "page_size"), "20");

  // The second page must be staged before addData asks for it. Its records are numbered from 20,
  // so rec20 to rec38 join the first twenty and make 39.
  answer("v3/mainpage/show", 0, homePage(19, 20));
  follow().addData();
  ASSERT_TRUE(runUntil([&] { return follow().sourceData().size() == 39; }));
  const auto next = lastTo("v3/mainpage/show");
  EXPECT_EQ(fieldOf(next, "create_time"), "1700000000019") << "the 20th record's time";
  EXPECT_EQ(fieldOf(next, "current_count"), "20");
  EXPECT_EQ(fieldOf(next, "page_size"), "20");
  EXPECT_EQ(follow().sourceData()[20]->record_id, "rec20") << "appended in server order";
  EXPECT_TRUE(follow().btnFind()->isHidden()) << "a later page keeps the first page's button";
  // 19 records ended the paging.
  EXPECT_FALSE(follow().isloadData());
  // With paging ended this call must send nothing. Settling first gives an unwanted request time
  // to reach the server, so the count of 2 means something.
  follow().addData();
  settle();
  EXPECT_EQ(countOf("v3/mainpage/show"), 2u);
}

// One record below the page size is enough to end paging: 19 of 20 shows the footer button and
// leaves isloadData false straight after the first load.
TEST_F(HomeListsTest, AShortFirstPageShowsTheButtonAndEndsThePaging) {
  showHome();
  loadFollow(homePage(19));
  EXPECT_FALSE(follow().btnFind()->isHidden());
  EXPECT_FALSE(follow().isloadData());
  // Displaying the last rows asks for nothing more.
  follow().setContentOffset(plat::ui::Point{0, follow().maximumContentOffset().y});
  // The layout is forced after the scroll so that the last rows are displayed now, and a load they
  // might start falls within the settling time.
  follow().layoutIfNeeded();
  settle();
  EXPECT_EQ(countOf("v3/mainpage/show"), 1u);
}

// The notice and the move to the hot page follow different rules: every empty load in the test
// posts the notice, while the move happens for the first one and again after a sign-in.
TEST_F(HomeListsTest, AnEmptyListIsOneSectionAndMovesTheTabToHotOncePerSignIn) {
  showHome();
  int notices = 0;
  // Registered before the first load, because the notice is posted while that load completes and
  // would otherwise be missed.
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++notices; }, "BQNoFollWData");
  loadFollow(Json::Value(Json::arrayValue));
  EXPECT_EQ(notices, 1);
  // Section 0 holds the top row and section 1 the records, so without records just the top section
  // is left.
  EXPECT_EQ(follow().numberOfSections(), 1);
  EXPECT_EQ(follow().msg()->text(), text("homeMidTitle"));
  EXPECT_FALSE(follow().btnFind()->isHidden());
  EXPECT_EQ(follow().btnFind()->titleForState(plat::ui::kControlStateNormal).value_or(""), text("FindInterestedBtn"));
  EXPECT_EQ(home_->segmentControl()->selectedSegmentIndex(), 1);
  EXPECT_TRUE(home_->isNoFollWData());

  // Back on the follow page, a second empty load leaves the page alone.
  home_->segmentControl()->setSelectedSegmentIndex(0);
  // The test calls the change handler itself after setting the index, in place of a user's tap on
  // the segment.
  home_->segmentChanged();
  loadFollow(Json::Value(Json::arrayValue));
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(home_->segmentControl()->selectedSegmentIndex(), 0);

  // A sign-in resets it: the next empty load moves to the hot page again.
  answer("mainpage/hot/getList", 0, Json::Value(Json::arrayValue));
  // No loadFollow call follows here: the third notice comes from the reload that this notification
  // starts, answered by the empty page still staged. The flag is checked at once because posting
  // clears it directly, whereas the reload needs waiting for.
  NotificationUtil::postNotification("10001");
  EXPECT_FALSE(home_->isNoFollWData());
  ASSERT_TRUE(runUntil([&] { return notices == 3; }));
  EXPECT_EQ(home_->segmentControl()->selectedSegmentIndex(), 1);
  // The observer's block refers to the local counter, so it is unregistered before that counter
  // goes out of scope.
  NotificationUtil::removeObserver(this);
}

// The empty list's hint is centred on the footer's whole width: its words
// end before the column of the floating publish button, so the button
// never lies over them wherever the list leaves the footer.
TEST_F(HomeListsTest, TheEmptyListsHintStaysClearOfThePublishButton) {
  showHome();
  loadFollow(Json::Value(Json::arrayValue));
  // The empty list sent the pager to the hot page; back on the follow page.
  home_->segmentControl()->setSelectedSegmentIndex(0);
  home_->segmentChanged();
  settle();
  auto msg = follow().msg();
  ASSERT_EQ(msg->text(), text("homeMidTitle"));
  // Both rectangles are converted to the same target, a null view, since the label and the button
  // sit in different parents and their own coordinates cannot be compared.
  const plat::ui::Rect label = msg->convertRectToView(msg->bounds(), nullptr);
  const auto& button = home_->publishMoreBtn();
  ASSERT_TRUE(button);
  const plat::ui::Rect publish = button->convertRectToView(button->bounds(), nullptr);
  // The label is as wide as the footer, so its frame says nothing about where the words end. They
  // are centred, so their right edge is the middle plus half their width: a middle of 160 and 200
  // points of text give 260.
  const double words = msg->font().widthOfText(msg->text());
  EXPECT_LT(label.midX() + words / 2, publish.minX()) << msg->text() << ": " << words << " points wide";
  // A label in the middle of the home view shows that the pager really is back on the follow page;
  // shifted by a page, the comparison above would prove nothing.
  EXPECT_NEAR(label.midX(), home_->view()->bounds().width() / 2, 1) << "the follow page in sight";
}

// The reload asks for the number of records shown, so the user keeps the length already scrolled
// through, but no more than 200: 35 stays 35, 250 becomes 200, and an empty list sends 0.
TEST_F(HomeListsTest, AStaleListReloadsAsManyRecordsAsItShowsWhenItAppears) {
  struct Case {
    int shown;
    const char* pageSize;
  };
  showHome();
  for (const Case& c : std::vector<Case>{{35, "35"}, {250, "200"}, {0, "0"}}) {
    SCOPED_TRACE(c.shown);
    loadFollow(homePage(c.shown));
    ASSERT_EQ(follow().sourceData().size(), static_cast<size_t>(c.shown));
    const size_t sent = countOf("v3/mainpage/show");
    clock_->advanceSeconds(100);
    follow().viewWillAppear();
    settle();
    EXPECT_EQ(countOf("v3/mainpage/show"), sent) << "after 100 s nothing is sent";
    // Together with the 100 seconds above this makes 121 since the load. The age at which a list
    // counts as stale therefore lies above 100 and at or below 121 seconds.
    clock_->advanceSeconds(21);
    follow().viewWillAppear();
    ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/show") == sent + 1; }));
    const auto reload = lastTo("v3/mainpage/show");
    EXPECT_EQ(fieldOf(reload, "page_size"), c.pageSize);
    EXPECT_EQ(fieldOf(reload, "create_time"), "-1");
    // The manager refuses a home page while another is in flight, so the next round's load has to
    // wait until this reload has ended.
    ASSERT_TRUE(runUntil([] { return !HomeMgr::sharedInstance().isHomeDataBusy(); }));
  }
}

TEST_F(HomeListsTest, ALanguageChangeReloadsBothListsFromTheirFirstPage) {
  showHome();
  loadFollow(homePage(5));
  loadHot(Json::Value(Json::arrayValue));
  const size_t follows = countOf("v3/mainpage/show");
  const size_t hots = countOf("mainpage/hot/getList");
  // The language is set before the notification goes out, so that whatever reacts to it already
  // reads the new one.
  LangUtil::setUserlanguage("zh-Hans");
  NotificationUtil::postNotification("LANGUAGE_UPDATE");
  ASSERT_TRUE(runUntil([&] {
    // Both counts are awaited together because the two reloads are independent and may reach the
    // server in either order.
    return countOf("v3/mainpage/show") == follows + 1 && countOf("mainpage/hot/getList") == hots + 1;
  }));
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/show"), "create_time"), "-1");
  // The size is the full first page of 20 and not the 5 records shown, unlike the reload of a
  // stale list on appearance.
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/show"), "page_size"), "20");
  EXPECT_EQ(fieldOf(lastTo("mainpage/hot/getList"), "current_count"), "0");
  // Literal words are needed here: an expectation looked up by key would change along with the
  // language and could not show that the title did.
  EXPECT_EQ(home_->segmentControl()->titleForSegmentAtIndex(0), "关注");
  EXPECT_EQ(hot().msg()->text(), "关注老师和同学，看看他们的动态");
}

TEST_F(HomeListsTest, FollowRowTapsOpenTheCourseOrTheOwnersPageByTheFirstRuleThatHolds) {
  struct Case {
    int live;
    int online;
    const char* type;
    const char* recordId;
    bool course;  // else the owner's page with a read update
  };
  // A row needs a record id and a live status of 1 or 2 to open its course. Status 1 wins even for
  // an online teacher; status 2 gives way when the owner is online with user type 2, so {2, 1,
  // "2"} opens the owner's page while {2, 0, "2"} and {2, 1, "1"} open the course.
  const std::vector<Case> cases = {
      {2, 1, "2", "r1", false},  // an online teacher before the replay
      {1, 1, "2", "r2", true},   // live first
      {2, 0, "2", "r3", true},   {2, 1, "1", "r4", true},
      {1, 0, "1", "", false},    {0, 0, "1", "r6", false},
  };
  Json::Value page(Json::arrayValue);
  for (size_t i = 0; i < cases.size(); ++i) {
    Json::Value item(Json::objectValue);
    // Owners are numbered 400 plus the row, so the page that opens identifies the row that was
    // tapped.
    item["content_owner_uid"] = plat::text::format("%zu", 400 + i);
    item["record_id"] = cases[i].recordId;
    item["live_status"] = cases[i].live;
    item["online_status"] = cases[i].online;
    item["user_type"] = cases[i].type;
    page.append(item);
  }
  showHome();
  loadFollow(page);
  answer("v3/mainpage/updateReadTime", 0, Json::Value(Json::objectValue));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // Each round starts from the home screen with no course requested; otherwise the page or
    // course of the previous row could satisfy this row's checks.
    nav_->popToRootViewControllerAnimated(false);
    LiveUtil::sharedInstance().resetForTesting();
    const size_t reads = countOf("v3/mainpage/updateReadTime");
    follow().tableViewDidSelectRowAtIndexPath(follow(), plat::ui::IndexPath::forRow(static_cast<int>(i), 1));
    // Settling comes before both branches because the course branch asserts an absence: a read
    // update sent by mistake must have had time to arrive.
    settle();
    if (c.course) {
      EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), c.recordId);
      EXPECT_EQ(top(), home_.get());
      EXPECT_EQ(countOf("v3/mainpage/updateReadTime"), reads);
    } else {
      EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty());
      auto* page = dynamic_cast<MyViewController*>(top());
      ASSERT_TRUE(page);
      EXPECT_EQ(page->uid(), plat::text::format("%zu", 400 + i));
      EXPECT_EQ(page->myViewType(), 3);
      ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/updateReadTime") == reads + 1; }));
      const auto read = lastTo("v3/mainpage/updateReadTime");
      // For the fifth row this expects an empty text, so the field is still sent when the record
      // has no id.
      EXPECT_EQ(fieldOf(read, "record_id"), c.recordId);
      EXPECT_EQ(fieldOf(read, "content_owner_uid"), plat::text::format("%zu", 400 + i));
    }
  }
  // The top row opens the user's own posts.
  nav_->popToRootViewControllerAnimated(false);
  follow().tableViewDidSelectRowAtIndexPath(follow(), plat::ui::IndexPath::forRow(0, 0));
  EXPECT_TRUE(dynamic_cast<BQMyDynamicListViewController*>(top()));
}

TEST_F(HomeListsTest, TheBadgeClearsOnlyOnceTheServerAcceptedTheReadAndTheTopHeadSendsNone) {
  showHome();
  loadFollow(homePage(2));
  ASSERT_EQ(follow().sourceData()[0]->unread_count, 2);
  // Code 1 makes the server refuse the read, which is the case where clearing the badge early
  // would show.
  answer("v3/mainpage/updateReadTime", 1, Json::Value());
  auto cell = std::dynamic_pointer_cast<BQHomeUserListCell>(follow().cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 1)));
  ASSERT_TRUE(cell && cell->headBlock());
  cell->headBlock()(cell->model()->content_owner_uid);
  // Checked before any waiting, which proves that opening the page does not depend on the server's
  // answer.
  EXPECT_TRUE(dynamic_cast<MyViewController*>(top())) << "the page opens at once";
  ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/updateReadTime") == 1; }));
  // The count above rises when the request arrives; the refusal still has to travel back before
  // the unread count can be judged.
  settle();
  EXPECT_EQ(follow().sourceData()[0]->unread_count, 2) << "a refused read keeps the count";
  answer("v3/mainpage/updateReadTime", 0, Json::Value(Json::objectValue));
  cell->headBlock()(cell->model()->content_owner_uid);
  ASSERT_TRUE(runUntil([&] { return follow().sourceData()[0]->unread_count == 0; }));

  // The head of the top row: the page, no read update, also while empty.
  nav_->popToRootViewControllerAnimated(false);
  loadFollow(Json::Value(Json::arrayValue));
  auto topCell = std::dynamic_pointer_cast<BQHomeUserListCell>(follow().cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(topCell && topCell->headBlock());
  // The top row is alone in its section, so it is the first and the last row of its card at once.
  EXPECT_TRUE(topCell->isTopType() && topCell->isDownType());
  EXPECT_FALSE(topCell->arrowView()->isHidden());
  const size_t reads = countOf("v3/mainpage/updateReadTime");
  topCell->headBlock()(hometest::kUid);
  settle();
  auto* page = dynamic_cast<MyViewController*>(top());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), hometest::kUid);
  EXPECT_EQ(countOf("v3/mainpage/updateReadTime"), reads);
}

TEST_F(HomeListsTest, TheFooterButtonOpensTheInterestList) {
  showHome();
  follow().findMore();
  auto* list = dynamic_cast<BQDynamicListViewController*>(top());
  ASSERT_TRUE(list);
  // Type 5 is the number that HomeMgr::getAllWithUid sends to v3/mainpage/getInterestList.
  EXPECT_EQ(list->type(), 5);
}

// One record gives a single section, and further records add one more section however many they
// are: 4 records become rows of 1 and 3.
TEST_F(HomeListsTest, TheFirstHotRecordStandsAloneAndTheRestFormOneCard) {
  struct Case {
    int records;
    std::vector<int> rows;  // per section
  };
  showHome();
  for (const Case& c : std::vector<Case>{{1, {1}}, {2, {1, 1}}, {4, {1, 3}}}) {
    SCOPED_TRACE(c.records);
    Json::Value page(Json::arrayValue);
    for (int i = 0; i < c.records; ++i) {
      Json::Value item(Json::objectValue);
      item["uid"] = 200000 + i;
      page.append(item);
    }
    loadHot(page);
    ASSERT_EQ(hot().numberOfSections(), static_cast<int>(c.rows.size()));
    int index = 0;
    for (int s = 0; s < hot().numberOfSections(); ++s) {
      ASSERT_EQ(hot().numberOfRowsInSection(s), c.rows[static_cast<size_t>(s)]);
      // The index runs on across sections while the row restarts, so with 4 records section 1, row
      // 2 is index 3 and must show uid 200003.
      for (int r = 0; r < c.rows[static_cast<size_t>(s)]; ++r, ++index) {
        auto cell = std::dynamic_pointer_cast<BQHomeHotTableViewCell>(
            hot().tableViewCellForRowAtIndexPath(hot(), plat::ui::IndexPath::forRow(r, s)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->model()->uid, plat::text::format("%d", 200000 + index)) << "a numeric uid as its text";
        EXPECT_EQ(cell->isTopType(), r == 0);
        EXPECT_EQ(cell->isDownType(), r + 1 == c.rows[static_cast<size_t>(s)]);
      }
    }
  }
}

TEST_F(HomeListsTest, AHotRecordOpensItsCourseOnlyWhenItNamesOne) {
  struct Case {
    int multilive;
    int live;
    const char* course;
    bool opensCourse;
  };
  // Either a multilive status of 1 or a live status of 2 opens the course, provided the course id
  // is not empty; in the other cases the tap leads to the user's page.
  const std::vector<Case> cases = {{1, 0, "c1", true}, {1, 0, "", false}, {0, 2, "c3", true}, {0, 0, "c4", false}};
  Json::Value page(Json::arrayValue);
  for (size_t i = 0; i < cases.size(); ++i) {
    Json::Value item(Json::objectValue);
    item["uid"] = plat::text::format("%zu", 500 + i);
    item["multilive_status"] = cases[i].multilive;
    item["live_status"] = cases[i].live;
    item["course_id"] = cases[i].course;
    page.append(item);
  }
  showHome();
  loadHot(page);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    nav_->popToRootViewControllerAnimated(false);
    LiveUtil::sharedInstance().resetForTesting();
    // Record 0 is the lone row of section 0 and the others follow in section 1, so record 3 is
    // found at row 2.
    const plat::ui::IndexPath path = i == 0 ? plat::ui::IndexPath::forRow(0, 0) : plat::ui::IndexPath::forRow(static_cast<int>(i) - 1, 1);
    hot().tableViewDidSelectRowAtIndexPath(hot(), path);
    if (cases[i].opensCourse) {
      EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), cases[i].course);
      EXPECT_EQ(top(), home_.get());
    } else {
      EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty());
      auto* userPage = dynamic_cast<MyViewController*>(top());
      ASSERT_TRUE(userPage);
      EXPECT_EQ(userPage->uid(), plat::text::format("%zu", 500 + i));
    }
  }
}

TEST_F(HomeListsTest, AFullHotPageAllowsTheNextAndAShortOneEndsIt) {
  Json::Value page(Json::arrayValue);
  for (int i = 0; i < 20; ++i) {
    Json::Value item(Json::objectValue);
    item["uid"] = 600 + i;
    page.append(item);
  }
  showHome();
  loadHot(page);
  EXPECT_TRUE(hot().btnFind()->isHidden());
  EXPECT_TRUE(hot().isloadData());
  answer("mainpage/hot/getList", 0, homePage(3));
  hot().addData();
  ASSERT_TRUE(runUntil([&] { return hot().sourceData().size() == 23; }));
  // The hot list continues by the number of records it holds, 20 here, where the follow list also
  // sends the last record's time.
  EXPECT_EQ(fieldOf(lastTo("mainpage/hot/getList"), "current_count"), "20");
  EXPECT_FALSE(hot().isloadData());
  // The button keeps the state the full first page gave it, although the 3 records of the second
  // page ended the paging.
  EXPECT_TRUE(hot().btnFind()->isHidden());
}

}  // namespace homeliststest
