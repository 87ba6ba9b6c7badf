// The main tab bar: four tabs with their titles and images, drawn buttons
// mirroring their items, the icon badge, the discovery red point, tab
// changes asked for by notification with the zoom, and the system buttons
// kept out of the bar.
#include <gtest/gtest.h>

#include "app/account/UserUtil.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BQTabbarButton.h"
#include "app/core/LangUtil.h"
#include "app/home/home/BQHomeAndHotViewController.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/profile/MyViewController.h"
#include "app/ui/BadgeValue.h"
#include "platform/LocalAnalytics.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ScreenTestSupport.h"

namespace {

// Shows a real BQTabBarController in the fixture's window. The test and the window both hold the
// controller, so both have to let go of it before it can be destroyed.
class TabBarTest : public apptest::ScreenTest {
 protected:
  void TearDown() override {
    // The test's own reference goes first; the base class then releases the window, which holds
    // the controller as its root, and only after that resets the application.
    tabs_.reset();
    ScreenTest::TearDown();
  }
  // Makes the controller, puts it into the window and lets one second pass, so that the work the
  // tabs begin at start-up has run. Stored values that the bar reads while it is built must be set
  // before this call.
  void show() {
    tabs_ = std::make_shared<BQTabBarController>();
    window_->setRootViewController(tabs_);
    settle();
  }
  // Gives the bottom screen of a tab's navigation stack, even when another one has been pushed
  // over it. The reference is good only as long as the tab bar controller keeps that screen.
  plat::ui::ViewController& root(size_t index) { return *tabs_->getVc(index)->viewControllers().front(); }
  bool systemButtonsInBar() {
    // Only direct children of the bar count. The drawn bar from mytabber() is a direct child too,
    // but it is not a control, so its buttons are not taken for system ones.
    for (const auto& v : tabs_->tabBar()->subviews()) {
      if (dynamic_cast<plat::ui::Control*>(v.get())) return true;
    }
    return false;
  }

  std::shared_ptr<BQTabBarController> tabs_;
};

TEST_F(TabBarTest, FourTabsWithTheirScreensTitlesAndImages) {
  show();
  ASSERT_EQ(tabs_->viewControllers().size(), 4u);
  EXPECT_TRUE(dynamic_cast<BQHomeAndHotViewController*>(&root(0)));
  EXPECT_TRUE(dynamic_cast<FindteacherViewController*>(&root(1)));
  EXPECT_TRUE(dynamic_cast<BQRecentMsgViewController*>(&root(2)));
  auto* me = dynamic_cast<MyViewController*>(&root(3));
  ASSERT_TRUE(me);
  // The own page is one object, reached through user() and as the root of the last tab.
  EXPECT_EQ(me, tabs_->user().get());
  EXPECT_TRUE(me->hasProfile() && me->isSelf() && me->isLoginUser() && me->isLoginUserCenter());

  struct Tab {
    const char* title;
    const char* image;
    const char* selected;
  };
  // The titles of the first and last row are never compared: the loop replaces them with the texts
  // these two screens set when they load.
  const Tab table[] = {{"", "live_v2", "live2_v2"},
                       {"发现", "one_v2", "one2_v2"},
                       {"消息", "news_v2", "news2_v2"},
                       {"我", "center_v2", "center2_v2"}};
  ASSERT_EQ(tabs_->tabButtons().size(), 4u);
  // The four buttons share the width equally. On a screen 320 wide a quarter is 80, so button 2
  // starts at x = 160 and each badge sits at x = 80 / 2 + 4 = 44 within its button.
  const double quarter = plat::ui::Screen::mainScreen().bounds().size.width / 4;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    plat::ui::ViewController& screen = root(i);
    // The home screen and the own page title themselves as they load.
    std::string title = table[i].title;
    if (i == 0) title = LangUtil::langForKey("ChatStudy", "selmar");
    if (i == 3) title = LangUtil::isChinese() ? LangUtil::langForKey("profile", "quilm") : "My Profile";
    EXPECT_EQ(screen.title(), title);
    EXPECT_TRUE(screen.isViewLoaded()) << "every tab starts its work at start-up";
    auto item = screen.tabBarItem();
    ASSERT_TRUE(item->image());
    EXPECT_EQ(item->image()->name(), table[i].image);
    EXPECT_EQ(item->selectedImage()->name(), table[i].selected);
    // Drawn for the screen's scale, so the bar's marks are sharp.
    EXPECT_GE(item->image()->scale(), plat::ui::Screen::mainScreen().scale());
    EXPECT_GE(item->selectedImage()->scale(), plat::ui::Screen::mainScreen().scale());
    BQTabbarButton& button = *tabs_->tabButtons()[i];
    EXPECT_EQ(button.tag(), static_cast<int64_t>(i));
    // Button and item are tied by position: the button at index i has tag i and mirrors the item
    // of the screen in tab i.
    EXPECT_EQ(button.item(), item);
    EXPECT_EQ(button.imageForState(plat::ui::kControlStateNormal), item->image());
    EXPECT_EQ(button.imageForState(plat::ui::kControlStateSelected), item->selectedImage());
    EXPECT_EQ(button.frame(), (plat::ui::Rect{{quarter * i, 0}, {quarter, 49}}));
    EXPECT_TRUE(button.badgeValue()->isHidden());
    EXPECT_EQ(button.badgeValue()->frame().origin.y, 2);
    // This value does not depend on i, since the badge is placed in the button's own coordinates,
    // just right of its centre.
    EXPECT_EQ(button.badgeValue()->frame().origin.x, quarter / 2 + 4);
  }
  EXPECT_EQ(tabs_->selectedIndex(), 0u);
  EXPECT_TRUE(tabs_->tabButtons()[0]->isSelected());
  EXPECT_EQ(tabs_->tabButtons()[0]->currentImage()->name(), "live2_v2");
  EXPECT_EQ(BQTabBarController::sharedTabBar(), tabs_);
  EXPECT_EQ(tabs_->mytabber()->superview(), tabs_->tabBar().get());
  EXPECT_FALSE(systemButtonsInBar());
  // The first page view on record is the tab bar's own, ahead of those of the screens inside it.
  EXPECT_EQ(analytics_->recorder().callsOf("beginLogPageView").front().args["page"], "BQTabBarController");
}

TEST_F(TabBarTest, TappingAButtonSelectsItsTabAndHighlightingDoesNothing) {
  show();
  plat::ui::TouchInjector finger(*window_);
  // The touch goes through the window, so this also shows that nothing lies over the button and
  // takes the tap.
  ASSERT_TRUE(finger.tapView(*tabs_->tabButtons()[3]));
  EXPECT_EQ(tabs_->selectedIndex(), 3u);
  // mybtn() follows the selection: it is the button of the tab shown now.
  EXPECT_EQ(tabs_->mybtn(), tabs_->tabButtons()[3].get());
  EXPECT_FALSE(tabs_->tabButtons()[0]->isSelected());
  EXPECT_EQ(tabs_->getVc(3)->view()->window(), window_.get());
  // The button drops the request to be highlighted, so a finger resting on it does not change its
  // look.
  tabs_->tabButtons()[1]->setHighlighted(true);
  EXPECT_FALSE(tabs_->tabButtons()[1]->isHighlighted());
}

TEST_F(TabBarTest, BadgesShowOnTheButtonsAndTheIconBadgeIsTheSumOfTheStoredCounts) {
  show();
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  auto& app = plat::ui::Application::sharedApplication();
  struct Case {
    const char* text;
    bool hidden;
    const char* title;
  };
  // A count of 0 hides the badge, and 120 is shown as "99+". The title of a hidden badge is not
  // compared, so the empty text in that row has no effect.
  for (const Case& c : {Case{"3", false, "3"}, Case{"0", true, ""}, Case{"120", false, "99+"}}) {
    SCOPED_TRACE(c.text);
    // The stored count is written before the item's badge, because the icon badge is taken from
    // the stored counts and not from the badge texts. In the other order it could be computed from
    // the old count.
    defaults.setInteger(plat::text::integerValue(c.text), kMessageBadgeNumberKey);
    root(2).tabBarItem()->setBadgeValue(std::string(c.text));
    BadgeValue& badge = *tabs_->tabButtons()[2]->badgeValue();
    EXPECT_EQ(badge.isHidden(), c.hidden);
    if (!c.hidden) {
      EXPECT_EQ(badge.currentTitle(), c.title);
    }
  }
  defaults.setInteger(3, kMessageBadgeNumberKey);
  defaults.setInteger(2, kUserCenterBadgeNumberKey);
  root(2).tabBarItem()->setBadgeValue(std::string("3"));
  root(3).tabBarItem()->setBadgeValue(std::string("2"));
  // 3 messages and 2 from the user centre, both from the defaults.
  EXPECT_EQ(app.applicationIconBadgeNumber(), 5);
  // Setting the same badge twice more tells a fresh sum from a running one: adding each time would
  // give 5 + 3 + 3 = 11 instead of 5.
  root(2).tabBarItem()->setBadgeValue(std::string("3"));
  root(2).tabBarItem()->setBadgeValue(std::string("3"));
  EXPECT_EQ(app.applicationIconBadgeNumber(), 5) << "the same badge again does not grow the icon badge";
}

TEST_F(TabBarTest, TheDiscoveryRedPointFollowsItsStoredFlag) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  // Stored before show(), so the bar finds the flag while it is built and shows the point from the
  // start.
  defaults.setBool(true, kFindTabRedPointKey);
  show();
  auto point = tabs_->pointimageview();
  ASSERT_TRUE(point);
  const double width = plat::ui::Screen::mainScreen().bounds().size.width;
  // The point is placed from the left edge of the second tab: on a screen 320 wide, x = 80 + 50 =
  // 130.
  EXPECT_EQ(point->frame(), (plat::ui::Rect{{width / 4 + 50, 6}, {9, 9}}));
  EXPECT_EQ(point->superview(), tabs_->tabBar().get());
  EXPECT_FALSE(point->isHidden());

  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*tabs_->tabButtons()[1]));
  // Opening the tab clears the stored flag only; the view catches up when setPoint() reads the
  // flag again.
  EXPECT_FALSE(defaults.boolForKey(kFindTabRedPointKey));
  EXPECT_FALSE(point->isHidden()) << "the point changes on the next setPoint";
  tabs_->setPoint();
  EXPECT_TRUE(point->isHidden());
  EXPECT_EQ(tabs_->pointimageview(), point) << "made once";
}

TEST_F(TabBarTest, ATabChangeAskedForByNotificationZoomsAndAnUnknownIndexDoesNothing) {
  show();
  auto& centre = plat::NotificationCenter::defaultCenter();
  // Index 7 is beyond the four tabs, and the next notification carries no index at all. Both must
  // leave the first tab selected.
  centre.postNotificationName(kNotificationTabBarDidClick, plat::NotificationObject::make<int>(7));
  centre.postNotificationName(kNotificationTabBarDidClick);
  EXPECT_EQ(tabs_->selectedIndex(), 0u);
  // Counted after the two ignored notifications, so the one extra view found later belongs to the
  // valid change.
  const size_t before = tabs_->view()->subviews().size();

  centre.postNotificationName(kNotificationTabBarDidClick, plat::NotificationObject::make<int>(1));
  EXPECT_EQ(tabs_->selectedIndex(), 1u);
  // The cover is the last subview and therefore lies on top of the tab that has already changed
  // beneath it.
  auto cover = std::dynamic_pointer_cast<plat::ui::ImageView>(tabs_->view()->subviews().back());
  ASSERT_TRUE(cover);
  EXPECT_EQ(tabs_->view()->subviews().size(), before + 1);
  EXPECT_EQ(cover->frame(), tabs_->view()->bounds());
  ASSERT_EQ(cover->subviews().size(), 1u);
  // No time has passed since the notification, yet the inner view already has its final frame: an
  // animated change sets the end value at once and only its display takes time.
  EXPECT_EQ(cover->subviews()[0]->frame(), tabs_->view()->bounds()) << "grown to the view's bounds";
  // The two waits bracket the end of the zoom: 0.01 s before kZoomSeconds the cover is still
  // there, 0.01 s after it the cover is gone.
  settle(BQTabBarController::kZoomSeconds - 0.01);
  EXPECT_EQ(cover->superview(), tabs_->view().get());
  settle(0.02);
  EXPECT_EQ(cover->superview(), nullptr);
  EXPECT_EQ(tabs_->view()->subviews().size(), before);
}

TEST_F(TabBarTest, NoSystemTabButtonAfterReturningFromAPushedScreen) {
  show();
  auto nav = tabs_->getVc(0);
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  settle();
  // The system makes its buttons again when the items change.
  tabs_->tabBar()->setItems(tabs_->tabBar()->items());
  // Makes sure there is something to remove. Without system buttons at this point the check after
  // the return would pass without proving anything.
  ASSERT_TRUE(systemButtonsInBar());
  nav->popViewControllerAnimated(false);
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationPopToViewController);
  EXPECT_FALSE(systemButtonsInBar());
  // Only the system's buttons may go; the drawn bar has to stay in place through the clearing.
  EXPECT_EQ(tabs_->mytabber()->superview(), tabs_->tabBar().get());
}

}  // namespace
