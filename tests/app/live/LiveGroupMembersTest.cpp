// The online member list against the local server's live-room and account
// services: the local pages of 15 by "create_time", the pages the screen
// takes in (the teacher's entry, an empty page, the same student twice, a
// failed profile request and the pull-down that brings it back, a page
// answered from the user cache), the rows and their cards, the teacher
// header, and a picture of the list with a card over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/TimeUtil.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveModel.h"
#include "app/live/UserAlertView.h"
#include "app/ui/BQHeadView.h"
#include "platform/Json.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"

namespace livegroupmemberstest {

namespace ui = plat::ui;
constexpr const char* kListApi = "v2/multilive/course/onlineStudentList";
constexpr const char* kProfilesApi = "account/info/getBasicList";

Json::Value entries(const std::vector<std::pair<std::string, int64_t>>& list) {
  Json::Value page(Json::arrayValue);
  for (const auto& [uid, time] : list) {
    Json::Value e(Json::objectValue);
    e["uid"] = uid;
    e["create_time"] = Json::Int64(time);
    page.append(e);
  }
  return page;
}

class LiveGroupMembersTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    course_ = std::make_shared<LiveModel>();
    course_->course_id = livetest::kCourse;
    course_->teacher_uid = plat::text::longLongValue(moneytest::kTeacherUid);
  }
  void TearDown() override {
    if (auto card = UserAlertView::current()) card->cancle();
    pass(1);
    nav_.reset();
    screen_.reset();
    LiveTest::TearDown();
  }
  // Opens the screen; its first page is asked for at once.
  void open(int64_t count = 3) {
    const size_t before = countOf(kListApi);
    screen_ = LiveGroupMembersViewController::initWithLiveModel(course_, count);
    nav_ = ui::NavigationController::withRootViewController(screen_);
    window_->setRootViewController(nav_);
    ASSERT_NE(screen_->view(), nullptr);
    ASSERT_TRUE(runUntil([&] { return countOf(kListApi) > before; }));
    settle();
  }
  void profile(const std::string& uid, const std::string& name) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = uid;
    dic["nickname"] = name;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // The local server's viewers of the course, joined a second apart.
  void joined(int n, int64_t firstTime = 1000) {
    for (int i = 0; i < n; ++i) {
      const std::string uid = std::to_string(100100 + i);
      seed(uid, "token-" + uid, R"({"nickname": "Viewer )" + std::to_string(i) + R"("})");
      server_.store().execute("INSERT INTO live_online (course_id, uid, create_time) VALUES (?, ?, ?)",
                              {livetest::kCourse, uid, Json::Int64(firstTime + i * 1000)});
    }
  }
  void loadAndWait() {
    const size_t before = countOf(kListApi);
    screen_->loadMore();
    ASSERT_TRUE(runUntil([&] { return countOf(kListApi) > before; }));
    settle();
  }

  std::shared_ptr<LiveModel> course_;
  std::shared_ptr<LiveGroupMembersViewController> screen_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(LiveGroupMembersTest, TheLocalServerPagesTheViewersFifteenAtATime) {
  joined(17);
  open();
  auto first = lastTo(kListApi);
  EXPECT_EQ(fieldOf(first, "create_time"), "-1");
  EXPECT_EQ(fieldOf(first, "page_size"), "15");
  EXPECT_EQ(fieldOf(first, "course_id"), livetest::kCourse);
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 15; }));
  // Newest first: the cursor is the fifteenth newest join.
  EXPECT_EQ(screen_->datalist().front(), "100116");
  EXPECT_EQ(screen_->lastCreateTime(), "3000");
  loadAndWait();
  EXPECT_EQ(fieldOf(lastTo(kListApi), "create_time"), "3000");
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 17; }));
  EXPECT_EQ(screen_->datalist().back(), "100100");
  // The rows show the profiles the page's fetch put in the cache.
  ASSERT_EQ(screen_->mTableView()->numberOfRowsInSection(0), 17);
  auto cell = std::dynamic_pointer_cast<LiveGroupMemberCell>(
      screen_->tableViewCellForRowAtIndexPath(*screen_->mTableView(), ui::IndexPath{0, 16}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->labName()->text(), "Viewer 0");
  EXPECT_TRUE(cell->imgAvatar()->isHidden()) << "the head view stands in its place";
  EXPECT_EQ(cell->headView()->frame(), cell->imgAvatar()->frame());
  // Past the last page: nothing more, the cursor stays.
  loadAndWait();
  EXPECT_EQ(screen_->datalist().size(), 17u);
  EXPECT_EQ(screen_->lastCreateTime(), "1000");
}

TEST_F(LiveGroupMembersTest, PagesMoveTheCursorAndGiveRowsAsTheyCome) {
  answer(kListApi, 0, Json::Value(Json::arrayValue));
  open();
  EXPECT_EQ(screen_->lastCreateTime(), "-1") << "an empty page";
  EXPECT_TRUE(screen_->datalist().empty());

  // The teacher's entry moves the cursor and gives no row; the students'
  // profiles come in one request.
  answer(kListApi, 0, entries({{"100001", 50}, {"100100", 40}, {moneytest::kTeacherUid, 30}}));
  seed("100100", "token-100100", R"({"nickname": "Zoe"})");
  loadAndWait();
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 2; }));
  EXPECT_EQ(screen_->datalist(), (std::vector<std::string>{"100001", "100100"}));
  EXPECT_EQ(screen_->lastCreateTime(), "30");
  EXPECT_EQ(countOf(kProfilesApi), 1u);

  // A page whose profiles are all cached shows at once, without a fetch;
  // the same student again is a second row.
  answer(kListApi, 0, entries({{"100100", 20}}));
  loadAndWait();
  EXPECT_EQ(screen_->datalist(), (std::vector<std::string>{"100001", "100100", "100100"}));
  EXPECT_EQ(countOf(kProfilesApi), 1u);
  EXPECT_EQ(fieldOf(lastTo(kListApi), "create_time"), "30");

  // A refused page changes nothing.
  answer(kListApi, 1, Json::Value());
  loadAndWait();
  EXPECT_EQ(screen_->datalist().size(), 3u);
  EXPECT_EQ(screen_->lastCreateTime(), "20");
}

TEST_F(LiveGroupMembersTest, AFailedProfileRequestSkipsThePageUntilAPullDown) {
  answer(kListApi, 0, Json::Value(Json::arrayValue));
  open();
  seed("100200", "token-100200", R"({"nickname": "Ivy"})");
  answer(kListApi, 0, entries({{"100200", 70}}));
  const std::string profiles = std::string("/liveapi/") + kProfilesApi;
  const auto served = server_.route(profiles);
  ASSERT_TRUE(served);
  server_.setAnswer(profiles, testnet::Answer::closed());
  loadAndWait();
  ASSERT_TRUE(runUntil([&] { return countOf(kProfilesApi) >= 1; })) << countOf(kProfilesApi);
  settle();
  EXPECT_TRUE(screen_->datalist().empty());
  EXPECT_EQ(screen_->lastCreateTime(), "70") << "the cursor moved past the page";

  // The pull-down starts over from the first page and fetches again.
  server_.setRoute(profiles, *served);
  const size_t before = countOf(kListApi);
  screen_->header()->beginRefreshing();
  ASSERT_TRUE(runUntil([&] { return countOf(kListApi) > before; }));
  EXPECT_EQ(fieldOf(lastTo(kListApi), "create_time"), "-1");
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 1; }));
  EXPECT_EQ(screen_->datalist().front(), "100200");
}

TEST_F(LiveGroupMembersTest, RowsAndTheRingOpenTheCardButNotOnesOwn) {
  profile(moneytest::kTeacherUid, "Dan");
  profile("100300", "Kai");
  answer(kListApi, 0, entries({{moneytest::kUid, 9}, {"100300", 8}}));
  open(7);
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 2; }));
  EXPECT_EQ(screen_->viewersLabel()->text(), "7 watching now");
  EXPECT_EQ(screen_->tableHeadView()->frame().height(), LiveGroupMembersViewController::kHeaderHeight);

  screen_->tableViewDidSelectRowAtIndexPath(*screen_->mTableView(), ui::IndexPath{0, 0});
  pass(1);
  EXPECT_EQ(UserAlertView::current(), nullptr) << "the signed-in student's own row";

  screen_->tableViewDidSelectRowAtIndexPath(*screen_->mTableView(), ui::IndexPath{0, 1});
  auto card = UserAlertView::current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->uid(), "100300");
  EXPECT_FALSE(card->isLiveOwner());
  card->cancle();
  pass(1);

  // The ring opens the teacher's card a moment after the touch.
  screen_->ring()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  EXPECT_EQ(UserAlertView::current(), nullptr);
  pass(LiveGroupMembersViewController::kCardDelaySeconds);
  auto teacher = UserAlertView::current();
  ASSERT_NE(teacher, nullptr);
  EXPECT_EQ(teacher->uid(), moneytest::kTeacherUid);
  EXPECT_TRUE(teacher->isLiveOwner());
}

TEST_F(LiveGroupMembersTest, TheTeacherGetsNoCardFromTheirOwnRing) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  answer(kListApi, 0, Json::Value(Json::arrayValue));
  open();
  screen_->ring()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  pass(1);
  EXPECT_EQ(UserAlertView::current(), nullptr);
}

TEST_F(LiveGroupMembersTest, PictureOfTheListWithACardOverIt) {
  profile(moneytest::kTeacherUid, "Dan");
  joined(3);
  open(3);
  ASSERT_TRUE(runUntil([&] { return screen_->datalist().size() == 3; }));
  pass(1);
  window_->layoutIfNeeded();
  auto list = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(list);
  ui::TouchInjector finger(*window_);
  // The second row, below the header.
  const ui::Rect row = screen_->mTableView()->rectForRowAtIndexPath(ui::IndexPath{0, 1});
  const ui::Rect onScreen = screen_->mTableView()->convertRectToView(row, window_.get());
  finger.tap({onScreen.midX(), onScreen.midY()});
  pass(1);
  auto card = UserAlertView::current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->uid(), screen_->datalist()[1]);
  auto withCard = ui::snapshotImage(*window_, 1);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    const std::vector<uint8_t> png = list->pngData();
    std::ofstream(std::string(dir) + "/live_members.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ui::writeSnapshot(*window_, std::string(dir) + "/live_members_card.png", 1);
  }
  auto rgb = [](const ui::Image& image, double x, double y) {
    const ui::Color c = image.pixelAt(static_cast<int>(x), static_cast<int>(y));
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  // The header is white, with its ring in F4BA52.
  const ui::Rect ring = screen_->ring()->convertRectToView(screen_->ring()->bounds(), window_.get());
  EXPECT_EQ(rgb(*list, 10, ring.midY()), (std::vector<int>{255, 255, 255}));
  int ringPixels = 0;
  for (double x = ring.minX(); x < ring.minX() + 4; ++x) ringPixels += rgb(*list, x, ring.midY()) == std::vector<int>{0xF4, 0xBA, 0x52};
  EXPECT_GT(ringPixels, 0);
  // With the card up the header is dimmed.
  EXPECT_EQ(rgb(*withCard, 10, ring.midY()), (std::vector<int>{153, 153, 153}));
}

}  // namespace livegroupmemberstest
