/*
 * Runs the network manager's speed measurement against a byte sink on the local machine, and its
 * handling of a lost and regained network. A posted notification starts a measurement: ten copies
 * of a picture are written to the sink, the kilobytes are divided by the elapsed time, and the
 * result is stored, reported to the server and used to choose the live and P2P roles. Time is the
 * fixture's manual clock, so a speed is exact only if the clock is set to move before the
 * notification is posted. The second fixture needs no sink and drives the reachability status by
 * hand.
 */
#include <gtest/gtest.h>

#include "app/core/AppNotifications.h"
#include "platform/NotificationCenter.h"

#include <cmath>

#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Text.h"
#include "app/core/LangUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"
#include "testnet/speedtest/SpeedTestSink.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

class NetMgrTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    std::string error;
    // The sink is started with port 0 rather than a fixed number, so its port is asked for only
    // after the start.
    ASSERT_TRUE(sink_.start(0, &error)) << error;
    plat::BuildSettings::shared().overrideForTesting("speedTest.host", "127.0.0.1");
    plat::BuildSettings::shared().overrideForTesting("speedTest.port", static_cast<int>(sink_.port()));
  }
  void TearDown() override {
    // The log hook goes first: it captures this fixture and its clock, and the base's tear-down
    // still drains queued work that may log. The sink stops last, so that such work still finds
    // its peer.
    plat::ConsoleLog::setSink(nullptr);
    ManagerTest::TearDown();
    sink_.stop();
  }
  NetMgr& mgr() { return NetMgr::sharedInstance(); }
  // The size of one test unit, worked out from the picture itself so that the expected speeds
  // follow if the picture changes.
  int64_t unitBytes() {
    return static_cast<int64_t>(ImageUtil::getByteWithImage(plat::ui::Image::imageNamed("checknetres.jpg")).size());
  }
  // Moves the clock by `seconds` when the first test unit's write is told
  // (before it is counted).
  void advanceOnFirstWrite(double seconds) {
    // The flag is shared because the hook outlives this call.
    auto done = std::make_shared<bool>(false);
    plat::ConsoleLog::setSink([this, done, seconds](std::string_view, std::string_view message) {
      // The log text is the signal here: if its wording or the tag changes, the clock never moves.
      // The flag is set before the clock advances, so a message logged during the advance cannot
      // move it again.
      if (*done || message.find("didWrite tag:10089") == std::string_view::npos) return;
      *done = true;
      clock_->advanceSeconds(seconds);
    });
  }
  std::string storedSpeed() {
    return plat::UserDefaults::standardUserDefaults().stringForKey(kSaveCurrentSpeedKey).value_or("<none>");
  }
  testnet::SpeedTestSink sink_;
};

TEST_F(NetMgrTest, ATestEndsWithItsTenthWriteOnceAndIsStored) {
  advanceOnFirstWrite(2);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  EXPECT_EQ(mgr().currentNetSpeed(), 52);  // the middle profile until a result
  ASSERT_TRUE(runUntil([&] { return mgr().isCheckSpeed(); }));
  EXPECT_EQ(mgr().writeFinishedNum(), 10);
  EXPECT_EQ(mgr().unitSize(), unitBytes());
  // The division by 1024 is a whole-number one and comes before the division by time. With units
  // of 10300 bytes, 103000 / 1024 gives 100, and over 2 seconds the speed is 50.
  const double expected = static_cast<double>(10 * unitBytes() / 1024) / 2.0;
  EXPECT_DOUBLE_EQ(mgr().currentNetSpeed(), expected);
  EXPECT_EQ(storedSpeed(), plat::text::format("%f", expected));
  // A finished write only means that the bytes were handed over; the sink may still be reading
  // them, hence the wait.
  EXPECT_TRUE(runUntil([&] { return sink_.bytesReceived() == static_cast<uint64_t>(10 * unitBytes()); }))
      << sink_.bytesReceived() << " of " << 10 * unitBytes();
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  // The time cap comes later and changes nothing.
  clock_->advanceSeconds(10);
  // The clock is now 12 seconds past the start of the writes. Draining and settling give a second
  // result or report the chance to appear before the checks that there is none.
  plat::WorkQueue::global().drain();
  settle();
  EXPECT_DOUBLE_EQ(mgr().currentNetSpeed(), expected);
  EXPECT_EQ(countOf("base/bug/gather"), 1u);
  const auto report = requestsTo("/liveapi/base/bug/gather")[0];
  EXPECT_NE(report.field("text").value_or("").find(
                "页面：NetMgr-错误信息：" + plat::text::format("当前网速为speed : %f kb", expected)),
            std::string::npos);
  EXPECT_TRUE(runUntil([&] { return mgr().socket()->isDisconnected(); }));
}

TEST_F(NetMgrTest, TheTimeCapGivesTheOneResultWithTheWritesSoFar) {
  advanceOnFirstWrite(10);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  ASSERT_TRUE(runUntil([&] { return mgr().isCheckSpeed(); }));
  settle();
  // The cap fired 10 s after the writes began; whichever writes had been
  // counted by then (none, when it came first) make the speed.
  bool matched = false;
  // How many writes were counted before the cap is a race, so each possible count is tried. With
  // units of 10300 bytes and three writes, 30900 / 1024 gives 30, and over 10 seconds the speed is
  // 3. Exact comparison works because the arithmetic is the same.
  for (int64_t k = 0; k <= 10; ++k) {
    if (mgr().currentNetSpeed() == static_cast<double>(k * unitBytes() / 1024) / 10.0) matched = true;
  }
  EXPECT_TRUE(matched) << mgr().currentNetSpeed();
  EXPECT_EQ(storedSpeed(), plat::text::format("%f", mgr().currentNetSpeed()));
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  // A first report has arrived; the extra wait is there to catch a second one.
  settle();
  EXPECT_EQ(countOf("base/bug/gather"), 1u);
}

TEST_F(NetMgrTest, ASecondTestReconnectsAndMeasuresAgain) {
  advanceOnFirstWrite(2);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  ASSERT_TRUE(runUntil([&] { return mgr().isCheckSpeed(); }));
  const double first = mgr().currentNetSpeed();
  ASSERT_TRUE(runUntil([&] { return mgr().socket()->isDisconnected(); }));
  // The first hook is used up, as its flag is set, so the second test needs its own.
  advanceOnFirstWrite(4);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  EXPECT_EQ(mgr().currentNetSpeed(), first);  // kept until the new result
  // This wait relies on the flag dropping when the new test starts; if it stayed true, the old
  // speed would be compared below.
  ASSERT_TRUE(runUntil([&] { return mgr().isCheckSpeed(); }));
  // The same bytes over 4 seconds instead of 2 give half the speed.
  EXPECT_DOUBLE_EQ(mgr().currentNetSpeed(), first / 2);
  EXPECT_TRUE(runUntil([&] { return sink_.connectionsAccepted() == 2; })) << sink_.connectionsAccepted();
}

// `after` is the speed the manager holds once a role was asked for, as asking can change it.
struct LevelCase {
  double speed;
  const char* live;
  const char* p2p;
  double after;
};

TEST_F(NetMgrTest, SpeedLevelsChooseTheRoles) {
  // A measurement is finished first, so that the speeds set by hand below decide and not the
  // stored one.
  advanceOnFirstWrite(2);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  ASSERT_TRUE(runUntil([&] { return mgr().isCheckSpeed(); }));
  DeviceMgr::sharedInstance().setIsTestSpeed(true);
  // Both limits belong to the lower level: 50 is still level 1 and 80 still level 2. Speeds under
  // 50 are raised to 50. NaN compares false with any limit, and the top level is expected for it.
  for (const LevelCase& c : {LevelCase{50, "livelv1", "p2plv1", 50}, LevelCase{10, "livelv1", "p2plv1", 50},
                             LevelCase{0, "livelv1", "p2plv1", 50}, LevelCase{50.5, "livelv2", "p2plv2", 50.5},
                             LevelCase{80, "livelv2", "p2plv2", 80}, LevelCase{80.5, "livelv3", "p2plv3", 80.5},
                             LevelCase{NAN, "livelv3", "p2plv3", NAN}}) {
    mgr().setCurrentNetSpeed(c.speed);
    EXPECT_EQ(mgr().getLiveRoleName(), c.live) << c.speed;
    // The speed is set again because the first question may have raised it, for example from 10 to
    // 50.
    mgr().setCurrentNetSpeed(c.speed);
    EXPECT_EQ(mgr().getP2pRoleName(), c.p2p) << c.speed;
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(c.after)) {
      EXPECT_TRUE(std::isnan(mgr().currentNetSpeed()));
    } else {
      EXPECT_EQ(mgr().currentNetSpeed(), c.after) << c.speed;
    }
  }
}

TEST_F(NetMgrTest, WithoutTheSpeedTestTheRolesAreAutomaticAndNothingIsRead) {
  // A stored 90 would mean level 3 and the speed of 10 level 1; neither may show, and the 10 is
  // not raised to 50 either.
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value("90.000000"), kSaveCurrentSpeedKey);
  mgr().setCurrentNetSpeed(10);
  EXPECT_EQ(mgr().getLiveRoleName(), "AutoLive");
  EXPECT_EQ(mgr().getP2pRoleName(), "AutoP2P");
  EXPECT_EQ(mgr().currentNetSpeed(), 10);
}

TEST_F(NetMgrTest, WithoutATestTheStoredSpeedDecidesAsAWholeNumber) {
  DeviceMgr::sharedInstance().setIsTestSpeed(true);
  EXPECT_EQ(mgr().getLiveRoleName(), "livelv1");  // none stored: 0, raised to 50
  EXPECT_EQ(mgr().currentNetSpeed(), 50);
  struct Stored {
    const char* text;
    const char* role;
  };
  // The stored text is cut to a whole number before the limits apply: "80.500000" counts as 80 and
  // stays at level 2, although 80.5 set directly gives level 3. Nothing is reset between the rows,
  // so the text has to be read anew at each question.
  for (const Stored& s : {Stored{"80.500000", "p2plv2"}, Stored{"81.000000", "p2plv3"},
                          Stored{"50.900000", "p2plv1"}}) {
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value(s.text), kSaveCurrentSpeedKey);
    EXPECT_EQ(mgr().getP2pRoleName(), s.role) << s.text;
  }
}

TEST_F(NetMgrTest, AnUnreachableHostGivesSpeedZeroAndTheLowestProfile) {
  // The port is kept before the sink stops, so that the manager is pointed at a port where the
  // sink no longer listens.
  const uint16_t port = sink_.port();
  sink_.stop();
  plat::BuildSettings::shared().overrideForTesting("speedTest.port", static_cast<int>(port));
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
  ASSERT_TRUE(runUntil([&] { return mgr().socket()->isDisconnected(); }));
  DeviceMgr::sharedInstance().setIsTestSpeed(true);
  clock_->advanceSeconds(1);
  EXPECT_EQ(mgr().getLiveRoleName(), "livelv1");
  // The measured 0 is what gets stored; the raise to 50 touches only the speed held in memory.
  EXPECT_EQ(storedSpeed(), "0.000000");
  EXPECT_EQ(mgr().currentNetSpeed(), 50);
}

class NetworkStateTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // WiFi is set before the manager is reset, so that it starts from a reachable network, and the
    // observer is added after both.
    reach().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
    NetMgr::sharedInstance().resetForTesting();
    NotificationUtil::registerNotification(this, [this](const plat::Notification&) { ++changes_; },
                                           kNotificationNetworkChange);
    answer("account/info/getBasic", 0, Json::Value(Json::objectValue));
  }
  void TearDown() override {
    // The observer captures this fixture, and the base's tear-down clears the reachability status,
    // so it is removed before that.
    NotificationUtil::removeObserver(this);
    ManagerTest::TearDown();
  }
  plat::net::Reachability& reach() { return plat::net::Reachability::sharedInstance(); }
  // Returns once the change has been announced, so callers can check its effects at once. The
  // count is taken before the status is set, in case the announcement comes immediately. The
  // status passed must be a real change.
  void become(plat::net::NetworkStatus status) {
    const int before = changes_;
    reach().setStatusForTesting(status);
    ASSERT_TRUE(runUntil([&] { return changes_ > before; }));
  }
  int changes_ = 0;
};

TEST_F(NetworkStateTest, LosingTheNetworkIsToldAndRegainingItRestartsTheSignedInStartUp) {
  EXPECT_TRUE(NetMgr::sharedInstance().getNetStatus());
  apptest::signIn("77", "tok");
  EXPECT_FALSE(plat::ui::Toast::current());
  become(plat::net::NetworkStatus::NotReachable);
  EXPECT_FALSE(NetMgr::sharedInstance().getNetStatus());
  EXPECT_EQ(changes_, 1);
  auto toast = plat::ui::Toast::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), LangUtil::langForKey("demvo_tip_net_connect_error_check", "demvo"));
  EXPECT_EQ(toast->settings().gravity, plat::ui::ToastGravity::Center);
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), 0u);
  // The notice of the loss is cleared, so that any toast found after the network returns would be
  // a new one.
  plat::ui::Toast::resetForTesting();
  become(plat::net::NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(NetMgr::sharedInstance().getNetStatus());
  EXPECT_FALSE(plat::ui::Toast::current());  // regaining it is not told
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
}

TEST_F(NetworkStateTest, RegainingTheNetworkDuringASignInDoesNotStartItTwice) {
  apptest::signIn("77", "tok");
  auto slow = testnet::Answer::envelope(0, "", Json::Value(Json::objectValue));
  // The slow answer keeps the first request under way while the network goes and comes back.
  slow.delay = std::chrono::milliseconds(500);
  server_.setAnswer("/liveapi/account/info/getBasic", slow);
  bool loaded = false;
  plat::NotificationCenter::defaultCenter().addObserver(
      &loaded, kNotificationUserInfoLoaded, [&loaded](const plat::Notification&) { loaded = true; });
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  ASSERT_TRUE(LoginMgr::sharedInstance().isLogining());
  become(plat::net::NetworkStatus::NotReachable);
  become(plat::net::NetworkStatus::ReachableViaWiFi);
  ASSERT_TRUE(runUntil([&] { return loaded; }));
  settle();
  // The observer is keyed by the address of a local variable and writes to it, so it must be gone
  // before the test returns.
  plat::NotificationCenter::defaultCenter().removeObserver(&loaded);
  EXPECT_EQ(countOf("account/info/getBasic"), 1u);
  // The IM hand-over that follows keeps the sign-in under way.
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogining());
}

TEST_F(NetworkStateTest, SignedOutNothingIsRestarted) {
  become(plat::net::NetworkStatus::NotReachable);
  become(plat::net::NetworkStatus::ReachableViaWiFi);
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), 0u);
  // Both changes are still announced when nobody is signed in; only the reload of the user's data
  // is left out.
  EXPECT_EQ(changes_, 2);
}

}  // namespace
