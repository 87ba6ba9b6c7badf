// The screen and view bases: texts laid out on first appearance and after a
// language change, the navigation background and bars, the hide-bottom-bar
// rule, bar buttons during transitions, page views, overlays and alerts.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/core/AppNotifications.h"
#include "app/core/BaseTableViewController.h"
#include "app/core/BaseView.h"
#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BaseTableView.h"
#include "platform/ConsoleLog.h"
#include "platform/LocalAnalytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ScreenTestSupport.h"

namespace {

// A screen whose answers to the base's hooks are plain fields, so a test sets them before it shows
// the screen. The count goes up by one for each call of the layout hook, which tells "laid out
// once" from "laid out again". The defaults describe a pushed detail screen: status bar,
// statistics, no tab bar.
class CountingScreen : public BaseViewController {
 public:
  void updateViewForLanguage() override { ++laidOut; }
  bool needStatusBar() override { return statusBar; }
  bool needTabBar() override { return tabBar; }
  bool needStatisticsPV() override { return statistics; }
  int laidOut = 0;
  bool statusBar = true;
  bool tabBar = false;
  bool statistics = true;
};

// The view counterpart: it only counts the layout calls, so a test can see that placing the view,
// and not constructing it, triggers the first one.
class CountingView : public BaseView {
 public:
  void updateViewForLanguage() override { ++laidOut; }
  int laidOut = 0;
};

class ScreenBaseTest : public apptest::ScreenTest {
 protected:
  // Replaces whatever root the window had, then settles, so the appearance callbacks have run
  // before the caller checks anything. Tests that loop over cases call it once per case with a
  // fresh root.
  std::shared_ptr<plat::ui::NavigationController> showInNavigation(const std::shared_ptr<BaseViewController>& root) {
    auto nav = plat::ui::NavigationController::withRootViewController(root);
    window_->setRootViewController(nav);
    settle();
    return nav;
  }
  // `root` at the root of a navigation stack, the only tab of the
  // window's tab bar.
  std::shared_ptr<plat::ui::TabBarController> showInTabs(const std::shared_ptr<BaseViewController>& root) {
    auto tabs = std::make_shared<plat::ui::TabBarController>();
    tabs->setViewControllers({plat::ui::NavigationController::withRootViewController(root)});
    window_->setRootViewController(tabs);
    settle();
    return tabs;
  }
  // Gives the "page" argument of every recorded `op` call, in the recorder's order and with
  // repeats kept. Comparing the result with a list therefore checks how often a page was logged as
  // well as which one.
  std::vector<std::string> pages(const std::string& op) const {
    std::vector<std::string> names;
    for (const auto& call : analytics_->recorder().callsOf(op)) names.push_back(call.args["page"].asString());
    return names;
  }
};

TEST_F(ScreenBaseTest, ALanguageChangeLaysOutEveryScreenOnTheStackOnce) {
  auto a = std::make_shared<CountingScreen>();
  auto b = std::make_shared<CountingScreen>();
  auto c = std::make_shared<CountingScreen>();
  auto nav = showInNavigation(a);
  a->pushViewController(b, false);
  settle();
  b->pushViewController(c, false);
  settle();
  EXPECT_EQ(a->laidOut, 1) << "first appearance";
  EXPECT_EQ(b->laidOut, 1);
  EXPECT_EQ(c->laidOut, 1);
  // The local `c` still owns the popped screen. Without that reference it could be gone by the
  // language change, and the last check would have nothing to look at.
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(b->laidOut, 1) << "appearing again is not a first appearance";

  // No settle follows: the counts are read straight away, so the layout has to happen inside this
  // call. Each screen goes from 1 to 2, whether it is covered, on top or popped.
  LangUtil::setUserlanguage("zh-Hans");
  EXPECT_EQ(a->laidOut, 2);
  EXPECT_EQ(b->laidOut, 2);
  EXPECT_EQ(c->laidOut, 2) << "a popped screen that still exists hears it too";
}

TEST_F(ScreenBaseTest, AViewLaysOutItsTextsWhenPlacedAndOnLanguageChanges) {
  auto view = std::make_shared<CountingView>();
  EXPECT_EQ(view->laidOut, 0);
  window_->addSubview(view);
  EXPECT_EQ(view->laidOut, 1);
  // Posts the notification by itself, with no change of language, so the view must react to the
  // post and not to a changed setting.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationLanguageUpdate);
  EXPECT_EQ(view->laidOut, 2);
}

TEST_F(ScreenBaseTest, NavigationBackgroundFollowsTheStatusBarHook) {
  struct Case {
    bool statusBar;
    double height;
    bool statusHidden;
  };
  // The two heights differ by the 20 points of the status bar: 20 + 44 = 64 with it, 44 without.
  for (const Case& c : {Case{true, 64, false}, Case{false, 44, true}}) {
    // The application object is shared, so the flag outlives a case and a test. Starting from
    // "shown" means that a hidden bar at the end was hidden by this screen.
    plat::ui::Application::sharedApplication().setStatusBarHidden(false);
    auto screen = std::make_shared<CountingScreen>();
    screen->statusBar = c.statusBar;
    showInNavigation(screen);
    ASSERT_TRUE(screen->getNavBackgroudView());
    EXPECT_EQ(screen->getNavBackgroudView()->frame().size.height, c.height) << c.statusBar;
    EXPECT_EQ(screen->getNavBackgroudView()->frame().size.width, plat::ui::Screen::mainScreen().bounds().size.width);
    EXPECT_EQ(plat::ui::Application::sharedApplication().isStatusBarHidden(), c.statusHidden);
  }
}

// A screen without the status bar that gives it back as it leaves (a live
// class): the bar shows again on the screen under it when it showed there
// before, and stays hidden when it was hidden; one that does not give it
// back leaves it hidden.
TEST_F(ScreenBaseTest, AScreenWithoutTheStatusBarGivesItBackAsItFoundIt) {
  class Room : public CountingScreen {
   public:
    // The base's own handling runs first and the status bar is given back after it. With
    // `givesBack` off this is just the base's behaviour, which the third case relies on.
    void viewWillDisappear(bool animated) override {
      CountingScreen::viewWillDisappear(animated);
      if (givesBack) giveStatusBarBack();
    }
    bool givesBack = true;
  };
  struct Case {
    const char* what;
    bool hiddenBefore;
    bool givesBack;
    bool hiddenAfter;
  };
  // In the third case the list below answers true to `needStatusBar`, yet the bar is expected to
  // stay hidden. Appearing again does not show the bar by itself; only giving it back does.
  const Case cases[] = {
      {"shown before, given back", false, true, false},
      {"hidden before, given back", true, true, true},
      {"shown before, kept", false, false, true},
  };
  for (const Case& c : cases) {
    auto list = std::make_shared<CountingScreen>();
    auto nav = showInNavigation(list);
    // Set after the list has settled, so this is the state the room finds when it is pushed,
    // whatever the list's own appearance or the case before left behind.
    plat::ui::Application::sharedApplication().setStatusBarHidden(c.hiddenBefore);
    auto room = std::make_shared<Room>();
    room->statusBar = false;
    room->givesBack = c.givesBack;
    list->pushViewController(room, false);
    settle();
    EXPECT_TRUE(plat::ui::Application::sharedApplication().isStatusBarHidden()) << c.what;
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(plat::ui::Application::sharedApplication().isStatusBarHidden(), c.hiddenAfter) << c.what;
    // In again and out again: the same.
    list->pushViewController(room, false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    // Nothing sets the flag between the two rounds, so the second starts from what the first left:
    // shown, hidden and hidden for the three cases. The same `room` object goes in twice, so a
    // state remembered on the first visit must not spoil the second.
    EXPECT_EQ(plat::ui::Application::sharedApplication().isStatusBarHidden(), c.hiddenAfter) << c.what;
  }
}

// Content that reaches up under the bar (a table at the top of the view):
// the painted bar comes in front of it when the screen appears, so the bar's
// white title and items stand on the painted ground, not on the content.
TEST_F(ScreenBaseTest, ThePaintedBarComesInFrontOfContentUnderTheBar) {
  class ContentUnderTheBar : public CountingScreen {
   public:
    void viewDidLoad() override {
      CountingScreen::viewDidLoad();
      // Fills the whole view and is added after the base's `viewDidLoad`, so it would cover a bar
      // placed there. Only a reordering at appearance puts the bar back in front.
      content = plat::ui::make<plat::ui::View>(view()->bounds());
      content->setBackgroundColor(plat::ui::Color::whiteColor());
      view()->addSubview(content);
    }
    std::shared_ptr<plat::ui::View> content;
  };
  auto screen = std::make_shared<ContentUnderTheBar>();
  screen->setTitle("Title");
  auto nav = showInNavigation(screen);
  ASSERT_TRUE(screen->getNavBackgroudView());
  // The last subview is the frontmost one, so this is the check that the bar lies above the
  // content.
  EXPECT_EQ(screen->view()->subviews().back(), screen->getNavBackgroudView());

  // The painted ground ("background2") is a dark slate; the content white.
  auto barPixel = [&] {
    // At scale 1 a pixel is a point, so (4, 40) lies near the left edge and inside the 64-point
    // bar, away from a centred title. If no snapshot comes back the answer is white, which makes
    // the dark check fail instead of reading through null.
    auto shot = plat::ui::snapshotImage(*window_, 1);
    return shot ? shot->pixelAt(4, 40) : plat::ui::Color::whiteColor();
  };
  auto dark = [](const plat::ui::Color& c) { return c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
  EXPECT_TRUE(dark(barPixel())) << "the bar's ground is painted, not the content's white";

  // Covered and shown again: still in front.
  screen->pushViewController(std::make_shared<CountingScreen>(), false);
  settle();
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(screen->view()->subviews().back(), screen->getNavBackgroudView());
  EXPECT_TRUE(dark(barPixel()));
}

// What lies under the painted bar does not show through it: the bar looks
// the same over white content as over black (a scrolled list's words stay
// hidden behind the title).
TEST_F(ScreenBaseTest, ThePaintedBarHidesWhatLiesUnderIt) {
  class ContentUnderTheBar : public CountingScreen {
   public:
    void viewDidLoad() override {
      CountingScreen::viewDidLoad();
      content = plat::ui::make<plat::ui::View>(view()->bounds());
      view()->addSubview(content);
    }
    std::shared_ptr<plat::ui::View> content;
  };
  auto screen = std::make_shared<ContentUnderTheBar>();
  showInNavigation(screen);
  ASSERT_TRUE(screen->getNavBackgroudView());
  // Recolours the same content view and takes a new picture, so the two pictures differ in nothing
  // but the colour under the bar.
  const auto barOver = [&](const plat::ui::Color& content) {
    screen->content->setBackgroundColor(content);
    return plat::ui::snapshotImage(*window_, 1);
  };
  const auto overWhite = barOver(plat::ui::Color::whiteColor());
  const auto overBlack = barOver(plat::ui::Color::blackColor());
  ASSERT_TRUE(overWhite && overBlack);
  // Rows from just below the top edge to just above the bottom edge of the 64-point bar, so a bar
  // that is see-through only towards one end is caught too.
  for (const double y : {2.0, 22.0, 40.0, 62.0}) {
    SCOPED_TRACE(y);
    const plat::ui::Color a = overWhite->pixelAt(40, static_cast<int>(y));
    const plat::ui::Color b = overBlack->pixelAt(40, static_cast<int>(y));
    // Allows a rounding difference of one 8-bit level: 1/255 passes, 2/255 fails. A bar of 99%
    // opacity would differ by 0.01 between white and black, about 2.6/255, and fail.
    EXPECT_NEAR(a.red, b.red, 1.5 / 255);
    EXPECT_NEAR(a.green, b.green, 1.5 / 255);
    EXPECT_NEAR(a.blue, b.blue, 1.5 / 255);
  }
}

TEST_F(ScreenBaseTest, ViewTopAndTabBarHeightInsideAndOutsideContainers) {
  // With no navigation or tab container around it, a screen has no bars to allow for, and both
  // values are 0 rather than an error.
  auto alone = std::make_shared<CountingScreen>();
  EXPECT_EQ(alone->viewTop(), 0);
  EXPECT_EQ(alone->tabBarHeight(), 0);

  auto screen = std::make_shared<CountingScreen>();
  auto nav = plat::ui::NavigationController::withRootViewController(screen);
  auto tabs = std::make_shared<plat::ui::TabBarController>();
  tabs->setViewControllers({nav});
  window_->setRootViewController(tabs);
  settle();
  // The 64 below is built on this: 20 for the status bar plus 44 for the navigation bar. Should
  // the bar's height be different, the test stops here and not at a puzzling sum.
  ASSERT_EQ(nav->navigationBar()->frame().size.height, 44);
  EXPECT_EQ(screen->viewTop(), 64);
  EXPECT_EQ(screen->tabBarHeight(), 49);

  // On a stack presented over the tabs: its own bar, no tab bar under it.
  auto presented = std::make_shared<CountingScreen>();
  // The new stack is presented, not added to the tabs, so `presented` has a navigation bar of its
  // own but no tab bar controller above it.
  screen->presentViewController(plat::ui::NavigationController::withRootViewController(presented), false);
  settle();
  EXPECT_EQ(presented->viewTop(), 64);
  EXPECT_EQ(presented->tabBarHeight(), 0);
  screen->dismissViewControllerAnimated(false);
  settle();
}

TEST_F(ScreenBaseTest, PushingHidesTheBottomBarUnlessTheScreenNeedsTheTabBar) {
  for (bool needTabBar : {true, false}) {
    auto root = std::make_shared<CountingScreen>();
    root->tabBar = needTabBar;
    showInTabs(root);
    root->pushViewController(std::make_shared<CountingScreen>(), false);
    settle();
    // Makes sure that the push took place, since a false flag alone would also fit a push that did
    // nothing.
    EXPECT_EQ(root->navigationController()->viewControllers().size(), 2u);
    // The flag is read from the screen that pushes, not from the one being pushed.
    EXPECT_EQ(root->hidesBottomBarWhenPushed(), !needTabBar) << needTabBar;
  }
}

// Whatever pushes above a screen the base pushed, the tab bar stays hidden
// until the stack is back at its root: the root that wants the tab bar
// clears its own flag after the push, and a later push that passes the
// base (a user page's, `goUserIndexWithVc`) sets none.
TEST_F(ScreenBaseTest, NoScreenAboveTheRootShowsTheTabBarWhateverPushedIt) {
  auto root = std::make_shared<CountingScreen>();
  root->tabBar = true;
  auto tabs = showInTabs(root);
  // A plain pointer that owns nothing; `tabs` keeps the stack alive for the whole test.
  plat::ui::NavigationController* nav = root->navigationController();
  ASSERT_FALSE(tabs->tabBar()->isHidden()) << "the root";
  auto a = std::make_shared<CountingScreen>();
  auto b = std::make_shared<CountingScreen>();
  // The steps build on each other and must run in this order. The stack goes root, A; then root,
  // A, B; then root, A again. The second and third call the navigation controller directly, so the
  // base's push code has no part in them.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"the root pushes A through the base", [&] { root->pushViewController(a, false); }},
      {"A pushes B past the base", [&] { nav->pushViewController(b, false); }},
      {"B is popped", [&] { nav->popViewControllerAnimated(false); }},
  };
  for (const auto& [what, step] : steps) {
    step();
    settle();
    EXPECT_TRUE(tabs->tabBar()->isHidden()) << what;
  }
  // The flag is already false while A is on top and the bar is hidden, so the bar's state cannot
  // be worked out from the root's present flag.
  EXPECT_FALSE(root->hidesBottomBarWhenPushed()) << "the root wants its bar back";
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(tabs->tabBar()->isHidden()) << "back at the root";
}

// The chevron of the screen below is drawn at its own size: the bar's back
// button is as high as the picture, so nothing stretches it, and it is a
// sharp picture of the screen's scale.
TEST_F(ScreenBaseTest, TheBackButtonShowsTheChevronUnstretched) {
  auto root = std::make_shared<CountingScreen>();
  auto nav = showInNavigation(root);
  nav->pushViewController(std::make_shared<CountingScreen>(), false);
  settle();
  // Lays out the tree now, so the button's frame is up to date before it is compared with the
  // picture's size.
  window_->layoutTree();
  const auto back = nav->navigationBar()->backButton();
  ASSERT_TRUE(back);
  // A background image fills its button, so it keeps its own proportions only when the frame and
  // the image have the same size.
  const auto chevron = back->backgroundImageForState(plat::ui::kControlStateNormal);
  ASSERT_TRUE(chevron);
  EXPECT_EQ(back->frame().size, chevron->size());
  EXPECT_GE(chevron->scale(), plat::ui::Screen::mainScreen().scale());
}

TEST_F(ScreenBaseTest, BarButtonsAreDisabledBetweenWillDisappearAndDidAppear) {
  auto root = std::make_shared<CountingScreen>();
  auto right = plat::ui::BarButtonItem::itemWithTitle("Go", plat::ui::BarButtonItemStyle::Plain, {});
  auto left = plat::ui::BarButtonItem::itemWithTitle("Back", plat::ui::BarButtonItemStyle::Plain, {});
  root->navigationItem()->setRightBarButtonItem(right);
  root->navigationItem()->setLeftBarButtonItem(left);
  auto nav = showInNavigation(root);
  EXPECT_TRUE(right->isEnabled());
  EXPECT_FALSE(root->isWillDisappear());

  // Animated, and checked before settling: the root has been told that it will disappear, but the
  // transition is not over. An unanimated push would not leave this gap to look into.
  nav->pushViewController(std::make_shared<CountingScreen>(), true);
  EXPECT_FALSE(right->isEnabled()) << "during the push";
  EXPECT_FALSE(left->isEnabled());
  EXPECT_TRUE(root->isWillDisappear());
  settle();
  // The root is on its way back, but its buttons come on again only once it has appeared, so a tap
  // during the animation does nothing.
  nav->popViewControllerAnimated(true);
  EXPECT_FALSE(right->isEnabled()) << "until the pop is over";
  settle();
  EXPECT_TRUE(right->isEnabled());
  EXPECT_TRUE(left->isEnabled());
  EXPECT_FALSE(root->isWillDisappear());
}

TEST_F(ScreenBaseTest, PageViewsBeginOnAppearAndEndOnDisappearOrWhenTheAppEnds) {
  auto root = std::make_shared<CountingScreen>();
  auto silent = std::make_shared<CountingScreen>();
  silent->statistics = false;
  auto nav = showInNavigation(root);
  const std::string name = root->className();
  EXPECT_EQ(pages("beginLogPageView"), std::vector<std::string>{name});
  // Both screens are of the same class and share a class name, so a page view logged by `silent`
  // would show up as a second entry, not as a new name. That is why the sizes matter here.
  nav->pushViewController(silent, false);
  settle();
  EXPECT_EQ(pages("endLogPageView"), std::vector<std::string>{name});
  EXPECT_EQ(pages("beginLogPageView").size(), 1u) << "a screen without statistics reports nothing";
  // Exactly one more end is expected, at once and without settling, although only one begin was
  // logged. Begins and ends need not pair up when the app ends.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationAppWillKill);
  EXPECT_EQ(pages("endLogPageView"), (std::vector<std::string>{name, name}));
}

TEST_F(ScreenBaseTest, AScreenThatGoesAwayLogsItsClassName) {
  // Must exist before the screen is released, because it is the release that writes the line.
  plat::ConsoleLog::Capture capture;
  auto screen = std::make_shared<CountingScreen>();
  screen->view();
  // Read while the object still exists. The screen was never put in a window, so the reset below
  // drops its last reference and destroys it.
  const std::string name = screen->className();
  screen.reset();
  settle();
  EXPECT_TRUE(capture.contains("BaseViewConroller Dealloc ...... " + name + " "));
}

TEST_F(ScreenBaseTest, TextHudUsesTheSecondWindowAndHidesAfterItsDelay) {
  auto screen = std::make_shared<CountingScreen>();
  showInNavigation(screen);
  // An empty text shows no overlay at all, not an empty box.
  screen->showTextHud("");
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());

  screen->showTextHud("saved");
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  auto hud = plat::ui::ProgressHUD::visibleHUDs()[0];
  EXPECT_EQ(hud->superview(), window_.get());
  EXPECT_EQ(hud->mode(), plat::ui::ProgressHUDMode::Text);
  EXPECT_EQ(hud->labelText(), "saved");
  EXPECT_EQ(hud->margin(), 10);
  EXPECT_FALSE(hud->isUserInteractionEnabled());
  // The default delay is bracketed: still visible after 1.9 s, gone after 2.1 s in all. The local
  // `hud` keeps the object alive so that it can still be asked once it is hidden.
  settle(1.9);
  EXPECT_TRUE(hud->isVisible());
  settle(0.2);
  EXPECT_FALSE(hud->isVisible());

  // With a second visible window the text goes there; with a single one, as above, it goes to that
  // one. The local must live until the check, as it holds the window.
  auto second = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  second->setHidden(false);
  screen->showTextHud("two", 1);
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs()[0]->superview(), second.get());
}

TEST_F(ScreenBaseTest, LoadingTipsAndAlerts) {
  auto screen = std::make_shared<CountingScreen>();
  showInNavigation(screen);
  screen->hideLoading();  // nothing shown: nothing happens
  // Two calls stack two overlays instead of reusing one. A single `hideLoading` takes away the
  // later, and `first` stays up for the rest of the test.
  screen->showLoading();
  screen->showLoading();
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 2u);
  auto first = plat::ui::ProgressHUD::visibleHUDs()[0];
  screen->hideLoading();
  settle();
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs(), std::vector<std::shared_ptr<plat::ui::ProgressHUD>>{first})
      << "only the latest overlay is held";

  screen->showTips("wait");
  // Looked up as the view's newest subview, because the list of visible overlays still holds
  // `first`. The pointer owns nothing; the view keeps the overlay.
  auto* tips = dynamic_cast<plat::ui::ProgressHUD*>(screen->view()->subviews().back().get());
  ASSERT_TRUE(tips);
  EXPECT_FALSE(tips->isHidden());
  EXPECT_EQ(tips->labelText(), "wait");
  EXPECT_EQ(tips->frame(), (plat::ui::Rect{{0, 0}, {300, 200}}));
  screen->hideTips("done", 5);
  EXPECT_EQ(tips->labelText(), "done");
  // Waits for the fixed 0.3 s, the fade and a small margin. Had the 5 passed to `hideTips` counted
  // as seconds, the overlay would still be up.
  settle(0.3 + plat::ui::kProgressHUDFadeSeconds + 0.01);
  EXPECT_TRUE(tips->isHidden()) << "0.3 s whatever the delay";

  screen->showAlert("boom");
  ASSERT_EQ(plat::ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(plat::ui::AlertView::visibleAlerts()[0]->message(), "boom");
  screen->showBQAlert("custom");
  bool found = false;
  // The custom alert is a subview of the window and not in the list of system alerts, so it is
  // found by its type among all the subviews.
  for (const auto& v : window_->subviews()) found = found || dynamic_cast<BQCustomAlertView*>(v.get());
  EXPECT_TRUE(found);
}

TEST_F(ScreenBaseTest, TableScreenHasAFullHeightTableBelowTheBar) {
  auto screen = std::make_shared<BaseTableViewController>();
  showInNavigation(screen);
  ASSERT_TRUE(screen->tableview());
  const plat::ui::Size size = plat::ui::Screen::mainScreen().bounds().size;
  // The table starts under the 64 points of bars and gives up the same 64 in height, so its lower
  // edge meets the screen's: on a screen 568 high it is 504 high.
  EXPECT_EQ(screen->tableview()->frame(), (plat::ui::Rect{{0, 64}, {size.width, size.height - 64}}));
  EXPECT_EQ(screen->tableview()->numberOfRowsInSection(0), 0);
  // Asked directly, since a table with no rows would not request a cell. The base still has to
  // answer with a usable one.
  auto cell = screen->tableViewCellForRowAtIndexPath(*screen->tableview(), plat::ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "searchTableViewCell");
  EXPECT_EQ(cell->backgroundColor(), plat::ui::Color::whiteColor());
}

}  // namespace
