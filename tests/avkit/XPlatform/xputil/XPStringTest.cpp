// The xp strings and the character-set conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace xpstring_test {

std::string bytes(const xp::strutf8& s) { return std::string(s.c_str(), s.length()); }
std::u16string units(const xp::strutf16& s) { return std::u16string(s.c_str(), s.length()); }

TEST(XPStringCapacityTest, GrowsAndShrinksByPowersOfTwo) {
  xp::strutf8 s("abc");
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(s.capacity(), 8u);
  s = "a";
  EXPECT_EQ(s.capacity(), 4u);
  EXPECT_STREQ(s.c_str(), "a");

  struct Step {
    const char* text;
    uint32_t capacity;
  };
  // 7 + 1 still fits a capacity of 8; 15 grows to 32; a new length + 1
  // below half the capacity shrinks by the same rule.
  const Step steps[] = {{"123456", 8},     {"1234567", 8},    {"123456789012345", 32},
                        {"1234567", 16},   {"1234567890", 16}, {"123", 8},
                        {"1", 4}};
  xp::strutf8 t;
  for (const Step& step : steps) {
    t = step.text;
    EXPECT_EQ(t.capacity(), step.capacity) << step.text;
    EXPECT_STREQ(t.c_str(), step.text);
  }
  t = nullptr;
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.capacity(), 0u);
  EXPECT_EQ(t.buffer(), nullptr);
  EXPECT_STREQ(t.c_str(), "");
}

TEST(XPStringTest, TrimsBlanksFromEitherEnd) {
  EXPECT_EQ(bytes(xp::strutf8("\t x\r\n").trim()), "x");
  EXPECT_EQ(bytes(xp::strutf8("\t x\r\n").trim_right()), "\t x");
  EXPECT_EQ(bytes(xp::strutf8("\t x\r\n").trim_left()), "x\r\n");
  EXPECT_TRUE(xp::strutf8(" \t\r\n ").trim().empty());
  EXPECT_EQ(bytes(xp::strutf8("a b").trim()), "a b");
}

TEST(XPStringTest, FindsTextWithOrWithoutCase) {
  const xp::strutf8 s("xxab");
  EXPECT_EQ(s.find("AB", 0, true), 2u);
  EXPECT_EQ(s.find("AB", 0, false), xp::npos);
  EXPECT_EQ(s.find("ab"), 2u);
  EXPECT_EQ(s.find("x", 1), 1u);
  EXPECT_EQ(s.find("ab", 3), xp::npos);  // longer than what is left
  EXPECT_EQ(s.find("b", 5), xp::npos);   // start past the end
  EXPECT_EQ(s.find(nullptr), xp::npos);
  // A pattern whose prefix repeats: the search must fall back, not restart.
  EXPECT_EQ(xp::strutf8("aabaabaaab").find("aabaaab"), 3u);
  // Past 50 characters the table comes from the heap.
  const std::string needle(60, 'q');
  const std::string hay = std::string(100, 'q').replace(30, 1, "z") + "q";
  EXPECT_EQ(xp::strutf8(hay.c_str()).find(needle.c_str()), 31u);
}

TEST(XPStringTest, ChangesTheCaseOfAsciiLettersOnly) {
  EXPECT_EQ(bytes(xp::strutf8("Ab\xC3\xA9z").to_upper()), "AB\xC3\xA9Z");
  EXPECT_EQ(bytes(xp::strutf8("Ab\xC3\xA9Z").to_lower()), "ab\xC3\xA9z");
  // Trail bytes of a multi-byte character are stepped over unchanged.
  EXPECT_EQ(bytes(xp::strutf8("\xE4" "ab" "c").to_upper()), "\xE4" "ab" "C");
}

TEST(XPStringTest, AppendsFormatsAndJoins) {
  xp::strutf8 s("ab");
  s.append("cdef", 2).append("gh");
  EXPECT_EQ(bytes(s), "abcdgh");
  s.append(s);
  EXPECT_EQ(bytes(s), "abcdghabcdgh");
  EXPECT_EQ(bytes(xp::strutf8("x") + xp::strutf8("yz")), "xyz");
  // An explicit length keeps zero bytes.
  EXPECT_EQ(xp::strutf8("a\0b", 3).length(), 3u);

  s.format("%d-%s", 7, "x");
  EXPECT_EQ(bytes(s), "7-x");
  const std::string big(5000, 'b');
  s.format("<%s>", big.c_str());
  EXPECT_EQ(s.length(), 5002u);
  // Past 524288 bytes the result is dropped.
  const std::string huge(600000, 'h');
  s.format("%s", huge.c_str());
  EXPECT_TRUE(s.empty());
}

TEST(XPStringTest, AGrowthPastTheLargestLengthLeavesTheStringAsItWas) {
  xptest::LogCapture log;
  xp::strutf8 s("ab");
  s.append("x", 0x80000000u);
  EXPECT_EQ(bytes(s), "ab");
  const xp::strutf8 refused("x", 0x80000000u);
  EXPECT_TRUE(refused.empty());
  const auto lines = log.withMessage("growx: _l <= 0x7FFFFFFF/sizeof(T) (2147483650)");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].module, "xpstream");
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
}

TEST(XPStreamTest, HoldsBytes) {
  const char raw[] = {'a', 0, 'b'};
  EXPECT_EQ(xp::stream(raw, 3).length(), 3u);
  EXPECT_EQ(xp::stream("abc", 0).length(), 3u);  // up to the terminator
  xp::stream s("abc", 0);
  s.assign(raw, 0);
  EXPECT_TRUE(s.empty());
  s.assign(raw, 3);
  xp::stream copy(s);
  EXPECT_EQ(copy.length(), 3u);
  EXPECT_EQ(copy.bytes()[2], 'b');
  s.assign(nullptr, 3);
  EXPECT_TRUE(s.empty());
  s = "xy";
  EXPECT_EQ(s.length(), 2u);
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.empty());
}

// "中文" in the three character sets.
const char kGbk[] = "\xD6\xD0\xCE\xC4";
const char kUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
const char16_t kUtf16[] = {0x4E2D, 0x6587, 0};

TEST(XPConvTest, FourConversionsFillStrings) {
  xp::strutf16 wide;
  ASSERT_TRUE(xp_gbk2utf16(kGbk, 4, wide));
  EXPECT_EQ(units(wide), std::u16string(kUtf16));
  wide.clear();
  ASSERT_TRUE(xp_utf82utf16(kUtf8, 6, wide));
  EXPECT_EQ(units(wide), std::u16string(kUtf16));

  xp::strutf8 narrow;
  ASSERT_TRUE(xp_utf162utf8(kUtf16, 2, narrow));
  EXPECT_EQ(bytes(narrow), kUtf8);
  ASSERT_TRUE(xp_utf162gbk(kUtf16, 2, narrow));
  EXPECT_EQ(bytes(narrow), kGbk);

  // Characters outside the basic plane take a surrogate pair.
  const char smile[] = "\xF0\x9F\x98\x80";
  ASSERT_TRUE(xp_utf82utf16(smile, 4, wide));
  EXPECT_EQ(units(wide), (std::u16string{0xD83D, 0xDE00}));
  ASSERT_TRUE(xp_utf162utf8(wide.c_str(), wide.length(), narrow));
  EXPECT_EQ(bytes(narrow), smile);
}

TEST(XPConvTest, FourConversionsHandOutBuffers) {
  char16_t* wide = nullptr;
  ASSERT_EQ(xp_gbk2utf16_alloc(kGbk, 4, &wide), 2u);
  EXPECT_EQ(std::u16string(wide, 2), std::u16string(kUtf16));
  EXPECT_EQ(wide[2], 0);
  free(wide);
  ASSERT_EQ(xp_utf82utf16_alloc(kUtf8, 6, &wide), 2u);
  EXPECT_EQ(std::u16string(wide, 2), std::u16string(kUtf16));
  free(wide);

  char* narrow = nullptr;
  ASSERT_EQ(xp_utf162utf8_alloc(kUtf16, 2, &narrow), 6u);
  EXPECT_STREQ(narrow, kUtf8);
  free(narrow);
  ASSERT_EQ(xp_utf162gbk_alloc(kUtf16, 2, &narrow), 4u);
  EXPECT_EQ(std::string(narrow, 4), kGbk);
  free(narrow);
}

TEST(XPConvTest, BadInputHandsNothingOut) {
  const char16_t lone[] = {0xD800, 0x41};
  char16_t sentinel16[1];
  char sentinel8[1];
  struct {
    const char* text;
    uint32_t len;
  } narrowCases[] = {{"\xC3\x28", 2}, {"\xE4\xB8", 2}, {nullptr, 2}, {kUtf8, 0}};
  for (const auto& c : narrowCases) {
    xp::strutf16 kept(u"keep");
    EXPECT_FALSE(xp_utf82utf16(c.text, c.len, kept));
    EXPECT_EQ(units(kept), u"keep");
    char16_t* out = sentinel16;
    EXPECT_EQ(xp_utf82utf16_alloc(c.text, c.len, &out), 0u);
    EXPECT_EQ(out, sentinel16);
  }
  xp::strutf16 kept(u"keep");
  EXPECT_FALSE(xp_gbk2utf16("\xD6", 1, kept));  // a cut double-byte character
  EXPECT_EQ(units(kept), u"keep");
  EXPECT_EQ(xp_gbk2utf16_alloc(kGbk, 4, nullptr), 0u);

  xp::strutf8 narrow("keep");
  EXPECT_FALSE(xp_utf162utf8(lone, 2, narrow));
  EXPECT_FALSE(xp_utf162gbk(lone, 2, narrow));
  EXPECT_FALSE(xp_utf162gbk(nullptr, 2, narrow));
  EXPECT_FALSE(xp_utf162utf8(kUtf16, 0, narrow));
  EXPECT_EQ(bytes(narrow), "keep");
  char* out = sentinel8;
  EXPECT_EQ(xp_utf162utf8_alloc(lone, 2, &out), 0u);
  EXPECT_EQ(xp_utf162gbk_alloc(lone, 2, &out), 0u);
  EXPECT_EQ(out, sentinel8);
  EXPECT_EQ(xp_utf162utf8_alloc(kUtf16, 2, nullptr), 0u);
}

TEST(XPConvTest, StringsConvertBetweenThemselves) {
  const xp::strutf16 wide(kUtf8);
  EXPECT_EQ(units(wide), std::u16string(kUtf16));
  const xp::strutf8 back(wide);
  EXPECT_EQ(bytes(back), kUtf8);
  xp::strutf16 assigned;
  assigned = xp::strutf8(kUtf8);
  EXPECT_EQ(units(assigned), std::u16string(kUtf16));
  assigned = xp::strutf8();
  EXPECT_TRUE(assigned.empty());
  assigned = static_cast<const char*>(nullptr);
  EXPECT_TRUE(assigned.empty());
  EXPECT_EQ(xp::strutf16(u"abc").length(), 3u);
  EXPECT_EQ(xp::strutf16(u"abc", 2).length(), 2u);
}

TEST(XPConvTest, FileNameIsThePartAfterTheLastSeparator) {
  struct {
    const char16_t* path;
    const char16_t* name;
  } cases[] = {{u"C:\\dir/sub\\name.txt", u"name.txt"},
               {u"/a/b/c.log", u"c.log"},
               {u"plain", u"plain"},
               {u"dir/", u""}};
  for (const auto& c : cases) {
    xp::strutf16 name(u"old");
    xp_getfilename(xp::strutf16(c.path), name);
    EXPECT_EQ(units(name), std::u16string(c.name));
  }
}

}  // namespace xpstring_test
