// The kit's start-up, switches, version, log settings and manager
// registry. Lines are read from the console (the kit runs without its IM
// part where a test reads them) and the crash-report kit's record.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "imkit/Vossa/source/ZELInnerRunloop.h"
#include "platform/BuildSettings.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"

namespace {

using vossatest::KitTest;

constexpr const char* kVersion = "v1.9.2.6448.6447";

class ZELManagerStart : public KitTest {};

TEST_F(ZELManagerStart, ASecondStartOnlyLogsThatItSkips) {
  im().disableIM();
  auto kit = InstallCrashKit();
  ASSERT_EQ(im().initSdk(1400012345, "8765"), 0);
  ASSERT_EQ(starts.size(), 1u);
  const size_t kitCalls = kit->recorder().calls().size();
  // The run-loop thread announces itself once it runs: that line has gone
  // out when a call queued on the thread has run.
  ZELInnerRunloop::instance().thread()->perform([] {}, true);

  plat::ConsoleLog::Capture console;
  EXPECT_EQ(im().initSdk(77, "9"), 0);
  EXPECT_EQ(console.messages(), std::vector<std::string>{"[Vossa]Has InitSDK, skip"});
  EXPECT_EQ(starts.size(), 1u) << "the transport is not touched again";
  EXPECT_EQ(kit->recorder().calls().size(), kitCalls) << "nor the crash reporter";
  EXPECT_EQ(im().user()->sdkAppId, 1400012345) << "the arguments are ignored";
}

TEST_F(ZELManagerStart, WithoutArgumentsTheCrashReporterIsConfiguredButNotStarted) {
  im().disableIM();
  auto kit = InstallCrashKit();
  ASSERT_EQ(im().initSdk(), 0);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(im().user()->sdkAppId, 0);

  const auto component = kit->recorder().callsOf("setComponentIdentifier");
  ASSERT_EQ(component.size(), 1u);
  EXPECT_EQ(component[0].args["identifier"].asString(),
            plat::BuildSettings::shared().string("im.crashReportComponentId"));
  EXPECT_EQ(component[0].args["version"].asString(), kVersion);
  const auto config = kit->recorder().callsOf("setSdkConfig");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0].args["key"].asString(), "IM_SDK_VER");
  EXPECT_EQ(config[0].args["value"].asString(), kVersion);
  EXPECT_FALSE(kit->isStarted());
}

TEST_F(ZELManagerStart, TheAccountTypeReachesTheTransportAsItsLeadingNumber) {
  im().disableIM();
  auto kit = InstallCrashKit();
  plat::ConsoleLog::Capture console;
  ASSERT_EQ(im().initSdk(1400, "abc"), 0);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (std::array<int32_t, 3>{0, 1400, 0}));
  const auto started = kit->recorder().callsOf("startWithAppId");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].args["appId"].asString(), "i1400");
  EXPECT_TRUE(console.contains("[Vossa]start fennix: id=i1400"));
  EXPECT_TRUE(console.contains("[Vossa]InitSdk|1-Init|Succ|version=v1.9.2.6448.6447, "
                               "sdkappid=1400, drxappid=" +
                               YorSDKProxy::getDrxAppid()));
}

TEST_F(ZELManagerStart, ATransportThatYieldsNothingFailsAndTheNextStartRunsEveryStep) {
  im().disableIM();
  RecordTransportStarts(false);
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(im().initSdk(5, "1"), 1);
  EXPECT_FALSE(ZELManager::isInitialized());
  for (const std::string& line : console.messages()) {
    EXPECT_EQ(line.find("InitSdk|1-Init"), std::string::npos) << line;
  }

  console.clear();
  RecordTransportStarts(true);
  EXPECT_EQ(im().initSdk(6, "2"), 0);
  EXPECT_TRUE(ZELManager::isInitialized());
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1], (std::array<int32_t, 3>{0, 6, 2}));
  EXPECT_TRUE(console.contains("[Vossa]enableIM=0, enableAnalytics=0, enableCrashReport=1"));
  EXPECT_TRUE(console.contains(
      "[Vossa]InitSdk|1-Init|Succ|version=v1.9.2.6448.6447, sdkappid=6, drxappid=" +
      YorSDKProxy::getDrxAppid()));
}

TEST_F(ZELManagerStart, VersionsOfTheCoreAndTheTransport) {
  EXPECT_EQ(im().GetVersion(), kVersion);
  EXPECT_EQ(im().GetYORVersion(), YorSDKProxy::getSDKVer());
}

TEST_F(ZELManagerStart, AnAbsentCrashReportKitSwitchesCrashReportsOff) {
  plat::CrashReportKit::setLinked(nullptr);
  ZELGlobalConfig::sharedInstance().resetForTesting();
  EXPECT_FALSE(ZELGlobalConfig::sharedInstance().enableCrashReport());
  EXPECT_TRUE(ZELGlobalConfig::sharedInstance().enableIM());
  EXPECT_FALSE(ZELGlobalConfig::sharedInstance().enableAnalytics());
  // Calls without the kit do nothing.
  ZELFennixWapper::startWithAppId("i1");
  im().disableIM();
  EXPECT_EQ(im().initSdk(9, "1"), 0);
}

TEST_F(ZELManagerStart, SwitchesTurnTheirFieldOff) {
  ZELGlobalConfig& config = ZELGlobalConfig::sharedInstance();
  config.setEnableAnalytics(true);
  im().disableCrashReport();
  im().disableAnalytics();
  im().disableAutoReport();
  im().disableRecentContact();
  im().disableIM();
  EXPECT_FALSE(config.enableCrashReport());
  EXPECT_FALSE(config.enableAnalytics());
  EXPECT_FALSE(config.enableAutoReport());
  EXPECT_FALSE(config.enableRecentContact());
  EXPECT_FALSE(config.enableIM());
  EXPECT_TRUE(config.enableLogPrint());
}

TEST_F(ZELManagerStart, LevelNamesFollowTheNumbersFromZeroToFour) {
  const std::pair<int64_t, const char*> cases[] = {
      {4, "DEBUG"}, {0, "FATAL"}, {7, "FATAL"}, {1, "ERROR"}, {-1, "ERROR"},
      {2, "WARN"},  {3, "INFO"},
  };
  for (const auto& [level, name] : cases) {
    im().setLogLevel(level);
    im().setLogListenerLevel(level);
    EXPECT_EQ(im().getLogLevel(), level);
    EXPECT_EQ(im().getLogLevelString(), name) << level;
    EXPECT_EQ(im().getLogListenerLevel(), level);
    EXPECT_EQ(im().getLogListenerLevelString(), name) << level;
  }
}

TEST_F(ZELManagerStart, LogAndVideoFoldersEndInOneSlash) {
  const std::string home = plat::AppPaths::home();
  const std::string base = home.back() == '/' ? home.substr(0, home.size() - 1) : home;
  EXPECT_EQ(im().getLogPath(), base + "/Library/Caches/");
  EXPECT_EQ(im().getVideoCachePath(), base + "/Library/Caches/video/");
  im().disableIM();
  plat::ConsoleLog::Capture console;
  im().initLogSettings(false, "/logs/here/");
  EXPECT_EQ(im().getLogPath(), "/logs/here/");
  EXPECT_FALSE(im().getIsLogPrintEnabled());
  EXPECT_TRUE(console.contains("[Vossa]user call initLogSettings:isEnableLogPrint=0, path=/logs/here/"));
}

TEST_F(ZELManagerStart, TheRegistryFindsManagersByTheirCurrentUser) {
  auto a = ZELManager::newManager();
  auto b = ZELManager::newManager();
  a->userConfig()->currentUser = "alice";
  b->userConfig()->currentUser = "alice";
  EXPECT_EQ(ZELManager::getManager("alice"), a) << "the first registered one";
  EXPECT_EQ(ZELManager::getManager("bob"), nullptr);
  ZELManager::deleteManager(a);
  EXPECT_EQ(ZELManager::getManager("alice"), b);

  // Without a registered manager only the shared one's own user is served.
  im().userConfig()->currentUser = "carol";
  EXPECT_EQ(ZELManager::managerFor("carol"), ZELManager::sharedPointer());
  EXPECT_EQ(ZELManager::managerFor("dave"), nullptr);
  EXPECT_EQ(ZELManager::getManager("carol"), nullptr) << "the shared manager is not registered";
}

TEST_F(ZELManagerStart, ANewManagerIsSignedOutWithDebugLevels) {
  auto m = ZELManager::newManager();
  EXPECT_EQ(m->loginStatus(), ZELLoginStatusSignedOut);
  EXPECT_FALSE(m->isLogin());
  EXPECT_EQ(m->getLogLevel(), 4);
  EXPECT_EQ(m->getLogListenerLevel(), 4);
  EXPECT_EQ(m->getEnv(), 0);
  EXPECT_FALSE(m->getLoginUser());
  m->setEnv(3);
  EXPECT_EQ(m->getEnv(), 3);
  EXPECT_EQ(m->networkStatus(), ZELNetworkStatusDisconnected);
}

}  // namespace
