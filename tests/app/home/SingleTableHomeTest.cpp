// The single-table home screen: its title by the IM connection, the cached
// top row and list, the loads (the own latest post, then home pages of 20
// by the last record's time and the count held), the failed own-post
// request, the row tap that opens a page at once and clears the badge only
// once the server accepted, the footer button, the online switch and the
// publish chooser, and the screen as drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/RefreshCustomText.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/feed/BQPublishView.h"
#include "app/feed/BQPublishViewController.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/home/home/BQHomeViewController.h"
#include "app/home/home/HomeCardCell.h"
#include "app/profile/MyViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/home/HomeScreenTestSupport.h"

namespace singletablehometest {

namespace ui = plat::ui;

// Puts the home screen in a window against a scripted server and checks what the user sees and
// what the server is asked. A test calls showScreen first, since the other helpers use screen_;
// loadFirstPage then sets the answers, calls loadData and waits until the page is in. After that
// the test reads the controller, its table and the recorded requests. HomeMgr, the stored cache,
// the language and the controller's class-level values live outside the screen object, so a test
// must bring them to the state it needs before it builds or loads the screen.
class SingleTableHomeTest : public hometest::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    // The controller keeps values at class level, lastScrollOffset among them, that outlive a
    // single screen. The reset comes before a test creates its own screen.
    BQHomeViewController::resetForTesting();
  }
  void TearDown() override {
    // Gives up only the test's own reference, before the base fixture takes its part down. The
    // navigation stack may still hold the screen at this point.
    screen_.reset();
    HomeScreenTest::TearDown();
  }
  static std::string text(const char* key) { return HomeCardCell::text(key); }
  void showScreen() {
    screen_ = std::make_shared<BQHomeViewController>();
    // The screen is the root of the stack, so popToRootViewControllerAnimated in the tests comes
    // back to it.
    nav_ = ui::NavigationController::withRootViewController(screen_);
    window_->setRootViewController(nav_);
    // Work queued while the screen was mounted runs here, so the tests read a screen that has come
    // to rest.
    plat::MainLoop::main().runUntilIdle();
  }
  // The own latest post and a first page answered, loadData run until the
  // page is shown.
  void loadFirstPage(const Json::Value& page) {
    // One record is enough, because the screen asks for its own posts with a page_size of 1. The
    // test of the full page finds these values again in the top row: "d9" as record_id and
    // "me/p.png" as image.
    Json::Value own(Json::arrayValue);
    own.append(parse(R"({"dynamic_id": "d9", "owner_uid": "5001", "msg": "My latest", "type": 3,
                         "create_time": "1699999999000", "image": "me/p.png"})"));
    answer("v2/dynamic/list", 0, own);
    answer("v3/mainpage/show", 0, page);
    // Taken just before the load, so the wait is for one further page request whatever was counted
    // earlier: from 0 it waits for 1.
    const size_t before = countOf("v3/mainpage/show");
    screen_->loadData();
    // A recorded request only proves that the server was asked, so the wait also needs HomeMgr to
    // be idle again. A fatal assertion leaves this helper alone: the calling test carries on after
    // a timeout, and its later failures follow from this one.
    ASSERT_TRUE(runUntil([&] {
      return countOf("v3/mainpage/show") == before + 1 && !HomeMgr::sharedInstance().isHomeDataBusy();
    }));
    settle();
  }
  BQTableView& table() { return *screen_->tableView(); }

  std::shared_ptr<BQHomeViewController> screen_;
};

TEST_F(SingleTableHomeTest, TheTitleFollowsTheConnection) {
  showScreen();
  const std::string plain = text("ChatStudy");
  const std::string offline = plain + "(" + text("noConn") + ")";
  // The titles expected here come from the same lookup the screen may use. If a missing text came
  // back as its own key, the comparisons would still pass, and this guard rules that out.
  ASSERT_NE(text("noConn"), "noConn") << "the text is in the table";
  EXPECT_EQ(screen_->title(), offline);
  NotificationUtil::postNotification(kNotificationConnSucc);
  EXPECT_EQ(screen_->title(), plain);
  EXPECT_EQ(screen_->status(), BQHomeViewController::kConnected);
  NotificationUtil::postNotification(kNotificationDisconnect);
  EXPECT_EQ(screen_->title(), offline);
  // Called directly, while the other two states arrive as notifications.
  screen_->onConnecting();
  EXPECT_EQ(screen_->title(), plain + "(" + text("connecting") + ")");
  // A language change lays the title out again in the new language.
  LangUtil::setUserlanguage("zh-Hans");
  // text() is looked up anew after the switch, while plain still holds the earlier language.
  // Without the inequality that follows, this line would also pass if the switch had changed
  // nothing.
  EXPECT_EQ(screen_->title(), text("ChatStudy") + "(" + text("connecting") + ")");
  EXPECT_NE(text("ChatStudy"), plain);
}

TEST_F(SingleTableHomeTest, TheCacheIsShownAtOnceAndNothingIsAskedOnLoad) {
  // Both cache keys end in the user's id, so the cache must be stored for the signed-in user. The
  // content field is JSON inside a JSON string, and the image path has to be dug out of it. The
  // owner 999 and online_status 1 differ from what the top row must show, which proves that they
  // are not simply taken over.
  store(std::string(kHomeLatestDynamicKey) + hometest::kUid,
        R"({"msg": "cached post", "dynamic_id": "d1", "type": 2, "content": "{\"image\": \"c/p.png\"}",
            "content_owner_uid": "999", "online_status": 1})");
  store(std::string(kHomeDataListKey) + hometest::kUid, plat::json::write(hometest::homePage(2)));
  // The fixture's first start in a process reports the device to this
  // server: only what comes after counts.
  const size_t before = server_.recordedRequests().size();
  showScreen();
  const auto& top = *screen_->model();
  EXPECT_EQ(top.msg, "cached post");
  EXPECT_EQ(top.record_id, "d1");
  EXPECT_EQ(top.data_type, 2);
  EXPECT_EQ(top.image, "c/p.png");
  EXPECT_EQ(top.content_owner_uid, hometest::kUid) << "the own post is the signed-in user's";
  EXPECT_TRUE(top.is_notice);
  EXPECT_EQ(top.online_status, 0);
  ASSERT_EQ(screen_->sourceData().size(), 2u);
  // Section 0 is the top row and section 1 the list. The second section is there only when records
  // are held; the test without a cache sees just one.
  EXPECT_EQ(table().numberOfSections(), 2);
  EXPECT_EQ(table().numberOfRowsInSection(1), 2);
  EXPECT_EQ(server_.recordedRequests().size(), before) << "the screen loads only on a sign-in or a pull";
}

TEST_F(SingleTableHomeTest, WithoutACacheOnlyTheTopRowShowsAndAnEmptyPageKeepsTheButton) {
  showScreen();
  EXPECT_EQ(table().numberOfSections(), 1);
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  // "-1" stands in the top row until a post is known. The first requests send the same value as
  // their create_time.
  EXPECT_EQ(screen_->model()->create_time, "-1");
  loadFirstPage(Json::Value(Json::arrayValue));
  EXPECT_EQ(table().numberOfSections(), 1);
  EXPECT_EQ(screen_->footer().msg->text(), text("homeMidTitle"));
  EXPECT_FALSE(screen_->footer().btnFind->isHidden());
}

TEST_F(SingleTableHomeTest, AFullFirstPageHidesTheButtonAndTheNextPageFollowsTheLastRecord) {
  showScreen();
  loadFirstPage(hometest::homePage(20));
  // The own post and the page are separate requests, and lastTo picks out the latest one for each
  // path, so their fields can be checked after both are done.
  const auto own = lastTo("v2/dynamic/list");
  EXPECT_EQ(fieldOf(own, "page_size"), "1");
  EXPECT_EQ(fieldOf(own, "create_time"), "-1");
  EXPECT_EQ(fieldOf(own, "target_uid"), hometest::kUid);
  const auto first = lastTo("v3/mainpage/show");
  EXPECT_EQ(fieldOf(first, "page_size"), "20");
  EXPECT_EQ(fieldOf(first, "create_time"), "-1");
  EXPECT_EQ(fieldOf(first, "current_count"), "0");
  // The top row took the own post's fields.
  EXPECT_EQ(screen_->model()->msg, "My latest");
  EXPECT_EQ(screen_->model()->record_id, "d9");
  EXPECT_EQ(screen_->model()->image, "me/p.png");
  ASSERT_EQ(screen_->sourceData().size(), 20u);
  EXPECT_TRUE(screen_->footer().btnFind->isHidden());
  EXPECT_EQ(screen_->footer().msg->text(), text("NoMore"));
  // Twenty records fill the page_size of 20, so more may follow and paging stays on.
  EXPECT_TRUE(screen_->isloadData());
  // This is the time of the last of the twenty records, number 19 when counted from 0. The next
  // request must carry it as create_time, with 20 as current_count.
  EXPECT_EQ(screen_->lastTime(), "1700000000019");
  // Rows are 82 points under 16-point headers.
  table().layoutIfNeeded();
  EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(ui::IndexPath::forRow(3, 1)).height(), 82);
  EXPECT_DOUBLE_EQ(table().rectForHeaderInSection(1).height(), 16);

  // Set before addData, so that the next request gets records 20 to 23 and not the first page
  // again. The list grows from 20 to 24, and as 4 is less than 20, paging ends.
  answer("v3/mainpage/show", 0, hometest::homePage(4, 20));
  screen_->addData();
  ASSERT_TRUE(runUntil([&] { return screen_->sourceData().size() == 24u; }));
  const auto next = lastTo("v3/mainpage/show");
  EXPECT_EQ(fieldOf(next, "create_time"), "1700000000019");
  EXPECT_EQ(fieldOf(next, "current_count"), "20");
  EXPECT_TRUE(screen_->footer().btnFind->isHidden()) << "only a first page decides the button";
  EXPECT_FALSE(screen_->isloadData()) << "a short page ends the paging";
}

TEST_F(SingleTableHomeTest, AShortFirstPageShowsTheButtonAndAsksNothingMore) {
  showScreen();
  loadFirstPage(hometest::homePage(3));
  EXPECT_FALSE(screen_->footer().btnFind->isHidden());
  EXPECT_FALSE(screen_->isloadData());
  // Counted after the first load, so the comparison at the end covers only what the redraw and
  // addData cause.
  const size_t pages = countOf("v3/mainpage/show");
  // Every row is within 10 of the end: showing them asks for nothing.
  table().reloadData();
  table().layoutIfNeeded();
  screen_->addData();
  // A request that should not exist gives nothing to wait for. Settling lets a stray one reach the
  // server before the count is compared.
  settle();
  EXPECT_EQ(countOf("v3/mainpage/show"), pages);
}

TEST_F(SingleTableHomeTest, AFailedOwnPostShowsItsMessageAndLeavesTheListToTheNextRow) {
  showScreen();
  answerWith("v2/dynamic/list", 7, "Posts are resting", Json::Value());
  // Starts the load by the pull header instead of loadData, so the test can also see that a
  // failure ends the refreshing state.
  screen_->header()->beginRefreshing();
  ASSERT_TRUE(runUntil([] { return !ui::ProgressHUD::visibleHUDs().empty(); }));
  auto hud = ui::ProgressHUD::visibleHUDs()[0];
  EXPECT_EQ(hud->labelText(), "Posts are resting");
  ASSERT_TRUE(runUntil([&] { return !screen_->header()->isRefreshing(); }));
  // The page request follows a successful own post, so a refusal with code 7 leaves the page count
  // at 0.
  EXPECT_EQ(countOf("v3/mainpage/show"), 0u);
  EXPECT_TRUE(screen_->isloadData()) << "the next row shown asks for the first page";
  EXPECT_EQ(screen_->lastTime(), "-1");
  answer("v3/mainpage/show", 0, hometest::homePage(2));
  // lastTime is still "-1" after the failure, so this call asks for the first page and not for a
  // later one.
  screen_->addData();
  ASSERT_TRUE(runUntil([&] { return screen_->sourceData().size() == 2u; }));
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/show"), "create_time"), "-1");
}

TEST_F(SingleTableHomeTest, ARowTapOpensThePageAtOnceAndClearsTheBadgeOnlyOnceAccepted) {
  showScreen();
  loadFirstPage(hometest::homePage(3));
  // The record is held by pointer, so the later reads see the change that the screen makes to the
  // same object.
  const auto record = screen_->sourceData()[1];
  ASSERT_EQ(record->unread_count, 2);
  // A refusal keeps the badge.
  answer("v3/mainpage/updateReadTime", 5);
  table().userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 1));
  auto page = std::dynamic_pointer_cast<MyViewController>(nav_->topViewController());
  ASSERT_TRUE(page) << "the page opens before the server answers";
  EXPECT_EQ(page->uid(), record->content_owner_uid);
  EXPECT_EQ(page->myViewType(), 3);
  ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/updateReadTime") == 1; }));
  // The count shows only that the request arrived. Settling lets the refusal be handled too;
  // without it the badge could still read 2 merely because nothing had happened yet.
  settle();
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/updateReadTime"), "record_id"), record->record_id);
  EXPECT_EQ(record->unread_count, 2);

  nav_->popToRootViewControllerAnimated(false);
  answerWith("v3/mainpage/updateReadTime", 0, "", Json::Value(), 200);
  table().userSelectRowAtIndexPath(ui::IndexPath::forRow(1, 1));
  // Read straight after the tap, the badge is still 2, so the tap alone clears nothing. The wait
  // below ends when the accepted answer has brought it to 0.
  EXPECT_EQ(record->unread_count, 2) << "not before the answer";
  ASSERT_TRUE(runUntil([&] { return record->unread_count == 0; }));

  // The top row opens the user's own posts.
  nav_->popToRootViewControllerAnimated(false);
  table().userSelectRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  EXPECT_TRUE(std::dynamic_pointer_cast<BQMyDynamicListViewController>(nav_->topViewController()));
}

TEST_F(SingleTableHomeTest, TheFooterButtonOpensAllLiveClasses) {
  showScreen();
  loadFirstPage(hometest::homePage(3));
  table().layoutIfNeeded();
  auto finger = ui::TouchInjector(*window_);
  // The button sits in the footer below the rows. It has to be scrolled into the window and laid
  // out before the finger can hit it.
  table().scrollRectToVisible(screen_->footer().view->frame(), false);
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger.tapView(*screen_->footer().btnFind));
  auto list = std::dynamic_pointer_cast<BQDynamicListViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->type(), 1);
}

TEST_F(SingleTableHomeTest, TheSwitchAndThePublishChooserActAsOnTheHomeTab) {
  showScreen();
  EXPECT_TRUE(screen_->onLineBtn()->isHidden());
  NotificationUtil::postNotification("BQNotificationBecomeTeacher");
  EXPECT_FALSE(screen_->onLineBtn()->isHidden());
  answer("base/report/active", 0, Json::Value(Json::objectValue));
  screen_->line();
  // The switch changes its look at once but stays disabled until the report is answered, so a
  // second tap cannot overlap the first.
  EXPECT_TRUE(screen_->onLineBtn()->isSelected());
  EXPECT_FALSE(screen_->onLineBtn()->isEnabled());
  ASSERT_TRUE(runUntil([&] { return screen_->onLineBtn()->isEnabled(); }));
  EXPECT_EQ(fieldOf(lastTo("base/report/active"), "online_status"), "9");
  NotificationUtil::postNotification("BQNotificationBecomeTeacherCancel");
  EXPECT_TRUE(screen_->onLineBtn()->isHidden());

  screen_->actionBtn();
  ASSERT_TRUE(screen_->publishView() && screen_->publishView()->isShowing());
  EXPECT_EQ(screen_->publishView()->btn(), screen_->publishMoreBtn());
  screen_->publishView()->choose(kPublishChoiceLive);
  plat::MainLoop::main().runUntilIdle();
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen_->presentedViewController());
  ASSERT_TRUE(nav);
  auto publish = std::dynamic_pointer_cast<BQPublishViewController>(nav->topViewController());
  ASSERT_TRUE(publish);
  EXPECT_EQ(publish->publishType(), 1);
  // The publisher gets this screen's own table and top-row model, so the checks compare the
  // objects themselves and not their contents.
  EXPECT_EQ(publish->home_tableView(), screen_->tableView());
  EXPECT_EQ(publish->model(), screen_->model());
  // The first publisher has to go before the second choice. Otherwise the controller read at the
  // end could still be the one from the live choice.
  screen_->dismissViewControllerAnimated(false);
  plat::MainLoop::main().runUntilIdle();
  screen_->actionBtn();
  screen_->publishView()->choose(kPublishChoiceMoments);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::CameraCaptureController>(screen_->presentedViewController()));
}

TEST_F(SingleTableHomeTest, ThePublishButtonSlidesAwayWhileTheTableScrollsDown) {
  showScreen();
  loadFirstPage(hometest::homePage(20));
  const double y = screen_->publishMoreBtnY();
  // A lambda, so that the frame is read afresh after each scroll.
  const auto top = [&] { return screen_->publishMoreBtn()->frame().origin.y; };
  table().setContentOffset(ui::Point{0, 40});
  // The direction decides, not the offset. Going from 0 to 40 puts the button 100 points lower;
  // going back from 40 to 20 returns it to y, though the table is still scrolled by 20.
  EXPECT_DOUBLE_EQ(top(), y + 100);
  table().setContentOffset(ui::Point{0, 20});
  EXPECT_DOUBLE_EQ(top(), y);
  EXPECT_DOUBLE_EQ(BQHomeViewController::lastScrollOffset(), 20);
}

TEST_F(SingleTableHomeTest, TheScreenIsDrawnWithTheLoadedRows) {
  showScreen();
  // Taken before the load, as the picture that the drawn rows are compared with.
  const auto empty = ui::snapshotImage(*window_);
  loadFirstPage(hometest::homePage(3));
  window_->layoutIfNeeded();
  auto picture = ui::snapshotImage(*window_);
  ASSERT_TRUE(picture && empty);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*window_, std::string(dir) + "/single-table-home.png"));
  }
  auto cell = std::dynamic_pointer_cast<BQHomeUserListCell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleLabel()->text(), "User 0");
  // The first record's card is drawn where the empty screen showed none.
  const ui::Rect row = cell->convertRectToView(cell->bounds(), window_.get());
  const double scale = picture->scale();
  int changed = 0;
  // Samples one line through the middle of the row, every 8 points and 4 points in from each edge.
  // A row 320 points wide that starts at 0 gives 39 samples, of which at least 4 must differ from
  // the empty screen.
  for (double x = row.minX() + 4; x < row.maxX() - 4; x += 8) {
    const int px = static_cast<int>(x * scale);
    const int py = static_cast<int>(row.midY() * scale);
    if (picture->pixelAt(px, py) != empty->pixelAt(px, py)) ++changed;
  }
  EXPECT_GT(changed, 3);
}

}  // namespace singletablehometest
