// The send chain's packet node and its builders: packets of versions 1, 2
// and 3 byte for byte, the header flags by codec, numbering, frames per
// packet, the version rule, end of stream, and packets read back by the
// receive side's packet node.
#include <gtest/gtest.h>

#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libSpeechEngine/CQTalkEnc.h"
#include "tests/avkit/comp/libSpeechEngine/PacketNodeTestSupport.h"

namespace packet_build_test {

using packet_node_test::BuilderHarness;
using packet_node_test::Built;
using packet_node_test::Bytes;

// Four different bytes, so that the expected packets show the byte order: 0A comes first, the most
// significant byte.
constexpr uint32_t kId = 0x0A0B0C0D;
constexpr int64_t kFrame = 200000;  // 20 ms in 100 ns units

// Keeps one reference to a type for the length of a scope, so the type stays valid over all the
// feeds of a test and is released even when an assertion leaves early.
struct TypeRef {
  explicit TypeRef(int32_t subtype, int32_t rate, int32_t channels)
      : type(codec_test::MakeType(subtype, rate, channels)) {}
  ~TypeRef() { type->Release(); }
  CParStrmType* type;
};

TEST(PacketBuildTest, VersionOneWritesOneFrameOrAFrameListAndItsEndOfStream) {
  TypeRef pcm(4097, 8000, 1);
  {
    BuilderHarness one(kId);
    one.Node().SetVersion(1);
    ASSERT_EQ(one.Node().Start(), 0);
    // At 8000 Hz a sample lasts 1250 units of 100 ns, so this time is sample 1000, written as 00
    // 00 03 E8. With one frame per packet the frame's bytes follow the header directly, without a
    // length.
    const std::vector<Built> out = one.Feed({0x01, 0x02, 0x03, 0x04}, 1250 * 1000, pcm.type);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x03, 0xE8, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(out[0].sequence, 1);
    EXPECT_EQ(out[0].flags, kAudioBufLocalOrigin);
    EXPECT_EQ(one.Node().Version(), 1);
  }
  BuilderHarness list(kId);
  list.Node().SetVersion(1);
  list.Node().SetFramesPerPacket(3);
  ASSERT_EQ(list.Node().Start(), 0);
  // Frames are held back until the third one arrives. The later feeds pass no type and stay in the
  // format of the first.
  EXPECT_TRUE(list.Feed({0xAA}, 2500, pcm.type).empty());
  EXPECT_TRUE(list.Feed({0xBB, 0xCC}, 2500 + kFrame).empty());
  // Each frame is preceded by a 4-byte length: 3 x 4 bytes of lengths and 1 + 2 + 3 bytes of data
  // make 18, and the 4-byte list mark brings the size field to 22, or 0x16. The first header byte
  // is now 0x10 instead of 0x00, and the time is that of the first frame.
  const std::vector<Built> out = list.Feed({0xDD, 0xEE, 0xFF}, 2500 + 2 * kFrame);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, (Bytes{0x10, 0x01, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x02,  // header, 2/8000 s
                                 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x02,              // 18 + 4, a list
                                 0x00, 0x00, 0x00, 0x01, 0xAA,                                // the frames
                                 0x00, 0x00, 0x00, 0x02, 0xBB, 0xCC,                          //
                                 0x00, 0x00, 0x00, 0x03, 0xDD, 0xEE, 0xFF}));
  // No frame is open, so only the end packet comes out: time 0, a size of 4 and the control code
  // 1. It takes the next number, 2, on its buffer.
  const std::vector<Built> end = list.EndOfStream();
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].bytes, (Bytes{0x10, 0x01, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
                                 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(end[0].flags, kAudioBufLocalOrigin | KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(end[0].sequence, 2);
}

TEST(PacketBuildTest, VersionThreeSilkAndVersionTwoPcmByteForByte) {
  TypeRef silk(4102, 16000, 1);
  BuilderHarness three(kId);
  ASSERT_EQ(three.Node().Start(), 0);
  // 16000 samples into the stream; the encoder packs 2 frames a packet.
  const std::vector<Built> out = three.Feed({0x11, 0x22, 0x33}, 10000000, silk.type, 2);
  // The time of 10000000 units is one second, 16000 samples or 0x3E80. The frame follows a 2-byte
  // length of 3, and two zero bytes close the packet.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, (Bytes{0x00, 0x03, 0x3F,                   // version 0, type 3, flags
                                 0x02,                               // the encoder's annotation
                                 0x25,                               // rate code 2, codec id 5
                                 0x00, 0x01,                         // sequence
                                 0x00, 0x00, 0x3E, 0x80,             // time in samples
                                 0x0A, 0x0B, 0x0C, 0x0D,             // stream identity
                                 0x00, 0x03, 0x11, 0x22, 0x33, 0x00, 0x00}));
  EXPECT_EQ(out[0].codecFrames, 2);

  TypeRef pcm(4097, 16000, 1);
  BuilderHarness two(kId);
  two.Node().SetVersion(2);
  two.Node().SetFramesPerPacket(2);
  ASSERT_EQ(two.Node().Start(), 0);
  EXPECT_TRUE(two.Feed({0x01, 0x02}, 5000, pcm.type).empty());
  // At 16000 Hz a sample lasts 625 units, so the first frame's time of 5000 is sample 8. The
  // second frame's time does not appear in the packet; its data follows with its own 2-byte
  // length.
  const std::vector<Built> pair = two.Feed({0x03}, 5000 + kFrame);
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_EQ(pair[0].bytes, (Bytes{0x00, 0x02, 0xFC, 0x0A, 0x0B, 0x0C, 0x0D,  // identity
                                  0x00, 0x00, 0x00, 0x08,                    // time in samples
                                  0x24,                                      // rate code 2, codec id 4
                                  0x00, 0x02, 0x01, 0x02, 0x00, 0x01, 0x03, 0x00, 0x00}));
}

TEST(PacketBuildTest, HeaderFlagsFollowTheCodecInEachVersion) {
  struct Case {
    int32_t version;
    int32_t subtype;
    int32_t rate;
    int32_t channels;
    uint8_t flags;
  };
  // The flags depend on version and codec together: subtype 4103 gives 0x3F in version 3 but 0xDC
  // in version 2, while 4102 gives 0x3F in both. A change for one version therefore needs the rows
  // of the other checked as well.
  const Case cases[] = {
      {3, 4099, 48000, 1, 0x57}, {3, 4097, 8000, 1, 0x1F}, {3, 4102, 16000, 1, 0x3F}, {3, 4103, 48000, 2, 0x3F},
      {3, 4106, 48000, 2, 0x3F}, {2, 4099, 48000, 1, 0xDC}, {2, 4097, 8000, 1, 0xFC}, {2, 4102, 16000, 1, 0x3F},
      {2, 4106, 48000, 2, 0x3F}, {2, 4103, 48000, 2, 0xDC},
  };
  for (const Case& c : cases) {
    TypeRef type(c.subtype, c.rate, c.channels);
    // A new node for each row, so neither the format nor the numbering of one case reaches the
    // next.
    BuilderHarness h(kId);
    h.Node().SetVersion(c.version);
    ASSERT_EQ(h.Node().Start(), 0);
    const std::vector<Built> out = h.Feed({0x42, 0x43}, 0, type.type);
    ASSERT_EQ(out.size(), 1u) << c.version << " " << c.subtype;
    ASSERT_GE(out[0].bytes.size(), 3u);
    // The second byte of the packet names the version that built it, and the third holds the
    // flags.
    EXPECT_EQ(out[0].bytes[1], c.version) << c.subtype;
    EXPECT_EQ(out[0].bytes[2], c.flags) << c.version << " " << c.subtype;
  }
}

TEST(PacketBuildTest, PacketsAreNumberedFromOneAndTheFrameAfterAFullPacketOpensTheNext) {
  TypeRef pcm(4097, 8000, 1);
  BuilderHarness h(kId);
  h.Node().SetFramesPerPacket(3);
  ASSERT_EQ(h.Node().Start(), 0);
  std::vector<Built> packets;
  for (int i = 0; i < 6; ++i) {
    // The frames lie 100 samples apart, 1250 x 100 units. Only the first feed brings the type.
    const std::vector<Built> out = h.Feed({static_cast<uint8_t>(i)}, 1250 * 100 * i, i == 0 ? pcm.type : nullptr);
    // Packets come out with frames 2 and 5 only. The other feeds return nothing, and the frame
    // after a full packet starts a new one.
    EXPECT_EQ(out.size(), i % 3 == 2 ? 1u : 0u) << "frame " << i;
    packets.insert(packets.end(), out.begin(), out.end());
  }
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].sequence, 1);
  EXPECT_EQ(packets[1].sequence, 2);
  // Flags 0x1F: codec byte, 2-byte sequence, 4-byte time, identity.
  EXPECT_EQ(packets[1].bytes[4], 0x00);
  // The number stands in bytes 4 and 5, the time in bytes 6 to 9 and the identity in bytes 10 to
  // 13, which makes a header of 14 bytes.
  EXPECT_EQ(packets[1].bytes[5], 0x02);
  // The second packet is timed by its first frame, the fourth: 300/8000 s.
  EXPECT_EQ(packets[1].bytes[8], 0x01);
  // 300 is 0x012C: the high byte 0x01 is in byte 8, the low byte 0x2C here.
  EXPECT_EQ(packets[1].bytes[9], 0x2C);
  EXPECT_EQ(packets[1].time, 1250 * 300);
  // The header of 14 bytes, three frames of a 2-byte length and one data byte each, and the two
  // closing zero bytes: 25 in all.
  EXPECT_EQ(packets[1].bytes.size(), 14u + 3 * 3 + 2);
}

TEST(PacketBuildTest, FramesPerPacketStayWithinOneAndTen) {
  CQTalkEncV3 builder;
  // Values outside the range are moved to its nearest end and not refused: 25 becomes 10.
  builder.SetFramesPerPacket(25);
  EXPECT_EQ(builder.FramesPerPacket(), 10);
  // None would be a packet never finished.
  builder.SetFramesPerPacket(0);
  EXPECT_EQ(builder.FramesPerPacket(), 1);

  TypeRef pcm(4097, 8000, 1);
  BuilderHarness h(kId);
  ASSERT_EQ(h.Node().Start(), 0);
  // Set on the node before any format has arrived. The builder is there once the first frame has
  // brought its type, and it has to come up with the same limit.
  h.Node().SetFramesPerPacket(25);
  // One frame of ten, so nothing comes out yet.
  EXPECT_TRUE(h.Feed({0x01}, 0, pcm.type).empty());
  ASSERT_NE(h.Node().Builder(), nullptr);
  EXPECT_EQ(h.Node().Builder()->FramesPerPacket(), 10);
}

TEST(PacketBuildTest, VersionOneAskedForAnotherFormatThanNarrowBandMonoBuildsVersionTwo) {
  TypeRef wide(4097, 16000, 1);
  BuilderHarness h(kId);
  h.Node().SetVersion(1);
  ASSERT_EQ(h.Node().Start(), 0);
  const std::vector<Built> out = h.Feed({0x07, 0x08}, 0, wide.type);
  ASSERT_EQ(out.size(), 1u);
  // The version byte shows what was really built: 2, although 1 was asked for, because 16000 Hz is
  // not the 8000 Hz mono that version 1 takes.
  EXPECT_EQ(out[0].bytes[1], 0x02);
  EXPECT_EQ(out[0].bytes[2], 0xFC);
  ASSERT_NE(h.Node().Builder(), nullptr);
  EXPECT_EQ(h.Node().Builder()->Version(), 2);
  // A format announced while version 1 is in force asks for version 2.
  TypeRef stereo(4097, 48000, 2);
  ASSERT_EQ(h.Feed({0x09}, kFrame, stereo.type).size(), 1u);
  // The node's own request has changed as well, so it keeps to version 2 from here on instead of
  // trying version 1 again.
  EXPECT_EQ(h.Node().RequestedVersion(), 2);
  EXPECT_EQ(h.Node().Version(), 2);

  QTalkEncConfig config;
  config.version = 1;
  config.sampleRate = 48000;
  config.channels = 2;
  EXPECT_NE(dynamic_cast<CQTalkEncV2*>(CQTEnc::CreateTalkEnc(&config, nullptr).get()), nullptr);
  // The factory writes the version it settled on back into the configuration, so a caller has to
  // read it again after the call.
  EXPECT_EQ(config.version, 2);
  // Starts from a fresh configuration, since the call above has changed the old one.
  config = QTalkEncConfig{};
  config.version = 1;
  config.sampleRate = 8000;
  config.channels = 1;
  EXPECT_NE(dynamic_cast<CQTalkEncV1*>(CQTEnc::CreateTalkEnc(&config, nullptr).get()), nullptr);
  // A version without a builder of its own does not fail: 7 gives the version 3 builder.
  config.version = 7;
  EXPECT_NE(dynamic_cast<CQTalkEncV3*>(CQTEnc::CreateTalkEnc(&config, nullptr).get()), nullptr);
}

TEST(PacketBuildTest, EndOfStreamFinishesTheOpenPacketAndFollowsItOut) {
  TypeRef pcm(4097, 8000, 1);
  BuilderHarness h(kId);
  h.Node().SetFramesPerPacket(3);
  ASSERT_EQ(h.Node().Start(), 0);
  EXPECT_TRUE(h.Feed({0x01}, 0, pcm.type).empty());
  EXPECT_TRUE(h.Feed({0x02}, kFrame).empty());
  // Two of three frames are waiting. The end of stream must not lose them, so the unfinished
  // packet comes out first and the end packet after it.
  const std::vector<Built> out = h.EndOfStream();
  ASSERT_EQ(out.size(), 2u);
  QTPacketInfo partial;
  ASSERT_EQ(CQTPacket::Parse(out[0].bytes.data(), static_cast<int32_t>(out[0].bytes.size()), &partial), 0);
  // Parse reports the version from the start of the header, 0 for this packet, which is a
  // different value from the builder's version 3 in the second byte.
  EXPECT_EQ(partial.version, 0);
  // A short packet has the same layout as a full one: 14 bytes of header, two frames of 3 bytes
  // and the two closing zeros, 22 in all.
  EXPECT_EQ(out[0].bytes.size(), 14u + 2 * 3 + 2);
  QTPacketInfo end;
  ASSERT_EQ(CQTPacket::Parse(out[1].bytes.data(), static_cast<int32_t>(out[1].bytes.size()), &end), 0);
  // The end of stream reads back as header version 1 even though the frames were built as version
  // 3. It is known by its control code and takes number 2, directly after the unfinished packet.
  EXPECT_EQ(end.version, 1);
  EXPECT_EQ(end.controlCode, 1u);
  EXPECT_EQ(end.senderId, kId);
  EXPECT_EQ(end.sequence, 2);
  EXPECT_EQ(out[1].flags & KAVO_BUF_END_OF_STREAM, KAVO_BUF_END_OF_STREAM);
  // Nothing left behind.
  EXPECT_TRUE(h.Pull().empty());
}

TEST(PacketBuildTest, WithoutABuilderTheNodeRefusesFrames) {
  // The node is neither started nor given a type, so it has no builder to put the frame into.
  BuilderHarness h(kId);
  CDatBuf* frame = codec_test::MakeBlock(Bytes{0x01});
  EXPECT_EQ(h.Node().ProcessInput(0, frame), -1);
  EXPECT_EQ(h.Node().StateWord() & CQTEnc::kErrorBadCall, CQTEnc::kErrorBadCall);
  // A wrong pin is answered with a result of its own, not with the -1 of a missing builder.
  EXPECT_EQ(h.Node().ProcessInput(1, frame), KAVO_INVALID_ARG);
  frame->Release();
}

// Packets of every version read back by the receive side's packet node.
class PacketRoundTripTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(PacketRoundTripTest, FramesTimesSequencesAndTheStreamComeBack) {
  const int32_t version = GetParam();
  TypeRef pcm(4097, 8000, 1);
  BuilderHarness h(kId);
  h.Node().SetVersion(version);
  h.Node().SetFramesPerPacket(3);
  ASSERT_EQ(h.Node().Start(), 0);
  // The frames differ in length and content, from one to three bytes, so a wrong length or a
  // swapped frame shows up at once.
  const std::vector<Bytes> frames = {{0x10, 0x11}, {0x20}, {0x30, 0x31, 0x32}, {0x40}, {0x50, 0x51}, {0x60}};
  constexpr int64_t kStart = 1000000;  // 800/8000 s
  std::vector<Built> packets;
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::vector<Built> out =
        h.Feed(frames[i], kStart + kFrame * static_cast<int64_t>(i), i == 0 ? pcm.type : nullptr);
    packets.insert(packets.end(), out.begin(), out.end());
  }
  // Six frames at three a packet. The frame counter further down relies on this, as it runs on
  // from the first packet into the second.
  ASSERT_EQ(packets.size(), 2u);
  // One unpacker reads both packets in order, as it would read a running stream.
  CQTDec unpacker;
  ASSERT_EQ(unpacker.Start(), 0);
  size_t next = 0;
  for (size_t p = 0; p < packets.size(); ++p) {
    int32_t result = 0;
    const std::vector<packet_node_test::Unpacked> got =
        packet_node_test::Unpack(unpacker, packets[p].bytes, &result);
    ASSERT_EQ(result, KAVO_OUTPUT_READY) << "packet " << p;
    ASSERT_EQ(got.size(), 3u);
    for (const auto& f : got) {
      EXPECT_EQ(f.bytes, frames[next]) << "frame " << next;
      // A packet carries only its first frame's time, so the reader has to add 20 ms for each
      // further one. The second packet starts with frame 3 at 1000000 + 3 x 200000 = 1600000,
      // which is sample 1280 and so survives the conversion to samples and back exactly.
      EXPECT_EQ(f.time, kStart + kFrame * static_cast<int64_t>(next));
      EXPECT_EQ(f.keyLow, kId);
      EXPECT_EQ(f.keyHigh, 0u);
      EXPECT_EQ(f.flags, CQTDec::kFrameFlags);
      // A version 1 header names no codec: the reader takes it for SILK.
      EXPECT_EQ(f.subtype, version == 1 ? 4102 : 4097);
      EXPECT_EQ(f.rate, 8000);
      EXPECT_EQ(f.channels, 1);
      // Only version 3 carries the packet's number.
      if (version == 3) {
        EXPECT_EQ(f.headerSequence, packets[p].sequence);
      }
      ++next;
    }
  }
}

// Runs the round trip once for each version; the checks that depend on the header branch on this
// value.
INSTANTIATE_TEST_SUITE_P(Versions, PacketRoundTripTest, ::testing::Values(1, 2, 3));

}  // namespace packet_build_test
