/*
 * Drives the shared Application through launch, background and foreground, background tasks, URLs,
 * local notifications, failure reports and windows, and checks what comes back. What the
 * application tells its delegate lands in a Recorder, which a test sets before it launches. Time
 * moves by advance(), so deadlines of minutes pass without waiting. Steps within a test build on
 * each other: a count checked late includes what earlier steps caused.
 */
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class ApplicationTest : public UiTest {
 protected:
  // The observers go before the base class tears down. Those of the life cycle test hold a
  // reference to a vector local to that test, so a later post reaching them would write to a dead
  // object.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeAllObserversForTesting();
    UiTest::TearDown();
  }
  Application& app = Application::sharedApplication();
};

// Keeps the life cycle calls in one list in order of arrival, and notifications, URLs and push
// failures apart from it, so that comparing the list is not disturbed by them.
struct Recorder : ApplicationDelegate {
  std::vector<std::string> calls;
  std::vector<LocalNotification> locals;
  std::string openedBy;
  int pushFailures = 0;
  // The value of "k" becomes part of the entry, which proves that the options arrived: {"k": "v"}
  // gives "launch:v", options without it give "launch:".
  bool applicationDidFinishLaunchingWithOptions(Application&, const Json::Value& o) override {
    calls.push_back("launch:" + o.get("k", "").asString());
    return true;
  }
  void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
  void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
  void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
  void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
  void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
  bool applicationOpenURLSourceApplication(Application&, const std::string& url, const std::string& source,
                                           const Json::Value&) override {
    openedBy = url + " from " + source;
    return true;
  }
  void applicationDidReceiveLocalNotification(Application&, const LocalNotification& n) override {
    locals.push_back(n);
  }
  void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, int, const std::string&) override {
    ++pushFailures;
  }
};

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsInOrder) {
  auto delegate = std::make_shared<Recorder>();
  app.setDelegate(delegate);
  std::vector<std::string> posted;
  for (const char* name : {kApplicationDidFinishLaunchingNotification, kApplicationWillResignActiveNotification,
                           kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
                           kApplicationDidBecomeActiveNotification, kApplicationWillTerminateNotification}) {
    // The name is captured by value because the loop variable changes each round; the list by
    // reference, so all six observers append to the same one.
    NotificationCenter::defaultCenter().addObserverForName(name, {}, [&posted, name](const Notification&) {
      posted.push_back(name);
    });
  }
  Json::Value options;
  options["k"] = "v";
  EXPECT_TRUE(app.launch(options));
  // The second launch also answers true but leaves no second "launch:v" or "active" in the lists
  // compared below.
  EXPECT_TRUE(app.launch(options)) << "launched once";
  EXPECT_EQ(app.applicationState(), ApplicationState::Active);
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), ApplicationState::Background);
  app.enterBackground();  // already there: nothing again
  app.enterForeground();
  // Terminating from the active state adds "terminate" alone, with no "resign" before it.
  app.terminate();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch:v", "active", "resign", "background", "foreground",
                                                        "active", "terminate"}));
  EXPECT_EQ(posted, (std::vector<std::string>{
                        kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
                        kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                        kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification,
                        kApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, BackgroundTasksExpireAfterTheAllowance) {
  app.launch();
  int expired = 0;
  // Declared ahead of the call because the handler captures it by reference: the identifier exists
  // only once the call has returned, and the handler needs it to end its own task.
  BackgroundTaskIdentifier kept = kBackgroundTaskInvalid;
  kept = app.beginBackgroundTaskWithExpirationHandler([&] {
    ++expired;
    app.endBackgroundTask(kept);
  });
  // Ended before the background begins, so its handler must stay silent: the count further down is
  // 1, not 2.
  const auto ended = app.beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
  EXPECT_NE(kept, kBackgroundTaskInvalid);
  app.endBackgroundTask(ended);
  app.enterBackground();
  EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), kBackgroundTimeAllowance);
  // 100 seconds gone with 80 left makes an allowance of 180. The next 81 bring the total to 181,
  // one past it, and the remaining time then reads 0, not -1.
  advance(100);
  EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), 80);
  EXPECT_EQ(expired, 0);
  advance(81);
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
  EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), 0);
  // Coming back in time stops the countdown.
  app.enterForeground();
  app.beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
  app.enterBackground();
  advance(10);
  app.enterForeground();
  // 10 + 400 seconds is well past the allowance, yet the count keeps the 1 from before, though
  // this task was never ended.
  advance(400);
  EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, UrlsBadgeLocalNotificationsAndPushRegistration) {
  auto delegate = std::make_shared<Recorder>();
  app.setDelegate(delegate);
  app.launch();
  EXPECT_TRUE(app.openURL("https://example.org/app"));
  // A refused address is not recorded either, so the list below holds just the first one.
  EXPECT_FALSE(app.openURL("no scheme here"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/app"}));
  // The incoming direction: the address goes to the delegate together with its source, and the
  // delegate's answer comes back.
  EXPECT_TRUE(app.handleOpenURL("myapp://x", "other.app"));
  EXPECT_EQ(delegate->openedBy, "myapp://x from other.app");

  app.setApplicationIconBadgeNumber(-4);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  app.setStatusBarStyle(StatusBarStyle::LightContent);
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);

  LocalNotification n;
  n.alertBody = "class starts";
  // The fire date is an absolute time in seconds: at 59 nothing has come, at 61 it has, and the
  // notification has left the schedule.
  n.fireDate = Clock::current().unixSeconds() + 60;
  app.scheduleLocalNotification(n);
  EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);
  advance(59);
  EXPECT_TRUE(delegate->locals.empty());
  advance(2);
  ASSERT_EQ(delegate->locals.size(), 1u);
  EXPECT_EQ(delegate->locals[0].alertBody, "class starts");
  EXPECT_TRUE(app.scheduledLocalNotifications().empty());
  // In the background the user sees it instead, with its badge.
  app.enterBackground();
  // A date of 0 is due at once, so a hundredth of a second is enough. The delegate's list stays at
  // 1 while the delivered list gets its first entry.
  n.fireDate = 0;
  n.applicationIconBadgeNumber = 3;
  app.scheduleLocalNotification(n);
  advance(0.01);
  EXPECT_EQ(delegate->locals.size(), 1u);
  EXPECT_EQ(app.deliveredLocalNotifications().size(), 1u);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
  n.fireDate = Clock::current().unixSeconds() + 5;
  app.scheduleLocalNotification(n);
  // Cancelled 5 seconds before it is due; the 10 seconds that follow would otherwise deliver a
  // second one.
  app.cancelAllLocalNotifications();
  advance(10);
  EXPECT_EQ(app.deliveredLocalNotifications().size(), 1u);

  app.registerForRemoteNotifications();
  // The main loop runs before the count is read, so that a failure reported through it is
  // included.
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(delegate->pushFailures, 1);
}

TEST_F(ApplicationTest, UncaughtFailureReachesTheHandlerWithACallStack) {
  UncaughtFailure seen;
  app.setUncaughtFailureHandler([&](const UncaughtFailure& f) { seen = f; });
  // The caller gives name and reason only; the call stack is added on the way to the handler.
  app.reportUncaughtFailure("RangeError", "index 3 beyond bounds");
  EXPECT_EQ(seen.name, "RangeError");
  EXPECT_EQ(seen.reason, "index 3 beyond bounds");
  EXPECT_FALSE(seen.callStackSymbols.empty());
}

// The inner block ends the life of both windows. That the list is empty afterwards shows that the
// application does not keep windows alive.
TEST_F(ApplicationTest, WindowsKeyWindowAndTheMainScreen) {
  {
    auto a = make<Window>(Screen::mainScreen().bounds());
    auto b = make<Window>(Rect(0, 0, 10, 10));
    b->setWindowLevel(kWindowLevelAlert);
    EXPECT_EQ(app.keyWindow(), nullptr);
    a->makeKeyAndVisible();
    EXPECT_TRUE(a->isKeyWindow());
    // Making one window key takes the role from the other, so there is one key window at a time.
    b->makeKeyWindow();
    EXPECT_FALSE(a->isKeyWindow());
    const auto windows = app.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.back(), b.get());
  }
  EXPECT_EQ(app.keyWindow(), nullptr) << "a closed window is no longer key";
  EXPECT_TRUE(app.windows().empty());
  EXPECT_GT(Screen::mainScreen().bounds().width(), 0);
  EXPECT_GE(Screen::mainScreen().scale(), 1);
  EXPECT_EQ(Screen::mainScreen().userInterfaceIdiom(), UserInterfaceIdiom::Phone);
}

}  // namespace
}  // namespace plat::ui
