// The live message records and the system line: their JSON as written
// (byte for byte) and read, the reader of a group message's first element, and the rules of
// the member count, the whiteboard status and the member changes.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveSystemMsgModel.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Json.h"

namespace livemsgobjtest {

std::shared_ptr<ZELTextElem> textElem(const std::string& text) {
  auto e = std::make_shared<ZELTextElem>();
  e->text = text;
  return e;
}

TEST(LiveMsgObjTest, RecordsWriteTheirFieldsThatHoldSomethingCompactly) {
  EXPECT_EQ(LiveMsgObj(kLiveMsgWhiteboardOpen, std::string(), std::string("5001")).getJsonStr(),
            R"({"sender":"5001","text":"","type":3})");
  EXPECT_EQ(LiveMsgObj::initWithType(kLiveMsgWhiteboardOpen, std::string(), std::nullopt).getJsonStr(),
            R"({"text":"","type":3})");
  EXPECT_EQ(LiveMsgObj(kLiveMsgChat, std::nullopt, std::nullopt).getJsonStr(), R"({"type":1})");
  EXPECT_EQ(LiveMsgObj(kLiveMsgChat, std::string("你好 \"x\""), std::string("7")).getJsonStr(),
            "{\"sender\":\"7\",\"text\":\"你好 \\\"x\\\"\",\"type\":1}");

  LiveMemberChangeMsgModel change;
  change.change_type = kLiveMemberEntered;
  change.total_number = 12;
  change.uid = "5001";
  change.is_superstudent = true;
  EXPECT_EQ(change.getJsonStr(), R"({"change_type":1,"is_superstudent":true,"total_number":12,"uid":"5001"})");
  LiveWbStatusModel status;
  status.isInSK = 1;
  EXPECT_EQ(status.getJsonStr(), R"({"isInSK":1})");
  status.bgUrl = "wb/bg-1.png";
  EXPECT_EQ(status.getJsonStr(), R"({"bgUrl":"wb/bg-1.png","isInSK":1})");
}

TEST(LiveMsgObjTest, TheSystemLineWritesItsNumbersAlwaysAndATextOnlyWhenSet) {
  struct Case {
    const char* name;
    LiveSystemMsgModel line;
    const char* json;
  };
  auto line = [](int64_t type, std::optional<std::string> content, std::optional<std::string> from,
                 std::optional<std::string> to, int64_t textType, std::optional<std::string> money) {
    LiveSystemMsgModel m;
    m.msgType = type;
    m.content = std::move(content);
    m.fromuid = std::move(from);
    m.touid = std::move(to);
    m.msgTextType = textType;
    m.moneyCount = std::move(money);
    return m;
  };
  const Case cases[] = {
      {"nothing set", line(0, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt), R"({"msgTextType":0,"msgType":0})"},
      {"a notice about a member", line(2, "followed", "7001", std::nullopt, 0, std::nullopt),
       R"({"content":"followed","fromuid":"7001","msgTextType":0,"msgType":2})"},
      {"a gift", line(2, std::nullopt, "7001", std::nullopt, 4, "500"),
       R"({"fromuid":"7001","moneyCount":"500","msgTextType":4,"msgType":2})"},
      {"a private line", line(3, "no coins", std::nullopt, "5001", 0, std::nullopt),
       R"({"content":"no coins","msgTextType":0,"msgType":3,"touid":"5001"})"},
      {"an empty text that is set", line(1, "", "", "", 1, ""),
       R"({"content":"","fromuid":"","moneyCount":"","msgTextType":1,"msgType":1,"touid":""})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line.getJsonStr(), c.json) << c.name;
    const auto back = LiveSystemMsgModel::initWithJsonStr(c.json);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->getJsonStr(), c.json) << c.name << ": read back, the same keys";
  }
}

TEST(LiveMsgObjTest, TextsThatAreNoJsonObjectGiveNoRecordAndMissingKeysStayEmpty) {
  for (const char* text : {"", "x", "[1,2]", "3", "\"s\"", "{\"type\":", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(LiveMsgObj::initWithJsonStr(text));
    EXPECT_FALSE(LiveMemberChangeMsgModel::initWithJsonStr(text));
    EXPECT_FALSE(LiveWbStatusModel::initWithJsonStr(text));
  }
  const auto empty = LiveMsgObj::initWithJsonStr("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->type, 0);
  EXPECT_FALSE(empty->text);
  EXPECT_FALSE(empty->sender);
  // Numbers as texts and texts as numbers, as records are read.
  const auto read = LiveMsgObj::initWithJsonStr(R"({"type":"14","text":"hi","sender":5001,"extra":1})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, 14);
  EXPECT_EQ(read->text, std::optional<std::string>("hi"));
  EXPECT_EQ(read->sender, std::optional<std::string>("5001"));
  // Written and read back.
  const LiveMsgObj round(kLiveMsgGift, std::string(R"({"gid":"3"})"), std::string("9"));
  const auto back = LiveMsgObj::initWithJsonStr(round.getJsonStr());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getJsonStr(), round.getJsonStr());
}

TEST(LiveMsgObjTest, TheReaderTakesTheFirstTextElementAndFallsBackToTheImSender) {
  // "sender" missing or empty: the IM message's sender.
  for (const char* json : {R"({"type":1,"text":"hello"})", R"({"type":1,"text":"hello","sender":""})"}) {
    const auto got = liveMsgFromElem(textElem(json).get(), "7002");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, kLiveMsgChat);
    EXPECT_EQ(got->text, std::optional<std::string>("hello"));
    EXPECT_EQ(got->sender, std::optional<std::string>("7002"));
  }
  const auto own = liveMsgFromElem(textElem(R"({"type":1,"text":"a","sender":"5001"})").get(), "7002");
  EXPECT_EQ(own->sender, std::optional<std::string>("5001"));
  // Text that is no JSON object: type 0, ignored by the rooms.
  const auto junk = liveMsgFromElem(textElem("not json").get(), "7002");
  ASSERT_TRUE(junk);
  EXPECT_EQ(junk->type, kLiveMsgFiller);
  // Not a text element: no record.
  auto custom = std::make_shared<ZELCustomElem>();
  custom->data = std::string(R"({"type":1})");
  EXPECT_FALSE(liveMsgFromElem(custom.get(), "7002"));
  EXPECT_FALSE(liveMsgFromElem(nullptr, "7002"));

  // Only element 0 of a message counts.
  ZELMessage first;
  first.addElem(custom);
  first.addElem(textElem(R"({"type":1})"));
  EXPECT_FALSE(liveMsgFromMessage(first));
  ZELMessage second;
  second.addElem(textElem(R"({"type":13,"sender":"8"})"));
  second.addElem(custom);
  const auto praise = liveMsgFromMessage(second);
  ASSERT_TRUE(praise);
  EXPECT_EQ(praise->type, kLiveMsgPraise);
  EXPECT_EQ(praise->sender, std::optional<std::string>("8"));
  EXPECT_FALSE(liveMsgFromMessage(ZELMessage()));
}

TEST(LiveMsgObjTest, TheMemberCountAndTheWhiteboardStatusAsViewersApplyThem) {
  struct CountCase {
    const char* text;
    int64_t count;
  };
  for (const CountCase& c : std::vector<CountCase>{{"12", 12}, {"abc", 0}, {"", 0}, {"7 people", 7}, {"-3", -3}}) {
    EXPECT_EQ(liveMemberCountFromText(c.text), c.count) << c.text;
  }
  struct WbCase {
    const char* text;
    bool open;
    std::optional<std::string> background;
  };
  const std::vector<WbCase> cases = {
      {R"({"isInSK":2})", true, std::nullopt},
      {R"({"isInSK":1,"bgUrl":"wb/a.png"})", true, "wb/a.png"},
      {R"({"isInSK":0,"bgUrl":"wb/a.png"})", false, "wb/a.png"},
      {R"({"isInSK":-1})", false, std::nullopt},
      {R"({"isInSK":1,"bgUrl":""})", true, std::nullopt},
      {"broken", false, std::nullopt},
  };
  for (const WbCase& c : cases) {
    SCOPED_TRACE(c.text);
    const LiveWbStatusEffect e = liveWbStatusEffect(c.text);
    EXPECT_EQ(e.open, c.open);
    EXPECT_EQ(e.background, c.background);
  }
  // The teacher's status from its board and the course's extension.
  EXPECT_EQ(liveWbStatusOfBoard(true, R"({"wb_status":1,"wb_bg_url":"wb/b.png"})").getJsonStr(),
            R"({"bgUrl":"wb/b.png","isInSK":1})");
  EXPECT_EQ(liveWbStatusOfBoard(false, "").getJsonStr(), R"({"isInSK":0})");
  EXPECT_EQ(liveWbStatusOfBoard(true, "not json").getJsonStr(), R"({"isInSK":1})");
}

TEST(LiveMsgObjTest, MemberChangesMoveTheCountAndOnlySuperStudentsTheList) {
  using List = LiveMemberChangeEffect::List;
  struct Case {
    const char* text;
    bool showsList;
    int64_t count;
    List list;
    bool selfSuper;
    bool selfMember;
  };
  const std::vector<Case> cases = {
      {R"({"change_type":1,"total_number":5,"uid":"7","is_superstudent":false})", true, 5, List::kUnchanged, false,
       false},
      {R"({"change_type":2,"total_number":4,"uid":"7","is_superstudent":false})", true, 4, List::kUnchanged, false,
       false},
      {R"({"change_type":1,"total_number":6,"uid":"5001","is_superstudent":false})", true, 6, List::kUnchanged, false,
       true},
      {R"({"change_type":1,"total_number":6,"uid":"7","is_superstudent":true})", true, 6, List::kAddFront, false,
       false},
      {R"({"change_type":2,"total_number":5,"uid":"7","is_superstudent":true})", true, 5, List::kRemove, false, false},
      {R"({"change_type":1,"total_number":6,"uid":"5001","is_superstudent":true})", true, 6, List::kAddFront, true,
       false},
      {R"({"change_type":1,"total_number":6,"uid":"7","is_superstudent":true})", false, 6, List::kUnchanged, false,
       false},
      {"garbled", true, 0, List::kUnchanged, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LiveMemberChangeEffect e = liveMemberChangeEffect(c.text, "5001", c.showsList);
    EXPECT_EQ(e.memberCount, c.count);
    EXPECT_EQ(e.list, c.list);
    EXPECT_EQ(e.selfEnteredAsSuperStudent, c.selfSuper);
    EXPECT_EQ(e.selfEnteredAsMember, c.selfMember);
  }
}

TEST(LiveMsgObjTest, OffsetsAreTheStampInMillisecondsLessTheBeginTime) {
  EXPECT_EQ(LiveIMMsgModel::offsetOf(1767225610, 1767225600000.0), 10000);
  EXPECT_EQ(LiveIMMsgModel::offsetOf(10, 500.7), 9499) << "truncated";
  EXPECT_EQ(LiveIMMsgModel::offsetOf(10, 10500.7), -500);
  EXPECT_EQ(LiveIMMsgModel::offsetOf(1767225600, 0), std::numeric_limits<int32_t>::max()) << "held at 32 bits";
  EXPECT_EQ(LiveIMMsgModel::offsetOf(0, 1767225600000.0), std::numeric_limits<int32_t>::min());
  auto msg = std::make_shared<ZELMessage>();
  const LiveIMMsgModel pair = LiveIMMsgModel::withBeginTime(msg, static_cast<double>(msg->timestamp()) * 1000 - 2500);
  EXPECT_EQ(pair.offsetTime, 2500);
  EXPECT_EQ(pair.message, msg);
  EXPECT_EQ(LiveIMMsgModel::initWithMsg(msg, 7).offsetTime, 7);
}

TEST(LiveMsgObjTest, TheCourseCarriesItsTeacherAndItsExtensionByName) {
  const auto course = LiveModel::formatWithDic(
      *plat::json::parse(R"({"course_id":"300001","teacher_uid":"200001","course_ext":"{\"wb_status\":1}"})"));
  EXPECT_EQ(course->teacher_uid, 200001);
  EXPECT_EQ(course->course_ext, R"({"wb_status":1})");
}

}  // namespace livemsgobjtest
