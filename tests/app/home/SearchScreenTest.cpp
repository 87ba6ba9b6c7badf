// The user and post search screen against the loopback application server:
// the search and its records, the refresh and the next pages by the
// creation-time cursor with the end of the posts, the sections and the
// empty-result footer, the users row's tiles, the post menu (share by kind,
// delete, report), a deletion by a post row, the post cell's reports,
// leaving the screen, a drawn screen tapped through, and the local
// content's answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/shareView.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/home/search/searchViewController.h"
#include "app/live/LiveUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/app/home/LocalContentTestSupport.h"
#include "tests/app/home/SearchTestSupport.h"

namespace searchscreentest {

namespace ui = plat::ui;
using searchtest::kPageApi;
using searchtest::kSearchApi;
using searchtest::text;

// The screen, counting how often the table asks for the posts' rows.
class CountingSearchScreen : public searchViewController {
 public:
  // Counts questions about the post section and passes each one on unchanged, so the table behaves
  // as it would without the counter. The slide-out test reads the counter to see whether the table
  // has reloaded.
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override {
    if (section == kPostSection) ++postRowQuestions;
    return searchViewController::tableViewNumberOfRowsInSection(table, section);
  }
  // Grows with whatever makes the table ask, so a test compares it with a value taken earlier and
  // not with a fixed number.
  int postRowQuestions = 0;
};

class SearchScreenTest : public searchtest::SearchTest {
 protected:
  // These shared instances outlive a test, so a share address or a report target left in them
  // would be seen by the next one. They are emptied before the base fixture takes down its own
  // part.
  void TearDown() override {
    LiveUtil::sharedInstance().resetForTesting();
    ReportUtil::sharedInstance().resetForTesting();
    shareView::sharedInstance()->resetForTesting();
    searchtest::SearchTest::TearDown();
  }
  // The test gets an owning pointer beside the navigation stack's, so popping the screen does not
  // destroy it while the test still holds it.
  std::shared_ptr<CountingSearchScreen> show() {
    auto screen = std::make_shared<CountingSearchScreen>();
    pushed(screen);
    return screen;
  }
  // Types the text and presses return; waits for the search's answer to
  // be taken (its users and posts counted).
  void search(searchViewController& screen, const std::string& words, size_t users, size_t posts) {
    // Taken before the return key, so the wait below looks for one new request and also works
    // after earlier searches in the same test.
    const size_t before = countOf(kSearchApi);
    screen.searchText()->setText(words);
    // A newline typed into the field stands for the return key.
    screen.searchText()->insertText("\n");
    // Both list sizes have to match as well, because the request is counted before its answer is
    // taken. With 0 users and 0 posts on a fresh screen the sizes would match at once, so a search
    // that finds nothing needs another sign. A failed ASSERT here leaves this helper and not the
    // calling test.
    ASSERT_TRUE(runUntil([&] {
      return countOf(kSearchApi) == before + 1 && screen.data().size() == users && screen.data2().size() == posts;
    }));
  }
  // Has to be set before the search is sent. The 0 is the code of an accepted answer; the refusals
  // in these tests use other codes.
  void answerSearch(const Json::Value& userList, const Json::Value& postList) {
    answer(kSearchApi, 0, searchtest::answerOf(userList, postList));
  }
  void answerPage(const Json::Value& userList, const Json::Value& postList) {
    answer(kPageApi, 0, searchtest::answerOf(userList, postList));
  }
  // Pulls up (or down) and waits for the page request.
  void pull(searchViewController& screen, bool up) {
    // Returns once the request has reached the server, which can be before the lists change.
    // Callers then wait for a list size or for the indicators.
    const size_t before = countOf(kPageApi);
    if (up) {
      screen.footer()->beginRefreshing();
    } else {
      screen.header()->beginRefreshing();
    }
    ASSERT_TRUE(runUntil([&] { return countOf(kPageApi) == before + 1; }));
  }
  // Not usable after a refused or failed page, as that leaves the footer refreshing and the wait
  // would run out.
  void waitForIndicators(searchViewController& screen) {
    ASSERT_TRUE(runUntil([&] { return !screen.footer()->isRefreshing() && !screen.header()->isRefreshing(); }));
  }
  // Gives an empty string both when the table has no footer and when its footer is not a label.
  static std::string footerText(searchViewController& screen) {
    auto label = std::dynamic_pointer_cast<ui::Label>(screen.table()->tableFooterView());
    return label ? label->text() : "";
  }
  // The menu's rows, in their order.
  static std::vector<ui::Button*> menuRows(BQActionSheet& sheet) {
    // The pointers are borrowed from the sheet's panel and must not be kept longer than its
    // subviews.
    std::vector<ui::Button*> rows;
    // Subviews that are not buttons are skipped, so an index here is the number of a choice: in
    // the post menu 0 is share, 1 is delete or report and 2 is cancel.
    for (const auto& v : sheet.panel().subviews()) {
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) rows.push_back(b);
    }
    return rows;
  }
  static std::vector<std::string> menuTitles(BQActionSheet& sheet) {
    std::vector<std::string> titles;
    // A button without a title for the normal state gives an empty string, so the list still has
    // one entry for each row.
    for (auto* row : menuRows(sheet)) titles.push_back(row->titleForState(ui::kControlStateNormal).value_or(""));
    return titles;
  }
  // Opens the post menu of the row and taps its choice.
  void choose(searchViewController& screen, int row, int choice) {
    // Section 1 holds the posts. The menu is opened by calling the screen directly, so the row's
    // own button plays no part.
    screen.btnshare(ui::IndexPath::forRow(row, 1));
    auto menu = screen.postMenu();
    ASSERT_TRUE(menu);
    // The choice is not checked against the number of rows, so it has to be one the menu really
    // has.
    ASSERT_TRUE(finger_->tapView(*menuRows(*menu)[static_cast<size_t>(choice)]));
    pass();
  }
  // The screen after a search that found `count` posts of the signed-in
  // user, 41 onwards.
  std::shared_ptr<CountingSearchScreen> showOwnPosts(int count) {
    Json::Value list(Json::arrayValue);
    // The signed-in user as owner is what makes the menu offer delete in place of report. Times
    // fall by 1 ms a post, newest first: for two posts, 41 has 1500000000000 and 42 has
    // 1499999999999.
    for (int i = 0; i < count; ++i) list.append(searchtest::post(41 + i, 3, hometest::kUid, 1500000000000 - i));
    answerSearch(Json::Value(Json::arrayValue), list);
    auto screen = show();
    search(*screen, "me", 0, static_cast<size_t>(count));
    return screen;
  }
  // Null when the page on top is of another kind, so callers assert it before use.
  std::shared_ptr<BQDynamicDetailViewController> detailOnTop() const {
    return std::dynamic_pointer_cast<BQDynamicDetailViewController>(nav_->topViewController());
  }
};

TEST_F(SearchScreenTest, ReturnSendsTheSearchAndItsPostsBecomeRecords) {
  Json::Value list(Json::arrayValue);
  Json::Value live = searchtest::post(31, 1, "600", 1500000002000, "Live now");
  // The flag comes as a string and becomes a bool in the record. The second post is left without
  // this line and is expected to read as not followed.
  live["isNoticed"] = "1";
  list.append(live);
  list.append(searchtest::post(32, 3, "601", 1500000001000));
  answerSearch(searchtest::users(2), list);
  auto screen = show();
  EXPECT_TRUE(screen->searchText()->isFirstResponder()) << "the keyboard is up as the screen opens";
  search(*screen, "gr", 2, 2);
  const auto sent = lastTo(kSearchApi);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(fieldOf(sent, "content"), "gr");
  // A first search starts at user 0 with an empty cursor. The page sizes, 4 users and 20 posts,
  // decide later what counts as a full page.
  EXPECT_EQ(fieldOf(sent, "user_count"), "0");
  EXPECT_EQ(fieldOf(sent, "user_page_size"), "4");
  EXPECT_EQ(fieldOf(sent, "last_update_time"), "");
  EXPECT_EQ(fieldOf(sent, "dynamic_page_size"), "20");
  EXPECT_EQ(fieldOf(sent, "login_uid"), hometest::kUid);
  EXPECT_FALSE(screen->searchText()->isFirstResponder()) << "a search puts the keyboard away";
  EXPECT_EQ(screen->strsearch(), "gr");

  ASSERT_EQ(screen->data().size(), 2u);
  const auto& first = *screen->data2()[0];
  EXPECT_EQ(first.record_id, "31");
  EXPECT_EQ(first.data_type, 1);
  EXPECT_EQ(first.action_type, 1);
  // Two users meet in a record: the post's author here, and the signed-in user in the uid field
  // below.
  EXPECT_EQ(first.content_owner_uid, "600");
  EXPECT_TRUE(first.is_notice);
  EXPECT_EQ(first.uid, hometest::kUid) << "the signed-in user's";
  EXPECT_EQ(first.rel_uid, "");
  EXPECT_EQ(first.msg, "Live now") << "from the content object";
  EXPECT_EQ(first.image, "p31.png");
  EXPECT_EQ(first.nickname, "Owner 600");
  EXPECT_EQ(first.live_status, 1);
  EXPECT_FALSE(screen->data2()[1]->is_notice);
  // The posts were created at 1500000002000 and 1500000001000, and the older one, last in the
  // list, gives the cursor for the next page.
  EXPECT_EQ(screen->strlasttime(), "1500000001000") << "the last post's creation time";
  EXPECT_TRUE(screen->datalast()) << "2 is not a full page";

  auto& table = *screen->table();
  // The users share one row of tiles, so two users still make 1 row, while the two posts make 2.
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(table.numberOfRowsInSection(1), 2);
  EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 0), 30);
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 110);
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(1, 1)),
            BQDynamicCell::heightForContent(*screen->data2()[1]));
  for (int section : {0, 1}) {
    auto header = screen->tableViewViewForHeaderInSection(table, section);
    ASSERT_TRUE(header);
    EXPECT_DOUBLE_EQ(header->frame().size.height, 30);
    // With no subview in the header, at() throws and the test fails, where plain indexing would be
    // undefined.
    auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), text(section == 0 ? "user" : "content"));
    EXPECT_DOUBLE_EQ(label->frame().origin.x, 10);
  }
  EXPECT_FALSE(table.tableFooterView());
  auto users = std::dynamic_pointer_cast<searchCelltype1>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(users);
  // Tiles count from 0: two users fill tiles 0 and 1, and tile 2 is hidden.
  EXPECT_FALSE(users->tiles()[1].view->isHidden());
  EXPECT_TRUE(users->tiles()[2].view->isHidden());
  auto row = std::dynamic_pointer_cast<BQDynamicCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
  ASSERT_TRUE(row);
  // Compares pointers: the row shows the very record the screen holds, so a change made to that
  // record is seen by both.
  EXPECT_EQ(row->model(), screen->data2()[0]);
  EXPECT_EQ(row->type(), 1);
  EXPECT_EQ(row->vc(), screen);
}

TEST_F(SearchScreenTest, AnEmptyFieldStillSearchesAndNothingFoundSaysSo) {
  answerSearch(Json::Value(Json::arrayValue), Json::Value(Json::arrayValue));
  auto screen = show();
  // The search helper cannot be used here, since both lists are empty before and after. The
  // footer's text is the sign that the answer was taken.
  const size_t before = countOf(kSearchApi);
  screen->searchText()->insertText("\n");
  ASSERT_TRUE(runUntil([&] { return countOf(kSearchApi) == before + 1 && !footerText(*screen).empty(); }));
  EXPECT_EQ(fieldOf(lastTo(kSearchApi), "content"), "");
  EXPECT_EQ(footerText(*screen), text("Did not find the relevant content"));
  EXPECT_DOUBLE_EQ(screen->table()->tableFooterView()->frame().size.height, 45);
  auto& table = *screen->table();
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
  EXPECT_EQ(table.numberOfRowsInSection(1), 0);
  // An empty section loses its header altogether: the height is 0 and no view is given, in
  // contrast to the 30 points of a filled one.
  for (int section : {0, 1}) {
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, section), 0);
    EXPECT_FALSE(screen->tableViewViewForHeaderInSection(table, section));
  }

  // A pull-down after a search with an empty field only stops as well.
  screen->header()->beginRefreshing();
  waitForIndicators(*screen);
  // The absence of a request cannot be waited for, so things are left to settle before the count
  // is read.
  settle();
  EXPECT_EQ(countOf(kPageApi), 0u);
}

// No search has set any words yet, so the pull has nothing to refresh: the indicator ends and
// neither the search nor the page request goes out.
TEST_F(SearchScreenTest, APullDownBeforeAnySearchOnlyStops) {
  auto screen = show();
  screen->header()->beginRefreshing();
  waitForIndicators(*screen);
  settle();
  EXPECT_EQ(countOf(kSearchApi), 0u);
  EXPECT_EQ(countOf(kPageApi), 0u);
}

TEST_F(SearchScreenTest, PagesFollowTheCursorUntilAShortPageAndARefreshStartsAgain) {
  // 20 posts equal the requested page size, which makes this a full page.
  answerSearch(searchtest::users(3), searchtest::posts(20));
  auto screen = show();
  search(*screen, "gr", 3, 20);
  EXPECT_FALSE(screen->datalast()) << "a full page keeps paging open";
  const std::string cursor = screen->strlasttime();
  // The posts are one second apart from 1500000000000 down, so the 20th has 1500000000000 - 19 *
  // 1000 = 1499999981000.
  EXPECT_EQ(cursor, "1499999981000");

  // The second argument shifts the numbering: the user becomes 750 and the posts start at 920, so
  // they can be told from the first page's 700 and 900.
  answerPage(searchtest::users(1, 50), searchtest::posts(7, 20));
  pull(*screen, true);
  // The page is added to the list: 20 + 7 = 27.
  ASSERT_TRUE(runUntil([&] { return screen->data2().size() == 27u; }));
  const auto sent = lastTo(kPageApi);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(fieldOf(sent, "last_update_time"), cursor);
  EXPECT_EQ(fieldOf(sent, "content"), "gr");
  EXPECT_EQ(fieldOf(sent, "user_page_size"), "4");
  EXPECT_EQ(fieldOf(sent, "dynamic_page_size"), "20");
  EXPECT_EQ(screen->data().size(), 3u) << "a next page keeps the users";
  // User 750 came with the page and was ignored, so the first user is still 700.
  EXPECT_EQ(screen->data()[0]["uid"].asString(), "700");
  // Index 20 is the first place after the old page, so the new posts follow the old ones in order.
  EXPECT_EQ(screen->data2()[20]->record_id, "920");
  EXPECT_TRUE(screen->datalast()) << "7 is not a full page";
  waitForIndicators(*screen);

  const size_t pages = countOf(kPageApi);
  screen->footer()->beginRefreshing();
  waitForIndicators(*screen);
  settle();
  EXPECT_EQ(countOf(kPageApi), pages) << "past the end a pull-up asks for nothing";

  answerPage(searchtest::users(1, 50), searchtest::posts(3, 40));
  // A pull-down still sends its request although the end of the posts was reached; that mark stops
  // the pull-up alone.
  pull(*screen, false);
  ASSERT_TRUE(runUntil([&] { return screen->data2().size() == 3u; }));
  // A refresh sends an empty cursor, as the first search does, and so gets the newest posts again.
  EXPECT_EQ(fieldOf(lastTo(kPageApi), "last_update_time"), "");
  ASSERT_EQ(screen->data().size(), 1u) << "a refresh replaces the users";
  EXPECT_EQ(screen->data()[0]["uid"].asString(), "750");
  EXPECT_EQ(screen->data2()[0]->record_id, "940");
  EXPECT_TRUE(screen->datalast());
}

TEST_F(SearchScreenTest, AnEmptyPageKeepsPagingOpenWithTheSameCursor) {
  answerSearch(searchtest::users(1), searchtest::posts(20));
  auto screen = show();
  search(*screen, "gr", 1, 20);
  const std::string cursor = screen->strlasttime();
  // Unlike the page of 7 in the test above, a page of 0 does not mark the end. It also has no last
  // post to take a new cursor from.
  answerPage(Json::Value(Json::arrayValue), Json::Value(Json::arrayValue));
  pull(*screen, true);
  waitForIndicators(*screen);
  EXPECT_FALSE(screen->datalast());
  EXPECT_EQ(screen->strlasttime(), cursor);
  EXPECT_EQ(screen->data2().size(), 20u);
  // The assertion inside the helper does the main check: a second page request really goes out.
  pull(*screen, true);
  EXPECT_EQ(fieldOf(lastTo(kPageApi), "last_update_time"), cursor);
}

TEST_F(SearchScreenTest, ARefusedOrFailedPageChangesNothingAndKeepsItsIndicator) {
  answerSearch(searchtest::users(1), searchtest::posts(20));
  auto screen = show();
  search(*screen, "gr", 1, 20);
  // Two ways to fail: an answer whose envelope carries a refusal code, and an HTTP error whose
  // body is not an envelope at all.
  for (const testnet::Answer& bad : {testnet::Answer::envelope(5, "busy", Json::Value()),
                                     testnet::Answer::text(502, "bad gateway")}) {
    SCOPED_TRACE(bad.status);
    // Set on the server directly, because these answers carry a message or an HTTP status of their
    // own.
    server_.setAnswer("/liveapi/" + std::string(kPageApi), bad);
    pull(*screen, true);
    // Nothing is expected to change, so there is no condition to wait for; the failed answer gets
    // time to arrive before the lists are checked.
    settle();
    EXPECT_EQ(screen->data2().size(), 20u);
    EXPECT_EQ(screen->data().size(), 1u);
    EXPECT_TRUE(screen->footer()->isRefreshing()) << "the indicator is not stopped";
    // Ended by hand so that the next round's pull starts from an idle footer.
    screen->footer()->endRefreshing();
  }
}

TEST_F(SearchScreenTest, TheTilesOpenTheirUsersAndMoreOpensTheRelatedUsersWithTheFieldsText) {
  // Four users fill the row. The last tile, index 3, then leads to the related users and not to
  // the fourth user.
  answerSearch(searchtest::users(4), Json::Value(Json::arrayValue));
  auto screen = show();
  search(*screen, "gr", 4, 0);
  auto row = std::dynamic_pointer_cast<searchCelltype1>(
      screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger_->tapView(*row->tiles()[2].button));
  pass();
  auto page = userPageOnTop();
  ASSERT_TRUE(page);
  // Tile 2 belongs to the third user, and the uids count up from 700.
  EXPECT_EQ(page->uid(), "702");
  nav_->popViewControllerAnimated(false);
  pass();

  // The text as it stands now, not the last search's.
  screen->searchText()->setText("grace m");
  // Prepared before the tap, so that the page being opened finds an empty answer to its own
  // search.
  answer("/v3/discovery/search", 0, searchtest::answerOf(Json::Value(Json::arrayValue), Json::Value(Json::arrayValue)));
  ASSERT_TRUE(finger_->tapView(*row->tiles()[3].button));
  pass();
  auto related = std::dynamic_pointer_cast<aboutUserViewController>(nav_->topViewController());
  ASSERT_TRUE(related);
  EXPECT_EQ(related->strsearch(), "grace m");
}

TEST_F(SearchScreenTest, TheOwnPostsMenuDeletesItAndAnEmptyListSaysSo) {
  auto screen = showOwnPosts(1);
  screen->btnshare(ui::IndexPath::forRow(0, 1));
  auto menu = screen->postMenu();
  ASSERT_TRUE(menu);
  // Share comes first and cancel last for an own post as for another's; only the middle choice
  // differs.
  EXPECT_EQ(menuTitles(*menu), (std::vector<std::string>{text("share"), text("delete"), text("cancel")}));
  EXPECT_EQ(menu->cancelButtonIndex(), 2);
  EXPECT_EQ(menu->tag(), 0);
  // Cancel is tried first, while neither a share nor a delete has been asked for, so the sum of
  // both counts must stay 0.
  ASSERT_TRUE(finger_->tapView(*menuRows(*menu)[2]));
  pass();
  EXPECT_EQ(countOf(searchtest::kShareApi) + countOf(searchtest::kDeleteApi), 0u) << "cancel does nothing";

  answer(searchtest::kDeleteApi, 0);
  choose(*screen, 0, 1);
  ASSERT_TRUE(runUntil([&] { return screen->data2().empty(); }));
  EXPECT_EQ(fieldOf(lastTo(searchtest::kDeleteApi), "dynamic_id"), "41");
  EXPECT_EQ(screen->table()->numberOfRowsInSection(1), 0);
  // Removing the last post brings up the same footer as a search that found nothing.
  EXPECT_EQ(footerText(*screen), text("Did not find the relevant content"));
}

TEST_F(SearchScreenTest, ADeleteRemovesThePostItWasAskedForEvenAfterAnotherMenuOpened) {
  auto screen = showOwnPosts(2);
  testnet::Answer slow = testnet::Answer::envelope(0, "", Json::Value());
  // Keeps the delete request open for 300 ms, long enough for the second menu to be opened before
  // the answer comes.
  slow.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/" + std::string(searchtest::kDeleteApi), slow);
  choose(*screen, 0, 1);
  screen->btnshare(ui::IndexPath::forRow(1, 1));
  // Shows that the current index path has moved to row 1. A deletion that read it when the answer
  // came would remove post 42 in place of 41.
  ASSERT_EQ(screen->nowindexpath(), ui::IndexPath::forRow(1, 1));
  ASSERT_TRUE(runUntil([&] { return screen->data2().size() == 1u; }));
  EXPECT_EQ(screen->data2()[0]->record_id, "42") << "the post of the menu that asked";
}

TEST_F(SearchScreenTest, ARefusedDeleteKeepsThePost) {
  auto screen = showOwnPosts(1);
  answer(searchtest::kDeleteApi, 3);
  choose(*screen, 0, 1);
  // The list is expected to stay as it is, so the wait is for the request, followed by time for
  // the refusal to be taken.
  ASSERT_TRUE(runUntil([&] { return countOf(searchtest::kDeleteApi) == 1; }));
  settle();
  EXPECT_EQ(screen->data2().size(), 1u);
}

TEST_F(SearchScreenTest, AnothersPostIsReportedAsATeachersOrAStudentsAndARepeatIsToldSo) {
  Json::Value list(Json::arrayValue);
  list.append(searchtest::post(51, 3, "600", 1500000000000));
  Json::Value student = searchtest::post(52, 3, "601", 1500000000000);
  // This value alone turns the second report into one about a student; the first post keeps what
  // the helper gives it and is reported as a teacher's.
  student["user_type"] = "1";
  list.append(student);
  answerSearch(Json::Value(Json::arrayValue), list);
  auto screen = show();
  search(*screen, "x", 0, 2);
  screen->btnshare(ui::IndexPath::forRow(0, 1));
  EXPECT_EQ(menuTitles(*screen->postMenu()), (std::vector<std::string>{text("share"), text("report"), text("cancel")}));
  ASSERT_TRUE(finger_->tapView(*menuRows(*screen->postMenu())[1]));
  pass();
  auto& report = ReportUtil::sharedInstance();
  EXPECT_TRUE(report.isteacher());
  // The report carries the post's kind, here 3, as a string, next to the post's id and its author.
  EXPECT_EQ((*report.thedic())["type"].asString(), "3");
  EXPECT_EQ((*report.thedic())["target_id"].asString(), "51");
  EXPECT_EQ((*report.thedic())["owner_uid"].asString(), "600");

  // The same shared report is filled again, so the reference taken above now shows the second
  // post's author.
  choose(*screen, 1, 1);
  EXPECT_FALSE(report.isteacher()) << "user_type 1 is a student";
  EXPECT_EQ((*report.thedic())["owner_uid"].asString(), "601");

  answer("v2/base/report", kReportRepeatedCode);
  // Sends the report that the menu choice left in the shared instance.
  report.report();
  ASSERT_TRUE(runUntil([&] { return toastText() == LangUtil::langForKey("repeated report", "kesra"); }));

  // Clears the repeat message, so the check below sees only what the next refusal shows.
  plat::ui::Toast::resetForTesting();
  server_.setAnswer("/liveapi/v2/base/report", testnet::Answer::envelope(9, "not now", Json::Value()));
  report.report();
  // Counts from the start of the test: the repeated report was the first request and this is the
  // second.
  ASSERT_TRUE(runUntil([&] { return countOf("v2/base/report") == 2; }));
  settle();
  EXPECT_NE(toastText(), "not now") << "another refusal is only logged";

  answer("v2/base/report", 0);
  report.report();
  ASSERT_TRUE(runUntil([&] { return toastText() == text("report success"); }));
}

TEST_F(SearchScreenTest, ASharedPostGoesToThePanelWithItsAddressTitleAndKindsText) {
  struct Case {
    int type;
    int liveStatus;
    std::string words;
  };
  // All five posts carry the same words, so the expected text shows the choice made by kind. Kind
  // 1 depends on the live status: 1 gives the living text, 0 the on-class text. Kind 2 has a text
  // of its own, kind 3 passes the post's words on, and kind 7 gives an empty text.
  const std::vector<Case> cases = {
      {1, 1, LangUtil::fill(text("teacherliving"), {"Owner 600"})},
      {1, 0, LangUtil::fill(text("teacheronclass"), {"Owner 600"})},
      {2, 0, LangUtil::fill(text("teacheronebyone"), {"Owner 600"})},
      {3, 1, "Words of the post"},
      {7, 1, ""},
  };
  Json::Value list(Json::arrayValue);
  for (size_t i = 0; i < cases.size(); ++i) {
    // The ids run from 60 in the order of the cases, so row i can be checked against 60 + i.
    Json::Value p = searchtest::post(60 + static_cast<int>(i), cases[i].type, "600", 1500000000000, "Words of the post");
    p["live_status"] = cases[i].liveStatus;
    list.append(p);
  }
  answerSearch(Json::Value(Json::arrayValue), list);
  auto screen = show();
  search(*screen, "x", 0, cases.size());
  // The server answers with a relative path, and the screen puts the resource address in front of
  // it.
  answer(searchtest::kShareApi, 0, Json::Value("share/post.html"));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].type);
    // The wait below ends on a non-empty address, and the one from the round before would end it
    // at once.
    shareView::sharedInstance()->resetForTesting();
    choose(*screen, static_cast<int>(i), 0);
    ASSERT_TRUE(runUntil([&] { return !shareView::sharedInstance()->url().empty(); }));
    EXPECT_EQ(fieldOf(lastTo(searchtest::kShareApi), "dynamic_id"), std::to_string(60 + i));
    EXPECT_EQ(shareView::sharedInstance()->url(), AppServerMgr::sharedInstance().getResUrl() + "share/post.html");
    EXPECT_EQ(shareView::sharedInstance()->title(), "Owner 600");
    EXPECT_EQ(shareView::sharedInstance()->text(), cases[i].words);
    EXPECT_TRUE(shareView::sharedInstance()->autohiddentype());
  }
}

TEST_F(SearchScreenTest, APostDeletedByItsRowSlidesOutAndTheTableReloadsLater) {
  answerSearch(Json::Value(Json::arrayValue), searchtest::posts(3));
  auto screen = show();
  search(*screen, "x", 0, 3);
  auto row = std::dynamic_pointer_cast<BQDynamicCell>(screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 1)));
  ASSERT_TRUE(row && row->delectBlock());
  // Holds the third record. After the second is removed it must be the one at index 1.
  const auto kept = screen->data2()[2];
  // The first pair of parentheses fetches the block, the second runs it. The record is gone as
  // soon as it returns, with no request to wait for.
  row->delectBlock()();
  ASSERT_EQ(screen->data2().size(), 2u);
  EXPECT_EQ(screen->data2()[1], kept);
  EXPECT_EQ(screen->table()->lastUpdateAnimation(), ui::TableViewRowAnimation::Right);
  // Taken after the deletion, since sliding the row out can make the table ask for its rows too.
  const int asked = screen->postRowQuestions;
  // 0.25 s is just short of the 0.3 s delay; the further 0.1 s below makes 0.35 s and passes it.
  pass(0.25);
  settle();
  EXPECT_EQ(screen->postRowQuestions, asked) << "not reloaded yet";
  pass(0.1);
  ASSERT_TRUE(runUntil([&] { return screen->postRowQuestions > asked; })) << "reloaded 0.3 s after";

  // The block holds the screen weakly.
  auto block = row->delectBlock();
  nav_->popViewControllerAnimated(false);
  pass();
  // Once the stack, the test's pointer and the row have let go, nothing may keep the screen alive.
  // A strong pointer inside the copied block would make this check fail.
  std::weak_ptr<searchViewController> gone = screen;
  screen.reset();
  row.reset();
  EXPECT_TRUE(gone.expired());
  // There is nothing to compare afterwards: the test passes if the call returns without touching
  // the destroyed screen.
  block();
}

TEST_F(SearchScreenTest, CommentsAndThePictureOpenThePostOrItsLiveClass) {
  Json::Value list(Json::arrayValue);
  list.append(searchtest::post(71, 1, "600", 1500000000000, "A live class"));
  list.append(searchtest::post(72, 3, "600", 1500000005000, "A picture"));
  answerSearch(Json::Value(Json::arrayValue), list);
  auto screen = show();
  search(*screen, "x", 0, 2);

  auto row = std::dynamic_pointer_cast<BQDynamicCell>(screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 1)));
  ASSERT_TRUE(row && row->chatBlock());
  // The row's comment button hands over the record itself and the table, so the post page works on
  // the same object as the list.
  row->chatBlock()();
  pass();
  auto detail = detailOnTop();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->model(), screen->data2()[1]) << "the row's own record";
  EXPECT_EQ(detail->type(), 1);
  EXPECT_EQ(detail->f_tabel(), screen->table());
  nav_->popViewControllerAnimated(false);
  pass();

  // The screen's own comment method takes another way: it builds a new record from chosen fields
  // and opens the page with type 0 in place of 1.
  screen->btncoment(ui::IndexPath::forRow(1, 1));
  pass();
  detail = detailOnTop();
  ASSERT_TRUE(detail);
  const auto& made = *detail->model();
  EXPECT_NE(detail->model(), screen->data2()[1]) << "a record of its own";
  EXPECT_EQ(made.uid, hometest::kUid);
  EXPECT_EQ(made.record_id, "72");
  EXPECT_EQ(made.data_type, 3);
  EXPECT_EQ(made.action_type, 1);
  EXPECT_EQ(made.content_owner_uid, "600");
  EXPECT_EQ(made.msg, "A picture");
  EXPECT_EQ(made.image, "p72.png");
  EXPECT_EQ(made.content, screen->data2()[1]->content);
  EXPECT_EQ(made.praise_count, 7);
  EXPECT_EQ(made.comment_count, 3);
  EXPECT_EQ(made.create_time, "1500000005000");
  EXPECT_EQ(made.nickname, "") << "only the named fields";
  EXPECT_EQ(detail->type(), 0);
  nav_->popViewControllerAnimated(false);
  pass();

  // Post 71 is of kind 1, so its picture leads to the live class, and the post's id serves as the
  // course id.
  screen->bigbtn(ui::IndexPath::forRow(0, 1));
  pass();
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "71");
  EXPECT_EQ(nav_->topViewController(), screen) << "a live class opens through the live pages";
  // Post 72 is of kind 3, so the same call opens the post page.
  screen->bigbtn(ui::IndexPath::forRow(1, 1));
  pass();
  ASSERT_TRUE(detailOnTop());
  EXPECT_EQ(detailOnTop()->model()->record_id, "72");
}

TEST_F(SearchScreenTest, ThePostCellsReportsChangeTheRecords) {
  Json::Value list(Json::arrayValue);
  list.append(searchtest::post(81, 3, "600", 1500000000000));
  list.append(searchtest::post(82, 3, "601", 1500000000000));
  list.append(searchtest::post(83, 3, "600", 1500000000000));
  answerSearch(Json::Value(Json::arrayValue), list);
  auto screen = show();
  search(*screen, "x", 0, 3);
  // A copy of the post as the server sent it, changed the way the cell would report it. Numbers
  // arrive as strings: "8" becomes the count 8.
  Json::Value praised = list[1];
  praised["is_praised"] = "1";
  praised["praise_count"] = "8";
  screen->btngood(ui::IndexPath::forRow(1, 1), praised);
  EXPECT_TRUE(screen->data2()[1]->is_praised);
  EXPECT_EQ(screen->data2()[1]->praise_count, 8);
  EXPECT_EQ(screen->data2()[1]->record_id, "82");

  // Marks the author of that row's post as followed; the flag set here is used further down to
  // show that other changes leave it alone.
  screen->addfav(ui::IndexPath::forRow(1, 1));
  EXPECT_TRUE(screen->data2()[1]->is_notice);

  Json::Value change(Json::objectValue);
  // The change names an author and not a row, so both posts of user 600, rows 0 and 2, follow it.
  // Content "1" sets the flag and "0" clears it.
  change["target_uid"] = "600";
  change["content"] = "1";
  // Called directly, without the notification centre, because this checks what the method does
  // with a change and not how it hears of one.
  screen->datachance({kAttentionChangeNotification, plat::NotificationObject::make(change), Json::Value()});
  EXPECT_TRUE(screen->data2()[0]->is_notice);
  EXPECT_TRUE(screen->data2()[2]->is_notice);
  change["content"] = "0";
  screen->datachance({kAttentionChangeNotification, plat::NotificationObject::make(change), Json::Value()});
  EXPECT_FALSE(screen->data2()[0]->is_notice);
  EXPECT_FALSE(screen->data2()[2]->is_notice);
  EXPECT_TRUE(screen->data2()[1]->is_notice) << "another owner's post";

  // The screen does not hear follow changes itself; its shown post rows do,
  // each for its own author.
  answer("relation/attention/add", 0);
  bool done = false;
  FollowMgr::sharedInstance().addFollowById("600", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(screen->data2()[0]->is_notice);
  // Row 1 still has the flag from above, which would hide a wrong change. Cleared first, it must
  // stay cleared when user 600 is followed again.
  screen->data2()[1]->is_notice = false;
  // Without this the next wait would end at once on the first follow's result.
  done = false;
  FollowMgr::sharedInstance().addFollowById("600", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(screen->data2()[1]->is_notice) << "another owner's row";

  screen->usercenter(ui::IndexPath::forRow(1, 1));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "601");
}

TEST_F(SearchScreenTest, TheFieldAndCancelSitAtTheTopAndCancelLeaves) {
  auto screen = show();
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  // The field ends at 10 + 305 = 315, where the cancel button starts, and the button ends at 315 +
  // 60 = 375, the width of the drawn window.
  EXPECT_EQ(screen->searchText()->frame(), (ui::Rect{{10, 25}, {305, 30}}));
  EXPECT_EQ(screen->cancelButton()->frame(), (ui::Rect{{315, 25}, {60, 30}}));
  EXPECT_EQ(screen->cancelButton()->titleForState(ui::kControlStateNormal), text("cancel"));
  EXPECT_EQ(screen->searchText()->placeholder(), text("search user"));
  EXPECT_EQ(screen->searchText()->returnKeyType(), ui::ReturnKeyType::Search);
  EXPECT_DOUBLE_EQ(screen->table()->frame().origin.y, screen->viewTop() + 1);
  ASSERT_TRUE(finger_->tapView(*screen->cancelButton()));
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
  // The screen hides the navigation bar while it is shown and has to bring it back for the page
  // below.
  EXPECT_FALSE(nav_->isNavigationBarHidden());
}

TEST_F(SearchScreenTest, TheScreenFilledFromTheServerIsDrawnAndItsControlsNavigate) {
  // Written before the search, because the tiles ask for their pictures once the users have
  // arrived.
  ASSERT_TRUE(hometest::writePicture("user/image/u0.png", ui::Color::fromBytes(80, 150, 220), "A", {120, 120}));
  ASSERT_TRUE(hometest::writePicture("user/image/u3-s.png", ui::Color::fromBytes(220, 120, 60), "M", {120, 120}));
  answerSearch(searchtest::users(4), searchtest::posts(4));
  auto screen = show();
  search(*screen, "user", 4, 4);
  // Waits until the last tile's picture has been asked for, so the drawing is not made from a row
  // still being filled.
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/u3-s.png"); }));
  settle();
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "search-screen");
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, 375);

  // The post cell of the results, answered by the screen: its menu dots.
  auto card = std::make_shared<searchViewCell>(ui::TableViewCellStyle::Default, "searchViewCell");
  // With the screen as its delegate, the card's buttons reach the same methods that a row of the
  // table would use.
  card->setDelegate(std::static_pointer_cast<searchcelldelegate>(screen));
  card->setdata(searchtest::posts(1)[0], ui::IndexPath::forRow(0, 1));
  // The height comes from the same post the card is filled with, so the bottom buttons lie inside
  // its frame and can be tapped.
  card->setFrame({{0, 100}, {375, searchViewCell::rowHeight(searchtest::posts(1)[0])}});
  screen->view()->addSubview(card);
  ASSERT_TRUE(finger_->tapView(*card->bottomButtons()[2]));
  ASSERT_TRUE(screen->postMenu());
  EXPECT_EQ(screen->nowindexpath(), ui::IndexPath::forRow(0, 1));
  drawn(*window_, "search-screen-menu");
  // Closes the menu through cancel, so no request is sent and the taps below reach the screen
  // again.
  ASSERT_TRUE(finger_->tapView(*menuRows(*screen->postMenu())[2]));
  pass();
  // Taken off so that it no longer lies over the table whose tiles are tapped next.
  card->removeFromSuperview();

  auto row = std::dynamic_pointer_cast<searchCelltype1>(
      screen->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger_->tapView(*row->tiles()[0].button));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "700");
  nav_->popViewControllerAnimated(false);
  pass();
  ASSERT_TRUE(finger_->tapView(*screen->cancelButton()));
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
}

class SearchLocalContentTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    // Comes after the base set-up, since it adds the local content to the server that the base
    // fixture provides.
    hometest::serveLocalContent(content_, server_, feed_);
  }
  void TearDown() override {
    SearchScreenTest::TearDown();
    // Released after the base tear-down, so the feed service is still there while the base fixture
    // finishes with the server.
    feed_.reset();
  }
  testnet::LocalContent content_;
  std::unique_ptr<testnet::FeedService> feed_;
};

TEST_F(SearchLocalContentTest, TheLocalServerAnswersTheSearchItsPagesAndThePostRequests) {
  auto screen = show();
  const size_t before = countOf(kSearchApi);
  screen->searchText()->setText("grace");
  screen->searchText()->insertText("\n");
  // Waits for any post rather than for fixed sizes; the exact counts are asserted after it, so a
  // change in the local content fails with the number found.
  ASSERT_TRUE(runUntil([&] { return countOf(kSearchApi) == before + 1 && !screen->data2().empty(); }));
  ASSERT_EQ(screen->data().size(), 1u);
  EXPECT_EQ(screen->data()[0]["nickname"].asString(), "Grace Miller");
  // Her feed post, then (older) her course to come as a post.
  ASSERT_EQ(screen->data2().size(), 2u);
  const auto post = screen->data2()[0];
  EXPECT_EQ(post->record_id, "400002");
  EXPECT_EQ(post->msg, "My speaking checklist for the week before the exam.");
  EXPECT_EQ(post->data_type, 3);
  // Held, since a refresh replaces the records.
  const auto first = screen->data2()[1];
  EXPECT_EQ(first->content_owner_uid, "200002") << "her course, as her post";
  EXPECT_EQ(first->msg, "IELTS speaking, part two");
  EXPECT_EQ(first->data_type, 1);
  EXPECT_FALSE(first->create_time.empty());

  EXPECT_TRUE(screen->datalast());
  // The lists have the same sizes before and after the refresh, so the indicators are what tells
  // that the answer was taken.
  pull(*screen, false);
  waitForIndicators(*screen);
  EXPECT_EQ(fieldOf(lastTo(kPageApi), "content"), "grace");
  EXPECT_EQ(screen->data2().size(), 2u);
  EXPECT_EQ(screen->data().size(), 1u);

  // Row 1 is the course and choice 0 is share. The address must end in that record's id, which
  // shows that the server answered for this very post.
  choose(*screen, 1, 0);
  ASSERT_TRUE(runUntil([&] { return !shareView::sharedInstance()->url().empty(); }));
  EXPECT_TRUE(plat::text::hasSuffix(shareView::sharedInstance()->url(), "share/dynamic/" + first->record_id + ".html"));

  Json::Value params(Json::objectValue);
  params["dynamic_id"] = first->record_id;
  int accepted = 0;
  // Sent through the manager and not the screen, to check that the local server accepts both
  // requests for this post. Each accepted answer adds 1, so the wait below is for 2.
  for (const char* api : {searchtest::kPraiseApi, searchtest::kDeleteApi}) {
    // Each request gets a copy of its own, as the call takes a pointer and the two must not share
    // one object.
    Json::Value p = params;
    UserMgr::sharedInstance().queryApiName(api, &p, 0, 0, [&](const Json::Value& e) { accepted += BaseMgr::isAccepted(e); },
                                           nullptr);
  }
  ASSERT_TRUE(runUntil([&] { return accepted == 2; }));
  for (const auto& request : answeredRequests()) {
    // Limits the check to requests whose path has a double slash after the prefix; others may have
    // any status here.
    if (plat::text::hasPrefix(request.path, "/liveapi//")) {
      EXPECT_EQ(request.status, 200) << request.path;
    }
  }
}

}  // namespace searchscreentest
