#include <gtest/gtest.h>

#include <set>

#include "app/core/ConstantUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ObjectUtil.h"
#include "app/core/StringUtil.h"
#include "app/core/UploadModel.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/ui/TextView.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

using apptest::AppTest;

struct StatusCase {
  const char* text;
  bool on;
};

TEST(ConstantUtilTest, StatusTextIsOnExactlyWhenItsIntegerValueIsOne) {
  const StatusCase cases[] = {{"1", true},   {" 1", true},   {"01", true},  {"1.9", true},
                              {"0", false},  {"2", false},   {"true", false}, {"", false},
                              {"-1", false}, {"11", false}};
  for (const StatusCase& c : cases) {
    EXPECT_EQ(ConstantUtil::getCommonStausByString(c.text), c.on) << "'" << c.text << "'";
  }
  EXPECT_EQ(ConstantUtil::getCommonStatusString(true), "1");
  EXPECT_EQ(ConstantUtil::getCommonStatusString(false), "0");
  EXPECT_TRUE(ConstantUtil::getCommonStausByInt(1));
  EXPECT_FALSE(ConstantUtil::getCommonStausByInt(2));
  EXPECT_FALSE(ConstantUtil::getCommonStausByInt(0));
}

struct MoneyCase {
  const char* in;
  const char* out;
};

TEST(StringUtilTest, FenAndYuanRoundOnTheBinaryValueTiesToEven) {
  const MoneyCase toYuan[] = {{"1999", "19.99"}, {"", "0.00"}, {"5", "0.05"},
                              {"abc", "0.00"},   {"100", "1.00"}, {"-250", "-2.50"}};
  for (const MoneyCase& c : toYuan) EXPECT_EQ(StringUtil::getYuanWithFen(c.in), c.out) << c.in;
  const MoneyCase toFen[] = {{"19.99", "1999"}, {"0.005", "0"}, {"0.015", "2"},
                             {"1.005", "100"},  {"x", "0"},     {"12", "1200"}};
  for (const MoneyCase& c : toFen) EXPECT_EQ(StringUtil::getFenWithYuan(c.in), c.out) << c.in;
}

TEST(StringUtilTest, RandomTextHasTheAskedNumberOfCapitalLetters) {
  EXPECT_EQ(StringUtil::getRandString(0), "");
  EXPECT_EQ(StringUtil::getRandString(-3), "");
  std::set<char> seen;
  for (int round = 0; round < 20; ++round) {
    const std::string s = StringUtil::getRandString(64);
    ASSERT_EQ(s.size(), 64u);
    for (char c : s) {
      ASSERT_TRUE(c >= 'A' && c <= 'Z') << s;
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 26u) << "1280 draws reach every letter";
}

class ObjectUtilTest : public AppTest {};

struct Lesson : plat::Record {
  PLAT_RECORD(Lesson)
  std::string title;
  int64_t minutes = 0;
};
PLAT_RECORD_FIELDS(Lesson, plat::Record, PLAT_FIELD(title), PLAT_FIELD(minutes))

struct HelperStudent : plat::Record {
  PLAT_RECORD(HelperStudent)
  std::optional<std::string> nickname;
  std::vector<Lesson> lessons;
};
PLAT_RECORD_FIELDS(HelperStudent, plat::Record, PLAT_FIELD(nickname), PLAT_FIELD(lessons))

struct HelperTeacher : HelperStudent {
  PLAT_RECORD(HelperTeacher)
  double price = 0;
};
PLAT_RECORD_FIELDS(HelperTeacher, HelperStudent, PLAT_FIELD(price))

TEST_F(ObjectUtilTest, OwnFieldsOnlyNilAsNullRecordsAsDictionaries) {
  HelperStudent s;
  s.lessons = {Lesson(), Lesson()};
  s.lessons[0].title = "Grammar";
  s.lessons[0].minutes = 25;
  const Json::Value data = ObjectUtil::getObjectData(s);
  ASSERT_TRUE(data.isMember("nickname"));
  EXPECT_TRUE(data["nickname"].isNull());
  ASSERT_EQ(data["lessons"].size(), 2u);
  EXPECT_EQ(data["lessons"][0]["title"], "Grammar");
  EXPECT_EQ(data["lessons"][0]["minutes"].asInt64(), 25);
  auto json = ObjectUtil::getJSON(s, plat::json::Style::kCompact);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"nickname\":null"), std::string::npos) << *json;

  HelperTeacher t;
  t.price = 2.5;
  t.nickname = "Ann";
  const Json::Value own = ObjectUtil::getObjectData(t);
  EXPECT_EQ(own.getMemberNames(), std::vector<std::string>{"price"})
      << "inherited fields are not included";
}

TEST_F(ObjectUtilTest, PrintLogsTheDescriptionForm) {
  plat::ConsoleLog::Capture capture;
  UploadModel m("a b.jpg", "hi", "t", 1, 2, "u", "g");
  ObjectUtil::print(m);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_NE(capture.messages()[0].find("imageurl = \"a b.jpg\";"), std::string::npos)
      << capture.messages()[0];
}

class NotificationUtilTest : public AppTest {};

TEST_F(NotificationUtilTest, ObserversRunBeforePostReturnsAndFilterBySender) {
  int any = 0;
  int fromSender = 0;
  Json::Value info;
  auto sender = plat::NotificationObject::make(std::string("sender"));
  NotificationUtil::registerNotification(
      this,
      [&](const plat::Notification& n) {
        ++any;
        info = n.userInfo;
      },
      "LANGUAGE_UPDATE");
  NotificationUtil::registerNotification(
      this, [&](const plat::Notification&) { ++fromSender; }, "LANGUAGE_UPDATE", sender);
  Json::Value ui;
  ui["k"] = 1;
  NotificationUtil::postNotification("LANGUAGE_UPDATE", {}, ui);
  EXPECT_EQ(any, 1);
  EXPECT_EQ(fromSender, 0);
  EXPECT_EQ(info["k"].asInt(), 1);
  NotificationUtil::postNotification("LANGUAGE_UPDATE", sender);
  EXPECT_EQ(any, 2);
  EXPECT_EQ(fromSender, 1);
  NotificationUtil::removeObserver(this);
  NotificationUtil::postNotification("LANGUAGE_UPDATE", sender);
  EXPECT_EQ(any, 2);
}

}  // namespace

namespace {

struct ColorCase {
  const char* text;
  int r, g, b;  // -1: the clear colour
};

TEST(StringUtilColorTest, HexTextsAfterTheirRules) {
  const ColorCase cases[] = {
      {" #ff8800 ", 255, 136, 0}, {"0xFF8800", 255, 136, 0}, {"FF8800", 255, 136, 0},
      {"\n#F2AD2E\t", 242, 173, 46}, {"#ff88", -1, 0, 0},      {"#ff880011", -1, 0, 0},
      {"ff880", -1, 0, 0},         {"", -1, 0, 0},            {"#GG8800", 0, 136, 0},
      {"0X#123456", 18, 52, 86},
  };
  for (const ColorCase& c : cases) {
    const plat::ui::Color color = StringUtil::colorWithHexString(c.text);
    if (c.r < 0) {
      EXPECT_EQ(color, plat::ui::Color::clearColor()) << "'" << c.text << "'";
      continue;
    }
    EXPECT_EQ(color, plat::ui::Color::rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1))
        << "'" << c.text << "'";
  }
}

TEST(StringUtilHeightTest, LongerTextsAreTallerAndTheInsetIsAdded) {
  const double one = StringUtil::heightForString("short", 200);
  const double many = StringUtil::heightForString(std::string(400, 'a') + " end of it", 200);
  EXPECT_GT(one, 16);
  EXPECT_GT(many, one * 2);
  EXPECT_DOUBLE_EQ(StringUtil::heightForString("short", 200), one) << "the same text, the same size";
}

TEST(StringUtilHeightTest, TextViewHeightGrowsWithItsText) {
  plat::ui::TextView view(plat::ui::Rect{{0, 0}, {200, 30}});
  view.setText("one line");
  const double one = StringUtil::heightForTextView(view, 200);
  view.setText(std::string(300, 'w') + " and more words to wrap");
  EXPECT_GT(StringUtil::heightForTextView(view, 200), one);
  EXPECT_GT(StringUtil::heightForTextView(view, 100), StringUtil::heightForTextView(view, 200));
}

}  // namespace
