// Tests of plat::Record: field tables with nested records and arrays,
// filling by the reading rules, dictionaries walking base classes, and
// round trips through dictionaries and JSON text.
#include "platform/Record.h"

#include <gtest/gtest.h>

#include "platform/Json.h"

namespace {

struct Course : plat::Record {
  PLAT_RECORD(Course)
  std::string title;
  int32_t lessons = 0;
  double price = 0;
};

struct Tag : plat::Record {
  PLAT_RECORD(Tag)
  std::string name;
};

struct Person : plat::Record {
  PLAT_RECORD(Person)
  std::string nickname;
  int64_t uid = 0;
  bool vip = false;
  float rating = 0;
  std::optional<std::string> intro;
};

struct Teacher : Person {
  PLAT_RECORD(Teacher)
  Course mainCourse;
  std::shared_ptr<Course> nextCourse;
  std::vector<Course> courses;
  std::vector<std::shared_ptr<Tag>> tags;
  std::vector<std::string> languages;
  Json::Value extra;
  Json::Value schedule;
  Json::Value settings;
  int32_t klass = 0;
};

// A derived class that declares a field its base has: its own one counts.
struct Renamed : Person {
  PLAT_RECORD(Renamed)
  std::string nickname;
};

// Records holding records of their own kind.
struct Comment : plat::Record {
  PLAT_RECORD(Comment)
  std::string text;
  std::vector<std::shared_ptr<Comment>> replies;
};

// A class with no fields of its own still walks to its base.
struct PlainPerson : Person {
  PLAT_RECORD(PlainPerson)
};

}  // namespace

PLAT_RECORD_FIELDS(Course, plat::Record, PLAT_FIELD(title), PLAT_FIELD(lessons), PLAT_FIELD(price))
PLAT_RECORD_FIELDS(Tag, plat::Record, PLAT_FIELD(name))
PLAT_RECORD_FIELDS(Person, plat::Record, PLAT_FIELD(nickname), PLAT_FIELD(uid), PLAT_FIELD(vip),
                   PLAT_FIELD(rating), PLAT_FIELD(intro))
PLAT_RECORD_FIELDS(Teacher, Person, PLAT_FIELD(mainCourse), PLAT_FIELD(nextCourse),
                   PLAT_FIELD(courses), PLAT_FIELD(tags), PLAT_FIELD(languages),
                   PLAT_FIELD(extra), PLAT_FIELD_AS(schedule, kArray),
                   PLAT_FIELD_AS(settings, kDictionary), PLAT_FIELD_NAMED(klass, "class"))
PLAT_RECORD_FIELDS(Renamed, Person, PLAT_FIELD(nickname))
PLAT_RECORD_FIELDS(Comment, plat::Record, PLAT_FIELD(text), PLAT_FIELD(replies))
PLAT_RECORD_FIELDS(PlainPerson, Person)

namespace {

Json::Value json(const char* text) {
  std::optional<Json::Value> v = plat::json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(Json::Value());
}

std::string compact(const Json::Value& v) {
  return plat::json::write(v, plat::json::Style::kCompact);
}

// A teacher with something in every field, so that a field left alone is
// told apart from one reset to its default.
Teacher presetTeacher() {
  Teacher t;
  t.nickname = "keep";
  t.uid = 7;
  t.vip = true;
  t.rating = 4.5f;
  t.intro = "hello";
  t.mainCourse.title = "Main";
  t.mainCourse.lessons = 2;
  t.nextCourse = std::make_shared<Course>();
  t.nextCourse->title = "Next";
  t.courses.resize(1);
  t.courses[0].title = "First";
  t.tags.push_back(std::make_shared<Tag>());
  t.tags[0]->name = "tag";
  t.languages = {"en"};
  t.extra = "x";
  t.schedule.append(1);
  t.settings["k"] = 1;
  t.klass = 3;
  return t;
}

// ---- Filling by the reading rules ----

struct FillCase {
  const char* name;
  const char* dict;      // what is filled in
  const char* field;     // which field is then read
  const char* expected;  // the field's value as JSON text ([v] wraps scalars)
};

class RecordFillTest : public testing::TestWithParam<FillCase> {};

TEST_P(RecordFillTest, FillsByTheReadingRules) {
  Teacher t = presetTeacher();
  t.fillFromDictionary(json(GetParam().dict));
  Json::Value got(Json::arrayValue);
  got.append(t.fieldValue(GetParam().field));
  EXPECT_EQ(compact(got), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFillTest,
    testing::Values(
        FillCase{"textIntoInt", R"({"uid":"10"})", "uid", "[10]"},
        FillCase{"textWithTailIntoInt", R"({"uid":" 42 apples"})", "uid", "[42]"},
        FillCase{"wordIntoInt", R"({"uid":"abc"})", "uid", "[0]"},
        FillCase{"realIntoInt", R"({"uid":1.9})", "uid", "[1]"},
        FillCase{"boolIntoInt", R"({"uid":true})", "uid", "[1]"},
        FillCase{"integerIntoText", R"({"nickname":12})", "nickname", R"(["12"])"},
        FillCase{"realIntoText", R"({"nickname":1.5})", "nickname", R"(["1.5"])"},
        FillCase{"wholeRealIntoText", R"({"nickname":2.0})", "nickname", R"(["2"])"},
        FillCase{"boolIntoText", R"({"nickname":false})", "nickname", R"(["0"])"},
        FillCase{"textIntoBool", R"({"vip":"false"})", "vip", "[false]"},
        FillCase{"yesIntoBool", R"({"vip":"YES"})", "vip", "[true]"},
        FillCase{"zeroIntoBool", R"({"vip":0})", "vip", "[false]"},
        FillCase{"textIntoFloat", R"({"rating":"2.5"})", "rating", "[2.5]"},
        FillCase{"textIntoNested", R"({"mainCourse":{"lessons":"8"}})", "mainCourse",
                 R"([{"lessons":8,"price":0.0,"title":""}])"},
        FillCase{"nullLeavesInt", R"({"uid":null})", "uid", "[7]"},
        FillCase{"nullLeavesText", R"({"nickname":null})", "nickname", R"(["keep"])"},
        FillCase{"nullLeavesOptional", R"({"intro":null})", "intro", R"(["hello"])"},
        FillCase{"nullLeavesRecord", R"({"nextCourse":null})", "nextCourse",
                 R"([{"lessons":0,"price":0.0,"title":"Next"}])"},
        FillCase{"missingLeaves", R"({"other":1})", "uid", "[7]"},
        FillCase{"arrayIntoText", R"({"nickname":[1]})", "nickname", R"(["keep"])"},
        FillCase{"dictionaryIntoInt", R"({"uid":{"a":1}})", "uid", "[7]"},
        FillCase{"textIntoRecord", R"({"mainCourse":"x"})", "mainCourse",
                 R"([{"lessons":2,"price":0.0,"title":"Main"}])"},
        FillCase{"dictionaryIntoRecordArray", R"({"courses":{}})", "courses",
                 R"([[{"lessons":0,"price":0.0,"title":"First"}]])"},
        FillCase{"recordArraySkipsNonDictionaries",
                 R"({"courses":[{"title":"a"},5,"x",{"title":"b"}]})", "courses",
                 R"([[{"lessons":0,"price":0.0,"title":"a"},{"lessons":0,"price":0.0,"title":"b"}]])"},
        FillCase{"sharedRecordArray", R"({"tags":[{"name":"n1"},[],{"name":2}]})", "tags",
                 R"([[{"name":"n1"},{"name":"2"}]])"},
        FillCase{"textArrayTakesScalars", R"({"languages":["zh",5,true,null,[1],{}]})",
                 "languages", R"([["zh","5","1"]])"},
        FillCase{"valueTakesAnything", R"({"extra":{"deep":[1]}})", "extra",
                 R"([{"deep":[1]}])"},
        FillCase{"arrayFieldRefusesDictionary", R"({"schedule":{"a":1}})", "schedule", "[[1]]"},
        FillCase{"arrayFieldTakesArray", R"({"schedule":[2,3]})", "schedule", "[[2,3]]"},
        FillCase{"dictionaryFieldRefusesArray", R"({"settings":[1]})", "settings",
                 R"([{"k":1}])"},
        FillCase{"keywordKey", R"({"class":"5"})", "class", "[5]"},
        FillCase{"overflowIntoInt32Saturates", R"({"class":"99999999999"})", "class",
                 "[2147483647]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFillTest, NotADictionaryChangesNothing) {
  Teacher t = presetTeacher();
  const Json::Value before = t.toDictionary();
  t.fillFromDictionary(json(R"([{"uid":1}])"));
  t.fillFromDictionary(Json::Value("uid"));
  t.fillFromDictionary(Json::Value());
  EXPECT_EQ(t.toDictionary(), before);
}

TEST(RecordFillTest, NestedRecordShowsOnlyItsDictionary) {
  Teacher t = presetTeacher();
  t.fillFromDictionary(json(R"({"mainCourse":{"price":3}})"));
  EXPECT_EQ(t.mainCourse.title, "");
  EXPECT_EQ(t.mainCourse.lessons, 0);
  EXPECT_EQ(t.mainCourse.price, 3.0);
}

// ---- Dictionaries ----

TEST(RecordDictionaryTest, LeavesOutFieldsThatHoldNone) {
  Teacher t;
  const Json::Value d = t.toDictionary();
  EXPECT_FALSE(d.isMember("intro"));
  EXPECT_FALSE(d.isMember("nextCourse"));
  EXPECT_FALSE(d.isMember("extra"));
  EXPECT_TRUE(d.isMember("nickname"));
  EXPECT_EQ(d["courses"], Json::Value(Json::arrayValue));
  t.intro = "";
  EXPECT_EQ(t.toDictionary()["intro"], Json::Value(""));
}

TEST(RecordDictionaryTest, WalksOwnClassThenBases) {
  Teacher t;
  std::vector<std::string> classes;
  for (const plat::RecordFields* table = &t.recordFields(); table; table = table->base) {
    classes.push_back(table->className);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"Teacher", "Person", "Record"}));
  EXPECT_EQ(std::string(t.recordFields().begin()->name), "mainCourse");

  Renamed r;
  r.nickname = "own";
  r.Person::nickname = "base";
  EXPECT_EQ(r.toDictionary()["nickname"], Json::Value("own"));
  r.fillFromDictionary(json(R"({"nickname":"new"})"));
  EXPECT_EQ(r.nickname, "new");

  PlainPerson p;
  p.uid = 9;
  EXPECT_EQ(p.toDictionary()["uid"], Json::Value(9));
  EXPECT_EQ(p.recordFields().count, 0u);
}

TEST(RecordDictionaryTest, CompactJsonOfARecord) {
  Course c;
  c.title = "Math";
  c.lessons = 3;
  c.price = 9.5;
  EXPECT_EQ(c.toJson(plat::json::Style::kCompact), R"({"lessons":3,"price":9.5,"title":"Math"})");
  Person p;
  p.rating = 0.1f;
  // A float is written as the digits it shows, not its double expansion.
  EXPECT_NE(p.toJson(plat::json::Style::kCompact).find(R"("rating":0.1,)"), std::string::npos);
  EXPECT_NE(p.toJson().find('\n'), std::string::npos);
}

// ---- Round trips ----

TEST(RecordRoundTripTest, NestedRecordsAndArraysThroughDictionaries) {
  Teacher x = presetTeacher();
  x.courses.resize(3);
  x.courses[1].title = "中文课";
  x.courses[1].price = 0.1;
  x.courses[2].lessons = -4;
  x.tags.push_back(std::make_shared<Tag>());
  x.tags[1]->name = "\U0001F600";
  x.languages = {"en", "zh-Hans", ""};
  x.extra = json(R"({"a":[1,2.5,"s",null]})");
  x.rating = 0.3f;

  const Json::Value once = x.toDictionary();
  const Teacher y = plat::recordFromDictionary<Teacher>(once);
  EXPECT_EQ(y.toDictionary(), once);
  EXPECT_EQ(compact(y.toDictionary()), compact(once));
  EXPECT_EQ(y.courses.size(), 3u);
  EXPECT_EQ(y.tags[1]->name, "\U0001F600");
  EXPECT_EQ(y.rating, 0.3f);

  // And through JSON text.
  const Teacher z = plat::recordFromDictionary<Teacher>(json(x.toJson().c_str()));
  EXPECT_EQ(z.toDictionary(), once);
}

TEST(RecordRoundTripTest, RecordsOfTheirOwnKind) {
  Comment root;
  root.text = "root";
  auto reply = std::make_shared<Comment>();
  reply->text = "reply";
  auto deeper = std::make_shared<Comment>();
  deeper->text = "deeper";
  reply->replies.push_back(deeper);
  root.replies.push_back(reply);
  const Json::Value d = root.toDictionary();
  EXPECT_EQ(compact(d),
            R"({"replies":[{"replies":[{"replies":[],"text":"deeper"}],"text":"reply"}],"text":"root"})");
  EXPECT_EQ(plat::recordFromDictionary<Comment>(d).toDictionary(), d);
}

// ---- Fields by name ----

TEST(RecordFieldTest, KindsComeFromMemberTypes) {
  Teacher t;
  const std::pair<const char*, plat::FieldKind> expected[] = {
      {"nickname", plat::FieldKind::kText},     {"intro", plat::FieldKind::kText},
      {"uid", plat::FieldKind::kLong},          {"class", plat::FieldKind::kInt},
      {"vip", plat::FieldKind::kBool},          {"rating", plat::FieldKind::kFloat},
      {"mainCourse", plat::FieldKind::kRecord}, {"nextCourse", plat::FieldKind::kRecord},
      {"courses", plat::FieldKind::kRecordArray}, {"tags", plat::FieldKind::kRecordArray},
      {"languages", plat::FieldKind::kTextArray}, {"extra", plat::FieldKind::kValue},
      {"schedule", plat::FieldKind::kArray},    {"settings", plat::FieldKind::kDictionary},
  };
  for (const auto& [name, kind] : expected) {
    const plat::RecordField* f = t.findField(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->kind, kind) << name;
  }
  EXPECT_EQ(t.findField("klass"), nullptr);
  EXPECT_EQ(t.findField("missing"), nullptr);
  EXPECT_EQ(t.findField(""), nullptr);
  EXPECT_EQ(Course().findField("price")->kind, plat::FieldKind::kDouble);
}

TEST(RecordFieldTest, SetAndReadByName) {
  Teacher t = presetTeacher();
  EXPECT_TRUE(t.setField("uid", Json::Value("42")));
  EXPECT_EQ(t.uid, 42);
  EXPECT_TRUE(t.setField("nickname", Json::Value("")));
  EXPECT_EQ(t.nickname, "");
  EXPECT_FALSE(t.setField("nope", Json::Value(1)));
  EXPECT_FALSE(t.setField("nickname", Json::Value(Json::arrayValue)));
  EXPECT_FALSE(t.setField("uid", Json::Value()));
  EXPECT_EQ(t.uid, 42);
  // Null clears what can hold none.
  EXPECT_TRUE(t.setField("intro", Json::Value()));
  EXPECT_FALSE(t.intro.has_value());
  EXPECT_TRUE(t.setField("nextCourse", Json::Value()));
  EXPECT_EQ(t.nextCourse, nullptr);
  EXPECT_TRUE(t.fieldValue("nextCourse").isNull());
  EXPECT_TRUE(t.fieldValue("missing").isNull());
  EXPECT_EQ(t.fieldValue("mainCourse")["title"], Json::Value("Main"));
}

}  // namespace

namespace {

// Fields that may hold none, and a dictionary of byte strings.
struct Tagged : plat::Record {
  PLAT_RECORD(Tagged)
  std::map<std::string, std::string> values;
  std::optional<std::map<std::string, std::string>> extras;
  std::optional<std::vector<std::string>> names;
  std::optional<int64_t> count;
};

}  // namespace

PLAT_RECORD_FIELDS(Tagged, plat::Record, PLAT_FIELD(values), PLAT_FIELD(extras),
                   PLAT_FIELD(names), PLAT_FIELD(count))

namespace {

TEST(RecordOptionalTest, NoneIsLeftOutAndAnEmptyValueIsKept) {
  Tagged none;
  const Json::Value empty = none.toDictionary();
  EXPECT_TRUE(empty["values"].isObject()) << "a plain map is always present";
  EXPECT_FALSE(empty.isMember("extras"));
  EXPECT_FALSE(empty.isMember("names"));
  EXPECT_FALSE(empty.isMember("count"));

  Tagged set;
  set.extras.emplace();
  set.names.emplace();
  set.count = 0;
  const Json::Value dict = set.toDictionary();
  EXPECT_TRUE(dict["extras"].isObject());
  EXPECT_TRUE(dict["names"].isArray());
  EXPECT_EQ(dict["count"].asInt64(), 0);
}

TEST(RecordOptionalTest, ByteValuesRoundTripWholeAndNullClears) {
  Tagged original;
  original.values = {{"a", std::string("x\0y", 3)}, {"b", ""}};
  original.extras = std::map<std::string, std::string>{{"k", std::string("\0", 1)}};
  original.names = std::vector<std::string>{"n1", "n2"};
  original.count = 7;
  Tagged back = plat::recordFromDictionary<Tagged>(original.toDictionary());
  EXPECT_EQ(back.values, original.values);
  EXPECT_EQ(back.extras, original.extras);
  EXPECT_EQ(back.names, original.names);
  EXPECT_EQ(back.count, 7);

  EXPECT_TRUE(back.setField("extras", Json::Value()));
  EXPECT_FALSE(back.extras.has_value());
  EXPECT_FALSE(back.setField("values", Json::Value(Json::arrayValue)));
  EXPECT_EQ(back.values, original.values) << "a refused value leaves the field";
  EXPECT_FALSE(back.setField("count", Json::Value(Json::objectValue)));
  EXPECT_EQ(back.count, 7);
}

}  // namespace
