// The reliable-UDP push of the loopback AV room server: with the mode Always,
// a member that is in the room (its first hello answered) is pushed the
// ability selection 0x11B with only its network controls, which turn reliable UDP on with the quickest
// request timing a push may set. The bytes are checked against the frame
// worked out by hand from the message tables (GroupVideoBodyReq field 4,
// SelectAbilityReq field 3, NetControl field 1, UDTParam fields 1 to 11),
// then read with the kit's own decoder and the room logic's conversion.
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushUDT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

using avtest::AvServerTest;
using avtest::Client;
using avtest::Member;

constexpr uint32_t kPushRoom = 42;

// The push's body, by hand. UDTParam {1: 2000 (08 D0 0F), 2: 200 (10 C8
// 01), 3: 2000 (18 D0 0F), 4: 150 (20 96 01), 5: 200 (28 C8 01), 6: 100
// (30 64), 8: 2000 (40 D0 0F), 9: 1 (48 01), 10: 5 (50 05), 11: 10 (58
// 0A)}: 26 bytes; NetControl {1: it}: 0A 1A, 28 bytes; SelectAbilityReq
// {3: that}: 1A 1C, 30 bytes; GroupVideoBodyReq {4: that}: 22 1E.
const std::string kPushBody = improto_test::bytesFromHex(
    "22 1E"
    " 1A 1C"
    " 0A 1A"
    " 08 D0 0F 10 C8 01 18 D0 0F 20 96 01 28 C8 01 30 64 40 D0 0F 48 01 50 05 58 0A");

// The head fields whose values the run gives are protobuf varints.
using improto_test::varint;

// The whole push frame: 0x28, u32 head length, u32 body length, the
// GroupVideoHead {1: 1, 2: AccessHead {1: seq, 2: 0x11B (9B 02), 3: user,
// 4: room id, 5: room word}}, the body, 0x29.
std::string PushFrame(uint32_t seq, const Member& m) {
  const std::string access = "\x08" + varint(seq) + "\x10\x9B\x02" + "\x18" + varint(m.uin) + "\x20" +
                             varint(m.roomId) + "\x28" + varint(m.roomWord);
  const std::string head = std::string("\x08\x01\x12", 3) + static_cast<char>(access.size()) + access;
  avtest::Writer w;
  w.u8(0x28).u32(static_cast<uint32_t>(head.size())).u32(static_cast<uint32_t>(kPushBody.size()));
  return w.raw(head).raw(kPushBody).u8(0x29).take();
}

// The next protobuf frame (kind 0x28) `m` gets within `ms`.
std::optional<std::string> NextPb(Member& m, int ms = avtest::kWaitMs) {
  return m.client->recvMatching([](const std::string& f) { return !f.empty() && static_cast<uint8_t>(f[0]) == 0x28; },
                                ms);
}

class AvServerReliableUdpPushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testnet::AvServerOptions o;
    o.secret = "room-secret-one";
    o.reliableUdp = testnet::AvReliableUdp::Always;
    std::string why;
    ASSERT_TRUE(server_.start(o, &why)) << why;
  }
  void TearDown() override { server_.stop(); }
  testnet::AvServer server_;
};

TEST_F(AvServerReliableUdpPushTest, AMemberIsPushedReliableUdpWithTheQuickestTimingAtItsFirstHello) {
  Member a = AvServerTest::Join(server_, 10001, kPushRoom, /*tcp=*/false);
  EXPECT_FALSE(NextPb(a, avtest::kAbsentMs)) << "pushed before the client is in the room";
  ASSERT_TRUE(AvServerTest::Ask(a, testnet::kAvHello, ""));
  // The first push of this server: sequence 1.
  const auto frame = NextPb(a);
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, PushFrame(1, a));

  // The kit reads it as the network controls alone, and the room logic
  // turns them into the processor's settings.
  CPBCmdPacketCodec packets;
  tagPBCmdPacket* packet = nullptr;
  ASSERT_TRUE(packets.Decode(reinterpret_cast<const unsigned char*>(frame->data()),
                             static_cast<uint32_t>(frame->size()), &packet, nullptr));
  ASSERT_NE(packet, nullptr);
  const std::string body = avtest::fromField(packet->bufBody);
  EXPECT_EQ(packet->dwSubCmd, testnet::kAvSelectAbilityPush);
  packet->Release();
  Sc0x11B_0x11C::CCmdCodec codec;
  Sc0x11B_0x11C::tagDataRecv* push = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()), static_cast<uint32_t>(body.size()),
                           &push, nullptr));
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->pAudioControl, nullptr);
  EXPECT_EQ(push->pVideoControl, nullptr);
  ASSERT_NE(push->pUDTParam, nullptr);
  tagUDTSendParams send;
  tagUDTRecvParams recv;
  ASSERT_TRUE(AVGUDTParamsFromQosPush(*push->pUDTParam, 1500, &send, &recv));
  push->Release();
  EXPECT_EQ(recv.wFirstReGetTime, testnet::kAvPushedFirstReGetMs);
  EXPECT_EQ(recv.wDataRequestInterval, testnet::kAvPushedRequestIntervalMs);
  EXPECT_EQ(recv.wTimelineDeltaMax, 2000);
  EXPECT_EQ(send.wQueuePeriod, 2000);
  EXPECT_EQ(send.wResendMin, 200);
  EXPECT_EQ(send.wResendMax, 2000);
  EXPECT_EQ(send.wRTTDelta, 150);
  EXPECT_EQ(send.wMaxResendCnt, 5);
  EXPECT_EQ(send.wTimerResendCnt, 10);

  // Unanswered, it comes again under its sequence; answered, no more.
  const auto again = NextPb(a);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *frame);
  a.client->send(avtest::pbPushReply(1, testnet::kAvSelectAbilityReply, a));
  EXPECT_TRUE(server_.waitForFrame(
      [&](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvSelectAbilityReply;
      },
      std::chrono::milliseconds(avtest::kWaitMs)));
  // Three of the server's resend periods (half a second) bring nothing,
  // and the next hello pushes nothing new.
  ASSERT_TRUE(AvServerTest::Ask(a, testnet::kAvHello, ""));
  EXPECT_FALSE(NextPb(a, 1500));
}

// A protobuf client enters by its create-and-enter request 0x109, or by an
// accept 0x10D that is its first command; its protobuf hello 0x115 is
// answered, then pushed; the next hello pushes nothing more.
TEST(AvServerReliableUdpPushEntryTest, AProtobufMemberIsPushedAtItsFirstHello) {
  const struct {
    const char* what;
    uint16_t sub;
    uint16_t replySub;
    std::string body;
    bool withRoom;  // the frame names the room (and its word)
  } cases[] = {{"create-and-enter request", testnet::kAvPbRoomRequest, testnet::kAvPbRoomReply,
                std::string("\x0A\x00", 2), false},
               {"first accept", testnet::kAvPbAccept, testnet::kAvPbAcceptReply, std::string("\x12\x00", 2), true}};
  for (const auto& c : cases) {
    testnet::AvServer server;
    testnet::AvServerOptions o;
    o.secret = "room-secret-one";
    o.reliableUdp = testnet::AvReliableUdp::Always;
    ASSERT_TRUE(server.start(o)) << c.what;
    Member b = AvServerTest::Join(server, 10002, kPushRoom);

    Member a;
    a.uin = 10001;
    a.roomId = kPushRoom;
    a.roomWord = b.roomWord;
    a.client = Client::tcp(server.tcpPort());
    ASSERT_TRUE(a.client) << c.what;
    const std::string key = server.signatureFor(a.uin, kPushRoom);
    const std::string entry = avtest::pbRequest(3, c.sub, a.uin, c.withRoom ? kPushRoom : 0,
                                                c.withRoom ? b.roomWord : 0, key, c.body);
    a.client->send(entry);
    const auto answered = NextPb(a);
    ASSERT_TRUE(answered) << c.what;
    CPBCmdPacketCodec packets;
    tagPBCmdPacket* packet = nullptr;
    ASSERT_TRUE(packets.Decode(reinterpret_cast<const unsigned char*>(answered->data()),
                               static_cast<uint32_t>(answered->size()), &packet, nullptr))
        << c.what;
    ASSERT_NE(packet, nullptr) << c.what;
    EXPECT_EQ(packet->dwSubCmd, c.replySub) << c.what;
    packet->Release();
    const std::string hello = avtest::pbRequest(4, testnet::kAvPbHello, a.uin, kPushRoom, b.roomWord, key, "");
    a.client->send(hello);
    const auto helloReply = NextPb(a);
    ASSERT_TRUE(helloReply) << c.what;
    // B heard of A's entry by the member push (sequence 1): A's push is 2.
    const auto frame = NextPb(a);
    ASSERT_TRUE(frame) << c.what;
    EXPECT_EQ(*frame, PushFrame(2, a)) << c.what;
    a.client->send(avtest::pbPushReply(2, testnet::kAvSelectAbilityReply, a));

    a.client->send(hello);
    ASSERT_TRUE(NextPb(a)) << c.what << ": answered again";
    EXPECT_FALSE(NextPb(a, 1500)) << c.what << ": pushed again";
    server.stop();
  }
}

TEST_F(AvServerTest, ByDefaultNothingIsPushedAtTheFirstHello) {
  Member a = Join(server_, 10001, kPushRoom, /*tcp=*/false);
  ASSERT_TRUE(Ask(a, testnet::kAvHello, ""));
  EXPECT_FALSE(NextPb(a, avtest::kAbsentMs));
}

}  // namespace
