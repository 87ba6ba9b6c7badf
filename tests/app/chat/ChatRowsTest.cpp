// The chat screen's rows: time separators on the manual clock, the
// conversion of stored and received messages into rows, and row heights.
#include <gtest/gtest.h>

#include <cmath>

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatTextCell.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "platform/ui/Screen.h"
#include "tests/app/chat/ChatRowsTestSupport.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatrowstest {

// A fixed base far from the manual clock's start, whole seconds.
constexpr int64_t kT = 1767225600;
// The peer is the other side of the one-to-one screen, and the owner is the user named in the
// group's information.
constexpr const char* kPeer = "7001";
constexpr const char* kOwner = "8001";

// Messages are converted by two screens, one for a person and one for a group. Each keeps its own
// last separator time, so messages given to one do not affect the separators of the other.
class ChatRowsTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    // The picture list is shared by the whole process, so it is emptied before and after each
    // test.
    BQImageArrayMgr::resetForTesting();
    person_ = std::make_shared<CountingChatScreen>();
    person_->setUid(kPeer);
    group_ = std::make_shared<CountingChatScreen>();
    group_->setGid("g1");
    // These values reappear in the expected rows: name and owner are copied into text rows, and
    // the notification becomes the notice a new student gets.
    auto info = std::make_shared<BQGroupInfoModel>();
    info->name = "Phonics";
    info->uid = kOwner;
    info->nickname = "Ms Owner";
    info->notification = "Homework on Friday";
    group_->setGroupInfo(info);
  }
  void TearDown() override {
    BQImageArrayMgr::resetForTesting();
    chattest::ChatTest::TearDown();
  }
  // Expected captions are looked up in the same table the screen is expected to use, so the tests
  // do not depend on the wording or the language.
  static std::string lang(const char* key) { return LangUtil::langForKey(key, "Tolvar"); }
  // Rows without the leading separator.
  static BQChatRows withoutTime(BQChatRows rows) {
    // A separator can stand only at the front of a converted message, so looking at the first row
    // is enough. The rows are taken by value, which leaves the caller's own list unchanged.
    if (!rows.empty() && std::dynamic_pointer_cast<BQChatTimeModel>(rows.front())) rows.erase(rows.begin());
    return rows;
  }

  std::shared_ptr<CountingChatScreen> person_;
  std::shared_ptr<CountingChatScreen> group_;
};

TEST_F(ChatRowsTest, SeparatorsAreDecidedAgainstTheLastSeparatorMade) {
  struct Step {
    // Counted from the base time and not from the previous step.
    int64_t offset;  // from kT
    bool separator;
  };
  // 30 s apart after a separator: none; 70 s after the separator (40 after
  // the previous message): one; exactly 60 s after it: none; 61 s: one.
  const Step steps[] = {{0, true}, {30, false}, {70, true}, {130, false}, {131, true}};
  for (const Step& s : steps) {
    BQChatRows rows = person_->modelFromMessage(message(kT + s.offset, false, kPeer, {text("hi")}), false);
    ASSERT_FALSE(rows.empty());
    auto time = std::dynamic_pointer_cast<BQChatTimeModel>(rows.front());
    EXPECT_EQ(time != nullptr, s.separator) << s.offset;
    if (time) {
      // The expected caption is built from the message's own time, not from the clock's present
      // time.
      const auto when = plat::WallTime(std::chrono::seconds(kT + s.offset));
      EXPECT_EQ(time->timeStr, TimeUtil::getTimestrWithDate(when, "MM-dd HH:mm"));
      EXPECT_EQ(rows.size(), 2u);
    }
  }
  // The value moves only when a separator is made. The message at 130 left it at 70, which is why
  // 131 is 61 s later and gets one.
  EXPECT_EQ(person_->lastTime(), static_cast<double>(kT + 131));
}

TEST_F(ChatRowsTest, ASendComparesNowWithTheLastSeparatorWithoutAbsoluteValue) {
  // Cut to whole seconds because message times are integers; the clock itself may carry a
  // fraction.
  const double now = std::floor(plat::Clock::current().unixSeconds());
  // The first send of a screen always gets one (last separator 0).
  auto first = person_->timeModelForSend();
  ASSERT_TRUE(first);
  // A send stores the clock's exact time, including any fraction, without rounding it to seconds.
  EXPECT_EQ(person_->lastTime(), plat::Clock::current().unixSeconds());
  EXPECT_FALSE(person_->timeModelForSend());
  clock_->advanceSeconds(60);
  EXPECT_FALSE(person_->timeModelForSend()) << "exactly 60 s is not over 60";
  // The refused attempt at 60 s did not move the last separator, so this single second brings the
  // distance to 61 s.
  clock_->advanceSeconds(1);
  EXPECT_TRUE(person_->timeModelForSend());
  // A message from ahead of the clock moves the separator past now: the
  // send that follows is not over 60 s, though the two lie 200 s apart.
  person_->modelFromMessage(message(static_cast<int64_t>(now) + 300, false, kPeer, {text("x")}), false);
  // The last separator now lies about 239 s ahead of the clock. Now minus that time is negative
  // and so not over 60; an absolute difference would have produced a separator here.
  EXPECT_FALSE(person_->timeModelForSend());
}

TEST_F(ChatRowsTest, AnOlderPageGetsSeparatorsAgainstTheLastOneMadeInEitherDirection) {
  // Newer rows first, as the screen shows them on opening.
  person_->modelFromMessage(message(kT, false, kPeer, {text("newest")}), false);
  // The older page below is measured from this time, because the newest message was the last to
  // get a separator.
  ASSERT_EQ(person_->lastTime(), static_cast<double>(kT));
  struct Step {
    int64_t offset;
    bool separator;
  };
  // The page oldest first: 200 s before the last separator gets one (the
  // difference is negative), then 30 s later none, 70 s later one.
  const Step page[] = {{-200, true}, {-170, false}, {-130, true}, {-75, false}, {-69, true}};
  // Traced: -200 lies 200 s from 0 and gets a separator, -170 lies 30 s from -200, -130 lies 70 s
  // from -200 and gets one, -75 lies 55 s from -130, and -69 lies 61 s from -130 and gets one.
  for (const Step& s : page) {
    BQChatRows rows = person_->modelFromMessage(message(kT + s.offset, false, kPeer, {text("old")}), false);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::dynamic_pointer_cast<BQChatTimeModel>(rows.front()) != nullptr, s.separator) << s.offset;
  }
}

TEST_F(ChatRowsTest, MessagesBecomeRowsByTheirFirstElementThatEndsTheWalk) {
  // The advert is JSON inside JSON: the outer text field is a string that has to be parsed a
  // second time, which is why its quotes are escaped.
  const std::string advert =
      R"({"type":"710","text":"{\"title\":\"Summer camp\",\"link\":\"https://x.test/a\",\"image\":\"a.jpg\",\"width\":300,\"height\":150}"})";
  struct Case {
    const char* name;
    std::vector<ElemFill> elems;
    std::vector<std::string> rows;
  };
  // An unknown element adds a placeholder row and the walk goes on, so two of them give two rows.
  // A text or a voice element ends the walk, so whatever follows it is dropped. Type 602 also ends
  // it, but without adding a row.
  const std::vector<Case> cases = {
      {"unknown then text", {custom(), text("hello")}, {"text:" + lang("updatedLook"), "text:hello"}},
      {"two texts", {text("first"), text("second")}, {"text:first"}},
      {"two unknown", {custom(), custom()}, {"text:" + lang("updatedLook"), "text:" + lang("updatedLook")}},
      {"602", {text(R"({"type":"602","text":"{\"uid\":\"1\"}"})")}, {}},
      {"602 then text", {text(R"({"type":"602","text":"{}"})"), text("never")}, {}},
      {"901", {text(R"({"type":"901"})")}, {"system"}},
      {"801", {text(R"({"type":"801","title":"Vowels live","image":"v.jpg","value":"42"})")}, {"living:Vowels live"}},
      {"710", {text(advert)}, {"advert:Summer camp"}},
      {"lesson type", {text(R"({"type":"5501"})")}, {"text:" + LangUtil::langForKey("Cancel one to one teaching", "Pexley")}},
      {"voice", {sound(7), text("after")}, {"sound"}},
      {"no elements", {}, {}},
  };
  int64_t t = kT;
  for (const Case& c : cases) {
    t += 1000;  // each message starts with a separator
    BQChatRows rows = person_->modelFromMessage(message(t, false, kPeer, c.elems), false);
    // Holds even for a message without elements or of type 602: the separator is made whether or
    // not the message gives a row of its own.
    ASSERT_FALSE(rows.empty()) << c.name;
    EXPECT_TRUE(std::dynamic_pointer_cast<BQChatTimeModel>(rows.front())) << c.name;
    // describe() turns each row into a short string such as \"text:hello\", so kind and content
    // are compared together.
    EXPECT_EQ(describe(withoutTime(rows)), c.rows) << c.name;
  }
}

TEST_F(ChatRowsTest, RowsCarryTheirMessageSideAndGroupFields) {
  // Kept in a variable so that the row can be checked to point to this very message object.
  auto received = message(kT, false, kPeer, {text("hi")});
  auto rows = withoutTime(group_->modelFromMessage(received, false));
  ASSERT_EQ(rows.size(), 1u);
  auto row = std::dynamic_pointer_cast<BQChatTextModel>(rows[0]);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->inMsg);
  EXPECT_EQ(row->msg, received);
  EXPECT_TRUE(row->isShowNickName);
  EXPECT_EQ(row->groupId, "g1");
  EXPECT_EQ(row->groupName, "Phonics");
  EXPECT_EQ(row->groupOwnerId, kOwner);
  EXPECT_EQ(row->groupOwnerName, "Ms Owner");
  // An ordinary text row leaves the sender empty. A group notice fills it in, because there the
  // message's sender is not the one to show.
  EXPECT_TRUE(row->sender.empty());

  // The time may repeat because this is the other screen, whose last separator is still unset.
  auto own = withoutTime(person_->modelFromMessage(message(kT, true, chattest::kUid, {sound(9)}), false));
  // at() throws when no row was made, so a missing row fails the test where plain indexing would
  // be undefined.
  auto voice = std::dynamic_pointer_cast<BQChatSoundModel>(own.at(0));
  ASSERT_TRUE(voice);
  EXPECT_FALSE(voice->inMsg);
  EXPECT_FALSE(voice->isShowNickName);
  EXPECT_EQ(voice->second, 9);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZELSoundElem>(voice->elem));
  // Voice rows of a group leave the group fields empty.
  auto groupVoice = std::dynamic_pointer_cast<BQChatSoundModel>(
      withoutTime(group_->modelFromMessage(message(kT + 500, false, kPeer, {sound(3)}), false)).at(0));
  ASSERT_TRUE(groupVoice);
  EXPECT_TRUE(groupVoice->isShowNickName);
  EXPECT_TRUE(groupVoice->groupId.empty());

  auto living = std::dynamic_pointer_cast<BQChatLivingModel>(withoutTime(group_->modelFromMessage(
      message(kT + 1000, false, kOwner, {text(R"({"type":"801","title":"T","image":"v.jpg","value":"42"})")}),
      false)).at(0));
  ASSERT_TRUE(living);
  EXPECT_EQ(living->image, "v.jpg");
  EXPECT_EQ(living->live_id, "42");
  EXPECT_TRUE(living->isShowNickName);
  EXPECT_TRUE(living->inMsg);

  auto advertMsg = message(kT + 2000, false, kOwner,
                           {text(R"({"type":"710","text":"{\"title\":\"A\",\"link\":\"https://x.test\",\"width\":300,\"height\":150}"})")});
  auto advert = std::dynamic_pointer_cast<BQChatAdvertModel>(withoutTime(group_->modelFromMessage(advertMsg, false)).at(0));
  ASSERT_TRUE(advert);
  EXPECT_EQ(advert->link, "https://x.test");
  EXPECT_EQ(advert->width, 300);
  EXPECT_EQ(advert->height, 150);
  EXPECT_TRUE(advert->inMsg);
  // An advert row keeps no link to its message, unlike text rows, so code handling rows must
  // expect an empty message here.
  EXPECT_FALSE(advert->msg);
  // No name is shown although the message came in a group, unlike the text, voice and live rows
  // above.
  EXPECT_FALSE(advert->isShowNickName);
}

TEST_F(ChatRowsTest, PicturesTakeTheirVersionsAndRegisterTheirBrowserEntry) {
  // Set to the person the screen talks with before any picture is converted, since the entries are
  // registered in this shared list.
  BQImageArrayMgr::sharedInstance().setUser(kPeer);
  struct Case {
    const char* name;
    std::string localPath;
    std::vector<Picture> pictures;
    // The first is the picture shown in the row, the second the one for the enlarged view.
    std::string path, pathBig;
    double width, height;
    bool registered;
    // The marker \"<msgId>\" stands for the id of the message, which is not known until the loop
    // has built it. An empty id or thumbnail means the local path is expected.
    std::string entryId, thumbnail, big;
  };
  // The row prefers the thumbnail and the enlarged view the original; each falls back to what is
  // there. With all three versions the row gets t.jpg at 200 by 160 and the enlarged view o.jpg,
  // and the large one goes unused. Without a thumbnail the entry has no message id, and without an
  // original its big picture is empty. A picture with no versions yet uses its local file at 100
  // by 100 and is not registered.
  const Case cases[] = {
      {"only large", "", {{4, "http://r.test/l.jpg", 800, 600}}, "http://r.test/l.jpg", "http://r.test/l.jpg",
       800, 600, true, "", "", ""},
      {"thumbnail and original", "", {{1, "http://r.test/o.jpg", 1000, 800}, {2, "http://r.test/t.jpg", 200, 160}},
       "http://r.test/t.jpg", "http://r.test/o.jpg", 200, 160, true, "<msgId>", "http://r.test/t.jpg",
       "http://r.test/o.jpg"},
      {"original only", "", {{1, "http://r.test/o.jpg", 640, 480}}, "http://r.test/o.jpg", "http://r.test/o.jpg",
       640, 480, true, "", "", "http://r.test/o.jpg"},
      {"all three", "", {{1, "http://r.test/o.jpg", 1000, 800}, {2, "http://r.test/t.jpg", 200, 160},
                         {4, "http://r.test/l.jpg", 800, 640}},
       "http://r.test/t.jpg", "http://r.test/o.jpg", 200, 160, true, "<msgId>", "http://r.test/t.jpg",
       "http://r.test/o.jpg"},
      {"own picture not yet uploaded", "/docs/up.png", {}, "/docs/up.png", "/docs/up.png", 100, 100, false, "", "",
       ""},
  };
  int64_t t = kT;
  for (const Case& c : cases) {
    // Emptied in each round, so the list size checked below is 0 or 1 for this picture alone.
    BQImageArrayMgr::sharedInstance().removeAll();
    t += 10;
    // A local path marks the user's own picture, so such a message is built as sent by the user
    // and the others as received.
    auto msg = message(t, c.localPath.empty() ? false : true, kPeer, {image(c.localPath, c.pictures)});
    auto rows = withoutTime(person_->modelFromMessage(msg, false));
    ASSERT_EQ(rows.size(), 1u) << c.name;
    auto row = std::dynamic_pointer_cast<BQChatImageModel>(rows[0]);
    ASSERT_TRUE(row) << c.name;
    EXPECT_EQ(row->path, c.path) << c.name;
    EXPECT_EQ(row->pathBig, c.pathBig) << c.name;
    EXPECT_EQ(row->picWidth, c.width) << c.name;
    EXPECT_EQ(row->picHeight, c.height) << c.name;
    const auto& list = BQImageArrayMgr::sharedInstance().array();
    ASSERT_EQ(list.size(), c.registered ? 1u : 0u) << c.name;
    if (!c.registered) continue;
    const std::string id = std::string(c.entryId) == "<msgId>" ? msg->msgId() : c.localPath;
    EXPECT_EQ(list[0]->imageId(), id) << c.name;
    EXPECT_EQ(list[0]->thumbnail(), c.thumbnail.empty() ? c.localPath : c.thumbnail) << c.name;
    EXPECT_EQ(list[0]->bigIma(), c.big) << c.name;
    EXPECT_EQ(list[0]->time(), static_cast<double>(t)) << c.name;
  }
}

TEST_F(ChatRowsTest, MembersJoiningAddNoRowAndAskForTheNewMembersOnlyWhenNew) {
  // The recorder has to be in place before the first conversion, otherwise a request for members
  // would go unnoticed.
  chattest::RecordingGroupManager& groups = recordGroups();
  // The same event is converted once as history and once as new, each time followed by a second
  // event that is history. Four conversions must lead to a single request.
  for (bool isNew : {false, true}) {
    auto msg = message(kT, false, "@TIM#SYSTEM", {tips(1, {"u1", "u2"}, "")});
    group_->modelFromMessage(msg, isNew);
    EXPECT_TRUE(withoutTime(group_->modelFromMessage(message(kT + 1, false, "@TIM#SYSTEM", {tips(1, {"u3"}, "")}),
                                                     false))
                    .empty());
  }
  // The request is not made during the conversion itself but through the main loop, which
  // therefore has to run before the recorded operations are read.
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(groups.ops.size(), 1u) << "only the new event asks";
  // rfind with position 0 is a test for a prefix: operation and group must match, and what follows
  // them is left open.
  EXPECT_EQ(groups.ops[0].rfind("GetGroupMembersV2:g1:", 0), 0u) << groups.ops[0];
  // A joined event with nobody in it is an unrecognised element.
  EXPECT_EQ(describe(withoutTime(group_->modelFromMessage(message(kT + 2, false, "x", {tips(1, {}, "")}), false))),
            std::vector<std::string>{"text:" + lang("updatedLook")});
}

TEST_F(ChatRowsTest, GroupChangesShowTheirFirstChange) {
  using Info = imcore::pb::Msg_GroupTipsElem_GroupInfo;
  struct Case {
    const char* name;
    // May be empty, which stands for a change event that lists no change.
    std::function<void(Info&)> changes;
    std::vector<std::string> rows;
  };
  const std::string notice = "text:" + lang("group_bulletin") + ":Bring your book";
  // Only one change is turned into a row, and the introduction is looked at before the notice.
  // With both set the introduction wins, and as it has no row of its own the placeholder appears
  // and the notice \"x\" is not shown.
  const Case cases[] = {
      {"name", [](Info& i) { i.set_group_name("Phonics 2"); }, {"system"}},
      {"notice", [](Info& i) { i.set_notification("Bring your book"); }, {notice}},
      {"introduction first", [](Info& i) { i.set_introduction("hello"); i.set_notification("x"); },
       {"text:" + lang("updatedLook")}},
      {"nothing changed", {}, {"text:" + lang("updatedLook")}},
  };
  int64_t t = kT;
  for (const Case& c : cases) {
    group_->groupRefreshes = 0;
    t += 1;
    // Converted as new, since the group's information is refreshed for new events and not for
    // history.
    auto rows = withoutTime(group_->modelFromMessage(message(t, false, "x", {tips(6, {}, "Phonics 2", c.changes)}), true));
    EXPECT_EQ(describe(rows), c.rows) << c.name;
    // An empty function counts as false, so the event without changes expects no refresh. The
    // other three expect exactly one, even where the row is a mere placeholder.
    EXPECT_EQ(group_->groupRefreshes, c.changes ? 1 : 0) << c.name;
  }
  // The table above sees this row only as \"system\", so its type and wording are checked here on
  // a row converted as history.
  auto nameRow = std::dynamic_pointer_cast<BQImTextTypeModel>(withoutTime(group_->modelFromMessage(
      message(t + 1, false, "x", {tips(6, {}, "Phonics 2", [](Info& i) { i.set_group_name("Phonics 2"); })}),
      false)).at(0));
  ASSERT_TRUE(nameRow);
  EXPECT_EQ(nameRow->textType, BQImTextTypeText);
  EXPECT_EQ(nameRow->text, lang("group_name") + ":Phonics 2");
  EXPECT_EQ(group_->groupRefreshes, 0) << "history does not refresh";
}

TEST_F(ChatRowsTest, AGroupNoticeRowComesFromTheOwner) {
  using Info = imcore::pb::Msg_GroupTipsElem_GroupInfo;
  // The first round has another user as owner, the second the signed-in user, which moves the
  // notice to the sent side.
  for (const std::string& owner : {std::string(kOwner), std::string(chattest::kUid)}) {
    group_->groupInfo()->uid = owner;
    // The message comes from \"x\" and is marked as received in both rounds. Sender and side of
    // the row can therefore only come from the group's owner.
    auto msg = message(kT, false, "x", {tips(6, {}, "", [](Info& i) { i.set_notification("Quiet please"); })});
    auto row = std::dynamic_pointer_cast<BQChatTextModel>(withoutTime(group_->modelFromMessage(msg, false)).at(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sender, owner);
    EXPECT_EQ(row->inMsg, owner != chattest::kUid) << owner;
    EXPECT_EQ(row->msg, msg);
    EXPECT_EQ(row->groupOwnerId, owner);
    EXPECT_TRUE(row->isShowNickName);
  }
}

TEST_F(ChatRowsTest, AJoinedStudentLineNamesTheGroupAndTheNewStudentGetsTheNotice) {
  // The escaped quotes stay in the string as they are, because the finished body is placed inside
  // the quotes of another JSON text. The %s takes the student's uid.
  const std::string inner = R"({\"student_uid\":\"%s\",\"student_nickname\":\"Amy\",\"teacher_nickname\":\"Tom\",\"expire_time\":\"1767225600\"})";
  auto joined = [&](const std::string& uid) {
    std::string body = plat::text::format(inner.c_str(), uid.c_str());
    return text("{\"type\":\"601\",\"text\":\"" + body + "\"}");
  };
  // A student other than the signed-in user gives a single line and no notice.
  auto other = withoutTime(group_->modelFromMessage(message(kT, false, "x", {joined("9999")}), false));
  ASSERT_EQ(other.size(), 1u);
  auto line = std::dynamic_pointer_cast<BQImTextTypeModel>(other[0]);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "Amy" + lang("join") + "Phonics");

  auto mine = withoutTime(group_->modelFromMessage(message(kT + 1, false, "x", {joined(chattest::kUid)}), false));
  ASSERT_EQ(describe(mine), (std::vector<std::string>{"system", "text:" + lang("group_bulletin") + ":Homework on Friday"}));
  auto own = std::dynamic_pointer_cast<BQImTextTypeModel>(mine[0]);
  // Only the end of the line is fixed here: the group's name, a full-width comma and the row's
  // title. The wording before it is left open.
  const std::string tail = "Phonics，" + own->title;
  // The sizes are unsigned, so a text shorter than the tail would make the subtraction below wrap
  // around. ASSERT leaves the test before that can happen.
  ASSERT_GE(own->text.size(), tail.size());
  EXPECT_EQ(own->text.substr(own->text.size() - tail.size()), tail) << own->text;
  EXPECT_FALSE(own->title.empty());
  // Without a notice the student gets only the line.
  group_->groupInfo()->notification.clear();
  EXPECT_EQ(withoutTime(group_->modelFromMessage(message(kT + 2, false, "x", {joined(chattest::kUid)}), false)).size(), 1u);
}

TEST_F(ChatRowsTest, RowHeights) {
  // The width left for text is the screen's width less 121 points, so the number of words per line
  // depends on the screen and is worked out, not fixed.
  const double labelWidth = plat::ui::Screen::mainScreen().bounds().width() - 121;
  // Three lines of ten-letter words in the 16-point text: as many a line as
  // fit the label's width.
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(16);
  const std::string threeLines =
      chatrowstest::tenLetterWords(3 * chatrowstest::tenLetterWordsPerLine(font, labelWidth));
  const double line = font.lineHeight();
  auto textRow = [](const std::string& body, bool inMsg, bool nick) {
    auto row = std::make_shared<BQChatTextModel>();
    row->msgText = body;
    row->inMsg = inMsg;
    row->isShowNickName = nick;
    return row;
  };
  // The name adds 20 points only when a row is received and also shows names. The sent voice row
  // below has the name flag set and still stays at 71, while the received one in a group gets 91.
  auto sound = [](bool inMsg, bool nick) {
    auto row = std::make_shared<BQChatSoundModel>();
    row->inMsg = inMsg;
    row->isShowNickName = nick;
    return row;
  };
  struct Case {
    const char* name;
    std::shared_ptr<plat::Record> row;
    double height;
  };
  // One line of 16-point text is the font's line height (rounded up to
  // whole points); each further line adds that height and the line spacing
  // 5.
  const Case cases[] = {
      {"time", std::make_shared<BQChatTimeModel>(), 22},
      {"voice sent", sound(false, true), 71},
      {"voice received, one-to-one", sound(true, false), 71},
      {"voice received in a group", sound(true, true), 91},
      {"text one line", textRow("hello", false, false), std::ceil(line) + 52},
      {"text received with name", textRow("hello", true, true), std::ceil(line) + 52 + 20},
      {"text three lines", textRow(threeLines, false, false), std::ceil(3 * line + 2 * 5) + 52},
      {"unknown record", std::make_shared<BQChatModel>(), 0.1},
  };
  // Rounding is applied to the whole text block, not to each line. With a line height of 19.1,
  // three lines give 57.3 plus 10 of spacing, 67.3, rounded up to 68, and 120 with the fixed 52.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(BQChatViewController::heightForRow(c.row), c.height) << c.name;
  // The screen answers its rows by index.
  person_->dataArray() = {cases[0].row, cases[3].row};
  EXPECT_DOUBLE_EQ(person_->tableViewHeightForRowAtIndexPath(plat::ui::IndexPath::forRow(1, 0)), 91);
  // Index 2 is one past the end. The screen answers with the same tiny height as for an unknown
  // record instead of reading beyond its rows.
  EXPECT_DOUBLE_EQ(person_->tableViewHeightForRowAtIndexPath(plat::ui::IndexPath::forRow(2, 0)), 0.1);
}

}  // namespace chatrowstest
