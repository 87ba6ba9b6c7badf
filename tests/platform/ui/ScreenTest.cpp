// Screens, navigation stacks, tab-bar controllers and presentation.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

using Log = std::vector<std::string>;

// Each callback is logged as name, dot, event, with "(a)" added when the animated flag is true, so
// an animated push of "next" logs "next.willAppear(a)". Several screens write into one log, which
// is what lets a test check how their callbacks interleave. DestructionAndMemoryWarningHooks
// expects this class's name as a string, so a rename must change that test too.
class LoggingScreen : public ViewController {
 public:
  LoggingScreen(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_->push_back(name_ + ".didLoad"); }
  void viewWillAppear(bool a) override { log_->push_back(name_ + ".willAppear" + (a ? "(a)" : "")); }
  void viewDidAppear(bool a) override { log_->push_back(name_ + ".didAppear" + (a ? "(a)" : "")); }
  void viewWillDisappear(bool a) override { log_->push_back(name_ + ".willDisappear" + (a ? "(a)" : "")); }
  void viewDidDisappear(bool a) override { log_->push_back(name_ + ".didDisappear" + (a ? "(a)" : "")); }
  void didReceiveMemoryWarning() override { log_->push_back(name_ + ".memory"); }

 private:
  std::string name_;
  // Not owned. It points at the fixture's log_, which has to outlive every screen that writes to
  // it.
  Log* log_;
};

class ScreenTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    // Lets go of the window, and of the screens it holds, while log_ still exists and before the
    // base fixture is torn down.
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<LoggingScreen> screen(const std::string& name) { return std::make_shared<LoggingScreen>(name, &log_); }
  // Swapping with an empty log both returns the events and clears them, so each check sees just
  // what happened since the previous take(). A test that doesn't care about its setup events calls
  // it and drops the result.
  Log take() {
    Log out;
    out.swap(log_);
    return out;
  }
  // Declared before window_, so it is destroyed after it.
  Log log_;
  std::shared_ptr<Window> window_;
};

TEST_F(ScreenTest, ViewLoadsOnceOnFirstAccess) {
  auto a = screen("a");
  // Has to be asked before view() is called, because view() itself does the loading.
  EXPECT_FALSE(a->isViewLoaded());
  auto v = a->view();
  ASSERT_TRUE(v);
  EXPECT_EQ(a->view(), v);
  // A single entry after two calls to view(): the second call returned the same view without
  // loading again.
  EXPECT_EQ(take(), (Log{"a.didLoad"}));
  EXPECT_EQ(v->nextResponder(), a.get());
}

TEST_F(ScreenTest, PushAndPopRunAppearanceInOrder) {
  auto root = screen("root");
  auto nav = NavigationController::withRootViewController(root);
  window_->setRootViewController(nav);
  // Setting the root is not animated, so both halves of the appearance have been logged by the
  // time the call returns, and neither carries "(a)".
  EXPECT_EQ(take(), (Log{"root.didLoad", "root.willAppear", "root.didAppear"}));

  auto next = screen("next");
  nav->pushViewController(next, true);
  // An animated push splits the callbacks. The new view is loaded and the "will" pair runs inside
  // the call, while the "did" pair waits for the transition to end.
  EXPECT_EQ(take(), (Log{"next.didLoad", "root.willDisappear(a)", "next.willAppear(a)"}));
  // Half way through, nothing may be logged. The second advance brings the total to one and a half
  // transitions, well past the end.
  advance(kScreenTransitionSeconds / 2);
  EXPECT_TRUE(take().empty());
  advance(kScreenTransitionSeconds);
  EXPECT_EQ(take(), (Log{"root.didDisappear(a)", "next.didAppear(a)"}));
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_EQ(next->navigationController(), nav.get());
  // The covered screen stays on the stack, but its view leaves the tree once the transition is
  // over.
  EXPECT_EQ(root->view()->superview(), nullptr);

  EXPECT_EQ(nav->popViewControllerAnimated(true), next);
  EXPECT_EQ(take(), (Log{"next.willDisappear(a)", "root.willAppear(a)"}));
  // The small extra keeps the check from sitting exactly on the moment the transition ends.
  advance(kScreenTransitionSeconds + 0.01);
  EXPECT_EQ(take(), (Log{"next.didDisappear(a)", "root.didAppear(a)"}));
  // A popped screen is cut loose twice: from its parent controller and, through its view, from the
  // view tree.
  EXPECT_EQ(next->parentViewController(), nullptr);
  EXPECT_EQ(next->view()->superview(), nullptr);
  // The root stays.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
}

// The stack is a, b, c, d from the bottom up. No time is advanced in this test, so unanimated
// changes have to be complete when the call returns.
TEST_F(ScreenTest, PopToRootAndToScreen) {
  auto a = screen("a"), b = screen("b"), c = screen("c"), d = screen("d");
  auto nav = NavigationController::withRootViewController(a);
  window_->setRootViewController(nav);
  for (auto& s : {b, c, d}) nav->pushViewController(s, false);
  nav->pushViewController(c, false);  // already on the stack
  // Four and not five: pushing c a second time changed nothing.
  ASSERT_EQ(nav->viewControllers().size(), 4u);
  take();
  auto popped = nav->popToViewController(b, false);
  // The removed screens come back in stack order, lowest first, not in the order they would be
  // popped one by one.
  EXPECT_EQ(popped, (std::vector<ViewController::Ptr>{c, d}));
  // c was removed as well but logs nothing, since it was covered by d. Only the screen that was
  // showing and the one that is uncovered get callbacks.
  EXPECT_EQ(take(), (Log{"d.willDisappear", "b.willAppear", "d.didDisappear", "b.didAppear"}));
  // A target that is not on the stack yields an empty result and removes nothing. The next check
  // confirms it, as b is still there to be popped.
  EXPECT_TRUE(nav->popToViewController(screen("stranger"), false).empty());
  EXPECT_EQ(nav->popToRootViewControllerAnimated(false), (std::vector<ViewController::Ptr>{b}));
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewController::Ptr>{a}));
}

TEST_F(ScreenTest, NavigationBarShowsTopItemAndBackButtonPops) {
  auto a = screen("a"), b = screen("b");
  a->setTitle("Inbox");
  b->setTitle("Detail");
  auto nav = NavigationController::withRootViewController(a);
  window_->setRootViewController(nav);
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "Inbox");
  EXPECT_EQ(bar->backButton(), nullptr);
  int taps = 0;
  // Set before b is pushed, so the bar has to pick the item up from b when b becomes the top
  // screen.
  b->navigationItem()->setRightBarButtonItem(
      BarButtonItem::itemWithTitle("Edit", BarButtonItemStyle::Plain, [&](BarButtonItem&) { ++taps; }));
  nav->pushViewController(b, false);
  // Lays the tree out before the taps, so that the bar's buttons have their places.
  window_->layoutTree();
  EXPECT_EQ(bar->titleLabel()->text(), "Detail");
  ASSERT_TRUE(bar->backButton());
  ASSERT_EQ(bar->rightItemViews().size(), 1u);
  TouchInjector touch(*window_);
  EXPECT_TRUE(touch.tapView(*bar->rightItemViews()[0]));
  EXPECT_EQ(taps, 1);
  // A disabled item's button does nothing.
  b->navigationItem()->rightBarButtonItem()->setEnabled(false);
  // The button already on the bar follows its item: the item was disabled after the view had been
  // made. The cast is unchecked and relies on a right item's view being a Control.
  EXPECT_FALSE(static_cast<Control&>(*bar->rightItemViews()[0]).isEnabled());
  // The tap's result is left open here; what counts is that the handler did not run again.
  touch.tapView(*bar->rightItemViews()[0]);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(touch.tapView(*bar->backButton()));
  // The test waits out a full transition after the back button before it looks at the stack and
  // the title.
  advance(kScreenTransitionSeconds + 0.01);
  EXPECT_EQ(nav->topViewController(), a);
  EXPECT_EQ(bar->titleLabel()->text(), "Inbox");
}

TEST_F(ScreenTest, NavigationBarLookAndHiding) {
  auto a = screen("a"), b = screen("b");
  a->setTitle("Home");
  auto back = BarButtonItem::itemWithTitle("", BarButtonItemStyle::Plain, {});
  auto arrow = std::make_shared<Image>(13, 21);
  back->setBackButtonBackgroundImage(arrow);
  a->navigationItem()->setBackBarButtonItem(back);
  auto nav = NavigationController::withRootViewController(a);
  window_->setRootViewController(nav);
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->frame(), (Rect{{0, kStatusBarHeight}, {window_->bounds().width(), kNavigationBarHeight}}));
  // The title's attributes.
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(19);
  attributes.foregroundColor = Color::whiteColor();
  bar->setTitleTextAttributes(attributes);
  EXPECT_EQ(bar->titleLabel()->font(), Font::systemFontOfSize(19));
  EXPECT_EQ(bar->titleLabel()->textColor(), Color::whiteColor());
  // A background image paints the background view, which reaches up under
  // the status bar; an empty shadow image removes the line.
  auto clear = std::make_shared<Image>(1, 1);
  bar->setBackgroundImage(clear);
  bar->setShadowImage(std::make_shared<Image>(0, 0));
  window_->layoutTree();
  EXPECT_EQ(bar->backgroundView()->image(), clear);
  // The frame is in the bar's own coordinates. The bar starts at kStatusBarHeight, so a top edge
  // of minus that height lands on the window's top edge.
  EXPECT_EQ(bar->backgroundView()->frame().minY(), -kStatusBarHeight);
  EXPECT_EQ(bar->subviews().front(), bar->backgroundView());
  // The screen below gives the back button its back item: here a picture
  // and no title.
  nav->pushViewController(b, false);
  ASSERT_TRUE(bar->backButton());
  EXPECT_EQ(bar->backButton()->titleForState(kControlStateNormal), std::nullopt);
  EXPECT_EQ(bar->backButton()->backgroundImageForState(kControlStateNormal), arrow);
  // Hidden and translucent bars leave the whole view to the screen.
  bar->setTranslucent(false);
  window_->layoutTree();
  // With an opaque bar the screen's view begins below the status bar and the navigation bar
  // together.
  EXPECT_EQ(b->view()->frame().minY(), kStatusBarHeight + kNavigationBarHeight);
  nav->setNavigationBarHidden(true);
  EXPECT_TRUE(bar->isHidden());
  // No layout is asked for after hiding, so the call itself must have moved the view. The bar is
  // still opaque at this point, which shows that being hidden is enough to give the space back.
  EXPECT_EQ(b->view()->frame().minY(), 0);
}

TEST_F(ScreenTest, PresentAndDismissRunCompletionsAfterTransition) {
  auto a = screen("a");
  window_->setRootViewController(a);
  take();
  auto modal = screen("modal");
  bool presented = false, dismissed = false;
  a->presentViewController(modal, true, [&] { presented = true; });
  // The links between presenter and presented screen, and the answer of topScreen, are in place at
  // once, before the transition has run.
  EXPECT_EQ(a->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), a.get());
  EXPECT_EQ(ScreenController::topScreen(a), modal);
  // Stops 0.05 seconds short of the end, then the next advance goes 0.05 past it. This brackets
  // the completion: not before the transition ends, and soon after.
  advance(kScreenTransitionSeconds - 0.05);
  EXPECT_FALSE(presented);
  advance(0.1);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"modal.didLoad", "a.willDisappear(a)", "modal.willAppear(a)", "a.didDisappear(a)",
                         "modal.didAppear(a)"}));
  // The presented view hangs directly from the window, not from the view of the screen that
  // presented it.
  EXPECT_EQ(modal->view()->superview(), window_.get());

  // The dismissal is asked of the presented screen itself, not of its presenter.
  modal->dismissViewControllerAnimated(true, [&] { dismissed = true; });
  advance(kScreenTransitionSeconds - 0.05);
  EXPECT_FALSE(dismissed);
  // The outgoing view has to stay in the window for as long as it is still being animated away.
  EXPECT_EQ(modal->view()->superview(), window_.get());
  advance(0.1);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(modal->view()->superview(), nullptr);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(take(), (Log{"modal.willDisappear(a)", "a.willAppear(a)", "modal.didDisappear(a)", "a.didAppear(a)"}));
}

TEST_F(ScreenTest, AScreenInsideAPresentedStackKnowsItsPresenterAndDismissesTheStack) {
  auto a = screen("a");
  window_->setRootViewController(a);
  auto first = screen("first");
  auto pushed = screen("pushed");
  auto stack = NavigationController::withRootViewController(first);
  EXPECT_EQ(first->presentingViewController(), nullptr) << "not presented yet";
  a->presentViewController(stack, false);
  // Pushed after the presentation, so the checks below cover a screen that joined the stack later
  // as well as the one it started with.
  stack->pushViewController(pushed, false);
  take();
  EXPECT_EQ(stack->presentingViewController(), a.get());
  // Only the stack was presented, yet the screens inside it name the same presenter.
  EXPECT_EQ(first->presentingViewController(), a.get());
  EXPECT_EQ(pushed->presentingViewController(), a.get());
  EXPECT_EQ(a->presentingViewController(), nullptr) << "the window's root";
  bool dismissed = false;
  pushed->dismissViewControllerAnimated(true, [&] { dismissed = true; });
  advance(kScreenTransitionSeconds + 0.05);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(a->presentedViewController(), nullptr) << "the whole stack went";
  EXPECT_EQ(stack->view()->superview(), nullptr);
  // Once the stack is gone the screens that were in it no longer report a presenter.
  EXPECT_EQ(pushed->presentingViewController(), nullptr);
}

TEST_F(ScreenTest, TabSelectionSwapsScreensAndHidesBarForPushedScreens) {
  auto homeRoot = screen("home"), meRoot = screen("me");
  homeRoot->setTitle("Home");
  meRoot->setTitle("Me");
  auto home = NavigationController::withRootViewController(homeRoot);
  auto me = NavigationController::withRootViewController(meRoot);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({home, me});
  window_->setRootViewController(tabs);
  // Only the selected tab's screen is loaded. "me" stays unloaded until it is chosen, which is why
  // "me.didLoad" turns up in the log after the tap.
  EXPECT_EQ(take(), (Log{"home.didLoad", "home.willAppear", "home.didAppear"}));
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(homeRoot->tabBarController(), tabs.get());
  ASSERT_EQ(tabs->tabBar()->buttons().size(), 2u);
  // The stack "me" was given no title of its own; the button's text comes from the title of its
  // root screen.
  EXPECT_EQ(tabs->tabBar()->buttons()[1]->item()->title(), "Me");

  int changes = 0;
  // The handler writes to a local variable while the notification centre is shared, so the token
  // is kept and the observer removed before the test ends.
  auto token = NotificationCenter::defaultCenter().addObserverForName(
      kScreensDidChangeNotification, {}, [&](const Notification&) { ++changes; });
  window_->layoutTree();
  TouchInjector touch(*window_);
  EXPECT_TRUE(touch.tapView(*tabs->tabBar()->buttons()[1]));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // At least one, because the test does not fix how many notifications a single switch sends.
  EXPECT_GE(changes, 1);
  // Unlike a push, a tab switch tells the old screen it will disappear before the new one is
  // loaded. It is not animated, so the whole sequence runs during the tap.
  EXPECT_EQ(take(), (Log{"home.willDisappear", "me.didLoad", "me.willAppear", "home.didDisappear", "me.didAppear"}));
  EXPECT_EQ(ScreenController::topScreen(tabs), meRoot);
  // There are two tabs, so 7 is out of range and the selection stays where it was.
  tabs->setSelectedIndex(7);
  EXPECT_EQ(tabs->selectedIndex(), 1u);

  auto detail = screen("detail");
  detail->setHidesBottomBarWhenPushed(true);
  me->pushViewController(detail, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  me->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ScreenTest, APresentedStacksPushesAndPopsLeaveTheTabBarUnderIt) {
  auto tabs = std::make_shared<TabBarController>();
  auto list = screen("list");
  auto nav = NavigationController::withRootViewController(list);
  tabs->setViewControllers({nav});
  window_->setRootViewController(tabs);
  window_->layoutTree();
  // The list pushes the room with the bar hidden and takes its flag back,
  // as a pusher that keeps the bar for itself does.
  list->setHidesBottomBarWhenPushed(true);
  auto room = screen("room");
  nav->pushViewController(room, false);
  list->setHidesBottomBarWhenPushed(false);
  // The flag was already taken back, so the bar's state must have been settled at the push and not
  // read again from the list.
  ASSERT_TRUE(tabs->tabBar()->isHidden());
  // The room's chat comes on a stack of its own, which pushes and pops.
  auto chat = NavigationController::withRootViewController(screen("chat"));
  room->presentViewController(chat, false);
  advance(1);
  EXPECT_EQ(chat->tabBarController(), tabs.get()) << "the presented stack still answers the tabs under it";
  // The profile screen does not ask for a hidden bar. If a push here were allowed to decide for
  // the tabs underneath, the bar would come back.
  chat->pushViewController(screen("profile"), false);
  EXPECT_TRUE(tabs->tabBar()->isHidden()) << "a push on the presented stack";
  chat->popViewControllerAnimated(false);
  EXPECT_TRUE(tabs->tabBar()->isHidden()) << "a pop on the presented stack";
  // This time the presenter asks for the dismissal, and again the bar must not react.
  room->dismissViewControllerAnimated(false);
  advance(1);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  // The tabs' own stack still decides: back on the list, the bar shows.
  nav->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ScreenTest, BadgeObserversHearEveryValue) {
  TabBarItem item("Messages", nullptr, nullptr);
  std::vector<std::optional<std::string>> seen;
  auto id = item.addBadgeObserver([&](const std::optional<std::string>& v) { seen.push_back(v); });
  item.setBadgeValue("3");
  // Clearing the badge is a value too, and observers receive it as nullopt.
  item.setBadgeValue(std::nullopt);
  item.removeBadgeObserver(id);
  item.setBadgeValue("9");
  // The list starts with "3", so adding an observer does not call it with the current value, and
  // "9" is missing because the observer had been removed by then.
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"3", std::nullopt}));
}

TEST_F(ScreenTest, ApplicationCanReplaceTabButtons) {
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({screen("a"), screen("b")});
  window_->setRootViewController(tabs);
  auto bar = tabs->tabBar();
  for (auto& b : bar->buttons()) b->removeFromSuperview();
  // Stands in for an application's own drawing of the bar, covering all of it.
  auto drawn = std::make_shared<View>(bar->bounds());
  bar->addSubview(drawn);
  window_->layoutTree();
  // The bar keeps its buttons out until its items change.
  EXPECT_EQ(bar->subviews().size(), 1u);
  // Changing the selection is not a change of items, so the bar's own buttons must stay out here
  // as well.
  tabs->setSelectedIndex(1);
  EXPECT_EQ(bar->subviews().size(), 1u);
}

TEST_F(ScreenTest, DestructionAndMemoryWarningHooks) {
  // Lives outside the block because the handler writes to it while the screen is being destroyed.
  std::string gone;
  {
    auto a = screen("a");
    a->addDestructionHandler([&](const std::string& name) { gone = name; });
    window_->setRootViewController(a);
    take();
    // A static call with no target: it reaches the screen without being handed it.
    ViewController::simulateMemoryWarning();
    EXPECT_EQ(take(), (Log{"a.memory"}));
    // The window's reference has to go as well as the local one, or the screen would survive the
    // end of the block.
    window_->setRootViewController(nullptr);
  }
  // The handler receives the bare class name, without namespaces, and not the name "a" given to
  // the screen.
  EXPECT_EQ(gone, "LoggingScreen");
}

}  // namespace
}  // namespace plat::ui
