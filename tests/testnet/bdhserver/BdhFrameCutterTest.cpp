// The server's frame cutter against frames written byte by byte from the
// frame layout: "(", H and B big-endian, head, body, ")".
#include "testnet/bdhserver/BdhFrameCutter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using testnet::BdhFrameCutter;

// Built from integers rather than a string literal, because a literal turned into a std::string
// would end at its first zero byte, and the length fields here are full of them.
std::string raw(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A frame whose head is "HD" and whose body is "b".
const std::string kFrameHdB = raw({0x28, 0, 0, 0, 2, 0, 0, 0, 1, 'H', 'D', 'b', 0x29});

TEST(BdhFrameCutterTest, WritesTheLayoutByteForByte) {
  EXPECT_EQ(BdhFrameCutter::frame("HD", "b"), kFrameHdB);
  EXPECT_EQ(BdhFrameCutter::frame("", ""), raw({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0x29}));
}

TEST(BdhFrameCutterTest, FramesArriveWholeWhateverTheChunks) {
  // Both frames are 13 bytes (1 + 4 + 4, three of content, 1), so the stream is 26 bytes long. The
  // second has an empty head, which must still be cut as a frame.
  const std::string stream = kFrameHdB + raw({0x28, 0, 0, 0, 0, 0, 0, 0, 3, 'x', 'y', 'z', 0x29});
  // Size 1 splits every field, 9 ends a chunk right after the two lengths, 13 ends it on a frame
  // boundary, and 26 brings both frames in a single append.
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{9}, size_t{13}, stream.size()}) {
    BdhFrameCutter cutter;
    std::vector<BdhFrameCutter::Frame> frames;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      // substr clamps the last chunk: with size 9 the appends carry 9, 9 and 8 bytes.
      ASSERT_TRUE(cutter.append(std::string_view(stream).substr(at, chunk), &frames)) << chunk;
    }
    ASSERT_EQ(frames.size(), 2u) << chunk;
    EXPECT_EQ(frames[0].head, "HD");
    EXPECT_EQ(frames[0].body, "b");
    EXPECT_EQ(frames[1].head, "");
    EXPECT_EQ(frames[1].body, "xyz");
    EXPECT_EQ(cutter.pending(), 0u);
  }
}

TEST(BdhFrameCutterTest, AHalfFrameWaitsForTheRest) {
  BdhFrameCutter cutter;
  std::vector<BdhFrameCutter::Frame> frames;
  const std::string two = kFrameHdB + kFrameHdB;
  // The six extra bytes are the bracket, all of H and the first byte of B, so the third frame
  // stops inside a length field. The frames already complete must come out without waiting for it.
  ASSERT_TRUE(cutter.append(two + kFrameHdB.substr(0, 6), &frames));
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(cutter.pending(), 6u);
  ASSERT_TRUE(cutter.append(kFrameHdB.substr(6), &frames));
  // append adds to the vector and does not clear it, so the count goes from 2 to 3.
  EXPECT_EQ(frames.size(), 3u);
  EXPECT_EQ(cutter.pending(), 0u);
}

struct BrokenCase {
  const char* name;
  std::string stream;
  BdhFrameCutter::Error error;
  // Sound frames ahead of the bad bytes in the same append: they are handed over even though that
  // append returns false.
  size_t framesBefore;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BdhFrameCutterBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BdhFrameCutterBrokenTest, BreaksTheStreamForGood) {
  const BrokenCase& c = GetParam();
  BdhFrameCutter cutter;
  std::vector<BdhFrameCutter::Frame> frames;
  EXPECT_FALSE(cutter.append(c.stream, &frames));
  EXPECT_EQ(cutter.error(), c.error);
  EXPECT_EQ(frames.size(), c.framesBefore);
  // The bytes that broke the stream are dropped, not kept as pending input.
  EXPECT_EQ(cutter.pending(), 0u);
  // Nothing is taken after the break, not even a sound frame.
  EXPECT_FALSE(cutter.append(kFrameHdB, &frames));
  EXPECT_EQ(frames.size(), c.framesBefore);
}

// In LengthsThatWrap, 0xffffffff + 0x20 is 31 in 32 bits, which would pass the bound; the sum has
// to be taken in a wider type for TooLong to be seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, BdhFrameCutterBrokenTest,
    ::testing::Values(
        BrokenCase{"FirstByteAtOnce", raw({'['}), BdhFrameCutter::Error::FirstByte, 0},
        BrokenCase{"FirstByteAfterAFrame", kFrameHdB + "X", BdhFrameCutter::Error::FirstByte, 1},
        BrokenCase{"LastByte", raw({0x28, 0, 0, 0, 2, 0, 0, 0, 1, 'H', 'D', 'b', ']'}),
                   BdhFrameCutter::Error::LastByte, 0},
        // H + B + 10 = 1,048,577: refused from its lengths alone.
        BrokenCase{"OneByteTooLong", raw({0x28, 0, 0x0f, 0xff, 0xf7, 0, 0, 0, 0}),
                   BdhFrameCutter::Error::TooLong, 0},
        // Lengths whose 32-bit sum wraps to a small number.
        BrokenCase{"LengthsThatWrap", raw({0x28, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x20}),
                   BdhFrameCutter::Error::TooLong, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BdhFrameCutterTest, AFrameOfExactlyTheBoundIsTaken) {
  // H + B + 10 = 1,048,576.
  const std::string head(100, 'h');
  // The 10 bytes are two brackets and two four-byte lengths, so the body is 1,048,576 - 10 - 100 =
  // 1,048,466 bytes.
  const std::string body(BdhFrameCutter::kMaxPending - 10 - head.size(), 'b');
  BdhFrameCutter cutter;
  std::vector<BdhFrameCutter::Frame> frames;
  const std::string whole = BdhFrameCutter::frame(head, body);
  ASSERT_EQ(whole.size(), BdhFrameCutter::kMaxPending);
  // Splitting the frame makes the cutter hold a large unfinished part first, then reach the bound
  // exactly with the second append.
  ASSERT_TRUE(cutter.append(std::string_view(whole).substr(0, 500000), &frames));
  EXPECT_EQ(cutter.pending(), 500000u);
  ASSERT_TRUE(cutter.append(std::string_view(whole).substr(500000), &frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].body.size(), body.size());
}

}  // namespace
