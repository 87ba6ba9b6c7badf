/*
 * Drives an AppDelegate through the platform's Application object and checks what launch,
 * backgrounding, termination, opened URLs, pushes and quick actions leave behind. SetUp swaps the
 * outside kits for local recording ones before launch() hands a new delegate to the application,
 * so a test can read back what was called, and in which order. Much of the state lives in
 * process-wide singletons, which is why SetUp and TearDown both reset them and why defaults that
 * affect a start are written before launch(). Time moves when a test advances clock_; settle() or
 * pumpUntil() then lets the work that has come due run. The second fixture reuses all this for the
 * first-run video and the quick actions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/account/LoginMainViewController.h"
#include "app/account/LoginMgr.h"
#include "app/core/AppDelegate.h"
#include "app/core/AppMain.h"
#include "app/core/BQStartView.h"
#include "app/core/threeDtouchUitl.h"
#include "app/feed/BQPublishViewController.h"
#include "app/home/home/BQHomeAndHotViewController.h"
#include "platform/ui/CameraCaptureController.h"
#include "app/ui/BQAVPlayerMp4View.h"
#include "platform/FileManager.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BQTabbarButton.h"
#include "platform/ui/NavigationController.h"
#include "app/core/DeviceMgr.h"
#include "app/core/HttpHelper.h"
#include "app/core/shareView.h"
#include "app/money/WXMgr.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "platform/ConsoleLog.h"
#include "platform/LocalAnalytics.h"
#include "platform/LocalCallCenter.h"
#include "platform/LocalPaymentKit.h"
#include "platform/LocalPushClient.h"
#include "platform/LocalQQKit.h"
#include "platform/LocalShareKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDump.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

using apptest::AppTest;

// Holds a pointer to each local kit it installs, so that a test reads the recorder of the very
// object the application calls.
class AppDelegateTest : public AppTest {
 protected:
  // The IM kit's transport is not started here: the start is recorded with
  // the application id and account type it was given, and the kit's
  // environment at that moment.
  void recordTransportStart() {
    // Emptying the list here means that a test which calls this again after a reset starts a new
    // count.
    transportStarts_.clear();
    ZELManager::setTransportStarterForTesting([this](int32_t appid, int32_t sdkAppId,
                                                     int32_t accType) {
      // The environment is read inside the call, which fixes it as it was at the start. Reading it
      // after launch() would not show whether it had been set before or after the kit started.
      transportStarts_.push_back(
          {appid, sdkAppId, accType, ZELManager::sharedInstance().getEnv()});
      return &YorSDKProxy::sharedInstance();
    });
  }
  // One entry for each start, in the order appid, sdkAppId, accType, environment. Tests index the
  // entries by these positions.
  std::vector<std::array<int32_t, 4>> transportStarts_;
  void SetUp() override {
    // The base goes first: it provides the empty data folder, the manual clock and the cleared
    // defaults before the singletons below are touched.
    AppTest::SetUp();
    plat::ui::Application::sharedApplication().resetForTesting();
    ZELManager::sharedInstance().resetForTesting();
    // Comes after the manager's reset, so the hook is in place whatever that reset clears. A test
    // that resets the manager again has to repeat this call.
    recordTransportStart();
    DeviceMgr::sharedInstance().resetForTesting();
    LoginMgr::sharedInstance().resetForTesting();
    // From here on each kit is kept in the fixture and also installed as the shared instance. This
    // must happen before launch(), which already registers with several of them.
    analytics_ = std::make_shared<plat::LocalAnalytics>();
    plat::Analytics::setShared(analytics_);
    share_ = std::make_shared<plat::LocalShareKit>();
    plat::ShareKit::setShared(share_);
    payment_ = std::make_shared<plat::LocalPaymentKit>();
    plat::PaymentKit::setShared(payment_);
    wechat_ = std::make_shared<plat::LocalWeChatKit>();
    plat::WeChatKit::setShared(wechat_);
    qq_ = std::make_shared<plat::LocalQQKit>();
    plat::QQKit::setShared(qq_);
    push_ = std::make_shared<plat::LocalPushClient>();
    plat::PushClient::setShared(push_);
  }
  void TearDown() override {
    // The application is reset while the local kits are still installed, so nothing it does on the
    // way out can meet an empty kit slot.
    plat::ui::Application::sharedApplication().resetForTesting();
    ZELManager::sharedInstance().resetForTesting();
    DeviceMgr::sharedInstance().resetForTesting();
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda would have its own type and the braced list could not be deduced. Clearing the shared
    // slots keeps a kit from serving the next test.
    for (auto* reset : {+[] { plat::Analytics::setShared(nullptr); },
                        +[] { plat::ShareKit::setShared(nullptr); },
                        +[] { plat::PaymentKit::setShared(nullptr); },
                        +[] { plat::WeChatKit::setShared(nullptr); },
                        +[] { plat::QQKit::setShared(nullptr); },
                        +[] { plat::PushClient::setShared(nullptr); }}) {
      reset();
    }
    // The base goes last because it drains the global queue and then takes away the manual clock
    // and the data folder.
    AppTest::TearDown();
  }

  plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

  // Being signed in is represented here by a stored record alone: JSON text held in a string
  // value, not a JSON object, under kLoginMemberInfoKey. No LoginMgr method is called, so a test
  // that wants launch to see the user has to call this before launch().
  void signIn(const std::string& uid) {
    Json::Value record;
    record["login_uid"] = uid;
    record["login_token"] = "token";
    record["nickname"] = "Ann";
    defaults().setObject(Json::Value(plat::json::write(record, plat::json::Style::kCompact)),
                         kLoginMemberInfoKey);
  }

  // The delegate is set before launch so that the application has an object to report to. EXPECT
  // is used because the ASSERT macros return void and cannot stand in a function that returns a
  // value.
  std::shared_ptr<AppDelegate> launch(const Json::Value& options = Json::Value()) {
    auto delegate = std::make_shared<AppDelegate>();
    plat::ui::Application::sharedApplication().setDelegate(delegate);
    EXPECT_TRUE(plat::ui::Application::sharedApplication().launch(options));
    return delegate;
  }

  // The bundle's "UILaunchImages": name and size text of each.
  void setLaunchImages(const std::vector<std::pair<std::string, std::string>>& entries) {
    Json::Value images(Json::arrayValue);
    for (const auto& [name, size] : entries) {
      Json::Value entry;
      entry["UILaunchImageName"] = name;
      entry["UILaunchImageSize"] = size;
      images.append(entry);
    }
    plat::BuildSettings::shared().overrideForTesting("bundle.UILaunchImages", images);
  }

  // Looks only at the window's direct subviews. Tests also use a null result, as proof that the
  // view was never added or has been removed.
  std::shared_ptr<BQStartView> startView(const std::shared_ptr<AppDelegate>& d) {
    for (const auto& v : d->window()->subviews()) {
      if (auto s = std::dynamic_pointer_cast<BQStartView>(v)) return s;
    }
    return nullptr;
  }

  // Work can pass back and forth between the global queue and the main loop, so both are emptied
  // in turn for 20 rounds; a single pass would leave behind whatever the last main-loop block had
  // queued. It does not move clock_, so anything with a delay stays pending until a test advances
  // the time.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      plat::WorkQueue::global().drain();
      plat::MainLoop::main().runUntilIdle();
    }
  }

  std::shared_ptr<plat::LocalAnalytics> analytics_;
  std::shared_ptr<plat::LocalShareKit> share_;
  std::shared_ptr<plat::LocalPaymentKit> payment_;
  std::shared_ptr<plat::LocalWeChatKit> wechat_;
  std::shared_ptr<plat::LocalQQKit> qq_;
  std::shared_ptr<plat::LocalPushClient> push_;
};

TEST_F(AppDelegateTest, LaunchConfiguresTheKitsInOrder) {
  const auto& settings = plat::BuildSettings::shared();
  launch();
  // The kit starts before the first screen reports a page view.
  const auto a = analytics_->recorder().calls();
  // ASSERT, because entries 0 and 1 are indexed next and a shorter list has to stop the test.
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a[0].op, "setAppVersion");
  EXPECT_EQ(a[0].args["version"], settings.string("bundle.CFBundleShortVersionString"));
  EXPECT_EQ(a[1].op, "startWithAppkey");
  EXPECT_EQ(a[1].args["appKey"], settings.string("analytics.appKey"));
  EXPECT_EQ(a[1].args["reportPolicy"].asInt(), 1);
  EXPECT_EQ(a[1].args["channelId"], settings.string("bundle.CFBundleIdentifier"));
  // Page views only: the home screen's, and the sign-in entry screen's over
  // it (no one is signed in), which ends the home screen's.
  for (size_t i = 2; i < a.size(); ++i) {
    EXPECT_TRUE(a[i].op == "beginLogPageView" || a[i].op == "endLogPageView") << i << " " << a[i].op;
  }

  const auto reg = share_->recorder().callsOf("registerApp");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].args["appKey"], settings.string("share.appKey"));
  // Comparing the compact JSON text checks the order of the platforms as well as which ones are
  // present.
  EXPECT_EQ(plat::json::write(reg[0].args["platforms"], plat::json::Style::kCompact),
            R"(["SinaWeibo","Facebook","WeChat","QQ"])");
  const auto configs = share_->recorder().callsOf("configure");
  ASSERT_EQ(configs.size(), 4u);
  // Index 2 is WeChat's place in the platform list above, counted from 0.
  EXPECT_EQ(configs[2].args["appInfo"]["appId"], settings.string("wechat.appId"));
  ASSERT_EQ(wechat_->recorder().callsOf("registerApp").size(), 1u);
  EXPECT_EQ(wechat_->recorder().callsOf("registerApp")[0].args["appId"],
            settings.string("wechat.appId"));

  const auto pay = payment_->recorder().calls();
  // Counts calls of every kind, so the payment kit must have received this one call and nothing
  // else.
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(pay[0].args["clientIds"]["live"], settings.string("payment.clientIds.live"));
  EXPECT_EQ(pay[0].args["clientIds"]["sandbox"], settings.string("payment.clientIds.sandbox"));
  EXPECT_EQ(pay[0].args["clientIds"].size(), 2u);

  // Analytics, then the share kit, then the payment kit.
  EXPECT_LT(a[1].sequence, reg[0].sequence);
  // The numbers come from different recorders, so this comparison needs all of them to draw from
  // one common sequence.
  EXPECT_LT(reg[0].sequence, pay[0].sequence);
  // The sign-in entry screen in front asks for dark content.
  EXPECT_EQ(plat::ui::Application::sharedApplication().statusBarStyle(),
            plat::ui::StatusBarStyle::Default);
  EXPECT_FALSE(HttpHelper::sharedInstance().lang().empty()) << "the language was loaded";
}

TEST_F(AppDelegateTest, TheIMKitGetsItsEnvironmentBeforeItStartsAndTheListeners) {
  ZELManager& im = ZELManager::sharedInstance();
  // Another environment left from before: only the application's own
  // choice, made before the start, brings it back to 0.
  im.setEnv(1);
  launch();
  EXPECT_TRUE(ZELManager::isInitialized());
  EXPECT_EQ(im.getEnv(), 0);
  EXPECT_EQ(im.user()->sdkAppId, plat::BuildSettings::shared().integer("im.sdkAppId"));
  ASSERT_EQ(transportStarts_.size(), 1u);
  EXPECT_EQ(transportStarts_[0][1], plat::BuildSettings::shared().integer("im.sdkAppId"));
  EXPECT_EQ(transportStarts_[0][2], 8765) << "the account type reaches the transport as a number";
  EXPECT_EQ(transportStarts_[0][3], 0) << "setEnv: 0 came before initSdk:accountType:";
  ASSERT_TRUE(im.connListener());
  ASSERT_TRUE(im.userConfig()->msgListener);
  // dynamic_cast to void* gives the address of the complete object. Pointers to two different
  // interfaces of one object may hold different addresses, so comparing them directly would not
  // settle whether one listener serves both.
  EXPECT_EQ(dynamic_cast<void*>(im.connListener().get()),
            dynamic_cast<void*>(im.userStatusListener().get()))
      << "one listener for connection and user status";
  EXPECT_EQ(dynamic_cast<void*>(im.userConfig()->msgListener.get()),
            dynamic_cast<void*>(im.userConfig()->groupMemberListener.get()));
  EXPECT_FALSE(im.getCurrentIdentifier()) << "nobody signed in: no storage opened";
}

TEST_F(AppDelegateTest, StorageOpensOnlyForAStoredUidAboveZero) {
  // The uid is judged by the number its text starts with: "7x" counts as 7 and opens the storage,
  // "abc" and "" give no number above zero, and "-5" lies below it. The storage is still named by
  // the whole text, so "7x" is expected back and not "7".
  const std::pair<const char*, bool> cases[] = {
      {"1024", true}, {"0", false}, {"-5", false}, {"abc", false}, {"", false}, {"7x", true}};
  for (const auto& [uid, opens] : cases) {
    // Each round starts with a reset manager and application, so an identifier opened by an
    // earlier case cannot decide the next one. The start hook is set again because the manager was
    // reset.
    ZELManager::sharedInstance().resetForTesting();
    recordTransportStart();
    plat::ui::Application::sharedApplication().resetForTesting();
    signIn(uid);
    launch();
    if (opens) {
      EXPECT_EQ(ZELManager::sharedInstance().getCurrentIdentifier(), uid) << uid;
    } else {
      EXPECT_FALSE(ZELManager::sharedInstance().getCurrentIdentifier()) << uid;
    }
  }
}

TEST_F(AppDelegateTest, DefaultsAreResetAtEveryStart) {
  // Values from an earlier run are planted first. With empty defaults, a start that skipped the
  // reset would be harder to tell from one that did it.
  defaults().setObject(Json::Value("TEACHERBUSY"), kDefaultsKeyAvPairing);
  defaults().setObject(Json::Value("42"), kDefaultsKeyUserNow);
  defaults().setBool(true, kDefaultsKeyBackground);
  launch();
  EXPECT_EQ(defaults().stringForKey(kDefaultsKeyAvPairing), "TEACHERFREE");
  EXPECT_EQ(defaults().stringForKey(kDefaultsKeyUserNow), "");
  // The type is checked too, so that a missing value cannot pass for a stored false.
  EXPECT_TRUE(defaults().objectForKey(kDefaultsKeyBackground).isBool());
  EXPECT_FALSE(defaults().boolForKey(kDefaultsKeyBackground));
}

TEST_F(AppDelegateTest, TheWindowShowsTheTabBarWithFourTabs) {
  // With the first-run mark set, the introduction view is not added and cannot cover the tab
  // buttons tapped below.
  defaults().setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  auto d = launch();
  ASSERT_TRUE(d->window());
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), d->window().get());
  auto root = std::dynamic_pointer_cast<BQTabBarController>(d->window()->rootViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->viewControllers().size(), 4u);
  EXPECT_EQ(root->tabButtons().size(), 4u);
  // No one is signed in: the sign-in stack lies over the tabs until it goes.
  auto signIn = std::dynamic_pointer_cast<plat::ui::NavigationController>(root->presentedViewController());
  ASSERT_TRUE(signIn);
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginMainViewController>(signIn->viewControllers().front()));
  root->dismissViewControllerAnimated(false);
  settle();
  plat::ui::TouchInjector finger(*d->window());
  // The tap goes in through the window, so it reports success only if nothing lies over the
  // button. That is why the sign-in stack is dismissed and settled first.
  ASSERT_TRUE(finger.tapView(*root->tabButtons()[2]));
  EXPECT_EQ(root->selectedIndex(), 2u);
  // Selecting tab 2 attaches its view to the window and detaches that of tab 0, so only the chosen
  // tab's view has a window.
  EXPECT_EQ(root->getVc(2)->view()->window(), d->window().get());
  EXPECT_EQ(root->getVc(0)->view()->window(), nullptr);
  EXPECT_NE(plat::ui::dumpWindow(*d->window()).find("BQTabBarController"), std::string::npos);
  EXPECT_EQ(AppDelegate::sharedAppDelegate(), d);
}

TEST_F(AppDelegateTest, FirstRunRegistersForPushesOnlyWhenTheStartViewEnds) {
  Json::Value options;
  options["remoteNotification"]["aps"]["alert"] = "hi";
  auto d = launch(options);
  // The delegate keeps the launch options because the push setup happens long after launch has
  // returned. The same value is expected in the setup call at the end of this test.
  EXPECT_EQ(d->appLaunchOptions(), options);
  auto start = startView(d);
  ASSERT_TRUE(start) << "the first-run view covers the tab bar";
  EXPECT_TRUE(push_->recorder().calls().empty()) << "no permission prompt during the video";
  plat::ui::TouchInjector finger(*d->window());
  auto tabBar = std::dynamic_pointer_cast<BQTabBarController>(d->window()->rootViewController());
  ASSERT_TRUE(tabBar);
  EXPECT_FALSE(finger.tapView(*tabBar->tabButtons()[1])) << "the video covers the tab bar";
  EXPECT_FALSE(finger.tapView(*start->btnClose())) << "the close area cannot be tapped yet";
  // Paused, the video does not end by itself within the close area's wait.
  ASSERT_TRUE(start->mp4() && start->mp4()->player());
  start->mp4()->player()->pause();
  // The two steps add up to the limit: 20.9 s stops just short of 21 s, when the area must still
  // refuse taps, and the further 0.1 s reaches it.
  clock_->advanceSeconds(20.9);
  settle();
  EXPECT_FALSE(finger.tapView(*start->btnClose())) << "the close area waits 21 s";
  EXPECT_FALSE(defaults().stringForKey(kDefaultsKeyFirstRunDone));
  clock_->advanceSeconds(0.1);
  ASSERT_TRUE(pumpUntil([&] { return !start->btnClose()->isHidden(); }));
  EXPECT_TRUE(push_->recorder().calls().empty());

  EXPECT_TRUE(finger.tapView(*start->btnClose()));
  EXPECT_EQ(defaults().stringForKey(kDefaultsKeyFirstRunDone), "1");
  // settle() moves no time, so an end block queued without a delay would run here and register too
  // early.
  settle();
  EXPECT_TRUE(push_->recorder().calls().empty()) << "the end block runs 0.3 s later";
  clock_->advanceSeconds(0.3);
  ASSERT_TRUE(pumpUntil([&] { return !push_->recorder().calls().empty(); }));
  const auto calls = push_->recorder().calls();
  // Nothing had been recorded until now, so these two calls are the whole registration: first the
  // notification types, then the setup that carries the launch options.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "registerForRemoteNotificationTypes");
  EXPECT_EQ(calls[0].args["types"].asUInt(), 7u);
  EXPECT_EQ(calls[1].op, "setupWithOption");
  EXPECT_EQ(calls[1].args["launchOptions"], options);
  EXPECT_EQ(calls[1].args["appKey"], "8bbde68df73b9e78a60c8d63");
  EXPECT_EQ(calls[1].args["channel"], plat::Bundle::main().bundleIdentifier());
  EXPECT_FALSE(calls[1].args["apsForProduction"].asBool());
  EXPECT_FALSE(startView(d)) << "the view is gone";
}

TEST_F(AppDelegateTest, LaterStartRegistersAtOnceAndFadesTheLaunchImage) {
  defaults().setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  // The image is chosen by window size. Only the second entry fits the test window, so simply
  // taking the first would fail the check below.
  setLaunchImages({{"LaunchImage-568h", "{320, 568}"}, {"LaunchImage-667h", "{375, 667}"}});
  auto d = launch();
  EXPECT_EQ(d->fetchLunchImageName(), "LaunchImage-667h");
  EXPECT_FALSE(startView(d));
  // Checked without advancing the clock or settling, which shows that a later start registers
  // within launch itself.
  EXPECT_EQ(push_->recorder().ops(),
            (std::vector<std::string>{"registerForRemoteNotificationTypes", "setupWithOption"}));
  const auto& subviews = d->window()->subviews();
  ASSERT_EQ(subviews.size(), 3u) << "the tab bar's view, the sign-in stack and the launch image over both";
  // The last subview is the topmost one. Holding a shared pointer keeps the cover alive, so it can
  // still be examined after it has left the window.
  auto cover = subviews.back();
  EXPECT_DOUBLE_EQ(cover->alpha(), 1);
  clock_->advanceSeconds(0.99);
  settle();
  EXPECT_DOUBLE_EQ(cover->alpha(), 1) << "held for 1 s";
  clock_->advanceSeconds(0.01);
  // The clock stands at 1 s while this waits. The alpha takes its final value as the fade begins,
  // so 0 marks the start of the fade, and the cover leaves the window 0.5 s later.
  ASSERT_TRUE(pumpUntil([&] { return cover->alpha() == 0; }));
  EXPECT_TRUE(cover->superview()) << "removed only when the 0.5 s fade ends";
  clock_->advanceSeconds(0.5);
  settle();
  EXPECT_FALSE(cover->superview());
}

TEST_F(AppDelegateTest, NoLaunchImageForTheWindowSizeMeansNoFade) {
  defaults().setObject(Json::Value("1"), kDefaultsKeyFirstRunDone);
  // The only entry is for 414 by 736, which is not the window's size. The name comes back empty
  // and no cover is added, leaving two subviews where the matching case has three.
  setLaunchImages({{"LaunchImage-736h", "{414, 736}"}});
  auto d = launch();
  EXPECT_EQ(d->fetchLunchImageName(), "");
  EXPECT_EQ(d->window()->subviews().size(), 2u) << "the tab bar's view and the sign-in stack, no cover";
}

TEST_F(AppDelegateTest, TerminationPostsAppWillKillBeforeGoingOffline) {
  launch();
  // Set by hand, so that a true seen by the observer can only mean the notification came before
  // the switch to offline.
  DeviceMgr::sharedInstance().setIsOnline(true);
  // A list instead of a flag: comparing it with a single true also shows that the notification was
  // posted exactly once.
  std::vector<bool> onlineWhenPosted;
  plat::NotificationCenter::defaultCenter().addObserver(
      this, "APP_WILL_KILL",
      [&](const plat::Notification& n) {
        EXPECT_TRUE(n.object.isNull());
        EXPECT_TRUE(n.userInfo.isNull());
        onlineWhenPosted.push_back(DeviceMgr::sharedInstance().isOnline());
      });
  plat::ui::Application::sharedApplication().terminate();
  EXPECT_EQ(onlineWhenPosted, std::vector<bool>{true});
  EXPECT_FALSE(DeviceMgr::sharedInstance().isOnline());
}

TEST_F(AppDelegateTest, OwnSchemeFromOutsideIsAcceptedAndChangesNothing) {
  auto d = launch();
  // Launch work is finished before the observer is added, so late notifications from the start are
  // not counted as effects of the URLs.
  settle();
  const std::string before = plat::json::write(defaults().objectForKey(kDefaultsKeyAvPairing));
  int posted = 0;
  plat::NotificationCenter::defaultCenter().addObserver(
      this, "", [&](const plat::Notification&) { ++posted; });
  auto root = d->window()->rootViewController();
  const size_t windowViews = d->window()->subviews().size();
  for (const char* url : {"fernwickopen://live", "fernwickopen://", "fernwickopen://becomevip",
                          "https://example.org/"}) {
    // True is expected even for the plain web address, so the result does not tell whether anyone
    // acted on the URL. The checks below establish that nothing did.
    EXPECT_TRUE(plat::ui::Application::sharedApplication().handleOpenURL(url)) << url;
  }
  settle();
  EXPECT_EQ(posted, 0);
  // The WeChat recorder is filtered by operation because launch has already recorded a
  // registration there.
  EXPECT_TRUE(wechat_->recorder().callsOf("handleOpenURL").empty());
  EXPECT_TRUE(qq_->recorder().calls().empty());
  EXPECT_EQ(d->window()->rootViewController(), root);
  EXPECT_EQ(d->window()->subviews().size(), windowViews);
  EXPECT_EQ(plat::json::write(defaults().objectForKey(kDefaultsKeyAvPairing)), before);
}

TEST_F(AppDelegateTest, OutsideKitCallbacksReachTheirDelegatesInOrder) {
  auto d = launch();
  auto& app = plat::ui::Application::sharedApplication();
  // The app id itself is the URL scheme of a WeChat callback, so the address is built from the
  // setting.
  const std::string wx = plat::BuildSettings::shared().string("wechat.appId") + "://pay/?ret=0";
  EXPECT_TRUE(app.handleOpenURL(wx));
  const auto handled = wechat_->handled();
  // One callback is offered to two delegates in a fixed order, shareView first and WXMgr second.
  ASSERT_EQ(handled.size(), 2u);
  // The recorded delegates are weak pointers, hence lock(). The cast brings the singleton to the
  // interface type they are held as.
  EXPECT_EQ(handled[0].second.lock(), std::static_pointer_cast<plat::WeChatKitDelegate>(
                                          shareView::sharedInstance()));
  EXPECT_EQ(handled[1].second.lock(),
            std::static_pointer_cast<plat::WeChatKitDelegate>(WXMgr::sharedManager()));
  EXPECT_TRUE(qq_->handled().empty());

  const std::string qq = plat::BuildSettings::shared().string("qq.callbackScheme") + "://share";
  // Goes through the delegate's own method that also takes a source application, so both ways of
  // receiving a URL are covered in this test.
  EXPECT_TRUE(d->applicationOpenURLSourceApplication(app, qq, "com.qq", Json::Value()));
  ASSERT_EQ(qq_->handled().size(), 1u);
  EXPECT_EQ(qq_->handled()[0].first, qq);
  EXPECT_EQ(qq_->handled()[0].second.lock(),
            std::static_pointer_cast<plat::QQKitDelegate>(shareView::sharedInstance()));
  // Still the two entries from before: the QQ callback was not passed to the WeChat kit.
  EXPECT_EQ(wechat_->handled().size(), 2u);
}

TEST_F(AppDelegateTest, BackgroundAndForeground) {
  launch();
  auto& app = plat::ui::Application::sharedApplication();
  app.enterBackground();
  // The change is recorded in two places, the stored flag and DeviceMgr's foreground state, and
  // both have to turn back when the application returns.
  EXPECT_TRUE(defaults().boolForKey(kDefaultsKeyBackground));
  EXPECT_FALSE(DeviceMgr::sharedInstance().isAppOnForeground());
  EXPECT_EQ(app.backgroundTaskCount(), 1u) << "extra background time was asked for";
  app.enterForeground();
  EXPECT_FALSE(defaults().boolForKey(kDefaultsKeyBackground));
  EXPECT_TRUE(DeviceMgr::sharedInstance().isAppOnForeground());
}

TEST_F(AppDelegateTest, BackgroundTimeRunningOutEndsTheTask) {
  launch();
  auto& app = plat::ui::Application::sharedApplication();
  app.enterBackground();
  ASSERT_EQ(app.backgroundTaskCount(), 1u);
  // One second past the allowance, so that the expiry is clearly due. The count can fall to 0 only
  // if the running-out task is actually ended.
  clock_->advanceSeconds(plat::ui::kBackgroundTimeAllowance + 1);
  settle();
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
}

TEST_F(AppDelegateTest, PhoneCallsArePostedOnTheMainThread) {
  auto d = launch();
  auto center = std::dynamic_pointer_cast<plat::LocalCallCenter>(d->callCenter());
  ASSERT_TRUE(center);
  std::vector<std::string> states;
  // Starts as false so that only the observer, running on the main thread, can make the last check
  // pass.
  bool onMain = false;
  plat::NotificationCenter::defaultCenter().addObserver(
      this, "SYSTEM_CALL_STATUS", [&](const plat::Notification& n) {
        onMain = plat::isMainThread();
        auto state = n.object.as<std::string>();
        states.push_back(state ? *state : "");
        EXPECT_TRUE(n.userInfo.isNull());
      });
  center->simulateCallEvent(plat::kCallStateIncoming);
  // Waits for the call centre's own queue without running the main loop. An empty list afterwards
  // therefore shows that the event was handed over to the main thread and not posted where it
  // arrived.
  center->waitForEvents();
  EXPECT_TRUE(states.empty()) << "not on the call centre's queue";
  ASSERT_TRUE(pumpUntil([&] { return !states.empty(); }));
  EXPECT_EQ(states, std::vector<std::string>{plat::kCallStateIncoming});
  EXPECT_TRUE(onMain);
}

TEST_F(AppDelegateTest, QuickActionsFollowTheLanguage) {
  // Stored before launch, because the titles of the quick actions are built during the start.
  defaults().setObject(Json::Value("en"), kUserLanguageKey);
  launch();
  auto& app = plat::ui::Application::sharedApplication();
  ASSERT_EQ(app.shortcutItems().size(), 2u);
  EXPECT_EQ(app.shortcutItems()[0].type, "1");
  EXPECT_EQ(app.shortcutItems()[0].localizedTitle, "New post");
  EXPECT_EQ(app.shortcutItems()[1].type, "3");
  EXPECT_EQ(app.shortcutItems()[1].userInfo["key"], "value");
  // Nothing but the language changes here, so the new title shows that the change itself rebuilds
  // the items.
  LangUtil::setUserlanguage("zh-Hans");
  EXPECT_EQ(app.shortcutItems()[0].localizedTitle, "发布动态");
}

TEST_F(AppDelegateTest, PushAndQuickActionConsoleLines) {
  auto d = launch();
  auto& app = plat::ui::Application::sharedApplication();
  // Capturing starts after launch, so the start's own console lines cannot satisfy the checks.
  plat::ConsoleLog::Capture capture;
  // Six bytes show the grouping: four bytes make the first group, 0a1b2c3d, and the remaining two
  // make 4e5f.
  d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(
      app, {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
  d->applicationDidFailToRegisterForRemoteNotificationsWithError(app, 3010, "no push here");
  plat::ui::ShortcutItem item;
  item.type = "3";
  d->applicationPerformActionForShortcutItem(app, item, [](bool) {});
  EXPECT_TRUE(capture.contains(" token is: <0a1b2c3d 4e5f>"));
  EXPECT_TRUE(capture.contains("Failed ! error is: no push here (3010)"));
  EXPECT_TRUE(capture.contains("shortcutItem3"));
}

TEST_F(AppDelegateTest, CrashReportText) {
  // No launch is needed. The report text is built by a static method, and the user's id in it
  // comes from the stored record.
  signIn("77");
  plat::ui::UncaughtFailure failure{"RangeError", "index 3 beyond bounds", {"0 a", "1 b"}};
  // The stack entries are joined by <br>, with none after the last one.
  EXPECT_EQ(AppDelegate::crashReportText(failure),
            "【用户77闪退】异常:RangeError<br>---------------------<br>原因:index 3 beyond "
            "bounds<br>-----------<br>堆栈:0 a<br>1 b");
}

TEST_F(AppDelegateTest, AppMainHandsTheApplicationLoopAnAppDelegate) {
  bool ranWithTabBar = false;
  // A count, so that a second posting after the loop returns would be noticed as well.
  int kills = 0;
  plat::NotificationCenter::defaultCenter().addObserver(
      this, "APP_WILL_KILL", [&](const plat::Notification&) { ++kills; });
  // The system's loop as the host runs it: launch, run, terminate.
  const int rc = AppMain([&] {
    auto& app = plat::ui::Application::sharedApplication();
    // AppMain has to set the delegate before it runs the loop, since the launch inside the loop
    // already calls it.
    EXPECT_TRUE(AppDelegate::sharedAppDelegate());
    app.launch();
    auto* key = app.keyWindow();
    // The key window is tested first because the cast goes through it; without one the result
    // simply stays false.
    ranWithTabBar = key && std::dynamic_pointer_cast<BQTabBarController>(key->rootViewController());
    app.terminate();
    // An exit code other than the usual 0 shows that AppMain passes on the loop's own result.
    return 3;
  });
  EXPECT_EQ(rc, 3);
  EXPECT_TRUE(ranWithTabBar);
  EXPECT_EQ(kills, 1);
}

}  // namespace

namespace {

// Adds the wait for the video item, whose loading takes place outside the test's own calls.
class FirstRunVideoTest : public AppDelegateTest {
 protected:
  // Waits until the item's status is known, which includes Failed, so callers still have to check
  // which status it was. The view, the player or the item may not exist yet, hence the null
  // checks. The result is false if pumpUntil gives up after 10 s.
  bool ready(const BQStartView& start) {
    return pumpUntil([&] {
      auto player = start.mp4() ? start.mp4()->player() : nullptr;
      return player && player->currentItem() &&
             player->currentItem()->status() != plat::net::MediaPlayerItemStatus::Unknown;
    });
  }
};

TEST_F(FirstRunVideoTest, TheStartViewPlaysTheIntroductionAndResumesItWhenTheApplicationReturns) {
  auto d = launch();
  auto start = startView(d);
  ASSERT_TRUE(start);
  auto mp4 = start->mp4();
  ASSERT_TRUE(mp4);
  EXPECT_EQ(mp4->frame(), start->bounds());
  EXPECT_FALSE(mp4->isUserInteractionEnabled());
  EXPECT_FALSE(mp4->isLoop());
  EXPECT_FALSE(mp4->isAlpha());
  EXPECT_EQ(mp4->backgroundColor(), plat::ui::Color::whiteColor());
  EXPECT_TRUE(mp4->loadView()->isHidden());
  // Raw pointers are compared, so the view is first converted to its delegate interface, whose
  // address inside the object may differ from the view's own.
  EXPECT_EQ(mp4->delegate().get(), static_cast<BQAVPlayerMp4ViewDelegate*>(start.get()));
  ASSERT_TRUE(ready(*start));
  const auto item = mp4->player()->currentItem();
  EXPECT_EQ(item->url(), "file://" + plat::Bundle::main().resourcePath() + "/start.mp4");
  EXPECT_EQ(item->status(), plat::net::MediaPlayerItemStatus::ReadyToPlay);
  EXPECT_LT(item->duration().value / item->duration().timescale, BQStartView::kCloseShowsAfter)
      << "the video ends the first run before the close area shows";
  EXPECT_EQ(mp4->player()->rate(), 1);
  EXPECT_TRUE(mp4->subviews().size() >= 2u);
  // Leaving pauses the video; coming back resumes it.
  mp4->player()->pause();
  clock_->advanceSeconds(2);
  settle();
  // Posted directly, without sending the application to the background and back, so only the
  // view's own reaction to the notification can restart the video.
  plat::NotificationCenter::defaultCenter().postNotificationName(plat::ui::kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(mp4->player()->rate(), 1);
  // The video's end ends the first run.
  const double length = static_cast<double>(item->duration().value) / item->duration().timescale;
  // The 2 s advanced above passed while the video was paused and do not count, so its whole length
  // is still to play.
  clock_->advanceSeconds(length);
  settle();
  EXPECT_EQ(defaults().stringForKey(kDefaultsKeyFirstRunDone), "1");
  // The same 0.3 s lies between the end and the end block when the video finishes by itself as
  // when the view is closed by a tap.
  clock_->advanceSeconds(0.3);
  ASSERT_TRUE(pumpUntil([&] { return !startView(d); }));
  EXPECT_FALSE(push_->recorder().calls().empty());
}

TEST_F(FirstRunVideoTest, AMissingVideoLeavesTheViewWhiteUntilTheCloseAreaShows) {
  const std::string resources = plat::Bundle::main().resourcePath();
  const std::string empty = plat::AppPaths::documents() + "/no-resources";
  ASSERT_TRUE(plat::FileManager::createDirectory(empty, true));
  // The path points to an empty folder only while the view is built and is put back at once, so
  // the rest of the test finds its resources. This relies on the view taking the video's address
  // when it is created.
  plat::Bundle::main().setResourcePath(empty);
  auto start = BQStartView::initWithFrame(plat::ui::Screen::mainScreen().bounds());
  plat::Bundle::main().setResourcePath(resources);
  bool ended = false;
  start->setEndBlock([&] { ended = true; });
  ASSERT_TRUE(ready(*start));
  EXPECT_EQ(start->mp4()->player()->currentItem()->status(), plat::net::MediaPlayerItemStatus::Failed);
  EXPECT_EQ(start->backgroundColor(), plat::ui::Color::whiteColor());
  EXPECT_EQ(start->mp4()->backgroundColor(), plat::ui::Color::whiteColor());
  // The close area keeps its full wait of 21 s even though there is nothing to play.
  clock_->advanceSeconds(20.9);
  settle();
  EXPECT_TRUE(start->btnClose()->isHidden());
  clock_->advanceSeconds(0.1);
  ASSERT_TRUE(pumpUntil([&] { return !start->btnClose()->isHidden(); }));
  // The view is created without a window here, so no tap can be injected and the control event is
  // sent to the button directly.
  start->btnClose()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(defaults().stringForKey(kDefaultsKeyFirstRunDone), "1");
  EXPECT_DOUBLE_EQ(start->mp4()->alpha(), 0.2) << "the video view closes";
  clock_->advanceSeconds(0.3);
  ASSERT_TRUE(pumpUntil([&] { return ended; }));
}

TEST_F(FirstRunVideoTest, QuickActionsOpenTheirTargetsOnlyForASignedInUser) {
  plat::ui::ShortcutItem post;
  post.type = "1";
  plat::ui::ShortcutItem photo;
  photo.type = "3";
  auto d = launch();
  auto tabs = std::dynamic_pointer_cast<BQTabBarController>(d->window()->rootViewController());
  ASSERT_TRUE(tabs);
  auto home = std::dynamic_pointer_cast<BQHomeAndHotViewController>(tabs->getVc(0)->viewControllers().front());
  ASSERT_TRUE(home);
  // The sign-in stack may already be presented, so doing nothing means that this value stays the
  // same, not that it is null.
  const auto presentedBefore = tabs->presentedViewController();
  threeDtouchUitl::sharedInstance().showView(post);
  threeDtouchUitl::sharedInstance().showView(photo);
  // The camera post opens the home tab's capture screen.
  const auto shownCamera = [&]() -> std::shared_ptr<plat::ui::CameraCaptureController> {
    // Either controller may be the one that presents the camera, so both are searched.
    for (const auto& vc : {tabs->presentedViewController(), home->presentedViewController()}) {
      if (auto camera = std::dynamic_pointer_cast<plat::ui::CameraCaptureController>(vc)) return camera;
    }
    return nullptr;
  };
  EXPECT_EQ(tabs->presentedViewController(), presentedBefore) << "signed out: nothing";
  EXPECT_FALSE(shownCamera());

  signIn("42");
  // Writing the record after launch is enough for LoginMgr to report a signed-in user; no sign-in
  // screen is involved.
  ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
  threeDtouchUitl::sharedInstance().showView(photo);
  settle();
  auto camera = shownCamera();
  ASSERT_TRUE(camera);
  camera->dismissViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(shownCamera());
  // The publish screen is looked for as the controller presented by the tabs, so anything still
  // presented there has to go first.
  if (presentedBefore) {
    presentedBefore->dismissViewControllerAnimated(false);
    settle();
  }
  threeDtouchUitl::sharedInstance().showView(post);
  auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(tabs->presentedViewController());
  ASSERT_TRUE(nav);
  auto publish = std::dynamic_pointer_cast<BQPublishViewController>(nav->viewControllers().front());
  ASSERT_TRUE(publish);
  EXPECT_EQ(publish->publishType(), 1);
}

TEST_F(FirstRunVideoTest, ASignInRebuildsTheQuickActions) {
  launch();
  auto& app = plat::ui::Application::sharedApplication();
  // The items from launch are removed, so the two found afterwards can only have been built by the
  // notification.
  app.setShortcutItems({});
  plat::NotificationCenter::defaultCenter().postNotificationName("10001");
  ASSERT_EQ(app.shortcutItems().size(), 2u);
  // The expected title is looked up the same way for the current language, so the check holds
  // whichever language is active.
  EXPECT_EQ(app.shortcutItems()[1].localizedTitle, LangUtil::langForKey("cratetw", "kesra"));
  EXPECT_EQ(app.shortcutItems()[1].iconName, "rarrow@2x.png");
}

TEST_F(FirstRunVideoTest, QuickActionsNeedSystemVersionNine) {
  // 8.4 lies below the limit and 9.0 is the limit itself. 10.3 requires the version to be compared
  // as a number: as text it would sort before "9.0" and yield no items.
  for (const char* version : {"8.4", "9.0", "10.3"}) {
    SCOPED_TRACE(version);
    plat::BuildSettings::shared().overrideForTesting("device.systemVersion", Json::Value(version));
    // Cleared in each round, so items set for the previous version cannot be counted for this one.
    plat::ui::Application::sharedApplication().setShortcutItems({});
    threeDtouchUitl::sharedInstance().setTouchItem();
    EXPECT_EQ(plat::ui::Application::sharedApplication().shortcutItems().size(), std::string(version) == "8.4" ? 0u : 2u);
  }
}

}  // namespace
