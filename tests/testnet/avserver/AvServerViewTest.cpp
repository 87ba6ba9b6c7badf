// Views at the loopback AV room server: a view request tells the viewed
// member the camera picture to send (the ability selection 0x11B, read
// here with the kit's own codec), and camera video is relayed only to the
// members viewing its sender.
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

using avtest::AvServerTest;
using avtest::Member;
using avtest::Writer;

constexpr uint32_t kRelation = 42;

// A view request naming `viewed` (empty: cancels every view).
std::string ViewRequest(const std::vector<std::pair<uint64_t, std::pair<uint16_t, uint16_t>>>& viewed) {
  Writer w;
  w.u16(static_cast<uint16_t>(viewed.size()));
  for (const auto& [uin, size] : viewed) w.u64(uin).u16(size.second).u16(size.first).u8(0).u32(0);
  w.u32(1);
  return w.take();
}

// A stream body: the sender's u32 counter, the media type, some media.
std::string Media(uint8_t type) { return Writer().u32(7).u8(type).raw("picture-bytes").take(); }

// The next ability selection pushed to `m` (other frames skipped), decoded
// by the kit's codec, and its push sequence; null when none came.
Sc0x11B_0x11C::tagDataRecv* NextSelection(Member& m, int ms = avtest::kWaitMs, uint32_t* seq = nullptr) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < limit) {
    const auto frame = m.client->recv(ms);
    if (!frame) return nullptr;
    if (frame->empty() || static_cast<uint8_t>((*frame)[0]) != 0x28) continue;
    CPBCmdPacketCodec packets;
    tagPBCmdPacket* packet = nullptr;
    if (!packets.Decode(reinterpret_cast<const unsigned char*>(frame->data()), static_cast<uint32_t>(frame->size()),
                        &packet, nullptr) ||
        !packet) {
      continue;
    }
    const std::string body = avtest::fromField(packet->bufBody);
    const bool selection = packet->dwSubCmd == testnet::kAvSelectAbilityPush && packet->u64Uin == m.uin;
    if (seq) *seq = packet->dwSeq;
    packet->Release();
    if (!selection) continue;
    Sc0x11B_0x11C::CCmdCodec codec;
    Sc0x11B_0x11C::tagDataRecv* push = nullptr;
    if (!codec.Decode(reinterpret_cast<const unsigned char*>(body.data()), static_cast<uint32_t>(body.size()), &push,
                      nullptr)) {
      if (push) push->Release();
      return nullptr;
    }
    return push;
  }
  return nullptr;
}

// Whether `m` gets a relayed stream within the absence wait.
bool GetsStream(Member& m, int ms = avtest::kAbsentMs) { return m.client->recvSub(testnet::kAvStreamDown, ms).has_value(); }

TEST_F(AvServerTest, AViewRequestSelectsTheViewedPictureAndOnlyViewersGetTheCameraVideo) {
  Member a = Join(server_, 10001, kRelation);
  Member b = Join(server_, 10002, kRelation);
  Member c = Join(server_, 10003, kRelation);

  const auto asked = Ask(a, testnet::kAvRequestView, ViewRequest({{10002, {320, 240}}}));
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->result, 0u);

  // B is told its picture: audio controls and the first view.
  uint32_t seq = 0;
  Sc0x11B_0x11C::tagDataRecv* push = NextSelection(b, avtest::kWaitMs, &seq);
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pAudioControl, nullptr) << "the client takes a view only with audio controls";
  EXPECT_EQ(push->pAudioControl->dwValue[0], 8000u);
  EXPECT_EQ(push->pAudioControl->dwValue[1], 4102u);
  EXPECT_EQ(push->pAudioControl->dwValue[2], 1u);
  ASSERT_NE(push->pVideoControl, nullptr);
  ASSERT_NE(push->pVideoControl->pView[0], nullptr);
  EXPECT_EQ(push->pVideoControl->pView[1], nullptr);
  const uint32_t* v = push->pVideoControl->pView[0]->dwValue;
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewCodec], 5u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewWidth], 320u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewHeight], 240u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewFps], 15u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewBitRate], 400u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewGopDuration], 10u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewIMtu], 1300u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewPMtu], 1300u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewIFec], 30u);
  EXPECT_EQ(v[Sc0x11B_0x11C::kViewMaxQP], 30u);
  push->Release();
  // Unanswered, it comes again under its sequence; answered, no more.
  uint32_t again = 0;
  push = NextSelection(b, avtest::kWaitMs, &again);
  ASSERT_NE(push, nullptr);
  push->Release();
  EXPECT_EQ(again, seq);
  b.client->send(avtest::pbPushReply(seq, testnet::kAvSelectAbilityReply, b));
  EXPECT_TRUE(server_.waitForFrame(
      [&](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvSelectAbilityReply;
      },
      std::chrono::milliseconds(avtest::kWaitMs)));
  // Three of the server's resend periods (half a second) bring nothing.
  EXPECT_EQ(NextSelection(b, 1500), nullptr);
  EXPECT_EQ(NextSelection(c, avtest::kAbsentMs), nullptr) << "nobody views C";
  EXPECT_EQ(NextSelection(a, avtest::kAbsentMs), nullptr) << "nobody views A";

  // B's camera video reaches only A; its audio reaches both.
  b.client->send(avtest::kitStream(20, b.uin, b.roomId, b.roomWord, Media(2)));
  EXPECT_TRUE(GetsStream(a, avtest::kWaitMs));
  EXPECT_FALSE(GetsStream(c));
  b.client->send(avtest::kitStream(21, b.uin, b.roomId, b.roomWord, Media(1)));
  EXPECT_TRUE(GetsStream(a, avtest::kWaitMs));
  EXPECT_TRUE(GetsStream(c, avtest::kWaitMs));

  // The same view again selects nothing new; a larger one does.
  ASSERT_TRUE(Ask(a, testnet::kAvRequestView, ViewRequest({{10002, {320, 240}}})));
  EXPECT_EQ(NextSelection(b, avtest::kAbsentMs), nullptr);
  ASSERT_TRUE(Ask(c, testnet::kAvRequestView, ViewRequest({{10002, {640, 480}}})));
  push = NextSelection(b);
  ASSERT_NE(push, nullptr);
  ASSERT_NE(push->pVideoControl, nullptr);
  ASSERT_NE(push->pVideoControl->pView[0], nullptr);
  EXPECT_EQ(push->pVideoControl->pView[0]->dwValue[Sc0x11B_0x11C::kViewWidth], 640u);
  EXPECT_EQ(push->pVideoControl->pView[0]->dwValue[Sc0x11B_0x11C::kViewHeight], 480u);
  push->Release();

  // A cancels (an empty list): B's camera video reaches C only, and B is
  // told nothing (its encoder stays).
  ASSERT_TRUE(Ask(a, testnet::kAvRequestView, ViewRequest({})));
  b.client->send(avtest::kitStream(22, b.uin, b.roomId, b.roomWord, Media(3)));
  EXPECT_TRUE(GetsStream(c, avtest::kWaitMs));
  EXPECT_FALSE(GetsStream(a));
  EXPECT_EQ(NextSelection(b, avtest::kAbsentMs), nullptr);

  // A member's view of itself is none.
  ASSERT_TRUE(Ask(b, testnet::kAvRequestView, ViewRequest({{10002, {1280, 720}}})));
  EXPECT_EQ(NextSelection(b, avtest::kAbsentMs), nullptr);
}

// Reliable UDP carries the same media: its camera video is relayed as
// data-in only to the members viewing the sender, the rest to everyone.
TEST_F(AvServerTest, ReliableUdpCameraVideoGoesOnlyToViewers) {
  Member a = Join(server_, 10001, kRelation, /*tcp=*/false);
  Member b = Join(server_, 10002, kRelation, /*tcp=*/false);
  Member c = Join(server_, 10003, kRelation, /*tcp=*/false);
  ASSERT_TRUE(Ask(a, testnet::kAvRequestView, ViewRequest({{10002, {320, 240}}})));
  constexpr uint16_t kDataIn = testnet::kAvUdtDataIn + testnet::kAvUdtV2;
  const struct {
    const char* what;
    uint8_t subtype;
    uint8_t mediaType;
    bool toC;
  } cases[] = {{"camera video", 2, 2, false}, {"audio", 1, 1, true}};
  uint32_t seq = 30;
  for (const auto& k : cases) {
    ++seq;
    b.client->send(avtest::udtFrameV2(b, testnet::kAvUdtData, seq, k.subtype, seq, Media(k.mediaType)));
    const auto in = a.client->recvSub(kDataIn);
    ASSERT_TRUE(in) << k.what;
    EXPECT_EQ(*in, avtest::udtFrameV2(b, testnet::kAvUdtDataIn, seq, k.subtype, seq, Media(k.mediaType))) << k.what;
    EXPECT_EQ(c.client->recvSub(kDataIn, k.toC ? avtest::kWaitMs : avtest::kAbsentMs).has_value(), k.toC) << k.what;
  }
}

}  // namespace
