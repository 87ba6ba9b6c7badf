// The connection manager against the loopback IM access point, on the
// manual clock: connects and their reasons, the network changes, the
// frequency limit, the fall-back to HTTP, idle links, resets and the
// blocked-connection check.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "tests/imkit/DrxSDK/source/net/ConnMgrTestSupport.h"

namespace {

using connmgrtest::NetworkStatus;
using connmgrtest::SetNetwork;

class ConnMgrTest : public ::testing::Test, public connmgrtest::ConnMgrFixture {
 protected:
  void TearDown() override { Stop(); }

  // A connect check for `reason` on "drxthread", then time for its delay
  // to run out; answers whether the connect was refused as too frequent.
  bool Attempt(int32_t reason) {
    const size_t before = Refusals();
    OnDrxThread([&] { mgr->reconnectCheck(reason); });
    Advance(1.1);
    return Refusals() > before;
  }
  size_t Refusals() const {
    size_t n = 0;
    for (const auto& l : log.lines()) {
      n += l.text.rfind("Network connection is too frequent, so return.", 0) == 0 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(ConnMgrTest, FreshConnectOnWifiBuildsTheApplicationConnect) {
  Start(NetworkStatus::ReachableViaWiFi);
  ASSERT_TRUE(serverUp);
  cache->onDRXPollIpUpdated([] {
    Json::Value v;
    v["isOver"] = "1";
    return v;
  }());
  OnDrxThread([&] {
    EXPECT_TRUE(mgr->isKeepDisconnect());
    mgr->DrxConnect(false);
    EXPECT_EQ(mgr->reason(), kDrxReasonAppConnect);
    EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeTcp);
    EXPECT_EQ(mgr->GetConnState(), 1);
    EXPECT_FALSE(mgr->hasDelayConnect());
  });
  EXPECT_TRUE(log.contains("====## reconnectCheck, reason = AppInvoke_Connect"));
  EXPECT_EQ(Builds(), (std::vector<std::string>{"AppInvoke_Connect(2), source:1, wifi:1, changeIP:0"}));
  ASSERT_TRUE(Connected());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(cache->isPollIpOverImpl());
  ASSERT_TRUE(WaitOnDrxThread([&] { return cache->isTcpConnected(); }));
  const auto states = States();
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[0]["state"], "2");
  EXPECT_EQ(states[0]["isAppInvoke"], "1");
  EXPECT_EQ(states.back()["state"], "3");
  EXPECT_EQ(states.back()["connType"], "1");
  EXPECT_EQ(states.back()["ssoip"], "127.0.0.1");
  EXPECT_EQ(states.back()["ssoport"], std::to_string(server.tcpPort()));
  OnDrxThread([&] { EXPECT_TRUE(mgr->insureConnected()); });
}

TEST_F(ConnMgrTest, ConnectWithoutNetworkWaitsForWifiAndThenConnectsAtOnce) {
  Start(NetworkStatus::NotReachable);
  OnDrxThread([&] {
    mgr->config("500|1000|2000");
    mgr->DrxConnect(false);
    EXPECT_TRUE(mgr->isConnectingNoNet());
    EXPECT_FALSE(mgr->insureConnected());
  });
  EXPECT_TRUE(log.contains("Connecting but net not reach"));
  EXPECT_EQ(ApnStates(), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(Builds().empty());

  SetNetwork(NetworkStatus::ReachableViaWiFi);
  // No clock step: the delay of 0.5 s after WiFi came up is not waited for.
  EXPECT_EQ(Builds(), (std::vector<std::string>{"Apn_ReachableViaWIFI(13), source:1, wifi:1, changeIP:0"}));
  EXPECT_EQ(ApnStates(), (std::vector<std::string>{"3", "2"}));
  ASSERT_TRUE(Connected());
}

TEST_F(ConnMgrTest, ForegroundConnectReusesTheBackgroundConnection) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] { mgr->DrxConnect(true); });
  ASSERT_TRUE(Connected());
  ASSERT_TRUE(WaitOnDrxThread([&] { return server.connectionsAccepted() == 1; }));
  const uint64_t accepted = server.connectionsAccepted();
  OnDrxThread([&] { mgr->DrxConnect(false); });
  EXPECT_TRUE(log.contains("====## Reuse bg connection"));
  OnDrxThread([&] { EXPECT_EQ(mgr->GetConnState(), 1); });
  EXPECT_EQ(Builds().size(), 1u);
  EXPECT_EQ(server.connectionsAccepted(), accepted);
  const auto states = States();
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[states.size() - 2]["state"], "2");
  EXPECT_EQ(states.back()["state"], "3");
  EXPECT_EQ(states.back()["ssoip"], "127.0.0.1");
}

// The frequency limit, as series of connects for one reason, one every
// 1.1 s, more than a minute after the application's own connect.
struct FrequencyCase {
  const char* name;
  int32_t reason;
  int count;
  int firstRefused;  // 1-based; 0: none refused
};

class ConnMgrFrequencyTest : public ConnMgrTest, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ConnMgrFrequencyTest, RefusesTheConnectThatComesTooOften) {
  const FrequencyCase& c = GetParam();
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  Advance(61, 1);
  int refused = 0;
  for (int i = 1; i <= c.count; ++i) {
    const bool no = Attempt(c.reason);
    if (no && refused == 0) refused = i;
    if (refused == 0) {
      EXPECT_FALSE(no) << i;
    }
  }
  EXPECT_EQ(refused, c.firstRefused);
  EXPECT_EQ(CountStates("1"), c.firstRefused ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnMgrFrequencyTest,
                         ::testing::Values(FrequencyCase{"writeErrors", 22, 16, 16},
                                           FrequencyCase{"resets", 21, 16, 16},
                                           FrequencyCase{"serverFull", 33, 16, 16},
                                           FrequencyCase{"wifiChanges", 13, 21, 21},
                                           FrequencyCase{"appConnects", 2, 30, 0},
                                           FrequencyCase{"autoChecks", 41, 30, 0},
                                           FrequencyCase{"fifteenErrors", 24, 15, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnMgrTest, RefusedSeriesHoldsUntilTheAutomaticCheckReconnects) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  Advance(61, 1);
  for (int i = 1; i <= 15; ++i) ASSERT_FALSE(Attempt(22)) << i;
  ASSERT_TRUE(Attempt(22));
  OnDrxThread([&] {
    EXPECT_TRUE(mgr->isTooFrequent());
    EXPECT_TRUE(mgr->hasAutoCheck());
  });
  // Every later connect for these reasons is refused, without a report.
  for (int32_t reason : {12, 13, 21, 22, 23, 24, 25, 31, 32, 33, 34}) EXPECT_TRUE(Attempt(reason)) << reason;
  EXPECT_EQ(CountStates("1"), 1u);
  OnDrxThread([&] { EXPECT_FALSE(mgr->IsTcpConnected()); });
  const size_t builds = Builds().size();

  // 120 s after the first refusal the automatic check connects and ends
  // the series.
  Advance(120 - 12 * 1.1 - 1, 1);
  EXPECT_EQ(Builds().size(), builds);
  Advance(2, 0.1);
  EXPECT_TRUE(log.contains("DoAutoConnCheckTimeout"));
  ASSERT_EQ(Builds().size(), builds + 1);
  EXPECT_EQ(Builds().back(), "AutoCheckConnect(41), source:1, wifi:1, changeIP:1");
  OnDrxThread([&] { EXPECT_FALSE(mgr->isTooFrequent()); });
  ASSERT_TRUE(Connected());
}

TEST_F(ConnMgrTest, InsureCheckWithinThreeSecondsOfTheLastConnectIsRefused) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  EXPECT_TRUE(Attempt(31));
  EXPECT_EQ(CountStates("1"), 0u);
  OnDrxThread([&] { EXPECT_FALSE(mgr->isTooFrequent()); });
  Advance(2);
  EXPECT_FALSE(Attempt(31));
}

TEST_F(ConnMgrTest, WifiReturningWhileOnMobileKeepsTheLinkUntilTheWaitEnds) {
  Start(NetworkStatus::ReachableViaWWAN);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  ASSERT_TRUE(WaitOnDrxThread([&] { return server.connectionsAccepted() == 1; }));
  const uint64_t accepted = server.connectionsAccepted();
  SetNetwork(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    EXPECT_TRUE(mgr->hasNetChangeWait());
    EXPECT_TRUE(mgr->IsTcpConnected());
  });
  Advance(59, 1);
  OnDrxThread([&] { EXPECT_TRUE(mgr->IsTcpConnected()); });
  EXPECT_EQ(server.connectionsAccepted(), accepted);
  EXPECT_EQ(Builds().size(), 1u);
  Advance(1.5, 0.1);
  EXPECT_TRUE(log.contains("DoNetChangeTimeout"));
  ASSERT_EQ(Builds().size(), 2u);
  EXPECT_EQ(Builds().back(), "ModeToTcp(53), source:1, wifi:1, changeIP:0");
  ASSERT_TRUE(Connected());
}

TEST_F(ConnMgrTest, MobileReportCancelsTheWaitAndLossDoesNot) {
  Start(NetworkStatus::ReachableViaWWAN);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  SetNetwork(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    ASSERT_TRUE(mgr->hasNetChangeWait());
    mgr->onNetChange(kDrxReachableViaWWAN);
    EXPECT_FALSE(mgr->hasNetChangeWait());
  });
  SetNetwork(NetworkStatus::ReachableViaWWAN);
  Advance(0.5);
  ASSERT_TRUE(Connected());
  SetNetwork(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    ASSERT_TRUE(mgr->hasNetChangeWait());
    mgr->onNetChange(kDrxNotReachable);
    EXPECT_TRUE(mgr->hasNetChangeWait());
  });
}

TEST_F(ConnMgrTest, FailedTcpConnectFallsBackToHttp) {
  Start(NetworkStatus::ReachableViaWiFi);
  server.setRefuseTcp(true);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(WaitOnDrxThread([&] { return mgr->GetConnMode() == kDrxConnModeHttp; }));
  EXPECT_TRUE(log.contains("goto http mode"));
  EXPECT_TRUE(log.contains("====## reconnectCheckHttp, reason = ModeToHttp"));
  EXPECT_FALSE(log.contains("no to use http"));
  const auto states = States();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0]["state"], "2");
  EXPECT_EQ(states[1]["state"], "4");
  EXPECT_EQ(states[1]["connType"], "1");
  EXPECT_EQ(states[2]["state"], "6");
  // The HTTP link was asked to connect at once.
  EXPECT_TRUE(log.contains("Http engineEx - build connect start"));
}

TEST_F(ConnMgrTest, FailedTcpConnectWithoutFallBackSchedulesTheAutomaticCheck) {
  Start(NetworkStatus::ReachableViaWiFi);
  modeInfo.setFallbackToHttp(false);
  server.setRefuseTcp(true);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(WaitOnDrxThread([&] { return mgr->hasAutoCheck(); }));
  EXPECT_TRUE(log.contains("no to use http"));
  OnDrxThread([&] { EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeTcp); });
  server.setRefuseTcp(false);
  Advance(119, 1);
  EXPECT_EQ(Builds().size(), 1u);
  Advance(1.5, 0.1);
  ASSERT_EQ(Builds().size(), 2u);
  EXPECT_EQ(Builds().back(), "AutoCheckConnect(41), source:1, wifi:1, changeIP:1");
  ASSERT_TRUE(Connected());
}

TEST_F(ConnMgrTest, LinkIdleTooLongReconnectsUnlessTheClockChanged) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  Advance(5, 1);
  OnDrxThread([&] {
    DrxIdleMarker& idle = DrxGlobals::shared().idle;
    idle.lastSendTime = uint32_t(plat::Clock::current().unixMillis() / 1000) - 1201;
    idle.clockChanged = 1;
    EXPECT_TRUE(mgr->insureConnected());
    idle.clockChanged = 0;
    EXPECT_FALSE(mgr->insureConnected());
    EXPECT_EQ(mgr->reason(), kDrxReasonInsureConnectCheck);
  });
  EXPECT_TRUE(log.contains("network need connect, for idle too long, return"));
  Advance(0.5);
  ASSERT_EQ(Builds().size(), 2u);
  EXPECT_EQ(Builds().back(), "InsureConnectCheck(31), source:1, wifi:1, changeIP:0");
}

TEST_F(ConnMgrTest, ResetConnectionReconnectsAndTheRequestIsAnswered) {
  Start(NetworkStatus::ReachableViaWiFi);
  server.setReply("nalvo64.login", testnet::SsoReply{0, "", "login answer", "", false});
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::ResetConnection;
  fault.command = "nalvo64.login";
  server.addFault(fault);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  const int32_t seq = NetSeqIdMgr::shared().GetFirstAppSeq() + 1;
  CNetworkRequestSO r;
  r.event = CNetworkEvent("nalvo64.login", CAccountUin(20, "10001"), "body");
  r.seq = seq;
  r.timeout = 30;
  r.retryTimeout = 30;
  OnDrxThread([&] { packets->DrxSendPacket(r, false); });
  // The reset is a socket error: the reconnect waits for its delay.
  ASSERT_TRUE(WaitOnDrxThread([&] { return mgr->hasDelayConnect(); }));
  OnDrxThread([&] { EXPECT_TRUE(mgr->isNetworkNotStable() || mgr->reason() == kDrxReasonSocketReset); });
  Advance(1.1);
  for (int i = 0; i < 50 && callback.packetStates(seq).empty(); ++i) {
    Advance(0.1);
    callback.WaitFor("packetState", 1);
  }
  const auto states = callback.packetStates(seq);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"], "3");
  EXPECT_EQ(states[0]["recvData"], "login answer");
  size_t sent = 0;
  for (const auto& req : server.requests()) sent += req.command == "nalvo64.login" && req.sequence == uint32_t(seq);
  EXPECT_EQ(sent, 2u);
  EXPECT_GE(Builds().size(), 2u);
  size_t resent = 0;
  for (const auto& l : log.lines()) {
    resent += l.text.find("pcmd:nalvo64.login, seqId:" + std::to_string(seq) + ", send priority:109") !=
              std::string::npos;
  }
  EXPECT_EQ(resent, 1u);
}

TEST_F(ConnMgrTest, DelayConfigurationNeedsThreeParts) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    mgr->config("100|200");
    EXPECT_FLOAT_EQ(mgr->networkDelay(0), 0.1f);
    EXPECT_FLOAT_EQ(mgr->networkDelay(2), 0.1f);
    mgr->config("100|200|300|400");
    EXPECT_FLOAT_EQ(mgr->networkDelay(0), 0.1f);
    EXPECT_FLOAT_EQ(mgr->networkDelay(1), 0.2f);
    EXPECT_FLOAT_EQ(mgr->networkDelay(2), 0.3f);
  });
}

TEST_F(ConnMgrTest, UnknownReasonIsNotHandled) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    EXPECT_FALSE(mgr->reconnectCheck(99));
    EXPECT_FALSE(mgr->reconnectCheckHttp(42));
    EXPECT_TRUE(mgr->reconnectCheck(kDrxReasonModeToHttp));
  });
  EXPECT_TRUE(log.contains("no, tcp not here, reason:ModeToHttp"));
  EXPECT_EQ(log.count("====## reconnectCheck, reason = unknown"), 0u);
}

// The blocked-connection check over a live link.
TEST_F(ConnMgrTest, BlockCheckSendsOneProbeAndReportsBlockedAfterItsSpan) {
  Start(NetworkStatus::ReachableViaWiFi);
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::DropReply;
  fault.command = kHeartbeatCommand;
  fault.times = 0;
  server.addFault(fault);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  int32_t probe = 0;
  OnDrxThread([&] {
    packets->StartBlockCheck();
    probe = packets->blockChecker().checkSeq();
    packets->StartBlockCheck();
    EXPECT_EQ(packets->blockChecker().checkSeq(), probe);
  });
  ASSERT_GT(probe, 0);
  auto probes = [&] {
    size_t n = 0;
    for (const auto& req : server.requests()) n += req.command == kHeartbeatCommand && req.sequence == uint32_t(probe);
    return n;
  };
  ASSERT_TRUE(WaitOnDrxThread([&] { return probes() >= 1; }));
  Advance(29, 1);
  EXPECT_FALSE(log.contains("tcp block check: blocked"));
  EXPECT_EQ(probes(), 1u);
  Advance(1.5, 0.1);
  EXPECT_EQ(log.count("tcp block check: blocked"), 1u);
  // The verdict reconnects at once.
  EXPECT_TRUE(log.contains("====## reconnectCheck, reason = ConsecutivePacketTimeout"));
}

TEST_F(ConnMgrTest, QuickSwitchHandsTheTrafficToHttpWithoutAVerdict) {
  Start(NetworkStatus::ReachableViaWiFi);
  params.openQuickHttp = true;
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::DropReply;
  fault.command = kHeartbeatCommand;
  fault.times = 0;
  server.addFault(fault);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(Connected());
  OnDrxThread([&] { packets->StartBlockCheck(); });
  Advance(4.5, 0.1);
  EXPECT_TRUE(log.contains("onSwitchToHttpTimeout"));
  OnDrxThread([&] {
    EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeHttp);
    EXPECT_EQ(packets->blockChecker().checkSeq(), 0);
  });
  EXPECT_TRUE(log.contains("====## reconnectCheckHttp, reason = ModeToHttp"));
  Advance(30, 1);
  EXPECT_FALSE(log.contains("tcp block check: blocked"));
}

TEST_F(ConnMgrTest, PacketTimeoutWithoutQuickSwitchChangesNothing) {
  Start(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    mgr->onPacketTimeout();
    EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeTcp);
  });
}

}  // namespace
