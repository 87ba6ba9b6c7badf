/*
 * Checks how loosely typed server data becomes model fields and goes back. The getters of
 * BaseModel are run against one shared dictionary and a table of expected readings. Three small
 * record types, each declared with its field list, then go through ModelUtils in both directions,
 * and JOSN and UploadModel are checked on JSON text and on a ready-made record. The tests share
 * only the constant text, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/BaseModel.h"
#include "app/core/JOSN.h"
#include "app/core/ModelUtils.h"
#include "app/core/UploadModel.h"
#include "platform/Json.h"

namespace {

// A text that does not parse is recorded as a failure, and the test goes on with a null value
// instead of stopping.
Json::Value parse(const char* text) {
  auto v = plat::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v.value_or(Json::Value());
}

// One dictionary holding every kind of value the getters meet.
const char* kDict = R"({
  "num": 12, "real": 3.9, "neg": -3.9, "text10": "10", "textReal": " 2.5kg",
  "true": "true", "false": "false", "zero": "0", "yes": "Yes", "word": "abc",
  "null": null, "arr": [1, 2], "obj": {"a": 1}, "bigText": "9000000000", "bool": true
})";

// One row gives what each getter must read under `key`. `integer` serves both the int and the long
// getter, `real` both the double and the float getter.
struct GetterCase {
  const char* key;
  const char* text;
  int64_t integer;
  double real;
  bool boolean;
};

TEST(BaseModelTest, GettersReadDictionariesByTheTable) {
  const Json::Value d = parse(kDict);
  // Fractions are cut towards zero (3.9 gives 3, -3.9 gives -3), and a text is read as far as its
  // number goes (" 2.5kg" gives 2 and 2.5). The texts "true" and "Yes" are true as booleans yet 0
  // as numbers. A null value reads as true but a missing key as false.
  const GetterCase cases[] = {
      {"num", "12", 12, 12, true},
      {"real", "3.9", 3, 3.9, true},
      {"neg", "-3.9", -3, -3.9, true},
      {"text10", "10", 10, 10, true},
      {"textReal", " 2.5kg", 2, 2.5, true},
      {"true", "true", 0, 0, true},
      {"false", "false", 0, 0, false},
      {"zero", "0", 0, 0, false},
      {"yes", "Yes", 0, 0, true},
      {"word", "abc", 0, 0, false},
      {"null", "", 0, 0, true},
      {"missing", "", 0, 0, false},
      {"obj", "{\n    a = 1;\n}", 0, 0, false},
      {"bigText", "9000000000", 9000000000, 9e9, true},
      {"bool", "1", 1, 1, true},
  };
  for (const GetterCase& c : cases) {
    EXPECT_EQ(BaseModel::getStringValueInDic(d, c.key), c.text) << c.key;
    // The row "bigText" holds 9000000000, which does not fit in 32 bits, so the int getter has to
    // answer a 64-bit value too.
    EXPECT_EQ(BaseModel::getIntValueInDic(d, c.key), c.integer) << c.key;
    EXPECT_EQ(BaseModel::getLongValueInDic(d, c.key), c.integer) << c.key;
    EXPECT_DOUBLE_EQ(BaseModel::getDoubleValueInDic(d, c.key), c.real) << c.key;
    EXPECT_FLOAT_EQ(BaseModel::getFloatValueInDic(d, c.key), static_cast<float>(c.real)) << c.key;
    EXPECT_EQ(BaseModel::getBoolValueInDic(d, c.key), c.boolean) << c.key;
  }
}

TEST(BaseModelTest, ArrayGetterAnswersTheValueWhateverItsTypeAndEmptyOtherwise) {
  const Json::Value d = parse(kDict);
  EXPECT_EQ(BaseModel::getArrayValueInDic(d, "arr"), parse("[1,2]"));
  // The getter does not check the type: a text comes back as that text, so a caller that needs an
  // array must check for itself.
  EXPECT_EQ(BaseModel::getArrayValueInDic(d, "word"), Json::Value("abc"));
  for (const char* key : {"null", "missing"}) {
    const Json::Value v = BaseModel::getArrayValueInDic(d, key);
    // Both checks are needed, because a null Json::Value also counts as empty.
    EXPECT_TRUE(v.isArray() && v.empty()) << key;
  }
}

TEST(BaseModelTest, NotADictionaryReadsAsDefaultsButBooleanYes) {
  // The key "0" looks like an index, but the array's first element, 1, must not be read through
  // it. The boolean is true here, unlike for a key missing from a real dictionary.
  for (const Json::Value& notDict : {parse("[1,2,3]"), Json::Value("text"), Json::Value()}) {
    EXPECT_EQ(BaseModel::getStringValueInDic(notDict, "0"), "");
    EXPECT_EQ(BaseModel::getIntValueInDic(notDict, "0"), 0);
    EXPECT_EQ(BaseModel::getDoubleValueInDic(notDict, "0"), 0);
    EXPECT_TRUE(BaseModel::getBoolValueInDic(notDict, "0"));
    EXPECT_TRUE(BaseModel::getArrayValueInDic(notDict, "0").isArray());
    EXPECT_TRUE(BaseModel::getArrayValueInDic(notDict, "0").empty());
  }
}

struct Tag : BaseModel {
  PLAT_RECORD(Tag)
  std::string name;
  int64_t weight = 0;
};
// The field list, not the struct, decides what ModelUtils sees: a member left out here would be
// neither read nor written.
PLAT_RECORD_FIELDS(Tag, BaseModel, PLAT_FIELD(name), PLAT_FIELD(weight))

struct Person : BaseModel {
  PLAT_RECORD(Person)
  std::string nickname;
  int64_t age = 0;
  // The optional text and the pointer `best` can hold none, which is different from holding an
  // empty value.
  std::optional<std::string> motto;
  Json::Value scores;
  std::vector<Tag> tags;
  std::shared_ptr<Tag> best;
};
PLAT_RECORD_FIELDS(Person, BaseModel, PLAT_FIELD(nickname), PLAT_FIELD(age), PLAT_FIELD(motto),
                   PLAT_FIELD_AS(scores, kArray), PLAT_FIELD(tags), PLAT_FIELD(best))

struct Teacher : Person {
  PLAT_RECORD(Teacher)
  std::string course;
};
// Only the class's own field is listed. Those of Person are reached through the base named here,
// which lets the tests tell own fields from inherited ones.
PLAT_RECORD_FIELDS(Teacher, Person, PLAT_FIELD(course))

TEST(ModelUtilsTest, SetAttributesTurnsNullIntoTheEmptyTextAndSkipsUnknownKeys) {
  Person p;
  p.nickname = "old";
  p.age = 3;
  // Null replaces "old" with the empty text, the text "41" is converted for the integer field, and
  // the unknown and empty keys are passed over.
  ModelUtils::setAttributes(p, parse(R"({"nickname": null, "nosuch": 1, "": 2, "age": "41"})"));
  EXPECT_EQ(p.nickname, "");
  EXPECT_EQ(p.age, 41);
  ModelUtils::setAttributes(p, parse("[1]"));
  EXPECT_EQ(p.age, 41) << "not a dictionary: nothing changes";
}

TEST(ModelUtilsTest, SetDicsTakesOnlyTheOwnClassFieldsAndTextForms) {
  Teacher t;
  // Unlike setAttributes, this stops at the class itself, so `nickname` and `age` keep their
  // defaults although the dictionary has them.
  ModelUtils::setDics(t, parse(R"({"course": 101, "nickname": "Ann", "age": 30})"));
  EXPECT_EQ(t.course, "101") << "a text field takes the value's text form";
  EXPECT_EQ(t.nickname, "") << "fields of the base class are not set";
  EXPECT_EQ(t.age, 0);
  ModelUtils::setDics(t, parse(R"({"course": null})"));
  EXPECT_EQ(t.course, "");
}

TEST(ModelUtilsTest, GetAttrLeavesOutNoneAndNestsRecords) {
  Teacher t;
  t.nickname = "Ann";
  t.scores = parse("[1, 2.5]");
  t.tags.resize(2);
  t.tags[0].name = "grammar";
  t.tags[1].weight = 7;
  t.course = "Speaking";
  const Json::Value attr = ModelUtils::getAttr(t);
  // isMember is asked because reading an absent key also gives null, which would hide a field
  // written as null.
  EXPECT_FALSE(attr.isMember("motto")) << "a field that holds none is left out";
  EXPECT_FALSE(attr.isMember("best"));
  EXPECT_EQ(attr["scores"], parse("[1, 2.5]")) << "numbers unchanged";
  ASSERT_EQ(attr["tags"].size(), 2u);
  EXPECT_EQ(attr["tags"][0]["name"], "grammar");
  EXPECT_EQ(attr["tags"][1]["weight"].asInt64(), 7);
  EXPECT_EQ(attr["course"], "Speaking");
  EXPECT_EQ(attr["nickname"], "Ann");
  // Despite its name the method answers a JSON array, the same one that getAttr nests under
  // "tags".
  EXPECT_EQ(ModelUtils::getStringWithArray(t.tags), attr["tags"]);
}

TEST(ModelUtilsTest, GetAttrOfSetAttributesOfGetAttrIsGetAttr) {
  Teacher t;
  t.nickname = "Ann";
  t.age = 30;
  t.motto = "learn";
  t.scores = parse(R"([1, "two", [3], {"four": 4}])");
  t.tags.resize(3);
  t.tags[0].name = "a";
  t.tags[2].weight = -2;
  t.best = std::make_shared<Tag>();
  t.best->name = "best";
  t.course = "Reading";
  const Json::Value first = ModelUtils::getAttr(t);
  Teacher copy;
  ModelUtils::setAttributes(copy, first);
  // Comparing dictionaries instead of records looks into `best` by content; the copy's pointer is
  // its own.
  EXPECT_EQ(ModelUtils::getAttr(copy), first) << plat::json::write(ModelUtils::getAttr(copy));
}

TEST(ModelUtilsTest, SelectorNames) {
  EXPECT_EQ(ModelUtils::getSet("nickname"), "setNickname:");
  // Only the first letter is raised, so the underscore stays, and the getter's name ends in a
  // colon as well.
  EXPECT_EQ(ModelUtils::getGet("login_uid"), "getLogin_uid:");
  EXPECT_EQ(ModelUtils::getSet("a"), "setA:");
}

TEST(JOSNTest, OnlyArraysAndDictionariesTravel) {
  EXPECT_FALSE(JOSN::stringToJson("abc"));
  // A bare number is valid JSON, but it is refused because the top level must be an array or a
  // dictionary.
  EXPECT_FALSE(JOSN::stringToJson("12"));
  EXPECT_FALSE(JOSN::stringToJson("{\"a\":"));
  auto v = JOSN::stringToJson(R"({"a": [1, {"b": null}]})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["a"][1]["b"].isNull());
  auto text = JOSN::jsonToString(*v);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find('\n'), std::string::npos) << "pretty-printed";
  EXPECT_EQ(JOSN::stringToJson(*text), v);
  EXPECT_FALSE(JOSN::jsonToString(Json::Value("abc")));
  Json::Value bad;
  // JSON has no form for NaN, so a single such value makes the whole dictionary unwritable.
  bad["x"] = std::nan("");
  EXPECT_FALSE(JOSN::jsonToString(bad));
}

TEST(UploadModelTest, FieldsInTheirOrderAndAsJson) {
  // The arguments go by position, and the two sizes differ (120.5 and 80) so that a swap would
  // show under the keys "heigh" and "weith".
  UploadModel m("http://x/1.jpg", "note", "title", 120.5f, 80, "ann", "class 1");
  const Json::Value d = m.toDictionary();
  EXPECT_EQ(d["imageurl"], "http://x/1.jpg");
  EXPECT_FLOAT_EQ(d["heigh"].asFloat(), 120.5f);
  EXPECT_FLOAT_EQ(d["weith"].asFloat(), 80);
  EXPECT_EQ(d["groupname"], "class 1");
  UploadModel back = plat::recordFromDictionary<UploadModel>(d);
  EXPECT_EQ(back.username, "ann");
  EXPECT_FLOAT_EQ(back.heigh, 120.5f);
}

}  // namespace
