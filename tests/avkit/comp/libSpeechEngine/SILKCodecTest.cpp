// The speech pair on its own: packets, concealment and its counts, the
// in-band redundancy, and packets from peers that are not what they claim.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace silk_codec_test {

using codec_test::MakeBlock;
using codec_test::MakePcmBlock;

constexpr int32_t kRate = 16000;
// Samples in one 20 ms mono piece: 16000 / 50 = 320, or 640 bytes, the size that the GetFrame
// checks below expect.
constexpr int32_t kPiece = 320;

// The caller owns the encoder, which is deleted when the pointer leaves the test. The frame count
// is set after Create, so a test picks how many 20 ms blocks make a packet; a loss of 0 or 20 is
// what separates the plain tests from the redundancy one.
std::unique_ptr<CSILKEnc> NewEncoder(int32_t frames, int32_t loss) {
  std::unique_ptr<CSILKEnc> enc(static_cast<CSILKEnc*>(CSILKEnc::Create(kRate, 1, 200000, 4102, 42200, 1)));
  enc->SetFramesPerPacket(frames);
  enc->SetBitRate(42200);
  enc->SetPacketLossPercentage(loss);
  return enc;
}

std::unique_ptr<CSILKDec> NewDecoder() {
  return std::unique_ptr<CSILKDec>(static_cast<CSILKDec*>(CSILKDec::Create(kRate, 1, 200000, 4102)));
}

// Encodes `blocks` 20 ms blocks of the voice; the packets that came out.
std::vector<std::vector<uint8_t>> EncodeVoice(CSILKEnc& enc, int32_t blocks) {
  // One generator serves the whole loop, so every block comes from a further Next call and not
  // from a restarted voice.
  codec_test::Voice voice(kRate, 1);
  std::vector<std::vector<uint8_t>> packets;
  for (int32_t b = 0; b < blocks; ++b) {
    const auto pcm = voice.Next(kPiece);
    CDatBuf* in = MakePcmBlock(pcm.data(), kPiece);
    enc.SetInput(in);
    // The test gives up its own reference right after SetInput, so it must not touch the block
    // afterwards.
    in->Release();
    std::vector<uint8_t> out(420);
    const int32_t n = enc.GetEncoded(out.data(), 420);
    // While a packet is still filling, GetEncoded returns 0 and nothing is stored. With three
    // frames a packet, nine blocks therefore give three entries and not nine.
    if (n > 0) packets.emplace_back(out.begin(), out.begin() + n);
  }
  return packets;
}

// Decodes one packet (or a lost one: null) into its 20 ms pieces.
std::vector<int16_t> DecodePacket(CSILKDec& dec, const std::vector<uint8_t>* packet, int32_t frames,
                                  std::vector<uint8_t>* lostFlags = nullptr) {
  // Loss is passed as a block without data, marked by 0x20, so it takes the same SetInput and
  // GetFrame path as a real packet.
  CDatBuf* in = packet != nullptr ? MakeBlock(*packet) : MakeBlock(nullptr, 0, 0x20);
  // A lost packet has no bytes from which to read a frame count, so the block itself must say how
  // many pieces to conceal.
  in->codecWord1 = frames;
  dec.SetInput(in);
  in->Release();
  std::vector<int16_t> pcm;
  DecodeStatus status;
  // The loop normally ends when status.more is 0. The bound of eight keeps a decoder that never
  // clears it from hanging the test.
  for (int32_t guard = 0; guard < 8; ++guard) {
    int16_t piece[kPiece];
    // Concealed pieces must be full length too, so the size check holds for good and lost packets
    // alike.
    EXPECT_EQ(kPiece * 2, dec.GetFrame(reinterpret_cast<uint8_t*>(piece), sizeof piece, &status));
    pcm.insert(pcm.end(), piece, piece + kPiece);
    if (lostFlags != nullptr) lostFlags->push_back(status.lost);
    if (status.more == 0) break;
  }
  return pcm;
}

TEST(SILKCodecTest, ThreeFramesMakeOneLengthPrefixedPacketDecodedInThreePieces) {
  auto enc = NewEncoder(3, 0);
  const auto packets = EncodeVoice(*enc, 9);
  ASSERT_EQ(3u, packets.size());
  for (const auto& p : packets) {
    ASSERT_GE(p.size(), 3u);
    // The prefix is little-endian and leaves out its own two bytes: a 302-byte packet starts with
    // 0x2C 0x01, which is 44 + 256 = 300.
    EXPECT_EQ(p.size() - 2, static_cast<size_t>(p[0] | (p[1] << 8)));
    EXPECT_LE(p.size(), 352u);
    // Speech mode, 60 ms in one packet.
    EXPECT_LT(p[2] >> 3, 12);
  }
  // The fresh decoder starts at the second packet, so a packet must decode in full without the
  // ones before it.
  auto dec = NewDecoder();
  std::vector<uint8_t> lost;
  EXPECT_EQ(3u * kPiece, DecodePacket(*dec, &packets[1], 3, &lost).size());
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), lost);
  EXPECT_EQ(16000, dec->GetInternalSampleRate());
}

TEST(SILKCodecTest, RoundTripFollowsTheInput) {
  auto enc = NewEncoder(1, 0);
  codec_test::Voice voice(kRate, 1);
  auto dec = NewDecoder();
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  for (int32_t b = 0; b < 50; ++b) {
    const auto pcm = voice.Next(kPiece);
    in.insert(in.end(), pcm.begin(), pcm.end());
    CDatBuf* block = MakePcmBlock(pcm.data(), kPiece);
    enc->SetInput(block);
    block->Release();
    std::vector<uint8_t> packet(420);
    // Shrinks the buffer to the bytes written, so that the decoder is not handed the unused tail
    // as part of the packet.
    packet.resize(static_cast<size_t>(enc->GetEncoded(packet.data(), 420)));
    const auto pcmOut = DecodePacket(*dec, &packet, 1);
    out.insert(out.end(), pcmOut.begin(), pcmOut.end());
  }
  // A speech codec keeps the waveform only roughly.
  EXPECT_GT(codec_test::BestCorrelation(in, out, 400, 1600, 12000), 0.7);
}

TEST(SILKCodecTest, OutputLimitStaysInsideTheOutputBlock) {
  auto enc = NewEncoder(1, 0);
  codec_test::Voice voice(kRate, 1);
  const auto pcm = voice.Next(kPiece);
  CDatBuf* block = MakePcmBlock(pcm.data(), kPiece);
  enc->SetInput(block);
  block->Release();
  // The buffer has two bytes more than the limit of 10 given to GetEncoded. They keep 0xEE unless
  // the encoder writes past its limit.
  std::vector<uint8_t> out(12, 0xEE);
  const int32_t n = enc->GetEncoded(out.data(), 10);
  // More than the two prefix bytes must come out; an encoder that produced no payload would
  // otherwise pass the limit checks.
  ASSERT_GT(n, 2);
  EXPECT_LE(n, 10);
  EXPECT_EQ(0xEE, out[10]);
  EXPECT_EQ(0xEE, out[11]);
}

TEST(SILKCodecTest, NinthEmptyOutputResetsButKeepsTheControlRecord) {
  auto enc = NewEncoder(1, 0);
  // Ten frames a packet is more than the library takes: nothing ever comes.
  std::unique_ptr<CSILKEnc> fresh(static_cast<CSILKEnc*>(CSILKEnc::Create(kRate, 1, 200000, 4102, 42200, 1)));
  fresh->SetFramesPerPacket(10);
  fresh->SetBitRate(30000);
  // A copy, not a reference, so it still holds the old settings once the reset has happened.
  const CSILKEnc::EncControl before = fresh->Control();
  // The capture must exist before the loop, because the reset message is logged inside the ninth
  // GetEncoded call.
  plat::ConsoleLog::Capture capture;
  const auto pcm = codec_test::Tone(440, kRate, 1, kPiece, 0);
  for (int32_t i = 0; i < 9; ++i) {
    CDatBuf* block = MakePcmBlock(pcm.data(), kPiece);
    fresh->SetInput(block);
    block->Release();
    std::vector<uint8_t> out(420);
    EXPECT_EQ(0, fresh->GetEncoded(out.data(), 420));
    // The count climbs 1, 2, up to 8 for i = 0 to 7; at i = 8 the ninth empty output resets the
    // encoder and the count reads 0.
    EXPECT_EQ(i < 8 ? i + 1 : 0, fresh->NullPacketCount());
  }
  EXPECT_TRUE(kavo_log_test::KavoLogged(capture, "[INFO][AUTOENC] SILKEnc encode Reset [m_nullpacketsnum=0]"));
  const CSILKEnc::EncControl after = fresh->Control();
  EXPECT_EQ(before.packetSize, after.packetSize);
  // Ten frames of 320 samples. The reset must not fall back to a default packet size.
  EXPECT_EQ(3200, after.packetSize);
  EXPECT_EQ(before.bitRate, after.bitRate);
  EXPECT_EQ(before.useInBandFEC, after.useInBandFEC);
}

TEST(SILKCodecTest, PacketOfLengthTwoIsConcealedAndCountedLost) {
  auto dec = NewDecoder();
  // Only the prefix, stating a payload of zero bytes. The decoder still owes a full 640-byte
  // piece, so it conceals and counts one loss.
  const std::vector<uint8_t> empty = {0, 0};
  CDatBuf* in = MakeBlock(empty);
  dec->SetInput(in);
  in->Release();
  DecodeStatus status;
  int16_t pcm[kPiece];
  EXPECT_EQ(640, dec->GetFrame(reinterpret_cast<uint8_t*>(pcm), sizeof pcm, &status));
  EXPECT_EQ(1, status.lost);
  EXPECT_EQ(0, status.more);
  EXPECT_EQ(1, dec->GetLostFrameCount());
  EXPECT_EQ(0, dec->GetBurstLossCount());
}

TEST(SILKCodecTest, ConcealedSingleFramePacketsNeverCountABurst) {
  auto enc = NewEncoder(1, 0);
  const auto packets = EncodeVoice(*enc, 4);
  auto dec = NewDecoder();
  DecodePacket(*dec, &packets[0], 1);
  for (int32_t i = 0; i < 6; ++i) DecodePacket(*dec, nullptr, 1);
  EXPECT_EQ(6, dec->GetLostFrameCount());
  // Six losses in a row are not enough by themselves to count a burst. The next test gets one from
  // three, with two frames in each packet.
  EXPECT_EQ(0, dec->GetBurstLossCount());
  DecodePacket(*dec, &packets[1], 1);
  // A good packet leaves the total at six; the figures run on until ResetStatistics.
  EXPECT_EQ(6, dec->GetLostFrameCount());
  dec->ResetStatistics();
  EXPECT_EQ(0, dec->GetLostFrameCount());
}

TEST(SILKCodecTest, ThreeFramesLostInARowOfTwoFramePacketsCountOneBurst) {
  auto enc = NewEncoder(2, 0);
  const auto packets = EncodeVoice(*enc, 8);
  ASSERT_EQ(4u, packets.size());
  auto dec = NewDecoder();
  DecodePacket(*dec, &packets[0], 2);
  std::vector<uint8_t> lost;
  // A lost two-frame packet is concealed as two pieces: the packet's start
  // and the frame inside the loss.
  EXPECT_EQ(2u * kPiece, DecodePacket(*dec, nullptr, 2, &lost).size());
  EXPECT_EQ((std::vector<uint8_t>{1, 1}), lost);
  EXPECT_EQ(2, dec->GetLostFrameCount());
  EXPECT_EQ(0, dec->GetBurstLossCount());
  // The start of the next lost packet is the third in a row.
  DecodePacket(*dec, nullptr, 2);
  // Two lost packets of two frames make four losses. The fourth loss extends the same run, so the
  // burst count stays at one.
  EXPECT_EQ(4, dec->GetLostFrameCount());
  EXPECT_EQ(1, dec->GetBurstLossCount());
  // Packet 3 is the right one to resume with, since the two losses stood in for packets 1 and 2.
  DecodePacket(*dec, &packets[3], 2);
  EXPECT_EQ(1, dec->GetBurstLossCount());
}

TEST(SILKCodecTest, InBandRedundancyRebuildsADroppedFrameBetterThanConcealment) {
  // Packets carry a copy of the frame before them only when the encoder expects loss, hence 20
  // here and 0 in the other tests.
  auto enc = NewEncoder(1, 20);
  const auto packets = EncodeVoice(*enc, 40);
  // One packet for each block, so a packet's index is also its frame's index. The choice of packet
  // 26 below depends on it.
  ASSERT_EQ(40u, packets.size());
  constexpr size_t kDropped = 25;

  auto reference = NewDecoder();
  std::vector<int16_t> expected;
  // Each pass overwrites the last, so what remains is frame 25 decoded with nothing lost.
  for (size_t i = 0; i <= kDropped; ++i) expected = DecodePacket(*reference, &packets[i], 1);

  auto concealing = NewDecoder();
  auto rebuilding = NewDecoder();
  // Both decoders take packets 0 to 24 first and so reach the state the reference had before frame
  // 25. Without this the errors would also measure different histories.
  for (size_t i = 0; i < kDropped; ++i) {
    DecodePacket(*concealing, &packets[i], 1);
    DecodePacket(*rebuilding, &packets[i], 1);
  }
  const auto concealed = DecodePacket(*concealing, nullptr, 1);

  std::vector<uint8_t> copy(1100);
  // Goes in as the room in the copy and comes back as the bytes written.
  int32_t length = static_cast<int32_t>(copy.size());
  // The copy of dropped frame 25 travels in packet 26.
  const auto& next = packets[kDropped + 1];
  ASSERT_EQ(0, rebuilding->SearchInBandFec(next.data(), static_cast<int32_t>(next.size()), copy.data(), &length));
  EXPECT_EQ(static_cast<int32_t>(next.size()), length);
  CDatBuf* in = MakeBlock(copy.data(), length);
  rebuilding->SetInput(in);
  in->Release();
  DecodeStatus status;
  // Must be set before GetFrame: it asks for the redundant copy of frame 25 instead of packet 26's
  // own frame.
  status.redundancyRequest = 1;
  int16_t rebuilt[kPiece];
  EXPECT_EQ(640, rebuilding->GetFrame(reinterpret_cast<uint8_t*>(rebuilt), sizeof rebuilt, &status));
  EXPECT_EQ(0, status.lost);

  const double concealError = codec_test::ErrorEnergy(expected.data(), concealed.data(), kPiece);
  const double rebuildError = codec_test::ErrorEnergy(expected.data(), rebuilt, kPiece);
  EXPECT_LT(rebuildError, concealError * 0.5);
}

TEST(SILKCodecTest, SearchInBandFecRefusesWhatItCannotUse) {
  auto dec = NewDecoder();
  std::vector<uint8_t> out(64);
  struct Case {
    std::vector<uint8_t> packet;
    int32_t capacity;
  };
  const Case cases[] = {
      {{}, 64},                      // nothing
      {{1, 0}, 64},                  // no payload
      {{9, 0, 0x08, 1}, 64},         // length beyond the packet
      {{0, 0, 0x08}, 64},            // zero length
      {{1, 0, 0x08}, 2},             // no room for the copy
      {{2, 0, 0xFC, 0xFF}, 64},      // a transform-mode packet carries no copy
  };
  for (const auto& c : cases) {
    // Set afresh for each case, because the call takes it by pointer and may change it.
    int32_t length = c.capacity;
    // An empty vector's data() may be null, so a real pointer goes with size 0. The null pointer
    // is tested separately after the loop.
    EXPECT_EQ(-1, dec->SearchInBandFec(c.packet.empty() ? out.data() : c.packet.data(),
                                       static_cast<int32_t>(c.packet.size()), out.data(), &length));
  }
  int32_t length = 64;
  EXPECT_EQ(-1, dec->SearchInBandFec(nullptr, 4, out.data(), &length));
}

TEST(SILKCodecTest, MalformedPacketsAreConcealedAndNothingIsReadPastThem) {
  struct Case {
    std::vector<uint8_t> packet;
    bool lost;
  };
  // In the last case the prefix matches its three payload bytes, so the length check passes and
  // the refusal has to come from decoding.
  const Case cases[] = {
      {{}, true},
      {{5}, true},
      {{1, 0}, true},
      {{1, 0, 0x08}, false},           // one byte: a valid tiny packet
      {{3, 0, 0x08, 1}, true},         // length beyond the packet
      {{0xFF, 0xFF, 1, 2, 3}, true},   // length far beyond it
      {{0, 0, 1, 2}, true},            // zero length
      {{3, 0, 0xFF, 0xFF, 0xFF}, true},  // a frame count the library refuses
  };
  for (const auto& c : cases) {
    // A new decoder for each case, so that one bad packet cannot affect the result of the next.
    auto dec = NewDecoder();
    CDatBuf* in = MakeBlock(c.packet);
    dec->SetInput(in);
    in->Release();
    DecodeStatus status;
    std::vector<int16_t> pcm(kPiece * 6);
    int32_t bytes = 0;
    for (int32_t guard = 0; guard < 8; ++guard) {
      // Each piece overwrites the one before, so the checks after the loop look at the last piece
      // and its status.
      bytes = dec->GetFrame(reinterpret_cast<uint8_t*>(pcm.data()), kPiece * 2, &status);
      if (status.more == 0) break;
    }
    EXPECT_EQ(640, bytes);
    EXPECT_EQ(c.lost ? 1 : 0, status.lost) << c.packet.size();
  }
  // A descriptor that claims more than its block holds is read only to the
  // block's end.
  auto dec = NewDecoder();
  const std::vector<uint8_t> packet = {40, 0, 0x08, 1, 2};
  CDatBuf* in = MakeBlock(packet);
  // The prefix claims 40 + 2 = 42 bytes and the descriptor now agrees, though the block holds
  // five. Only the block's own size can stop the read.
  in->length = 42;
  dec->SetInput(in);
  in->Release();
  DecodeStatus status;
  int16_t pcm[kPiece];
  EXPECT_EQ(640, dec->GetFrame(reinterpret_cast<uint8_t*>(pcm), sizeof pcm, &status));
  EXPECT_EQ(1, status.lost);
}

}  // namespace silk_codec_test
