/*
 * Packs frames with CVideoRTPPacker and compares the resulting packets byte by byte in the
 * single-stream layout (PackRTPEx) and the multi-stream one (MultiPackRTPEx). A pack call returns
 * the number of packets, data first and parity after; Packet, Area and LastGroup then describe
 * that group. The tests cover header fields, splitting, parity counts and contents, size limits
 * and sequence numbers. Two further tests check which earlier frame a frame is said to reference.
 * Expected sizes are worked out from header, extension and slice lengths, so a layout change
 * shifts many numbers here together.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace videortppacker_test {

using Bytes = std::vector<uint8_t>;

// The literal offsets in the tests depend on these lengths: 23 bytes with a 16-byte extension for
// single-stream, 12 with a 3-byte extension for multi-stream.
constexpr int kSingleH = CVideoRTPPacker::kSingleHeader;
constexpr int kMultiH = CVideoRTPPacker::kMultiHeader;

// Steps of 7 modulo 256 make neighbouring bytes differ, so shifted or swapped data shows up. The
// pattern repeats after 256 bytes.
Bytes frameBytes(size_t length, uint8_t seed = 1) {
  Bytes frame(length);
  for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(seed + 7 * i);
  return frame;
}

// The frame points into data and does not copy it, so the vector must outlive the pack call.
// Passing a temporary would be wrong if the frame is kept in a variable.
tagVideoPackFrame frameOf(const Bytes& data, uint8_t type, uint8_t fecFlag) {
  tagVideoPackFrame frame;
  frame.pData = data.data();
  frame.nLength = static_cast<int32_t>(data.size());
  frame.nFrameType = type;
  frame.nFecFlag = fecFlag;
  return frame;
}

// Needs a group that was packed, because Packet gives null after a dropped one. The result is a
// copy and stays valid across the next pack call.
Bytes packet(const CVideoRTPPacker& packer, int k) {
  const uint8_t* p = packer.Packet(k);
  return Bytes(p, p + packer.LastGroup().nPkgLen);
}

// The payloads of the data packets joined, as a receiver joins them.
Bytes joined(const CVideoRTPPacker& packer, int header) {
  Bytes out;
  // Parity packets follow the data packets and are left out. Any zero padding at the end stays in
  // the result.
  for (int k = 0; k < packer.LastGroup().nDataPkgs; ++k) {
    const uint8_t* p = packer.Packet(k);
    out.insert(out.end(), p + header, p + packer.LastGroup().nPkgLen);
  }
  return out;
}

// The 10-byte key frame is too small to be split in two, so it gets no parity despite the 30 %.
// SendTwice is its protection instead, and goes false once FEC is off.
TEST(VideoRTPPackerTest, ASmallSingleStreamFrameIsOnePacketWithEveryFieldInPlace) {
  CVideoRTPPacker packer;
  packer.Init(320 * 240);
  const Bytes data = frameBytes(10, 0xA0);
  tagVideoPackFrame frame = frameOf(data, kVideoFrameKey, kVideoFecOn);
  frame.nStreamType = kVideoStreamMain;
  frame.nFrameIndex = 0;
  frame.nGopIndex = 1;
  frame.nRefFrameIndex = 0;
  frame.nRotation = 1;
  frame.nCodecType = 3;
  frame.uCaptureTime = 0x01020304;
  packer.SetRemoteKeyFrameEcho(0xA0B0C0D0);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 30;

  ASSERT_EQ(packer.PackRTPEx(frame, fec, 37 | 36 << 8, true), 1);
  EXPECT_TRUE(packer.SendTwice());
  ASSERT_EQ(packer.LastGroup().nPkgLen, 10 + 16 + 23);
  uint32_t slotLength = 0;
  // In the area each packet is preceded by its length in 4 bytes. 10 frame bytes, 16 of extension
  // and 23 of header give 49.
  std::memcpy(&slotLength, packer.Area(), 4);
  EXPECT_EQ(slotLength, 49u);
  Bytes expected = {0x00, 0x00, 0x00, 0x02, 0x00,                 // zero, stream, frame type
                    0x00, 0x00, 0x00, 0x00,                       // sequence 0, little-endian
                    0x00, 0x00, 0x00, 0x00,                       // zero
                    0x04, 0x03, 0x02, 0x01,                       // capture time, little-endian
                    0x00, 0x01, 0x00, 0x02, 0x00, 0x01,           // index, N, M, FEC, frame, GOP
                    0x10, 0x00, 0x01, 0x03,                       // extension length, ref, rotation, codec
                    0x00, 0x00, 0x24, 0x25,                       // quality: second byte, first byte
                    0x01, 0x02, 0x03, 0x04,                       // capture time, big-endian
                    0xA0, 0xB0, 0xC0, 0xD0};                      // remote key-frame echo
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(packet(packer, 0), expected);
  // The echo goes out with one frame and is cleared by packing it, so the next frame carries
  // zeros.
  EXPECT_EQ(packer.RemoteKeyFrameEcho(), 0u);

  // FEC off: sent once. The echo went with the first frame; the one-byte
  // quality option sends only the first value; the sequence runs on.
  frame.nFecFlag = 0;
  ASSERT_EQ(packer.PackRTPEx(frame, fec, 37 | 36 << 8, false), 1);
  EXPECT_FALSE(packer.SendTwice());
  // Offsets in the single-stream header: 5 is the sequence's low byte, 19 is M and 20 the FEC
  // flag. The extension starts at 23, with quality at 27 and the echo at 35.
  const Bytes second = packet(packer, 0);
  EXPECT_EQ(second[5], 1);
  EXPECT_EQ(second[19], 0);
  EXPECT_EQ(second[20], 0);
  EXPECT_EQ(Bytes(second.begin() + 27, second.begin() + 31), (Bytes{0, 0, 0, 0x25}));
  EXPECT_EQ(Bytes(second.begin() + 35, second.begin() + 39), (Bytes{0, 0, 0, 0}));
}

TEST(VideoRTPPackerTest, MultiStreamPacketZeroCarriesTheOptionBlock) {
  CVideoRTPPacker packer;
  packer.Init(320 * 240);
  const Bytes data = frameBytes(10, 0x50);
  tagVideoPackFrame frame = frameOf(data, kVideoFrameReference, 0);
  frame.nStreamType = kVideoStreamSmall;
  frame.nFrameIndex = 4;
  frame.nGopIndex = 9;
  frame.nRefFrameIndex = 3;
  frame.nRotation = 2;
  frame.nCodecType = 4;
  frame.uCaptureTime = 0x11223344;
  tagVideoFecParam fec;
  uint8_t block[CVideoRTPPacker::kMaxOptionBlock];
  // One item of id 2, length 1 and value 37 makes 3 bytes. The length byte in front of the block
  // is written by the packer, not by this call.
  const int blockLength = CVideoRTPPacker::BuildOptionBlock(false, 0, 0, 37, block);
  ASSERT_EQ(blockLength, 3);

  ASSERT_EQ(packer.MultiPackRTPEx(frame, fec, block, blockLength), 1);
  EXPECT_FALSE(packer.SendTwice());
  EXPECT_EQ(packer.LastOptionLength(), 3);
  Bytes expected = {0x44, 0x33, 0x22, 0x11,              // capture time, little-endian
                    0x03, 0x03, 0x00, 0x01, 0x00, 0x00,  // stream, type, index, N, M, FEC
                    0x04, 0x09,                          // frame index, GOP index
                    0x03, 0x02, 0x02,                    // ref, rotation, wire codec id of 4
                    0x03, 0x02, 0x01, 37};               // block length, item 2
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(packet(packer, 0), expected);

  // With fit-inside on, item 1 comes first with both offsets big-endian.
  const int withOffsets = CVideoRTPPacker::BuildOptionBlock(true, 0x0102, 0x0304, 37, block);
  // Item 1 takes 2 bytes of id and length plus 4 of offsets, and item 2 takes 3, so 9 in all.
  ASSERT_EQ(withOffsets, 9);
  ASSERT_EQ(packer.MultiPackRTPEx(frame, fec, block, withOffsets), 1);
  const Bytes fitted = packet(packer, 0);
  EXPECT_EQ(Bytes(fitted.begin() + 15, fitted.begin() + 25),
            (Bytes{9, 1, 4, 0x01, 0x02, 0x03, 0x04, 2, 1, 37}));
  // The 4 is the 3-byte extension plus the block's length byte, which is not counted in the 9.
  EXPECT_EQ(fitted.size(), 10u + 4 + 9 + kMultiH);

  // Option block off: no length byte. A block over 20 bytes goes as 0.
  ASSERT_EQ(packer.MultiPackRTPEx(frame, fec, nullptr, 0), 1);
  // Without a block the frame starts right at offset 15. The oversized block below differs: its
  // length byte is still written, as 0, and the packet is one byte longer.
  EXPECT_EQ(packer.LastGroup().nPkgLen, 10 + 3 + kMultiH);
  EXPECT_EQ(packet(packer, 0)[15], data[0]);
  const uint8_t longBlock[21] = {};
  ASSERT_EQ(packer.MultiPackRTPEx(frame, fec, longBlock, 21), 1);
  EXPECT_EQ(packet(packer, 0)[15], 0);
  EXPECT_EQ(packer.LastGroup().nPkgLen, 10 + 4 + kMultiH);
}

TEST(VideoRTPPackerTest, WireCodecIdsFollowTheConfiguredCodecType) {
  // Codec types 1, 2 and 7 share wire id 4. The list covers both the static lookup and the byte
  // that lands in the packet.
  const std::pair<int, uint8_t> cases[] = {{2, 4}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {7, 4}, {1, 4}};
  CVideoRTPPacker packer;
  packer.Init(1000);
  const Bytes data = frameBytes(4);
  for (const auto& [codec, wire] : cases) {
    tagVideoPackFrame frame = frameOf(data, kVideoFramePredicted, 0);
    frame.nCodecType = static_cast<uint8_t>(codec);
    ASSERT_EQ(packer.MultiPackRTPEx(frame, tagVideoFecParam(), nullptr, 0), 1);
    // Offset 14 is the last of the three extension bytes after the 12-byte header.
    EXPECT_EQ(packer.Packet(0)[14], wire) << "codec type " << codec;
    EXPECT_EQ(CVideoRTPPacker::WireCodecId(codec), wire);
  }
}

// With FEC off a frame of S - H - E bytes fills one packet of S bytes; one
// byte more gives two packets of one length, the second ending in zeros.
struct SplitCase {
  bool multi;
  int limit;  // S
};

class VideoPackSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VideoPackSplitTest, OneByteOverTheLimitGivesTwoEqualPackets) {
  const SplitCase c = GetParam();
  const int header = c.multi ? kMultiH : kSingleH;
  const int extension = c.multi ? CVideoRTPPacker::kMultiExtension : CVideoRTPPacker::kSingleExtension;
  tagVideoFecParam fec;
  // The limit goes into the predicted-frame settings because the frames packed here are predicted.
  // It applies even with FEC off.
  fec.pred.nPkgSize = c.limit;
  CVideoRTPPacker packer;
  packer.Init(640 * 480);
  auto pack = [&](const Bytes& data) {
    const tagVideoPackFrame frame = frameOf(data, kVideoFramePredicted, 0);
    return c.multi ? packer.MultiPackRTPEx(frame, fec, nullptr, 0)
                   : packer.PackRTPEx(frame, fec, 0, false);
  };
  // Single-stream: 1299 - 23 - 16 = 1260 bytes. Multi-stream: 1300 - 12 - 3 = 1285 bytes.
  const Bytes fits = frameBytes(static_cast<size_t>(c.limit - header - extension));
  ASSERT_EQ(pack(fits), 1);
  EXPECT_EQ(packer.LastGroup().nPkgLen, c.limit);
  const Bytes over = frameBytes(fits.size() + 1);
  ASSERT_EQ(pack(over), 2);
  const int p = packer.LastGroup().nPkgLen;
  // The S - H + 1 payload bytes are halved, rounding up, and each half gets a header.
  // Single-stream: (1299 + 23 + 2) / 2 = 662. Multi-stream: (1300 + 12 + 2) / 2 = 657.
  EXPECT_EQ(p, (c.limit + header + 1 + 1) / 2);
  uint32_t lengths[2];
  std::memcpy(&lengths[0], packer.Area(), 4);
  // The second slot starts after the first one's 4-byte length and p packet bytes.
  std::memcpy(&lengths[1], packer.Area() + p + 4, 4);
  EXPECT_EQ(lengths[0], static_cast<uint32_t>(p));
  EXPECT_EQ(lengths[1], static_cast<uint32_t>(p));
  // The joined payloads are the extension, the frame and a zero tail.
  const Bytes all = joined(packer, header);
  ASSERT_EQ(all.size(), 2u * static_cast<size_t>(p - header));
  // Proves there is at least one byte of padding, without which the checks on the last byte would
  // look at frame data.
  ASSERT_GT(all.size(), over.size() + extension);
  EXPECT_EQ(Bytes(all.begin() + extension, all.begin() + extension + static_cast<long>(over.size())), over);
  EXPECT_EQ(all.back(), 0);
  EXPECT_EQ(packer.Packet(1)[p - 1], 0);
}

// S + H + 1 odd makes the two packets one byte longer than the data.
INSTANTIATE_TEST_SUITE_P(Layouts, VideoPackSplitTest,
                         ::testing::Values(SplitCase{false, 1299}, SplitCase{true, 1300}));

TEST(VideoRTPPackerTest, KeyFrameGroupsTakeTheirShareOfParity) {
  CVideoRTPPacker packer;
  // Init is given a tiny size, yet the area must hold ten slots of 4 + 1300 bytes, 13040 in all,
  // as checked below.
  packer.Init(16);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 30;
  // ceil((L + 16) / 1277) = 7 data packets; ceil(7 x 30 %) = 3 parity.
  const Bytes data = frameBytes(7 * 1277 - 16);
  ASSERT_EQ(packer.PackRTPEx(frameOf(data, kVideoFrameKey, kVideoFecOn), fec, 0, false), 10);
  EXPECT_GE(packer.AreaSize(), 10u * (packer.LastGroup().nPkgLen + 4));
  for (int k = 0; k < 10; ++k) {
    const uint8_t* p = packer.Packet(k);
    // The index runs on from data into parity, so 7, 8 and 9 are the parity packets. N, M and the
    // FEC flag are the same in each packet of the group.
    EXPECT_EQ(p[17], k);
    EXPECT_EQ(p[18], 7);
    EXPECT_EQ(p[19], 3);
    EXPECT_EQ(p[20], kVideoFecOn);
  }
  EXPECT_EQ(packer.LastGroup().nPkgLen, 1300);

  // A key frame of 16 bytes or more that fits one packet goes as N = 2
  // with one exclusive-or parity packet.
  const Bytes small = frameBytes(16);
  ASSERT_EQ(packer.PackRTPEx(frameOf(small, kVideoFrameKey, kVideoFecOn), fec, 0, false), 3);
  EXPECT_EQ(packer.LastGroup().nDataPkgs, 2);
  EXPECT_EQ(packer.LastGroup().nFecPkgs, 1);
  EXPECT_FALSE(packer.SendTwice());
  const int p = packer.LastGroup().nPkgLen;
  // Extension and frame are 16 bytes each, so packet 0 carries just the extension and packet 1
  // just the frame: (32 + 46 + 1) / 2 = 39 bytes per packet.
  EXPECT_EQ(p, (16 + 16 + 2 * kSingleH + 1) / 2);
  // The exclusive-or covers the payload; headers are skipped because each packet has its own index
  // and sequence number.
  for (int b = kSingleH; b < p; ++b) {
    EXPECT_EQ(packer.Packet(2)[b], packer.Packet(0)[b] ^ packer.Packet(1)[b]) << b;
  }
}

TEST(VideoRTPPackerTest, PredictedFramesTakeTheReferencePercentageAndTheirOwnFloor) {
  CVideoRTPPacker packer;
  packer.Init(16);
  tagVideoFecParam fec;
  // Zero per cent of any N gives no parity, so the three parity packets here do not come from the
  // reference share.
  fec.ref.nFecPercent = 0;
  fec.pred.nFecPercent = 20;
  fec.pred.nMinFecPkgNum = 3;
  // W = ceil(100 x 3 / 20) = 15 packets for 20 % to reach 3: slices of
  // 3000 / 15 = 200 bytes, N = ceil(3000 / 201) = 15.
  const Bytes data = frameBytes(3000);
  ASSERT_EQ(packer.MultiPackRTPEx(frameOf(data, kVideoFrameTopLayer, kVideoFecOn), fec, nullptr, 0), 18);
  EXPECT_EQ(packer.LastGroup().nDataPkgs, 15);
  EXPECT_EQ(packer.LastGroup().nFecPkgs, 3);
  // In the multi-stream header offset 8 is M and offset 9 the FEC flag.
  EXPECT_EQ(packer.Packet(0)[9], kVideoFecOn);
  EXPECT_EQ(packer.Packet(0)[8], 3);

  // The floor is capped at N: minimum slices of 20 bytes make N = 2.
  fec.pred.nMinFecPkgNum = 5;
  fec.pred.nMinSliceSize = 20;
  const Bytes small = frameBytes(40);
  // 40 bytes in slices of 20 give N = 2, so the floor of 5 parity packets is cut to 2 and the
  // group has 4 packets.
  ASSERT_EQ(packer.MultiPackRTPEx(frameOf(small, kVideoFramePredicted, kVideoFecOn), fec, nullptr, 0), 4);
  EXPECT_EQ(packer.LastGroup().nDataPkgs, 2);
  EXPECT_EQ(packer.LastGroup().nFecPkgs, 2);
}

TEST(VideoRTPPackerTest, GroupsBeyondTheLimitsAreDroppedWithTheirLogLines) {
  videopacket_test::LogCapture log;
  CVideoRTPPacker packer;
  packer.Init(640 * 480);
  tagVideoFecParam fec;
  // 151 data packets.
  const Bytes huge = frameBytes(151 * 1277 - 16);
  EXPECT_EQ(packer.PackRTPEx(frameOf(huge, kVideoFramePredicted, 0), fec, 0, false), 0);
  EXPECT_TRUE(log.contains("RTP pkgNum:151 is Too Big, not support"));
  // A dropped group leaves no packets to read and uses up no sequence numbers.
  EXPECT_EQ(packer.Packet(0), nullptr);
  EXPECT_EQ(packer.NextSequence(), 0u);

  // 150 data packets with 45 % parity: 68 parity packets.
  fec.key.nFecPercent = 45;
  // 45 % of 150 is 67.5, rounded up to 68. The log line names the parity count, so 150 data
  // packets got past the first check.
  const Bytes big = frameBytes(150 * 1277 - 16);
  EXPECT_EQ(packer.PackRTPEx(frameOf(big, kVideoFrameKey, kVideoFecOn), fec, 0, false), 0);
  EXPECT_TRUE(log.contains("fecpkgNum:68 is Too Big, not support"));

  // Minimum slices of 3000 bytes would make packets of 2527 bytes.
  fec.ref.nFecPercent = 10;
  // A floor of 10 at 10 % asks for 100 small slices, but the minimum slice size wins and gives N =
  // 4. The 10016 bytes with extension make 2504 per packet, plus 23 of header.
  fec.ref.nMinFecPkgNum = 10;
  fec.ref.nMinSliceSize = 3000;
  const Bytes sliced = frameBytes(10000);
  EXPECT_EQ(packer.PackRTPEx(frameOf(sliced, kVideoFrameReference, kVideoFecOn), fec, 0, false), 0);
  EXPECT_TRUE(log.contains("RTP pkgLen:2527 is Too Big, not support"));
  EXPECT_EQ(packer.NextSequence(), 0u);

  // Null, empty and uninitialised: nothing, and nothing logged.
  const size_t lines = log.count();
  EXPECT_EQ(packer.PackRTPEx(tagVideoPackFrame(), fec, 0, false), 0);
  const Bytes empty;
  EXPECT_EQ(packer.MultiPackRTPEx(frameOf(empty, kVideoFrameKey, 0), fec, nullptr, 0), 0);
  packer.UnInit();
  const Bytes data = frameBytes(100);
  EXPECT_EQ(packer.PackRTPEx(frameOf(data, kVideoFrameKey, 0), fec, 0, false), 0);
  EXPECT_EQ(log.count(), lines);
}

// 40 % of 120 would be 48 parity packets. The frame is still sent, as 120 data packets whose M and
// FEC flag are 0, so a receiver does not wait for parity.
TEST(VideoRTPPackerTest, MoreThanAHundredDataPacketsGoWithoutReedSolomonParity) {
  CVideoRTPPacker packer;
  packer.Init(640 * 480);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 40;
  const Bytes data = frameBytes(120 * 1277 - 16);
  ASSERT_EQ(packer.PackRTPEx(frameOf(data, kVideoFrameKey, kVideoFecOn), fec, 0, false), 120);
  EXPECT_EQ(packer.Packet(119)[18], 120);
  EXPECT_EQ(packer.Packet(119)[19], 0);
  EXPECT_EQ(packer.Packet(119)[20], 0);
  // One parity packet is plain exclusive-or and has no such limit.
  fec.key.nFecPercent = 0;
  fec.key.nMinFecPkgNum = 1;
  ASSERT_EQ(packer.PackRTPEx(frameOf(data, kVideoFrameKey, kVideoFecOn), fec, 0, false), 121);
  EXPECT_EQ(packer.Packet(120)[20], kVideoFecOn);
}

TEST(VideoRTPPackerTest, SequenceNumbersRunOnAcrossPacketsFramesAndReinitialisation) {
  CVideoRTPPacker packer;
  packer.Init(100);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 30;
  // Reads the little-endian sequence number at offsets 5 to 8, starting from the highest byte.
  auto sequenceOf = [&](int k) {
    uint32_t v = 0;
    const uint8_t* p = packer.Packet(k);
    for (int i = 3; i >= 0; --i) v = v << 8 | p[5 + i];
    return v;
  };
  const Bytes key = frameBytes(7 * 1277 - 16);
  ASSERT_EQ(packer.PackRTPEx(frameOf(key, kVideoFrameKey, kVideoFecOn), fec, 0, false), 10);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(sequenceOf(k), static_cast<uint32_t>(k));
  const Bytes small = frameBytes(5);
  ASSERT_EQ(packer.PackRTPEx(frameOf(small, kVideoFramePredicted, kVideoFecOn), fec, 0, false), 1);
  // A frame to be sent twice still takes a single number: this one has 10 and the next frame 11.
  EXPECT_TRUE(packer.SendTwice());
  EXPECT_EQ(sequenceOf(0), 10u);
  // UnInit and Init must leave the counter alone, otherwise the next packet would start again at
  // 0.
  packer.UnInit();
  packer.Init(100);
  ASSERT_EQ(packer.PackRTPEx(frameOf(small, kVideoFramePredicted, 0), fec, 0, false), 1);
  EXPECT_EQ(sequenceOf(0), 11u);
  EXPECT_EQ(packer.NextSequence(), 12u);
}

// Headers lie outside the parity code, so each parity packet needs a full header of its own: same
// time, stream, type, N, M, frame and GOP as the data packets, with its own index.
TEST(VideoRTPPackerTest, ParityPacketsCarryTheGroupHeaderAndTheCodeOverTheirSpans) {
  CVideoRTPPacker packer;
  packer.Init(100);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 30;
  const Bytes data = frameBytes(7 * 1277 - 16, 9);
  tagVideoPackFrame frame = frameOf(data, kVideoFrameKey, kVideoFecOn);
  frame.nFrameIndex = 0;
  frame.nGopIndex = 200;
  frame.uCaptureTime = 0xCAFE;
  ASSERT_EQ(packer.MultiPackRTPEx(frame, fec, nullptr, 0), 10);
  // The span is everything after the header, including the extension in packet 0 and the zeros
  // that pad the last data packet.
  const int span = packer.LastGroup().nPkgLen - kMultiH;
  std::vector<Bytes> spans;
  for (int k = 0; k < 7; ++k) spans.emplace_back(packer.Packet(k) + kMultiH, packer.Packet(k) + kMultiH + span);
  for (int i = 0; i < 3; ++i) {
    const uint8_t* p = packer.Packet(7 + i);
    // Capture time 0xCAFE is little-endian, hence FE CA 00 00, followed by stream and frame type.
    EXPECT_EQ(Bytes(p, p + 6), (Bytes{0xFE, 0xCA, 0, 0, kVideoStreamMain, kVideoFrameKey}));
    EXPECT_EQ(p[6], 7 + i);
    EXPECT_EQ(Bytes(p + 7, p + 12), (Bytes{7, 3, kVideoFecOn, 0, 200}));
    // Row 0 weighs each span by 1 and is a plain exclusive-or. Row 1 weighs spans 0 to 6 by 1 to
    // 7, and row 2 by the squares of those in GF(2^8).
    EXPECT_EQ(Bytes(p + kMultiH, p + kMultiH + span), videopacket_test::expectedParity(spans, i)) << i;
  }
}

}  // namespace videortppacker_test

namespace videortppacker_test {

// The result depends on type, index and mode alone, with no memory of earlier frames. Key frames
// give 0 even at index 5, and predicted frames give the index before their own.
TEST(VideoRefFrameIndexTest, SoftwareEncoderReferencesFollowTheTemporalMode) {
  struct Case {
    uint8_t type;
    uint8_t index;
    int mode;
    uint8_t reference;
  };
  // Some rows pair a type with a mode that has no rule for it, such as a top-layer frame in mode 2
  // or a reference frame in mode 3; these expect 0.
  const Case cases[] = {
      {kVideoFrameKey, 0, 1, 0},       {kVideoFrameKeyOther, 5, 4, 0},
      {kVideoFramePredicted, 7, 2, 6}, {kVideoFramePredicted, 1, 3, 0},
      // Mode 4 (0, 2, 2, 3, 2, 2, 3 ...): top-layer frames reference the
      // last multiple of 3, reference frames the one three back.
      {kVideoFrameTopLayer, 4, 4, 3},  {kVideoFrameTopLayer, 5, 4, 3},
      {kVideoFrameTopLayer, 2, 4, 0},  {kVideoFrameReference, 6, 4, 3},
      // Mode 1 (0, 2, 3, 2, 3 ...): one back and two back.
      {kVideoFrameTopLayer, 3, 1, 2},  {kVideoFrameReference, 4, 1, 2},
      {kVideoFrameTopLayer, 3, 2, 0},  {kVideoFrameReference, 4, 3, 0},
      {kVideoFrameHwNonReference, 9, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CVideoRTPPacker::SoftwareRefFrameIndex(c.type, c.index, c.mode), c.reference)
        << "type " << int(c.type) << " index " << int(c.index) << " mode " << c.mode;
  }
}

// Unlike the software case this one keeps state in the packer, so the frames must be passed in
// encoding order to one object.
TEST(VideoRefFrameIndexTest, HardwareEncoderFramesReferenceTheLastReferenceFrame) {
  CVideoRTPPacker packer;
  // 0 key, 1 non-reference, 2 reference, 3 and 4 non-reference, 5
  // reference, 6 non-reference, then a new key frame.
  const uint8_t types[] = {kVideoFrameKey, kVideoFrameHwNonReference, kVideoFrameReference,
                           kVideoFrameHwNonReference, kVideoFrameHwNonReference,
                           kVideoFrameReference, kVideoFrameHwNonReference, kVideoFrameKey,
                           kVideoFrameHwNonReference};
  const uint8_t indexes[] = {0, 1, 2, 3, 4, 5, 6, 0, 1};
  // Frame 5 is a reference frame but itself refers to 2; it becomes the reference for frame 6. The
  // second key frame resets the state, so the last frame refers to 0 and not to 5.
  const uint8_t expected[] = {0, 0, 0, 2, 2, 2, 5, 0, 0};
  // sizeof gives the number of elements here because each one is a single byte. The three arrays
  // must stay the same length.
  for (size_t i = 0; i < sizeof types; ++i) {
    EXPECT_EQ(packer.HardwareRefFrameIndex(types[i], indexes[i]), expected[i]) << i;
  }
}

}  // namespace videortppacker_test
