// The growable byte buffer: room-making, resizing, hand-over of blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"

namespace cbibuffer_test {

// The length comes from GetSize, so bytes beyond the size that still lie within the capacity stay
// out: after Resize(3) on "abcdefgh" the result is "abc".
std::string contentOf(const CBIBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.GetNativeBuf()), b.GetSize());
}

TEST(CBIBufferTest, TenBytesThenAnAppendOfFourTakeANewBlockKeepingTheFirstTen) {
  CBIBuffer b;
  EXPECT_EQ(b.GetNativeBuf(), nullptr);
  EXPECT_EQ(b.GetCapacity(), 0u);
  ASSERT_EQ(b.SetData("0123456789", 10), 1);
  EXPECT_EQ(b.GetSize(), 10u);
  EXPECT_EQ(b.GetCapacity(), 10u) << "granularity 1: exactly what was asked";

  // Four more bytes need 14 and the block has 10, so it is replaced. Append returns the start of
  // the whole block, not the place where the new bytes begin.
  unsigned char* data = b.Append("abcd", 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, b.GetNativeBuf());
  EXPECT_EQ(b.GetCapacity(), 14u);
  EXPECT_EQ(contentOf(b), "0123456789abcd");

  EXPECT_EQ(b.Append(nullptr, 3), nullptr);
  EXPECT_EQ(b.Append("x", 0), nullptr);
  EXPECT_EQ(contentOf(b), "0123456789abcd") << "refused appends change nothing";
}

TEST(CBIBufferTest, ResizeDownKeepsTheBlockAndItsLeadingBytesAndZeroFreesAll) {
  CBIBuffer b;
  ASSERT_EQ(b.SetData("abcdefgh", 8), 1);
  const unsigned char* block = b.GetNativeBuf();
  EXPECT_EQ(b.Resize(3), block);
  EXPECT_EQ(b.GetCapacity(), 8u);
  EXPECT_EQ(contentOf(b), "abc");
  // Growing again within the capacity stays in the block too.
  EXPECT_EQ(b.Resize(6), block);
  EXPECT_EQ(memcmp(b.GetNativeBuf(), "abc", 3), 0);
  // Past it: a new block that keeps what was there.
  unsigned char* grown = b.Resize(20);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(b.GetCapacity(), 20u);
  // "def" was never written again: the cut to 3 and the growth to 6 left those bytes in place, and
  // the move to the 20-byte block took all six along.
  EXPECT_EQ(memcmp(grown, "abcdef", 6), 0);

  EXPECT_EQ(b.Resize(0), nullptr);
  EXPECT_EQ(b.GetNativeBuf(), nullptr);
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 0u);
}

TEST(CBIBufferTest, DetachThenAttachMovesTheBlockWithoutCopying) {
  CBIBuffer from;
  ASSERT_EQ(from.SetData("payload", 7), 1);
  const unsigned char* block = from.GetNativeBuf();
  // From here until Attach the test holds the only pointer to the block.
  unsigned char* taken = from.Detach();
  EXPECT_EQ(taken, block);
  EXPECT_EQ(from.GetNativeBuf(), nullptr);
  EXPECT_EQ(from.GetSize(), 0u);

  CBIBuffer to;
  // Attach has to replace existing content here. The capacity then becomes the 7 given with the
  // block, not the 3 of "old".
  ASSERT_EQ(to.SetData("old", 3), 1);
  EXPECT_EQ(to.Attach(taken, 7), 1);
  EXPECT_EQ(to.GetNativeBuf(), block) << "the very block, not a copy";
  EXPECT_EQ(to.GetCapacity(), 7u);
  EXPECT_EQ(contentOf(to), "payload");
  EXPECT_EQ(to.Attach(to.GetNativeBuf(), 7), 0) << "its own block";
  EXPECT_EQ(contentOf(to), "payload");

  // A block given with no length is taken and freed: the buffer is empty.
  EXPECT_EQ(to.Attach(malloc(4), 0), 1);
  EXPECT_EQ(to.GetNativeBuf(), nullptr);
}

TEST(CBIBufferTest, SetDataRefusesItsOwnDataAndEmptiesOnNullOrZero) {
  CBIBuffer b;
  ASSERT_EQ(b.SetData("abcdef", 6), 1);
  EXPECT_EQ(b.SetData(b.GetNativeBuf(), 6), 0);
  EXPECT_EQ(contentOf(b), "abcdef");
  // A later part of its own block moves to the front.
  EXPECT_EQ(b.SetData(b.GetNativeBuf() + 2, 3), 1);
  // Bytes 2 to 4 move to 0 to 2, so source and target share byte 2 and the copy must cope with the
  // overlap.
  EXPECT_EQ(contentOf(b), "cde");
  // Null data empties the buffer and counts as success, whatever length comes with it.
  EXPECT_EQ(b.SetData(nullptr, 5), 1);
  EXPECT_EQ(b.GetNativeBuf(), nullptr);
  ASSERT_EQ(b.SetData("x", 1), 1);
  EXPECT_EQ(b.SetData("y", 0), 1);
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.Clear(), 1);
}

TEST(CBIBufferTest, AppendOfItsOwnBytesSurvivesTheMoveToANewBlock) {
  CBIBuffer b;
  ASSERT_EQ(b.SetData("abc", 3), 1);
  // The source lies in the block that the append outgrows, from 3 to 6 bytes, so its bytes must be
  // copied before that block is freed.
  ASSERT_NE(b.Append(b.GetNativeBuf(), 3), nullptr);
  EXPECT_EQ(contentOf(b), "abcabc");
}

TEST(CBIBufferTest, CopiesAndTypedFieldsCarryTheBytes) {
  CBIBuffer b;
  ASSERT_EQ(b.SetData("bytes", 5), 1);
  CBIBuffer copy(b);
  EXPECT_NE(copy.GetNativeBuf(), b.GetNativeBuf());
  EXPECT_EQ(contentOf(copy), "bytes");

  tag_bi_buf field = b.ToBiBuf();
  ASSERT_EQ(field.GetSize(), 5u);
  EXPECT_NE(field.GetBuf(), b.GetNativeBuf());
  EXPECT_EQ(memcmp(field.GetBuf(), "bytes", 5), 0);

  tag_bi_buf other;
  other.Assign("xyz", 3);
  CBIBuffer fromField;
  // Assigning to an existing object tests the assignment operators, not the constructors.
  fromField = other;
  EXPECT_EQ(contentOf(fromField), "xyz");
  fromField = b;
  EXPECT_EQ(contentOf(fromField), "bytes");
}

}  // namespace cbibuffer_test
