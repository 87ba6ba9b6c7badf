// The enter-room command through the IM access point: the bridge's video-app
// relay reaches a room server through the access point's relay hook, and
// the signature it answers admits the user at every room server sharing the
// secret.
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

class AvServerBridgeTest : public bridgetest::Bridge {
 protected:
  void TearDown() override {
    server.setVideoAppRelay({});
    bridgetest::Bridge::TearDown();
  }
  // The room request's result at `room` for `signature`.
  static uint32_t RoomRequestResult(testnet::AvServer& room, const std::string& signature) {
    auto client = avtest::Client::tcp(room.tcpPort());
    EXPECT_TRUE(client);
    if (!client) return 1;
    client->send(avtest::kitRequest(1, testnet::kAvRoomRequest, bridgetest::kAliceTinyId, 0, 0, signature,
                                    avtest::Writer().u32(0).take()));
    const auto frame = client->recvSub(testnet::kAvRoomReply);
    EXPECT_TRUE(frame);
    return frame ? avtest::kitReply(*frame).result : 1;
  }
};

TEST_F(AvServerBridgeTest, TheRelayedSignatureAdmitsAtAnInstanceSharingTheSecretOnly) {
  testnet::AvServer first, second, other;
  ASSERT_TRUE(avtest::AvServerTest::Start(first, "shared-secret"));
  ASSERT_TRUE(avtest::AvServerTest::Start(second, "shared-secret"));
  ASSERT_TRUE(avtest::AvServerTest::Start(other, "another-secret"));
  first.setServerList({testnet::AvEntry::Tcp, testnet::AvEntry::Udp});
  server.setVideoAppRelay([&first](const std::string& request) { return first.appCommand(request); });

  bridgetest::Outcome o;
  EXPECT_EQ(bridge().requestMultiVideoApp(avtest::enterRoomPacket(bridgetest::kAliceTinyId, 42), o.ok(), o.err()), 0);
  ASSERT_TRUE(Wait(o));
  ASSERT_EQ(o.bodies.size(), 1u);
  const auto answer = avtest::readEnterAnswer(o.bodies[0]);
  ASSERT_EQ(answer.result, 0u);
  ASSERT_EQ(answer.servers.size(), 2u);
  EXPECT_EQ(answer.servers[0].port, first.tcpPort());
  EXPECT_EQ(answer.servers[1].tcp, 0);

  EXPECT_EQ(RoomRequestResult(second, answer.signature), 0u);
  EXPECT_EQ(RoomRequestResult(other, answer.signature), testnet::kAvRefusedSignature);

  // A scripted answer for the command still wins over the hook.
  testnet::BridgeAnswer scripted;
  scripted.reply = std::string("scripted");
  server.setBridgeAnswer("openim.pbvideoapp", scripted);
  bridgetest::Outcome s;
  bridge().requestMultiVideoApp(avtest::enterRoomPacket(bridgetest::kAliceTinyId, 42), s.ok(), s.err());
  ASSERT_TRUE(Wait(s));
  EXPECT_EQ(s.bodies, std::vector<std::string>{"scripted"});
  server.setVideoAppRelay({});
}

}  // namespace
