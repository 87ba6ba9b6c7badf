// The kit logger: level filtering by the manager, the application's log
// function, the console form without the IM part, the core's log with it,
// and the bridge's crash-report tags.
#include <gtest/gtest.h>

#include <atomic>

#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"

namespace {

using vossatest::KitTest;

class KitLogger : public KitTest {};

// A line is written if its level is at most the manager's, or if the application has set a log
// function, which lifts the limit. So level 4 is dropped under manager level 3, but written once a
// function is set.
TEST_F(KitLogger, TheManagersLevelFiltersLinesUnlessTheApplicationLogs) {
  // With the IM part off, lines go to the console, where the capture can see them.
  im().disableIM();
  struct Case {
    int64_t managerLevel;
    bool extLogger;
    int lineLevel;
    bool written;
  };
  const Case cases[] = {
      {3, false, 4, false}, {3, false, 3, true}, {3, true, 4, true}, {3, true, 3, true},
      {0, false, 1, false}, {0, true, 1, true},  {7, false, 4, true}, {1, false, 2, false},
  };
  for (const Case& c : cases) {
    im().setLogLevel(c.managerLevel);
    // An empty function takes away the one set by the case before; otherwise the filter would stay
    // lifted.
    im().setLogFunc(c.extLogger ? ZELManager::LogFunc([](int, const std::string&) {})
                                : ZELManager::LogFunc());
    // Made anew for each case, so it holds at most the one line written below.
    plat::ConsoleLog::Capture console;
    VOSSA_LOG(c.lineLevel, "line %d", 42);
    const std::vector<std::string> expected =
        c.written ? std::vector<std::string>{"[Vossa]line 42"} : std::vector<std::string>{};
    EXPECT_EQ(console.messages(), expected)
        << "manager " << c.managerLevel << " ext " << c.extLogger << " line " << c.lineLevel;
  }
}

TEST_F(KitLogger, TheManagersLogWritesUnderItsTagWithoutSourcePosition) {
  im().disableIM();
  plat::ConsoleLog::Capture console;
  im().log(2, "yor", "transport line");
  // A null text writes nothing, not even the tag, which is why one line is expected below.
  OMCustomLogger::sharedInstance().log(2, "Vossa", "f.cpp", "fn", 1, nullptr);
  EXPECT_EQ(console.messages(), std::vector<std::string>{"[yor]transport line"});
}

TEST_F(KitLogger, WithTheIMPartLinesReachTheApplicationThroughTheCoreLog) {
  // Guards `lines`, since the log function may be called from another thread than the test's.
  std::mutex m;
  std::vector<std::pair<int, std::string>> lines;
  im().setLogLevel(3);
  im().setLogFunc([&](int level, const std::string& text) {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(level, text);
  });
  ASSERT_EQ(im().initSdk(1400012345, "8765"), 0);
  VOSSA_LOGI("info line %s", "at the manager level");
  // Level 4 lies past the manager's 3, but the log function set above lets it through.
  VOSSA_LOGD("debug line %s", "below the manager level");
  auto has = [&](const std::string& part) {
    std::lock_guard<std::mutex> lock(m);
    for (const auto& [level, text] : lines) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  };
  // Lines reach the function some time after the call. Waiting for the second one covers the first
  // as well, as they arrive in order.
  ASSERT_TRUE(vossatest::PumpUntil([&] { return has("below the manager level"); }));
  EXPECT_TRUE(has("[Vossa]info line at the manager level"));
  // Taken only after the last call of has(), which locks the same mutex; holding it earlier would
  // block the test for good.
  std::lock_guard<std::mutex> lock(m);
  for (const auto& [level, text] : lines) {
    if (text.find("below the manager level") != std::string::npos) {
      EXPECT_EQ(level, 4);
    }
  }
}

// While reporting is off, both setters leave no trace on the console or in the crash kit. The
// inner scope ends the first capture before the second one starts.
TEST_F(KitLogger, VossaIntFeedsTheCrashReporterOnlyWhenItIsOn) {
  im().disableIM();
  auto kit = InstallCrashKit();
  {
    plat::ConsoleLog::Capture console;
    im().disableCrashReport();
    VossaInt::sharedInstance().setAvSDKVersion("1.2");
    VossaInt::sharedInstance().setFennixComponentIdentifier("77", "1.2");
    EXPECT_TRUE(console.messages().empty());
    EXPECT_TRUE(kit->recorder().calls().empty());
  }
  ZELGlobalConfig::sharedInstance().setEnableCrashReport(true);
  plat::ConsoleLog::Capture console;
  VossaInt::sharedInstance().setAvSDKVersion("1.2");
  // Uses another version than the line above, so the two console lines can be told apart. Only
  // setAvSDKVersion stores a configuration value; this call sets the component identifier.
  VossaInt::sharedInstance().setFennixComponentIdentifier("77", "1.3");
  EXPECT_EQ(console.messages(),
            (std::vector<std::string>{"[Vossa]AV_SDK_VER=1.2", "[Vossa]AV_SDK_VER=1.3"}));
  const auto config = kit->recorder().callsOf("setSdkConfig");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0].args["key"].asString(), "AV_SDK_VER");
  EXPECT_EQ(config[0].args["value"].asString(), "1.2");
  const auto component = kit->recorder().callsOf("setComponentIdentifier");
  ASSERT_EQ(component.size(), 1u);
  EXPECT_EQ(component[0].args["identifier"].asString(), "77");
}

// From 1 to 5 the kit's level is 1 << (level - 1), so 3 becomes 4 and 5 becomes 16. Level 0 stays
// 0, and -1 ends up at 16 like the highest.
TEST_F(KitLogger, CrashReportLevelsMapToTheKitsScale) {
  auto kit = InstallCrashKit();
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {-1, 16}};
  for (const auto& [level, kitLevel] : cases) {
    VossaInt::sharedInstance().logFennix(level, "av", "text");
    const auto logs = kit->recorder().callsOf("log");
    // Has to stop the test, because back() on an empty list is undefined. The recorder keeps the
    // calls of earlier rounds, so the newest is the last.
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().args["level"].asInt(), kitLevel) << level;
    EXPECT_EQ(logs.back().args["tag"].asString(), "av");
  }
}

}  // namespace
