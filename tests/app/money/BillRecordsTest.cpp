// Bill records: the notice flag, the description that overrides the
// bill's own fields, the other party of playback bills and the course of
// live bills read from their nested JSON texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/money/BillCell.h"
#include "platform/Json.h"

namespace billrecordstest {

// A text that doesn't parse is recorded as a failure but doesn't end the test. The caller goes on
// with a null value, so checks further down may fail too; the streamed text tells which input was
// at fault.
Json::Value dicOf(const std::string& text) {
  const auto parsed = plat::json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(Json::Value());
}

// A description text holding a course_content text.
std::string descriptionWithCourse(const std::string& courseContent, const std::string& more = "") {
  // The course goes in as a text, so writing the description escapes it: JSON inside JSON. A
  // reader has to parse order_desc first and then course_content to reach "image" and "msg".
  Json::Value description(Json::objectValue);
  description["title"] = "description title";
  description["course_content"] = courseContent;
  if (!more.empty()) description["nickname"] = more;
  return plat::json::write(description, plat::json::Style::kCompact);
}

TEST(BillRecordsTest, TheNoticeFlagFollowsANonEmptyNoticeId) {
  struct Case {
    const char* dic;
    bool rightNowPay;
  };
  // A null id counts as no id, while the number 17 counts as one, so the flag depends on the id
  // having a non-empty text and not on its JSON type.
  for (const Case& c : std::vector<Case>{{R"({"repay_message_id": ""})", false},
                                         {R"({"serial_id": "1"})", false},
                                         {R"({"repay_message_id": null})", false},
                                         {R"({"repay_message_id": "m-17"})", true},
                                         {R"({"repay_message_id": 17})", true}}) {
    SCOPED_TRACE(c.dic);
    const BillCell bill = BillCell::initWithDic(dicOf(c.dic));
    EXPECT_EQ(bill.rightNowPay, c.rightNowPay);
    EXPECT_EQ(bill.detailType, BillCell::kDetailBill);
  }
}

TEST(BillRecordsTest, ALiveBillTakesItsCourseImageAndMessageOverTheDescription) {
  Json::Value dic(Json::objectValue);
  dic["order_src"] = 2;
  dic["title"] = "own title";
  dic["avatar"] = "own.jpg";
  dic["amount"] = "1500";
  // Three titles compete here: "own title" on the bill, "description title" from the helper and
  // "Everyday English" from the course. The course's has to win, so it must be applied after the
  // description's fields.
  dic["order_desc"] = descriptionWithCourse(R"({"image":"course/7.jpg","msg":"Everyday English"})");
  const BillCell bill = BillCell::initWithDic(dic);
  EXPECT_EQ(bill.avatar, "course/7.jpg");
  EXPECT_EQ(bill.title, "Everyday English");
  EXPECT_FLOAT_EQ(bill.amount, 1500) << "numeric texts fill numbers";
}

TEST(BillRecordsTest, ALiveBillWithoutACourseObjectEndsWithEmptyPictureAndTitle) {
  // Each description is itself a dictionary, so the live step does run; what is missing is a
  // course object: unreadable text, an array, no key at all, or an empty text. The picture and
  // title then end empty instead of falling back to the bill's own.
  for (const std::string& description :
       {descriptionWithCourse("not json"), descriptionWithCourse("[1,2]"), std::string(R"({"title":"t"})"),
        descriptionWithCourse("")}) {
    SCOPED_TRACE(description);
    Json::Value dic(Json::objectValue);
    dic["order_src"] = 2;
    dic["title"] = "own title";
    dic["avatar"] = "own.jpg";
    dic["order_desc"] = description;
    const BillCell bill = BillCell::initWithDic(dic);
    EXPECT_EQ(bill.avatar, "");
    EXPECT_EQ(bill.title, "");
  }
}

TEST(BillRecordsTest, PlaybackKindsKeepTheOtherPartyThenTheCourse) {
  for (int kind : {9, 12, 15}) {
    SCOPED_TRACE(kind);
    Json::Value description(Json::objectValue);
    description["avatar"] = "other.jpg";
    description["nickname"] = "Dan";
    description["course_content"] = R"({"image":"course.jpg","msg":"Replay"})";
    Json::Value dic(Json::objectValue);
    dic["order_src"] = kind;
    dic["order_desc"] = plat::json::write(description, plat::json::Style::kCompact);
    const BillCell bill = BillCell::initWithDic(dic);
    // The other party has to be kept before the course picture takes over avatar. Taken
    // afterwards, replay_other_avatar would read "course.jpg".
    EXPECT_EQ(bill.replay_other_avatar, "other.jpg");
    EXPECT_EQ(bill.replay_other_nickname, "Dan");
    EXPECT_EQ(bill.nickname, "Dan") << "the description's keys fill the bill too";
    EXPECT_EQ(bill.avatar, "course.jpg") << "the course picture replaces the description's avatar";
    EXPECT_EQ(bill.title, "Replay");
  }
  // Missing or null other party: empty texts; a number: its text.
  const BillCell bill = BillCell::initWithDic(
      dicOf(R"({"order_src": 9, "order_desc": "{\"avatar\": null, \"nickname\": 42}"})"));
  EXPECT_EQ(bill.replay_other_avatar, "");
  EXPECT_EQ(bill.replay_other_nickname, "42");
}

TEST(BillRecordsTest, OtherKindsTakeTheDescriptionsFieldsAndNothingMore) {
  // The bill carries its own value for each field that the description overrides, so a skipped
  // override shows: unpay_price would stay 300 instead of becoming 120.
  Json::Value dic = dicOf(R"({"order_src": 3, "nickname": "own", "unpay_price": 300, "avatar": "own.jpg"})");
  // The course is present on purpose. Kind 3 must not open it, so avatar stays "d.jpg" and doesn't
  // turn into "c".
  dic["order_desc"] = R"({"nickname":"Dan","unpay_price":"120","avatar":"d.jpg","course_content":"{\"image\":\"c\"}"})";
  const BillCell bill = BillCell::initWithDic(dic);
  EXPECT_EQ(bill.nickname, "Dan");
  EXPECT_FLOAT_EQ(bill.unpay_price, 120);
  EXPECT_EQ(bill.avatar, "d.jpg");
  EXPECT_EQ(bill.replay_other_avatar, "");
  EXPECT_EQ(bill.title, "");
}

TEST(BillRecordsTest, DescriptionsThatAreNoDictionaryLeaveTheBillAsItCame) {
  // "[1,2]" and "\"text\"" are valid JSON but no objects, and the last text breaks off after its
  // key. Success in parsing is therefore not enough for a description to be used.
  for (const char* description : {"", "no json", "[1,2]", "\"text\"", "{\"nickname\": "}) {
    SCOPED_TRACE(description);
    Json::Value dic = dicOf(R"({"order_src": 2, "nickname": "own", "title": "T", "avatar": "a.jpg"})");
    dic["order_desc"] = description;
    const BillCell bill = BillCell::initWithDic(dic);
    // The kind is 2, so running the course step would have emptied title and avatar. Their
    // survival shows that an unusable description stops the live handling as well.
    EXPECT_EQ(bill.nickname, "own");
    EXPECT_EQ(bill.title, "T");
    EXPECT_EQ(bill.avatar, "a.jpg");
  }
}

TEST(BillRecordsTest, WrongTypesReadAsEmptyValuesAndEntriesDeriveNothing) {
  const BillCell bill = BillCell::initWithDic(
      dicOf(R"({"amount": {"x": 1}, "type": [1], "nickname": null, "create_time": "1765800000000", "order_desc": 5})"));
  EXPECT_FLOAT_EQ(bill.amount, 0);
  EXPECT_EQ(bill.type, 0);
  EXPECT_EQ(bill.nickname, "");
  // The time in milliseconds needs a double: a float's 24 significant bits would round
  // 1765800000000 to a neighbouring value.
  EXPECT_DOUBLE_EQ(bill.create_time, 1765800000000.0);
  EXPECT_FALSE(BillCell::initWithDic(Json::Value("not a dictionary")).rightNowPay);

  // The entry holds a notice id, a live kind and a course, which would set the flag and replace
  // the avatar in initWithDic. Reading it as an entry must leave both alone.
  const BillCell entry = BillCell::initWithDetailData(
      dicOf(R"({"uid": "200001", "amount": 300, "repay_message_id": "m", "order_src": 2,
                "order_desc": "{\"course_content\": \"{\\\"image\\\": \\\"c\\\"}\"}", "avatar": "a.jpg"})"));
  EXPECT_EQ(entry.detailType, BillCell::kDetailEntry);
  EXPECT_FALSE(entry.rightNowPay);
  EXPECT_EQ(entry.avatar, "a.jpg");
  EXPECT_EQ(entry.uid, "200001");
}

}  // namespace billrecordstest
