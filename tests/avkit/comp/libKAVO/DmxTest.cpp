// The demultiplexer on packets written by the packet header's own builder:
// channel assignment, eviction, time-outs, end of stream and the boundary
// marker ahead of each stream.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace {

constexpr int64_t kSecond = 10000000;  // 100 ns units
// ProcessInput gives this result for a packet it accepts and also for one it drops for want of a
// channel, so the tests read LastChannel to tell the two apart.
constexpr int32_t kDrive = 5;

// Serves both as the registry's event sink and as the channel listener. The two routes are kept in
// separate lists, so a test can look at what reached the engine alone.
struct EventLog : CEngineEventSink, CParserEventNotify {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> engine;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> listened;
  int32_t OnEngineEvent(int32_t code, int32_t value, int32_t extra) override {
    engine.emplace_back(code, value, extra);
    return 0;
  }
  void OnEvent(int32_t code, int32_t a, int32_t b) override { listened.emplace_back(code, a, b); }
};

// A received packet: one frame from `sender`, or its end-of-stream packet.
CDatBuf* Packet(uint32_t sender, int64_t arrival, bool endOfStream = false) {
  QTHeaderTemplate t;
  t.flags = 0x41;
  t.senderId = sender;
  t.codecIndex = 4;
  t.rateIndex = 2;
  uint8_t bytes[128];
  int32_t length = 0;
  if (endOfStream) {
    EXPECT_EQ(0, CQTPacket::BuildControlPacket(&t, bytes, sizeof(bytes), &length));
  } else {
    QTFrameWriter w;
    // The writer calls depend on their order: BuildV3 sets the writer up on the byte array,
    // AddFrame appends to it, and Finish gives the total length, from which the block below is
    // sized.
    EXPECT_EQ(0, CQTPacket::BuildV3(&t, bytes, sizeof(bytes), &w));
    const uint8_t frame[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, CQTPacket::AddFrame(&w, frame, sizeof(frame)));
    EXPECT_EQ(0, CQTPacket::Finish(&w, &length));
  }
  auto* block = new CDatBlk(length);
  std::memcpy(block->Data(), bytes, static_cast<size_t>(length));
  auto* b = new CDatBuf;
  // The count starts at zero, so this makes the caller the owner of one reference, which it must
  // Release.
  b->AddRef();
  b->SetBlock(block);
  b->length = length;
  b->arrivalTime = arrival;
  return b;
}

class DmxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.SetEventSink(&events);
    dmx.Register(&registry);
    dmx.SetChannelListener(&events);
    ASSERT_EQ(KAVO_OK, dmx.Init());
  }
  void TearDown() override { dmx.Uninit(); }
  // Drops its own reference as soon as ProcessInput returns, so a packet that waits for output
  // lives on the demultiplexer's reference alone.
  int32_t Feed(uint32_t sender, int64_t arrival, bool eos = false) {
    CDatBuf* b = Packet(sender, arrival, eos);
    const int32_t r = dmx.ProcessInput(0, b);
    b->Release();
    return r;
  }
  // Drains a channel: the results of ProcessOutput until -1.
  std::vector<int32_t> Drain(int32_t pin) {
    std::vector<int32_t> out;
    // The bound of four keeps the test finite should a channel never run dry. The longest expected
    // run is three results: boundary, packet, nothing left.
    for (int i = 0; i < 4; ++i) {
      CDatBuf buf;
      buf.AddRef();
      const int32_t r = dmx.ProcessOutput(pin, &buf);
      out.push_back(r);
      if (r == KAVO_GENERIC_ERROR) break;
    }
    return out;
  }
  // Adds the matches of both lists, so an event that arrived by both routes would count twice. An
  // expected 1 therefore also says that it came by one route only.
  int Count(int32_t code, int32_t a, int32_t b) const {
    int n = 0;
    for (const auto& e : events.engine) n += e == std::make_tuple(code, a, b);
    for (const auto& e : events.listened) n += e == std::make_tuple(code, a, b);
    return n;
  }

  // Members are destroyed in reverse order, so the demultiplexer goes before the registry and the
  // event log it was given pointers to. The capture comes first and so also sees what is logged
  // while the others are built.
  plat::ConsoleLog::Capture console;
  EventLog events;
  CParserRegistry registry;
  CDmx dmx;
};

TEST_F(DmxTest, FifthSpeakerWaitsForAChannelQuietMoreThanASecond) {
  // Channels are handed out from 0 upwards, so the fourth speaker lands on channel 3 and none is
  // left free.
  for (uint32_t s = 1; s <= 4; ++s) ASSERT_EQ(kDrive, Feed(s, kSecond));
  EXPECT_EQ(3, dmx.LastChannel());
  // Speakers 2 to 4 keep talking; speaker 1 last spoke at 1 s.
  for (uint32_t s = 2; s <= 4; ++s) Feed(s, kSecond + kSecond / 2);
  ASSERT_EQ(kDrive, Feed(5, 2 * kSecond));  // exactly one second: dropped
  EXPECT_EQ(-1, dmx.LastChannel());
  EXPECT_EQ(1u, dmx.ChannelSource(0));
  // Speaker 1 has now been quiet for 10000001 units, one more than a second. Speakers 2 to 4 were
  // last heard at 1.5 s, only half a second ago, so channel 0 is the one that can be taken.
  ASSERT_EQ(kDrive, Feed(5, 2 * kSecond + 1));
  EXPECT_EQ(0, dmx.LastChannel());
  EXPECT_EQ(5u, dmx.ChannelSource(0));
  // Code 3000 carries the source and then 1 for entering or 0 for leaving, while 3002 is sent on
  // leaving. Taking over a channel thus gives two events for the old speaker before the new one is
  // counted.
  EXPECT_EQ(1, Count(3000, 1, 0));
  EXPECT_EQ(1, Count(3002, 1, 0));
  EXPECT_EQ(1, Count(3000, 5, 1));
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[INFO] Dmx -- Channel Changed [1] [Leave]"));
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[INFO] Dmx -- Channel Changed [5] [Enter]"));
  EXPECT_EQ(1, KavoEngineStat().decoders[0].active);
}

TEST_F(DmxTest, StreamQuietForFiveSecondsLeavesAndComesBackAsNew) {
  ASSERT_EQ(kDrive, Feed(7, kSecond));
  // A new stream's first output is the boundary marker, with MORE_ITEMS because the packet is
  // still waiting. The packet follows with NO_MORE_ITEM, and the error result says that the
  // channel is empty.
  EXPECT_EQ((std::vector<int32_t>{KAVO_MORE_ITEMS, KAVO_NO_MORE_ITEM, KAVO_GENERIC_ERROR}), Drain(0));
  // Stream 7 was last heard at 1 s, so at 6 s plus one unit it has been quiet for just over five
  // seconds.
  ASSERT_EQ(kDrive, Feed(8, 6 * kSecond + 1));  // another stream's packet runs the check
  EXPECT_EQ(CDmx::kEnded, dmx.ChannelStateOf(0));
  EXPECT_EQ(1, Count(3002, 7, 0));
  ASSERT_EQ(kDrive, Feed(7, 7 * kSecond));
  EXPECT_EQ(2, Count(3000, 7, 1));
  // The walk starts after stream 8's channel and takes the next free one.
  ASSERT_EQ(2, dmx.LastChannel());
  EXPECT_EQ((std::vector<int32_t>{KAVO_MORE_ITEMS, KAVO_NO_MORE_ITEM, KAVO_GENERIC_ERROR}), Drain(2));
  // Channel 0 still owes its boundary to the next stream it gets.
  EXPECT_EQ((std::vector<int32_t>{KAVO_NO_MORE_ITEM, KAVO_GENERIC_ERROR}), Drain(0));
}

TEST_F(DmxTest, EndOfStreamFreesTheChannelAtOnce) {
  ASSERT_EQ(kDrive, Feed(9, kSecond));
  // Takes out the opening boundary and the packet, so that whatever the channel yields later can
  // only come from the end of the stream.
  Drain(0);
  ASSERT_EQ(kDrive, Feed(9, kSecond + 1, true));
  EXPECT_EQ(CDmx::kEnded, dmx.ChannelStateOf(0));
  EXPECT_EQ(-1, dmx.LastChannel());
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[INFO] Dmx -- Recieve Eos [9]"));
  EXPECT_EQ(1, Count(3002, 9, 0));
  EXPECT_EQ(0, KavoEngineStat().decoders[0].active);
  // The boundary is owed before anything else comes out.
  EXPECT_EQ((std::vector<int32_t>{KAVO_NO_MORE_ITEM, KAVO_GENERIC_ERROR}), Drain(0));
  // End of an unknown stream is refused.
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, Feed(10, kSecond + 2, true));
}

TEST_F(DmxTest, SecondPacketWithoutOutputReplacesTheFirst) {
  CDatBuf* first = Packet(3, kSecond);
  // Arrives 200000 units, or 20 ms, after the first. The sequence numbers set below show which of
  // the two comes out.
  CDatBuf* second = Packet(3, kSecond + 200000);
  first->sequence = 1;
  second->sequence = 2;
  dmx.ProcessInput(0, first);
  dmx.ProcessInput(0, second);
  EXPECT_EQ(1, first->RefCount());  // no longer held
  CDatBuf out;
  out.AddRef();
  EXPECT_EQ(KAVO_MORE_ITEMS, dmx.ProcessOutput(0, &out));
  EXPECT_EQ(KAVO_BUF_END_OF_STREAM, out.flags);
  EXPECT_EQ(KAVO_NO_MORE_ITEM, dmx.ProcessOutput(0, &out));
  EXPECT_EQ(2, out.sequence);
  EXPECT_EQ(KAVO_GENERIC_ERROR, dmx.ProcessOutput(0, &out));
  // Output pins run from 0 to 3, one for each channel, so 4 is the first one refused.
  EXPECT_EQ(KAVO_INVALID_ARG, dmx.ProcessOutput(4, &out));
  first->Release();
  second->Release();
}

TEST_F(DmxTest, UnparsableHeaderIsRefused) {
  auto* block = new CDatBlk(4);
  std::memset(block->Data(), 0xFF, 4);
  CDatBuf b;
  b.AddRef();
  b.SetBlock(block);
  b.length = 4;
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, dmx.ProcessInput(0, &b));
  EXPECT_TRUE(events.engine.empty());
  // Input has a single pin, 0. Any buffer offered on pin 1 is turned away with a different result
  // from that of a bad header.
  EXPECT_EQ(KAVO_INVALID_ARG, dmx.ProcessInput(1, &b));
}

TEST_F(DmxTest, SourceIdOfTheBufferIsTheKeyWhenValid) {
  CDatBuf* b = Packet(3, kSecond);
  b->flags |= KAVO_BUF_SOURCE_ID_VALID;
  b->sourceIdLow = 0x55;
  b->sourceIdHigh = 0x1;
  dmx.ProcessInput(0, b);
  b->Release();
  // The high word moves up by 32 bits and the low word is added: 0x1 and 0x55 give 0x100000055.
  // The sender id 3 in the packet header plays no part.
  EXPECT_EQ(0x100000055ull, dmx.ChannelSource(0));
}

// The board has ten decoder slots, so 9 is the last valid index and 10 the first that is only
// logged.
TEST(DmxBoardTest, ChannelOutsideTheBoardIsLogged) {
  plat::ConsoleLog::Capture console;
  CDmx::UpdateBoardChannel(10, 1, true);
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[addDeleteDecChannel], WRONG nChIdex!!,nChIdex: 10"));
  CDmx::UpdateBoardChannel(9, 1, true);
  EXPECT_EQ(1, KavoEngineStat().decoders[9].active);
  // The board is shared by the whole process, so the slot is freed again and later tests don't
  // find it active.
  CDmx::UpdateBoardChannel(9, 1, false);
  EXPECT_EQ(0, KavoEngineStat().decoders[9].active);
}

}  // namespace
