// The feed list screens against the loopback application server: the
// photo base's sheet and picker, paging as a table (full pages only, the
// count and time cursors, pull to refresh, the error page and its
// refresh), the live list's reload when shown again, the praise and
// deletion notices, and the own feed's two pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/feed/BQBasePhotoViewController.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicListTableView.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQActionSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedliststest {

namespace ui = plat::ui;

constexpr const char* kLiveApi = "v3/discovery/loadAllLivingCourse";
constexpr const char* kInterestApi = "v3/mainpage/getInterestList";
constexpr const char* kPostsApi = "v2/dynamic/list";
constexpr const char* kFollowedApi = "v2/dynamic/attentionDynamicList";
constexpr const char* kOwner = "7001";
// Items count down from this time by 1000 per index, so item 0 is the newest and item 19 carries
// 1799049581000.
constexpr int64_t kNewest = 1799049600000;

// A course of a count-ordered list.
Json::Value course(int i, const std::string& id = "") {
  // Without an id the course gets 3000 + i, so course(100) is "3100". An explicit id lets two rows
  // stand for the same record, which the praise test needs.
  Json::Value item(Json::objectValue);
  item["course_id"] = id.empty() ? std::to_string(3000 + i) : id;
  item["course_title"] = "Course " + std::to_string(i);
  item["msg"] = "Course " + std::to_string(i);
  item["uid"] = kOwner;
  item["nickname"] = "Daniel Brooks";
  item["user_type"] = "2";
  item["live_status"] = 0;
  item["create_time"] = std::to_string(kNewest - i * 1000);
  return item;
}

// A post of a time-ordered list.
Json::Value post(int i) {
  Json::Value item(Json::objectValue);
  item["dynamic_id"] = std::to_string(8000 + i);
  item["owner_uid"] = kOwner;
  item["type"] = 3;
  // The content is itself a JSON text inside the item: for i = 7 the field holds {"msg":"Post 7"}
  // as one string, not as a nested object.
  item["content"] = R"({"msg":"Post )" + std::to_string(i) + R"("})";
  item["create_time"] = std::to_string(kNewest - i * 1000);
  return item;
}

// Builds items first to first + count - 1 in order. A count of 0 gives an empty array rather than
// a JSON null.
Json::Value pageOf(int first, int count, Json::Value (*make)(int)) {
  Json::Value list(Json::arrayValue);
  for (int i = first; i < first + count; ++i) list.append(make(i));
  return list;
}
// The lambda is needed because course takes a second, defaulted parameter, so its type doesn't
// match the one-argument function pointer. post matches and is passed directly.
Json::Value courses(int first, int count) { return pageOf(first, count, [](int i) { return course(i); }); }
Json::Value posts(int first, int count) { return pageOf(first, count, post); }

// A photo screen that keeps what reaches its hook.
class PhotoScreen : public BQBasePhotoViewController {
 public:
  // Every call is kept, a null picture included, so the size of received counts the hook's calls
  // and the tests check the pointer separately.
  void backImage(const ui::Image::Ptr& image) override { received.push_back(image); }
  std::vector<ui::Image::Ptr> received;
};

// Fixture for the list screens. It owns the screen under test through list_ or mine_, and its
// helpers open a list, scroll it to the end and dig the action sheet's buttons out of the view
// tree.
class FeedListsTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    // Source availability is static state of the picker class, so it is reset before and after
    // each test. Otherwise a test that switches the sources off would change the ones that run
    // after it.
    ui::ImagePickerController::resetAvailabilityForTesting();
  }
  void TearDown() override {
    // The fixture lets go of its screens first, while everything the base class set up is still
    // there.
    list_.reset();
    mine_.reset();
    ui::ImagePickerController::resetAvailabilityForTesting();
    FeedScreenTest::TearDown();
  }
  // A list screen of `type`, pushed; its first page in when `rows` is set.
  std::shared_ptr<BQDynamicListViewController> open(int32_t type, const char* api, size_t rows,
                                                    const std::string& uid = "") {
    list_ = std::make_shared<BQDynamicListViewController>();
    list_->setType(type);
    list_->setUid(uid);
    pushed(list_);
    // Both conditions matter: with rows = 0 the size alone would be right before any request went
    // out. The request count runs over the whole test, so for a second screen on the same api the
    // row count does the waiting. EXPECT is used because ASSERT can't appear in a function that
    // returns a value.
    EXPECT_TRUE(runUntil([&] { return countOf(api) >= 1 && list_->sourceData().size() == rows; }));
    window_->layoutIfNeeded();
    return list_;
  }
  // Scrolls the table to its last row, which asks for the next page when
  // one may be asked for.
  void scrollToEnd(ui::TableView& table) {
    const int rows = table.numberOfRowsInSection(0);
    // An empty table has no last row, and rows - 1 would ask for row -1.
    if (rows == 0) return;
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom, false);
    window_->layoutIfNeeded();
  }
  static std::shared_ptr<BQActionSheet> sheetIn(const ui::View& view) {
    // Depth first: a child is tested before its own subviews are searched, and the first sheet
    // found wins. The view passed in is not tested itself, and the result is null when there is no
    // sheet below it.
    for (const auto& child : view.subviews()) {
      if (auto sheet = std::dynamic_pointer_cast<BQActionSheet>(child)) return sheet;
      if (auto found = sheetIn(*child)) return found;
    }
    return nullptr;
  }
  static std::vector<std::shared_ptr<ui::Button>> rows(BQActionSheet& sheet) {
    std::vector<std::shared_ptr<ui::Button>> found;
    // Buttons come out in subview order, which the tests read as the order of the sheet's rows.
    // Other views in the panel are skipped.
    for (const auto& view : sheet.panel().subviews()) {
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) found.push_back(button);
    }
    return found;
  }
  static std::string title(const ui::Button& button) {
    return button.titleForState(ui::kControlStateNormal).value_or("");
  }

  std::shared_ptr<BQDynamicListViewController> list_;
  std::shared_ptr<BQMyDynamicListViewController> mine_;
};

// ---- The photo base ----

TEST_F(FeedListsTest, ThePhotoSheetOffersTheSourcesOfItsTypeAndTheHookGetsThePictureOfItsEditingChoice) {
  auto screen = std::make_shared<PhotoScreen>();
  pushed(screen);
  EXPECT_TRUE(screen->allowsEditing()) << "set when the view loads";
  // The sheet's rows by source type, the cancel row last.
  struct Case {
    // Source type 0 stands for neither single source and offers both, camera first. The same
    // picture source can therefore sit at a different row index depending on the type.
    int32_t type;
    std::vector<std::string> titles;
  };
  const std::string camera = feedtexts::text("camera"), photo = feedtexts::text("photo"),
                    cancel = feedtexts::text("cancel");
  for (const Case& c : std::vector<Case>{{kPhotoSourceAlbum, {photo, cancel}},
                                         {kPhotoSourceCamera, {camera, cancel}},
                                         {0, {camera, photo, cancel}}}) {
    SCOPED_TRACE(c.type);
    screen->setBaseSourceType(c.type);
    screen->initPhoto();
    pass();
    auto sheet = sheetIn(*window_);
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& row : rows(*sheet)) titles.push_back(title(*row));
    EXPECT_EQ(titles, c.titles);
    // The sheet has to be gone before the next round, because sheetIn returns the first one it
    // meets and could otherwise read the titles of the previous case.
    sheet->close();
    pass();
  }

  // The library only: its row 0 opens the library picker, editing allowed.
  screen->setBaseSourceType(kPhotoSourceAlbum);
  screen->initPhoto();
  pass();
  auto sheet = sheetIn(*window_);
  ASSERT_TRUE(sheet);
  // Row 0 is the library here, but the camera when both sources are offered, so the tapped index
  // has to be read together with the source type.
  ASSERT_TRUE(finger_->tapView(*rows(*sheet)[0]));
  pass();
  auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
  EXPECT_TRUE(picker->allowsEditing());

  // Unedited wanted: the picture as chosen though the picker cropped it;
  // the hook hears of it once the picker is gone, the status bar light.
  screen->setAllowsEditing(false);
  // Set to Default on purpose: the LightContent check below would prove nothing if the bar were
  // light already.
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  // The picture is twice as wide as high, so a square result can only come from the crop.
  auto chosen = std::make_shared<ui::Image>(40, 20, 1);
  // With editing allowed, pick only brings up the cropper. The picture travels on to the hook
  // after confirm.
  ASSERT_TRUE(picker->pick(chosen));
  ASSERT_TRUE(picker->cropper());
  picker->cropper()->confirm();
  pass();
  ASSERT_EQ(screen->received.size(), 1u);
  EXPECT_EQ(screen->received[0], chosen);
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);

  // Edited wanted: the square crop.
  screen->setAllowsEditing(true);
  // Called directly, without going through the sheet. The new picker starts with editing allowed
  // again, and the same source picture is used so that the two results can be compared.
  screen->photoAlbumr();
  pass();
  picker = std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->pick(chosen));
  picker->cropper()->confirm();
  pass();
  ASSERT_EQ(screen->received.size(), 2u);
  ASSERT_TRUE(screen->received[1]);
  // A different image object from the chosen one, and the square size on the next line shows that
  // it is the cropped one.
  EXPECT_NE(screen->received[1], chosen);
  EXPECT_EQ(screen->received[1]->size().width, screen->received[1]->size().height);

  // A cancelled picker: no hook, the status bar light again.
  screen->photoCamera();
  pass();
  picker = std::dynamic_pointer_cast<ui::ImagePickerController>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::Camera);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  picker->cancel();
  pass();
  EXPECT_FALSE(screen->presentedViewController());
  // Still the two pictures from before, so cancelling did not call the hook with a null image
  // either.
  EXPECT_EQ(screen->received.size(), 2u);
  EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(FeedListsTest, AMissingSourceIsToldInAnAlertAndOpensNothing) {
  auto screen = std::make_shared<PhotoScreen>();
  pushed(screen);
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, false);
  // Alerts are counted below, so any left from earlier are dropped first.
  ui::AlertView::resetForTesting();
  screen->photoCamera();
  pass();
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message(), feedtexts::text("noCameraGongNeng"));
  screen->photoAlbumr();
  pass();
  alerts = ui::AlertView::visibleAlerts();
  // Nobody dismissed the first alert, so the second one joins it and is found at index 1.
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1]->message(), feedtexts::text("noCameraAndNoPhoto"));
  EXPECT_FALSE(screen->presentedViewController()) << "no picker";
  ui::AlertView::resetForTesting();
}

// ---- Paging ----

TEST_F(FeedListsTest, OnlyAFullPageLetsTheNextBeAskedForAndAnEmptyOneKeepsTheRows) {
  // 19 rows: shown, and never a second page, however far the list scrolls.
  answer(kInterestApi, 0, courses(0, 19));
  // 19 is one row short of the page size of 20, which is how the list knows that there is nothing
  // more to ask for.
  auto list = open(5, kInterestApi, 19);
  EXPECT_EQ(list->title(), feedtexts::text("Lovely"));
  EXPECT_FALSE(list->isloadData());
  scrollToEnd(*list->tableView());
  settle();
  // Checked after settle(), so that a request wrongly set off by the scroll has had time to be
  // counted.
  EXPECT_EQ(countOf(kInterestApi), 1u);
  EXPECT_TRUE(list->noNotiView()->isHidden());

  // 20 rows, then an empty page: asked for at the end, then no more.
  answer(kInterestApi, 0, courses(0, 20));
  list = open(5, kInterestApi, 20);
  // The count includes the request of the first screen: one for the 19 rows and one for these 20.
  ASSERT_EQ(countOf(kInterestApi), 2u);
  EXPECT_TRUE(list->isloadData());
  // The next answer is put in place before scrolling, because the scroll itself sends the request.
  answer(kInterestApi, 0, Json::Value(Json::arrayValue));
  scrollToEnd(*list->tableView());
  // The row count can't be waited for here, since an empty page leaves it at 20. The wait is for
  // the third request and its answer instead, and settle() then lets the list take it in.
  ASSERT_TRUE(runUntil([&] { return countOf(kInterestApi) == 3 && allAnswered(); }));
  settle();
  EXPECT_EQ(list->sourceData().size(), 20u);
  EXPECT_FALSE(list->isloadData());
  scrollToEnd(*list->tableView());
  settle();
  EXPECT_EQ(countOf(kInterestApi), 3u);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/" + std::string(kInterestApi)).back(), "current_count"), "20");
}

TEST_F(FeedListsTest, ALiveListCountsItsRowsAndAFollowedTableSendsTheLastRowsTime) {
  answer(kLiveApi, 0, courses(0, 20));
  auto list = open(1, kLiveApi, 20);
  EXPECT_EQ(list->title(), feedtexts::text("Living"));
  answer(kLiveApi, 0, courses(20, 3));
  scrollToEnd(*list->tableView());
  // 23 is the 20 rows held plus the 3 of the new page: later pages are appended.
  ASSERT_TRUE(runUntil([&] { return list->sourceData().size() == 23; }));
  const auto live = requestsTo("/liveapi/" + std::string(kLiveApi));
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(fieldOf(live[0], "current_count"), "0");
  // The cursor is the number of rows held when the request goes out: 0 on opening, then 20 after
  // one full page.
  EXPECT_EQ(fieldOf(live[1], "current_count"), "20");
  EXPECT_EQ(fieldOf(live[0], "page_size"), "20");
  EXPECT_EQ(fieldOf(live[0], "label_id"), "all");

  // The own feed's "all" table: "-1", then the 20th row's time.
  answer(kFollowedApi, 0, posts(0, 20));
  // The screen loads both of its tables, so the "my" table needs an answer too, although this part
  // scrolls only the other one.
  answer(kPostsApi, 0, Json::Value(Json::arrayValue));
  mine_ = std::make_shared<BQMyDynamicListViewController>();
  pushed(mine_);
  auto all = mine_->allList();
  ASSERT_TRUE(runUntil([&] { return all->sourceData().size() == 20; }));
  window_->layoutIfNeeded();
  answer(kFollowedApi, 0, posts(20, 2));
  scrollToEnd(*all);
  ASSERT_TRUE(runUntil([&] { return all->sourceData().size() == 22; }));
  const auto followed = requestsTo("/liveapi/" + std::string(kFollowedApi));
  ASSERT_EQ(followed.size(), 2u);
  EXPECT_EQ(fieldOf(followed[0], "create_time"), "-1");
  // The 20th row is post(19), so the cursor is "1799049581000". Building the item again keeps the
  // expected value tied to the helper.
  EXPECT_EQ(fieldOf(followed[1], "create_time"), post(19)["create_time"].asString());
  // The "my" table asks for the signed-in user's posts.
  const auto own = requestsTo("/liveapi/" + std::string(kPostsApi));
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(fieldOf(own[0], "target_uid"), feedtest::kUid);
  EXPECT_FALSE(mine_->myList()->noNotiView()->isHidden()) << "no own posts: the empty view";
}

TEST_F(FeedListsTest, PullToRefreshReplacesTheRowsOnlyWhenTheFirstPageArrives) {
  answer(kInterestApi, 0, courses(0, 20));
  auto list = open(5, kInterestApi, 20);
  // A copy, since the list's own rows are about to be replaced. Comparing it later compares the
  // record pointers, so equality means the very same records in the same order.
  const auto before = list->sourceData();
  answer(kInterestApi, 0, courses(100, 4));
  list->refreshHeader()->beginRefreshing();
  EXPECT_EQ(list->sourceData(), before) << "the rows stay while the page is on its way";
  ASSERT_TRUE(runUntil([&] { return list->sourceData().size() == 4; }));
  // Index 100 gives id 3100. Finding it in row 0 of 4 shows that the old rows were replaced and
  // not added to.
  EXPECT_EQ(list->sourceData()[0]->record_id, "3100");
  // The refresh sends 0 although 20 rows were still held when it began, so a first-page request
  // does not take its cursor from the rows.
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/" + std::string(kInterestApi)).back(), "current_count"), "0");
  EXPECT_FALSE(list->refreshHeader()->isRefreshing());
}

TEST_F(FeedListsTest, AFailedFirstPageShowsTheErrorPageWhoseButtonReloads) {
  answer(kInterestApi, 3);
  // open() doesn't fit here: with 0 rows expected it would return as soon as the request was
  // counted, before the error page is up.
  list_ = std::make_shared<BQDynamicListViewController>();
  list_->setType(5);
  pushed(list_);
  ASSERT_TRUE(runUntil([&] { return list_->tableView()->getNetErrorView() != nullptr; }));
  // Kept in a local so that the same view can be checked for having left the table after the
  // reload.
  auto page = list_->tableView()->getNetErrorView();
  EXPECT_TRUE(page->superview());
  EXPECT_TRUE(list_->sourceData().empty());
  answer(kInterestApi, 0, courses(0, 2));
  // The error page has only just been added, so it is laid out before the finger looks for its
  // button.
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*list_->tableView()->btnRefresh()));
  ASSERT_TRUE(runUntil([&] { return list_->sourceData().size() == 2; }));
  EXPECT_FALSE(page->superview()) << "hidden once a page came";
  EXPECT_EQ(countOf(kInterestApi), 2u);
}

// ---- Reload and notices ----

TEST_F(FeedListsTest, ALiveListShownAgainReloadsOnlyAfterTwoMinutes) {
  answer(kLiveApi, 0, courses(0, 3));
  auto list = open(1, kLiveApi, 3);
  // Hides the list under a blank screen, lets the given time go by on the test clock and pops
  // back, so the list appears again without being made anew.
  auto cover = [&](double seconds) {
    nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
    pass();
    clock_->advanceSeconds(seconds);
    nav_->popViewControllerAnimated(false);
    pass();
  };
  cover(99);  // 100 s with the second above
  settle();
  EXPECT_EQ(countOf(kLiveApi), 1u) << "100 s: not stale";
  // The times add up because the first return did not reload: the age is still measured from the
  // first load. 100 s and 121 s lie on either side of the 120 s limit.
  cover(20);  // 121 s
  ASSERT_TRUE(runUntil([&] { return countOf(kLiveApi) == 2; })) << "121 s: reloaded";
}

TEST_F(FeedListsTest, APraiseMarksEveryRowOfThePostAndADeletionDropsItFromAUsersPosts) {
  Json::Value page(Json::arrayValue);
  // Rows 0 and 2 share the id 3500 while row 1 is 3001, so a handler that stops at the first match
  // would leave row 2 unmarked.
  page.append(course(0, "3500"));
  page.append(course(1));
  page.append(course(2, "3500"));
  answer(kInterestApi, 0, page);
  auto list = open(5, kInterestApi, 3);
  // The items carry no praise count, so both matching rows start from the same value and one
  // number serves for both.
  const int64_t counted = list->sourceData()[0]->praise_count;
  // The rows are checked straight after posting, with no pass() between, so the list has to update
  // its records within the call.
  NotificationUtil::postNotification(kNotificationPraised, plat::NotificationObject::make(std::string("3500")));
  for (size_t row : {0u, 2u}) {
    EXPECT_TRUE(list->sourceData()[row]->is_praised) << row;
    EXPECT_EQ(list->sourceData()[row]->praise_count, counted + 1) << row;
  }
  EXPECT_FALSE(list->sourceData()[1]->is_praised);
  // A type-2 list hears of deletions, not praises.
  answer(kPostsApi, 0, posts(0, 3));
  // Type 2 lists one user's posts, so it needs the uid, which goes out as target_uid.
  auto postsList = open(2, kPostsApi, 3, kOwner);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/" + std::string(kPostsApi)).back(), "target_uid"), kOwner);
  EXPECT_FALSE(postsList->refreshHeader()) << "no pull-down on a user's posts";
  NotificationUtil::postNotification(kNotificationPraised, plat::NotificationObject::make(std::string("8001")));
  EXPECT_FALSE(postsList->sourceData()[1]->is_praised);
  NotificationUtil::postNotification(kNotificationDeleteDynamic, plat::NotificationObject::make(std::string("8001")));
  // The records are gone at once, while the table's row count is read only after pass() below.
  ASSERT_EQ(postsList->sourceData().size(), 2u);
  EXPECT_EQ(postsList->sourceData()[0]->record_id, "8000");
  EXPECT_EQ(postsList->sourceData()[1]->record_id, "8002");
  pass();
  EXPECT_EQ(postsList->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(FeedListsTest, ASwipeRestingOnTheSecondPageSelectsMyAndOnlyMyListAnswersTheStatusBar) {
  answer(kFollowedApi, 0, posts(0, 2));
  answer(kPostsApi, 0, posts(10, 1));
  mine_ = std::make_shared<BQMyDynamicListViewController>();
  pushed(mine_);
  ASSERT_TRUE(runUntil([&] { return mine_->allList()->sourceData().size() == 2 && mine_->myList()->sourceData().size() == 1; }));
  auto& pager = *mine_->scrollView();
  // The pager leaves the status bar tap to the lists, and just one of them takes it at a time: the
  // one whose page is on show.
  EXPECT_FALSE(pager.scrollsToTop());
  EXPECT_TRUE(mine_->allList()->scrollsToTop());
  EXPECT_FALSE(mine_->myList()->scrollsToTop());
  // The second list moves to its page half a second after the screen is
  // made, on the real clock: the lists' answers may come sooner.
  EXPECT_TRUE(runUntil([&] { return !mine_->myList()->isHidden(); })) << "moved to its page after half a second";
  EXPECT_DOUBLE_EQ(mine_->myList()->frame().origin.x, pager.bounds().width());
  const double width = pager.bounds().width();
  // The pager rests at 0.7 of a page rather than exactly on page 1. The index must be rounded from
  // the offset, as cutting off the fraction would give 0.
  pager.setContentOffset(ui::Point{width * 0.7, 0});
  // Called by hand because setting the offset in code is not a drag that slows down.
  mine_->scrollViewDidEndDecelerating(pager);
  EXPECT_EQ(mine_->segmentControl()->selectedSegmentIndex(), 1);
  EXPECT_TRUE(mine_->myList()->scrollsToTop());
  EXPECT_FALSE(mine_->allList()->scrollsToTop());
  // A finger on "all" goes back, its page scrolled into sight.
  const ui::Rect all = mine_->segmentControl()->rectForSegmentAtIndex(0);
  finger_->tap(mine_->segmentControl()->convertPointToView(all.center(), nullptr));
  pass();
  EXPECT_EQ(mine_->segmentControl()->selectedSegmentIndex(), 0);
  EXPECT_DOUBLE_EQ(pager.contentOffset().x, 0);
  EXPECT_TRUE(mine_->allList()->scrollsToTop());
}

// A user's page as the posts list inside it sees it.
class UserPage : public ui::ViewController, public BQDynamicListPageHost {
 public:
  bool isClickSegement() const override { return clicking; }
  void setIsClickSegement(bool on) override { clicking = on; }
  bool canChangeCallView() const override { return canChange; }
  // The button's resting top. Scrolling down is expected to put it 100 lower, at 600, and
  // scrolling up to bring it back to 500.
  double callTeacherBtnY() const override { return 500; }
  ui::View* callTeacherBtn() override { return button.get(); }
  // Starts out true so that the test can see the list clear it on appearing.
  bool clicking = true;
  bool canChange = true;
  std::shared_ptr<ui::View> button = std::make_shared<ui::View>(ui::Rect{{0, 0}, {100, 40}});
};

TEST_F(FeedListsTest, AUsersPostsListMovesItsPagesCallButtonAsItScrolls) {
  auto page = std::make_shared<UserPage>();
  answer(kPostsApi, 0, posts(0, 6));
  list_ = std::make_shared<BQDynamicListViewController>();
  list_->setType(2);
  list_->setUid(kOwner);
  list_->setIsTeacher(true);
  // The page is set before the push, because the list clears the page's switch flag when it
  // appears.
  list_->setBaseVC(page);
  pushed(list_);
  ASSERT_TRUE(runUntil([&] { return list_->sourceData().size() == 6; }));
  EXPECT_FALSE(page->clicking) << "the page's switch is over once the list appeared";
  auto& table = *list_->tableView();
  EXPECT_DOUBLE_EQ(*list_->tableViewHeightForFooterInSection(table, 0), 45) << "a teacher's posts";
  table.setContentOffset({0, 300});  // down
  pass();
  EXPECT_DOUBLE_EQ(page->button->frame().origin.y, 600);
  // Direction decides, not position: the table is still 100 below its top, but moving up from 300
  // is enough to bring the button back to 500.
  table.setContentOffset({0, 100});  // up
  pass();
  EXPECT_DOUBLE_EQ(page->button->frame().origin.y, 500);
  // While the page switches, or will not have it, the button stays.
  page->clicking = true;
  // From 100 to 400 is a move down that would put the button at 600, so staying at 500 shows that
  // the flag held it back.
  table.setContentOffset({0, 400});
  pass();
  EXPECT_DOUBLE_EQ(page->button->frame().origin.y, 500);
  page->clicking = false;
  page->canChange = false;
  table.setContentOffset({0, 450});
  pass();
  EXPECT_DOUBLE_EQ(page->button->frame().origin.y, 500);
  // Pulled far down (above -364): it stays too.
  page->canChange = true;
  // 123 is neither of the two places the list uses, so any move would show. The jump from 450 to
  // -400 is upwards and would otherwise set 500.
  page->button->setFrame({{0, 123}, {100, 40}});
  table.setContentOffset({0, -400});
  pass();
  EXPECT_DOUBLE_EQ(page->button->frame().origin.y, 123);
  EXPECT_FALSE(list_->needTabBar());
}

TEST_F(FeedListsTest, TheCommentButtonOfAListRowOpensThePostWithTheListsTable) {
  answer(kInterestApi, 0, courses(0, 2));
  // Answers for the post's page, ready before the tap that opens it.
  answer("v2/dynamic/info", 0, Json::Value(Json::objectValue));
  answer("v2/dynamic/getComment", 0, Json::Value(Json::arrayValue));
  auto list = open(5, kInterestApi, 2);
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(finger_->tapView(*cell->btnComment()));
  pass();
  auto detail = std::dynamic_pointer_cast<BQDynamicDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  // The same record object and not a copy, so a change the post's page makes to it is seen by the
  // list as well. The table is handed over in the same way.
  EXPECT_EQ(detail->model(), list->sourceData()[0]);
  EXPECT_EQ(detail->f_tabel(), list->tableView());
  EXPECT_EQ(detail->type(), 5);
  EXPECT_FALSE(nav_->isNavigationBarHidden()) << "the post's page shows its bar";
}

}  // namespace feedliststest
