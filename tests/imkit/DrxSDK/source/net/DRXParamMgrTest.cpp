/*
 * Checks how the parameter store guards its values. Each setter compares every argument with a
 * fixed range, takes it if it fits and otherwise keeps the value already held, so one call can
 * change some fields and leave others. The two switches differ: any number is accepted, and only
 * those above zero turn them on. Each setter also logs its raw arguments before anyone can tell
 * from the fields whether they were taken. Every test builds its own object, so no value carries
 * over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

TEST(DRXParamMgr, DefaultsOfEveryParameter) {
  const DRXParamMgr params;
  EXPECT_EQ(params.connTimeout, 10);
  EXPECT_EQ(params.pingTimeout, 20);
  EXPECT_EQ(params.pingBlockCheckTimeout, 5);
  EXPECT_EQ(params.regInTimeNetErrorNum, 5);
  EXPECT_EQ(params.wifiConnTimeout, 10);
  EXPECT_EQ(params.xgConnTimeout, 10);
  EXPECT_EQ(params.wifiPkgTimeout, 30);
  EXPECT_EQ(params.xgPkgTimeout, 30);
  EXPECT_EQ(params.tcpCheckInterval, 300);
  EXPECT_EQ(params.tcpCheckOkKeepTime, 60);
  EXPECT_EQ(params.networkChangeTimeout, 60);
  EXPECT_FALSE(params.openQuickHttp);
  EXPECT_FALSE(params.updateTelephonyNetworkInfoInstance);
}

TEST(DRXParamMgr, UpdateParamsChecksEachValueOnItsOwn) {
  DRXParamMgr params;
  // 1 is below the range 2..300 and 400 above it, so both defaults stay; 50 fits 1..100 and is
  // taken from the same call.
  params.DrxUpdateParams(1, 400, 50);
  EXPECT_EQ(params.connTimeout, 10);
  EXPECT_EQ(params.pingTimeout, 20);
  EXPECT_EQ(params.regInTimeNetErrorNum, 50);
  params.DrxUpdateParams(2, 300, 100);
  EXPECT_EQ(params.connTimeout, 2);
  EXPECT_EQ(params.pingTimeout, 300);
  EXPECT_EQ(params.regInTimeNetErrorNum, 100);
  // All three miss by one, so the values from the previous call stay rather than the defaults.
  params.DrxUpdateParams(301, 1, 101);
  EXPECT_EQ(params.connTimeout, 2);
  EXPECT_EQ(params.pingTimeout, 300);
  EXPECT_EQ(params.regInTimeNetErrorNum, 100);
  params.DrxUpdateParams(300, 2, 1);
  EXPECT_EQ(params.connTimeout, 300);
  EXPECT_EQ(params.pingTimeout, 2);
  EXPECT_EQ(params.regInTimeNetErrorNum, 1);
}

// Each single-range update against the edges of its range.
TEST(DRXParamMgr, RangesOfTheOtherUpdates) {
  struct Case {
    const char* name;
    std::function<void(DRXParamMgr&, int32_t)> update;
    std::function<int32_t(const DRXParamMgr&)> read;
    int32_t low;
    int32_t high;
  };
  // Where an update takes two values, the other one is passed at its default, so only the value
  // under test can change.
  const Case cases[] = {
      {"wifiConn", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateConnTimeout(v, 10); },
       [](const DRXParamMgr& p) { return p.wifiConnTimeout; }, 2, 30},
      {"xgConn", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateConnTimeout(10, v); },
       [](const DRXParamMgr& p) { return p.xgConnTimeout; }, 2, 30},
      {"networkChange", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateDelayNetworkChangeTimeout(v); },
       [](const DRXParamMgr& p) { return p.networkChangeTimeout; }, 2, 300},
      {"pingBlockCheck", [](DRXParamMgr& p, int32_t v) { p.DrxUpdatePingBlockCheckTimeout(v); },
       [](const DRXParamMgr& p) { return p.pingBlockCheckTimeout; }, 2, 30},
      {"wifiPkg", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateRecvPkgTimeout(v, 30); },
       [](const DRXParamMgr& p) { return p.wifiPkgTimeout; }, 2, 120},
      {"xgPkg", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateRecvPkgTimeout(30, v); },
       [](const DRXParamMgr& p) { return p.xgPkgTimeout; }, 2, 120},
      {"tcpCheckInterval", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateTcpCheckParams(v, 60); },
       [](const DRXParamMgr& p) { return p.tcpCheckInterval; }, 10, 86400},
      {"tcpCheckOkKeepTime", [](DRXParamMgr& p, int32_t v) { p.DrxUpdateTcpCheckParams(300, v); },
       [](const DRXParamMgr& p) { return p.tcpCheckOkKeepTime; }, 10, 86400},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that initial is the default.
    DRXParamMgr params;
    const int32_t initial = c.read(params);
    // The refusals come first, while the default is still held: for a range of 2..30 these are 1
    // and 31. Then both edges are accepted.
    c.update(params, c.low - 1);
    EXPECT_EQ(c.read(params), initial) << c.name;
    c.update(params, c.high + 1);
    EXPECT_EQ(c.read(params), initial) << c.name;
    c.update(params, c.low);
    EXPECT_EQ(c.read(params), c.low) << c.name;
    c.update(params, c.high);
    EXPECT_EQ(c.read(params), c.high) << c.name;
    // By now the upper edge is held, so this shows that a refusal keeps the latest accepted value
    // and does not go back to the default.
    c.update(params, -5);
    EXPECT_EQ(c.read(params), c.high) << c.name;
  }
}

TEST(DRXParamMgr, RecvPkgTimeoutTakesTheValueInRangeOnly) {
  DRXParamMgr params;
  // 121 is one above the upper limit of 120, while 2 is the lower limit, so only the second field
  // changes.
  params.DrxUpdateRecvPkgTimeout(121, 2);
  EXPECT_EQ(params.wifiPkgTimeout, 30);
  EXPECT_EQ(params.xgPkgTimeout, 2);
}

TEST(DRXParamMgr, SwitchesAreOnOnlyAboveZero) {
  DRXParamMgr params;
  params.DrxUpdateOpenQuickHttp(1);
  EXPECT_TRUE(params.openQuickHttp);
  params.DrxUpdateOpenQuickHttp(0);
  EXPECT_FALSE(params.openQuickHttp);
  // Turned on first, so that -1 has something to turn off: a negative number is not ignored here
  // as it is by the ranged updates.
  params.DrxUpdateOpenQuickHttp(7);
  params.DrxUpdateOpenQuickHttp(-1);
  EXPECT_FALSE(params.openQuickHttp);
  params.DrxUpdateTelephonyNetworkInfoInstance(2);
  EXPECT_TRUE(params.updateTelephonyNetworkInfoInstance);
  params.DrxUpdateTelephonyNetworkInfoInstance(-1);
  EXPECT_FALSE(params.updateTelephonyNetworkInfoInstance);
}

TEST(DRXParamMgr, EveryUpdateLogsItsArgumentsEvenWhenRefused) {
  // Capturing starts before the first update, so the list below must account for each line.
  DrxLogCapture log;
  DRXParamMgr params;
  params.DrxUpdateParams(1, 400, 50);
  params.DrxUpdateConnTimeout(3, 4);
  params.DrxUpdateDelayNetworkChangeTimeout(500);
  params.DrxUpdateOpenQuickHttp(1);
  params.DrxUpdatePingBlockCheckTimeout(6);
  params.DrxUpdateRecvPkgTimeout(121, 2);
  params.DrxUpdateTcpCheckParams(9, 10);
  params.DrxUpdateTelephonyNetworkInfoInstance(0);
  // One line per call, in call order and with the arguments as passed, including the refused 1,
  // 400, 500, 121 and 9. The ping block check is logged under a name without "Ping".
  const std::vector<std::string> expected = {
      "update drx param, connTimeout:1, pingTimeout:400, regInTimeNetErrorNum:50",
      "update drx param, wifiConn:3, xgConn:4",
      "DrxUpdateDelayNetworkChangeTimeout:500",
      "DrxUpdateOpenQuickHttp:1",
      "DrxUpdateBlockCheckTimeout:6",
      "update drx param, wifiPkg:121, xgPkg:2",
      "update drx param, tcpCheckInterval:9, tcpCheckOkKeepTime:10",
      "DrxUpdateTelephonyNetworkInfoInstance:0",
  };
  const auto lines = log.lines();
  // Must hold before the loop, which uses one index for both lists. It also shows that nothing
  // else was logged.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, expected[i]);
    EXPECT_EQ(lines[i].level, 1);
    EXPECT_EQ(lines[i].tag, "@XX");
  }
}

}  // namespace
