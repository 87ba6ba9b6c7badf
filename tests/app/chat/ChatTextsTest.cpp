// The readers of application messages in IM texts, as a table of texts
// and what each becomes, with the English texts of the chat's tables.
#include <gtest/gtest.h>

#include <string>

#include "app/chat/BQFindUserModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/IMMgr.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chattextstest {

using ChatTextsTest = chattest::ChatTest;

struct ReadCase {
  const char* json;
  int kind;
  const char* text;
  const char* title;
};

TEST_F(ChatTextsTest, EachTypeReadsAsItsKindAndText) {
  const ReadCase cases[] = {
      {"hello", 0, "hello", ""},
      {"[1, 2]", 0, "[1, 2]", ""},
      {R"({"type": "902", "text": "new"})", 0, " (Update Tavolen to see this message.)", ""},
      {R"({"type": "5501", "text": "x"})", 0, "The call ended before the lesson began", ""},
      {R"({"type": "5502", "value": "25"})", 0, "Lesson time: 25 minutes", ""},
      {R"({"type": "5502", "value": 25})", 0, "Lesson time: 25 minutes", ""},
      {R"({"type": "TEACHERREFUSED", "value": ""})", 0,
       "The teacher refused your request for instruction.", ""},
      {R"({"type": "INVTEACHFAILD", "text": "call_offline_teacher_send_msg"})", 0,
       "A student tried to call you while you were away.", ""},
      {R"({"type": 901})", 1, "The group is open: welcome, super students!", ""},
      {R"({"type": "901"})", 1, "The group is open: welcome, super students!", ""},
      {R"({"type": "801", "value": "77", "title": "Live", "image": "a.png"})", 4,
       "The teacher has started a live class", "Live"},
      // About another user: no expiry title.
      {R"({"type": "601", "text": "{\"student_nickname\": \"Ann\", \"student_uid\": 7, \"teacher_nickname\": \"Tom\", \"expire_time\": 1767268800}"})",
       2, "Ann joined the group", ""},
      // About the signed-in user (5001): the expiry date, noon UTC, so the
      // same day in every zone.
      {R"({"type": "601", "text": "{\"student_nickname\": \"Ann\", \"student_uid\": 5001, \"teacher_nickname\": \"Tom\", \"expire_time\": 1767268800}"})",
       2, "You became a super student of Tom and joined the group", "Valid until 2026-01-01"},
  };
  for (const ReadCase& c : cases) {
    const auto model = IMMgr::sharedInstance().getImTextTypeWithJosn(c.json);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->textType, c.kind) << c.json;
    EXPECT_EQ(model->text, c.text) << c.json;
    EXPECT_EQ(model->title, c.title) << c.json;
  }
}

TEST_F(ChatTextsTest, NumbersOfTheMessageBecomeTheirTexts) {
  const auto model = IMMgr::sharedInstance().getImTextTypeWithJosn(
      R"({"type": "602", "text": "{\"teacher_uid\": 1024, \"expire_time\": 1767268800000, \"foo\": 1, \"group_id\": null}"})");
  EXPECT_EQ(model->textType, 5);
  EXPECT_EQ(model->type, "602");
  EXPECT_EQ(model->teacher_uid, "1024");
  EXPECT_EQ(model->expire_time, "1767268800000");
  EXPECT_EQ(model->group_id, "");
}

struct RemainCase {
  int days;
  const char* whole;
  const char* tail;
};

TEST_F(ChatTextsTest, TheReminderColoursItsTail) {
  const RemainCase cases[] = {
      {0, "Ann, your service in 汉语 group has ended. Buy again", "Buy again"},
      {1, "Ann, your super-student service ends in 1 day. Renew now", "Renew now"},
      {5, "Ann, your super-student service ends in 5 days. Renew now", "Renew now"},
  };
  for (const RemainCase& c : cases) {
    Json::Value inner(Json::objectValue);
    inner["nickname"] = "Ann";
    inner["remain_day"] = c.days;
    inner["group_name"] = "汉语 group";
    Json::Value outer(Json::objectValue);
    outer["type"] = "701";
    outer["text"] = plat::json::write(inner, plat::json::Style::kCompact);
    const auto model = IMMgr::sharedInstance().getImTextTypeWithJosn(
        plat::json::write(outer, plat::json::Style::kCompact));
    EXPECT_EQ(model->textType, 3);
    EXPECT_EQ(model->remain_day, c.days);
    ASSERT_EQ(model->attributedText.string(), c.whole) << c.days;
    const std::string whole = c.whole;
    const size_t tailAt = plat::text::utf16Length(whole.substr(0, whole.size() - std::string(c.tail).size()));
    plat::text::Range run{};
    const auto attributes = model->attributedText.attributesAtIndex(tailAt, &run);
    ASSERT_TRUE(attributes.foregroundColor) << c.days;
    EXPECT_EQ(*attributes.foregroundColor, plat::ui::Color::fromBytes(73, 142, 227, 1));
    EXPECT_EQ(run.location, tailAt);
    EXPECT_EQ(run.length, plat::text::utf16Length(c.tail));
    EXPECT_FALSE(model->attributedText.attributesAtIndex(0).foregroundColor) << "the first part stays plain";
  }
}

TEST_F(ChatTextsTest, OnlyTheLessonTypesHaveAPreview) {
  IMMgr& im = IMMgr::sharedInstance();
  EXPECT_EQ(im.getMsgJosn("plain"), std::optional<std::string>("plain"));
  EXPECT_EQ(im.getMsgJosn(R"({"type": "5502", "value": "9"})"),
            std::optional<std::string>("Lesson time: 9 minutes"));
  EXPECT_EQ(im.getMsgJosn(R"({"type": "601"})"), std::nullopt);
  EXPECT_EQ(im.getMsgJosn(R"({"value": "9"})"), std::nullopt);
}

TEST_F(ChatTextsTest, TeacherListEntriesReadTheirBadgesByTheReadingRules) {
  const BQFindUserModel teacher = BQFindUserModel::initWithDic(
      *plat::json::parse(R"({"uid": 5, "nickname": "Tom", "is_hot": 1, "is_best": "0", "vip_status": "1"})"));
  EXPECT_EQ(teacher.uid, "5");
  EXPECT_EQ(teacher.nickname, "Tom");
  EXPECT_TRUE(teacher.is_hot);
  EXPECT_FALSE(teacher.is_best);
  EXPECT_EQ(teacher.vip_status, 1);
}

}  // namespace chattextstest
