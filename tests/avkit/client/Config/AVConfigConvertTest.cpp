// The kit's version, and configuration values to and from JSON and XML
// trees.
#include <gtest/gtest.h>
#include <json/json.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/client/Config/AVConfigConvert.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/Config/AVSDKVersion.h"

namespace {

using corvane::av::AVConfigValue;

// A parse failure is only an expectation, so the caller goes on with whatever the reader left in
// the value and its own checks report the rest.
Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
  return v;
}

// The converter is given the root element itself, so the root's name appears nowhere in the
// result: "<v>-4</v>" becomes the integer -4, not a map with a key "v". Text without a root fails
// the expectation and gives an empty value; the second check keeps the null root from being
// dereferenced.
AVConfigValue FromXml(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  AVConfigValue v;
  EXPECT_NE(doc.RootElement(), nullptr) << xml;
  if (doc.RootElement()) corvane::av::AVConfigXmlToValue(*doc.RootElement(), v);
  return v;
}

// The converter fills an element it is given, so the "root" tag comes from here and even an empty
// value prints "<root />". With indent and line break set to empty text the printer adds no
// layout, and the result can be compared as one string.
std::string ToXml(const AVConfigValue& v) {
  TiXmlElement root("root");
  corvane::av::AVConfigValueToXml(v, root);
  TiXmlPrinter printer;
  printer.SetIndent("");
  printer.SetLineBreak("");
  root.Accept(&printer);
  return printer.Str();
}

TEST(AVSDKVersion, NumberTextAndBuildAreTheSameOnEveryCall) {
  // Two rounds show that a later call answers the same as the first. The forms must also agree
  // with each other: 0xDB at the low end of the code is 219, the last part of the text and the
  // build number.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(corvane::av::GetSDKVersionCode(), 0x018100DBu);
    EXPECT_EQ(corvane::av::GetSDKVersionString(), "1.8.1.219");
    EXPECT_EQ(corvane::av::GetSDKBuildNumber(), 219);
  }
  // A first argument of 0 means the number comes from the date, as month times 100 plus day: "May
  // 20" gives 5 * 100 + 20 = 520. An unknown month counts as 0, which leaves 17, and a missing day
  // counts as 0, which leaves 500. A first argument other than 0 wins over the date.
  EXPECT_EQ(corvane::av::AVSDKBuildNumberFromDate(0, "May 20 2016"), 520);
  EXPECT_EQ(corvane::av::AVSDKBuildNumberFromDate(0, "Dec  3 2020"), 1203);
  EXPECT_EQ(corvane::av::AVSDKBuildNumberFromDate(0, "Xyz 17 2016"), 17);
  EXPECT_EQ(corvane::av::AVSDKBuildNumberFromDate(0, "May"), 500);
  EXPECT_EQ(corvane::av::AVSDKBuildNumberFromDate(219, "May 20 2016"), 219);
}

TEST(AVConfigJson, ScalarsObjectsAndArrays) {
  AVConfigValue v;
  // The null in the list still uses up its position, so "a" keeps the key "index2" and no "index1"
  // exists. The null member "e" leaves no key either, while the empty object "g" stays as an empty
  // map.
  corvane::av::AVConfigJsonToValue(ParseJson(R"({"a": 1, "b": 2.5, "c": true, "d": "x",
      "e": null, "f": [1, null, "a"], "g": {}})"), v);
  ASSERT_EQ(v.GetType(), AVConfigValue::kMap);
  EXPECT_EQ(v.GetKeys(), (std::vector<std::string>{"a", "b", "c", "d", "f", "g"}));
  EXPECT_EQ(v.Get("a").GetType(), AVConfigValue::kInt);
  EXPECT_EQ(v.Get("a").GetInt(), 1);
  EXPECT_EQ(v.Get("b").GetDouble(), 2.5);
  EXPECT_TRUE(v.Get("c").GetBool());
  EXPECT_EQ(v.Get("d").GetString(), "x");
  const AVConfigValue array = v.Get("f");
  EXPECT_EQ(array.GetKeys(), (std::vector<std::string>{"index0", "index2"}));
  EXPECT_EQ(array.Get("index0").GetInt(), 1);
  EXPECT_EQ(array.Get("index2").GetString(), "a");
  EXPECT_EQ(v.Get("g").GetType(), AVConfigValue::kMap);

  // A null leaves the value as it was.
  AVConfigValue kept(7);
  corvane::av::AVConfigJsonToValue(Json::Value(), kept);
  EXPECT_EQ(kept.GetInt(), 7);

  // Back to JSON: the array comes back as an object; empty values stay out.
  v["h"];
  Json::Value out;
  corvane::av::AVConfigValueToJson(v, out);
  EXPECT_EQ(out, ParseJson(R"({"a": 1, "b": 2.5, "c": true, "d": "x",
      "f": {"index0": 1, "index2": "a"}, "g": {}})"));
  // The mirror of the null case above: writing an empty value leaves the target as it was instead
  // of setting it to null.
  Json::Value untouched("old");
  corvane::av::AVConfigValueToJson(AVConfigValue(), untouched);
  EXPECT_EQ(untouched.asString(), "old");
}

// Each row states what all four getters answer, not just the one that fits the type. A getter of
// another type answers its fallback, so "3.0" expects 3 from GetInt but 0 from GetDouble.
struct XmlTextCase {
  const char* text;
  AVConfigValue::Type type;
  int i;
  double d;
  bool b;
  const char* s;
};

TEST(AVConfigXml, TextReadsIntegerFirstThenDoubleThenBoolThenText) {
  // The integer reader is satisfied by a leading number and ignores the rest, so "1.5" loses its
  // fraction and "12abc" is 12. Only text that does not start as an integer gets further: ".5" is
  // a double and lower-case "true" a bool, while "True" stays text. Empty text is the integer 0,
  // not an empty string.
  const XmlTextCase cases[] = {
      {"<v>true</v>", AVConfigValue::kBool, 0, 0, true, ""},
      {"<v>false</v>", AVConfigValue::kBool, 0, 0, false, ""},
      {"<v>True</v>", AVConfigValue::kString, 0, 0, false, "True"},
      {"<v>3.0</v>", AVConfigValue::kInt, 3, 0, false, ""},
      {"<v>12abc</v>", AVConfigValue::kInt, 12, 0, false, ""},
      {"<v>1.5</v>", AVConfigValue::kInt, 1, 0, false, ""},
      {"<v>-4</v>", AVConfigValue::kInt, -4, 0, false, ""},
      {"<v>.5</v>", AVConfigValue::kDouble, 0, 0.5, false, ""},
      {"<v>debug</v>", AVConfigValue::kString, 0, 0, false, "debug"},
      {"<v></v>", AVConfigValue::kInt, 0, 0, false, ""},
      {"<v/>", AVConfigValue::kInt, 0, 0, false, ""},
  };
  for (const XmlTextCase& c : cases) {
    const AVConfigValue v = FromXml(c.text);
    EXPECT_EQ(v.GetType(), c.type) << c.text;
    EXPECT_EQ(v.GetInt(), c.i) << c.text;
    EXPECT_EQ(v.GetDouble(), c.d) << c.text;
    EXPECT_EQ(v.GetBool(), c.b) << c.text;
    EXPECT_EQ(v.GetString(), c.s) << c.text;
  }
}

TEST(AVConfigXml, ChildrenBecomeAMapAndTheLaterNameWins) {
  // "level" appears twice, and the second element replaces the first instead of making a list.
  const AVConfigValue v = FromXml("<log><level>3</level><path>/tmp</path><level>4</level>"
                                  "<upload><on>true</on></upload></log>");
  ASSERT_EQ(v.GetType(), AVConfigValue::kMap);
  EXPECT_EQ(v.Get("level").GetInt(), 4);
  EXPECT_EQ(v.Get("path").GetString(), "/tmp");
  EXPECT_TRUE(v.Get("upload").Get("on").GetBool());
}

TEST(AVConfigXml, ValuesWriteTheirTextAndEmptyChildrenNothing) {
  // Doubles are written with six decimals. They do not survive a round trip, because the reader
  // takes text such as "1.5" as the integer 1.
  EXPECT_EQ(ToXml(AVConfigValue(1.5)), "<root>1.500000</root>");
  EXPECT_EQ(ToXml(AVConfigValue(-3)), "<root>-3</root>");
  EXPECT_EQ(ToXml(AVConfigValue(false)), "<root>false</root>");
  EXPECT_EQ(ToXml(AVConfigValue("a&b")), "<root>a&amp;b</root>");
  EXPECT_EQ(ToXml(AVConfigValue()), "<root />");
  // Children come out in key order, "a" before "b", whatever the order of insertion. The empty
  // child gets no element at all, unlike an empty root.
  AVConfigValue map;
  map["b"] = AVConfigValue(true);
  map["empty"];
  map["a"]["x"] = AVConfigValue(2);
  EXPECT_EQ(ToXml(map), "<root><a><x>2</x></a><b>true</b></root>");
}

}  // namespace
