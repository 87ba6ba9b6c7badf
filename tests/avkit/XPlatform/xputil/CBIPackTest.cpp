// The typed-field packer: growth, byte order, one-way use, hand-over,
// length prefixes and the reads of a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace cbipack_test {

using Bytes = std::vector<uint8_t>;

// Takes the bytes out of the pack, so it can be called once, after the last Add. An empty result
// means GetPackBuf refused, which it also does when nothing was packed.
Bytes packed(CBIPack& pack) {
  CBIBuffer out;
  if (!pack.GetPackBuf(out)) return {};
  return Bytes(out.GetNativeBuf(), out.GetNativeBuf() + out.GetSize());
}

TEST(CBIPackGrowthTest, FirstBlocksStepsAndDoubling) {
  struct Case {
    std::vector<uint32_t> appends;
    std::vector<uint32_t> capacities;  // after each append
  };
  // Row four needs 700, which is 188 over the 512 in hand, so doubling to 1024 is enough. Row five
  // needs 1100, which is 588 over: doubling would stop at 1024, so the block goes to 1536, the
  // next multiple of 512 above 1100.
  const Case cases[] = {
      {{1}, {512}},                 // one byte: the first step
      {{600}, {1024}},              // 600 at once: two steps
      {{512}, {1024}},              // exactly a step: the multiple above it
      {{500, 200}, {512, 1024}},    // at 512 needing 700: doubles
      {{500, 600}, {512, 1536}},    // needing 1100: the shortfall passes 512
      {{1000, 24, 1}, {1024, 1024, 2048}},  // full, then one more: doubles
  };
  // Has to be at least as long as the largest single append in the table, which is 1000, because
  // each append reads from its start.
  const std::vector<uint8_t> fill(2048, 0xAB);
  for (const Case& c : cases) {
    CBIPack pack;
    EXPECT_EQ(pack.GetPackCapacity(), 0u);
    uint32_t total = 0;
    for (size_t i = 0; i < c.appends.size(); ++i) {
      ASSERT_TRUE(pack.AddBuf(fill.data(), c.appends[i]));
      total += c.appends[i];
      EXPECT_EQ(pack.GetPackCapacity(), c.capacities[i]) << "append " << i;
    }
    EXPECT_EQ(pack.GetPackLen(), total);
    CBIBuffer out;
    ASSERT_TRUE(pack.GetPackBuf(out));
    EXPECT_EQ(out.GetSize(), total);
    EXPECT_EQ(pack.GetPackCapacity(), 0u) << "the hand-over empties the pack";
    ASSERT_TRUE(pack.AddByte(1));
    EXPECT_EQ(pack.GetPackCapacity(), 512u) << "and the next append allocates afresh";
  }
}

TEST(CBIPackGrowthTest, WritesOfAGigabyteOrMoreFail) {
  CBIPack pack;
  uint8_t byte = 0;
  // Only one byte stands behind the pointer, so the length must be refused before anything is
  // read. The capacity of 0 shows that nothing was allocated either.
  EXPECT_FALSE(pack.AddBuf(&byte, 0x40000000u));
  EXPECT_EQ(pack.GetPackCapacity(), 0u);
}

TEST(CBIPackTest, WordsDWordsAndQWordsInNetworkOrderWithSwap) {
  CBIPack pack;
  ASSERT_TRUE(pack.AddWord(0x1234, true));
  ASSERT_TRUE(pack.AddDWord(0x89ABCDEFu, true));
  ASSERT_TRUE(pack.AddQWord(0x0102030405060708ull, true));
  ASSERT_TRUE(pack.AddByte(0xFE));
  // Without the swap the word goes out in the machine's own order, which gives 0x34, 0x12 at the
  // end of the expected bytes on a little-endian machine.
  ASSERT_TRUE(pack.AddWord(0x1234, false));
  const Bytes expected = {0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x05,
                          0x06, 0x07, 0x08, 0xFE, 0x34, 0x12};
  EXPECT_EQ(packed(pack), expected);

  CBIPack read;
  ASSERT_TRUE(read.SetUnpackBuf(expected.data(), static_cast<uint32_t>(expected.size()), false));
  uint16_t w = 0;
  uint32_t d = 0;
  uint64_t q = 0;
  uint8_t b = 0;
  // The last argument false leaves the position alone, so the next GetWord reads the same two
  // bytes again.
  ASSERT_TRUE(read.GetWord(&w, true, false));
  EXPECT_EQ(w, 0x1234) << "a peek";
  ASSERT_TRUE(read.GetWord(&w, true));
  EXPECT_EQ(w, 0x1234);
  ASSERT_TRUE(read.GetDWord(&d, true));
  EXPECT_EQ(d, 0x89ABCDEFu);
  ASSERT_TRUE(read.GetQWord(&q, true));
  EXPECT_EQ(q, 0x0102030405060708ull);
  ASSERT_TRUE(read.GetByte(&b));
  EXPECT_EQ(b, 0xFE);
  // The swap flag has to match the one used for writing: this word was added unswapped.
  ASSERT_TRUE(read.GetWord(&w, false));
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(read.GetLeftLen(), 0u);
}

TEST(CBIPackTest, APackGoesOneWayOnly) {
  CBIPack packing;
  // The first Add settles the direction: from here on the reads and SetUnpackBuf are refused.
  ASSERT_TRUE(packing.AddByte(1));
  uint8_t b = 0;
  uint16_t w = 0;
  char dst[1];
  CBIBuffer buf;
  EXPECT_FALSE(packing.GetByte(&b));
  EXPECT_FALSE(packing.GetWord(&w, true));
  EXPECT_FALSE(packing.GetBuf(dst, 1));
  EXPECT_FALSE(packing.GetLenBuf(buf, 1, true));
  EXPECT_FALSE(packing.SetUnpackBuf("x", 1, false));
  EXPECT_EQ(packing.GetLeftLen(), 0u);
  EXPECT_EQ(packing.GetPackLen(), 1u) << "refusals leave the packed bytes";

  CBIPack unpacking;
  ASSERT_TRUE(unpacking.SetUnpackBuf("ab", 2, false));
  // Given content so that the two refusals of this buffer below come from the pack's direction and
  // not from an empty argument.
  buf.SetData("zz", 2);
  EXPECT_FALSE(unpacking.AddByte(1));
  EXPECT_FALSE(unpacking.AddWord(1, true));
  EXPECT_FALSE(unpacking.AddDWord(1, true));
  EXPECT_FALSE(unpacking.AddQWord(1, true));
  EXPECT_FALSE(unpacking.AddBuf("x", 1));
  EXPECT_FALSE(unpacking.AddBuf(buf));
  EXPECT_FALSE(unpacking.AddBufWithLen(buf, true));
  EXPECT_FALSE(unpacking.AddByteLenStr("x"));
  EXPECT_FALSE(unpacking.AddWordLenStr("x", true));
  EXPECT_FALSE(unpacking.SetWord(1, 0, true));
  EXPECT_EQ(unpacking.GetPackLen(), 0u);
  EXPECT_EQ(unpacking.GetLeftLen(), 2u);
}

TEST(CBIPackTest, GetBufPtrOnlyOnAnAttachedInput) {
  const unsigned char input[] = {1, 2, 3, 4};
  const unsigned char* at = nullptr;
  CBIPack copied;
  ASSERT_TRUE(copied.SetUnpackBuf(input, 4, false));
  EXPECT_FALSE(copied.GetBufPtr(&at, 2)) << "enough bytes, but a copy";

  CBIPack attached;
  // With true the pack refers to the caller's array, which must therefore outlive the reads.
  ASSERT_TRUE(attached.SetUnpackBuf(input, 4, true));
  ASSERT_TRUE(attached.GetBufPtr(&at, 2));
  EXPECT_EQ(at, input) << "into the caller's bytes";
  // The first call moved on by 2, so this one yields input + 2. It does not advance itself, which
  // leaves 2 bytes and makes the request for 3 fail.
  ASSERT_TRUE(attached.GetBufPtr(&at, 2, false));
  EXPECT_EQ(at, input + 2);
  EXPECT_EQ(attached.GetLeftLen(), 2u);
  EXPECT_FALSE(attached.GetBufPtr(&at, 3));
}

TEST(CBIPackTest, GetPackBufNeedsPackedBytesAndTheNextAppendStartsAfresh) {
  CBIPack pack;
  CBIBuffer out;
  tag_bi_buf field;
  EXPECT_FALSE(pack.GetPackBuf(out));
  EXPECT_FALSE(pack.GetPackBuf(field));
  ASSERT_TRUE(pack.AddBuf(nullptr, 0)) << "nothing to write is a success";
  EXPECT_FALSE(pack.GetPackBuf(out)) << "still nothing packed";

  ASSERT_TRUE(pack.AddDWord(7, true));
  // The hand-over must replace these 8 bytes, not add to them: the size afterwards is 4, not 12.
  out.SetData("old data", 8);
  ASSERT_TRUE(pack.GetPackBuf(out));
  EXPECT_EQ(out.GetSize(), 4u);
  EXPECT_EQ(pack.GetPackLen(), 0u);
  EXPECT_FALSE(pack.GetPackBuf(out)) << "the pack was emptied";

  ASSERT_TRUE(pack.AddByte(9));
  ASSERT_TRUE(pack.GetPackBuf(field));
  ASSERT_EQ(field.GetSize(), 1u);
  EXPECT_EQ(field.GetBuf()[0], 9);
  // The buffer still owns the block of the first hand-over, so the pack must not go on writing
  // into it.
  EXPECT_NE(field.GetBuf(), out.GetNativeBuf()) << "a fresh block after the hand-over";
}

TEST(CBIPackTest, GetLenBufByWidth) {
  struct Case {
    Bytes input;
    // Selects the form of the length prefix and is not a byte count throughout: 1 means one byte,
    // 2 means two bytes, but 3 means four bytes.
    uint32_t width;
    bool ok;
    std::string content;
    uint32_t left;
  };
  const Case cases[] = {
      {{0x03, 'a', 'b', 'c', 'z'}, 1, true, "abc", 1},
      {{0x00, 0x02, 'h', 'i'}, 2, true, "hi", 0},
      {{0x00, 0x00, 0x00, 0x01, 'q'}, 3, true, "q", 0},
      {{0x00, 0x00, 'x'}, 2, true, "", 1},  // length 0: an empty buffer
      {{0x00, 0x05, 'a', 'b'}, 2, false, "keep", 4},  // runs past the input
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 3, false, "keep", 5},  // no allocation from it
      {{0x01}, 2, false, "keep", 1},  // the length itself is cut
      {{0x05, 'a'}, 7, true, "", 2},  // no such width: nothing read
  };
  for (const Case& c : cases) {
    CBIPack pack;
    ASSERT_TRUE(pack.SetUnpackBuf(c.input.data(), static_cast<uint32_t>(c.input.size()), true));
    CBIBuffer out;
    // Tells an untouched output from an emptied one: failed reads must leave "keep", while a
    // length of 0 must clear it.
    out.SetData("keep", 4);
    EXPECT_EQ(pack.GetLenBuf(out, c.width, true), c.ok) << c.width << " " << c.content;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetNativeBuf()), out.GetSize()),
              c.content);
    // A failed read also gives back the length prefix. In the fifth row the prefix 0x0005 can be
    // read but only 2 bytes follow, and all 4 bytes are still left.
    EXPECT_EQ(pack.GetLeftLen(), c.left);
  }
}

TEST(CBIPackTest, GetWordAndLenBufReadsBothOrNothing) {
  const Bytes good = {0xAB, 0xCD, 0x02, 'o', 'k'};
  CBIPack pack;
  ASSERT_TRUE(pack.SetUnpackBuf(good.data(), 5, false));
  uint16_t word = 0;
  CBIBuffer out;
  // Uses up all five bytes: two for the word, one for the length 2, and two for "ok".
  ASSERT_TRUE(pack.GetWordAndLenBuf(&word, out, 1, true));
  EXPECT_EQ(word, 0xABCD);
  EXPECT_EQ(out.GetSize(), 2u);

  // The word can be read, but the length 9 has a single byte behind it, so the call fails halfway
  // and has to undo the first part.
  const Bytes cut = {0xAB, 0xCD, 0x09, 'o'};
  CBIPack short_;
  ASSERT_TRUE(short_.SetUnpackBuf(cut.data(), 4, false));
  // A marker that differs from the 0xABCD in the input, so a word stored before the failure would
  // show.
  word = 0x1111;
  EXPECT_FALSE(short_.GetWordAndLenBuf(&word, out, 1, true));
  EXPECT_EQ(word, 0x1111);
  EXPECT_EQ(short_.GetLeftLen(), 4u) << "the word is given back too";
}

TEST(CBIPackTest, AReadPastTheInputFailsAndKeepsThePosition) {
  const Bytes input = {1, 2, 3};
  CBIPack pack;
  ASSERT_TRUE(pack.SetUnpackBuf(input.data(), 3, false));
  uint8_t b = 0;
  // Leaves 2 bytes, too few for each of the 4-, 8- and 3-byte reads below.
  ASSERT_TRUE(pack.GetByte(&b));
  uint32_t d = 0xDEADBEEF;
  uint64_t q = 0;
  uint8_t dst[4] = {9, 9, 9, 9};
  EXPECT_FALSE(pack.GetDWord(&d, true));
  EXPECT_EQ(d, 0xDEADBEEFu) << "the output is untouched";
  EXPECT_FALSE(pack.GetQWord(&q, true));
  EXPECT_FALSE(pack.GetBuf(dst, 3));
  EXPECT_EQ(dst[0], 9);
  // A negative length must not pass as a small or huge count, and a null target is refused
  // although one byte would be available.
  EXPECT_FALSE(pack.GetBuf(dst, -1));
  EXPECT_FALSE(pack.GetBuf(nullptr, 1));
  EXPECT_EQ(pack.GetLeftLen(), 2u);
  uint16_t w = 0;
  // Yields bytes 1 and 2, which proves that none of the failed reads moved the position.
  ASSERT_TRUE(pack.GetWord(&w, true));
  EXPECT_EQ(w, 0x0203);
  EXPECT_FALSE(pack.GetByte(&b));
}

TEST(CBIPackTest, SetUnpackBufCopiesOrReferencesAndStartsOver) {
  unsigned char input[] = {0x10, 0x20};
  CBIPack copied;
  ASSERT_TRUE(copied.SetUnpackBuf(input, 2, false));
  // Changed after the copy was made and before the read, so the value read tells a copy from a
  // reference.
  input[0] = 0x99;
  uint8_t b = 0;
  ASSERT_TRUE(copied.GetByte(&b));
  EXPECT_EQ(b, 0x10) << "a copy does not see later changes";

  CBIPack attached;
  ASSERT_TRUE(attached.SetUnpackBuf(input, 2, true));
  input[0] = 0x55;
  ASSERT_TRUE(attached.GetByte(&b));
  EXPECT_EQ(b, 0x55);
  // A new input starts at position 0; an empty one leaves nothing to read.
  ASSERT_TRUE(attached.SetUnpackBuf(input, 2, false));
  EXPECT_EQ(attached.GetLeftLen(), 2u);
  // Null data counts as an empty input even with a length of 5. The call succeeds and drops the
  // previous input.
  ASSERT_TRUE(attached.SetUnpackBuf(nullptr, 5, false));
  EXPECT_EQ(attached.GetLeftLen(), 0u);
  EXPECT_FALSE(attached.GetByte(&b));
}

TEST(CBIPackTest, LengthPrefixesThatCannotCarryTheLengthFail) {
  const std::string text255(255, 't');
  const std::string text256(256, 't');
  CBIPack pack;
  ASSERT_TRUE(pack.AddByteLenStr(text255.c_str()));
  EXPECT_FALSE(pack.AddByteLenStr(text256.c_str()));
  // One length byte and the 255 characters of the first text. 255 is the most a one-byte length
  // can carry, so the text of 256 is refused before its prefix is written.
  EXPECT_EQ(pack.GetPackLen(), 256u) << "the refused text wrote nothing";
  ASSERT_TRUE(pack.AddWordLenStr("hey", true));
  EXPECT_FALSE(pack.AddWordLenStr(std::string(65536, 'w').c_str(), true));
  EXPECT_FALSE(pack.AddByteLenStr(nullptr));
  const Bytes bytes = packed(pack);
  // The second text adds 5 bytes: a two-byte length and the three letters.
  ASSERT_EQ(bytes.size(), 256u + 5u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 't');
  EXPECT_EQ(bytes[255], 't');
  const Bytes tail(bytes.begin() + 256, bytes.end());
  EXPECT_EQ(tail, (Bytes{0x00, 0x03, 'h', 'e', 'y'}));

  CBIBuffer big;
  // Only the size matters here: 65536 is one more than a two-byte length can hold.
  ASSERT_NE(big.Resize(65536), nullptr);
  CBIBuffer max;
  ASSERT_NE(max.Resize(65535), nullptr);
  // Resize is used only to get the size, so the bytes are filled before they are packed and
  // compared.
  memset(max.GetNativeBuf(), 0x5A, 65535);
  CBIPack withLen;
  EXPECT_FALSE(withLen.AddBufWithLen(big, true));
  EXPECT_EQ(withLen.GetPackLen(), 0u);
  ASSERT_TRUE(withLen.AddBufWithLen(max, true));
  const Bytes maxBytes = packed(withLen);
  ASSERT_EQ(maxBytes.size(), 65537u);
  EXPECT_EQ(maxBytes[0], 0xFF);
  EXPECT_EQ(maxBytes[1], 0xFF);
  EXPECT_EQ(maxBytes[2], 0x5A);
}

TEST(CBIPackTest, SetWordBackPatchesWithinThePackedBytes) {
  CBIPack pack;
  EXPECT_FALSE(pack.SetWord(1, 0, true)) << "nothing packed";
  ASSERT_TRUE(pack.AddWord(0, true));
  ASSERT_TRUE(pack.AddByte(0xEE));
  EXPECT_TRUE(pack.SetWord(0x0102, 0, true));
  // Overwrites bytes 1 and 2, the second half of the first patch included. The bytes go from 01 02
  // EE to 01 04 03, the unswapped word being stored low byte first on a little-endian machine.
  EXPECT_TRUE(pack.SetWord(0x0304, 1, false));
  // A word at position 2 would end at 4, but only 3 bytes are packed.
  EXPECT_FALSE(pack.SetWord(0x0506, 2, true)) << "would pass the end";
  EXPECT_EQ(packed(pack), (Bytes{0x01, 0x04, 0x03}));
}

TEST(CBIPackTest, GetStrU16ConvertsUtf8OrGbkFromAnAttachedInput) {
  // "中a" in UTF-8, then the same in GBK.
  const Bytes input = {0xE4, 0xB8, 0xAD, 'a', 0xD6, 0xD0, 'a'};
  CBIPack pack;
  ASSERT_TRUE(pack.SetUnpackBuf(input.data(), static_cast<uint32_t>(input.size()), true));
  xp::strutf16 text;
  // The length counts input bytes, not characters: three for the ideograph and one for the letter.
  // The third argument picks UTF-8 when true and GBK when false.
  ASSERT_TRUE(pack.GetStrU16(text, 4, true));
  EXPECT_EQ(text, xp::strutf16(u"\u4E2Da"));
  ASSERT_TRUE(pack.GetStrU16(text, 3, false, false));
  EXPECT_EQ(text, xp::strutf16(u"\u4E2Da"));
  EXPECT_EQ(pack.GetLeftLen(), 3u) << "not advanced";
  // A length of 0 succeeds and clears the text left by the previous read. The GBK bytes that come
  // next are not looked at.
  ASSERT_TRUE(pack.GetStrU16(text, 0, true));
  EXPECT_TRUE(text.empty());

  // The first two bytes of a three-byte UTF-8 sequence. The failed conversion must leave both
  // unread.
  const Bytes broken = {0xE4, 0xB8};
  CBIPack bad;
  ASSERT_TRUE(bad.SetUnpackBuf(broken.data(), 2, true));
  EXPECT_FALSE(bad.GetStrU16(text, 2, true));
  EXPECT_EQ(bad.GetLeftLen(), 2u);
  CBIPack copy;
  // The same four bytes converted above, so the refusal comes only from the input being a copy.
  ASSERT_TRUE(copy.SetUnpackBuf(input.data(), 4, false));
  EXPECT_FALSE(copy.GetStrU16(text, 4, true)) << "a copied input";
}

TEST(CBIPackTest, PrintBrokenCodecFailWritesFiveLines) {
  xptest::LogCapture log;
  PrintBrokenCodecFail();
  const auto lines = log.all();
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, 1);
    EXPECT_EQ(lines[i].module, "unnamed");
    // The expected numbers run from 416 to 420, so code moved within the function's source file
    // can break this check.
    EXPECT_EQ(lines[i].line, 416 + static_cast<int>(i));
    EXPECT_EQ(lines[i].message(), "===== -> BrokenCodec Fail! <- =====");
  }
}

}  // namespace cbipack_test
