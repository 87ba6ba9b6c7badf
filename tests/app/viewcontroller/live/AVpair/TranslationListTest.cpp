// The lesson's translation list: scrolling and fading on the manual clock,
// the tap translation against the loopback application server (one request
// at a time, the answer under the text, the row measured anew), the long
// press menu with copy and note, and the lesson record's JSON form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/BQHitTableView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/viewcontroller/live/AVpair/translationListView.h"
#include "platform/Json.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/viewcontroller/live/AVpair/LessonListsTestSupport.h"

namespace translationlisttest {

using plat::ui::IndexPath;

// ---- The lesson record ----

TEST(AvpairMessageTest, TheJsonHoldsExactlyTheFiveKeysAndReadsBackEqual) {
  // The quotes and the line break in the text make the round trip depend on correct escaping.
  const avpairmessage sent(kAvpairTypeText, "Hello \"there\"\nbye", "5001", "7001", false);
  const std::string json = sent.getJsonStr();
  // A line break inside the text is escaped in JSON, so a raw one can come only from the layout.
  EXPECT_NE(json.find('\n'), std::string::npos) << "pretty-printed";
  const auto parsed = plat::json::parse(json);
  ASSERT_TRUE(parsed && parsed->isObject());
  std::vector<std::string> keys = parsed->getMemberNames();
  // The member names come back sorted, hence the alphabetical order here.
  EXPECT_EQ(keys, (std::vector<std::string>{"senderid", "text", "toid", "tra", "type"}));
  EXPECT_TRUE((*parsed)["tra"].isBool());
  EXPECT_FALSE((*parsed)["tra"].asBool());
  EXPECT_EQ((*parsed)["text"].asString(), "Hello \"there\"\nbye");

  const avpairmessage back = avpairmessage::initWithJsonStr(json);
  EXPECT_EQ(back.text, sent.text);
  EXPECT_EQ(back.type, sent.type);
  EXPECT_EQ(back.senderid, sent.senderid);
  EXPECT_EQ(back.toid, sent.toid);
  EXPECT_EQ(back.tra, sent.tra);
}

// Reading does not fail on odd input. Null or missing fields become empty strings, numbers become
// their decimal text (7001 gives "7001"), and anything that is not a JSON object gives a blank
// record with tra false.
TEST(AvpairMessageTest, ReadingTexts) {
  struct Case {
    const char* json;
    const char* text;
    const char* type;
    const char* senderid;
    const char* toid;
    bool tra;
  };
  const Case cases[] = {
      {R"({"type":"system","text":"plant"})", "plant", "system", "", "", false},
      {R"({"type":null,"text":"x","senderid":7001,"toid":5001,"tra":true})", "x", "", "7001", "5001", true},
      {"hello, not JSON", "", "", "", "", false},
      {R"(["type","system"])", "", "", "", "", false},
      {"42", "", "", "", "", false},
      {"", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    const avpairmessage m = avpairmessage::initWithJsonStr(c.json);
    EXPECT_EQ(m.text, c.text) << c.json;
    EXPECT_EQ(m.type, c.type) << c.json;
    EXPECT_EQ(m.senderid, c.senderid) << c.json;
    EXPECT_EQ(m.toid, c.toid) << c.json;
    EXPECT_EQ(m.tra, c.tra) << c.json;
  }
}

// ---- The list ----

class TranslationListTest : public lessonliststest::LessonViewsTest {
 protected:
  void SetUp() override {
    lessonliststest::LessonViewsTest::SetUp();
    list_ = std::make_shared<translationListView>();
    list_->inittable();
    window_->addSubview(list_);
  }
  void TearDown() override {
    list_.reset();
    lessonliststest::LessonViewsTest::TearDown();
  }
  // A message that is not translated yet, so a tap on its row sends a request.
  static std::shared_ptr<avpairmessage> chat(const std::string& text) {
    return std::make_shared<avpairmessage>(kAvpairTypeText, text, "7001", "5001", false);
  }
  // The translation is the envelope's data itself, a bare string and not an object.
  void answerTranslation(const std::string& content, int code = 0) {
    server_.setAnswer("/liveapi/base/translate/query", testnet::Answer::envelope(code, "", Json::Value(content)));
  }
  size_t translationRequests() const { return requestsTo("/liveapi/base/translate/query").size(); }
  // Lays the table out first, so rows added or changed since the last pass have their cells. The
  // result is null when the row has no cell of this type.
  std::shared_ptr<translationListCell> cellAt(int row) {
    list_->tableview->layoutIfNeeded();
    return std::dynamic_pointer_cast<translationListCell>(list_->tableview->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  }
  // A failed assertion here leaves this helper but not the calling test, which goes on to its own
  // checks.
  void tapRow(int row) {
    auto cell = cellAt(row);
    ASSERT_TRUE(cell) << row;
    plat::ui::TouchInjector finger(*window_);
    ASSERT_TRUE(finger.tapView(*cell));
  }
  // The offset at which the last row touches the lower edge. It is negative while the rows do not
  // fill the table, so tests that compare with it need enough rows first.
  double bottomOffset() const {
    return list_->tableview->contentSize().height - list_->tableview->frame().height();
  }
  std::shared_ptr<translationListView> list_;
};

TEST_F(TranslationListTest, TheListSitsAtTheLowerLeftAndIsInvisibleWhileEmpty) {
  // The top is at 510 and the height is 82, so the list ends at 592. The table inside keeps 5
  // points free above and below: 5 + 72 + 5 = 82.
  EXPECT_EQ(list_->frame(), plat::ui::Rect(12, 640 - 130, 235, 82));
  EXPECT_EQ(list_->tableview->frame(), plat::ui::Rect(0, 5, 235, 72));
  EXPECT_EQ(list_->backgroundColor(), plat::ui::Color::rgba(0, 0, 0, 0.5));
  EXPECT_DOUBLE_EQ(list_->alpha(), 0);
  // Eight ticks go past the sixth, on which a filled list fades, so a fade that ignored the empty
  // list would show here as 0.1.
  tick(8);
  EXPECT_DOUBLE_EQ(list_->alpha(), 0) << "an empty list never shows";
}

TEST_F(TranslationListTest, ANewMessageScrollsShowsTheListAndItFadesFiveSecondsLater) {
  for (const char* text : {"one", "two", "three", "four"}) list_->addMsg(chat(text));
  ASSERT_GT(bottomOffset(), 0) << "four rows overflow the list";
  EXPECT_DOUBLE_EQ(list_->tableview->contentOffset().y, bottomOffset());
  EXPECT_DOUBLE_EQ(list_->alpha(), 1);
  tick(5);
  EXPECT_DOUBLE_EQ(list_->alpha(), 1) << "the fade comes on the sixth tick, when the time is exactly 0";
  tick(1);
  // The faded list stays faintly visible at 0.1, unlike an empty one, which is at 0.
  EXPECT_DOUBLE_EQ(list_->alpha(), 0.1);
  tick(10);
  EXPECT_DOUBLE_EQ(list_->alpha(), 0.1) << "stays faint";
  // A new message undoes the fade and scrolls again, however long the list has been faint.
  list_->addMsg(chat("five"));
  EXPECT_DOUBLE_EQ(list_->alpha(), 1);
  EXPECT_DOUBLE_EQ(list_->tableview->contentOffset().y, bottomOffset());
}

TEST_F(TranslationListTest, AfterATapOnATranslatedRowTheNextMessageDoesNotScrollAndTheOneAfterDoes) {
  for (const char* text : {"one", "two", "three", "four"}) list_->addMsg(chat(text));
  list_->datalist[0]->tra = true;  // translated already: a tap sends nothing
  // Brings the first row into view for the tap, and makes any later scroll visible as an offset
  // other than 0.
  list_->tableview->setContentOffset(plat::ui::Point{0, 0});
  tapRow(0);
  EXPECT_EQ(translationRequests(), 0u);
  list_->addMsg(chat("five"));
  EXPECT_DOUBLE_EQ(list_->tableview->contentOffset().y, 0) << "the tapped row stays in view";
  // The tap holds back the scroll for one message, so this one goes to the bottom again.
  list_->addMsg(chat("six"));
  EXPECT_DOUBLE_EQ(list_->tableview->contentOffset().y, bottomOffset());
}

TEST_F(TranslationListTest, ATapTranslatesTheRowOnceAndItsRowGrows) {
  answerTranslation("你好");
  list_->addMsg(chat("hello"));
  // Measured before the tap, as the answer is written into the same message and changes its
  // height.
  const double before = list_->getRowHeightWithMsg(*list_->datalist[0], 0);
  tapRow(0);
  tapRow(0);  // the first request is still out: nothing more is sent
  // The flag is set while a request is out, which is what makes the second tap send nothing; it
  // clears when the answer has been handled.
  ASSERT_TRUE(pumpUntil([&] { return !list_->tring; }));
  settle();
  EXPECT_EQ(translationRequests(), 1u);
  const auto sent = requestsTo("/liveapi/base/translate/query").front();
  EXPECT_EQ(sent.field("querytext"), std::optional<std::string>("hello"));
  // The translation is appended to the message's own text after a line break. Copying therefore
  // takes both, and a note cuts the text at the first break.
  EXPECT_EQ(list_->datalist[0]->text, "hello\n你好");
  EXPECT_TRUE(list_->datalist[0]->tra);
  EXPECT_EQ(cellAt(0)->textview->text(), "hello\n你好");
  const double after = list_->getRowHeightWithMsg(*list_->datalist[0], 0);
  EXPECT_GT(after, before) << "measured anew with the translation's line";
  // Heights are kept as text under the row number, with the fraction cut off: 40.8 would be stored
  // as "40".
  EXPECT_EQ(list_->rowhieght["0"], std::to_string(static_cast<int>(after)));

  tapRow(0);  // translated: never asked again
  settle();
  EXPECT_EQ(translationRequests(), 1u);
}

TEST_F(TranslationListTest, ARefusedOrFailedTranslationLeavesTheTextAndCanBeTriedAgain) {
  list_->addMsg(chat("hello"));
  // Code 1 is a refusal inside a valid envelope, while 500 stands for a failed HTTP request. Both
  // rounds tap the same row, so the second also shows that a refusal does not block another try.
  for (int code : {1, 500}) {
    if (code == 500) {
      server_.setAnswer("/liveapi/base/translate/query", testnet::Answer::text(500, "down"));
    } else {
      answerTranslation("", code);
    }
    const size_t before = translationRequests();
    tapRow(0);
    // The flag must clear after a failure too, or every later tap would be ignored as if a request
    // were still out.
    ASSERT_TRUE(pumpUntil([&] { return !list_->tring; })) << code;
    EXPECT_EQ(translationRequests(), before + 1) << code;
    EXPECT_EQ(list_->datalist[0]->text, "hello") << code;
    EXPECT_FALSE(list_->datalist[0]->tra) << code;
  }
}

TEST_F(TranslationListTest, TheLongPressMenuCopiesAndKeepsTheFirstLineAsANote) {
  server_.setAnswer("/liveapi/account/favorites/add", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  list_->isAvpair = true;
  list_->recode_id = "r-77";
  list_->tager_id = "7001";
  list_->addMsg(chat("good morning"));
  // The translated state is written by hand, so no translation request is needed; the reload
  // brings it into the cell.
  list_->datalist[0]->text = "good morning\n早上好";
  list_->datalist[0]->tra = true;
  list_->reload();

  auto cell = cellAt(0);
  ASSERT_TRUE(cell);
  plat::ui::TouchInjector finger(*window_);
  finger.longPress(plat::ui::TouchInjector::centerInWindow(*cell), 0.8);
  auto& menu = plat::ui::MenuController::sharedMenuController();
  std::vector<std::string> actions;
  for (const auto& item : menu.visibleItems()) actions.push_back(item.action);
  ASSERT_EQ(actions, (std::vector<std::string>{kTranslationCopyAction, kTranslationNoteAction}));
  EXPECT_TRUE(menu.performItem(kTranslationCopyAction));
  EXPECT_EQ(plat::ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>("good morning\n早上好"));

  finger.longPress(plat::ui::TouchInjector::centerInWindow(*cell), 0.8);
  EXPECT_TRUE(menu.performItem(kTranslationNoteAction));
  // The note is the text up to the first line break, which leaves the appended translation out.
  EXPECT_EQ(list_->note.text, "good morning") << "the translation is not kept";
  EXPECT_EQ(list_->note.record_id, "r-77");
  EXPECT_EQ(list_->note.user_id, "7001");
  EXPECT_EQ(list_->note.record_type, kNoteRecordLesson);
  EXPECT_EQ(list_->note.type, kNoteTypeText);
  EXPECT_EQ(list_->note.title, "");
  ASSERT_TRUE(pumpUntil([&] { return !requestsTo("/liveapi/account/favorites/add").empty(); }));

  // A live class's list keeps its title and the live record type.
  list_->isAvpair = false;
  list_->str_title = "Evening talk";
  // Calls the handler directly, without a press or a menu, since just the choice of title and
  // record type differs here.
  list_->resendItemClicked("line one\nline two");
  EXPECT_EQ(list_->note.text, "line one");
  EXPECT_EQ(list_->note.title, "Evening talk");
  EXPECT_EQ(list_->note.record_type, kNoteRecordLive);
}

TEST_F(TranslationListTest, WithLongPressesDisabledNoMenuShows) {
  // Set before the message is added, so the cell made for it takes the setting over, as checked
  // below.
  list_->disEnabledLongPress = true;
  list_->addMsg(chat("hello"));
  auto cell = cellAt(0);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->disEnabledLongPress);
  plat::ui::TouchInjector finger(*window_);
  // Held as long as the presses that open the menu in the test above, so a missing menu comes from
  // the setting and not from a short press.
  finger.longPress(plat::ui::TouchInjector::centerInWindow(*cell), 0.8);
  EXPECT_FALSE(plat::ui::MenuController::sharedMenuController().isMenuVisible());
}

}  // namespace translationlisttest
