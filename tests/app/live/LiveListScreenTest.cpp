// End to end: the live-course screen against the project's local content:
// the seeded live and coming courses on their pages (pictured), taps by
// finger on "未开始" and on a row, a course booked by its button, cancelled
// in the reservations and booked again, the creation form (pictured) with
// a picked cover sent to the local server, and the new course on the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/core/LangUtil.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseModel.h"
#include "app/course/CourseTableViewCell.h"
#include "app/course/MyReservationViewController.h"
#include "app/live/BQCreateLiveViewController.h"
#include "app/live/BQLiveListCell.h"
#include "app/live/BQLiveListMainView.h"
#include "app/live/BQLiveListViewController.h"
#include "app/live/BQLiveTableView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQDateTimePicker.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ManagerTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededTimes.h"

namespace {

namespace ui = plat::ui;

constexpr const char* kTeacher = "200001";
constexpr const char* kTeacherToken = "c3a8e1f4b27d4e0a9f6b5c1d8e2a7f30";

ui::Button* buttonTitled(ui::View& view, const std::string& title) {
  if (auto* b = dynamic_cast<ui::Button*>(&view); b && !b->isHidden() && b->currentTitle() == title) return b;
  for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it) {
    if ((*it)->isHidden()) continue;
    if (auto* found = buttonTitled(**it, title)) return found;
  }
  return nullptr;
}

// Share of the view's area drawn in the colour.
double shareOf(const ui::Image& picture, const ui::View& view, uint32_t rgb) {
  const ui::Rect area = view.convertRectToView(view.bounds(), nullptr);
  int total = 0, found = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      ++total;
      if (apptest::nearColour(picture.pixelAt(x, y), rgb)) ++found;
    }
  }
  return total ? static_cast<double>(found) / total : 0;
}

class LiveListScreenTest : public apptest::WindowedTest<apptest::ManagerTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage("en");
    std::string error;
    const std::string folder = testnet::LocalContent::defaultFolder();
    ASSERT_TRUE(content_.load(folder, &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    ASSERT_TRUE(courses_.install(&error)) << error;
    ASSERT_TRUE(courses_.seedFromFile(folder + "/seed/live.json", &error)) << error;
    ASSERT_TRUE(rooms_.install(&error)) << error;
    apptest::signIn(kTeacher, kTeacherToken);
    LiveMgr::sharedInstance().resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    LiveMgr::sharedInstance().resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
    WindowedTest::TearDown();
  }
  // The window drawn at scale 1; written into TAVOLEN_SNAPSHOT_DIR too
  // when that is set.
  ui::Image::Ptr picture(const std::string& name) {
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(ui::writeSnapshot(*window_, std::string(dir) + "/" + name + ".png", 1));
    }
    return ui::snapshotImage(*window_, 1);
  }
  // The latest course time of the local content's courses, as served.
  static int64_t latestSeededCourseMs() {
    std::ifstream in(testnet::LocalContent::defaultFolder() + "/seed/courses.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto seed = plat::json::parse(text.str());
    int64_t latest = 0;
    if (seed) {
      for (const Json::Value& course : (*seed)["courses"]) latest = std::max(latest, course["course_time"].asInt64());
    }
    EXPECT_GT(latest, 0) << "the seed's courses";
    return seeded::servedTime(latest);
  }
  static std::vector<std::string> titles(const BQLiveTableView& table) {
    std::vector<std::string> t;
    for (const auto& row : table.data()) t.push_back(row->course_title);
    return t;
  }

  testnet::LocalContent content_;
  testnet::LiveCourseService courses_{server_};
  testnet::LiveRoomService rooms_{server_, courses_};
};

TEST_F(LiveListScreenTest, TheSeededCoursesArePicturedAndTapsHandThemToLiveUtil) {
  auto screen = std::make_shared<BQLiveListViewController>();
  pushed(screen);
  ASSERT_TRUE(runUntil([&] { return !screen->livingTable()->data().empty() && screen->noEndTable()->data().size() >= 2; }));
  EXPECT_EQ(titles(*screen->livingTable()), std::vector<std::string>{"Live now: everyday English"});
  EXPECT_EQ(titles(*screen->noEndTable()), (std::vector<std::string>{"Small talk that works", "IELTS speaking, part two"}))
      << "soonest first";
  // Let the pictures and avatars arrive before the drawing.
  ASSERT_TRUE(runUntil([&] {
    window_->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<BQLiveListCell>(screen->livingTable()->cellForRowAtIndexPath({0, 0}));
    return cell && cell->mianView()->image() && cell->headView()->image() &&
           cell->headView()->image()->name() != "tab_contact_pressed";
  }));
  window_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<BQLiveListCell>(screen->livingTable()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->title()->text(), "Live now: everyday English");
  EXPECT_EQ(cell->detail()->text(), "Oliver Hayes");
  EXPECT_EQ(cell->price()->text(), "6.00学习币");
  EXPECT_EQ(cell->duration()->text(), "45分钟");
  EXPECT_EQ(cell->backPlay()->currentTitle(), "直播中");

  auto drawing = picture("live-list");
  ASSERT_TRUE(drawing);
  EXPECT_GT(shareOf(*drawing, *cell->backPlay(), 0xE72C48), 0.3) << "the rose live button";
  EXPECT_GT(shareOf(*drawing, *screen->mainView()->segmentControl(), 0xECF2F3), 0.5) << "the segment bar";
  EXPECT_LT(apptest::centreOfView(*drawing, *cell->rowView()).red, 0.9) << "the grey line under the avatar";
  EXPECT_GT(apptest::pixelOfView(*drawing, *cell->rowView(), {4, 20}).red, 0.95) << "white beside it";
  // The course picture is drawn, not the light grey of an empty one.
  EXPECT_LT(shareOf(*drawing, *cell->mianView(), 0xAAAAAA), 0.5);

  // A finger on "未开始" turns the pager to the coming courses.
  auto& bar = *screen->mainView()->segmentControl();
  const ui::Point second = bar.convertPointToView({bar.bounds().width() * 3 / 4, bar.bounds().height() / 2}, nullptr);
  finger_->tap(second);
  pass(1);
  EXPECT_EQ(bar.selectedSegmentIndex(), 1);
  EXPECT_DOUBLE_EQ(screen->mainView()->scrollView()->contentOffset().x, screen->mainView()->scrollView()->frame().size.width);
  EXPECT_TRUE(screen->noEndTable()->scrollsToTop());

  // A finger on a row hands its course to LiveUtil.
  window_->layoutIfNeeded();
  auto coming = std::dynamic_pointer_cast<BQLiveListCell>(screen->noEndTable()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(coming);
  EXPECT_EQ(coming->backPlay()->currentTitle(), "预约") << "another teacher's course";
  finger_->tap(ui::TouchInjector::centerInWindow(*coming->detail()));
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), std::vector<std::string>{"300002"});
  picture("live-list-coming");
}

// The button of another teacher's course to come books it, with no
// course opened, and a second press while the booking is out is not
// taken; the reservations then list it and cancel it there, and
// once the list is pulled again its button books it again.
TEST_F(LiveListScreenTest, TheBookButtonBooksACourseThatTheReservationsCancelAndItBooksAgain) {
  constexpr const char* kCourse = "300002";
  auto screen = std::make_shared<BQLiveListViewController>();
  pushed(screen);
  auto& coming = *screen->noEndTable();
  ASSERT_TRUE(runUntil([&] { return coming.data().size() == 2; }));
  ASSERT_EQ(coming.data()[1]->course_id, kCourse);
  // "未开始", by finger.
  auto& bar = *screen->mainView()->segmentControl();
  finger_->tap(bar.convertPointToView({bar.bounds().width() * 3 / 4, bar.bounds().height() / 2}, nullptr));
  pass(1);
  ASSERT_EQ(bar.selectedSegmentIndex(), 1);
  const auto button = [&]() -> ui::Button* {
    window_->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<BQLiveListCell>(coming.cellForRowAtIndexPath({0, 1}));
    return cell ? cell->backPlay().get() : nullptr;
  };
  const auto book = [&](size_t asked) {
    ui::Button* b = button();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->currentTitle(), "预约");
    {
      // The booking's answer waits until the second press is made: once
      // the answer is in, the row is booked and a press on it opens the
      // course as the row does.
      apptest::AnswerGate gate(server_, "/liveapi/" + std::string(kLiveCourseSubscribeApi));
      ASSERT_TRUE(gate.holding());
      ASSERT_TRUE(finger_->tapView(*b));
      ASSERT_TRUE(runUntil([&] { return countOf(kLiveCourseSubscribeApi) == asked; })) << "the booking is out";
      ASSERT_TRUE(finger_->tapView(*b)) << "a second press before the answer";
    }
    ASSERT_TRUE(runUntil([&] { return courses_.reservationsOf(kTeacher) == std::vector<std::string>{kCourse}; }));
    ASSERT_TRUE(runUntil([&] { return button() && button()->currentTitle() == "已预约"; }));
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(countOf(kLiveCourseSubscribeApi), asked) << "one booking a press that was taken";
    EXPECT_EQ(fieldOf(requestsTo("/liveapi/" + std::string(kLiveCourseSubscribeApi)).back(), "course_id"), kCourse);
    EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty()) << "no course opened";
  };
  ASSERT_NO_FATAL_FAILURE(book(1));
  picture("live-list-booked");

  // The reservations list it, and its button there cancels it.
  auto reservations = std::make_shared<MyReservationViewController>();
  screen->pushViewController(reservations, false);
  pass(1);
  std::shared_ptr<CourseModel> held;
  ASSERT_TRUE(runUntil([&] {
    for (const auto& record : reservations->tableView()->datas()) {
      auto model = std::dynamic_pointer_cast<CourseModel>(record);
      if (model && model->record_id == kCourse) held = model;
    }
    return held != nullptr;
  }));
  EXPECT_EQ(held->title, "IELTS speaking, part two");
  ASSERT_TRUE(held->isReserved());
  std::shared_ptr<CourseTableViewCell> row;
  for (const auto& cell : reservations->tableView()->visibleCells()) {
    auto course = std::dynamic_pointer_cast<CourseTableViewCell>(cell);
    if (course && course->cellModel() == held) row = course;
  }
  ASSERT_TRUE(row);
  EXPECT_EQ(row->btn1()->currentTitle(), LangUtil::langForKey("cancelYuyue"));
  ASSERT_TRUE(finger_->tapView(*row->btn1()));
  ASSERT_TRUE(runUntil([&] { return courses_.reservationsOf(kTeacher).empty(); }));
  nav_->popViewControllerAnimated(false);
  pass(1);

  // The list pulled again shows the course free, and its button books it.
  coming.loadData();
  ASSERT_TRUE(runUntil([&] { return button() && button()->currentTitle() == "预约"; }));
  ASSERT_NO_FATAL_FAILURE(book(2));
}

TEST_F(LiveListScreenTest, ANewCourseFromTheFormIsSentAndShownOnTheList) {
  auto screen = std::make_shared<BQLiveListViewController>();
  pushed(screen);
  ASSERT_TRUE(runUntil([&] { return screen->noEndTable()->data().size() == 2; }));
  NotificationUtil::postNotification(kNotificationBecomeTeacher);
  window_->layoutIfNeeded();
  ASSERT_FALSE(screen->createButton()->isHidden());
  ASSERT_TRUE(finger_->tapView(*screen->createButton()));
  pass(1);
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
  ASSERT_TRUE(nav);
  auto form = std::dynamic_pointer_cast<BQCreateLiveViewController>(nav->topViewController());
  ASSERT_TRUE(form);
  window_->layoutIfNeeded();
  auto drawing = picture("live-create");
  ASSERT_TRUE(drawing);
  EXPECT_FALSE(form->headImageViewTitle()->isHidden());
  EXPECT_EQ(form->headImageViewTitle()->text(), "添加封面");
  EXPECT_GT(shareOf(*drawing, *form->submitButton(), 0xF2AD2E), 0.3) << "the orange submit button";
  EXPECT_GT(shareOf(*drawing, *form->rowButtons()[2], 0xFFFFFF), 0.5) << "the white rows";

  // The cover: a finger on it, the album, a picked and confirmed picture.
  ASSERT_TRUE(finger_->tapView(*form->headImageView()));
  pass(1);
  window_->layoutIfNeeded();
  ui::Button* album = buttonTitled(*window_, "相册");
  ASSERT_TRUE(album);
  ASSERT_TRUE(finger_->tapView(*album));
  pass(1);
  auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(form->presentedViewController());
  ASSERT_TRUE(picker);
  auto chosen = std::make_shared<ui::Image>(320, 320);
  for (auto& px : chosen->mutablePixels()) px = 0xFF2E86F2u;
  ASSERT_TRUE(picker->pick(chosen));
  picker->cropper()->confirm();
  pass(1);
  ASSERT_FALSE(form->path().empty());

  // A week after the latest seeded course as served, so that the new one is
  // the last of the planned courses whatever day the seed was moved to.
  const int64_t courseMs = latestSeededCourseMs() + 7 * testnet::seedtime::kDayMillis;
  form->picker()->done()(TimeUtil::getTimestrWithTimestamp(std::to_string(courseMs), "MM-dd HH:mm"),
                         std::to_string(courseMs), false);
  form->setData()[2]->setText("Phrasal verbs");
  form->setThemeArray({"生活", "文化"});
  form->setData()[4]->setText("45");
  form->setData()[5]->setText("9.9");
  window_->layoutIfNeeded();
  picture("live-create-filled");
  ASSERT_TRUE(finger_->tapView(*form->submitButton()));
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/submit") == 1; }));
  const auto sent = requestsTo("/liveapi/multilive/course/submit");
  EXPECT_EQ(fieldOf(sent[0], "course_charge"), "990");
  EXPECT_EQ(fieldOf(sent[0], "course_theme"), "生活,文化");
  ASSERT_EQ(sent[0].files.size(), 1u);

  // "40001" reloads the lists: the new course is there, the teacher's own.
  ASSERT_TRUE(runUntil([&] { return screen->noEndTable()->data().size() == 3; }));
  const auto rows = titles(*screen->noEndTable());
  EXPECT_EQ(rows.back(), "Phrasal verbs");
  EXPECT_EQ(screen->noEndTable()->data().back()->teacher_uid, 200001);
}

}  // namespace
