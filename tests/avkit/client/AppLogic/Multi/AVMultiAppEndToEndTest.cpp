// The application commands end to end: through the test IM channel to the
// room server's application-command function, and through the IM bridge's
// video-app relay and the access point's relay hook. The signature and
// server list that come back name the room server's own entries, and a
// room request with that signature is admitted over each of them.
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"

#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace multiapptest {
namespace endtoendtest {

// The room request's result at `server` over the entry, with `signature`.
uint32_t RoomRequestOver(testnet::AvServer& server, const AVMulti::App::tagRoomServerEntry& entry,
                         uint64_t tinyId, const std::string& signature, uint32_t* roomId) {
  auto client = entry.cIsTcp ? avtest::Client::tcp(entry.wPort) : avtest::Client::udp(entry.wPort);
  EXPECT_TRUE(client);
  if (!client) return 1;
  client->send(avtest::kitRequest(1, testnet::kAvRoomRequest, tinyId, 0, 0, signature,
                                  avtest::Writer().u32(0).take()));
  const auto frame = client->recvSub(testnet::kAvRoomReply);
  EXPECT_TRUE(frame);
  if (!frame) return 1;
  const avtest::KitReply reply = avtest::kitReply(*frame);
  const auto words = avtest::readRoomWords(reply.body);
  if (words && roomId) *roomId = words->roomId;
  (void)server;
  return reply.result;
}

// The report names the server's own entries, in its order, and the
// signature admits the user over each.
void CheckEnterReport(testnet::AvServer& server, const EnterReport& report, uint64_t tinyId,
                      uint32_t relationId, uint32_t* roomId) {
  EXPECT_EQ(report.result, 0u);
  EXPECT_EQ(report.signature, server.signatureFor(tinyId, relationId));
  ASSERT_EQ(report.servers.size(), 2u);
  for (const auto& entry : report.servers) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&entry.dwIp), 4), hex("7F 00 00 01"));
  }
  EXPECT_EQ(report.servers[0].wPort, server.tcpPort());
  EXPECT_EQ(report.servers[0].cIsTcp, 1);
  EXPECT_EQ(report.servers[1].wPort, server.udpPort());
  EXPECT_EQ(report.servers[1].cIsTcp, 0);
  for (const auto& entry : report.servers)
    EXPECT_EQ(RoomRequestOver(server, entry, tinyId, report.signature, roomId), 0u);
}

class MultiAppEndToEnd : public MultiAppTest {};

TEST_F(MultiAppEndToEnd, EnterRoomAndChangeAuthorityThroughTheRoomServer) {
  testnet::AvServer server;
  ASSERT_TRUE(avtest::AvServerTest::Start(server, "multi-app-e2e"));
  server.setServerList({testnet::AvEntry::Tcp, testnet::AvEntry::Udp});
  rig_->channel->answerFrom(&server);
  ASSERT_TRUE(rig_->Enter());
  Settle();
  ASSERT_EQ(rig_->enter->reports.size(), 1u);
  uint32_t roomId = 0;
  CheckEnterReport(server, rig_->enter->reports[0], kTinyId, kRelationId, &roomId);
  EXPECT_EQ(roomId, kRelationId);
  // A signature of another user is refused.
  EXPECT_EQ(RoomRequestOver(server, rig_->enter->reports[0].servers[0], kTinyId + 1,
                            rig_->enter->reports[0].signature, nullptr),
            testnet::kAvRefusedSignature);

  rig_->info->SetRoomId(roomId);
  ASSERT_TRUE(rig_->ChangeAuthority(0x2A, "rights"));
  Settle();
  ASSERT_EQ(rig_->authority->reports.size(), 1u);
  EXPECT_EQ(rig_->authority->reports[0], std::make_pair(0u, 0u));
  server.stop();
}

class MultiAppThroughBridge : public bridgetest::Bridge {
 protected:
  void SetUp() override {
    bridgetest::Bridge::SetUp();
    ASSERT_TRUE(avtest::AvServerTest::Start(room_, "multi-app-bridge"));
    room_.setServerList({testnet::AvEntry::Tcp, testnet::AvEntry::Udp});
    server.setVideoAppRelay([this](const std::string& request) { return room_.appCommand(request); });
    rig_ = std::make_unique<Rig>();
    rig_->info->SetTinyId(bridgetest::kAliceTinyId);
    rig_->channel->answerThroughBridge();
  }
  void TearDown() override {
    Settle();
    rig_.reset();
    server.setVideoAppRelay({});
    room_.stop();
    bridgetest::Bridge::TearDown();
  }
  testnet::AvServer room_;
  std::unique_ptr<Rig> rig_;
};

TEST_F(MultiAppThroughBridge, EnterRoomAndChangeAuthorityThroughTheAccessPointRelay) {
  ASSERT_TRUE(rig_->Enter());
  ASSERT_TRUE(PumpUntil([&] { return !rig_->enter->reports.empty(); }));
  ASSERT_EQ(rig_->enter->reports.size(), 1u);
  uint32_t roomId = 0;
  CheckEnterReport(room_, rig_->enter->reports[0], bridgetest::kAliceTinyId, kRelationId, &roomId);

  rig_->info->SetRoomId(roomId);
  ASSERT_TRUE(rig_->ChangeAuthority(0, "rights"));
  ASSERT_TRUE(PumpUntil([&] { return !rig_->authority->reports.empty(); }));
  EXPECT_EQ(rig_->authority->reports[0], std::make_pair(0u, 0u));
}

TEST_F(MultiAppThroughBridge, RelayErrorsReachTheCommandWithTheirCodeAndText) {
  testnet::BridgeAnswer scripted;
  scripted.code = 1300;
  scripted.message = "no such room";
  server.setBridgeAnswer("openim.pbvideoapp", scripted);
  ASSERT_TRUE(rig_->Enter());
  ASSERT_TRUE(PumpUntil([&] { return !rig_->enter->reports.empty(); }));
  EXPECT_EQ(rig_->enter->reports[0].result, 1300u);
  EXPECT_TRUE(rig_->enter->reports[0].servers.empty());
  // A single attempt: not a time-out.
  EXPECT_EQ(rig_->channel->sent.size(), 1u);
}

}  // namespace endtoendtest
}  // namespace multiapptest
