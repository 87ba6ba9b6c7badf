// Configuration values: building, copying and looking up, texts that end at
// their first zero byte, positions as keys, and JSON numbers and lists as
// the control configuration's reader turns them into values.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "avkit/client/Config/AVConfigConvert.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"

namespace {

using configtest::FromJson;
using configtest::ValuesEqual;
using corvane::av::AVConfigValue;

TEST(AVConfigValueTest, MapsAreBuiltByIndexAndCopiedDeeply) {
  AVConfigValue root;
  EXPECT_EQ(root.GetType(), AVConfigValue::kNone);
  // Indexing with a missing key makes the entry, and an empty value turns into a map when it is
  // indexed, so nested paths need no preparation.
  root["video"]["fps"] = AVConfigValue(15);
  root["video"]["codec"] = AVConfigValue("h264");
  root["audio"] = AVConfigValue(true);
  EXPECT_EQ(root.GetType(), AVConfigValue::kMap);
  EXPECT_EQ(root.GetKeys(), (std::vector<std::string>{"audio", "video"}));
  AVConfigValue copy;
  copy = root;
  // The change comes after the copy was taken: the copy must still say 15 while the original says
  // 30, which would fail if the two shared their children.
  root["video"]["fps"] = AVConfigValue(30);
  EXPECT_EQ(copy.Get("video").Get("fps").GetInt(), 15);
  EXPECT_EQ(root.Get("video").Get("fps").GetInt(), 30);
  EXPECT_EQ(copy.Get("video").Get("codec").GetString(), "h264");
  EXPECT_TRUE(copy.Get("audio").GetBool());
  EXPECT_FALSE(copy.HasKey("screen"));
  EXPECT_EQ(copy.Get("screen").GetType(), AVConfigValue::kNone);
  // "audio" holds a bool, and no conversion takes place, so GetInt answers the fallback it was
  // passed.
  EXPECT_EQ(copy.Get("audio").GetInt(7), 7) << "another type answers the fallback";
  EXPECT_DOUBLE_EQ(AVConfigValue(2.5).GetDouble(), 2.5);
}

TEST(AVConfigValueTest, ATextEndsAtItsFirstZeroByteAlsoInCopies) {
  // The explicit length of 5 gets the zero byte and "cd" into the std::string; without it the
  // literal would already end at "ab" and nothing would be tested.
  const AVConfigValue value(std::string("ab\0cd", 5));
  EXPECT_EQ(value.GetString(), "ab");
  const AVConfigValue copy(value);
  EXPECT_EQ(copy.GetString(), "ab");
  AVConfigValue assigned(7);
  assigned = value;
  EXPECT_EQ(assigned.GetType(), AVConfigValue::kString);
  EXPECT_EQ(assigned.GetString(), "ab");
  // A text that starts with a zero byte is empty, and so is one made from a null pointer.
  EXPECT_EQ(AVConfigValue(std::string("\0x", 2)).GetString(), "");
  EXPECT_EQ(AVConfigValue(static_cast<const char*>(nullptr)).GetString(), "");
}

TEST(AVConfigValueTest, IndexingAnEmptyValueMakesAMapOfOneEmptyEntry) {
  AVConfigValue value;
  // The reference points at the entry inside the map, so it sees the entry that the indexing has
  // just created.
  AVConfigValue& entry = value["k"];
  EXPECT_EQ(entry.GetType(), AVConfigValue::kNone);
  EXPECT_EQ(value.GetType(), AVConfigValue::kMap);
  EXPECT_EQ(value.GetKeys(), std::vector<std::string>{"k"});

  // A position names the key "index%d".
  AVConfigValue list;
  list[0] = AVConfigValue(1);
  list[12] = AVConfigValue("x");
  EXPECT_EQ(list.GetKeys(), (std::vector<std::string>{"index0", "index12"}));
  EXPECT_EQ(list.Get("index12").GetString(), "x");
  EXPECT_EQ(AVConfigValue::IndexKey(-3), "index-3");

  // Get of an absent key changes nothing; the empty value stays empty.
  EXPECT_EQ(list.Get("index1").GetType(), AVConfigValue::kNone);
  EXPECT_EQ(list.GetKeys().size(), 2u);
  EXPECT_FALSE(list.HasKey("index1"));
  EXPECT_EQ(AVConfigValue::Empty().GetType(), AVConfigValue::kNone);
  // The addresses are compared: each call gives the same object, so a reference to it can be
  // handed out for an absent key.
  EXPECT_EQ(&AVConfigValue::Empty(), &AVConfigValue::Empty());
}

TEST(AVConfigValueTest, SelfAssignmentAndAssigningAChildToItsParentKeepTheValue) {
  AVConfigValue value = FromJson(R"({"a": {"b": "deep", "c": [1, 2]}})");
  // The copy is taken first, as the reference value for checking that self-assignment lost
  // nothing.
  const AVConfigValue before = value;
  AVConfigValue& self = value;
  value = self;
  EXPECT_TRUE(ValuesEqual(value, before)) << configtest::Text(value);
  // The child lives inside the value it replaces.
  value = value["a"];
  EXPECT_EQ(value.GetKeys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(value.Get("b").GetString(), "deep");
  // The same again two levels down: the second element of the list [1, 2] replaces the map that
  // holds the list.
  value = value["c"]["index1"];
  EXPECT_EQ(value.GetInt(), 2);

  AVConfigValue moved = std::move(value);
  EXPECT_EQ(moved.GetInt(), 2);
  EXPECT_EQ(value.GetType(), AVConfigValue::kNone);  // NOLINT: a moved-from value is empty
}

TEST(AVConfigValueJsonTest, AListBecomesIndexKeysAndComesBackAsAnObject) {
  // Values have no list type, so a list is a map with position keys. The way back cannot tell it
  // from an object and writes an object.
  const AVConfigValue value = FromJson(R"([1, "a"])");
  ASSERT_EQ(value.GetType(), AVConfigValue::kMap);
  EXPECT_EQ(value.GetKeys(), (std::vector<std::string>{"index0", "index1"}));
  EXPECT_EQ(value.Get("index0").GetType(), AVConfigValue::kInt);
  EXPECT_EQ(value.Get("index0").GetInt(), 1);
  EXPECT_EQ(value.Get("index1").GetString(), "a");
  Json::Value back;
  corvane::av::AVConfigValueToJson(value, back);
  ASSERT_TRUE(back.isObject());
  EXPECT_EQ(back.getMemberNames(), (std::vector<std::string>{"index0", "index1"}));
  EXPECT_EQ(back["index0"].asInt(), 1);
  EXPECT_EQ(back["index1"].asString(), "a");
}

TEST(AVConfigValueJsonTest, TwelveEntriesSortByTheirKeysBytes) {
  const AVConfigValue value = FromJson("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]");
  // Keys compare byte by byte, and "1" sorts before "2", so "index10" and "index11" come before
  // "index2". Code that walks GetKeys does not see a long list in its numeric order; it has to ask
  // for each position's key.
  EXPECT_EQ(value.GetKeys(), (std::vector<std::string>{"index0", "index1", "index10", "index11", "index2", "index3",
                                                      "index4", "index5", "index6", "index7", "index8", "index9"}));
  EXPECT_EQ(value.Get("index10").GetInt(), 10);
}

TEST(AVConfigValueJsonTest, NullMembersLeaveNoKey) {
  // Nulls are dropped but still counted: the 3 stays at position 2 and becomes "index2".
  const AVConfigValue value = FromJson(R"({"a": null, "b": 1, "c": [null, null, 3], "d": [null]})");
  EXPECT_EQ(value.GetKeys(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(value.Get("c").GetKeys(), std::vector<std::string>{"index2"});
  EXPECT_EQ(value.Get("d").GetType(), AVConfigValue::kMap) << "a list of nulls is an empty map";
  EXPECT_TRUE(value.Get("d").GetKeys().empty());
}

struct NumberCase {
  const char* json;
  AVConfigValue::Type type;
  // A double holds every 32-bit integer exactly, so one field can state the expectation for both
  // types.
  double number;
};

TEST(AVConfigValueJsonTest, WholeNumbersBeyond32BitsBecomeDoubles) {
  // The edges of the 32-bit range stay integers and the next number on either side becomes a
  // double. 4294967296 is 2 to the power of 32, which would become 0 if it were cut to 32 bits.
  // "3.0" is a double because of its spelling, although its value is whole.
  const NumberCase cases[] = {
      {"2147483647", AVConfigValue::kInt, 2147483647.0},
      {"-2147483648", AVConfigValue::kInt, -2147483648.0},
      {"2147483648", AVConfigValue::kDouble, 2147483648.0},
      {"-2147483649", AVConfigValue::kDouble, -2147483649.0},
      {"10000000000", AVConfigValue::kDouble, 10000000000.0},
      {"4294967296", AVConfigValue::kDouble, 4294967296.0},
      {"18446744073709551615", AVConfigValue::kDouble, 18446744073709551615.0},
      {"3.0", AVConfigValue::kDouble, 3.0},
      {"-7", AVConfigValue::kInt, -7.0},
  };
  for (const NumberCase& c : cases) {
    const AVConfigValue value = FromJson(std::string(R"({"n": )") + c.json + "}").Get("n");
    ASSERT_EQ(value.GetType(), c.type) << c.json;
    // The getter has to fit the type, since the other one would answer its fallback instead of the
    // number.
    const double got = c.type == AVConfigValue::kInt ? value.GetInt() : value.GetDouble();
    EXPECT_EQ(got, c.number) << c.json;
  }
}

}  // namespace
