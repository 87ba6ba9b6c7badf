/*
 * Checks the forward error correction coder by itself and then together with the RTP packer.
 * Expected coefficients and products come from plain field arithmetic in the test support, so the
 * coder is never compared with itself. The tests then cover refused arguments, a set of parity
 * rows that cannot be solved, and random frames that are packed, stripped of data packets and
 * rebuilt. In each case SetupCode has to succeed before Encode or Recover can, and recovery needs
 * the same data and parity counts the parity was made with.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace videofeccoder_test {

using Bytes = std::vector<uint8_t>;
using videopacket_test::gfMultiply;
using videopacket_test::gfPower;

// The result only borrows the buffers, so the spans must outlive it and not be resized. Passing
// constPointers(x).data() straight into a call works because the temporary array lives until the
// full expression ends.
std::vector<const uint8_t*> constPointers(const std::vector<Bytes>& spans) {
  std::vector<const uint8_t*> out;
  for (const Bytes& s : spans) out.push_back(s.data());
  return out;
}

std::vector<uint8_t*> pointers(std::vector<Bytes>& spans) {
  std::vector<uint8_t*> out;
  for (Bytes& s : spans) out.push_back(s.data());
  return out;
}

TEST(VideoFecCoderTest, ParityBytesOfAHandWorkedGroup) {
  // Three one-byte packets 01, 80, 80 and three parity rows:
  // row 0: 01 ^ 80 ^ 80 = 01;
  // row 1: 1 x 01 ^ 2 x 80 ^ 3 x 80 = 01 ^ 1D ^ 9D = 81
  //        (2 x 80 = 100 ^ 11D = 1D; 3 x 80 = 1D ^ 80 = 9D);
  // row 2: 1 ^ 4 x 80 ^ 5 x 80 = 01 ^ 3A ^ BA = 81
  //        (4 x 80 = 2 x 1D = 3A; 5 x 80 = 3A ^ 80 = BA).
  CVideoFecCoder coder;
  ASSERT_TRUE(coder.SetupCode(3, 3));
  EXPECT_EQ(coder.Coefficient(2, 2), 5);  // 3 x 3 = 5 in the field
  std::vector<Bytes> data = {{0x01}, {0x80}, {0x80}};
  // The 0xEE filler differs from each expected parity byte, so a row that was never written cannot
  // pass.
  std::vector<Bytes> parity(3, Bytes(1, 0xEE));
  ASSERT_TRUE(coder.Encode(constPointers(data).data(), pointers(parity).data(), 1));
  EXPECT_EQ(parity[0], Bytes{0x01});
  EXPECT_EQ(parity[1], Bytes{0x81});
  EXPECT_EQ(parity[2], Bytes{0x81});
}

TEST(VideoFecCoderTest, CoefficientsAndProductsAgreeWithPlainFieldArithmetic) {
  CVideoFecCoder coder;
  // The coefficient at row i, column j is j + 1 raised to the power i in the field. Row 0 is
  // therefore all ones, which makes the first parity packet a plain XOR of the data.
  ASSERT_TRUE(coder.SetupCode(100, 60));
  for (int i = 0; i < 60; ++i) {
    for (int j = 0; j < 100; ++j) {
      ASSERT_EQ(coder.Coefficient(i, j), gfPower(static_cast<uint8_t>(j + 1), i)) << i << "," << j;
    }
  }
  // Steps of 3 still reach both ends, 0 and 255, while b runs through every byte value, so the
  // zero operand is covered on both sides.
  for (int a = 0; a < 256; a += 3) {
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(coder.Multiply(static_cast<uint8_t>(a), static_cast<uint8_t>(b)),
                gfMultiply(static_cast<uint8_t>(a), static_cast<uint8_t>(b)));
    }
  }
}

TEST(VideoFecCoderTest, TheCoderRefusesWhatItDoesNotTake) {
  CVideoFecCoder coder;
  // The refused shapes are 101 data packets (100 is accepted elsewhere), no data, more parity than
  // data, and no parity.
  EXPECT_FALSE(coder.SetupCode(101, 2));
  EXPECT_FALSE(coder.SetupCode(0, 1));
  EXPECT_FALSE(coder.SetupCode(4, 5));
  EXPECT_FALSE(coder.SetupCode(4, 0));
  // Buffers are one byte longer than the largest accepted length, so the 2049 calls still point at
  // memory that exists.
  std::vector<Bytes> data(4, Bytes(2049, 1));
  std::vector<Bytes> parity(2, Bytes(2049, 7));
  // No SetupCode call has succeeded yet, so even a short, otherwise valid length is refused.
  EXPECT_FALSE(coder.Encode(constPointers(data).data(), pointers(parity).data(), 16));
  ASSERT_TRUE(coder.SetupCode(4, 2));
  EXPECT_FALSE(coder.Encode(constPointers(data).data(), pointers(parity).data(), 2049));
  // The filler 7 shows that a refused Encode leaves the parity buffer untouched.
  EXPECT_EQ(parity[0][0], 7);
  ASSERT_TRUE(coder.Encode(constPointers(data).data(), pointers(parity).data(), 2048));

  auto parityIn = constPointers(parity);
  const int someData[] = {0, 1};
  // With four data packets the valid ids are 0 to 3, so 4 is just out of range. A repeated id must
  // be refused because it would make the number of received packets look larger than it is.
  const int duplicateData[] = {0, 0, 1};
  const int outOfRange[] = {0, 4};
  const int bothParity[] = {0, 1};
  const int duplicateParity[] = {1, 1};
  const int badParity[] = {2};
  auto out = pointers(data);
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), duplicateData, 3, bothParity, 2, 2048));
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), outOfRange, 2, bothParity, 2, 2048));
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), someData, 2, duplicateParity, 2, 2048));
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), someData, 2, badParity, 1, 2048));
  // Two lost, one parity row.
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), someData, 2, bothParity, 1, 2048));
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), someData, 2, bothParity, 2, 2049));
  // Columns 2 and 3 are lost. Rows 0 and 1 give them the coefficients 1, 1 and 3, 4, whose
  // determinant is 4 ^ 3 = 7; that is not zero, so the two rows suffice.
  EXPECT_TRUE(coder.Recover(out.data(), parityIn.data(), someData, 2, bothParity, 2, 2048));
  EXPECT_EQ(data[3], Bytes(2049, 1));
}

// Two lost columns a, b and two parity rows r1, r2 are singular when
// (a + 1)^r1 (b + 1)^r2 = (b + 1)^r1 (a + 1)^r2; a third row resolves them.
TEST(VideoFecCoderTest, ASingularSetOfRowsFailsAndAnotherRowResolvesIt) {
  int a = -1, b = -1, r1 = -1, r2 = -1;
  for (int x = 0; x < 100 && a < 0; ++x) {
    for (int y = x + 1; y < 100 && a < 0; ++y) {
      for (int d = 1; d < 60 && a < 0; ++d) {
        // With r1 = 0 both coefficients of the first row are 1, so the pair is singular exactly
        // when row d has equal coefficients in both columns. Setting a ends all three loops.
        if (gfPower(static_cast<uint8_t>(x + 1), d) == gfPower(static_cast<uint8_t>(y + 1), d)) {
          a = x;
          b = y;
          r1 = 0;
          r2 = d;
        }
      }
    }
  }
  ASSERT_GE(a, 0) << "no singular pair among 100 columns";
  const int n = 100;
  // Row r2 must exist, hence r2 + 1 rows; d stays below 60, so m is at most 60. Neither d = 1 nor
  // d = 2 can match, since squaring is one-to-one in this field, so row 1 is always a distinct
  // third row.
  const int m = r2 + 1;
  const int span = 8;
  std::mt19937 random(7);
  std::vector<Bytes> data(n, Bytes(span));
  for (Bytes& d : data) for (uint8_t& v : d) v = static_cast<uint8_t>(random());
  CVideoFecCoder coder;
  ASSERT_TRUE(coder.SetupCode(n, m));
  std::vector<Bytes> parity(m, Bytes(span));
  ASSERT_TRUE(coder.Encode(constPointers(data).data(), pointers(parity).data(), span));

  std::vector<int> kept;
  for (int j = 0; j < n; ++j) if (j != a && j != b) kept.push_back(j);
  std::vector<Bytes> received = data;
  // Clearing the lost spans makes the final comparison prove that they were rebuilt.
  received[a].assign(span, 0);
  received[b].assign(span, 0);
  auto out = pointers(received);
  auto parityIn = constPointers(parity);
  const int singularRows[] = {r1, r2};
  EXPECT_FALSE(coder.Recover(out.data(), parityIn.data(), kept.data(), static_cast<int>(kept.size()),
                             singularRows, 2, span));
  // Row 1 holds a + 1 and b + 1, which differ, so together with row 0 it determines both lost
  // columns.
  const int withThird[] = {r1, r2, 1};
  ASSERT_TRUE(coder.Recover(out.data(), parityIn.data(), kept.data(), static_cast<int>(kept.size()),
                            withThird, 3, span));
  EXPECT_EQ(received, data);
}

// Packs a frame, loses the data packets in `lost`, rebuilds them from the
// rest with every parity packet, and joins the frame as a receiver does.
Bytes rebuiltFrame(CVideoRTPPacker& packer, CVideoFecCoder& coder, const std::vector<int>& lost) {
  // Reads the group packed last, so it must run before the packer takes another frame. Only the
  // bytes after the multi-stream header are covered by parity.
  const auto& group = packer.LastGroup();
  const int header = CVideoRTPPacker::kMultiHeader;
  const int span = group.nPkgLen - header;
  std::vector<Bytes> data(static_cast<size_t>(group.nDataPkgs), Bytes(static_cast<size_t>(span)));
  std::vector<Bytes> parity;
  std::vector<int> kept;
  for (int k = 0; k < group.nDataPkgs; ++k) {
    // A lost packet keeps its zero-filled span and its id stays out of `kept`; Recover fills that
    // span in place.
    if (std::find(lost.begin(), lost.end(), k) != lost.end()) continue;
    std::copy(packer.Packet(k) + header, packer.Packet(k) + group.nPkgLen, data[k].begin());
    kept.push_back(k);
  }
  std::vector<int> parityIds;
  for (int i = 0; i < group.nFecPkgs; ++i) {
    const uint8_t* p = packer.Packet(group.nDataPkgs + i);
    parity.emplace_back(p + header, p + group.nPkgLen);
    parityIds.push_back(i);
  }
  // EXPECT is used here because ASSERT can only return from a void function.
  EXPECT_TRUE(coder.SetupCode(group.nDataPkgs, group.nFecPkgs));
  auto out = pointers(data);
  auto parityIn = constPointers(parity);
  EXPECT_TRUE(coder.Recover(out.data(), parityIn.data(), kept.data(), static_cast<int>(kept.size()),
                            parityIds.data(), static_cast<int>(parityIds.size()), span));
  Bytes frame;
  for (const Bytes& d : data) frame.insert(frame.end(), d.begin(), d.end());
  // Without an option block the extension is three bytes.
  return Bytes(frame.begin() + CVideoRTPPacker::kMultiExtension, frame.end());
}

// Every subset of {0 .. n-1} of at most `most` members.
void forEachSubset(int n, int most, const std::function<void(const std::vector<int>&)>& visit) {
  // Mask 0 is visited too, so the case with nothing lost is checked. The shift needs n below 32;
  // the caller passes at most 8.
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (__builtin_popcount(mask) > most) continue;
    std::vector<int> subset;
    for (int k = 0; k < n; ++k) if (mask & (1u << k)) subset.push_back(k);
    visit(subset);
  }
}

TEST(VideoFecCoderTest, LostDataPacketsOfRandomGroupsAreRebuiltByteForByte) {
  std::mt19937 random(126);
  CVideoRTPPacker packer;
  packer.Init(640 * 480);
  CVideoFecCoder coder;
  int groups = 0;
  int patterns = 0;
  // Small groups, every loss pattern; packets of at most 400 bytes make
  // groups of up to 100 data packets from frames of up to 38 kB.
  for (int round = 0; round < 260; ++round) {
    const bool small = round < 60;
    tagVideoFecParam fec;
    fec.key.nPkgSize = 400;
    const int n = small ? 2 + round % 7 : 2 + static_cast<int>(random() % 99);
    const int maxM = std::min(n, 60);
    // Parity never exceeds the data count or 60, which keeps SetupCode within its limits.
    const int m = 1 + static_cast<int>(random() % static_cast<uint32_t>(maxM));
    fec.key.nMinFecPkgNum = m;
    fec.key.nFecPercent = 0;
    // L between the sizes of n - 1 and n packets of 388 payload bytes.
    const int room = 400 - CVideoRTPPacker::kMultiHeader;
    // The three extension bytes share the payload room. For n = 2 the length runs from 386 to 773,
    // and with the extension from 389 to 776, which is always more than one packet of 388 and at
    // most two.
    const int length = (n - 1) * room - 3 + 1 + static_cast<int>(random() % room);
    Bytes frame(static_cast<size_t>(length));
    for (uint8_t& v : frame) v = static_cast<uint8_t>(random());
    tagVideoPackFrame packed;
    packed.pData = frame.data();
    packed.nLength = length;
    packed.nFrameType = kVideoFrameKey;
    packed.nFecFlag = kVideoFecOn;
    ASSERT_EQ(packer.MultiPackRTPEx(packed, fec, nullptr, 0), n + m) << "n " << n << " m " << m;
    ASSERT_EQ(packer.LastGroup().nDataPkgs, n);
    ++groups;
    auto check = [&](const std::vector<int>& lost) {
      const Bytes rebuilt = rebuiltFrame(packer, coder, lost);
      // The size check comes first because std::equal reads frame.size() bytes from the rebuilt
      // data. Whatever follows the frame is padding and must be zero.
      ASSERT_GE(rebuilt.size(), frame.size());
      ASSERT_TRUE(std::equal(frame.begin(), frame.end(), rebuilt.begin()))
          << "n " << n << " m " << m << " lost " << lost.size();
      ASSERT_TRUE(std::all_of(rebuilt.begin() + length, rebuilt.end(), [](uint8_t v) { return v == 0; }));
      ++patterns;
    };
    if (small) {
      forEachSubset(n, m, check);
    } else {
      for (int trial = 0; trial < 3; ++trial) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        // The first trial loses exactly m packets, the most that m parity rows can restore; the
        // others lose between 1 and m.
        const int count = trial == 0 ? m : 1 + static_cast<int>(random() % static_cast<uint32_t>(m));
        check(std::vector<int>(order.begin(), order.begin() + count));
      }
    }
    // A failed ASSERT inside the lambda only leaves the lambda, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(groups, 260);
  EXPECT_GT(patterns, 1000);
}

}  // namespace videofeccoder_test
