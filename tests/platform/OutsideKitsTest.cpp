/*
 * Runs the local versions of the outside kits (analytics, sharing, payment, push, chat apps,
 * calls) and checks what they record and answer. Most checks go through a kit's recorder, which
 * keeps each call's operation name, JSON arguments and sequence number. Answers that come back
 * later need a push: the push client's arrive when the main loop is run, the call center's on
 * another thread that the test waits for. The shared kits, the call center factory and the main
 * loop are process-wide, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/CallCenter.h"
#include "platform/LocalAnalytics.h"
#include "platform/LocalCallCenter.h"
#include "platform/LocalPaymentKit.h"
#include "platform/LocalPushClient.h"
#include "platform/LocalQQKit.h"
#include "platform/LocalShareKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/MainLoop.h"

namespace plat {
namespace {

TEST(OutsideKitsTest, SharedKitsAreLocalUntilAnotherIsInstalled) {
  // The cast yields null for any other implementation, so this also fails if an earlier test left
  // its own kit installed.
  EXPECT_NE(dynamic_cast<LocalAnalytics*>(&Analytics::shared()), nullptr);
  auto mine = std::make_shared<LocalAnalytics>();
  Analytics::setShared(mine);
  EXPECT_EQ(&Analytics::shared(), mine.get());
  Analytics::shared().beginLogPageView("Home");
  Analytics::shared().endLogPageView("Home");
  Analytics::shared().event("10001", "https://ads.test/a");
  EXPECT_EQ(mine->recorder().ops(),
            (std::vector<std::string>{"beginLogPageView", "endLogPageView", "event"}));
  const auto events = mine->recorder().callsOf("event");
  EXPECT_EQ(events.at(0).args["event"].asString(), "10001");
  EXPECT_EQ(events.at(0).args["label"].asString(), "https://ads.test/a");
  // Logging pages and events does not count as starting; in the next test startWithAppkey does.
  EXPECT_FALSE(mine->isStarted());
  // Since mine still holds the old kit, its address cannot be reused, and the inequality below
  // really means a different object.
  Analytics::setShared(nullptr);
  EXPECT_NE(&Analytics::shared(), mine.get()) << "back to a fresh local kit";
  EXPECT_NE(dynamic_cast<LocalShareKit*>(&ShareKit::shared()), nullptr);
  EXPECT_NE(dynamic_cast<LocalPaymentKit*>(&PaymentKit::shared()), nullptr);
  EXPECT_NE(dynamic_cast<LocalWeChatKit*>(&WeChatKit::shared()), nullptr);
  EXPECT_NE(dynamic_cast<LocalQQKit*>(&QQKit::shared()), nullptr);
  EXPECT_NE(dynamic_cast<LocalPushClient*>(&PushClient::shared()), nullptr);
}

TEST(OutsideKitsTest, RecordedCallsAreOrderedAcrossKits) {
  LocalAnalytics a;
  LocalPaymentKit p;
  a.setAppVersion("1.0");
  // A JSON string where an object is expected: the call is still recorded, but its clientIds
  // argument comes out as an object.
  p.initializeWithClientIdsForEnvironments(Json::Value("not an object"));
  a.startWithAppkey("k", 1, "c");
  const auto ac = a.recorder().calls();
  const auto pc = p.recorder().calls();
  ASSERT_EQ(ac.size(), 2u);
  ASSERT_EQ(pc.size(), 1u);
  // The two kits have separate recorders yet draw from one sequence, so the calls a, p, a get
  // rising numbers and can be merged into their real order.
  EXPECT_LT(ac[0].sequence, pc[0].sequence);
  EXPECT_LT(pc[0].sequence, ac[1].sequence);
  EXPECT_TRUE(pc[0].args["clientIds"].isObject()) << "only an object is taken";
  EXPECT_TRUE(a.isStarted());
}

TEST(OutsideKitsTest, ShareRegistrationAsksEachPlatformToImportThenConfigure) {
  LocalShareKit kit;
  std::vector<std::string> asked;
  kit.registerApp(
      "key", {SharePlatform::kSinaWeibo, SharePlatform::kQQ},
      [&](SharePlatform p) { asked.push_back("import " + sharePlatformName(p)); },
      [&](SharePlatform p, Json::Value& info) {
        asked.push_back("configure " + sharePlatformName(p));
        // The info is passed by reference, and what is written here is what the recorder shows as
        // appInfo. Index 1 below is the second platform, hence QQ-id.
        info["appId"] = sharePlatformName(p) + "-id";
      });
  EXPECT_EQ(asked, (std::vector<std::string>{"import SinaWeibo", "configure SinaWeibo",
                                             "import QQ", "configure QQ"}));
  EXPECT_EQ(kit.recorder().ops(), (std::vector<std::string>{"registerApp", "import", "configure",
                                                            "import", "configure"}));
  EXPECT_EQ(kit.recorder().callsOf("configure")[1].args["appInfo"]["appId"], "QQ-id");
}

// Gives each test an empty loop bound to its own thread, so that isMainThread holds in the
// answers. The reset afterwards drops leftover work whose captures would refer to locals that are
// gone.
class KitsOnTheMainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::main().resetForTesting();
    MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override { MainLoop::main().resetForTesting(); }
};

TEST_F(KitsOnTheMainLoopTest, AliasIsAnsweredLaterOnTheMainLoop) {
  LocalPushClient push;
  std::vector<std::string> answers;
  push.setAlias("1024", [&](int code, const std::vector<std::string>& tags, const std::string& alias) {
    EXPECT_TRUE(isMainThread());
    EXPECT_TRUE(tags.empty());
    answers.push_back(std::to_string(code) + ":" + alias);
  });
  EXPECT_TRUE(answers.empty()) << "never inline";
  // The answer is queued on the loop and arrives only in this call; code 0 and alias 1024 give
  // 0:1024.
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers, std::vector<std::string>{"0:1024"});
  // Bytes become lower-case hex with two digits each, so 0x01 is written 01 and keeps its leading
  // zero.
  push.registerDeviceToken({0xde, 0xad, 0x01});
  EXPECT_EQ(push.recorder().callsOf("registerDeviceToken")[0].args["deviceToken"], "dead01");
}

TEST(OutsideKitsTest, UrlsAreTheirKitsOnlyWithTheirScheme) {
  LocalWeChatKit wechat;
  EXPECT_FALSE(wechat.handleOpenURL("wx1://pay", nullptr)) << "not registered yet";
  wechat.registerApp("wx1");
  EXPECT_TRUE(wechat.handleOpenURL("wx1://pay/?ret=0", nullptr));
  EXPECT_FALSE(wechat.handleOpenURL("wx2://pay", nullptr));
  // Refused URLs are listed too: three were offered and only the second was accepted.
  EXPECT_EQ(wechat.handled().size(), 3u);
  LocalQQKit qq;
  EXPECT_TRUE(qq.handleOpenURL("qqkit1://share", nullptr));
  EXPECT_FALSE(qq.handleOpenURL("no scheme", nullptr));
}

TEST(OutsideKitsTest, CallEventsArriveOnTheCallCentresOwnQueue) {
  auto center = CallCenter::create();
  // The simulate and wait calls exist on the local type only, and the cast is null if a factory
  // supplied some other center.
  auto local = std::dynamic_pointer_cast<LocalCallCenter>(center);
  ASSERT_TRUE(local);
  std::atomic<bool> offCaller{false};
  std::vector<std::string> states;
  const auto caller = std::this_thread::get_id();
  center->setCallEventHandler([&](const std::string& state) {
    offCaller = std::this_thread::get_id() != caller;
    states.push_back(state);
  });
  local->simulateCallEvent(kCallStateDialing);
  local->simulateCallEvent(kCallStateDisconnected);
  // The handler fills states on another thread without a lock, so it may be read only after this
  // wait.
  local->waitForEvents();
  EXPECT_EQ(states, (std::vector<std::string>{kCallStateDialing, kCallStateDisconnected}));
  EXPECT_TRUE(offCaller.load());
  // The calls under way are what a test set.
  EXPECT_TRUE(center->currentCalls().empty());
  local->setCurrentCalls({kCallStateConnected});
  EXPECT_EQ(center->currentCalls(), std::vector<std::string>{kCallStateConnected});

  int made = 0;
  CallCenter::setFactory([&] {
    ++made;
    return std::make_shared<LocalCallCenter>();
  });
  CallCenter::create();
  EXPECT_EQ(made, 1);
  // The factory holds a reference to the local made, so it must be removed before the test returns
  // or a later create would use a dead variable.
  CallCenter::setFactory(nullptr);
}

}  // namespace
}  // namespace plat
