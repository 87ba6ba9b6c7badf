/*
 * Checks the two adapters between the speech engine and the media engine's sink, with a
 * RecordingSink standing in as the owner that keeps what it is handed. Outgoing audio packets are
 * framed with a six-byte header and passed on, and the accepted ones feed two bit rates measured
 * on a hand-moved clock. Speech notifications are turned into numbered owner events, one of which
 * carries a user id. In both adapters a missing owner gives -1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/SpeechNotifyImp.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace audioadapters_test {

using mediaenginetest::Bytes;
using mediaenginetest::RecordingSink;

// The members' order matters: the manual clock is installed by scoped_ before sink_ is built, and
// owner_ outlives sink_, which is given its address.
class NetworkSinkTest : public ::testing::Test {
 protected:
  NetworkSinkTest() {
    // One hour and 0x0304 ms: the tick's low bytes are 04 03 ...
    clock_->advance(plat::millis(0x01020304 - 3600000));
    sink_.SetMediaEngineSink(&owner_);
  }
  Bytes body(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
  }
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  RecordingSink owner_;
  CNetWorkSinkImp sink_{nullptr, 1};
};

TEST_F(NetworkSinkTest, FramesThePacketWithTimeTypeAndSubType) {
  const Bytes packet = body(2042);
  EXPECT_EQ(sink_.SendAudioPacket(packet.data(), 2042, 5), 1);
  ASSERT_EQ(owner_.packets.size(), 1u);
  const Bytes& framed = owner_.packets[0];
  ASSERT_EQ(framed.size(), 2048u);
  // The tick 0x01020304 is written low byte first. The third argument, 5, shows up nowhere in the
  // frame.
  const Bytes header{0x04, 0x03, 0x02, 0x01, 0x01, 0x01};
  EXPECT_EQ(Bytes(framed.begin(), framed.begin() + 6), header);
  EXPECT_EQ(Bytes(framed.begin() + 6, framed.end()), packet);
}

TEST_F(NetworkSinkTest, APacketTooLongOrWithoutOwnerIsDropped) {
  // With the six header bytes this makes 2049, one more than the 2048 of the largest frame that
  // passes.
  const Bytes packet = body(2043);
  EXPECT_EQ(sink_.SendAudioPacket(packet.data(), 2043, 0), -1);
  EXPECT_TRUE(owner_.packets.empty());
  CNetWorkSinkImp orphan(nullptr, 1);
  EXPECT_EQ(orphan.SendAudioPacket(packet.data(), 10, 0), -1);
  EXPECT_EQ(sink_.SendAudioPacket(nullptr, 10, 0), -1);
  EXPECT_EQ(sink_.GetEncodedAudioBitrate(), 0u);
}

TEST_F(NetworkSinkTest, AcceptedPacketsSetTheRatesRefusedOnesDoNot) {
  const Bytes packet = body(118);
  ASSERT_EQ(sink_.SendAudioPacket(packet.data(), 118, 0), 1);
  // Payload 100 bytes: 100 x 0.9765625 / 400 rounds to 0; packet 166: 0.
  // Ten packets within the window: 1000 -> 2 -> 16 bit/s; 1660 -> 4 -> 32.
  for (int i = 1; i < 10; ++i) {
    // The ten packets span 180 ms, and all of them still count at the end.
    clock_->advance(plat::millis(20));
    ASSERT_EQ(sink_.SendAudioPacket(packet.data(), 118, 0), 1);
  }
  EXPECT_EQ(sink_.GetEncodedAudioBitrate(), 16u);
  EXPECT_EQ(sink_.GetPacketBitrate(), 32u);

  // The owner is still offered these packets, hence the 20 recorded below, but its answer 0 is
  // returned and keeps them out of both rates. A packet that could not be offered gives -1
  // instead.
  owner_.accept = 0;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sink_.SendAudioPacket(packet.data(), 118, 0), 0);
  EXPECT_EQ(sink_.GetEncodedAudioBitrate(), 16u);
  EXPECT_EQ(sink_.GetPacketBitrate(), 32u);
  EXPECT_EQ(owner_.packets.size(), 20u);
}

TEST_F(NetworkSinkTest, AShortPacketAddsNoNegativePayload) {
  const Bytes packet = body(10);
  // Ten bytes are fewer than the 18 taken off for the payload, which therefore counts as 0 and not
  // as -8. The packet rate counts 10 + 48 = 58 bytes each.
  for (int i = 0; i < 100; ++i) sink_.SendAudioPacket(packet.data(), 10, 0);
  EXPECT_EQ(sink_.GetEncodedAudioBitrate(), 0u);
  EXPECT_EQ(sink_.GetPacketBitrate(), 8u * 14u);  // 100 x 58 x 0.9765625 / 400 = 14.2
}

struct NotifyCase {
  int32_t type;
  int32_t a;
  int32_t b;
  bool event;
  int32_t code;
};

TEST(SpeechNotifyTest, TypesBecomeOwnerEvents) {
  // Type 3 raises its event only when the first argument is not 0. Types 0, 1 and 8 raise nothing,
  // yet the call still answers 0.
  const NotifyCase cases[] = {{3, 0, 0, false, 0}, {3, 1, 0, true, 14}, {4, 0, 0, true, 19}, {5, 0, 0, true, 20},
                              {6, 9, 9, true, 18}, {7, 0, 0, true, 21}, {1, 5, 5, false, 0}, {8, 0, 0, false, 0},
                              {0, 0, 0, false, 0}};
  for (const NotifyCase& c : cases) {
    RecordingSink owner;
    CSpeechNotifyImp notify(&owner);
    EXPECT_EQ(notify.SpeechNotify(c.type, c.a, c.b), 0) << c.type;
    ASSERT_EQ(owner.events.size(), c.event ? 1u : 0u) << c.type << " " << c.a;
    if (!c.event) continue;
    EXPECT_EQ(owner.events[0].code, c.code);
    EXPECT_FALSE(owner.events[0].hasParam);
  }
}

TEST(SpeechNotifyTest, ChannelActivityCarriesTheWholeUserId) {
  RecordingSink owner;
  CSpeechNotifyImp notify(&owner);
  // The first argument is the id's low half and the second its high half. The low half has its top
  // bit set, so widening it with its sign would overwrite the 0x12 above it with ones.
  EXPECT_EQ(notify.SpeechNotify(2, 0x89ABCDEF, 0x12), 0);
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].code, 13);
  ASSERT_TRUE(owner.events[0].hasParam);
  EXPECT_EQ(owner.events[0].uin, 0x1289ABCDEFull);

  CSpeechNotifyImp orphan(nullptr);
  EXPECT_EQ(orphan.SpeechNotify(2, 1, 2), -1);
}

}  // namespace audioadapters_test
