// The learning-record cells: the struck-out original price by its amounts,
// the unpaid row with its pay button and arrow, the live title's gap, a
// record of another kind in the one-to-one cell, the date with and
// without the year, the taps that go to the list's blocks, and the
// compact cell's evaluation action.
#include <memory>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseCellStyle.h"
#include "app/course/MyCourseTableViewCell.h"
#include "app/course/MyNewCourseTableViewCell.h"
#include "app/course/MyNewLiveTableViewCell.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/app/course/LearningTestSupport.h"

namespace mycoursecellstest {

namespace ui = plat::ui;

// Builds a model the way a server answer would: the amounts go through the JSON dictionary, not
// straight into fields, so the parsing is exercised too. The kind is given twice, as the factory's
// argument and as "type" (1 for a live record, 2 for the others), and the two have to agree. The
// title is pasted unescaped into a JSON text, so it must hold no quotes or backslashes.
std::shared_ptr<CourseModel> record(int32_t kind, double price, double unpaid, double original,
                                    const std::string& title = "Phonics") {
  Json::Value dic(Json::objectValue);
  dic["record_id"] = "600009";
  dic["teacher_uid"] = coursetest::kTeacherUid;
  dic["nickname"] = "Daniel";
  dic["type"] = kind == kCourseForLiveRecord ? 1 : 2;
  dic["price"] = price;
  dic["unpay_price"] = unpaid;
  dic["original_price"] = original;
  dic["duration"] = 30;
  dic["create_time"] = Json::Int64(1799496000000);  // 2027-01-09 20:00 in Shanghai
  // The content is a string that itself holds JSON, not a nested object, so the model has to parse
  // it a second time to reach the title.
  dic["course_content"] = Json::Value(std::string(R"({"msg": ")") + title + R"(", "image": "x.jpg"})");
  return CourseModel::initWithCourseForType(kind, false, true, true, dic);
}

// Both helpers register the cell's interface file before loading it by name; the tests call them
// repeatedly, so registering again has to be harmless. The tests assert the result because a load
// can give null.
class MyCourseCellsTest : public learningtest::LearningTest {
 protected:
  static std::shared_ptr<MyNewCourseTableViewCell> lessonCell() {
    MyNewCourseTableViewCell::registerInterfaceFile();
    return ui::InterfaceFiles::shared().load<MyNewCourseTableViewCell>(MyNewCourseTableViewCell::kInterfaceFile);
  }
  static std::shared_ptr<MyNewLiveTableViewCell> liveCell() {
    MyNewLiveTableViewCell::registerInterfaceFile();
    return ui::InterfaceFiles::shared().load<MyNewLiveTableViewCell>(MyNewLiveTableViewCell::kInterfaceFile);
  }
};

TEST_F(MyCourseCellsTest, TheStruckOriginalPriceAndTheUnpaidRowFollowTheAmounts) {
  auto lesson = lessonCell();
  auto live = liveCell();
  ASSERT_TRUE(lesson && live);
  struct Case {
    double price, unpaid, original;
    bool struck;
  };
  // The price is struck when the original is above paid plus unpaid. With 1000 and 200 the sum is
  // 1200, so 1500 is struck and 1200 itself is not, although it is above 1000 alone. With nothing
  // unpaid, 1001 is just enough. Zero and a negative original count as no original price.
  for (const Case& c : std::vector<Case>{{1000, 200, 1500, true},
                                         {1000, 200, 0, false},
                                         {1000, 200, -5, false},
                                         {1000, 200, 1200, false},
                                         {1000, 0, 1001, true},
                                         {1000, 0, 900, false}}) {
    SCOPED_TRACE(testing::Message() << c.price << " " << c.unpaid << " " << c.original);
    // An original price that isn't struck leaves the label empty, not merely without its line.
    // Both cells are reused through all the cases, so text left over from the first case would
    // show up in the second.
    const std::string shown = c.struck ? MoneyUtil::getUnit(c.original) : "";
    lesson->update(record(kCourseForOneToOne, c.price, c.unpaid, c.original));
    EXPECT_EQ(lesson->costLabel()->text(), shown);
    auto strike = mycoursecell::strikeOf(*lesson->costLabel());
    // The strike view may be missing or merely hidden; either counts as not struck, so the cell is
    // free to keep a line for reuse.
    EXPECT_EQ(strike && !strike->isHidden(), c.struck);
    if (c.struck) {
      const double w = NSStringUtils::sizeWithFont(shown, lesson->costLabel()->font()).width;
      // The line is as long as the text, but never longer than the label, since a text too wide
      // for the label is cut at its edge.
      EXPECT_DOUBLE_EQ(strike->frame().width(), std::min(w, lesson->costLabel()->bounds().width())) << "its whole length";
    }
    live->update(record(kCourseForLiveRecord, c.price, c.unpaid, c.original));
    // The same name has different roles in the two cells: in the live cell lab3 holds the original
    // price, in the lesson cell it holds the price, and the lesson's original price is in
    // costLabel.
    EXPECT_EQ(live->lab3()->text(), shown);
    // The unpaid row, the pay button and the arrow go together.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{lesson->needPayLabel(), lesson->payBtn(), lesson->arrowView(),
                                                                live->needPayLabel(), live->payBtn(), live->arrowView()}) {
      EXPECT_EQ(v->isHidden(), c.unpaid == 0);
    }
    // The text is compared only while something is unpaid; with nothing unpaid the label is hidden
    // and what it holds doesn't matter.
    if (c.unpaid > 0) {
      EXPECT_EQ(lesson->needPayLabel()->text(),
                LangUtil::fill(LangUtil::langForKey("need_to_pay2", "quilm"), {MoneyUtil::getUnit(c.unpaid)}));
    }
    // The main price stays the price alone: with 1000 and 200 unpaid it shows 1000, not the sum of
    // 1200 that the strike rule uses.
    EXPECT_EQ(lesson->lab3()->text(), MoneyUtil::getUnit(c.price));
    EXPECT_EQ(live->priceLabel()->text(), MoneyUtil::getUnit(c.price));
  }
  // The arrow beside the pay button keeps its picture's size, level with it.
  for (const auto& [arrow, pay] : {std::pair{lesson->arrowView(), lesson->payBtn()}, std::pair{live->arrowView(), live->payBtn()}}) {
    // Asserted because the next two lines read the picture's size through the pointer. The last
    // case above left the arrows hidden, but their frames are still laid out and can be measured.
    ASSERT_TRUE(arrow->image());
    EXPECT_EQ(arrow->frame().size.width, arrow->image()->size().width);
    EXPECT_EQ(arrow->frame().size.height, arrow->image()->size().height);
    EXPECT_DOUBLE_EQ(arrow->frame().midY(), pay->frame().midY());
  }
}

TEST_F(MyCourseCellsTest, ALiveTitleOverTwoLinesMovesTheStruckPriceDown) {
  auto live = liveCell();
  ASSERT_TRUE(live);
  // The loop below measures with this width and font, so both have to agree with the cell's own
  // measuring. If the cell's margins or font change, the title found here may no longer lie on the
  // far side of its limit.
  const double width = ui::Screen::mainScreen().bounds().width() - 138;
  const ui::Font font = ui::Font::systemFontOfSize(13);
  // Grown phrase by phrase until its height first passes 47 points, so the test adapts to the
  // screen's width instead of relying on a fixed long title.
  std::string longTitle = "Small talk";
  while (NSStringUtils::sizeWithFont(longTitle, font, width).height <= 47) longTitle += " that works";
  // The short title's position is the base for the later comparison. The update inside also leaves
  // the cell in the state that the next line checks, so this has to run first.
  const double baseY = [&] {
    live->update(record(kCourseForLiveRecord, 1000, 0, 0, "Small talk"));
    return live->lab3()->frame().origin.y;
  }();
  EXPECT_EQ(live->lab3Bottom(), 0);
  live->update(record(kCourseForLiveRecord, 1000, 0, 0, longTitle));
  // The gap goes 0, 10, 0 over the three updates. It is set afresh from the title each time and
  // not added to the old one, or a scrolled list would push the price further down at each reuse.
  EXPECT_EQ(live->lab3Bottom(), 10);
  EXPECT_DOUBLE_EQ(live->lab3()->frame().origin.y, baseY + 10);
  EXPECT_EQ(live->lab1()->text(), longTitle);
  live->update(record(kCourseForLiveRecord, 1000, 0, 0, "Small talk"));
  EXPECT_EQ(live->lab3Bottom(), 0) << "a reused cell follows its new title";
  EXPECT_FALSE(live->btn1()->isUserInteractionEnabled());
  EXPECT_EQ(live->btn1()->titleForState(ui::kControlStateNormal).value_or(""), kesa("live"));
}

TEST_F(MyCourseCellsTest, TheLessonCellShowsTheNameAndEvaluationOrALiveTitleWithout) {
  auto lesson = lessonCell();
  ASSERT_TRUE(lesson);
  // Kept in a variable because the same model is changed and shown again below. Its dictionary has
  // no evaluation status, and a missing status reads as not evaluated.
  auto row = record(kCourseForOneToOne, 1000, 0, 0);
  lesson->update(row);
  EXPECT_EQ(lesson->lab1()->text(), "Daniel");
  EXPECT_FALSE(lesson->btn1()->isHidden());
  EXPECT_EQ(lesson->btn1()->titleForState(ui::kControlStateNormal).value_or(""), kesa("no evaluated"));
  // The cell doesn't watch its model, so the change appears after another update with the same
  // row.
  row->evaluate_status = 1;
  lesson->update(row);
  EXPECT_EQ(lesson->btn1()->titleForState(ui::kControlStateNormal).value_or(""), kesa("evaluated"));
  EXPECT_EQ(lesson->lab2()->text(), LangUtil::fillNumber(kesa("Time: %.0f minutes"), 30));
  // The lesson cell also accepts a live record: it then takes the title from the course content
  // instead of the teacher's nickname and hides the evaluation button, which the previous lesson
  // left visible.
  lesson->update(record(kCourseForLiveRecord, 1000, 0, 0, "Small talk"));
  EXPECT_EQ(lesson->lab1()->text(), "Small talk");
  EXPECT_TRUE(lesson->btn1()->isHidden());
}

TEST_F(MyCourseCellsTest, TheDateLeavesOutTheYearInChinese) {
  auto lesson = lessonCell();
  ASSERT_TRUE(lesson);
  // 2027-01-09 20:00 in Shanghai.
  const double ms = 1799496000000;
  // The numbers fill the places in order and the padding is honoured, so a minute of 5 becomes
  // "05".
  EXPECT_EQ(mycoursecell::fillNumbers("%d/%d/%d %02d:%02d", {1, 9, 2027, 20, 5}), "1/9/2027 20:05");
  lesson->setLeftTime(ms);
  EXPECT_EQ(lesson->dateBtn()->titleForState(ui::kControlStateNormal).value_or(""), "1/9/2027 20:00");
  // The language is shared by the whole process. The date text is made when setLeftTime runs, so
  // the same time is set again after the switch.
  LangUtil::setUserlanguage("zh-Hans");
  EXPECT_TRUE(LangUtil::isChinese());
  lesson->setLeftTime(ms);
  EXPECT_EQ(lesson->dateBtn()->titleForState(ui::kControlStateNormal).value_or(""), "1月9日 20:00");
  auto live = liveCell();
  live->setLeftTime(ms);
  EXPECT_EQ(live->dateBtn()->titleForState(ui::kControlStateNormal).value_or(""), "1月9日 20:00");
  // Puts back the shared language for the tests that follow; the checks since the switch are
  // EXPECTs, which don't leave the test early.
  LangUtil::setUserlanguage("en");
}

TEST_F(MyCourseCellsTest, TapsGoToTheBlocksAndAMissingBlockIgnoresThem) {
  auto lesson = lessonCell();
  ASSERT_TRUE(lesson);
  // A finger finds a view by its place on the window, so the cell needs a real frame, a window and
  // a finished layout. The 200 unpaid is what makes the pay button visible and tappable.
  lesson->setFrame({{0, 0}, {window_->bounds().width(), MyNewCourseTableViewCell::kHeight}});
  window_->addSubview(lesson);
  lesson->update(record(kCourseForOneToOne, 1000, 200, 0));
  window_->layoutIfNeeded();
  std::vector<std::string> taps;
  // First round with all three blocks unset. Calling an empty std::function throws, so the cell
  // has to test a block before it calls it.
  ASSERT_TRUE(finger_->tapView(*lesson->payBtn()));
  ASSERT_TRUE(finger_->tapView(*lesson->noteBtn()));
  ASSERT_TRUE(finger_->tapView(*lesson->btn1()));
  EXPECT_TRUE(taps.empty()) << "no blocks, nothing happens";
  lesson->option = [&] { taps.push_back("pay"); };
  lesson->noteBtnClickCallback = [&] { taps.push_back("note"); };
  lesson->evaluateBtnClickCallback = [&] { taps.push_back("evaluate"); };
  ASSERT_TRUE(finger_->tapView(*lesson->payBtn()));
  // The bottom strip beside the button.
  finger_->tap(lesson->bottomView()->convertPointToView({20, 10}, nullptr));
  ASSERT_TRUE(finger_->tapView(*lesson->noteBtn()));
  ASSERT_TRUE(finger_->tapView(*lesson->btn1()));
  // The order follows the taps: the pay button, the strip beside it, the note button, the
  // evaluation button. Button and strip share one block, and the button's tap must not count twice
  // by also reaching the strip under it.
  EXPECT_EQ(taps, (std::vector<std::string>{"pay", "pay", "note", "evaluate"})) << "the bottom strip pays too";
  EXPECT_EQ(lesson->noteBtn()->titleForState(ui::kControlStateNormal).value_or(""), kesa("courseware"));
}

TEST_F(MyCourseCellsTest, TheCompactCellReservesALiveCourseNotBegunAndShowsItsClock) {
  auto compact = MyCourseTableViewCell::init();
  ASSERT_TRUE(compact);
  auto row = record(kCourseForReservation, 1000, 0, 0);
  // The reservation depends on this status together with the record's kind, so it is set straight
  // on the model. The id below differs from the one record() gives, which shows that the request
  // reads the model's current id.
  row->live_status = kCourseNotBegun;
  row->record_id = "300001";
  compact->update(row);
  // All three texts come from the one creation time, 20:00 on 9 January in Shanghai; unlike the
  // larger cells, the clock here has seconds.
  EXPECT_EQ(compact->day()->text(), "9");
  EXPECT_EQ(compact->month()->text(), "1月");
  EXPECT_EQ(compact->time()->text(), "20:00:00");
  EXPECT_TRUE(compact->btn1()->isHidden()) << "only a one-to-one lesson shows the evaluation button";
  // The button is hidden for this kind and a finger couldn't reach it, so its handler is called
  // directly.
  plat::ui::Control& sender = *compact->btn1();
  compact->evaluateBtnClick(sender);
  // The request leaves asynchronously, hence the wait. The record's id travels under the name
  // course_id.
  ASSERT_TRUE(runUntil([&] { return countOf(kReserveCourseApi) == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kReserveCourseApi), "course_id"), "300001");
}

}  // namespace mycoursecellstest
