// The course cell: the live and one-to-one displays with the button each
// state and viewer gets, the countdown and elapsed clocks on the manual
// clock, a reused cell, and the reserve and cancel actions against the
// loopback live-course service.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/course/CourseMgr.h"
#include "app/course/CourseTableViewCell.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/course/CourseTestSupport.h"

namespace coursecelltest {

namespace ui = plat::ui;
using coursetest::kStudentUid;
using coursetest::lessonRow;
using coursetest::liveRow;

// These expected colours are compared by equality, so a shift of a single byte in the cell's
// palette fails the tests. kGrey stands for a disabled button's fill, for an ended timeline and
// for the time label of a lesson row; kTextGrey is the price's text colour.
const ui::Color kAccentRed = ui::Color::fromBytes(232, 43, 72);
const ui::Color kGreen = ui::Color::fromBytes(0, 184, 126);
const ui::Color kOrange = ui::Color::fromBytes(242, 173, 46);
const ui::Color kGrey = ui::Color::fromBytes(205, 205, 205);
const ui::Color kTextGrey = ui::Color::fromBytes(159, 159, 159);

// Keeps the models the cell reports, in the order of the presses. It stores the shared pointers
// themselves, so a test can check that the very model it showed came back and not an equal copy.
class Listener : public CourseCellDelegate {
 public:
  void courseBtnClick(const std::shared_ptr<CourseModel>& model, CourseTableViewCell&) override {
    pressed.push_back(model);
  }
  std::vector<std::shared_ptr<CourseModel>> pressed;
};

class CourseCellTest : public apptest::WindowedTest<coursetest::CourseTest> {
 protected:
  // Builds the cell the way a table would get it and puts it on the window. A fatal failure here
  // skips the test body, so the tests use cell_ without checking it.
  void SetUp() override {
    WindowedTest::SetUp();
    cell_ = CourseTableViewCell::initWithReuseIdentifier(CourseTableViewCell::kReuseIdentifier);
    ASSERT_TRUE(cell_);
    listener_ = std::make_shared<Listener>();
    cell_->setDelegate(listener_);
    window_->addSubview(cell_);
  }
  // TearDown also runs after a failed SetUp, hence the check for a null cell. The cell leaves the
  // window and is released before the base fixture takes down its own part.
  void TearDown() override {
    if (cell_) cell_->removeFromSuperview();
    cell_.reset();
    WindowedTest::TearDown();
  }
  // Hands the model back because updateWithCourseModel writes the chosen action into the model's
  // courseOpt, which the tests then read there.
  std::shared_ptr<CourseModel> show(const std::shared_ptr<CourseModel>& model) {
    cell_->updateWithCourseModel(model);
    return model;
  }
  std::string clock() const { return cell_->timeLab()->text(); }
  std::string status() const { return cell_->livingLab()->text(); }
  std::string buttonTitle() const { return cell_->btn1()->titleForState(ui::kControlStateNormal).value_or(""); }
  // Sends the event straight to the button's actions without a touch. It therefore reaches the
  // cell even when the button is disabled, which the delegate test relies on for a teacher's own
  // row an hour before its start.
  void press() { cell_->btn1()->sendActionsForControlEvents(ui::kControlEventTouchUpInside); }
  // Adds up both routes, so a press that wrongly cancels is counted just like one that wrongly
  // reserves.
  size_t reservationRequests() const {
    return countOf(kReserveCourseApi) + countOf(kCancelReservationApi);
  }

  std::shared_ptr<CourseTableViewCell> cell_;
  std::shared_ptr<Listener> listener_;
};

TEST_F(CourseCellTest, TheCellIsMadeFromItsFileWithItsTimeline) {
  EXPECT_EQ(cell_->reuseIdentifier(), CourseTableViewCell::kReuseIdentifier);
  EXPECT_EQ(cell_->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  for (const auto& outlet : {cell_->line1(), cell_->line2(), cell_->view3(), cell_->view4(), cell_->bottonLine()}) {
    EXPECT_TRUE(outlet);
  }
  // Fatal, because the frame and layer checks below dereference these views.
  ASSERT_TRUE(cell_->livingLab() && cell_->timeLab() && cell_->avatar() && cell_->duration() && cell_->lab1() &&
              cell_->lab2() && cell_->lab3() && cell_->btn1());
  ASSERT_TRUE(cell_->upperSegment() && cell_->lowerSegment() && cell_->ring() && cell_->dot());
  // The numbers fit together: the upper segment ends at 0 + 57 = 57, where the lower one starts,
  // and the ring's middle is at 50 + 14 / 2 = 57, on that joint.
  EXPECT_EQ(cell_->upperSegment()->frame(), ui::Rect({7, 0}, {1, 57}));
  EXPECT_EQ(cell_->lowerSegment()->frame(), ui::Rect({7, 57}, {1, 59}));
  EXPECT_EQ(cell_->ring()->frame(), ui::Rect({7, 50}, {14, 14}));
  EXPECT_EQ(cell_->dot()->center(), cell_->ring()->center());
  EXPECT_DOUBLE_EQ(cell_->bottonLine()->frame().height(), 0.5);
  EXPECT_DOUBLE_EQ(cell_->avatar()->layer().cornerRadius(), cell_->avatar()->frame().height() / 2);
}

TEST_F(CourseCellTest, EachStateAndViewerGetsItsButton) {
  // One row per state and viewer. titleKey is a key for text(), not the shown title, and opt is a
  // plain number, so a constant that changes its value is noticed. The title alone doesn't settle
  // the action: "yuyue" goes with 7 or 9 and "cancelYuyue" with 8 or 10.
  struct Case {
    const char* what;
    int64_t liveStatus;
    bool isTeacher, isSelf;
    int64_t subscribed;
    const char* titleKey;
    int64_t opt;
    ui::Color fill;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"not begun, own row as teacher", 0, true, true, 0, "startCourse", 1, kGrey, false},
      {"not begun, a teacher's reserved row", 0, true, false, 1, "cancelYuyue", 8, kOrange, true},
      {"not begun, a teacher's free row", 0, true, false, 0, "yuyue", 7, kOrange, true},
      {"not begun, a student's reserved row", 0, false, true, 1, "cancelYuyue", 10, kOrange, true},
      {"not begun, a student's free row", 0, false, false, 0, "yuyue", 9, kOrange, true},
      {"live, own row as teacher", 1, true, true, 0, "reIn", 3, kOrange, true},
      {"live, own row", 1, false, true, 0, "in", 4, kOrange, true},
      {"live, another's row", 1, true, false, 0, "in", 5, kOrange, true},
      {"ended", 2, false, true, 1, "playback", 11, kGreen, true},
      {"state 3, own row as teacher", 3, true, true, 0, "feedback", 6, kGreen, true},
      {"state 3, own reserved row", 3, false, true, 1, "cancelYuyue", 8, kOrange, true},
      {"state 3, another's free row", 3, false, false, 0, "yuyue", 9, kOrange, true},
  };
  // The rows run through one cell, so each also tests what the row before left behind. The first
  // leaves a grey, disabled button, for example, and the second passes only if the cell sets both
  // fill and enabled state again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The start lies an hour ahead in every case, whatever the state, so the differences come from
    // the table's columns alone. This is also why the teacher's own row is disabled: its start
    // hasn't come yet.
    auto model = show(liveRow(c.liveStatus, 3600, c.isTeacher, c.isSelf, c.subscribed));
    EXPECT_EQ(buttonTitle(), text(c.titleKey));
    // The title fits its button whole, on one line.
    EXPECT_LE(NSStringUtils::sizeWithFont(buttonTitle(), cell_->btn1()->titleLabel()->font()).width,
              cell_->btn1()->frame().width());
    EXPECT_EQ(model->courseOpt, c.opt);
    EXPECT_EQ(cell_->btn1()->backgroundColor(), c.fill);
    EXPECT_EQ(cell_->btn1()->isEnabled(), c.enabled);
    EXPECT_EQ(cell_->lab1()->text(), "Small talk");
    EXPECT_EQ(cell_->lab2()->text(), "8 coins");
    EXPECT_EQ(cell_->lab2()->textColor(), kTextGrey);
  }
  // A state the cell does not know only names the button "end".
  auto unknown = show(liveRow(7, 3600));
  EXPECT_EQ(buttonTitle(), text("end"));
  // 0 is none of the options in the table, so the model carries no action for such a state.
  EXPECT_EQ(unknown->courseOpt, 0);
}

TEST_F(CourseCellTest, EachStateColoursItsTimelineWordsAndCounts) {
  show(liveRow(kCourseNotBegun, 3600));
  EXPECT_EQ(cell_->line1()->backgroundColor(), kGreen);
  EXPECT_EQ(cell_->ring()->layer().borderColor(), kGrey);
  EXPECT_EQ(status(), text("Countdown"));
  EXPECT_EQ(cell_->livingLab()->textColor(), kGreen);
  EXPECT_EQ(cell_->lab3()->text(), "14 reserved");
  EXPECT_EQ(cell_->duration()->text(), "45 min");
  EXPECT_FALSE(cell_->duration()->isHidden());

  // The offset is in seconds from the manual clock's present, and a negative one means the course
  // has already started, here a minute ago.
  show(liveRow(kCourseLive, -60));
  EXPECT_EQ(cell_->line1()->backgroundColor(), kAccentRed);
  EXPECT_EQ(cell_->upperSegment()->backgroundColor(), kAccentRed);
  EXPECT_EQ(cell_->dot()->backgroundColor(), kAccentRed);
  EXPECT_EQ(status(), text("liveing"));
  EXPECT_EQ(cell_->lab1()->textColor(), kAccentRed);
  // The same kind of row gives a different count by state: 14 reserved before the start, 3
  // watching while live and 3 watched afterwards.
  EXPECT_EQ(cell_->lab3()->text(), "3 watching");
  EXPECT_EQ(cell_->lab3()->textColor(), kOrange);

  // Ended and canceled rows look the same except for the status word. The first of them follows a
  // live row in the same cell, so the hidden time label and the stopped clocks show that the live
  // display was cleared.
  for (int64_t state : {kCourseEnded, kCourseCanceled}) {
    SCOPED_TRACE(state);
    show(liveRow(state, -7200));
    EXPECT_EQ(cell_->line1()->backgroundColor(), kGrey);
    EXPECT_EQ(cell_->upperSegment()->backgroundColor(), kGrey);
    EXPECT_EQ(status(), text(state == kCourseEnded ? "end" : "canceled"));
    EXPECT_TRUE(cell_->timeLab()->isHidden());
    EXPECT_EQ(cell_->lab1()->textColor(), ui::Color::blackColor());
    EXPECT_EQ(cell_->lab3()->text(), "3 watched");
    EXPECT_FALSE(cell_->isCountdownRunning() || cell_->isPassTimeRunning());
  }
}

TEST_F(CourseCellTest, TheCountdownShowsTheTimeLeftOrTheStartsDate) {
  struct Case {
    double startsIn;
    const char* statusKey;
    const char* shown;
  };
  // The switch from clock to date lies at 25 hours. 24 * 3600 + 59 * 60 + 59 = 89999 s still
  // counts down, with an hour field above 23, while 25 * 3600 = 90000 s shows the start's date.
  // The fraction of 90.5 s is dropped, which leaves 1 min 30 s.
  const std::vector<Case> cases = {
      {24 * 3600 + 59 * 60 + 59, "Countdown", "24:59:59"},
      {25 * 3600, "beginTime", "03-15 11:00"},
      {90.5, "Countdown", "00:01:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    auto model = show(liveRow(kCourseNotBegun, c.startsIn));
    EXPECT_EQ(status(), text(c.statusKey));
    EXPECT_EQ(clock(), c.shown);
    // The countdown runs behind the date too, not just where a clock is shown.
    EXPECT_TRUE(cell_->isCountdownRunning());
    EXPECT_EQ(model->courseOpt, kCourseOptReserve);
  }
  // It counts down each second.
  show(liveRow(kCourseNotBegun, 3 * 3600));
  EXPECT_EQ(clock(), "03:00:00");
  // Without an argument, pass() moves the manual clock on by one second, so each call is worth one
  // tick of the countdown.
  pass();
  EXPECT_EQ(clock(), "02:59:59");
  pass();
  EXPECT_EQ(clock(), "02:59:58");
}

TEST_F(CourseCellTest, AStartThatHasPassedShowsZeroAndAnOpenButton) {
  // The start was ten seconds ago although the state still says not begun. The clock stops at zero
  // instead of going negative, and no countdown is started.
  auto student = show(liveRow(kCourseNotBegun, -10));
  EXPECT_EQ(clock(), "00:00:00");
  EXPECT_EQ(student->courseOpt, kCourseOptStartPassed);
  EXPECT_TRUE(cell_->btn1()->isEnabled());
  EXPECT_EQ(cell_->btn1()->backgroundColor(), kOrange);
  EXPECT_FALSE(cell_->isCountdownRunning());

  auto teacher = show(liveRow(kCourseNotBegun, -10, true, true));
  EXPECT_EQ(clock(), "00:00:00");
  // The teacher's row gets the same option as the student's, and its button is open, unlike the
  // same row with its start still ahead.
  EXPECT_EQ(teacher->courseOpt, kCourseOptStartPassed);
  EXPECT_EQ(buttonTitle(), text("startCourse"));
  EXPECT_TRUE(cell_->btn1()->isEnabled());
  EXPECT_EQ(cell_->btn1()->titleColorForState(ui::kControlStateNormal), ui::Color::whiteColor());
}

TEST_F(CourseCellTest, ACountdownThatEndsOpensTheTeachersStartButton) {
  // Two seconds are left, so the button starts out disabled and has to open by itself, without
  // another updateWithCourseModel.
  auto model = show(liveRow(kCourseNotBegun, 2, true, true));
  EXPECT_FALSE(cell_->btn1()->isEnabled());
  EXPECT_EQ(cell_->btn1()->titleColorForState(ui::kControlStateDisabled), ui::Color::whiteColor());
  EXPECT_EQ(clock(), "00:00:02");
  pass();
  EXPECT_EQ(clock(), "00:00:01");
  EXPECT_FALSE(cell_->btn1()->isEnabled());
  // The first of these passes uses up the last second and the other goes one beyond the start. The
  // checks below thus hold after the countdown has ended, without fixing the tick on which the
  // button opens.
  pass();
  pass();
  EXPECT_EQ(clock(), "00:00:00");
  EXPECT_TRUE(cell_->btn1()->isEnabled());
  EXPECT_EQ(cell_->btn1()->backgroundColor(), kOrange);
  EXPECT_EQ(buttonTitle(), text("startCourse"));
  // A row shown before its start ends with the start option, whereas a row first shown after its
  // start gets kCourseOptStartPassed, as in the test above.
  EXPECT_EQ(model->courseOpt, kCourseOptStartCourse);
  EXPECT_FALSE(cell_->isCountdownRunning());
}

TEST_F(CourseCellTest, ALiveCourseCountsUpFromItsStart) {
  // 3600 + 2 * 60 + 5 = 3725 s since the start, which reads as 1 h 2 min 5 s.
  show(liveRow(kCourseLive, -(3600 + 2 * 60 + 5)));
  EXPECT_EQ(clock(), "01:02:05");
  EXPECT_FALSE(cell_->timeLab()->isHidden());
  EXPECT_EQ(cell_->timeLab()->textColor(), kAccentRed);
  pass();
  EXPECT_EQ(clock(), "01:02:06");
  pass();
  EXPECT_EQ(clock(), "01:02:07");
  EXPECT_TRUE(cell_->isPassTimeRunning());
}

// A live course's picture is square and drawn inside its frame: a wide
// course picture filled unclipped ran under the title, price and count.
TEST_F(CourseCellTest, ALiveCoursesPictureStaysSquareInItsFrame) {
  show(liveRow(kCourseLive, -100));
  auto picture = cell_->avatar();
  // The image is set after the update and is wider than high, so it can't fill a square view
  // without being cropped or running over the edge.
  picture->setImage(std::make_shared<ui::Image>(640, 360));
  EXPECT_TRUE(picture->clipsToBounds());
  EXPECT_DOUBLE_EQ(picture->layer().cornerRadius(), 0);
  // Both rectangles are converted to the cell's coordinates, since frames are relative to their
  // own superviews and couldn't be compared otherwise. With clipping on, the view's bounds are
  // also the limit of what is drawn.
  const ui::Rect frame = picture->convertRectToView(picture->bounds(), cell_.get());
  const ui::Rect title = cell_->lab1()->convertRectToView(cell_->lab1()->bounds(), cell_.get());
  EXPECT_LE(frame.maxX(), title.minX()) << "the title begins beside the picture";
}

TEST_F(CourseCellTest, AReusedLiveCellGivenALessonStopsItsClock) {
  show(liveRow(kCourseLive, -100));
  ASSERT_TRUE(cell_->isPassTimeRunning());
  // The argument is the evaluation state: 0 gives a lesson not yet evaluated, and 1, further down,
  // an evaluated one.
  auto lesson = show(lessonRow(0));
  EXPECT_FALSE(cell_->isPassTimeRunning());
  EXPECT_FALSE(cell_->isCountdownRunning());
  EXPECT_EQ(clock(), text("oneToOne"));
  EXPECT_EQ(cell_->timeLab()->textColor(), kGrey);
  // The time label now holds a word instead of a clock. A timer left over from the live row would
  // overwrite it within these three seconds.
  pass(3);
  EXPECT_EQ(clock(), text("oneToOne"));
  EXPECT_EQ(status(), text("end"));
  EXPECT_EQ(cell_->lab1()->text(), "Oliver");
  EXPECT_EQ(cell_->lab2()->text(), "25 coins");
  EXPECT_EQ(cell_->lab3()->text(), "30 minutes");
  EXPECT_TRUE(cell_->duration()->isHidden());
  EXPECT_EQ(buttonTitle(), text("unEvaluate"));
  EXPECT_EQ(lesson->courseOpt, kCourseOptUnEvaluated);
  EXPECT_EQ(cell_->btn1()->titleColorForState(ui::kControlStateNormal), kOrange);
  EXPECT_TRUE(cell_->avatar()->clipsToBounds());
  // The live row had set the corner radius to 0, so the lesson must set the round shape again.
  EXPECT_DOUBLE_EQ(cell_->avatar()->layer().cornerRadius(), cell_->avatar()->frame().height() / 2) << "a round avatar";
  auto evaluated = show(lessonRow(1));
  EXPECT_EQ(buttonTitle(), text("evaluate"));
  EXPECT_EQ(evaluated->courseOpt, kCourseOptEvaluated);
}

TEST_F(CourseCellTest, ReservingTurnsTheRowWhenTheServerAgrees) {
  // The row's course id must exist at the service, or the reservation couldn't be accepted.
  seedCourse("300001", kCourseNotBegun, 3600, 1798761600);
  struct Case {
    const char* what;
    bool isTeacher;
    int64_t reservedOpt;
  };
  // Both rows use the same course and the same signed-in student, so the cancellation at the end
  // of the loop is needed: it frees the course for the second row.
  for (const Case& c : {Case{"a student's row", false, kCourseOptCancel}, Case{"a teacher's row", true,
                                                                               kCourseOptTeacherCancel}}) {
    SCOPED_TRACE(c.what);
    auto model = show(liveRow(kCourseNotBegun, 3600, c.isTeacher, false, 0));
    listener_->pressed.clear();
    // The count goes on across the two rows, so the check below compares with the value before
    // this press.
    const size_t before = countOf(kReserveCourseApi);
    press();
    EXPECT_TRUE(cell_->isReserving());
    // The loop hasn't run since the first press, so the request is still open. The press must
    // reach neither the delegate nor the server, which the single entry in pressed and before + 1
    // show.
    press();  // while the request runs: not taken
    ASSERT_EQ(listener_->pressed.size(), 1u);
    EXPECT_EQ(listener_->pressed[0], model);
    // The model turns only with the server's answer, so waiting for it covers the whole round
    // trip.
    ASSERT_TRUE(runUntil([&] { return model->isReserved(); }));
    EXPECT_EQ(countOf(kReserveCourseApi), before + 1);
    EXPECT_EQ(fieldOf(lastTo(kReserveCourseApi), "course_id"), "300001");
    EXPECT_EQ(buttonTitle(), text("cancelYuyue"));
    EXPECT_EQ(model->courseOpt, c.reservedOpt);
    // Must be false again by now, because a cell still reserving would ignore the cancelling press
    // that follows.
    EXPECT_FALSE(cell_->isReserving());
    EXPECT_EQ(live_.reservationsOf(kStudentUid), std::vector<std::string>{"300001"});

    // Cancelling turns it back.
    press();
    ASSERT_TRUE(runUntil([&] { return !model->isReserved(); }));
    EXPECT_EQ(fieldOf(lastTo(kCancelReservationApi), "course_id"), "300001");
    EXPECT_EQ(buttonTitle(), text("yuyue"));
    EXPECT_TRUE(live_.reservationsOf(kStudentUid).empty());
    EXPECT_EQ(listener_->pressed.size(), 2u);
  }
}

TEST_F(CourseCellTest, ARefusedReservationLeavesTheRowAndTellsTheDelegate) {
  // The refusal travels in the envelope's code, here 1, and not as an HTTP error. The handler
  // answers for the route itself, so no course is seeded.
  server_.setHandler("/liveapi/" + std::string(kReserveCourseApi), [](const testnet::RecordedRequest&) {
    return testnet::Answer::envelope(1, "full", Json::nullValue);
  });
  auto model = show(liveRow(kCourseNotBegun, 3600));
  press();
  ASSERT_EQ(listener_->pressed.size(), 1u);
  // Waits for the end of the request and not for the model, which must stay unreserved here.
  ASSERT_TRUE(runUntil([&] { return !cell_->isReserving(); }));
  EXPECT_EQ(countOf(kReserveCourseApi), 1u);
  EXPECT_FALSE(model->isReserved());
  EXPECT_EQ(buttonTitle(), text("yuyue"));
  EXPECT_EQ(model->courseOpt, kCourseOptReserve);
}

TEST_F(CourseCellTest, LiveEndedLessonAndOwnTeacherRowsOnlyTellTheDelegate) {
  // Rows whose press must not start a reservation. The not-begun one belongs to the teacher
  // himself, and its button is disabled at this point.
  const std::vector<std::shared_ptr<CourseModel>> rows = {
      liveRow(kCourseLive, -60), liveRow(kCourseEnded, -7200), lessonRow(0),
      liveRow(kCourseNotBegun, 3600, true, true), liveRow(kCourseCanceled, -60, true, true)};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    show(rows[i]);
    press();
    EXPECT_FALSE(cell_->isReserving());
    ASSERT_EQ(listener_->pressed.size(), i + 1);
    EXPECT_EQ(listener_->pressed.back(), rows[i]);
  }
  // A reservable row's press after them is the only reservation request
  // the server sees.
  seedCourse("300001", kCourseNotBegun, 3600, 1798761600);
  auto reservable = show(liveRow(kCourseNotBegun, 3600));
  press();
  ASSERT_TRUE(runUntil([&] { return reservable->isReserved(); }));
  // Counted after a full round trip, during which a request started by one of the earlier presses
  // would have had its chance to arrive. The sum over both routes must still be 1.
  EXPECT_EQ(reservationRequests(), 1u);
}

}  // namespace coursecelltest
