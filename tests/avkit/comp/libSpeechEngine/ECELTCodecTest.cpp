// The wide-band pairs: the plain frame codec and the enhanced packet with
// its in-band redundancy, checked against packet bytes worked out from the
// layout, and the decoders against damaged packets from peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/ECELTCodec.h"
#include "avkit/comp/libSpeechEngine/PCMCodec.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace ecelt_codec_test {

using codec_test::MakeBlock;
using codec_test::MakePcmBlock;

// Samples per channel in one 20 ms block at 48000 Hz. Buffer sizes multiply it by the channel
// count, and by two more where a size is in bytes.
constexpr int32_t kFrame = 960;

// Builds the enhanced encoder, which the caller owns. Create's result is cast down because the
// tests read PrimaryBytes, RedundantBytes and RedundancyOn. The loss value is set before any block
// is fed, so the first packet already uses its split.
std::unique_ptr<CECELTEnc> NewEncoder(int32_t channels, int32_t bitRate, int32_t loss) {
  std::unique_ptr<CECELTEnc> enc(
      static_cast<CECELTEnc*>(CECELTEnc::Create(48000, channels, 200000, 4103, bitRate, channels)));
  enc->SetPacketLossPercentage(loss);
  return enc;
}

// Feeds one 20 ms block of the voice; the packet bytes (empty for none).
std::vector<uint8_t> Feed(CEncBase& enc, codec_test::Voice& voice, int32_t channels, int32_t capacity = 420) {
  // Next moves the voice on by one block, so two encoders that must hear the same signal each need
  // a Voice of their own.
  const auto pcm = voice.Next(kFrame);
  CDatBuf* in = MakePcmBlock(pcm.data(), kFrame * channels);
  enc.SetInput(in);
  // The test gives up its reference before GetEncoded runs, so the encoder has to work from what
  // SetInput kept.
  in->Release();
  std::vector<uint8_t> out(static_cast<size_t>(capacity));
  const int32_t n = enc.GetEncoded(out.data(), capacity);
  // Zero and negative results both become an empty vector. A test that must tell a packet still
  // being filled from a dropped one has to look at GetLastError.
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

// The loss value moves bytes between the two parts, while the packet stays at 61 bytes. With 60
// bytes to share, loss 5 gives the copy a third (40 + 20), loss 12 gives it half (30 + 30), and
// loss 0 or 1 gives it nothing.
TEST(ECELTCodecTest, SplitAndHeaderFollowTheLossValue) {
  // The header byte holds the redundancy flag in 0x80, the mode in 0x40, the level in 0x30, the
  // end band in 0x08 and the frame count in the low three bits. So 0xA9 is flag, level 2, end band
  // bit and one frame.
  struct Case {
    int32_t loss;
    int32_t primary;
    int32_t redundant;
    uint8_t header;
  };
  // S = 24000 / 400 + 1 = 61, E = 60.
  const Case cases[] = {
      {5, 40, 20, 0x99},   // flag, mode 1, level 1, end band 21, one frame
      {10, 40, 20, 0x99},
      {12, 30, 30, 0xA9},  // level 2
      {1, 60, 0, 0x09},    // no redundancy
      {0, 60, 0, 0x09},
  };
  for (const auto& c : cases) {
    // Each case needs a new encoder, because the zero bytes checked at the end are found only in a
    // first packet.
    auto enc = NewEncoder(1, 24000, c.loss);
    codec_test::Voice voice(48000, 1);
    const auto packet = Feed(*enc, voice, 1);
    ASSERT_EQ(61u, packet.size()) << c.loss;
    EXPECT_EQ(c.header, packet[0]) << c.loss;
    EXPECT_EQ(c.primary, enc->PrimaryBytes());
    EXPECT_EQ(c.redundant, enc->RedundantBytes());
    EXPECT_EQ(c.redundant > 0, enc->RedundancyOn());
    // The first packet's redundant part carries the empty delay line.
    for (int32_t j = 0; j < c.redundant; ++j) EXPECT_EQ(0, packet[static_cast<size_t>(1 + c.primary + j)]);
  }
}

// A new frame count is taken up only when a packet starts. The first block closes a one-frame
// packet though 3 was already set, and the 2 set inside the three-frame packet shows only in the
// packet after it.
TEST(ECELTCodecTest, FramesPerPacketChangeWaitsForThePacketEnd) {
  auto enc = NewEncoder(2, 24000, 5);
  codec_test::Voice voice(48000, 2);
  enc->SetFramesPerPacket(3);
  // The packet under way still has one frame.
  EXPECT_EQ(61u, Feed(*enc, voice, 2).size());
  EXPECT_TRUE(Feed(*enc, voice, 2).empty());
  enc->SetFramesPerPacket(2);
  EXPECT_TRUE(Feed(*enc, voice, 2).empty());
  const auto three = Feed(*enc, voice, 2);
  // One header byte serves the whole packet, and each frame brings 40 primary and 20 redundant
  // bytes: 1 + 3 x 60 = 181. Stereo costs no more than mono here, since the bit rate covers both
  // channels.
  ASSERT_EQ(1u + 3u * (40u + 20u), three.size());
  EXPECT_EQ(0x9B, three[0]);
  EXPECT_TRUE(Feed(*enc, voice, 2).empty());
  const auto two = Feed(*enc, voice, 2);
  ASSERT_EQ(1u + 2u * 60u, two.size());
  EXPECT_EQ(0x9A, two[0]);
}

// Two encoders hear the same voice and differ only in the mode, so their redundant bytes can be
// compared packet by packet.
TEST(ECELTCodecTest, ModeTwoRepeatsTheFrameOfThePacketBeforeThePreviousOne) {
  auto first = NewEncoder(1, 24000, 5);
  auto second = NewEncoder(1, 24000, 5);
  second->SetRedundancyMode(2);
  codec_test::Voice a(48000, 1);
  codec_test::Voice b(48000, 1);
  std::vector<std::vector<uint8_t>> one;
  std::vector<std::vector<uint8_t>> two;
  for (int32_t k = 0; k < 6; ++k) {
    one.push_back(Feed(*first, a, 1));
    two.push_back(Feed(*second, b, 1));
    ASSERT_EQ(61u, two.back().size());
  }
  // The mode 1 header 0x99 with the mode bit 0x40 added.
  EXPECT_EQ(0xD9, two[0][0]);
  // Skips the header byte and the 40 primary bytes, which leaves the 20 redundant ones.
  const auto redundant = [](const std::vector<uint8_t>& p) { return std::vector<uint8_t>(p.begin() + 41, p.end()); };
  // The redundant coder's bytes are the same in both; mode 1 carries frame
  // k - 1 in packet k, mode 2 frame k - 2.
  for (int32_t k = 2; k < 6; ++k) {
    EXPECT_EQ(redundant(one[k - 1]), redundant(two[k])) << k;
    // Guards against a mode setting that has no effect: in that case the same packet of both
    // encoders would carry the same copy.
    EXPECT_NE(redundant(one[k]), redundant(two[k])) << k;
  }
  // Packet 1 would need the frame before frame 0, so its copy is still the empty delay line.
  // Packet 2 is the first with a real copy, which is why the loop starts there.
  EXPECT_EQ(std::vector<uint8_t>(20, 0), redundant(two[1]));
}

// Loss 5 alone would give 40 + 20 bytes. Once SetRedundancy has been called with these values the
// flag is clear and the primary part takes all 60, with the packet size unchanged.
TEST(ECELTCodecTest, OuterParityCodeSwitchesTheRedundancyOff) {
  auto enc = NewEncoder(1, 24000, 5);
  enc->SetRedundancy(4, 2, 24000);
  codec_test::Voice voice(48000, 1);
  const auto packet = Feed(*enc, voice, 1);
  ASSERT_EQ(61u, packet.size());
  EXPECT_EQ(0, packet[0] & 0x80);
  EXPECT_EQ(60, enc->PrimaryBytes());
}

TEST(ECELTCodecTest, PacketLargerThanTheOutputIsDroppedAndCounted) {
  auto enc = NewEncoder(2, 128000, 0);
  enc->SetFramesPerPacket(5);
  codec_test::Voice voice(48000, 2);
  // The first packet still has one frame, 1 + 320 bytes, and fits. It has to be out of the way
  // before the five-frame packet begins.
  Feed(*enc, voice, 2);
  // These four are empty because the packet is still filling. The fifth block completes it at 1601
  // bytes, and only that one is a drop, so the error value at the end tells the two reasons apart.
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(Feed(*enc, voice, 2).empty());
  // 1 + 5 x 320 bytes do not fit 420.
  EXPECT_TRUE(Feed(*enc, voice, 2).empty());
  EXPECT_EQ(1, enc->GetLastError());
}

// Decodes every frame of a packet block; the PCM and the lost flags.
std::vector<int16_t> DecodeAll(CDecBase& dec, CDatBuf* in, int32_t channels, std::vector<uint8_t>* lost,
                               uint8_t redundancyRequest = 0) {
  // The block's reference is used up here: the caller passes a new block straight in and must not
  // release it again.
  dec.SetInput(in);
  in->Release();
  std::vector<int16_t> pcm;
  DecodeStatus status;
  // Set once before the loop, so the request holds for each frame of the packet. A value of 1 is
  // used when the block is a copy taken out by SearchInBandFec.
  status.redundancyRequest = redundancyRequest;
  // The limit keeps a decoder that goes on reporting more frames from hanging the test. Eight is
  // above the five frames of the largest packet used here.
  for (int32_t guard = 0; guard < 8; ++guard) {
    std::vector<int16_t> frame(static_cast<size_t>(kFrame * channels));
    // The capacity is in bytes, 960 x channels x 2, and a decoded frame must fill it exactly,
    // whether it was decoded or concealed.
    const int32_t n = dec.GetFrame(reinterpret_cast<uint8_t*>(frame.data()), kFrame * channels * 2, &status);
    if (n == 0) break;
    EXPECT_EQ(kFrame * channels * 2, n);
    pcm.insert(pcm.end(), frame.begin(), frame.end());
    if (lost != nullptr) lost->push_back(status.lost);
    if (status.more == 0) break;
  }
  return pcm;
}

TEST(ECELTCodecTest, RoundTripOfMultiFramePacketsFollowsTheInput) {
  auto enc = NewEncoder(2, 40000, 5);
  enc->SetFramesPerPacket(2);
  std::unique_ptr<CDecBase> dec(CECeltDec::Create(48000, 2, 200000, 4103));
  codec_test::Voice voice(48000, 2);
  codec_test::Voice copy(48000, 2);
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  // The odd count matters: one frame in the first packet and two in each of the next twenty make
  // 41. With 40 blocks the last one would stay in the encoder and the size check below would fail.
  for (int32_t b = 0; b < 41; ++b) {
    // The second voice repeats what Feed draws from the first, which gives the test the input
    // samples without changing Feed.
    const auto pcm = copy.Next(kFrame);
    in.insert(in.end(), pcm.begin(), pcm.end());
    const auto packet = Feed(*enc, voice, 2);
    if (packet.empty()) continue;
    std::vector<uint8_t> lost;
    const auto decoded = DecodeAll(*dec, MakeBlock(packet), 2, &lost);
    out.insert(out.end(), decoded.begin(), decoded.end());
    EXPECT_EQ(std::vector<uint8_t>(lost.size(), 0), lost);
  }
  // One frame in the first packet, then two a packet: every frame came back.
  EXPECT_EQ(in.size(), out.size());
  // The codec is lossy and its output may be shifted in time, so the signals are compared by their
  // best correlation and not sample by sample.
  EXPECT_GT(codec_test::BestCorrelation(in, out, 600, 9600, 19200), 0.9);
}

// Loss 12 gives the 30 + 30 split, so the copy has as many bytes as the primary part. Three
// decoders meet the same lost packet: one receives it after all, one conceals it, and one rebuilds
// it from the following packet.
TEST(ECELTCodecTest, RedundantCopyRebuildsALostPacketBetterThanConcealment) {
  auto enc = NewEncoder(1, 24000, 12);
  codec_test::Voice voice(48000, 1);
  std::vector<std::vector<uint8_t>> packets;
  for (int32_t k = 0; k < 30; ++k) packets.push_back(Feed(*enc, voice, 1));
  constexpr size_t kLost = 20;
  std::unique_ptr<CDecBase> reference(CECeltDec::Create(48000, 1, 200000, 4103));
  std::unique_ptr<CDecBase> concealing(CECeltDec::Create(48000, 1, 200000, 4103));
  std::unique_ptr<CDecBase> rebuilding(CECeltDec::Create(48000, 1, 200000, 4103));
  std::vector<int16_t> expected;
  // All three decode the same first twenty packets, so they enter the loss with the same state and
  // the later differences come from how packet 20 is handled.
  for (size_t k = 0; k < kLost; ++k) {
    DecodeAll(*reference, MakeBlock(packets[k]), 1, nullptr);
    DecodeAll(*concealing, MakeBlock(packets[k]), 1, nullptr);
    DecodeAll(*rebuilding, MakeBlock(packets[k]), 1, nullptr);
  }
  expected = DecodeAll(*reference, MakeBlock(packets[kLost]), 1, nullptr);
  std::vector<uint8_t> lost;
  const auto concealed = DecodeAll(*concealing, MakeBlock(nullptr, 0, 0x20), 1, &lost);
  EXPECT_EQ(std::vector<uint8_t>{1}, lost);

  // In mode 1 packet 21 carries the copy of frame 20, the lost one.
  const auto& next = packets[kLost + 1];
  std::vector<uint8_t> copy(64);
  // Capacity on the way in, bytes written on the way out: 64 becomes 31, the header byte and the
  // 30 redundant bytes. They start at offset 31 of the packet, after its header and primary part.
  int32_t length = 64;
  ASSERT_EQ(0, rebuilding->SearchInBandFec(next.data(), static_cast<int32_t>(next.size()), copy.data(), &length));
  ASSERT_EQ(31, length);
  EXPECT_EQ(next[0], copy[0]);
  EXPECT_EQ(std::vector<uint8_t>(next.begin() + 31, next.end()), std::vector<uint8_t>(copy.begin() + 1, copy.begin() + 31));
  const auto rebuilt = DecodeAll(*rebuilding, MakeBlock(copy.data(), length), 1, nullptr, 1);
  ASSERT_EQ(expected.size(), rebuilt.size());
  EXPECT_LT(codec_test::ErrorEnergy(expected.data(), rebuilt.data(), expected.size()),
            0.5 * codec_test::ErrorEnergy(expected.data(), concealed.data(), expected.size()));
}

TEST(ECELTCodecTest, SearchInBandFecRefusesPacketsWithoutACopy) {
  std::unique_ptr<CDecBase> dec(CECeltDec::Create(48000, 1, 200000, 4103));
  std::vector<uint8_t> out(64);
  const std::vector<std::vector<uint8_t>> packets = {
      {0x09, 1, 2, 3},         // no redundancy flag
      {0x89, 1, 2, 3},         // flag but level 0
      {0x98, 1, 2, 3},         // n = 0
      {0x9E, 1, 2, 3},         // n = 6
      {0x99, 1},               // level 1 with a one-byte body: R = 0
  };
  for (const auto& p : packets) {
    // Reset for each packet, since the call may write to it.
    int32_t length = 64;
    EXPECT_EQ(-1, dec->SearchInBandFec(p.data(), static_cast<int32_t>(p.size()), out.data(), &length));
  }
  int32_t zero = 0;
  EXPECT_EQ(-1, dec->SearchInBandFec(packets[0].data(), 4, out.data(), &zero));
}

// Whatever the packet holds, the decoder must hand out at least one whole frame. A refused header
// must also log its line, and no other case may.
TEST(ECELTCodecTest, MalformedPacketsAreConcealedOrDecodedWithinThePacket) {
  struct Case {
    std::vector<uint8_t> packet;
    uint32_t flags;
    bool destroyed;  // the header is refused with its log line
  };
  const Case cases[] = {
      {{}, 0, false},
      {{0x01}, 0, true},                 // one frame, no bytes
      {{0x01, 0xFC}, 0, false},
      {{0x02, 0xFC, 0xFF}, 0, false},    // two frames of one byte each
      {{0x08, 1, 2, 3}, 0, true},        // n = 0
      {{0x0E, 1, 2, 3}, 0, true},        // n = 6
      {{0x0F, 1, 2, 3}, 0, true},        // n = 7
      {{0x05, 1, 2, 3}, 0, true},        // five frames in three bytes
      {{0xB9, 1, 2, 3}, 0, false},       // level 3 read as level 2
      {{0x99, 0xFC, 0xFF, 0xFE}, 0x20, false},  // marked lost
  };
  for (const auto& c : cases) {
    // A new decoder for each case keeps the state left by one damaged packet out of the next. The
    // capture starts afterwards, so it sees only this decode.
    std::unique_ptr<CDecBase> dec(CECeltDec::Create(48000, 1, 200000, 4103));
    plat::ConsoleLog::Capture capture;
    std::vector<uint8_t> lost;
    const auto pcm = DecodeAll(*dec, MakeBlock(c.packet, c.flags), 1, &lost);
    EXPECT_FALSE(pcm.empty());
    EXPECT_EQ(c.destroyed, kavo_log_test::KavoLogged(capture, "[INFO][CECeltDec::GetFrame] Packet is destroied."))
        << c.packet.size();
    // Refused, empty and marked packets give exactly one concealed frame, even when the header
    // announces five. For the others only the output and the log are checked, as their bytes may
    // decode.
    if (c.destroyed || c.packet.empty() || c.flags != 0) {
      EXPECT_EQ(std::vector<uint8_t>{1}, lost);
    }
  }
}

// The plain codec has no header byte: 40000 / 400 gives exactly 100 bytes for each block, and each
// block gives a packet at once.
TEST(ECELTCodecTest, PlainFrameCodecSpendsTheRateBytesAndFollowsTheInput) {
  std::unique_ptr<CEncBase> enc(CCELTEnc::Create(48000, 2, 200000, 4099, 40000, 2));
  std::unique_ptr<CDecBase> dec(CCeltDec::Create(48000, 2, 200000, 4099));
  ASSERT_EQ(nullptr, CCELTEnc::Create(44100, 2, 200000, 4099, 40000, 2));
  ASSERT_EQ(nullptr, CCeltDec::Create(16000, 1, 200000, 4099));
  codec_test::Voice voice(48000, 2);
  codec_test::Voice copy(48000, 2);
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  for (int32_t b = 0; b < 40; ++b) {
    const auto pcm = copy.Next(kFrame);
    in.insert(in.end(), pcm.begin(), pcm.end());
    const auto packet = Feed(*enc, voice, 2);
    ASSERT_EQ(100u, packet.size());
    const auto decoded = DecodeAll(*dec, MakeBlock(packet), 2, nullptr);
    out.insert(out.end(), decoded.begin(), decoded.end());
  }
  EXPECT_GT(codec_test::BestCorrelation(in, out, 600, 9600, 19200), 0.9);
  enc->SetBitRate(4000);
  // The same encoder follows the new rate at the next block, 4000 / 400 = 10 bytes. With room for
  // only 8 it fills those 8, unlike the enhanced codec, which drops a packet that does not fit.
  EXPECT_EQ(10u, Feed(*enc, voice, 2).size());
  EXPECT_EQ(8u, Feed(*enc, voice, 2, 8).size());
  // Lost and damaged frames still give a whole frame.
  std::vector<uint8_t> lost;
  EXPECT_EQ(static_cast<size_t>(2 * kFrame), DecodeAll(*dec, MakeBlock(nullptr, 0, 0x20), 2, &lost).size());
  EXPECT_EQ(std::vector<uint8_t>{1}, lost);
  EXPECT_EQ(static_cast<size_t>(2 * kFrame),
            DecodeAll(*dec, MakeBlock(std::vector<uint8_t>{0xFF, 0xFF}), 2, nullptr).size());
}

TEST(ECELTCodecTest, PlainAndPassThroughDecodersTakeDamagedPackets) {
  const std::vector<std::vector<uint8_t>> packets = {
      {}, {0x00}, {0xFC, 0xFF}, {0xFF, 0xFF, 0xFF}, {0x03, 0xFF, 0xFF}, {0xFC, 'p', 'p', 'p', 'p', 'p'},
  };
  for (const auto& p : packets) {
    std::unique_ptr<CDecBase> celt(CCeltDec::Create(48000, 1, 200000, 4099));
    EXPECT_EQ(static_cast<size_t>(kFrame), DecodeAll(*celt, MakeBlock(p), 1, nullptr).size()) << p.size();
    std::unique_ptr<CDecBase> pcm(CPCMDec::Create(8000, 1, 200000, 4097));
    CDatBuf* in = MakeBlock(p);
    pcm->SetInput(in);
    in->Release();
    DecodeStatus status;
    // The filler byte shows an overrun: the decoder is told it has two bytes, so the third must
    // still be 0xEE afterwards.
    std::vector<uint8_t> out(8, 0xEE);
    // Only what the packet holds and the output takes is copied.
    EXPECT_EQ(static_cast<int32_t>(std::min<size_t>(p.size(), 2)), pcm->GetFrame(out.data(), 2, &status));
    // Only the empty packet counts as lost. The one-byte packet is copied as it is, even though it
    // does not fill the two bytes.
    EXPECT_EQ(p.empty() ? 1 : 0, status.lost);
    EXPECT_EQ(0xEE, out[2]);
  }
}

}  // namespace ecelt_codec_test
