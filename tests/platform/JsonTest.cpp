// Tests of plat::json: strict reading, the writers, null against missing,
// integers against reals, and the phone's readings of decoded values.
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A text that does not parse records a failure here and then counts as null, so the calling test
// goes on. EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
// a function that returns one.
Json::Value parsed(const std::string& text) {
  std::optional<Json::Value> v = plat::json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(Json::Value());
}

// ---- Reading ----

struct JsonParseCase {
  // Becomes the suffix of the generated test's name, so it must be unique in its table and made of
  // letters, digits or underscores.
  const char* name;
  std::string text;
  bool accepted;
};

// {"a":{"a":...{}...}} with `depth` objects.
std::string NestedObjects(size_t depth) {
  // `depth` must be at least 1, because `depth - 1` is unsigned and would wrap for 0. For 3 the
  // loop adds two `{"a":` openers, `{}` is the third object, and two braces close the openers:
  // `{"a":{"a":{}}}`.
  std::string text;
  for (size_t i = 1; i < depth; ++i) text += R"({"a":)";
  return text + "{}" + std::string(depth - 1, '}');
}

class JsonParseTest : public testing::TestWithParam<JsonParseCase> {};

TEST_P(JsonParseTest, AcceptsOnlyObjectsAndArrays) {
  const std::optional<Json::Value> v = plat::json::parse(GetParam().text);
  EXPECT_EQ(v.has_value(), GetParam().accepted) << GetParam().text;
  // A refused text leaves nothing to look at, so the root's kind is checked just for the accepted
  // ones.
  if (v) {
    EXPECT_TRUE(v->isObject() || v->isArray());
  }
}

// A bare word, number or literal is refused even where it is valid JSON, because a document's root
// must be an object or array. The nesting cases pin the limit from both sides: 500 levels must
// parse and 1,001 must not, whether the brackets are closed or not.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonParseTest,
    testing::Values(
        JsonParseCase{"object", R"({"a":1})", true}, JsonParseCase{"array", "[1,2]", true},
        JsonParseCase{"emptyObject", "{}", true}, JsonParseCase{"surroundingSpace", " \n{} \n", true},
        JsonParseCase{"bareWord", "abc", false}, JsonParseCase{"bareText", R"("abc")", false},
        JsonParseCase{"bareNumber", "12", false}, JsonParseCase{"bareNull", "null", false},
        JsonParseCase{"bareTrue", "true", false}, JsonParseCase{"empty", "", false},
        JsonParseCase{"unclosed", "{", false}, JsonParseCase{"trailingText", "{} x", false},
        JsonParseCase{"twoDocuments", "{}{}", false}, JsonParseCase{"comment", "// c\n{}", false},
        JsonParseCase{"singleQuotes", "{'a':1}", false}, JsonParseCase{"trailingComma", "[1,]", false},
        JsonParseCase{"nan", R"({"a":NaN})", false}, JsonParseCase{"notUtf8", "[\"\xFF\"]", false},
        JsonParseCase{"utf8", "[\"中文\U0001F600\"]", true},
        JsonParseCase{"escapedPair", R"(["\ud83d\ude00"])", true},
        // Nesting past the reader's limit is refused, never thrown: an
        // answer of 1,001 "[" used to end the process.
        JsonParseCase{"nestedArraysUnclosed", std::string(1001, '['), false},
        JsonParseCase{"nestedArraysClosed", std::string(1001, '[') + std::string(1001, ']'), false},
        JsonParseCase{"nestedObjects", NestedObjects(1001), false},
        JsonParseCase{"nestedWithinLimit", std::string(500, '[') + std::string(500, ']'), true},
        JsonParseCase{"nestedObjectsWithinLimit", NestedObjects(500), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A repeated key is not an error: the text is accepted and the second value replaces the first.
TEST(JsonReadTest, RepeatedKeyKeepsTheLater) {
  EXPECT_EQ(parsed(R"({"a":1,"a":2})")["a"].asInt(), 2);
}

// The halves join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, a single character of four UTF-8
// bytes. The plain escape behind it shows that reading resumes at the right place after a pair.
TEST(JsonReadTest, EscapedSurrogatePairIsOneCharacter) {
  EXPECT_EQ(parsed(R"(["\ud83d\ude00","\u4e2d"])")[0].asString(), "\U0001F600");
  EXPECT_EQ(parsed(R"(["\ud83d\ude00","\u4e2d"])")[1].asString(), "中");
}

// The spelling decides the kind, not the value: 1.0 and 1e2 are whole numbers but stay real for
// their fraction or exponent. 12345678901234567890 is above the signed 64-bit maximum of
// 9223372036854775807 yet fits unsigned, so it becomes uintValue without losing digits.
TEST(JsonReadTest, IntegersStayApartFromReals) {
  const Json::Value v =
      parsed(R"({"i":10,"d":1.0,"e":1e2,"neg":-5,"big":12345678901234567890})");
  EXPECT_EQ(v["i"].type(), Json::intValue);
  EXPECT_EQ(v["neg"].type(), Json::intValue);
  EXPECT_EQ(v["d"].type(), Json::realValue);
  EXPECT_EQ(v["e"].type(), Json::realValue);
  EXPECT_EQ(v["big"].type(), Json::uintValue);
  EXPECT_EQ(v["big"].asUInt64(), 12345678901234567890ULL);
  // Written back and read again, each keeps its kind.
  const Json::Value again = parsed(plat::json::write(v, plat::json::Style::kCompact));
  // A writer that shortened 1.0 to "1" would fail here, since "1" reads back as intValue.
  for (const char* key : {"i", "d", "e", "neg", "big"}) {
    EXPECT_EQ(again[key].type(), v[key].type()) << key;
    EXPECT_EQ(again[key], v[key]) << key;
  }
}

// A key that holds null and a key that is absent must stay distinguishable: `find` gives a pointer
// to a null value for the first and nullptr for the second. `isNullObject` is true for the first
// alone, so neither a missing key nor 0 passes for null.
TEST(JsonReadTest, NullObjectIsNotAMissingKey) {
  const Json::Value v = parsed(R"({"n":null,"z":0})");
  ASSERT_NE(plat::json::find(v, "n"), nullptr);
  EXPECT_TRUE(plat::json::find(v, "n")->isNull());
  EXPECT_EQ(plat::json::find(v, "m"), nullptr);
  EXPECT_TRUE(plat::json::hasKey(v, "n"));
  EXPECT_FALSE(plat::json::hasKey(v, "m"));
  EXPECT_TRUE(plat::json::isNullObject(v, "n"));
  EXPECT_FALSE(plat::json::isNullObject(v, "m"));
  EXPECT_FALSE(plat::json::isNullObject(v, "z"));
  // Not a dictionary: nothing is found, nothing is added.
  const Json::Value array = parsed("[1]");
  // jsoncpp's own lookup by name demands an object or null, so `find` has to settle the value's
  // type before it looks up a key.
  EXPECT_EQ(plat::json::find(array, "n"), nullptr);
  EXPECT_EQ(plat::json::find(Json::Value("text"), "n"), nullptr);
  EXPECT_EQ(array.size(), 1u);
  // Keys are whole byte strings.
  Json::Value withNul(Json::objectValue);
  // The length 3 is needed: built from the bare literal, the key would end at the NUL and become
  // "a", the very key that must not be found below.
  withNul[std::string("a\0b", 3)] = 1;
  EXPECT_TRUE(plat::json::hasKey(withNul, std::string_view("a\0b", 3)));
  EXPECT_FALSE(plat::json::hasKey(withNul, "a"));
}

// ---- Writing ----

TEST(JsonWriteTest, CompactHasNoSpacesAndSortedKeys) {
  // Members are set from "f" back to "a", so the order in the output comes from jsoncpp's sorted
  // storage and not from insertion.
  Json::Value v(Json::objectValue);
  v["f"] = Json::Value(Json::arrayValue);
  v["e"] = Json::Value(Json::objectValue);
  v["d"] = true;
  v["c"] = "x\"y\\z/";
  v["a"].append(1);
  v["a"].append(2);
  // `append` returns the element just added, so "b" lands inside the new object and not in the
  // array. "a" itself began as null and turned into an array on its first append.
  v["a"].append(Json::Value(Json::objectValue))["b"] = Json::Value();
  EXPECT_EQ(plat::json::write(v, plat::json::Style::kCompact),
            R"({"a":[1,2,{"b":null}],"c":"x\"y\\z/","d":true,"e":{},"f":[]})");
}

// Also fixes the default: `write` without a style is the pretty one. Each level indents by two
// spaces, a colon has a space on both sides, an empty array stays on its line, and Chinese text is
// written as it is, not as escapes.
TEST(JsonWriteTest, PrettyOneElementPerLine) {
  Json::Value v(Json::objectValue);
  v["b"] = "中文";
  v["a"].append(1);
  v["a"].append(Json::Value(Json::objectValue))["k"] = 2.5;
  v["c"] = Json::Value(Json::arrayValue);
  EXPECT_EQ(plat::json::write(v),
            "{\n"
            "  \"a\" : [\n"
            "    1,\n"
            "    {\n"
            "      \"k\" : 2.5\n"
            "    }\n"
            "  ],\n"
            "  \"b\" : \"中文\",\n"
            "  \"c\" : []\n"
            "}");
}

struct RealCase {
  double value;
  const char* text;
};

class JsonRealTest : public testing::TestWithParam<RealCase> {};

// The text must be short and still exact: 0.1 has to come out as "0.1", not as the 17 digits
// 0.10000000000000001, and read back to the same double.
TEST_P(JsonRealTest, ShortestDigitsThatReadBack) {
  Json::Value array(Json::arrayValue);
  array.append(GetParam().value);
  const std::string text = plat::json::write(array, plat::json::Style::kCompact);
  EXPECT_EQ(text, std::string("[") + GetParam().text + "]");
  const Json::Value back = parsed(text);
  EXPECT_EQ(back[0].type(), Json::realValue);
  // Compared exactly, without a tolerance, because one lost digit would give a neighbouring
  // double. Zero and minus zero compare equal, so the sign of -0.0 is checked by the text above.
  EXPECT_EQ(back[0].asDouble(), GetParam().value);
}

// 2.0 keeps its ".0" so that it reads back as a real; 1e+20 needs none, as the exponent already
// marks it as one. A third takes 16 digits to be restored.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonRealTest,
    testing::Values(RealCase{0.1, "0.1"}, RealCase{1.5, "1.5"}, RealCase{2.0, "2.0"},
                    RealCase{-0.0, "-0.0"}, RealCase{1e20, "1e+20"},
                    RealCase{1.0 / 3, "0.3333333333333333"}, RealCase{1e-7, "1e-07"},
                    RealCase{123456789012.5, "123456789012.5"}));

TEST(JsonWriteTest, EscapesControlsAndRepairsBrokenText) {
  Json::Value v(Json::arrayValue);
  v.append(std::string("a\x01\t\n", 4));
  v.append(std::string("x\xFFy"));
  EXPECT_EQ(plat::json::write(v, plat::json::Style::kCompact),
            "[\"a\\u0001\\t\\n\",\"x\xEF\xBF\xBDy\"]");
}

TEST(JsonWriteTest, DocumentsAreContainersOfFiniteNumbers) {
  EXPECT_EQ(plat::json::writeDocument(Json::Value(12)), std::nullopt);
  EXPECT_EQ(plat::json::writeDocument(Json::Value("abc")), std::nullopt);
  Json::Value withNan(Json::objectValue);
  // The NaN sits one level down, so a check of the root's direct members would miss it.
  // `writeDocument` then gives nothing at all, while `write` puts null in its place.
  withNan["a"]["b"] = std::nan("");
  EXPECT_EQ(plat::json::writeDocument(withNan), std::nullopt);
  EXPECT_EQ(plat::json::write(withNan, plat::json::Style::kCompact), R"({"a":{"b":null}})");
  EXPECT_EQ(plat::json::writeDocument(Json::Value(Json::arrayValue)), "[]");
  const std::optional<std::string> pretty = plat::json::writeDocument(parsed(R"({"a":1})"));
  ASSERT_TRUE(pretty.has_value());
  EXPECT_NE(pretty->find('\n'), std::string::npos);
}

// Covers both ends of the 64-bit range, the largest unsigned and the smallest signed value, which
// a detour through double would round or change in kind. Writing the reread value must also give
// the same text again.
TEST(JsonWriteTest, RoundTripsInBothStyles) {
  const Json::Value v = parsed(
      R"({"list":[1,-2,3.25,"s",null,true,false,[],{}],"nested":{"x":{"y":[{"z":"中"}]}},
          "u":18446744073709551615,"min":-9223372036854775808})");
  for (plat::json::Style style : {plat::json::Style::kPretty, plat::json::Style::kCompact}) {
    const Json::Value back = parsed(plat::json::write(v, style));
    EXPECT_EQ(back, v);
    EXPECT_EQ(plat::json::write(back, style), plat::json::write(v, style));
  }
}

// ---- "%@" forms of values ----

struct TextFormCase {
  const char* name;
  Json::Value value;
  std::string text;
};

class JsonTextFormTest : public testing::TestWithParam<TextFormCase> {};

TEST_P(JsonTextFormTest, DescribesLikeThePhone) {
  EXPECT_EQ(plat::json::textForm(GetParam().value), GetParam().text);
}

// Unlike `parsed`, this records no failure, since it runs while the case tables are built and not
// inside a test. A text that fails to parse would show up as a null value in its case.
Json::Value fromText(const char* text) { return plat::json::parse(text).value_or(Json::Value()); }

// A text standing alone is printed bare; inside a container it is quoted when it is empty, has a
// space or goes beyond ASCII, so "ok" stays bare and "a b" does not. Keys come out sorted. A
// nested container brings its own four-space indent after "a = ", hence the wide gap before its
// bracket.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonTextFormTest,
    testing::Values(
        TextFormCase{"integer", Json::Value(12), "12"},
        TextFormCase{"negative", Json::Value(-3), "-3"},
        TextFormCase{"real", Json::Value(1.5), "1.5"},
        TextFormCase{"wholeReal", Json::Value(2.0), "2"},
        TextFormCase{"unsigned", Json::Value(Json::UInt64(18446744073709551615ULL)),
                     "18446744073709551615"},
        TextFormCase{"yes", Json::Value(true), "1"}, TextFormCase{"no", Json::Value(false), "0"},
        TextFormCase{"text", Json::Value("a b"), "a b"},
        TextFormCase{"null", Json::Value(), "<null>"},
        TextFormCase{"emptyArray", Json::Value(Json::arrayValue), "(\n)"},
        TextFormCase{"emptyDictionary", Json::Value(Json::objectValue), "{\n}"},
        TextFormCase{"array", fromText(R"([1,"a b","ok",null])"),
                     "(\n    1,\n    \"a b\",\n    ok,\n    <null>\n)"},
        TextFormCase{"dictionary", fromText(R"({"k":"v","a":[1],"e":""})"),
                     "{\n    a =     (\n        1\n    );\n    e = \"\";\n    k = v;\n}"},
        TextFormCase{"nonAscii", fromText(R"(["中"])"), "(\n    \"\\U4e2d\"\n)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Readings of decoded values ----

struct ReadingCase {
  const char* name;
  Json::Value value;
  int32_t asInt;
  // Expected from both `integerValue` and `longLongValue`, which must agree.
  int64_t asLongLong;
  double asDouble;
  bool asBool;
};

class JsonReadingTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(JsonReadingTest, ReadsAsThePhone) {
  const ReadingCase& c = GetParam();
  EXPECT_EQ(plat::json::intValue(c.value), c.asInt);
  EXPECT_EQ(plat::json::integerValue(c.value), c.asLongLong);
  EXPECT_EQ(plat::json::longLongValue(c.value), c.asLongLong);
  EXPECT_DOUBLE_EQ(plat::json::doubleValue(c.value), c.asDouble);
  EXPECT_EQ(plat::json::boolValue(c.value), c.asBool);
}

constexpr int64_t kLongLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongLongMin = std::numeric_limits<int64_t>::min();

// Reals and integers overflow differently: 1e30 stops at the largest value of the type, while
// integers keep their low bits, so 5000000000 - 4294967296 = 705032704 and the unsigned maximum,
// all bits set, reads as -1. Truth is not taken from the integer reading: 0.5 gives 0 yet is true,
// and so does the text "true". Number texts skip leading space and stop at the first foreign
// character, so " 2.5kg" is 2.5.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonReadingTest,
    testing::Values(
        ReadingCase{"integer", Json::Value(12), 12, 12, 12, true},
        ReadingCase{"zero", Json::Value(0), 0, 0, 0, false},
        ReadingCase{"real", Json::Value(1.9), 1, 1, 1.9, true},
        ReadingCase{"negativeReal", Json::Value(-1.9), -1, -1, -1.9, true},
        ReadingCase{"half", Json::Value(0.5), 0, 0, 0.5, true},
        ReadingCase{"zeroReal", Json::Value(0.0), 0, 0, 0, false},
        ReadingCase{"yes", Json::Value(true), 1, 1, 1, true},
        ReadingCase{"no", Json::Value(false), 0, 0, 0, false},
        ReadingCase{"textTen", Json::Value("10"), 10, 10, 10, true},
        ReadingCase{"textTrue", Json::Value("true"), 0, 0, 0, true},
        ReadingCase{"textFalse", Json::Value("false"), 0, 0, 0, false},
        ReadingCase{"textZero", Json::Value("0"), 0, 0, 0, false},
        ReadingCase{"textWord", Json::Value("abc"), 0, 0, 0, false},
        ReadingCase{"textReal", Json::Value(" 2.5kg"), 2, 2, 2.5, true},
        ReadingCase{"null", Json::Value(), 0, 0, 0, false},
        ReadingCase{"array", fromText("[1]"), 0, 0, 0, false},
        ReadingCase{"dictionary", fromText(R"({"a":1})"), 0, 0, 0, false},
        ReadingCase{"hugeReal", Json::Value(1e30), std::numeric_limits<int32_t>::max(), kLongLongMax,
                    1e30, true},
        ReadingCase{"hugeNegativeReal", Json::Value(-1e30), std::numeric_limits<int32_t>::min(),
                    kLongLongMin, -1e30, true},
        // An integer too wide for 32 bits keeps its low bits, as a C cast does.
        ReadingCase{"wideInteger", Json::Value(Json::Int64(5000000000LL)), 705032704,
                    5000000000LL, 5e9, true},
        ReadingCase{"unsignedMax", Json::Value(Json::UInt64(18446744073709551615ULL)), -1, -1,
                    18446744073709551615.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReadingTest, FloatsAndNumberKinds) {
  EXPECT_FLOAT_EQ(plat::json::floatValue(Json::Value(0.1)), 0.1f);
  EXPECT_FLOAT_EQ(plat::json::floatValue(Json::Value("2.5")), 2.5f);
  // Converting NaN to an integer is undefined in C++, so the reading has to handle it before any
  // cast.
  EXPECT_EQ(plat::json::intValue(Json::Value(std::nan(""))), 0);
  EXPECT_TRUE(plat::json::isNumber(Json::Value(1)));
  EXPECT_TRUE(plat::json::isNumber(Json::Value(1.5)));
  // Booleans count as numbers, in line with their readings of 1 and 0. A text does not, even when
  // it spells one.
  EXPECT_TRUE(plat::json::isNumber(Json::Value(true)));
  EXPECT_FALSE(plat::json::isNumber(Json::Value("1")));
  EXPECT_FALSE(plat::json::isNumber(Json::Value()));
}

}  // namespace
