// The follow and fans list screen against the loopback application server:
// the titles and empty views of the four lists, the button to the
// find-teacher tab, paging by "attention_time" to the short last page, the
// network-error page of a failed first page, the red marks of the own fans
// list with the user pages they open, the delegate told on leaving, and a
// drawn own follow list whose rows open their users.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/core/BQTabBarController.h"
#include "app/core/NotificationUtil.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/home/follow/MyFollowListViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace followlisttest {

namespace ui = plat::ui;
using hometest::kUid;

// Drives the relation list screen through its public setters, answers its two list requests with
// generated pages, and checks what it then shows, sends and opens. A test sets its answers first,
// builds a screen through the fixture, waits for the request to be counted and the footer to rest,
// and only then looks at rows, views and recorded fields. The recorded requests add up over a
// whole test, while the delegate that counts calls is new for each screen. Two plain tests at the
// start check the record parser and the crown's position without any server.
constexpr const char* kFansApi = "relation/attention/fansList";
constexpr const char* kFollowApi = "relation/attention/attentionList";

// Expected texts go through the same key lookup and table as the app's texts, so a reworded
// translation does not break the tests; only a wrong key does.
std::string listText(const char* key) { return LangUtil::langForKey(key, kFollowTextsTable); }

// `count` relation records; the fans (or followed users) are 700 + i, their
// follows began at 1700000000000 - i.
Json::Value relations(int count, int first, bool fans, int unseenEvery = 0) {
  // Times fall as i rises, so a page runs from newest to oldest and its last record holds the
  // smallest time. relations(20, 0, ...) ends at 1700000000000 - 19 = 1699999999981, and
  // relations(7, 20, ...) carries on at 1699999999980 without a gap or a repeat.
  Json::Value page(Json::arrayValue);
  for (int i = first; i < first + count; ++i) {
    Json::Value r(Json::objectValue);
    const std::string other = std::to_string(700 + i);
    // The follower is always "uid" and the followed user "target_uid"; the flag only decides on
    // which side the signed-in user stands.
    r["uid"] = fans ? other : kUid;
    r["target_uid"] = fans ? kUid : other;
    r["attention_time"] = std::to_string(1700000000000LL - i);
    r["read_time"] = "0";
    // The test for > 0 comes first because the default 0 would otherwise be a division by zero;
    // with 0 every record is seen. With 2, records 0, 2, 4 and so on are unseen; with 1, all of
    // them are.
    r["read_status"] = unseenEvery > 0 && i % unseenEvery == 0 ? 0 : 1;
    page.append(r);
  }
  return page;
}

class Reader : public MyFollowListViewControllerDelegate {
 public:
  void didFinishReadListView() override { ++calls; }
  int calls = 0;
};

// The parser has to accept loose types: a numeric uid becomes text, a time sent as text becomes a
// number. Null and absent keys both end as an empty string or zero, so callers need no check of
// their own.
TEST(FollowCellModelRecord, ARelationDictionaryFillsTheRecord) {
  auto full = FollowCellModel::initWithDic(*plat::json::parse(
      R"({"uid": 701, "target_uid": "5001", "attention_time": "1700000000123", "read_time": 12.5, "read_status": 0})"));
  EXPECT_EQ(full->uid, "701");
  EXPECT_EQ(full->targetUid, "5001");
  EXPECT_DOUBLE_EQ(full->attentionTime, 1700000000123.0);
  EXPECT_DOUBLE_EQ(full->readTime, 12.5);
  EXPECT_EQ(full->readStatus, 0);
  auto bare = FollowCellModel::initWithDic(*plat::json::parse(R"({"uid": null, "read_status": null})"));
  EXPECT_EQ(bare->uid, "");
  EXPECT_EQ(bare->targetUid, "");
  EXPECT_DOUBLE_EQ(bare->attentionTime, 0);
  EXPECT_EQ(bare->readStatus, 0);
}

// With an avatar of 50 and a crown of 21 the expected offset is -17.678 - (7.425 - 2), about
// -23.102. A crown of size 0 leaves only the constant part, -14.142 + 2 = -12.142. The first
// tolerance is wider because its literal is rounded to seven decimals.
TEST(FollowCellCrown, TheCrownSitsOnTheAvatarsUpperLeftDiagonal) {
  // Both coordinates: -(cos 45° × r) - (half the crown's diagonal - 2).
  EXPECT_NEAR(FollowCell::crownCenterOffset(50, 21), -(0.7071067811865475 * 25) - (14.8492424 / 2 - 2), 1e-6);
  EXPECT_NEAR(FollowCell::crownCenterOffset(40, 0), -(0.7071067811865475 * 20) + 2, 1e-9);
}

// Builds the screens and keeps the delegate alive beside them, so that a test can still read its
// count after the screen has been left.
class FollowListTest : public hometest::ListScreenTest {
 protected:
  std::shared_ptr<MyFollowListViewController> make(const std::string& uid, bool fans, std::optional<bool> isSelf) {
    auto screen = std::make_shared<MyFollowListViewController>();
    screen->setUid(uid);
    screen->setIsFans(fans);
    // Left uncalled for nullopt, which is how a test reaches the screen's own decision about whose
    // list it is.
    if (isSelf) screen->setIsSelf(*isSelf);
    // A fresh delegate per screen: its count starts at zero even when one test opens several
    // screens in a loop.
    reader_ = std::make_shared<Reader>();
    screen->setDelegate(reader_);
    return screen;
  }
  // `requests` is the total sent to that list's path since the test began, not the number this
  // screen sends. A test that opens a second screen of the same kind must pass 2, or the wait
  // never comes true.
  std::shared_ptr<MyFollowListViewController> show(const std::string& uid, bool fans, std::optional<bool> isSelf,
                                                   size_t requests = 1) {
    auto screen = make(uid, fans, isSelf);
    pushed(screen);
    const char* api = fans ? kFansApi : kFollowApi;
    // The footer is part of the condition because the request is counted before the screen has
    // handled its answer. EXPECT is used since gtest's ASSERT macros cannot return from a function
    // that yields a value.
    EXPECT_TRUE(runUntil([&] { return countOf(api) == requests && !screen->footer()->isRefreshing(); }));
    settle();
    return screen;
  }
  // Null when the table gives no cell for the row or one of another class, so callers check the
  // result before they rely on it.
  std::shared_ptr<FollowCell> cellAt(MyFollowListViewController& screen, int row) {
    return std::dynamic_pointer_cast<FollowCell>(screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  // Scrolls the table to its end, where the footer asks for the next page.
  void scrollToEnd(MyFollowListViewController& screen) {
    auto table = screen.tableView();
    // Layout must run first, or the content height could still be that of the rows before the last
    // answer.
    table->layoutIfNeeded();
    // The largest offset is content plus bottom inset minus the visible height: 1200 points of
    // rows, an inset of 40 and a table 600 high give 640.
    const double end = table->contentSize().height + table->contentInset().bottom - table->bounds().height();
    table->setContentOffset({0, end});
  }
  std::shared_ptr<Reader> reader_;
};

TEST_F(FollowListTest, EachEmptyListHasItsTitleTextAndButton) {
  answer(kFansApi, 0, Json::Value(Json::arrayValue));
  answer(kFollowApi, 0, Json::Value(Json::arrayValue));
  struct Case {
    const char* uid;
    bool fans;
    std::optional<bool> isSelf;
    const char* title;
    const char* text;
    bool button;
  };
  const std::vector<Case> cases = {
      {kUid, true, true, "my_fans_list", "no_fans_list", false},
      {"600", true, false, "fans", "no_fans_list_other", false},
      {kUid, false, true, "my_following_list", "no_follow_list", true},
      {"600", false, false, "following", "no_follow_list", false},
      // Opened for the signed-in uid without setIsSelf: still the own list.
      {kUid, true, std::nullopt, "my_fans_list", "no_fans_list", false},
      {kUid, false, std::nullopt, "my_following_list", "no_follow_list", true},
  };
  // One running total per path, as the wait in show() compares with everything sent so far. The
  // six cases make three requests of each kind, so the last follow case waits for 3.
  size_t fansRequests = 0;
  size_t followRequests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + (c.isSelf ? "" : " (isSelf unset)"));
    const size_t requests = c.fans ? ++fansRequests : ++followRequests;
    auto screen = show(c.uid, c.fans, c.isSelf, requests);
    EXPECT_EQ(screen->title(), listText(c.title));
    ASSERT_TRUE(screen->noNotiView());
    EXPECT_FALSE(screen->noNotiView()->isHidden());
    EXPECT_EQ(screen->noNotiLabel()->text(), listText(c.text));
    // Lists without the button may never have created it, so the pointer is tested before its
    // hidden flag.
    const bool buttonShown = screen->btnFind() && !screen->btnFind()->isHidden();
    EXPECT_EQ(buttonShown, c.button);
    if (buttonShown) {
      EXPECT_EQ(screen->btnFind()->frame().size, (ui::Size{163, 40}));
      EXPECT_EQ(screen->btnFind()->titleForState(ui::kControlStateNormal).value_or(""), listText("FindInterestedBtn"));
    }
    EXPECT_EQ(screen->footer()->state(), ui::RefreshState::NoMoreData) << "an empty page is the last";
    const auto sent = lastTo(c.fans ? kFansApi : kFollowApi);
    EXPECT_EQ(fieldOf(sent, "target_uid"), c.uid);
    // "-1" is the cursor of a first page, when there is no last record to continue from.
    EXPECT_EQ(fieldOf(sent, "last_time"), "-1");
    EXPECT_EQ(fieldOf(sent, "page_size"), "20");
  }
}

TEST_F(FollowListTest, TheFindButtonGoesBackToTheRootAndThenToTheFindTeacherTab) {
  answer(kFollowApi, 0, Json::Value(Json::arrayValue));
  // The button acts on the real tab bar here, so the screen is pushed on the first tab's own
  // navigation controller instead of the fixture's.
  auto tabs = std::make_shared<BQTabBarController>();
  window_->setRootViewController(tabs);
  pass();
  auto nav = tabs->getVc(0);
  ASSERT_TRUE(nav);
  auto screen = make(kUid, false, true);
  nav->pushViewController(screen, false);
  pass();
  ASSERT_TRUE(runUntil([&] { return countOf(kFollowApi) == 1 && !screen->noNotiView()->isHidden(); }));
  std::vector<int> heard;
  NotificationUtil::registerNotification(
      this,
      [&](const plat::Notification& n) {
        auto tab = n.object.as<int>();
        // A notification without an int is recorded as -1, so it fails the value check below
        // instead of passing unnoticed.
        heard.push_back(tab ? *tab : -1);
      },
      kNotificationTabBarDidClick);
  ASSERT_TRUE(finger_->tapView(*screen->btnFind()));
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "popped to the root";
  EXPECT_TRUE(heard.empty()) << "the tab follows 0.1 s later";
  // Half the delay: nothing may be posted yet. The next step brings the total to 0.11 s, just past
  // the 0.1 s.
  pass(0.05);
  EXPECT_TRUE(heard.empty());
  pass(0.06);
  // The delayed post leaves the timer thread for the main loop.
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], 1);
  pass(1);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // The handler writes to the local `heard` by reference, so it must be gone before this function
  // returns.
  NotificationUtil::removeObserver(this);
  window_->setRootViewController(nullptr);
  pass();
}

TEST_F(FollowListTest, PagesOf20FollowTheLastAttentionTimeAndAShortPageEndsTheList) {
  answer(kFollowApi, 0, relations(20, 0, false));
  auto screen = show("600", false, false);
  ASSERT_EQ(screen->dataM().size(), 20u);
  // A full page of 20 says nothing about the end, so the footer stays ready to ask again.
  EXPECT_EQ(screen->footer()->state(), ui::RefreshState::Idle);
  EXPECT_EQ(screen->lastTime().value_or(""), std::to_string(1700000000000LL - 19));

  // The next answer has to be in place before the scroll, because reaching the end sends the
  // request at once.
  answer(kFollowApi, 0, relations(7, 20, false));
  scrollToEnd(*screen);
  ASSERT_TRUE(runUntil([&] { return screen->dataM().size() == 27u; }));
  const auto second = lastTo(kFollowApi);
  EXPECT_EQ(fieldOf(second, "last_time"), std::to_string(1700000000000LL - 19)) << "the last record's";
  EXPECT_EQ(fieldOf(second, "page_size"), "20");
  EXPECT_EQ(fieldOf(second, "target_uid"), "600");
  // 7 records are fewer than the 20 asked for, which is what marks the list as finished.
  EXPECT_EQ(screen->footer()->state(), ui::RefreshState::NoMoreData);
  EXPECT_EQ(screen->dataM()[20]->targetUid, "720") << "appended in server order";
  EXPECT_TRUE(screen->noNotiView()->isHidden());

  // Leaves the end and comes back to it, so that both staying there and arriving anew are tried on
  // a finished list.
  scrollToEnd(*screen);
  screen->tableView()->setContentOffset({0, 0});
  scrollToEnd(*screen);
  settle();
  EXPECT_EQ(countOf(kFollowApi), 2u) << "no third request";
}

TEST_F(FollowListTest, AFailedFirstPageShowsTheErrorPageWhoseRefreshLoadsAgain) {
  // The transport succeeds here and the envelope carries the error code 5, so the failure is one
  // the application server reports itself.
  server_.setAnswer("/liveapi/" + std::string(kFansApi), testnet::Answer::envelope(5, "server says no", Json::Value()));
  auto screen = show("600", true, false);
  auto table = screen->tableView();
  ASSERT_TRUE(table->getNetErrorView());
  EXPECT_TRUE(table->getNetErrorView()->superview()) << "the error page covers the table";
  EXPECT_NE(toastText(), "server says no") << "no server text";

  // Changed before the tap, as the refresh button sends its request straight away. The failed page
  // left the cursor alone, hence "-1" a second time.
  answer(kFansApi, 0, relations(3, 0, true));
  ASSERT_TRUE(finger_->tapView(*table->btnRefresh()));
  ASSERT_TRUE(runUntil([&] { return screen->dataM().size() == 3u; }));
  EXPECT_EQ(countOf(kFansApi), 2u);
  EXPECT_EQ(fieldOf(lastTo(kFansApi), "last_time"), "-1") << "the same page again";
  EXPECT_FALSE(table->getNetErrorView()->superview());
}

TEST_F(FollowListTest, ALaterFailureOnlyStopsTheFooter) {
  answer(kFollowApi, 0, relations(20, 0, false));
  auto screen = show("600", false, false);
  // This failure is a plain-text 502, not an envelope. With rows already loaded it must neither
  // end the list nor cover them.
  server_.setAnswer("/liveapi/" + std::string(kFollowApi), testnet::Answer::text(502, "bad gateway"));
  scrollToEnd(*screen);
  ASSERT_TRUE(runUntil([&] { return countOf(kFollowApi) == 2 && !screen->footer()->isRefreshing(); }));
  EXPECT_EQ(screen->dataM().size(), 20u);
  EXPECT_EQ(screen->footer()->state(), ui::RefreshState::Idle) << "it can be pulled again";
  EXPECT_FALSE(screen->tableView()->getNetErrorView());
}

TEST_F(FollowListTest, UnseenFansCarryTheMarkUntilOpened) {
  // Of the four fans, 700 and 702 are unseen, so rows 0 and 1 give one of each kind.
  answer(kFansApi, 0, relations(4, 0, true, 2));
  auto screen = show(kUid, true, true);
  auto unseen = cellAt(*screen, 0);
  auto seen = cellAt(*screen, 1);
  ASSERT_TRUE(unseen && seen);
  EXPECT_FALSE(unseen->tipView()->isHidden());
  EXPECT_TRUE(seen->tipView()->isHidden());

  ASSERT_TRUE(finger_->tapView(*unseen));
  pass();
  auto page = userPageOnTop();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), "700");
  EXPECT_TRUE(page->isNeedRead());
  // The page receives all the fans' records, not just the one tapped.
  ASSERT_EQ(page->fansList().size(), 4u);
  EXPECT_EQ(page->fansList()[0]["uid"].asString(), "700");
  EXPECT_EQ(reader_->calls, 1) << "leaving the own fans list";

  nav_->popViewControllerAnimated(false);
  pass();
  // The cell is fetched again because the table may have given the row another one on return. The
  // record is checked as well, since a reload would bring the mark back if only the view had
  // changed.
  EXPECT_TRUE(cellAt(*screen, 0)->tipView()->isHidden()) << "gone on return";
  EXPECT_EQ(screen->dataM()[0]->readStatus, 1);

  ASSERT_TRUE(finger_->tapView(*cellAt(*screen, 1)));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_FALSE(userPageOnTop()->isNeedRead()) << "a seen fan";
  // Leaving counts each time, whether or not the opened fan was unseen.
  EXPECT_EQ(reader_->calls, 2);
}

TEST_F(FollowListTest, OtherListsShowNoMarksAndTellNobody) {
  // Every record is unseen (1 marks them all), so a hidden mark can only come from the kind of
  // list, not from the data.
  answer(kFansApi, 0, relations(2, 0, true, 1));
  answer(kFollowApi, 0, relations(2, 0, false, 1));
  struct Case {
    const char* uid;
    bool fans;
  };
  size_t fans = 0;
  size_t follows = 0;
  for (const Case& c : std::vector<Case>{{"600", true}, {kUid, false}, {"600", false}}) {
    SCOPED_TRACE(std::string(c.uid) + (c.fans ? " fans" : " follows"));
    auto screen = show(c.uid, c.fans, std::nullopt, c.fans ? ++fans : ++follows);
    ASSERT_EQ(screen->dataM().size(), 2u);
    for (int row = 0; row < 2; ++row) EXPECT_TRUE(cellAt(*screen, row)->tipView()->isHidden()) << row;
    ASSERT_TRUE(finger_->tapView(*cellAt(*screen, 0)));
    pass();
    ASSERT_TRUE(userPageOnTop());
    // Both kinds lead to 700: a fans row opens its "uid", a follow row its "target_uid", and
    // relations() puts the other user in the right one.
    EXPECT_EQ(userPageOnTop()->uid(), "700");
    EXPECT_EQ(userPageOnTop()->isNeedRead(), c.fans) << "an unseen fan is opened to be read";
    EXPECT_EQ(reader_->calls, 0);
  }
}

TEST_F(FollowListTest, TheOwnFollowListIsDrawnAndItsRowsOpenTheirUsers) {
  answer(kFollowApi, 0, relations(3, 0, false));
  // Set before the screen is shown, as the rows take names and badges from these records. The
  // three differ so that the badge is shown to need both user type 2 and a vip_status of 1: Grace
  // lacks the second, Mia the first.
  answer("account/info/getBasicList", 0, *plat::json::parse(R"([
    {"uid": "700", "nickname": "Daniel Brooks", "user_type": "2", "vip_status": 1, "had_superstudent_qualify": 1},
    {"uid": "701", "nickname": "Grace Miller", "user_type": "2", "vip_status": 0},
    {"uid": "702", "nickname": "Mia Chen", "user_type": "1", "vip_status": 1}])"));
  auto screen = show(kUid, false, std::nullopt);
  ASSERT_EQ(screen->dataM().size(), 3u);
  auto first = cellAt(*screen, 0);
  auto second = cellAt(*screen, 1);
  auto third = cellAt(*screen, 2);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->nicknameLabel()->text(), "Daniel Brooks");
  EXPECT_FALSE(first->authImageView()->isHidden()) << "a verified teacher";
  EXPECT_FALSE(first->crownView()->isHidden());
  // Computed from the sizes as laid out, then compared with the cell's stored offsets and with the
  // real distance between the centres, so a layout that ignores the offsets fails too.
  const double offset = FollowCell::crownCenterOffset(first->avatarView()->frame().size.width,
                                                      first->crownView()->frame().size.width);
  EXPECT_DOUBLE_EQ(first->crownCenterX(), offset);
  EXPECT_DOUBLE_EQ(first->crownCenterY(), offset);
  EXPECT_DOUBLE_EQ(first->crownView()->center().x - first->avatarView()->center().x, offset);
  EXPECT_DOUBLE_EQ(first->crownView()->center().y - first->avatarView()->center().y, offset);
  EXPECT_TRUE(second->authImageView()->isHidden());
  EXPECT_TRUE(second->crownView()->isHidden());
  EXPECT_TRUE(third->authImageView()->isHidden()) << "a student is never verified";
  EXPECT_TRUE(first->checkBtn()->isHidden());
  EXPECT_DOUBLE_EQ(first->bottomLine()->frame().size.height, 0.5);
  EXPECT_DOUBLE_EQ(first->frame().size.height, FollowCell::kRowHeight);

  auto picture = drawn(*window_, "follow-list");
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, window_->bounds().width());

  ASSERT_TRUE(finger_->tapView(*second));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "701") << "a follow row opens the followed user";
  EXPECT_FALSE(userPageOnTop()->isNeedRead());
  EXPECT_EQ(reader_->calls, 0) << "a follow list tells nobody";
}

}  // namespace followlisttest
