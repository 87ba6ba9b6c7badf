// Text: UTF-16 counting, composed character sequences, the phone's number
// readers and "%@" forms, percent escapes and white space on UTF-8 texts.
#include "platform/Text.h"
#include "platform/TextLimit.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <system_error>

#include "platform/TextUnicodeData.h"

namespace plat::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One step of UTF-8 decoding at `i`: the code point and the bytes it took.
// An ill-formed sequence yields U+FFFD and consumes its maximal subpart (the
// longest start that could have begun a valid sequence, at least one byte),
// so that a broken byte never swallows the characters after it.
struct Decoded {
  char32_t cp;
  size_t length;
  bool valid;
};

// The caller must pass `i` below `s.size()`, since the first byte is read unchecked. For the bytes
// E2 82 41 the third one is no continuation byte, so the result is U+FFFD with length 2 and the
// next step reads 41 as "A".
Decoded decodeAt(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1, true};
  size_t need;
  // These bounds narrow only the second byte, because that is where overlong forms, surrogates and
  // values past the last code point show themselves.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    // A second byte below A0 here would encode a value under U+0800, which has a shorter form.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates in UTF-8
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    // A second byte below 90 here would encode a value under U+10000, which fits in three bytes.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return {kReplacement, 1, false};
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    // `k` counts the bytes accepted so far and leaves out the one that failed, so that byte is
    // decoded afresh as a possible start.
    if (i + k >= s.size()) return {kReplacement, k, false};
    const unsigned char b = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return {kReplacement, k, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1, true};
}

template <typename Fn>
void forEachCodePoint(std::string_view s, Fn&& fn) {
  // The loop ends because decodeAt reports a length of at least one, even for a broken byte.
  for (size_t i = 0; i < s.size();) {
    const Decoded d = decodeAt(s, i);
    fn(d.cp, i, d.length);
    i += d.length;
  }
}

// U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
// give DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code points of UTF-16 units with the offset of each.
struct Unit {
  char32_t cp;
  size_t offset;
};

std::vector<Unit> codePointsOf(std::u16string_view units) {
  std::vector<Unit> out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size();) {
    const char16_t u = units[i];
    // A surrogate without its partner falls to the other branch and stays a code point of its own,
    // so offsets still count every unit. appendUtf8 later turns it into U+FFFD.
    if (isHigh(u) && i + 1 < units.size() && isLow(units[i + 1])) {
      out.push_back({0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00), i});
      i += 2;
    } else {
      out.push_back({u, i});
      ++i;
    }
  }
  return out;
}

// ---- Number scanning ----

// Offset of the first character after leading white space and line breaks.
size_t skipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const Decoded d = decodeAt(s, i);
    // An ill-formed byte ends the blanks, and the number readers then find no digit there.
    if (!d.valid || !isWhitespaceOrNewline(d.cp)) break;
    i += d.length;
  }
  return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leading integer with saturation at [min, max].
int64_t scanInteger(std::string_view s, int64_t min, int64_t max) {
  size_t i = skipBlanks(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // Accumulate toward the sign's limit so that the minimum itself reads.
  int64_t value = 0;
  // The limit is tested before multiplying, because signed overflow is undefined for 64-bit
  // values. With the 32-bit maximum 2147483647, a value of 214748364 and a next digit 8, the bound
  // is 2147483639 / 10 = 214748363. The value exceeds it, so the maximum is returned. With digit 7
  // the bound is 214748364 and the number reads in full.
  for (; i < s.size() && isDigit(s[i]); ++i) {
    const int digit = s[i] - '0';
    if (negative) {
      if (value < (min + digit) / 10) return min;
      value = value * 10 - digit;
      if (value < min) return min;
    } else {
      if (value > (max - digit) / 10) return max;
      value = value * 10 + digit;
      if (value > max) return max;
    }
  }
  // Text without digits leaves the value at 0, also after a lone sign.
  return value;
}

// The leading decimal number: [sign] digits [. digits] [e [sign] digits],
// with at least one digit before the exponent. Empty when there is none.
std::string scanDecimal(std::string_view s) {
  // Only characters matched here reach strtod and strtof, which by themselves would also accept
  // hexadecimal, "inf" and "nan". From "  -12.5e3km" this returns "-12.5e3".
  size_t i = skipBlanks(s);
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while "."
  // and "-." are not.
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // A second index looks ahead, and `i` moves only when the exponent has a digit. "2e+"
    // therefore yields "2" and not a half-read exponent.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return std::string(s.substr(start, i - start));
}

// The "C" locale for strtod: the decimal point is "." whatever the process
// locale says.
locale_t cLocale() {
  // The locale is made once, on first use, and kept until the process ends. Static initialization
  // makes concurrent first calls wait for one another.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

std::string printGeneral(double value, int precision) {
  char buf[64];
  // At the callers' precisions of 16 and 7, the sign, digits, point and exponent or leading zeros
  // stay well below 64 characters, so the result's error code is not consulted.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}

bool needsEscape(unsigned char b) {
  // Every byte of a multi-byte UTF-8 character is 0x80 or more, so this test catches such
  // characters whole, along with controls, space and DEL.
  if (b <= 0x20 || b >= 0x7F) return true;
  switch (b) {
    case '"': case '#': case '%': case '<': case '>': case '[': case '\\': case ']':
    case '^': case '`': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

// Gives -1 for anything else, which keeps a bad character distinct from the digit 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Pred>
std::string trimWith(std::string_view s, Pred pred) {
  // Starting with `begin` at the end and `end` at 0 leaves them crossed when every character is
  // trimmed, which gives empty text. For " a b " they become 1 and 4, so the inner blank survives.
  // The source bytes are copied, so ill-formed ones inside the kept part stay unchanged.
  size_t begin = s.size();
  size_t end = 0;
  forEachCodePoint(s, [&](char32_t cp, size_t at, size_t len) {
    if (pred(cp)) return;
    begin = std::min(begin, at);
    end = at + len;
  });
  if (begin >= end) return {};
  return std::string(s.substr(begin, end - begin));
}

}  // namespace

// ---- UTF-8 and UTF-16 ----

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const Decoded d = decodeAt(bytes, i);
    // The flag is tested and not the code point, because a properly encoded U+FFFD is valid text.
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so they are replaced before the length
  // is chosen. toUtf8 relies on this for unpaired surrogates.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC splits into 2, 2 and 0x2C, which gives the bytes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string decodeUtf8Lenient(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // One broken byte can become the three bytes of U+FFFD, so the output may outgrow this reserve;
  // the string then grows as usual.
  out.reserve(bytes.size() + 8);
  forEachCodePoint(bytes, [&](char32_t cp, size_t, size_t) { appendUtf8(out, cp); });
  return out;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // The byte count is an upper bound: four bytes make two units, and any shorter or broken
  // sequence makes one.
  out.reserve(utf8.size());
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) { appendUtf16(out, cp); });
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (const Unit& u : codePointsOf(utf16)) appendUtf8(out, u.cp);
  return out;
}

// ---- Length and indexing ----

size_t utf16Length(std::string_view text) {
  size_t n = 0;
  // This must agree with appendUtf16 on which code points take a pair, or lengths would not match
  // the indexes used on the converted text.
  forEachCodePoint(text, [&](char32_t cp, size_t, size_t) { n += cp >= 0x10000 ? 2 : 1; });
  return n;
}

char16_t characterAtIndex(std::string_view text, size_t index) {
  const std::u16string units = toUtf16(text);
  return index < units.size() ? units[index] : char16_t(0);
}

std::string substringWithRange(std::string_view text, Range range) {
  const std::u16string units = toUtf16(text);
  if (range.location >= units.size()) return {};
  // The length is compared with what remains, because location plus length could wrap around for a
  // very large length.
  const size_t length = std::min(range.length, units.size() - range.location);
  return toUtf8(std::u16string_view(units).substr(range.location, length));
}

std::string substringToIndex(std::string_view text, size_t index) {
  return substringWithRange(text, Range{0, index});
}

std::string substringFromIndex(std::string_view text, size_t index) {
  // Location plus this length is exactly the largest size_t, so their sum does not wrap, and
  // substringWithRange clamps it to the end of the text.
  return substringWithRange(text, Range{index, kNotFound - index});
}

// ---- Composed character sequences ----

std::vector<size_t> composedCharacterBoundaries(std::u16string_view units) {
  using detail::ClusterClass;
  std::vector<size_t> bounds;
  const std::vector<Unit> cps = codePointsOf(units);
  if (cps.empty()) {
    // Empty text has one boundary, which is both start and end. Other text gives strictly
    // ascending offsets from 0 to the unit count, and the range functions search them on that
    // assumption.
    bounds.push_back(0);
    return bounds;
  }
  bounds.push_back(0);
  ClusterClass prev = detail::clusterClassOf(cps[0].cp);
  // An extended pictographic followed by nothing but extenders so far.
  bool pictographicRun = prev == ClusterClass::kPictographic;
  // The ZWJ just seen ended such a run (emoji ZWJ sequences stay joined).
  bool zwjAfterPictographic = false;
  // Regional indicators in a row ending at `prev` (flags pair them).
  size_t regionalRun = prev == ClusterClass::kRegionalIndicator ? 1 : 0;

  for (size_t k = 1; k < cps.size(); ++k) {
    const ClusterClass cur = detail::clusterClassOf(cps[k].cp);
    const auto isControl = [](ClusterClass c) {
      return c == ClusterClass::kControl || c == ClusterClass::kCR || c == ClusterClass::kLF;
    };
    bool join;
    // The order of these tests matters: CR LF must be matched before the control test below, which
    // would otherwise split it.
    if (prev == ClusterClass::kCR && cur == ClusterClass::kLF) {
      join = true;
    } else if (isControl(prev) || isControl(cur)) {
      // Controls are handled before the extender test, so a combining mark after a line feed
      // starts a sequence of its own.
      join = false;
    } else if (prev == ClusterClass::kHangulL &&
               (cur == ClusterClass::kHangulL || cur == ClusterClass::kHangulV ||
                cur == ClusterClass::kHangulLV || cur == ClusterClass::kHangulLVT)) {
      // Jamo join only in the order leading, vowel, trailing, and a precomposed syllable takes
      // just what may still follow it. These three branches keep such a run together as one
      // syllable.
      join = true;
    } else if ((prev == ClusterClass::kHangulLV || prev == ClusterClass::kHangulV) &&
               (cur == ClusterClass::kHangulV || cur == ClusterClass::kHangulT)) {
      join = true;
    } else if ((prev == ClusterClass::kHangulLVT || prev == ClusterClass::kHangulT) &&
               cur == ClusterClass::kHangulT) {
      join = true;
    } else if (cur == ClusterClass::kExtend || cur == ClusterClass::kZWJ ||
               cur == ClusterClass::kSpacingMark || prev == ClusterClass::kPrepend) {
      join = true;
    } else if (prev == ClusterClass::kZWJ && cur == ClusterClass::kPictographic &&
               zwjAfterPictographic) {
      join = true;
    } else if (prev == ClusterClass::kRegionalIndicator &&
               cur == ClusterClass::kRegionalIndicator) {
      // The run counts the indicators up to `prev`, and an odd count means the last flag still
      // lacks its second half. Four in a row see counts 1, 2 and 3, so they join, break and join
      // into two flags.
      join = regionalRun % 2 == 1;
    } else {
      join = false;
    }
    if (!join) bounds.push_back(cps[k].offset);

    // The state is updated only after the decision, since the tests above need it as it stood at
    // `prev`. An extender changes neither flag, so a variation selector or skin tone between an
    // emoji and its ZWJ does not break the chain.
    if (cur == ClusterClass::kZWJ) {
      zwjAfterPictographic = pictographicRun;
      pictographicRun = false;
    } else if (cur == ClusterClass::kPictographic) {
      pictographicRun = true;
      zwjAfterPictographic = false;
    } else if (cur != ClusterClass::kExtend) {
      pictographicRun = false;
      zwjAfterPictographic = false;
    }
    regionalRun = cur == ClusterClass::kRegionalIndicator ? regionalRun + 1 : 0;
    prev = cur;
  }
  // The last start lies before the end of the units, so this offset is never a duplicate.
  bounds.push_back(units.size());
  return bounds;
}

Range rangeOfComposedCharacterSequenceAtIndex(std::u16string_view units, size_t index) {
  // With the index inside the text, the first boundary 0 is at or before it and the final one is
  // beyond it, so both iterators used below are valid. For "e", U+0301, "x" the boundaries are 0,
  // 2 and 3, and index 1 gives location 0, length 2.
  if (index >= units.size()) return Range{units.size(), 0};
  const std::vector<size_t> bounds = composedCharacterBoundaries(units);
  // The last start at or before `index`; the next boundary ends it.
  const auto next = std::upper_bound(bounds.begin(), bounds.end(), index);
  const size_t start = *(next - 1);
  return Range{start, *next - start};
}

Range rangeOfComposedCharacterSequencesForRange(std::u16string_view units, Range range) {
  if (range.location >= units.size()) return Range{units.size(), 0};
  const size_t begin = range.location;
  // Clamping the length first keeps the sum from overflowing.
  const size_t end = begin + std::min(range.length, units.size() - begin);
  const std::vector<size_t> bounds = composedCharacterBoundaries(units);
  const auto first = std::upper_bound(bounds.begin(), bounds.end(), begin) - 1;
  // An empty range stays empty, but its location moves back to the start of the sequence that
  // holds it.
  size_t last = *first;
  // An `end` that is already a boundary must not draw in the next sequence. With boundaries 0, 2
  // and 3, the range at 1 of length 1 ends at 2 and gives location 0, length 2.
  if (end > begin) {
    // The first boundary at or after `end` closes the cover.
    last = *std::lower_bound(bounds.begin(), bounds.end(), end);
  }
  return Range{*first, last - *first};
}

Range rangeOfComposedCharacterSequenceAtIndex(std::string_view text, size_t index) {
  // The converted text is a temporary that lives until the call returns, and the result holds only
  // numbers, so no view outlives it.
  return rangeOfComposedCharacterSequenceAtIndex(std::u16string_view(toUtf16(text)), index);
}

Range rangeOfComposedCharacterSequencesForRange(std::string_view text, Range range) {
  return rangeOfComposedCharacterSequencesForRange(std::u16string_view(toUtf16(text)), range);
}

std::string cutToComposedLength(std::string_view text, size_t maxUnits) {
  const std::u16string units = toUtf16(text);
  // Text within the limit is returned byte for byte, without passing through UTF-16.
  if (units.size() <= maxUnits) return std::string(text);
  const std::u16string_view view(units);
  // A sequence of one unit at the limit starts exactly there, so the cut splits nothing.
  if (rangeOfComposedCharacterSequenceAtIndex(view, maxUnits).length == 1) return toUtf8(view.substr(0, maxUnits));
  // A sequence that straddles the limit is kept whole, so the result can exceed `maxUnits`. For
  // "a", "e", U+0301, "b" and a limit of 2, the cover is three units long.
  const Range whole = rangeOfComposedCharacterSequencesForRange(view, Range{0, maxUnits});
  return toUtf8(view.substr(whole.location, whole.length));
}

// ---- Numbers read from text ----

int32_t intValue(std::string_view text) {
  // The scan already saturates at the 32-bit limits, so the cast loses nothing.
  return static_cast<int32_t>(scanInteger(text, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
}

int64_t integerValue(std::string_view text) { return longLongValue(text); }

int64_t longLongValue(std::string_view text) {
  return scanInteger(text, std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max());
}

double doubleValue(std::string_view text) {
  const std::string number = scanDecimal(text);
  if (number.empty()) return 0;
  // Out of range reads as +-HUGE_VAL or 0, as strtod gives.
  return strtod_l(number.c_str(), nullptr, cLocale());
}

float floatValue(std::string_view text) {
  const std::string number = scanDecimal(text);
  if (number.empty()) return 0;
  // Reading straight to single precision rounds once; going through a double could round twice.
  return strtof_l(number.c_str(), nullptr, cLocale());
}

bool boolValue(std::string_view text) {
  size_t i = skipBlanks(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Text of blanks, a sign and zeros alone ends here as false. Zeros are skipped before letters
  // too, so "0y" is true, while "0.5" stops at the point and is false.
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// ---- "%@" forms ----

std::string textFromInteger(int64_t value) { return std::to_string(value); }
std::string textFromUnsigned(uint64_t value) { return std::to_string(value); }

// The phone prints a double number object as "%0.16g" and a float one as
// "%0.7g"; to_chars gives the same digits without depending on the process
// locale's decimal point.
std::string textFromDouble(double value) { return printGeneral(value, 16); }
// Widening a float is exact, so rounding to seven digits hides its binary remainder: 0.1f prints
// as "0.1".
std::string textFromFloat(float value) { return printGeneral(static_cast<double>(value), 7); }
std::string textFromBool(bool value) { return value ? "1" : "0"; }

// ---- Percent escapes ----

std::string addPercentEscapes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be negative for non-ASCII bytes, which would upset the range tests and the
    // table index. The bytes C3 A9 come out as "%C3%A9".
    const auto b = static_cast<unsigned char>(ch);
    if (needsEscape(b)) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::optional<std::string> removePercentEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%" or "%4" fails before anything is
    // read past the end.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    // Together with the loop's own step this passes the whole escape, so a decoded "%" is not read
    // again: "%2541" gives "%41".
    i += 2;
  }
  // Validity is checked on the finished text, because one character's bytes may be spread over
  // several escapes.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// ---- White space ----

bool isWhitespace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char32_t c) {
  return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimWhitespace(std::string_view text) {
  return trimWith(text, [](char32_t c) { return isWhitespace(c); });
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimWith(text, [](char32_t c) { return isWhitespaceOrNewline(c); });
}

// ---- Small text operations ----

std::string lowercaseAscii(std::string_view text) {
  std::string out(text);
  // Bytes of non-ASCII characters fall outside the tested range, so UTF-8 text stays intact.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string uppercaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::string> componentsSeparatedByString(std::string_view text,
                                                     std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would be found at the same place each time, and the loop below would never
  // advance.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // `start` may equal the text size after a trailing separator. That is a valid position for
      // substr and adds a last empty piece, so "a," gives "a" and "".
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement) {
  // An empty target would match without advancing, so it must return before the loop.
  if (target.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (true) {
    const size_t at = text.find(target, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(replacement);
    // The search resumes in the source after the match, so inserted text is never searched:
    // replacing "a" by "aa" ends. Replacing "aa" by "x" in "aaa" gives "xa".
    start = at + target.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string vformat(const char* fmt, va_list args) {
  // Most texts (log lines above all) fit the stack buffer and are formatted
  // once; a longer one is formatted again at its size.
  char stack[1024];
  va_list copy;
  // Formatting uses up an argument list, so the first pass works on a copy and leaves `args` fresh
  // for a second.
  va_copy(copy, args);
  const int n = std::vsnprintf(stack, sizeof stack, fmt, copy);
  va_end(copy);
  // A negative count is a formatting error and gives the same empty text as an empty result.
  if (n <= 0) return std::string();
  // The count leaves out the terminator, so 1023 characters fit the buffer and 1024 need the
  // second pass.
  if (static_cast<size_t>(n) < sizeof stack) return std::string(stack, static_cast<size_t>(n));
  // vsnprintf needs room for its terminating zero; the resize below drops it from the text again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vformat(fmt, args);
  va_end(args);
  return out;
}

}  // namespace plat::text
