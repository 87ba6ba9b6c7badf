// The HTTP link object behind the packet module, against the loopback IM
// access point's HTTP mode: the heartbeat that proves an address, moving on
// to the next address, giving up after the last one, and SSO traffic.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/HttpLinkTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/LoopbackListener.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  // The port number is copied out before gone is destroyed, and it is that destruction which
  // closes the port, so a later connect there is refused.
  LoopbackListener gone;
  return gone.port();
}

class HttpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions{}, &error)) << error;
    // With TCP refused, a request that the server records can only have come over HTTP.
    server_.setRefuseTcp(true);
    server_.setReply("ConfigService.ClientReq", testnet::SsoReply{0, "", "over http", "", false});
  }
  void Start(const std::vector<int>& httpPorts) {
    httptest::UseHttpServers(httpPorts);
    path_.Install(&callback_, &mgr_, &config_);
    lists_.Install();
    // Only borrowed: path_ owns the packet module, so packets_ must not be used once TearDown has
    // removed it.
    packets_ = path_.packets.get();
    OnDrxThread([&] { mgr_.Use(); });
  }
  void TearDown() override {
    // The link goes first, on its own thread, while the modules that Start installed are still in
    // place. The empty task and the main loop's run further down let work queued earlier finish
    // before the server stops.
    OnDrxThread([&] { mgr_.link.reset(); });
    lists_.Remove();
    path_.Remove();
    DrxSafeRunloop::instance().thread()->perform([] {}, true);
    plat::MainLoop::main().runUntilIdle();
    server_.stop();
    plat::BuildSettings::shared().resetForTesting();
  }
  // ends gets an entry when a connect is over, true for a proven address and false when none was
  // left, so this wait returns in both cases.
  bool WaitForEnd() {
    return WaitOnDrxThread([&] { return !mgr_.ends.empty(); });
  }

  plat::ScopedTestHome home_;
  testnet::ImServer server_;
  pathtest::RecordingCallback callback_;
  httptest::HttpLinkManager mgr_;
  CConfigModule config_;
  pathtest::PathModules path_;
  httptest::ServerLists lists_;
  DRXPacketModule* packets_ = nullptr;
};

TEST_F(HttpLinkTest, HeartbeatProvesTheAddressBeforeTraffic) {
  Start({server_.httpPort()});
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] {
    // The whole list is compared, so a second report for the same connect would fail the test too.
    EXPECT_EQ(mgr_.ends, (std::vector<bool>{true}));
    EXPECT_EQ(mgr_.link->state(), DRXHttpEngineEx::kConnected);
    EXPECT_EQ(mgr_.link->tryCount(), 1);
    EXPECT_EQ(mgr_.link->port(), server_.httpPort());
    EXPECT_EQ(mgr_.preSends, 1);
  });
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, "Heartbeat.Alive");
  EXPECT_EQ(requests[0].link, testnet::SsoLink::Http);
  EXPECT_EQ(requests[0].encryptionType, 0);
}

TEST_F(HttpLinkTest, SsoRequestAndReplyTravelOverHttp) {
  Start({server_.httpPort()});
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  // The same number must show up at both ends: it picks out the packet states reported to the
  // callback, and the server reads it from the request as the sequence.
  const int32_t seq = NetSeqIdMgr::shared().GetFirstAppSeq() + 1;
  CNetworkRequestSO request;
  request.event = CNetworkEvent("ConfigService.ClientReq", CAccountUin(20, "10001"), "ask");
  request.seq = seq;
  OnDrxThread([&] { packets_->DrxSendPacket(request, false); });
  ASSERT_TRUE(callback_.WaitFor("packetState", 1));
  const auto states = callback_.packetStates(seq);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"].asString(), "3");
  EXPECT_EQ(states[0]["recvData"].asString(), "over http");
  const auto record = server_.waitForRequest("ConfigService.ClientReq", 0, pathtest::kWait);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->link, testnet::SsoLink::Http);
  EXPECT_EQ(record->body, "ask");
  EXPECT_EQ(record->sequence, uint32_t(seq));
}

TEST_F(HttpLinkTest, RejectedHeartbeatMovesToTheNextAddress) {
  // The same port is listed twice, and the fault spoils the answer to the first heartbeat. The
  // second try reaches the same server and passes. That makes 2 tries, 2 requests and one single
  // disconnect, while the connect as a whole ends once, with true.
  Start({server_.httpPort(), server_.httpPort()});
  testnet::Fault fault;
  fault.kind = testnet::FaultKind::MalformedFrame;
  fault.command = "Heartbeat.Alive";
  server_.addFault(fault);
  DrxLogCapture log;
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] {
    EXPECT_EQ(mgr_.ends, (std::vector<bool>{true}));
    EXPECT_EQ(mgr_.link->tryCount(), 2);
    EXPECT_EQ(mgr_.singleDisconnects, 1);
  });
  EXPECT_EQ(server_.requests().size(), 2u);
  bool rejected = false;
  for (const auto& line : log.lines()) {
    // rfind from position 0 matches only at the start of the line, so whatever follows the reason
    // does not matter.
    rejected |= line.text.rfind("## [conn end] HTTP Connect fail, hello packet error", 0) == 0;
  }
  EXPECT_TRUE(rejected);
}

TEST_F(HttpLinkTest, AfterTheLastAddressFailsTheConnectEndsFalse) {
  Start({ClosedPort(), ClosedPort()});
  DrxLogCapture log;
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] {
    EXPECT_EQ(mgr_.ends, (std::vector<bool>{false}));
    EXPECT_EQ(mgr_.link->state(), DRXHttpEngineEx::kIdle);
    EXPECT_EQ(mgr_.link->tryCount(), 2);
    EXPECT_EQ(mgr_.preSends, 0);
  });
  // One line per address shows that the first failure led on to the second address, although the
  // manager was told of a single end.
  EXPECT_EQ(log.count("## [conn end] HTTP Connect fail, conn error, state:5"), 2u);
}

TEST_F(HttpLinkTest, GivesUpAfterTwentyAddresses) {
  // 22 addresses are two more than the limit, so a count of 20 shows that the limit ended the
  // connect and not the end of the list.
  std::vector<int> ports(22, ClosedPort());
  Start(ports);
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] {
    EXPECT_EQ(mgr_.ends, (std::vector<bool>{false}));
    EXPECT_EQ(mgr_.link->tryCount(), 20);
    EXPECT_EQ(mgr_.link->state(), DRXHttpEngineEx::kIdle);
  });
}

TEST_F(HttpLinkTest, NoAddressEndsTheConnectAtOnce) {
  Start({});
  // Connect and the checks share one task, so the end has to be reported before Connect returns; a
  // report queued for later would come after the check.
  OnDrxThread([&] {
    mgr_.Connect();
    EXPECT_EQ(mgr_.ends, (std::vector<bool>{false}));
    EXPECT_EQ(mgr_.link->state(), DRXHttpEngineEx::kIdle);
  });
}

TEST_F(HttpLinkTest, TestServerReplacesTheListedAddress) {
  // The listed port refuses connects, so an end with true means that the address given to
  // SetSsoServer was used. It is set before Connect, which is when the link needs it.
  Start({ClosedPort()});
  DrxLogCapture log;
  OnDrxThread([&] {
    config_.SetSsoServer("127.0.0.1", server_.httpPort(), 0);
    mgr_.Connect();
  });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] { EXPECT_EQ(mgr_.ends, (std::vector<bool>{true})); });
  EXPECT_TRUE(log.contains("load sso ip and port for http from sso_config.txt ok!"));
}

TEST_F(HttpLinkTest, ClearedLinkDropsLateAnswersAndTellsTheManager) {
  Start({server_.httpPort()});
  OnDrxThread([&] { mgr_.Connect(); });
  ASSERT_TRUE(WaitForEnd());
  OnDrxThread([&] {
    mgr_.link->clearHttpConnect();
    EXPECT_EQ(mgr_.disconnects, 1);
    EXPECT_EQ(mgr_.link->state(), DRXHttpEngineEx::kIdle);
    EXPECT_EQ(mgr_.link->engine().connCount(), 0u);
    // The first clear told the manager and left the link idle, so this one has nothing to end and
    // the count stays at 1.
    mgr_.link->clearHttpConnect();
    EXPECT_EQ(mgr_.disconnects, 1);
    // An answer for a tag of the cleared link is dropped.
    mgr_.link->onHttpEngineResponse(CHttpResponseSO(5, 0, "", "x"), 0, 1);
  });
}

}  // namespace
