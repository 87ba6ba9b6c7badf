// The receive chain's packet node: frame times from the header, the stream
// type it makes, the codec id beyond the table, the mute list, speaker
// reports, end of stream, and packets from a peer that do not hold what
// they claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/PacketNodeTestSupport.h"

namespace packet_unpack_test {

using packet_node_test::Bytes;
using packet_node_test::Unpack;
using packet_node_test::Unpacked;

// A packet written by the header's own writers.
Bytes Write(bool layout3, QTHeaderTemplate header, const std::vector<Bytes>& frames) {
  Bytes out(4096);
  QTFrameWriter writer;
  (layout3 ? CQTPacket::BuildV3 : CQTPacket::BuildV2)(&header, out.data(), static_cast<int32_t>(out.size()), &writer);
  for (const Bytes& f : frames) CQTPacket::AddFrame(&writer, f.data(), static_cast<int32_t>(f.size()));
  int32_t length = 0;
  EXPECT_EQ(CQTPacket::Finish(&writer, &length), 0);
  out.resize(static_cast<size_t>(length));
  return out;
}

QTHeaderTemplate Pcm8k(uint32_t sender) {
  QTHeaderTemplate t;
  t.flags = 0x1F;  // format, 2-byte lengths, sequence, time, sender
  t.codecIndex = 4;
  t.senderId = sender;
  return t;
}

int QtDecLines(const plat::ConsoleLog::Capture& log, const std::string& text) {
  return kavo_log_test::KavoLoggedCount(log, text);
}

class PacketUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(node_.Start(), 0); }
  plat::ConsoleLog::Capture log_;
  CParserRegistry registry_;
  CQTDec node_;
};

TEST_F(PacketUnpackTest, FramesAreTimedFromTheHeaderAndCarryTheStreamAndThePacketsFigures) {
  QTHeaderTemplate t;
  t.flags = 0x1F;
  t.rateIndex = 7;
  t.codecIndex = 1;
  t.channels = 2;
  t.timestamp = 48000;  // one second at 48 kHz
  t.senderId = 5;
  t.sequence = 9;
  int32_t result = 0;
  const std::vector<Unpacked> out =
      Unpack(node_, Write(true, t, {{0x01}, {0x02, 0x03}, {0x04}}), &result, 0, 0, 0, 123456, 77);
  EXPECT_EQ(result, KAVO_OUTPUT_READY);
  ASSERT_EQ(out.size(), 3u);
  const int64_t times[] = {10000000, 10200000, 10400000};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].time, times[i]);
    EXPECT_EQ(out[i].arrival, 123456);
    EXPECT_EQ(out[i].serial, 77);
    EXPECT_EQ(out[i].flags, 908u);
    EXPECT_EQ(out[i].keyLow, 5u);
    EXPECT_EQ(out[i].keyHigh, 0u);
    EXPECT_EQ(out[i].headerSequence, 9);
    EXPECT_EQ(out[i].subtype, 4099);
    EXPECT_EQ(out[i].rate, 48000);
    EXPECT_EQ(out[i].channels, 2);
  }
  EXPECT_EQ(out[1].bytes, (Bytes{0x02, 0x03}));
}

TEST_F(PacketUnpackTest, ACodecIdBeyondTheTableIsLoggedOnceAndTakenAsTheLast) {
  QTHeaderTemplate t;
  t.flags = 0xFC;  // layout 2: sender, 4-byte time, format, 2-byte lengths
  t.rateIndex = 2;
  t.codecIndex = 13;
  t.senderId = 6;
  const Bytes packet = Write(false, t, {{0x0A}});
  for (int i = 0; i < 2; ++i) {
    const std::vector<Unpacked> out = Unpack(node_, packet);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].subtype, 4108);
    EXPECT_EQ(out[0].rate, 16000);
  }
  // The type is made once for the stream, so the line comes once.
  EXPECT_EQ(QtDecLines(log_, "[INFO] QTDec: Packet CodecID error"), 1);
}

TEST_F(PacketUnpackTest, AMutedStreamGivesNothingUntilItIsTakenOffTheList) {
  const Bytes packet = Write(true, Pcm8k(5), {{0x01}, {0x02}});
  ASSERT_EQ(node_.UpdateMuteList(0, 5, 0), 0);
  ASSERT_EQ(node_.UpdateMuteList(0, 5, 0), 0);  // once on the list
  EXPECT_TRUE(node_.IsMuted(5));
  int32_t result = 0;
  EXPECT_TRUE(Unpack(node_, packet, &result).empty());
  EXPECT_EQ(result, KAVO_TAKEN_NO_OUTPUT);
  // The buffer's source id is the stream key when it is marked valid.
  const std::vector<Unpacked> keyed = Unpack(node_, packet, &result, KAVO_BUF_SOURCE_ID_VALID, 5, 7);
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_EQ(keyed[0].keyLow, 5u);
  EXPECT_EQ(keyed[0].keyHigh, 7u);
  ASSERT_EQ(node_.UpdateMuteList(1, 5, 0), 0);
  EXPECT_FALSE(node_.IsMuted(5));
  EXPECT_EQ(Unpack(node_, packet, &result).size(), 2u);
  EXPECT_EQ(result, KAVO_OUTPUT_READY);
  // With the output switched off packets are consumed without frames.
  node_.SetOutputEnabled(false);
  EXPECT_TRUE(Unpack(node_, packet, &result).empty());
  EXPECT_EQ(result, KAVO_TAKEN_NO_OUTPUT);
}

TEST_F(PacketUnpackTest, EveryTwentyFiveFramesTheSpeakersAreReported) {
  packet_node_test::EventRecorder events;
  registry_.SetEventSink(&events);
  node_.Register(&registry_);
  // Without a speaker list: the stream key, as a stream report and an
  // activity report.
  const Bytes plain = Write(true, Pcm8k(5), {{0x01}});
  for (int i = 0; i < 24; ++i) Unpack(node_, plain);
  EXPECT_TRUE(events.Take().empty());
  Unpack(node_, plain);
  using E = packet_node_test::EventRecorder::Event;
  EXPECT_EQ(events.Take(), (std::vector<E>{E{3000, 5, 2}, E{3001, 5, 0}}));
  EXPECT_EQ(node_.ReportCountdown(), 25);

  // A speaker list of two, five frames a packet: each speaker after five
  // packets.
  QTHeaderTemplate t = Pcm8k(5);
  t.flags = 0xBF;  // the extension items, frames per packet and the rest
  t.framesPerPacket = 5;
  t.sourceCount = 2;
  const uint8_t keys[16] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
  std::copy(std::begin(keys), std::end(keys), t.sources);
  const Bytes listed = Write(true, t, {{0x01}});
  for (int i = 0; i < 4; ++i) Unpack(node_, listed);
  EXPECT_TRUE(events.Take().empty());
  Unpack(node_, listed);
  EXPECT_EQ(events.Take(), (std::vector<E>{E{3001, 2, 1}, E{3001, 4, 3}}));
}

TEST_F(PacketUnpackTest, TheEndOfStreamMarkerIsHandedOnAndAnEndOfStreamPacketIsRefused) {
  CDatBuf* marker = codec_test::MakeBlock(nullptr, 0, KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(node_.ProcessInput(0, marker), KAVO_OUTPUT_READY);
  CDatBuf* out = codec_test::MakeOutputBlock(CQTDec::kOutputBytes);
  EXPECT_EQ(node_.ProcessOutput(0, out), KAVO_NO_MORE_ITEM);
  EXPECT_EQ(out->flags, KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(node_.ProcessOutput(0, out), KAVO_NEED_INPUT);
  out->Release();
  marker->Release();

  // The version 1 end of stream the packet builder writes.
  const Bytes end = {0x10, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01};
  int32_t result = 0;
  EXPECT_TRUE(Unpack(node_, end, &result).empty());
  EXPECT_EQ(result, KAVO_TAKEN_NO_OUTPUT);
  EXPECT_EQ(QtDecLines(log_, "[INFO] QTDec: Packet type error"), 1);
}

// Packets a peer may send that do not hold what their header claims. Each
// block is exactly the packet's bytes, so a read past them is a read past
// the heap block.
TEST_F(PacketUnpackTest, PacketsThatDoNotHoldWhatTheyClaimEndInALineOrAnEmptyPacket) {
  enum Line { kNone, kDecode, kType };
  struct Case {
    const char* name;
    Bytes bytes;
    Line line;
    size_t frames;
  };
  const Bytes pcmHeader = {0x00, 0x03, 0x1F, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 5};
  auto withHeader = [&](Bytes tail) {
    Bytes b = pcmHeader;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  const std::vector<Case> cases = {
      {"empty packet", {}, kNone, 0},
      {"header cut short", {0x00, 0x03, 0x3F, 0x02, 0x25, 0x00}, kDecode, 0},
      {"unknown packet type", {0x00, 0x05, 0x00, 0x00}, kDecode, 0},
      {"frames per packet out of range",
       {0x00, 0x03, 0x3F, 0x09, 0x25, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0x01, 0xAA, 0x00, 0x00},
       kDecode,
       0},
      {"rate code without a rate", {0x00, 0x03, 0x1F, 0x34, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0x00},
       kDecode, 0},
      {"frame list area past the bytes",
       {0x10, 0x01, 0, 0, 0, 5, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02},
       kDecode,
       0},
      {"extension size past the bytes", {0x00, 0x03, 0x80, 0xFF}, kDecode, 0},
      {"version 2 header", {0x20, 0x03, 0x1F, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0x01, 0xAA, 0x00, 0x00},
       kType, 0},
      {"end of stream in layout 2",
       {0x10, 0x02, 0xD8, 0, 0, 0, 5, 0, 0, 0, 0, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00},
       kType,
       0},
      {"frame longer than the bytes", withHeader({0x00, 0x10, 0x01, 0x02}), kNone, 0},
      {"no frame before the list end", withHeader({0x00, 0x00}), kNone, 0},
      {"second frame cut short", withHeader({0x00, 0x01, 0xAA, 0x00, 0x05, 0xBB}), kNone, 1},
  };
  int decode = 0;
  int type = 0;
  for (const Case& c : cases) {
    decode += c.line == kDecode;
    type += c.line == kType;
    const std::vector<Unpacked> out = Unpack(node_, c.bytes);
    EXPECT_EQ(out.size(), c.frames) << c.name;
    EXPECT_EQ(QtDecLines(log_, "[INFO] QTDec: Packet Decode Error"), decode) << c.name;
    EXPECT_EQ(QtDecLines(log_, "[INFO] QTDec: Packet type error"), type) << c.name;
  }
  // Still usable afterwards.
  EXPECT_EQ(Unpack(node_, Write(true, Pcm8k(5), {{0x01}})).size(), 1u);
  EXPECT_EQ(Unpack(node_, withHeader({0x00, 0x01, 0xAA, 0x00, 0x05, 0xBB}))[0].bytes, (Bytes{0xAA}));
}

}  // namespace packet_unpack_test
