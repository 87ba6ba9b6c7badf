// Tests of plat::text: UTF-16 counting, composed character sequences, the
// leading-number readers, "%@" forms, percent escapes and white space.
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plat::text::Range;

// ---- UTF-16 length ----

struct LengthCase {
  // Becomes the end of the test's name, where GoogleTest allows only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  size_t utf16;
};

class Utf16LengthTest : public testing::TestWithParam<LengthCase> {};

// The count and the conversion are checked against the same number, so that an offset from one can
// be used with the other.
TEST_P(Utf16LengthTest, CountsUnits) {
  EXPECT_EQ(plat::text::utf16Length(GetParam().text), GetParam().utf16);
  EXPECT_EQ(plat::text::toUtf16(GetParam().text).size(), GetParam().utf16);
}

// Characters above U+FFFF count two units. The family is three emoji and two joiners, 3 * 2 + 2 =
// 8; the skin tone is a character of its own, 2 + 2 = 4. A byte that is not UTF-8 counts as one
// unit. Its literal is split so that the "b" is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16LengthTest,
    testing::Values(LengthCase{"empty", "", 0}, LengthCase{"ascii", "abc", 3},
                    LengthCase{"cjk", "中文字", 3}, LengthCase{"emoji", "\U0001F600", 2},
                    LengthCase{"precomposed", "\u00E9", 1},
                    LengthCase{"combining", "e\u0301", 2},
                    LengthCase{"skinTone", "\U0001F44D\U0001F3FD", 4},
                    LengthCase{"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 8},
                    LengthCase{"flag", "\U0001F1E8\U0001F1F3", 4},
                    LengthCase{"heartVariation", "\u2764\uFE0F", 2},
                    LengthCase{"mixed", "a中\U0001F600", 4},
                    LengthCase{"invalidByte", "a\xFF" "b", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Composed character sequences ----

struct ClusterCase {
  const char* name;
  std::string text;
  std::vector<size_t> boundaries;  // UTF-16 offsets, with 0 and the end
};

class ComposedSequenceTest : public testing::TestWithParam<ClusterCase> {};

// The offsets are both starts and ends: n sequences give n + 1 of them, and an empty text gives
// just 0.
TEST_P(ComposedSequenceTest, Boundaries) {
  const std::u16string units = plat::text::toUtf16(GetParam().text);
  EXPECT_EQ(plat::text::composedCharacterBoundaries(units), GetParam().boundaries);
  // Every unit of a sequence reports the same sequence.
  const auto& b = GetParam().boundaries;
  // Written as k + 1 < size so that the single offset of an empty text gives no round.
  for (size_t k = 0; k + 1 < b.size(); ++k) {
    for (size_t i = b[k]; i < b[k + 1]; ++i) {
      EXPECT_EQ(plat::text::rangeOfComposedCharacterSequenceAtIndex(GetParam().text, i),
                (Range{b[k], b[k + 1] - b[k]}))
          << "unit " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ComposedSequenceTest,
    testing::Values(
        ClusterCase{"empty", "", {0}},
        ClusterCase{"ascii", "ab", {0, 1, 2}},
        ClusterCase{"combiningMark", "ae\u0301b", {0, 1, 3, 4}},
        ClusterCase{"twoMarks", "a\u0301\u0323x", {0, 3, 4}},
        ClusterCase{"markOnCjk", "中\u0301文", {0, 2, 3}},
        ClusterCase{"markFirst", "\u0301a", {0, 1, 2}},
        ClusterCase{"surrogatePair", "\U0001F600x", {0, 2, 3}},
        ClusterCase{"skinTone", "\U0001F44D\U0001F3FD!", {0, 4, 5}},
        ClusterCase{"zwjFamily", "\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 8}},
        ClusterCase{"zwjProfession", "\U0001F469\U0001F3FD\u200D\U0001F4BB", {0, 7}},
        ClusterCase{"zwjAfterLetter", "a\u200Db", {0, 2, 3}},
        ClusterCase{"twoFlags", "\U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8", {0, 4, 8}},
        ClusterCase{"oddIndicators", "\U0001F1E8\U0001F1F3\U0001F1FA", {0, 4, 6}},
        ClusterCase{"tagFlag",
                    "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
                    {0, 14}},
        ClusterCase{"variationSelector", "\u2764\uFE0Fa", {0, 2, 3}},
        ClusterCase{"keycap", "1\uFE0F\u20E3", {0, 3}},
        ClusterCase{"crlf", "a\r\nb", {0, 1, 3, 4}},
        ClusterCase{"hangulJamo", "\u1100\u1161\u11A8\uD55C", {0, 3, 4}},
        ClusterCase{"spacingMark", "\u0915\u093F", {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposedSequenceRangeTest, AtIndexPastEnd) {
  // The text has 1 + 2 = 3 units, so index 3 is just past the end. The answer is an empty range at
  // the end, not an error.
  EXPECT_EQ(plat::text::rangeOfComposedCharacterSequenceAtIndex("a\U0001F600", 3), (Range{3, 0}));
  EXPECT_EQ(plat::text::rangeOfComposedCharacterSequenceAtIndex("", 0), (Range{0, 0}));
}

struct CoverCase {
  const char* name;
  // Both ranges are a location and a length, in UTF-16 units.
  Range asked;
  Range cover;
};

class ComposedCoverTest : public testing::TestWithParam<CoverCase> {};

// "ab" + thumbs up with skin tone (4 units) + "cd": units 0 1 [2 3 4 5] 6 7.
TEST_P(ComposedCoverTest, CoversWholeSequences) {
  const std::string text = "ab\U0001F44D\U0001F3FDcd";
  EXPECT_EQ(plat::text::rangeOfComposedCharacterSequencesForRange(text, GetParam().asked),
            GetParam().cover);
}

// The cover grows outwards at either end. {0, 3} stops inside the emoji and becomes {0, 6}; {3, 1}
// lies wholly inside and becomes {2, 4}. {5, 100} starts inside, moves back to 2 and is cut at the
// text's 8 units, giving length 6. A start beyond the end gives an empty range at 8.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ComposedCoverTest,
    testing::Values(CoverCase{"plain", {0, 2}, {0, 2}}, CoverCase{"endsInside", {0, 3}, {0, 6}},
                    CoverCase{"startsInside", {3, 1}, {2, 4}},
                    CoverCase{"wholeEmoji", {2, 4}, {2, 4}},
                    CoverCase{"pastEndClamped", {5, 100}, {2, 6}},
                    CoverCase{"locationPastEnd", {9, 1}, {8, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A limit of 30 units over a text whose 30th unit is the first half of an
// emoji: the unit there is not a single-unit sequence, and the sequences
// covering the first 30 units keep the emoji whole (31 units).
TEST(ComposedCoverTest, LengthLimitNeverSplitsEmoji) {
  const std::string text = std::string(29, 'a') + "\U0001F600" + "b";
  // After 29 letters the emoji has indexes 29 and 30, so index 30 is its second half and the range
  // found starts one unit earlier.
  const Range at = plat::text::rangeOfComposedCharacterSequenceAtIndex(text, 30);
  EXPECT_EQ(at, (Range{29, 2}));
  const Range cover = plat::text::rangeOfComposedCharacterSequencesForRange(text, Range{0, 30});
  EXPECT_EQ(cover, (Range{0, 31}));
  EXPECT_EQ(plat::text::substringWithRange(text, cover), std::string(29, 'a') + "\U0001F600");
}

// ---- Indexing ----

TEST(Utf16IndexTest, SubstringsAndCharacters) {
  // The units are a at 0, the emoji at 1 and 2, b at 3 and the last character at 4, five in all.
  const std::string text = "a\U0001F600b中";
  EXPECT_EQ(plat::text::substringWithRange(text, {1, 2}), "\U0001F600");
  // Asks for five units where two are left: the range is cut at the end. One that starts beyond
  // the end, as on the next line, gives an empty text.
  EXPECT_EQ(plat::text::substringWithRange(text, {3, 5}), "b中");
  EXPECT_EQ(plat::text::substringWithRange(text, {10, 1}), "");
  // Half a surrogate pair cannot be UTF-8; it comes out as U+FFFD.
  EXPECT_EQ(plat::text::substringWithRange(text, {1, 1}), "\uFFFD");
  EXPECT_EQ(plat::text::substringToIndex("中文abc", 2), "中文");
  EXPECT_EQ(plat::text::substringFromIndex("中文abc", 2), "abc");
  EXPECT_EQ(plat::text::substringFromIndex("abc", 7), "");
  // Single units are handed out as they are, halves of a pair included, unlike substrings, which
  // have to be valid UTF-8. Past the end the answer is 0.
  EXPECT_EQ(plat::text::characterAtIndex(text, 1), char16_t(0xD83D));
  EXPECT_EQ(plat::text::characterAtIndex(text, 2), char16_t(0xDE00));
  EXPECT_EQ(plat::text::characterAtIndex(text, 4), char16_t(0x4E2D));
  EXPECT_EQ(plat::text::characterAtIndex(text, 5), char16_t(0));
}

// ---- Lenient UTF-8 ----

struct DecodeCase {
  const char* name;
  // The raw input, and below it the text it decodes to; the two are equal just for the valid row.
  std::string bytes;
  std::string text;
};

class LenientDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(LenientDecodeTest, ReplacesInvalidSequences) {
  EXPECT_EQ(plat::text::decodeUtf8Lenient(GetParam().bytes), GetParam().text);
  // The expected validity is derived: in these rows decoding leaves the bytes alone exactly when
  // they were valid. What decoding returns must itself be valid, whatever went in.
  EXPECT_EQ(plat::text::isValidUtf8(GetParam().bytes), GetParam().bytes == GetParam().text);
  EXPECT_TRUE(plat::text::isValidUtf8(plat::text::decodeUtf8Lenient(GetParam().bytes)));
}

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

// A sequence cut off after a correct start is replaced once, however many bytes it had: E4 B8
// gives one mark, and the letter after it survives. Where the bytes can never begin a valid
// sequence, each is replaced by itself: C0 AF gives two marks, the encoded surrogate ED A0 80
// three and F4 90 80 80 four.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LenientDecodeTest,
    testing::Values(
        DecodeCase{"valid", "a中\U0001F600", "a中\U0001F600"},
        DecodeCase{"strayByte", "a\xFF" "b", "a" + kFffd + "b"},
        DecodeCase{"loneContinuation", "\x80" "a", kFffd + "a"},
        DecodeCase{"truncatedAtEnd", "\xE4\xB8", kFffd},
        DecodeCase{"truncatedBeforeLetter", "\xE4\xB8" "a", kFffd + "a"},
        DecodeCase{"overlong", "\xC0\xAF", kFffd + kFffd},
        DecodeCase{"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        DecodeCase{"beyondUnicode", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        DecodeCase{"truncatedEmoji", "\xF0\x9F\x98" "x", kFffd + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ConversionTest, RoundTripsAndUnpairedSurrogates) {
  const std::string text = "x\U0001F468\u200D\U0001F469中";
  EXPECT_EQ(plat::text::toUtf8(plat::text::toUtf16(text)), text);
  // An unpaired half, low or high, becomes one replacement character, and its neighbours are kept.
  EXPECT_EQ(plat::text::toUtf8(std::u16string{u'a', char16_t(0xDC00), u'b'}), "a\uFFFDb");
  EXPECT_EQ(plat::text::toUtf8(std::u16string{char16_t(0xD83D)}), "\uFFFD");
}

// ---- Leading-number readers ----

struct NumberCase {
  const char* text;
  int32_t asInt;
  // Expected of both integerValue and longLongValue, which must agree.
  int64_t asLongLong;
  // Also expected of floatValue, once narrowed to float.
  double asDouble;
  // Not the same as "the number is not zero": 0.5 reads as false and "true" as true.
  bool asBool;
};

class NumberReaderTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaderTest, ReadsLeadingNumber) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(plat::text::intValue(c.text), c.asInt) << c.text;
  EXPECT_EQ(plat::text::integerValue(c.text), c.asLongLong) << c.text;
  EXPECT_EQ(plat::text::longLongValue(c.text), c.asLongLong) << c.text;
  EXPECT_DOUBLE_EQ(plat::text::doubleValue(c.text), c.asDouble) << c.text;
  EXPECT_FLOAT_EQ(plat::text::floatValue(c.text), static_cast<float>(c.asDouble)) << c.text;
  EXPECT_EQ(plat::text::boolValue(c.text), c.asBool) << c.text;
}

// Whole numbers out of range come back as the nearest limit of their width, so these are expected
// values and not only inputs.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// White space and one sign are skipped, then reading stops at the first character that does not
// fit: "  42abc" is 42, "--5" is 0. An exponent counts only for reals and only with digits, so
// "1e3" is 1 or 1000 and "1e+" is 1. The boolean skips space, sign and zeros and looks at one
// character, true for 1 to 9, y or t in either case: "-00y" is true, "0.5" stops at the point and
// is false. 99999999999 is clamped for 32 bits but fits 64.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberReaderTest,
    testing::Values(
        NumberCase{"", 0, 0, 0, false}, NumberCase{"10", 10, 10, 10, true},
        NumberCase{"12", 12, 12, 12, true}, NumberCase{"0", 0, 0, 0, false},
        NumberCase{"00", 0, 0, 0, false}, NumberCase{"-0", 0, 0, 0, false},
        NumberCase{"007", 7, 7, 7, true}, NumberCase{"+007", 7, 7, 7, true},
        NumberCase{"  42abc", 42, 42, 42, true}, NumberCase{"\t\n\r -17", -17, -17, -17, true},
        NumberCase{"+5", 5, 5, 5, true}, NumberCase{"abc", 0, 0, 0, false},
        NumberCase{"1.9", 1, 1, 1.9, true}, NumberCase{"-1.9", -1, -1, -1.9, true},
        NumberCase{".5", 0, 0, 0.5, false}, NumberCase{"0.5", 0, 0, 0.5, false},
        NumberCase{"5.", 5, 5, 5, true}, NumberCase{"true", 0, 0, 0, true},
        NumberCase{"false", 0, 0, 0, false}, NumberCase{"YES", 0, 0, 0, true},
        NumberCase{"yes", 0, 0, 0, true}, NumberCase{"NO", 0, 0, 0, false},
        NumberCase{"t", 0, 0, 0, true}, NumberCase{"Tomorrow", 0, 0, 0, true},
        NumberCase{"  -Y", 0, 0, 0, true}, NumberCase{"-00y", 0, 0, 0, true},
        NumberCase{"1e3", 1, 1, 1000, true}, NumberCase{"2.5E-1", 2, 2, 0.25, true},
        NumberCase{"1e", 1, 1, 1, true}, NumberCase{"1e+", 1, 1, 1, true},
        NumberCase{"-.5e1x", 0, 0, -5, false}, NumberCase{"0x1A", 0, 0, 0, false},
        NumberCase{"inf", 0, 0, 0, false}, NumberCase{"nan", 0, 0, 0, false},
        NumberCase{"- 5", 0, 0, 0, false}, NumberCase{"--5", 0, 0, 0, false},
        NumberCase{"1,5", 1, 1, 1, true},
        NumberCase{"\u00A0\u3000 12", 12, 12, 12, true},
        NumberCase{"99999999999", kIntMax, 99999999999LL, 99999999999.0, true},
        NumberCase{"-99999999999", kIntMin, -99999999999LL, -99999999999.0, true},
        NumberCase{"2147483647", kIntMax, 2147483647, 2147483647.0, true},
        NumberCase{"-2147483648", kIntMin, -2147483648LL, -2147483648.0, true},
        NumberCase{"99999999999999999999", kIntMax, kLongMax, 1e20, true},
        NumberCase{"-9223372036854775808", kIntMin, kLongMin, -9223372036854775808.0, true},
        NumberCase{"-9223372036854775809", kIntMin, kLongMin, -9223372036854775809.0, true}));

// Reals are not clamped as whole numbers are: too large gives infinity and too small gives 0.
// 3.5e38 fits a double but lies above the largest float, so only floatValue overflows on it.
TEST(NumberReaderTest, OutOfRangeRealsFollowStrtod) {
  EXPECT_TRUE(std::isinf(plat::text::doubleValue("1e400")));
  EXPECT_GT(plat::text::doubleValue("1e400"), 0);
  EXPECT_EQ(plat::text::doubleValue("1e-400"), 0);
  EXPECT_TRUE(std::isinf(plat::text::floatValue("3.5e38")));
  EXPECT_FLOAT_EQ(plat::text::floatValue("0.1"), 0.1f);
}

// ---- "%@" forms ----

struct DoubleFormCase {
  double value;
  const char* text;
};

class DoubleFormTest : public testing::TestWithParam<DoubleFormCase> {};

// Compared as text, because the exact digits are what matters here, not the value they would read
// back as.
TEST_P(DoubleFormTest, PrintsLikeANumberObject) {
  EXPECT_EQ(plat::text::textFromDouble(GetParam().value), GetParam().text);
}

// The expected texts are those of printf's "%.16g": up to 16 significant digits, no trailing
// zeros, and an exponent from 1e16 upwards or below 0.0001. So 1e15 is written out, 1e16 is
// "1e+16" and one third has sixteen threes.
INSTANTIATE_TEST_SUITE_P(
    Values, DoubleFormTest,
    testing::Values(DoubleFormCase{1.5, "1.5"}, DoubleFormCase{2.0, "2"},
                    DoubleFormCase{0.0, "0"}, DoubleFormCase{-2.5, "-2.5"},
                    DoubleFormCase{0.1, "0.1"}, DoubleFormCase{100.0, "100"},
                    DoubleFormCase{1.0 / 3, "0.3333333333333333"},
                    DoubleFormCase{2.0 / 3, "0.6666666666666666"},
                    DoubleFormCase{123456789.123, "123456789.123"},
                    DoubleFormCase{1e15, "1000000000000000"}, DoubleFormCase{1e16, "1e+16"},
                    DoubleFormCase{1e20, "1e+20"}, DoubleFormCase{1.5e300, "1.5e+300"},
                    DoubleFormCase{0.0001, "0.0001"}, DoubleFormCase{1e-5, "1e-05"},
                    DoubleFormCase{1493604000000.0, "1493604000000"},
                    DoubleFormCase{3.14159265358979, "3.14159265358979"}));

TEST(NumberFormTest, IntegersFloatsAndBooleans) {
  EXPECT_EQ(plat::text::textFromInteger(12), "12");
  EXPECT_EQ(plat::text::textFromInteger(-5), "-5");
  // The lowest 64-bit value has no positive counterpart, so it cannot be printed by negating it
  // first.
  EXPECT_EQ(plat::text::textFromInteger(kLongMin), "-9223372036854775808");
  // The largest unsigned 64-bit value, which no signed type of that width can hold.
  EXPECT_EQ(plat::text::textFromUnsigned(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(plat::text::textFromFloat(0.1f), "0.1");
  EXPECT_EQ(plat::text::textFromFloat(3.14159f), "3.14159");
  // Floats get seven significant digits: 1234567 still fits and is written out, while 16777216 has
  // eight, so it is rounded and takes an exponent.
  EXPECT_EQ(plat::text::textFromFloat(16777216.0f), "1.677722e+07");
  EXPECT_EQ(plat::text::textFromFloat(1234567.0f), "1234567");
  EXPECT_EQ(plat::text::textFromFloat(1e8f), "1e+08");
  EXPECT_EQ(plat::text::textFromBool(true), "1");
  EXPECT_EQ(plat::text::textFromBool(false), "0");
}

// ---- Percent escapes ----

struct EscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

class PercentEscapeTest : public testing::TestWithParam<EscapeCase> {};

// Each row is checked in both directions, so escaping must lose nothing that unescaping cannot
// bring back.
TEST_P(PercentEscapeTest, EscapesWhatMayNotStandInAUrl) {
  EXPECT_EQ(plat::text::addPercentEscapes(GetParam().text), GetParam().escaped);
  EXPECT_EQ(plat::text::removePercentEscapes(GetParam().escaped), GetParam().text);
}

// Delimiters such as & = + / ? and : are left alone, so a whole address or query keeps its
// structure; an & inside a value is therefore not escaped either. The hash sign is escaped. So is
// every percent sign, which means that escaping twice changes the text again: "%20" becomes
// "%2520". Characters beyond ASCII are escaped byte by byte, three escapes for a three-byte
// character.
INSTANTIATE_TEST_SUITE_P(
    Characters, PercentEscapeTest,
    testing::Values(
        EscapeCase{"space", " ", "%20"}, EscapeCase{"quote", "\"", "%22"},
        EscapeCase{"percent", "%", "%25"}, EscapeCase{"less", "<", "%3C"},
        EscapeCase{"greater", ">", "%3E"}, EscapeCase{"braceOpen", "{", "%7B"},
        EscapeCase{"braceClose", "}", "%7D"}, EscapeCase{"bar", "|", "%7C"},
        EscapeCase{"caret", "^", "%5E"}, EscapeCase{"backslash", "\\", "%5C"},
        EscapeCase{"backquote", "`", "%60"}, EscapeCase{"brackets", "[]", "%5B%5D"},
        EscapeCase{"newline", "\n", "%0A"}, EscapeCase{"delete", "\x7F", "%7F"},
        EscapeCase{"cjk", "中", "%E4%B8%AD"}, EscapeCase{"accent", "\u00E9", "%C3%A9"},
        EscapeCase{"emoji", "\U0001F600", "%F0%9F%98%80"},
        EscapeCase{"delimiters", "&=+/?:@;,$-._~", "&=+/?:@;,$-._~"},
        EscapeCase{"marks", "!'()*", "!'()*"}, EscapeCase{"hash", "a#b", "a%23b"},
        EscapeCase{"alphanumeric", "AZaz09", "AZaz09"},
        EscapeCase{"escapedAgain", "%20", "%2520"},
        EscapeCase{"signedQuery",
                   "appkey=abcdefg&nickname=a b&note=x+y=z&sign=0A1B",
                   "appkey=abcdefg&nickname=a%20b&note=x+y=z&sign=0A1B"},
        EscapeCase{"address", "http://h.example:80/api/v1?q={x}",
                   "http://h.example:80/api/v1?q=%7Bx%7D"}),
    [](const auto& info) { return std::string(info.param.name); });

// One bad escape gives no result for the whole text, not a partly decoded one. The decoded bytes
// must also be UTF-8: "%FF" and the cut-off "%E4%B8" are well-formed escapes and still give none.
// Hex digits may be lower case, and a plus sign is not turned into a space.
TEST(PercentDecodeTest, MalformedOrNotUtf8GivesNone) {
  EXPECT_EQ(plat::text::removePercentEscapes("%e4%b8%ad"), "中");
  EXPECT_EQ(plat::text::removePercentEscapes("a+b"), "a+b");
  EXPECT_EQ(plat::text::removePercentEscapes(""), "");
  EXPECT_EQ(plat::text::removePercentEscapes("%"), std::nullopt);
  EXPECT_EQ(plat::text::removePercentEscapes("a%2"), std::nullopt);
  EXPECT_EQ(plat::text::removePercentEscapes("%zz"), std::nullopt);
  EXPECT_EQ(plat::text::removePercentEscapes("%FF"), std::nullopt);
  EXPECT_EQ(plat::text::removePercentEscapes("%E4%B8"), std::nullopt);
}

// ---- White space ----

struct TrimCase {
  const char* name;
  std::string text;
  // What is left when only spaces and tabs go, and below it when line ends go as well.
  std::string whitespace;
  std::string whitespaceAndNewlines;
};

class TrimTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, Trims) {
  EXPECT_EQ(plat::text::trimWhitespace(GetParam().text), GetParam().whitespace);
  EXPECT_EQ(plat::text::trimWhitespaceAndNewlines(GetParam().text),
            GetParam().whitespaceAndNewlines);
}

// Only the ends are trimmed; inner blanks stay. Trimming stops at the first character outside its
// set, so "\n a \n" is unchanged by the first form, the spaces being shielded by the line breaks.
// The no-break and ideographic spaces count as white space, U+2028 and U+2029 as line ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrimTest,
    testing::Values(TrimCase{"empty", "", "", ""}, TrimCase{"blank", " \t ", "", ""},
                    TrimCase{"inner", "  a b \t", "a b", "a b"},
                    TrimCase{"newlinesStay", "\n a \n", "\n a \n", "a"},
                    TrimCase{"crlf", " x\r\n", "x\r\n", "x"},
                    TrimCase{"unicodeSpaces", "\u3000中文\u00A0", "中文", "中文"},
                    TrimCase{"lineSeparator", "\u2028a\u2029", "\u2028a\u2029", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Small operations ----

TEST(TextOperationsTest, ComponentsSeparatedByString) {
  using V = std::vector<std::string>;
  // n separators give n + 1 pieces, and empty ones are kept, also at the start and the end, so
  // positions in the list can be relied on.
  EXPECT_EQ(plat::text::componentsSeparatedByString("a,b,,c", ","), (V{"a", "b", "", "c"}));
  EXPECT_EQ(plat::text::componentsSeparatedByString(",a,", ","), (V{"", "a", ""}));
  // An empty text gives one empty piece, not an empty list, and an empty separator never splits.
  EXPECT_EQ(plat::text::componentsSeparatedByString("", ","), (V{""}));
  EXPECT_EQ(plat::text::componentsSeparatedByString("abc", ""), (V{"abc"}));
  EXPECT_EQ(plat::text::componentsSeparatedByString("a--b--", "--"), (V{"a", "b", ""}));
  EXPECT_EQ(plat::text::componentsSeparatedByString("2017/03/09/7-1.jpg", ".").size(), 2u);
}

TEST(TextOperationsTest, ReplaceCaseAndFormat) {
  // Matches are taken from the left and do not overlap: the first two letters are replaced and the
  // third has no partner left.
  EXPECT_EQ(plat::text::replaceOccurrences("aaa", "aa", "b"), "ba");
  EXPECT_EQ(plat::text::replaceOccurrences("a\nb\n", "\n", ""), "ab");
  // An empty search text matches nothing; the text comes back as it was.
  EXPECT_EQ(plat::text::replaceOccurrences("x", "", "y"), "x");
  EXPECT_EQ(plat::text::replaceOccurrences("Abc abc", "abc", "x"), "Abc x");
  // Only ASCII letters change case. The bytes of an accented letter are left alone, so the text
  // stays valid UTF-8.
  EXPECT_EQ(plat::text::lowercaseAscii("\u00C0BC-x"), "\u00C0bc-x");
  EXPECT_EQ(plat::text::uppercaseAscii("f2ad2e\u00E9"), "F2AD2E\u00E9");
  EXPECT_TRUE(plat::text::hasPrefix("https://x", "http"));
  EXPECT_FALSE(plat::text::hasPrefix("HTTP://a", "http"));
  EXPECT_TRUE(plat::text::hasSuffix("a.JPG", ".JPG"));
  // The width in %02ld is a minimum with zero padding: 3 becomes "03", and a longer number would
  // not be cut.
  EXPECT_EQ(plat::text::format("%ld/%02ld/%s-%d.jpg", 2017L, 3L, "7", 12345),
            "2017/03/7-12345.jpg");
  // Turns seconds into a text of milliseconds: the number is rounded to 1493604000 and the three
  // zeros are plain text after it.
  EXPECT_EQ(plat::text::format("%.0f000", 1493604000.4), "1493604000000");
  EXPECT_EQ(plat::text::format("%s", std::string(300, 'x').c_str()).size(), 300u);
  // Around the length formatted in one pass, and far past it.
  for (size_t length : {1023u, 1024u, 1025u, 5000u}) {
    // One letter fewer than `length`, as the z makes up the rest. With the closing null, 1023
    // characters take exactly 1024 bytes and 1024 take one more. The z stands last so that a
    // result short by one character is noticed.
    const std::string text(length - 1, 'y');
    EXPECT_EQ(plat::text::format("%s%c", text.c_str(), 'z'), text + "z") << length;
  }
  EXPECT_EQ(plat::text::format("%s", ""), "");
}

}  // namespace
