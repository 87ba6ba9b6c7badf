// The home tab end to end: a stored sign-in, the loopback application
// server answering from the local content, and the application's tab bar:
// "10001" fills tab 0 with the user's latest post and the records of both
// lists, its picture shows the cards under the segments and the publish
// button, and taps on "Hot" and on records navigate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/BQTabBarController.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/BQHomeHotTableViewCell.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/profile/MyViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/home/HomeScreenTestSupport.h"

namespace hometabe2etest {

namespace ui = plat::ui;

constexpr const char* kStudent = "100001";
constexpr const char* kStudentToken = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";

class HomeTabEndToEndTest : public hometest::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    apptest::signIn(kStudent, kStudentToken);
  }
  void TearDown() override {
    finger_.reset();
    tabs_.reset();
    HomeScreenTest::TearDown();
  }
  testnet::LocalContent content_;
  std::shared_ptr<BQTabBarController> tabs_;
  std::unique_ptr<ui::TouchInjector> finger_;
};

TEST_F(HomeTabEndToEndTest, ASignInFillsTheHomeTabFromTheLocalContentAndItsTapsNavigate) {
  tabs_ = std::make_shared<BQTabBarController>();
  window_->setRootViewController(tabs_);
  plat::MainLoop::main().runUntilIdle();
  auto tabNav = tabs_->getVc(0);
  auto home = std::dynamic_pointer_cast<BQHomeAndHotViewController>(tabNav->viewControllers().front());
  ASSERT_TRUE(home);
  NotificationUtil::postNotification("10001");
  ASSERT_TRUE(runUntil([&] {
    return home->followList()->sourceData().size() == 3 && home->hotList()->sourceData().size() == 3 &&
           !HomeMgr::sharedInstance().isHomeDataBusy() && !HomeMgr::sharedInstance().isHomeHotBusy();
  }));
  settle();
  EXPECT_EQ(home->followList()->model()->content_owner_uid, kStudent);
  EXPECT_EQ(home->followList()->model()->nickname, "Mia Chen");
  // The newest card is Oliver's, live in his class now; Daniel's post is
  // the oldest of the three.
  EXPECT_EQ(home->followList()->sourceData()[0]->nickname, "Oliver Hayes");
  EXPECT_EQ(home->followList()->sourceData()[0]->live_status, 1);
  EXPECT_EQ(home->followList()->sourceData()[2]->nickname, "Daniel Brooks");
  EXPECT_TRUE(home->onLineBtn()->isHidden()) << "a student has no switch";
  for (const auto& request : answeredRequests()) {
    EXPECT_GE(request.status, 200) << request.path;
    EXPECT_LT(request.status, 300) << request.path;
  }
  window_->layoutIfNeeded();

  // The picture: the cards under the segments, the publish button.
  auto picture = ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*window_, std::string(dir) + "/home-tab.png"));
  }
  auto own = std::dynamic_pointer_cast<BQHomeUserListCell>(
      home->followList()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  auto first = std::dynamic_pointer_cast<BQHomeUserListCell>(
      home->followList()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
  auto daniel = std::dynamic_pointer_cast<BQHomeUserListCell>(
      home->followList()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 1)));
  ASSERT_TRUE(own && first && daniel);
  EXPECT_EQ(own->titleLabel()->text(), "Mia Chen");
  EXPECT_EQ(first->titleLabel()->text(), "Oliver Hayes");
  EXPECT_EQ(daniel->titleLabel()->text(), "Daniel Brooks");
  EXPECT_EQ(home->segmentControl()->titleForSegmentAtIndex(0), "Follow");
  EXPECT_EQ(home->segmentControl()->titleForSegmentAtIndex(1), "Hot");
  ASSERT_TRUE(home->publishMoreBtn()->imageForState(ui::kControlStateNormal));
  EXPECT_EQ(home->publishMoreBtn()->imageForState(ui::kControlStateNormal)->name(), "release_z");
  // The publish button is drawn in its orange over the list.
  const auto& button = home->publishMoreBtn()->frame();
  const double scale = picture->scale();
  const auto pixel = picture->pixelAt(static_cast<int>(button.midX() * scale),
                                      static_cast<int>((button.origin.y + 6) * scale));
  EXPECT_GT(pixel.red, 0.8);
  EXPECT_LT(pixel.blue, 0.4);

  // A tap on a follow record that is not live opens its owner's page.
  finger_ = std::make_unique<ui::TouchInjector>(*window_);
  ASSERT_TRUE(finger_->tapView(*daniel));
  clock_->advanceSeconds(1);
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<MyViewController*>(tabNav->topViewController().get()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<MyViewController*>(tabNav->topViewController().get())->uid(), "200001");
  ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/updateReadTime") == 1; }));
  tabNav->popToRootViewControllerAnimated(false);
  plat::MainLoop::main().runUntilIdle();

  // "Hot": the pager shows the hot list, whose record opens its user page.
  auto& segments = *home->segmentControl();
  const ui::Rect hotSegment = segments.rectForSegmentAtIndex(1);
  const ui::Point centre = ui::TouchInjector::centerInWindow(segments);
  finger_->tap(ui::Point{centre.x + hotSegment.midX() - segments.bounds().midX(), centre.y});
  ASSERT_TRUE(runUntil([&] { return segments.selectedSegmentIndex() == 1; }));
  clock_->advanceSeconds(1);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_DOUBLE_EQ(home->scrollView()->contentOffset().x, home->scrollView()->bounds().width());
  EXPECT_TRUE(home->hotList()->scrollsToTop());
  window_->layoutIfNeeded();
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(ui::writeSnapshot(*window_, std::string(dir) + "/home-tab-hot.png"));
  }
  auto hotCell = std::dynamic_pointer_cast<BQHomeHotTableViewCell>(
      home->hotList()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
  ASSERT_TRUE(hotCell);
  ASSERT_TRUE(finger_->tapView(*hotCell));
  clock_->advanceSeconds(1);
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<MyViewController*>(tabNav->topViewController().get()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<MyViewController*>(tabNav->topViewController().get())->uid(), hotCell->model()->uid);
}

// A page size of 0 (what a list that holds no record asks when it reloads
// itself) gets the first page, as 20 does.
TEST_F(HomeTabEndToEndTest, TheLocalContentAnswersAPageSizeOfZeroWithTheFirstPage) {
  showHome();
  auto& mgr = HomeMgr::sharedInstance();
  HomeMgr::DynamicList follows{nullptr};
  HomeMgr::HotList hots{nullptr};
  mgr.getHomeDataWithPagesize(0, std::string("-1"), std::string("0"), [&](const HomeMgr::DynamicList& l) { follows = l; },
                              nullptr);
  mgr.getHomeHotWithPagesize(0, std::string("0"), [&](const HomeMgr::HotList& l) { hots = l; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return follows.size() == 3 && hots.size() == 3; }));
  mgr.getHomeHotWithPagesize(20, std::string("0"), [&](const HomeMgr::HotList& l) { hots = l; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return hots.size() == 3 && !mgr.isHomeHotBusy(); }));
}

// The home tab stood empty for more than 120 s (the sign-in came late): on
// appearing, the follow list reloads itself with the number of records it
// holds, 0, and shows the local content's first page and the user's own
// card with her newest post, "Nothing posted yet" no more.
TEST_F(HomeTabEndToEndTest, AStaleEmptyFollowListReloadsTheFirstPageAndTheOwnCardsNewestPost) {
  showHome();
  ASSERT_TRUE(follow().sourceData().empty());
  clock_->advanceSeconds(121);
  home_->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/show") == 1 && !HomeMgr::sharedInstance().isHomeDataBusy(); }));
  settle();
  EXPECT_EQ(fieldOf(lastTo("v3/mainpage/show"), "page_size"), "0") << "the stale reload of an empty list";
  ASSERT_EQ(follow().sourceData().size(), 3u);
  EXPECT_EQ(follow().sourceData()[0]->nickname, "Oliver Hayes");
  ASSERT_TRUE(follow().model());
  EXPECT_EQ(follow().model()->content_owner_uid, kStudent);
  EXPECT_EQ(follow().model()->msg, "Ordered my coffee in English today!");
  window_->layoutIfNeeded();
  auto own = std::dynamic_pointer_cast<BQHomeUserListCell>(follow().cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->aboutLabel()->text(), "Ordered my coffee in English today!");
}

}  // namespace hometabe2etest
