// Json: reading and writing JSON text, and reading decoded values the way
// the phone reads the objects its JSON decoder makes.
//
// Decoded JSON is Json::Value (JsonCpp). "The null object" is a member that
// is present and Json::nullValue; a missing key is a member that is not
// there: find() tells the two apart. An integer in the text stays an integer
// value (intValue/uintValue) and a number with a fraction or exponent, even
// 1.0, stays a real, both when read and when written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace plat::json {

enum class Style {
  kPretty,   // line breaks, two-space indentation, "key" : value
  kCompact,  // no white space at all
};

// The deepest nesting of arrays and objects any reader of ours takes: the
// documents the system reads (server answers, its own files) stay far
// below it, and a reader's recursion stays well within its stack.
inline constexpr size_t kDeepestNesting = 512;

// Whether the arrays and objects of the text nest at most `depth` deep,
// counted over its brackets outside strings in one pass (for any text:
// what it is otherwise is the parser's to say).
bool nestsAtMost(std::string_view text, size_t depth = kDeepestNesting);

// The text read as JSON whose top level is an object or an array. None
// when it is not JSON (also for trailing text, comments or bytes that are
// not UTF-8), when its top level is a bare number, text, boolean or null,
// or when it nests deeper than kDeepestNesting.
std::optional<Json::Value> parse(std::string_view text);

// The text of a file the system wrote itself (its settings, its keychain)
// read into `root` as its earlier builds wrote it: the reader of those
// builds, which takes any bytes in a text, without comments, and nesting
// checked before the parser sees it. None when it read; otherwise why not,
// in a few words ("not JSON", "nested deeper than 512 levels"). Never
// throws.
std::optional<std::string> readStoredText(std::string_view text, Json::Value* root);

// What a JSON file of the data folder may weigh by default.
inline constexpr size_t kLargestDataFile = 16u << 20;

// The JSON document kept in a file of the data folder: none when there is
// no such file. A file that does not read as one (larger than `largest`,
// not JSON, nested too deep) is damaged: it is set aside beside itself with
// a word (FileManager::setAsideDamaged) and reads as none.
std::optional<Json::Value> readDataFile(const std::string& path, size_t largest = kLargestDataFile);

// Any value written as JSON. Keys come in JsonCpp's order (sorted by their
// bytes), so equal values give equal texts. Doubles are written with the
// fewest digits that read back the same and keep a fraction or exponent
// ("1.0", "0.1", "1e+20"); texts are written as UTF-8 (not \u escapes) and
// "/" is not escaped. A double that is not finite is written as null.
std::string write(const Json::Value& value, Style style = Style::kPretty);
// The same for a document: none unless the top level is an object or an
// array and every number in it is finite (what the phone's writer accepts).
std::optional<std::string> writeDocument(const Json::Value& value, Style style = Style::kPretty);

// ---- Members ----

// The member `key` of `dict`, or nullptr when `dict` is not an object or has
// no such key. A present null member is returned (it is the null object).
const Json::Value* find(const Json::Value& dict, std::string_view key);
bool hasKey(const Json::Value& dict, std::string_view key);
// Present and null.
bool isNullObject(const Json::Value& dict, std::string_view key);

// ---- Values read as the phone reads decoded objects ----

// Numbers of the phone's decoder: integers, reals and booleans.
bool isNumber(const Json::Value& value);

// The value's "%@" text: a text unchanged; numbers in their text form
// (plat::text::textFromInteger/Double; booleans "1"/"0"); null "<null>";
// arrays and objects in the phone's description form ("(\n    1,\n    2\n)",
// "{\n    key = value;\n}", texts quoted when they hold more than letters,
// digits and "_$+./:-", non-ASCII written as \U and four hex digits, keys sorted).
std::string textForm(const Json::Value& value);

// Numbers convert directly (an integer that does not fit is cut to the low
// bits, a real is cut toward zero and saturates, NaN reads 0), booleans are
// 1 or 0, texts are read by plat::text's leading-number readers, anything
// else (null, arrays, objects) reads as 0 or false.
int32_t intValue(const Json::Value& value);
int64_t integerValue(const Json::Value& value);
int64_t longLongValue(const Json::Value& value);
double doubleValue(const Json::Value& value);
float floatValue(const Json::Value& value);
// A number is true when it is not 0; a text by plat::text::boolValue.
bool boolValue(const Json::Value& value);

}  // namespace plat::json
