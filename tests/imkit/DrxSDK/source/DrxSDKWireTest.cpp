// The facade end to end: a request handed to sendPacket on the main thread
// reaches the loopback access point through the packet module and a real
// TCP engine, and its answer comes back on "drxsafethread": once with the
// test's link in the connection manager's place, once through the
// facade's own connection manager.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/net/Reachability.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// The callback is built before the facade, which holds a pointer to it, and the facade is
// destroyed by hand further down while the callback, the link and the server still exist.
TEST(DrxSDKWire, SignedRequestTravelsAndItsAnswerComesBack) {
  plat::ScopedTestHome home;
  plat::MainLoop::main().bindToCurrentThread();
  testnet::ImServer server;
  std::string error;
  ASSERT_TRUE(server.start(testnet::ImServerOptions{}, &error)) << error;
  // The reply is registered under the same command name that the packet carries below, and its
  // "sent ok" text is what must arrive as recvData.
  server.setReply("im_open_msg.msg_send", testnet::SsoReply{0, "", "sent ok", "", false});
  const auto [ticket, key] = server.issueTicket("10001");

  pathtest::RecordingCallback callback;
  pathtest::TestLink link;
  auto sdk = std::make_unique<DrxSDK>(1400012345, &callback);
  sdk->assignSSOSvr("127.0.0.1", server.tcpPort(), 0);
  // link.Init takes the packet module from the shared globals, so this block follows the
  // construction of the facade. It runs on the network thread, as do the later uses of the link.
  OnDrxThread([&] {
    DrxGlobals::shared().networkMgr = &link;
    link.Init(DrxGlobals::shared().packetModule, DrxGlobals::shared().packetModule);
    link.UseEngine();
    link.ConnectEngine();
  });
  // Connecting does not finish within ConnectEngine, so the test waits until the engine reports a
  // connection before it logs in and sends.
  ASSERT_TRUE(WaitOnDrxThread([&] { return link.TcpEngine()->isConnected(); }));

  Json::Value login;
  login["uin"] = "10001";
  login["a2"] = "A2";
  // The ticket and the key come from the server for this uin. The server's record must later show
  // the same ticket, which ties the request to this login.
  login["d2"] = ticket;
  login["key"] = key;
  login["ksid"] = "";
  sdk->notifyLoginSuccess(login);
  Json::Value packet;
  packet["type"] = "1";
  packet["uin"] = "10001";
  packet["cmd"] = "im_open_msg.msg_send";
  packet["data"] = "request body";
  // Numbers and flags travel as strings in both directions, which is why the sequence is compared
  // through std::to_string below.
  packet["answerFlag"] = "1";
  packet["timeout"] = "15";
  const int32_t seq = sdk->sendPacket(packet);

  ASSERT_TRUE(callback.WaitFor("packetState", 1));
  const auto states = callback.entries("packetState");
  EXPECT_EQ(states[0].thread, "drxsafethread");
  EXPECT_EQ(states[0].info["state"], "3");
  EXPECT_EQ(states[0].info["seq"], std::to_string(seq));
  EXPECT_EQ(states[0].info["recvData"], "sent ok");
  // The answer alone does not show what was sent, so the server's own record is checked for the
  // sequence, the login's ticket and a2, and the readable body.
  const auto record = server.waitForRequest("im_open_msg.msg_send", 0, std::chrono::seconds(5));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->sequence, uint32_t(seq));
  EXPECT_EQ(record->encryptionType, 1);
  EXPECT_EQ(record->ticket, ticket);
  EXPECT_EQ(record->a2, "A2");
  EXPECT_EQ(record->body, "request body");

  // The link is a local of this test. The global pointer to it is cleared on the network thread
  // before the link is destroyed, or it would dangle.
  OnDrxThread([&] {
    link.DropEngine();
    DrxGlobals::shared().networkMgr = nullptr;
  });
  sdk.reset();
  // Work still queued for the main loop runs here, while the callback and the test home exist.
  plat::MainLoop::main().runUntilIdle();
  server.stop();
}

TEST(DrxSDKWire, ConnectThroughTheConnectionManagerCarriesARequest) {
  plat::ScopedTestHome home;
  plat::MainLoop::main().bindToCurrentThread();
  // The network status is forced before the facade is built, so the result does not depend on the
  // machine. The same WiFi status shows up below as phone network type 1.
  plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
  plat::MainLoop::main().runUntilIdle();
  testnet::ImServer server;
  std::string error;
  ASSERT_TRUE(server.start(testnet::ImServerOptions{}, &error)) << error;
  server.setReply("nalvo64.login", testnet::SsoReply{0, "", "login answer", "", false});

  pathtest::RecordingCallback callback;
  auto sdk = std::make_unique<DrxSDK>(1400012345, &callback);
  sdk->assignSSOSvr("127.0.0.1", server.tcpPort(), 0);
  sdk->connect();
  const auto limit = std::chrono::steady_clock::now() + pathtest::kWait;
  // This thread is the main loop, so it must keep running the loop while it waits. The empty call
  // gives the network thread a turn in each round, and the time limit ends the loop if no
  // connection comes.
  while (!sdk->isConnected() && std::chrono::steady_clock::now() < limit) {
    plat::MainLoop::main().runUntilIdle();
    OnDrxThread([] {});
  }
  ASSERT_TRUE(sdk->isConnected());
  EXPECT_EQ(sdk->getPhoneNetworkType(), 1);

  Json::Value packet;
  packet["type"] = "1";
  packet["uin"] = "10001";
  packet["cmd"] = "nalvo64.login";
  packet["data"] = "request body";
  packet["answerFlag"] = "1";
  packet["timeout"] = "15";
  const int32_t seq = sdk->sendPacket(packet);
  ASSERT_TRUE(callback.WaitFor("packetState", 1));
  const auto states = callback.packetStates(seq);
  // States are picked by the returned sequence, and exactly one is wanted: a second report for the
  // same request would fail here.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"], "3");
  EXPECT_EQ(states[0]["recvData"], "login answer");

  sdk->disconnect();
  EXPECT_FALSE(sdk->isConnected());
  sdk.reset();
  plat::MainLoop::main().runUntilIdle();
  server.stop();
  // The forced status lives in a shared instance and would otherwise carry over into later tests.
  plat::net::Reachability::sharedInstance().clearStatusForTesting();
}

}  // namespace
