// The AAC pair: the packet's header and configuration, a tone through both
// ends, the 20 ms pieces and their count, concealment, and damaged packets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace aac_codec_test {

using codec_test::MakeBlock;
using codec_test::MakePcmBlock;

constexpr int32_t kBlock = 960;
constexpr int32_t kPieceBytes = 3840;

std::unique_ptr<CFDKAACEnc> NewEncoder() {
  return std::unique_ptr<CFDKAACEnc>(
      static_cast<CFDKAACEnc*>(CFDKAACEnc::Create(48000, 2, 200000, 4106, 64000, 2)));
}

std::unique_ptr<CDecBase> NewDecoder() { return std::unique_ptr<CDecBase>(CFDKAACDec::Create(48000, 2, 200000, 4106)); }

struct Encoded {
  std::vector<uint8_t> packet;
  int32_t offset;  // blocks between the packet's first piece and the last block
};

std::vector<Encoded> EncodeTone(CFDKAACEnc& enc, int32_t blocks, std::vector<int16_t>* input) {
  std::vector<Encoded> packets;
  for (int32_t b = 0; b < blocks; ++b) {
    const auto pcm = codec_test::Tone(1000, 48000, 2, kBlock, static_cast<int64_t>(b) * kBlock);
    if (input != nullptr) input->insert(input->end(), pcm.begin(), pcm.end());
    CDatBuf* in = MakePcmBlock(pcm.data(), kBlock * 2);
    enc.SetInput(in);
    in->Release();
    std::vector<uint8_t> out(420);
    const int32_t n = enc.GetEncoded(out.data(), 420);
    if (n > 0) packets.push_back({std::vector<uint8_t>(out.begin(), out.begin() + n), enc.GetPacketFrameOffset()});
  }
  return packets;
}

// Every piece one packet yields.
std::vector<int16_t> DecodeAll(CDecBase& dec, CDatBuf* in, int32_t* pieces, uint8_t* lost = nullptr) {
  dec.SetInput(in);
  in->Release();
  std::vector<int16_t> pcm;
  DecodeStatus status;
  *pieces = 0;
  for (int32_t guard = 0; guard < 8; ++guard) {
    std::vector<int16_t> piece(kBlock * 2);
    const int32_t n = dec.GetFrame(reinterpret_cast<uint8_t*>(piece.data()), kPieceBytes, &status);
    if (n == 0) break;
    EXPECT_EQ(kPieceBytes, n);
    ++*pieces;
    if (lost != nullptr && guard == 0) *lost = status.lost;
    pcm.insert(pcm.end(), piece.begin(), piece.end());
    if (status.more == 0) break;
  }
  return pcm;
}

TEST(FDKAACCodecTest, StereoHeaderCarriesTheConfigurationLengthAndFrameCode) {
  auto enc = NewEncoder();
  const auto packets = EncodeTone(*enc, 20, nullptr);
  ASSERT_GE(packets.size(), 15u);
  const uint8_t header = packets[0].packet[0];
  const int32_t c = header >> 4;
  // LC, 48 kHz, stereo: at least the two bytes of the core configuration.
  EXPECT_GE(c, 2);
  EXPECT_LT(c, 16);
  EXPECT_EQ((c << 4) | 7, header);
  EXPECT_EQ(header, enc->Header());
  for (const auto& p : packets) {
    EXPECT_EQ(header, p.packet[0]);
    EXPECT_EQ(0x11, p.packet[1]);  // object type 2, rate index 3
    EXPECT_EQ(0x90, p.packet[2]);  // two channels
    EXPECT_GT(p.packet.size(), 3u);
  }
}

TEST(FDKAACCodecTest, StampsLeaveNoGapBetweenTheDecodedPieces) {
  auto enc = NewEncoder();
  const auto packets = EncodeTone(*enc, 60, nullptr);
  auto dec = NewDecoder();
  // The first piece of packet j is block floor(1024 j / 960); its pieces
  // reach up to the first piece of packet j + 1.
  int64_t block = 0;
  for (size_t j = 0; j + 1 < packets.size(); ++j) {
    int32_t pieces = 0;
    DecodeAll(*dec, MakeBlock(packets[j].packet), &pieces);
    EXPECT_EQ(static_cast<int64_t>(j) * 1024 / 960, block) << j;
    block += pieces;
  }
  // The offsets the node uses: last block index minus the first piece.
  int64_t blocks = 0;
  auto again = NewEncoder();
  for (int32_t b = 0, j = 0; b < 60; ++b) {
    const auto pcm = codec_test::Tone(1000, 48000, 2, kBlock, static_cast<int64_t>(b) * kBlock);
    CDatBuf* in = MakePcmBlock(pcm.data(), kBlock * 2);
    again->SetInput(in);
    in->Release();
    ++blocks;
    std::vector<uint8_t> out(420);
    if (again->GetEncoded(out.data(), 420) > 0) {
      EXPECT_EQ(blocks - 1 - static_cast<int64_t>(j) * 1024 / 960, again->GetPacketFrameOffset());
      ++j;
    } else {
      EXPECT_EQ(-1, again->GetPacketFrameOffset());
    }
  }
}

TEST(FDKAACCodecTest, ToneCorrelatesWithTheInputAfterTheCodecDelay) {
  auto enc = NewEncoder();
  std::vector<int16_t> input;
  const auto packets = EncodeTone(*enc, 50, &input);
  auto dec = NewDecoder();
  std::vector<int16_t> output;
  for (const auto& p : packets) {
    int32_t pieces = 0;
    const auto pcm = DecodeAll(*dec, MakeBlock(p.packet), &pieces);
    EXPECT_GE(pieces, 1);
    output.insert(output.end(), pcm.begin(), pcm.end());
  }
  // The codec's delay is 1024 samples a channel.
  EXPECT_GT(codec_test::Correlation(input, output, 2 * 1024, 9600, 48000), 0.95);
  EXPECT_LT(codec_test::Correlation(input, output, 2 * 1024 + 48, 9600, 48000), 0.5);
}

TEST(FDKAACCodecTest, LostUnitIsConcealedOnTheSameGrid) {
  auto enc = NewEncoder();
  const auto packets = EncodeTone(*enc, 40, nullptr);
  auto dec = NewDecoder();
  int32_t total = 0;
  for (size_t j = 0; j < 30; ++j) {
    int32_t pieces = 0;
    uint8_t lost = 0;
    CDatBuf* in = j == 20 ? MakeBlock(nullptr, 0, 0x20) : MakeBlock(packets[j].packet);
    const auto pcm = DecodeAll(*dec, in, &pieces, &lost);
    EXPECT_EQ(j == 20 ? 1 : 0, lost);
    if (j == 20) {
      // The concealer continues the tone rather than falling silent.
      double energy = 0;
      for (int16_t s : pcm) energy += static_cast<double>(s) * s;
      EXPECT_GT(energy / static_cast<double>(pcm.size()), 1e5);
    }
    total += pieces;
  }
  // Thirty units of 1024 samples: 32 whole pieces of 960.
  EXPECT_EQ(30 * 1024 / 960, total);
}

TEST(FDKAACCodecTest, HeaderWithoutConfigurationGivesNoPcmAndNoError) {
  auto dec = NewDecoder();
  for (uint8_t header : {uint8_t{0x07}, uint8_t{0x0F}, uint8_t{0x00}}) {
    int32_t pieces = 0;
    uint8_t lost = 9;
    EXPECT_TRUE(DecodeAll(*dec, MakeBlock(std::vector<uint8_t>{header, 1, 2, 3}), &pieces, &lost).empty());
    EXPECT_EQ(0, pieces);
    EXPECT_EQ(9, lost);
  }
  EXPECT_EQ(0, dec->GetLastError());
}

TEST(FDKAACCodecTest, MalformedPacketsAreConcealedOrRefusedWithinThePacket) {
  auto enc = NewEncoder();
  const auto good = EncodeTone(*enc, 4, nullptr);
  ASSERT_FALSE(good.empty());
  const auto& sample = good.back().packet;
  struct Case {
    std::vector<uint8_t> packet;
    bool lost;
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{0x27}, true},                 // C = 2, no configuration bytes
      {{0x27, 0x11}, true},           // configuration cut short
      {{0xF7, 0x11, 0x90}, true},     // C = 15 beyond the packet
      {{0x27, 0x11, 0x90}, false},    // an empty unit: nothing to decode
      {{0x27, 0x11, 0x90, 0xFF, 0xFF, 0xFF}, false},           // a unit that does not decode
      {{0x27, 0xFF, 0xFF, 0x01, 0x02}, false},                 // a configuration the library refuses
      {std::vector<uint8_t>(sample.begin(), sample.begin() + sample.size() / 2), false},  // unit cut short
  };
  for (const auto& c : cases) {
    auto dec = NewDecoder();
    int32_t pieces = 0;
    uint8_t lost = 0;
    DecodeAll(*dec, MakeBlock(c.packet), &pieces, &lost);
    if (c.lost) {
      EXPECT_EQ(1, pieces) << c.packet.size();
      EXPECT_EQ(1, lost) << c.packet.size();
    } else {
      EXPECT_LE(pieces, 1);
    }
  }
}

}  // namespace aac_codec_test
