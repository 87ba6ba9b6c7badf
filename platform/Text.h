// Text: the phone's text rules on UTF-8 std::string.
//
// Texts are UTF-8 everywhere in the system, but the rules the application
// follows for them are stated the way the phone's text class counts: in
// UTF-16 units (lengths, ranges, indexes), by composed character sequences
// (what the user sees as one character), and with the phone's readers of
// numbers and its "%@" forms of numbers. Everything here is a pure function
// of its arguments and safe on any thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::text {

// "Not found" of a location, as the phone's ranges say it.
inline constexpr size_t kNotFound = static_cast<size_t>(-1);

// A run of UTF-16 units: location and length.
struct Range {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  bool operator==(const Range&) const = default;
};

// ---- UTF-8 and UTF-16 ----

bool isValidUtf8(std::string_view bytes);
// The bytes as UTF-8 text; each invalid sequence (its longest start that
// could still have been valid, as Unicode recommends) becomes U+FFFD.
std::string decodeUtf8Lenient(std::string_view bytes);
// UTF-16 units of the text, decoding leniently as above.
std::u16string toUtf16(std::string_view utf8);
// UTF-8 of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
void appendUtf8(std::string& out, char32_t codePoint);

// ---- Length and indexing in UTF-16 units ----

size_t utf16Length(std::string_view text);
// The unit at `index`, or 0 when `index` is past the end.
char16_t characterAtIndex(std::string_view text, size_t index);
// The units in `range`, clamped to the text. A range that splits a
// surrogate pair leaves half a pair, which comes out as U+FFFD.
std::string substringWithRange(std::string_view text, Range range);
std::string substringToIndex(std::string_view text, size_t index);
std::string substringFromIndex(std::string_view text, size_t index);

// ---- Composed character sequences ----
// A composed character sequence is what is shown as one character: a base
// with its combining marks, a surrogate pair, an emoji with its variation
// selector, skin-tone modifier and ZWJ-joined parts, a pair of regional
// indicators (a flag), a Hangul syllable of jamo, CR LF.

// The sequence that holds the unit at `index` (a location past the end
// gives {utf16Length, 0}).
Range rangeOfComposedCharacterSequenceAtIndex(std::string_view text, size_t index);
// The smallest run of whole sequences that covers `range` (clamped).
Range rangeOfComposedCharacterSequencesForRange(std::string_view text, Range range);
// The same on UTF-16 units, for callers that hold them already.
Range rangeOfComposedCharacterSequenceAtIndex(std::u16string_view units, size_t index);
Range rangeOfComposedCharacterSequencesForRange(std::u16string_view units, Range range);
// Offsets (in UTF-16 units) where sequences start, plus the end offset.
std::vector<size_t> composedCharacterBoundaries(std::u16string_view units);

// ---- Numbers read from text ----
// The phone's readers: blanks (white space and line breaks) at the start
// are skipped, then an optional sign, then the leading decimal number is
// read and the rest ignored; no digits at all reads as 0. Integers that
// overflow saturate at the type's limits. Only ASCII digits count; "0x1A"
// reads 0, and "inf" or "nan" are not numbers.

int32_t intValue(std::string_view text);
int64_t integerValue(std::string_view text);
int64_t longLongValue(std::string_view text);
double doubleValue(std::string_view text);
float floatValue(std::string_view text);
// True when, after blanks, an optional sign and any leading zeros, the text
// begins with "Y", "y", "T", "t" or a digit 1 to 9 ("true", "YES", "10",
// "+007" are true; "false", "0", "0.5", "" are false).
bool boolValue(std::string_view text);

// ---- "%@" forms of numbers ----
// An integer number prints in decimal, a double with at most 16 significant
// digits and no trailing zeros (1.5 -> "1.5", 2.0 -> "2", 1e20 -> "1e+20",
// 0.00001 -> "1e-05"), a single-precision float with at most 7, a boolean as
// "1" or "0".

std::string textFromInteger(int64_t value);
std::string textFromUnsigned(uint64_t value);
std::string textFromDouble(double value);
std::string textFromFloat(float value);
std::string textFromBool(bool value);

// ---- Percent escapes ----

// Escapes, byte by byte of the UTF-8 text, what may not stand anywhere in a
// URL (controls, space, '"', '#', '%', '<', '>', '[', '\', ']', '^', '`',
// '{', '|', '}' and every non-ASCII byte) as "%" and two upper-case
// hexadecimal digits. Letters, digits and the URL's delimiters and
// punctuation ("!$&'()*+,-./:;=?@_~") stay as they are. "#" is escaped: left
// in a query it would end the request there and make the rest a fragment.
std::string addPercentEscapes(std::string_view text);
// Replaces every "%XX" by its byte. None when a "%" is not followed by two
// hexadecimal digits or the bytes are not UTF-8 text. "+" stays "+".
std::optional<std::string> removePercentEscapes(std::string_view text);

// ---- White space ----

// Space separators (U+0020, U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F,
// U+3000) and the tab.
bool isWhitespace(char32_t c);
// The above plus the line breaks U+000A-U+000D, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char32_t c);
std::string trimWhitespace(std::string_view text);
std::string trimWhitespaceAndNewlines(std::string_view text);

// ---- Small text operations ----

std::string lowercaseAscii(std::string_view text);
std::string uppercaseAscii(std::string_view text);
inline bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix);
}
inline bool hasSuffix(std::string_view text, std::string_view suffix) {
  return text.ends_with(suffix);
}
inline bool containsString(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}
// Pieces between occurrences of `separator`, empty ones kept ("a,,b" ->
// "a", "", "b"; "" -> one empty piece). An empty separator gives the whole
// text as one piece.
std::vector<std::string> componentsSeparatedByString(std::string_view text,
                                                     std::string_view separator);
// Every occurrence of `target`, left to right without overlap, replaced by
// `replacement` (plain and case-sensitive). An empty target changes nothing.
std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement);
// printf-style formatting into a new text ("%@" has no meaning here: pass
// textForm()/c_str() with "%s").
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments of a variadic caller.
std::string vformat(const char* fmt, va_list args);

}  // namespace plat::text
