// End to end through the real connection manager and packet module: while
// the loopback IM access point refuses TCP, SSO traffic falls back to HTTP;
// once TCP works again the TCP checker finds it and traffic moves back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "tests/imkit/DrxSDK/source/net/ConnMgrTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/HttpLinkTestSupport.h"

namespace {

constexpr const char* kConfigCmd = "ConfigService.ClientReq";

class HttpFallbackTest : public ::testing::Test, public connmgrtest::ConnMgrFixture {
 protected:
  void SetUp() override {
    params.tcpCheckInterval = 10;
    params.tcpCheckOkKeepTime = 10;
    Start(connmgrtest::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(serverUp);
    server.setReply(kConfigCmd, testnet::SsoReply{0, "", "answer", "", false});
    // The server lists name the access point; no test server.
    Json::Value tcp(Json::arrayValue), entry(Json::objectValue);
    entry["ip"] = "127.0.0.1";
    entry["port"] = server.tcpPort();
    tcp.append(entry);
    plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoTcpServers", tcp);
    httptest::UseHttpServers({server.httpPort()});
    lists.Install();
    OnDrxThread([&] {
      config.SetSsoServer("", 0, 0);
      // The TCP probe pings within its keep time.
      params.pingTimeout = 4;
    });
  }
  void TearDown() override {
    lists.Remove();
    Stop();
    plat::BuildSettings::shared().resetForTesting();
  }
  // Sends one request that needs no signatures; answers its sequence number.
  int32_t Send() {
    const int32_t seq = NetSeqIdMgr::shared().GetFirstAppSeq() + ++sent_;
    CNetworkRequestSO request;
    request.event = CNetworkEvent(kConfigCmd, CAccountUin(20, "10001"), "ask");
    request.seq = seq;
    OnDrxThread([&] { packets->DrxSendPacket(request, false); });
    return seq;
  }
  std::optional<testnet::SsoRequestRecord> Arrived(int32_t seq) {
    for (size_t i = 0; i < 200; ++i) {
      for (const auto& r : server.requests()) {
        if (r.command == kConfigCmd && r.sequence == uint32_t(seq)) return r;
      }
      server.waitForRequest(kConfigCmd, server.requestCount(), std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  bool Done(int32_t seq) {
    return WaitOnDrxThread([&] {
      for (const auto& s : callback.packetStates(seq)) {
        if (s["state"].asString() == "3") return true;
      }
      return false;
    });
  }

  // Moves the clock on half a second at a time, giving the sockets a tenth
  // of a second of real time after each step, until `done` holds.
  bool AdvanceUntil(const std::function<bool()>& done, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += 0.5) {
      Advance(0.5, 0.25);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      while (std::chrono::steady_clock::now() < limit) {
        bool ok = false;
        OnDrxThread([&] { ok = done(); });
        if (ok) return true;
      }
    }
    return false;
  }

  httptest::ServerLists lists;
  int sent_ = 0;
};

TEST_F(HttpFallbackTest, RefusedTcpFallsBackToHttpAndTheTcpCheckBringsTrafficBack) {
  server.setRefuseTcp(true);
  OnDrxThread([&] { mgr->DrxConnect(false); });
  ASSERT_TRUE(WaitOnDrxThread([&] { return mgr->IsHttpConnected(); }));
  OnDrxThread([&] { EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeHttp); });

  // An SSO request and its reply over HTTP.
  const int32_t first = Send();
  ASSERT_TRUE(Done(first));
  auto record = Arrived(first);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->link, testnet::SsoLink::Http);

  // TCP works again; a send after the check interval starts the probe,
  // whose pings answered for the keep time move the traffic back.
  server.setRefuseTcp(false);
  Advance(11, 0.5);
  const int32_t second = Send();
  ASSERT_TRUE(Done(second));
  EXPECT_TRUE(log.contains("start check"));
  // The probe connects and its pings are answered on real time; the clock
  // moves on only once each has happened.
  ASSERT_TRUE(WaitOnDrxThread([&] { return mgr->tcpChecker()->probeConnected(); }));
  ASSERT_TRUE(AdvanceUntil([&] { return mgr->tcpChecker()->answers() > 0; }, 20));
  ASSERT_TRUE(AdvanceUntil([&] { return log.contains("check ok"); }, 12));
  EXPECT_TRUE(log.contains("====## reconnectCheck, reason = TcpCheckToTcp"));
  ASSERT_TRUE(Connected());
  OnDrxThread([&] {
    EXPECT_EQ(mgr->GetConnMode(), kDrxConnModeTcp);
    EXPECT_FALSE(mgr->IsHttpConnected());
  });

  const int32_t third = Send();
  ASSERT_TRUE(Done(third));
  record = Arrived(third);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->link, testnet::SsoLink::Tcp);
}

}  // namespace
