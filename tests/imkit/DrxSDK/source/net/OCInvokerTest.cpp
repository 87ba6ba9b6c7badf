// The framework's platform helper: WiFi names by access point, the stored
// server-list records, the time.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/OCInvoker.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

class OCInvokerTest : public ::testing::Test {
 protected:
  void SetUp() override { DrxGlobals::shared().reset(); }
  void TearDown() override { DrxGlobals::shared().reset(); }
  plat::ScopedTestHome home_;
};

TEST_F(OCInvokerTest, WifiNameOfAnAccessPointOnlyOnWifiAndCutTo32Bytes) {
  pathtest::TestLink link;
  DrxGlobals::shared().networkMgr = &link;
  OnDrxThread([] {
    OCInvoker::SaveWifiName("aa:bb", "office");
    OCInvoker::SaveWifiName("cc:dd", std::string(40, 'n'));
  });
  OnDrxThread([&] {
    link.netStatus = 1;
    EXPECT_EQ(OCInvoker::GetWifiNameOfBssid("aa:bb"), "office");
    EXPECT_EQ(OCInvoker::GetWifiNameOfBssid("cc:dd"), std::string(32, 'n'));
    EXPECT_EQ(OCInvoker::GetWifiNameOfBssid("ee:ff"), "");
    link.netStatus = 2;
    EXPECT_EQ(OCInvoker::GetWifiNameOfBssid("aa:bb"), "");
  });
}

TEST_F(OCInvokerTest, RemovingServerListInfosEmptiesTheTable) {
  CServerListInfo info;
  CConnModeInfo mode;
  DrxGlobals::shared().serverListInfo = &info;
  DrxGlobals::shared().connModeInfo = &mode;
  info.RecordResult("10.0.0.1", 8080, true);
  ASSERT_FALSE(info.empty());
  OnDrxThread([] { OCInvoker::RemoveServerListInfos(); });
  EXPECT_TRUE(info.empty());
  EXPECT_FALSE(info.lastSuccess());
}

TEST_F(OCInvokerTest, TimeIsTheClocksWallTime) {
  pathtest::ManualTime time;
  EXPECT_EQ(OCInvoker::GetCurrentTimeMs(), plat::Clock::current().unixMillis());
  time.clock().advanceSeconds(2.5);
  EXPECT_EQ(OCInvoker::GetCurrentTimeMs(), 1767225602500);
}

}  // namespace
