// The live-list rows: the course row's button by owner, status, booking
// and start time, its price and avatar taps, its picture's shape; the
// title row; the feed row
// with and without a picture; the row records read from dictionaries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/live/BQLiveListCell.h"
#include "app/live/LiveCourseCellModel.h"
#include "app/live/LiveListCell.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveStuSectionRecordModel.h"
#include "app/live/MyLiveCell.h"
#include "platform/DateFormat.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace {

namespace ui = plat::ui;

// Fills of the button as 0xRRGGBB, matched in painted() against its background image.
constexpr uint32_t kGrey = 0x9F9F9F;
constexpr uint32_t kGreen = 0x00B87E;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kRose = 0xE72C48;

// GoogleTest builds a new fixture for each test, so cell_ starts unfilled every time; within a
// test it is filled again and again, as a table does with a reused row.
class LiveListCellsTest : public livetest::LiveTest {
 protected:
  // The start is counted from the test clock, in seconds: 60 is a minute ahead, -600 ten minutes
  // ago. Teacher 100001 makes the course the signed-in user's own.
  std::shared_ptr<LiveModel> course(int64_t teacher, int64_t status, int64_t subscribed, int64_t startInSeconds) {
    auto m = std::make_shared<LiveModel>();
    m->course_id = "300009";
    m->teacher_uid = teacher;
    m->live_status = status;
    m->subscribe_status = subscribed;
    m->course_title = "Phrasal verbs";
    m->nickname = "Dan";
    m->course_duration = "45";
    m->course_picture = "local/course/300001.jpg";
    // std::to_string on a double writes six decimals, so a clock at 1000.5 s and a start in 60 s
    // give "1060500.000000"; the next line cuts at the point and leaves whole milliseconds,
    // "1060500".
    m->course_time = std::to_string((clock_->unixSeconds() + static_cast<double>(startInSeconds)) * 1000);
    m->course_time = m->course_time.substr(0, m->course_time.find('.'));
    return m;
  }
  // One corner pixel stands for the whole fill. A button with no background image counts as not
  // painted, so the check fails rather than crashes.
  static bool painted(const BQLiveListCell& cell, uint32_t rgb) {
    auto image = cell.backPlay()->backgroundImageForState(ui::kControlStateNormal);
    return image && apptest::nearColour(image->pixelAt(0, 0), rgb, 0.01);
  }
  BQLiveListCell cell_{ui::TableViewCellStyle::Subtitle, "cell"};
};

TEST_F(LiveListCellsTest, TheButtonFollowsOwnerStatusBookingAndStartTime) {
  const int64_t me = 100001;
  const int64_t other = 200001;
  const std::string start = LangUtil::langForKey("开始上课");
  const std::string reenter = LangUtil::langForKey("重新进入");
  struct Case {
    const char* what;
    int64_t teacher, status, subscribed, startIn;
    std::string title;
    uint32_t colour;
    bool enabled;
  };
  // Status 0 is not started, 1 live, 2 ended. Start time decides only between the first two cases,
  // and booking only between the two for another's course not started; the live course of another
  // is booked here and still shows the live title.
  const Case cases[] = {
      {"own, not started, before its time", me, 0, 0, 60, start, kGrey, false},
      {"own, not started, its time passed", me, 0, 0, -1, start, kRed, true},
      {"own, live", me, 1, 0, -600, reenter, kRed, true},
      {"own, ended", me, 2, 0, -6000, "回放", kGreen, true},
      {"other's, booked", other, 0, 1, 60, "已预约", kGrey, false},
      {"other's, not booked", other, 0, 0, 60, "预约", kGreen, true},
      {"other's, live", other, 1, 1, -600, "直播中", kRose, true},
      {"other's, ended", other, 2, 0, -6000, "回放", kGreen, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new cell for each case, so that no title, colour or enabled state left by the case before
    // can make a check pass.
    BQLiveListCell cell(ui::TableViewCellStyle::Subtitle, "cell");
    cell.setContent(course(c.teacher, c.status, c.subscribed, c.startIn));
    EXPECT_EQ(cell.backPlay()->currentTitle(), c.title);
    EXPECT_TRUE(painted(cell, c.colour));
    EXPECT_EQ(cell.backPlay()->isEnabled(), c.enabled);
  }
  // A status of no known kind keeps what the row showed, enabled.
  cell_.setContent(course(other, 0, 1, 60));
  ASSERT_FALSE(cell_.backPlay()->isEnabled());
  cell_.setContent(course(other, 3, 0, 60));
  EXPECT_EQ(cell_.backPlay()->currentTitle(), "已预约");
  EXPECT_TRUE(painted(cell_, kGrey));
  EXPECT_TRUE(cell_.backPlay()->isEnabled());
}

TEST_F(LiveListCellsTest, OwnCourseTurnsRedOnlyOnAReloadOnceItsSecondHasCome) {
  // The start is fixed at 10 s from now when the model is built; only the clock moves afterwards.
  // At 9.5 s the button is still off, at exactly 10 s it is on, so the start moment itself counts
  // as come.
  auto model = course(100001, 0, 0, 10);
  cell_.setContent(model);
  EXPECT_FALSE(cell_.backPlay()->isEnabled());
  clock_->advanceSeconds(9.5);
  cell_.setContent(model);
  EXPECT_FALSE(cell_.backPlay()->isEnabled()) << "half a second before its start";
  EXPECT_TRUE(painted(cell_, kGrey));
  clock_->advanceSeconds(0.5);
  EXPECT_FALSE(cell_.backPlay()->isEnabled()) << "the row changes only when it is filled again";
  cell_.setContent(model);
  EXPECT_TRUE(cell_.backPlay()->isEnabled()) << "its start second";
  EXPECT_TRUE(painted(cell_, kRed));
}

TEST_F(LiveListCellsTest, PriceTextsAndTheLabelCentredOnTheButton) {
  struct Case {
    double charge;
    std::string text;
  };
  // The charge is in hundredths: 1250 gives 12.50 and 1 gives 0.01, with two decimals kept even
  // for 200.00. Zero gets the word for free instead of 0.00.
  for (const Case& c : {Case{0, "免费"}, Case{1250, "12.50学习币"}, Case{1, "0.01学习币"}, Case{20000, "200.00学习币"}}) {
    SCOPED_TRACE(c.charge);
    auto model = course(200001, 0, 0, 60);
    model->course_charge = c.charge;
    cell_.setContent(model);
    EXPECT_EQ(cell_.price()->text(), c.text);
    // Checked for each price because the texts differ in length: the label must stay centred over
    // the button, its lower edge on the button's top.
    EXPECT_DOUBLE_EQ(cell_.price()->center().x, cell_.backPlay()->center().x);
    EXPECT_DOUBLE_EQ(cell_.price()->frame().maxY(), cell_.backPlay()->frame().origin.y);
  }
  EXPECT_EQ(cell_.title()->text(), "Phrasal verbs");
  EXPECT_EQ(cell_.detail()->text(), "Dan");
  EXPECT_EQ(cell_.duration()->text(), "45分钟");
  // A 375 point wide screen gives 250, a 750 point one 500. Multiplying by the width first
  // matters: 250 / 375 alone would be an integer division giving 0.
  EXPECT_DOUBLE_EQ(BQLiveListCell::rowHeight(), ui::Screen::mainScreen().bounds().width() * 250 / 375);
}

// The course picture fills its frame at its own aspect, cut to the frame,
// however its shape differs from the frame's.
TEST_F(LiveListCellsTest, TheCoursePictureFillsItsFrameAtItsOwnAspect) {
  cell_.setContent(course(200001, 2, 0, -60));
  // At 4.5 to 1 the picture is wider than the frame's shape, so filling at its own aspect cuts off
  // both ends and the middle band reaches the frame's sides.
  cell_.mianView()->setImage(apptest::bandedPicture(900, 200));
  const auto drawing = apptest::drawn(cell_, "live-list-wide-cover");
  ASSERT_TRUE(drawing);
  EXPECT_TRUE(apptest::showsBandedMiddleAtItsSides(*drawing, *cell_.mianView())) << "the picture is squeezed";
}

TEST_F(LiveListCellsTest, OnlyAnotherTeachersAvatarOpensHisPageAndTheButtonTellsTheDelegate) {
  std::vector<std::string> opened;
  // The block holds opened by reference and cell_ outlives that local, so the avatar must not be
  // pressed after the test body ends. The block stays set through the later setContent.
  cell_.setHeadViewBlock([&](const std::string& uid) { opened.push_back(uid); });
  cell_.setContent(course(100001, 1, 0, -60));
  cell_.bubblePressed();
  EXPECT_TRUE(opened.empty()) << "one's own avatar does nothing";
  cell_.setContent(course(200001, 1, 0, -60));
  cell_.bubblePressed();
  EXPECT_EQ(opened, std::vector<std::string>{"200001"});

  struct Delegate : BQLiveListCellDelegate {
    void btnClick(const std::shared_ptr<LiveModel>& model) override { clicked.push_back(model); }
    std::vector<std::shared_ptr<LiveModel>> clicked;
  };
  cell_.play();  // no delegate: nothing
  // The test keeps its own reference, so the delegate lives through play() however the cell holds
  // it.
  auto delegate = std::make_shared<Delegate>();
  cell_.setDelegate(delegate);
  cell_.play();
  ASSERT_EQ(delegate->clicked.size(), 1u);
  // Compares pointers: the delegate must get the very model the row holds, not an equal copy.
  EXPECT_EQ(delegate->clicked[0], cell_.mymodel());
}

TEST_F(LiveListCellsTest, TitleRowShowsTheCourseTitle) {
  // Registration comes before the load, which finds the interface by its name.
  LiveListCell::registerInterfaceFile();
  auto cell = ui::InterfaceFiles::shared().load<LiveListCell>(LiveListCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->labTitle());
  cell->setContent(course(200001, 1, 0, -60));
  EXPECT_EQ(cell->labTitle()->text(), "Phrasal verbs");
}

TEST_F(LiveListCellsTest, FeedRowWithoutPhotoHasAnEighteenPointStripAndNoStatusButton) {
  struct Case {
    const char* mainImage;
    double height;
    bool statusHidden;
  };
  const double width = ui::Screen::mainScreen().bounds().width();
  // The text "no photo" and an empty string both mean a row without a picture; any other value
  // here gives a square as high as the screen is wide.
  for (const Case& c : {Case{"no photo", 18, true}, Case{"", 18, true}, Case{"local/feed/1.jpg", width, false}}) {
    SCOPED_TRACE(c.mainImage);
    auto cell = MyLiveCell::init();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_DOUBLE_EQ(cell->bottomLineHeight(), 0.5);
    auto model = std::make_shared<MyLiveModel>();
    model->owner_uid = moneytest::kTeacherUid;
    model->mainImage = c.mainImage;
    model->content = "A line about the class";
    model->create_time = std::to_string(clock_->unixMillis());
    cell->setCellModel(model);
    EXPECT_DOUBLE_EQ(cell->mainImageHieght(), c.height);
    EXPECT_DOUBLE_EQ(cell->mainView()->frame().size.height, c.height);
    EXPECT_EQ(cell->statusBtn()->isHidden(), c.statusHidden);
    EXPECT_EQ(cell->descriptionLabel()->text(), "A line about the class");
    // setCellModel also writes the laid-out height back into the model, measured to the lower edge
    // of bottomV.
    EXPECT_DOUBLE_EQ(model->cellHeight, cell->bottomV()->frame().maxY());
    EXPECT_GT(cell->bottomV()->frame().origin.y, cell->mainView()->frame().maxY());
  }
  auto cell = MyLiveCell::init();
  int chats = 0, likes = 0, more = 0;
  cell->chatBtnClick();  // no callbacks: nothing
  cell->setChatOption([&] { ++chats; });
  cell->setLikeOption([&] { ++likes; });
  cell->setMoreOption([&] { ++more; });
  cell->chatBtnClick();
  cell->likeBtnClick();
  // Like is pressed twice so that its count differs from the other two and a mix-up with either
  // would show.
  cell->likeBtnClick();
  cell->optionBtnClick();
  EXPECT_EQ((std::vector<int>{chats, likes, more}), (std::vector<int>{1, 2, 1}));
}

TEST_F(LiveListCellsTest, FeedTimeIsHoursOnTheCurrentDayAndTheDateBefore) {
  const int64_t now = clock_->unixMillis();
  const plat::DateFormatter hours("HH:mm");
  const plat::DateFormatter dated("MM-dd HH:mm");
  // Three whole days, 259200000 ms, so the time falls outside the current day whatever hour the
  // clock shows. The expected texts come from the same formatter class, so no time zone is written
  // into the test.
  const plat::WallTime then{std::chrono::milliseconds(now - 3 * 86400 * 1000LL)};
  EXPECT_EQ(MyLiveCell::timeText(std::to_string(now)), hours.stringFromDate(clock_->wallNow()));
  EXPECT_EQ(MyLiveCell::timeText(std::to_string(now - 3 * 86400 * 1000LL)), dated.stringFromDate(then));
}

TEST_F(LiveListCellsTest, RowRecordsReadTheirFieldsAndEmptyValuesForMissingOnes) {
  // Numbers stand where text is read and text where numbers are read, one value is null and
  // course_picture is absent: each field must convert or come out empty.
  const auto dic = plat::json::parse(R"({"record_id": 7, "uid": "100001", "course_id": "300001",
      "teacher_uid": 200001, "course_time": "1801386000000", "course_title": null, "course_duration": "45",
      "course_charge": 1250, "live_status": "1"})");
  ASSERT_TRUE(dic);
  auto row = LiveCourseCellModel::initWithDic(*dic);
  EXPECT_EQ(row->record_id, "7");
  EXPECT_EQ(row->teacher_uid, "200001");
  // Needs a double: near 1.8e12 neighbouring floats lie 131072 apart, over two minutes in
  // milliseconds.
  EXPECT_DOUBLE_EQ(row->course_time, 1801386000000.0);
  EXPECT_EQ(row->course_title, "");
  EXPECT_FLOAT_EQ(row->course_duration, 45);
  EXPECT_EQ(row->course_picture, "");
  EXPECT_FLOAT_EQ(row->course_charge, 1250);
  EXPECT_EQ(row->live_status, 1);
  // A value that is no object still gives a row, with empty fields, rather than null.
  auto none = LiveCourseCellModel::initWithDic(Json::Value("no object"));
  EXPECT_EQ(none->course_id, "");
  EXPECT_EQ(none->live_status, 0);

  const auto list = plat::json::parse(R"([{"record_section_id": "1", "course_id": "300005", "student_uid": 100001,
      "duration": 10, "join_time": "1798938300000"}, 5, "x", {"duration": "4", "join_time": 1798938900000}])");
  ASSERT_TRUE(list);
  const auto sections = LiveStuSectionRecordModel::listWithArray(*list);
  ASSERT_EQ(sections.size(), 2u) << "items that are no objects are left out";
  // Of four items the second and third are dropped and the order is kept, so sections[1] is the
  // fourth. Its numeric join_time becomes text and its text duration a number.
  EXPECT_EQ(sections[0]->student_uid, 100001);
  EXPECT_EQ(sections[0]->join_time, "1798938300000");
  EXPECT_EQ(sections[1]->duration, 4);
  EXPECT_EQ(sections[1]->join_time, "1798938900000");
  // An object in place of the array gives an empty list.
  EXPECT_TRUE(LiveStuSectionRecordModel::listWithArray(Json::Value(Json::objectValue)).empty());
}

}  // namespace
