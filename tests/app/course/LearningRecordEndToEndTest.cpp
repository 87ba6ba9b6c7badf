// End to end: the project's local content with its lesson and live-course
// seeds on the loopback server, its seeded student signed in. The learning
// record, the reservation list and the evaluation list are filled as the
// server answers, drawn and their pixels checked; a tap on a lesson's pay
// button opens the coin purchase; taps on "Edit", two rows and "Delete"
// send the deletion, and the next list no longer holds the two lessons.
// In Edit mode each row shows its selection mark, a picked row the
// cells' own "close3", and the rows' right-hand buttons stay inside them.
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/BQEvaluateTableViewCell.h"
#include "app/course/BQEvaluateViewController.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseTableViewCell.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/MyNewCourseTableViewCell.h"
#include "app/course/MyNewLiveTableViewCell.h"
#include "app/course/MyReservationViewController.h"
#include "app/course/OneToOneCourseTableView.h"
#include "app/live/LiveCourseTableView.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCellEditControl.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/ManagerTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace learningrecorde2etest {

namespace ui = plat::ui;

constexpr const char* kSeededStudent = "100001";
constexpr const char* kSeededToken = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";

// The front button of the window that shows the title.
ui::Button* buttonShowing(ui::View& view, const std::string& title) {
  if (view.isHidden()) return nullptr;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto* found = buttonShowing(**it, title)) return found;
  }
  auto* button = dynamic_cast<ui::Button*>(&view);
  if (button && button->titleForState(ui::kControlStateNormal).value_or("") == title) return button;
  return nullptr;
}

// The share of the pixels of the view's area near the colour, at one pixel
// a point of the window's picture.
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

class LearningRecordEndToEndTest : public apptest::WindowedTest<apptest::ManagerTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage("en");
    std::string error;
    const std::string folder = testnet::LocalContent::defaultFolder();
    ASSERT_TRUE(content_.load(folder, &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    ASSERT_TRUE(lessons_.install(&error)) << error;
    // The seeded lessons, the first of them still owing 500 fen here (the
    // project's own are paid in full), so that its row offers to pay.
    std::ifstream in(folder + "/seed/lessons.json");
    std::stringstream text;
    text << in.rdbuf();
    auto document = plat::json::parse(text.str());
    ASSERT_TRUE(document && (*document)["lessons"].size() == 2);
    (*document)["lessons"][0]["unpay_price"] = 500;
    const std::string owing = plat::AppPaths::temporary() + "/lessons-owing.json";
    ASSERT_TRUE(plat::FileManager::writeAtomically(owing, plat::json::write(*document)));
    ASSERT_TRUE(lessons_.seedFromFile(owing, &error)) << error;
    ASSERT_TRUE(live_.install(&error)) << error;
    ASSERT_TRUE(live_.seedFromFile(folder + "/seed/live.json", &error)) << error;
    apptest::signIn(kSeededStudent, kSeededToken);
  }
  bool tapButton(const std::string& title) {
    window_->layoutIfNeeded();
    ui::Button* button = buttonShowing(*window_, title);
    return button && finger_->tapView(*button);
  }
  // The lesson list's first page as the server answers it now.
  std::vector<std::string> lessonIds() {
    bool answered = false;
    std::vector<std::string> ids;
    CourseMgr::sharedInstance().loadMyCourseOneToOneList(
        0, 20,
        [&](const Json::Value& content) {
          for (const Json::Value& dic : content) ids.push_back(dic["record_id"].asString());
          answered = true;
        },
        nullptr);
    EXPECT_TRUE(runUntil([&] { return answered; }));
    return ids;
  }
  static std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }

  testnet::LocalContent content_;
  testnet::LessonService lessons_{server_};
  testnet::LiveCourseService live_{server_};
};

TEST_F(LearningRecordEndToEndTest, TheLearningRecordIsDrawnPaysAndDeletesTwoLessons) {
  auto screen = std::make_shared<MyCourseViewController>();
  pushed(screen);
  auto list = screen->courseTableView();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return screen->liveCourseTableView()->datas().size() == 1; }));
  window_->layoutIfNeeded();
  auto owing = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  auto evaluated = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(owing && evaluated);
  EXPECT_EQ(owing->lab1()->text(), "Oliver Hayes");
  EXPECT_FALSE(owing->payBtn()->isHidden()) << "the first lesson still owes 500 fen";
  EXPECT_TRUE(evaluated->payBtn()->isHidden());
  EXPECT_EQ(evaluated->btn1()->titleForState(ui::kControlStateNormal).value_or(""), kesa("evaluated"));
  EXPECT_FALSE(evaluated->costLabel()->text().empty()) << "2400 struck above 2000";
  // The teachers' pictures come from the local content's files.
  const auto placeholder = ui::Image::imageNamed("default_head.jpg");
  ASSERT_TRUE(runUntil([&] { return owing->avatar()->image() && owing->avatar()->image() != placeholder; }));

  apptest::drawn(*window_, "learning-record");
  auto picture = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  EXPECT_GT(shareOf(*picture, *owing->payBtn(), 0xF2AD2E), 0.4) << "the orange pay button";
  EXPECT_GT(shareOf(*picture, *owing->btn1(), 0xF2AD2E), 0.4) << "not evaluated: orange";
  EXPECT_GT(shareOf(*picture, *evaluated->btn1(), 0xCDCDCD), 0.4) << "evaluated: light grey";
  EXPECT_LT(shareOf(*picture, *owing->avatar(), 0xFFFFFF), 0.5) << "the picture is drawn";

  // Pay opens the coin purchase.
  ASSERT_TRUE(finger_->tapView(*owing->payBtn()));
  pass();
  ASSERT_TRUE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController()));
  nav_->popViewControllerAnimated(false);
  pass();

  // "Edit", both rows, "Delete".
  ASSERT_TRUE(tapButton(kesa("edit")));
  ASSERT_TRUE(screen->editing());
  window_->layoutIfNeeded();
  for (int row : {1, 0}) {
    auto cell = list->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    // Beside the buttons, on the row's text.
    finger_->tap(cell->convertPointToView({cell->bounds().width() / 2, 95}, nullptr));
  }
  ASSERT_EQ(list->selectArray().size(), 2u);
  apptest::drawn(*window_, "learning-record-editing");
  ASSERT_TRUE(tapButton(kesa("delete")));
  EXPECT_FALSE(screen->editing());
  EXPECT_TRUE(list->datas().empty());
  ASSERT_TRUE(runUntil([&] { return countOf("singlelive/record/delete") == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/singlelive/record/delete")[0], "record_ids"), "600002,600001,");
  ASSERT_TRUE(screen->noNotiView1());
  settle();
  EXPECT_TRUE(lessonIds().empty()) << "the next list no longer holds them";
  apptest::drawn(*window_, "learning-record-deleted");
  auto after = ui::snapshotImage(*window_, 1);
  EXPECT_GT(shareOf(*after, *screen->noNotiView1(), 0xFFFFFF), 0.8) << "the white no-data page";

  // The live-class page: the seeded record in its cell.
  screen->segmentView()->setSelectIndex(1);
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  pass();
  window_->layoutIfNeeded();
  auto live = std::dynamic_pointer_cast<MyNewLiveTableViewCell>(screen->liveCourseTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(live);
  EXPECT_EQ(live->lab1()->text(), "Conversation starters");
  EXPECT_TRUE(live->payBtn()->isHidden());
  apptest::drawn(*window_, "learning-record-live");
  auto livePicture = ui::snapshotImage(*window_, 1);
  EXPECT_GT(shareOf(*livePicture, *live->btn1(), 0xAD1D8E), 0.4) << "the magenta live badge";
  EXPECT_GT(shareOf(*livePicture, *live->noteBtn(), 0xF2AD2E), 0.05) << "the orange courseware frame";
}

TEST_F(LearningRecordEndToEndTest, EditModeMarksTheRowsAndKeepsTheirRightHandButtonsInside) {
  auto screen = std::make_shared<MyCourseViewController>();
  pushed(screen);
  auto list = screen->courseTableView();
  ASSERT_TRUE(runUntil([&] { return list->datas().size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return screen->liveCourseTableView()->datas().size() == 1; }));
  const auto close3 = ui::Image::imageNamed("close3");
  ASSERT_TRUE(close3);
  const double width = window_->bounds().width();
  // The mark's picture, or null without a mark.
  const auto markOf = [](ui::TableViewCell& cell) -> ui::Image::Ptr {
    for (const auto& sub : cell.subviews()) {
      if (sub->className() != ui::kTableViewCellEditControlClassName || sub->subviews().empty()) continue;
      auto picture = std::dynamic_pointer_cast<ui::ImageView>(sub->subviews().front());
      return picture ? picture->image() : nullptr;
    }
    return nullptr;
  };
  // The view stands inside the row, its right edge at `inset` from the
  // row's, and its orange frame is drawn there.
  const auto standsInside = [&](const ui::Image& picture, const ui::View& view, const ui::TableViewCell& cell,
                                double inset) {
    const ui::Rect shown = view.convertRectToView(view.bounds(), nullptr);
    const ui::Rect row = cell.convertRectToView(cell.bounds(), nullptr);
    EXPECT_NEAR(row.maxX() - shown.maxX(), inset, 0.01);
    EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(picture, view, {view.bounds().maxX() - 0.25, view.bounds().midY()}),
                                    0xF2AD2E, 0.15))
        << "its right edge is drawn";
  };

  ASSERT_TRUE(tapButton(kesa("edit")));
  window_->layoutIfNeeded();
  auto owing = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 0}));
  auto evaluated = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(list->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(owing && evaluated);
  EXPECT_EQ(markOf(*owing), ui::TableViewCellEditControl::ringPicture());
  EXPECT_EQ(markOf(*evaluated), ui::TableViewCellEditControl::ringPicture());
  // A tap on the second row's text picks it: its mark becomes "close3".
  finger_->tap(evaluated->convertPointToView({evaluated->bounds().width() / 2, 95}, nullptr));
  ASSERT_EQ(list->selectArray().size(), 1u);
  EXPECT_EQ(list->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 1}}));
  EXPECT_EQ(markOf(*evaluated), close3);
  EXPECT_EQ(markOf(*owing), ui::TableViewCellEditControl::ringPicture());
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "learning-record-marks");
  ASSERT_TRUE(picture);
  ASSERT_TRUE(owing->editControl() && evaluated->editControl()) << "each row has its mark";
  // The drawn mark is the cells' picture: a point of its grey disc.
  const auto markView = [](ui::TableViewCell& cell) { return cell.editControl()->markView(); };
  const ui::Point disc{markView(*evaluated)->bounds().midX() - 5, markView(*evaluated)->bounds().midY() - 5};
  const ui::Color want = close3->pixelAt(static_cast<int>((close3->size().width / 2 - 5) * close3->scale()),
                                         static_cast<int>((close3->size().height / 2 - 5) * close3->scale()));
  const ui::Color got = apptest::pixelOfView(*picture, *markView(*evaluated), disc);
  EXPECT_NEAR(got.red, want.red, 0.1);
  EXPECT_NEAR(got.green, want.green, 0.1);
  EXPECT_NEAR(got.blue, want.blue, 0.1);
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, *markView(*owing), disc), 0xFFFFFF, 0.1))
      << "an unpicked row's ring is empty: the white row shows inside it";
  // The courseware and pay buttons keep their places at the row's right.
  for (const auto& cell : {owing, evaluated}) {
    standsInside(*picture, *cell->noteBtn(), *cell, 15);
    // The name line gives way to the indent: its state ends before them.
    EXPECT_LE(cell->btn1()->convertRectToView(cell->btn1()->bounds(), nullptr).maxX(),
              cell->noteBtn()->convertRectToView(cell->noteBtn()->bounds(), nullptr).minX());
  }
  standsInside(*picture, *owing->payBtn(), *owing, 38);
  EXPECT_LE(owing->arrowView()->convertRectToView(owing->arrowView()->bounds(), nullptr).maxX(), width);

  // The live page in its Edit mode: the same marks and the courseware
  // button and teacher's name inside the row.
  screen->segmentView()->setSelectIndex(1);
  screen->segmentViewSelectIndex(*screen->segmentView(), 1);
  pass();
  ASSERT_TRUE(tapButton(kesa("edit")));
  window_->layoutIfNeeded();
  auto live = std::dynamic_pointer_cast<MyNewLiveTableViewCell>(screen->liveCourseTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(live);
  EXPECT_EQ(markOf(*live), ui::TableViewCellEditControl::ringPicture());
  finger_->tap(live->convertPointToView({live->bounds().width() / 2, 95}, nullptr));
  EXPECT_EQ(screen->liveCourseTableView()->selectArray().size(), 1u);
  EXPECT_EQ(markOf(*live), close3);
  window_->layoutIfNeeded();
  auto livePicture = drawn(*window_, "learning-record-live-marks");
  ASSERT_TRUE(livePicture);
  standsInside(*livePicture, *live->noteBtn(), *live, 15);
  const ui::Rect name = live->nicknameLabel()->convertRectToView(live->nicknameLabel()->bounds(), nullptr);
  EXPECT_NEAR(width - name.maxX(), 15, 0.01) << "the teacher's name keeps its place";
}

TEST_F(LearningRecordEndToEndTest, TheReservationAndEvaluationListsAreDrawn) {
  auto reservations = std::make_shared<MyReservationViewController>();
  reservations->setTitle(LangUtil::langForKey("myReservationLab"));
  pushed(reservations);
  auto table = reservations->tableView();
  ASSERT_TRUE(runUntil([&] { return table->datas().size() == 1; }));
  window_->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<CourseTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->lab1()->text(), "Small talk that works");
  apptest::drawn(*window_, "reservation-list");
  auto picture = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  EXPECT_GT(shareOf(*picture, *row->btn1(), 0xF2AD2E), 0.4) << "the orange reservation button";
  EXPECT_GT(shareOf(*picture, *row->line1(), 0x00B87E), 0.9) << "not begun: the green bar";

  // The evaluation rows name only people the application already knows
  // (the learning record's rows look them up): the first rater is looked
  // up here.
  bool known = false;
  UserMgr::sharedInstance().loadUserInfoWithId("200003", [&](const std::shared_ptr<UserModel>&) { known = true; },
                                               nullptr);
  ASSERT_TRUE(runUntil([&] { return known; }));
  auto ratings = std::make_shared<BQEvaluateViewController>();
  nav_->pushViewController(ratings, false);
  pass();
  ASSERT_TRUE(runUntil([&] { return ratings->data().size() == 2; }));
  EXPECT_EQ(ratings->data()[0]["single_record_id"].asString(), "600001") << "newest first";
  window_->layoutIfNeeded();
  auto first = std::dynamic_pointer_cast<BQEvaluateTableViewCell>(ratings->table()->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<BQEvaluateTableViewCell>(ratings->table()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name()->text(), "Oliver Hayes");
  EXPECT_EQ(second->tagsLab()->text(), "#Good listener #Asks questions ");
  apptest::drawn(*window_, "evaluation-list");
  auto shot = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(shot);
  // 4 stars of 5 for the first, 3.5 for the second: the orange share of
  // the star strip follows the rating.
  const double four = shareOf(*shot, *first->starView(), 0xF2AD2E);
  const double threeAndHalf = shareOf(*shot, *second->starView(), 0xF2AD2E);
  EXPECT_GT(four, 0.08);
  EXPECT_GT(four, threeAndHalf);
  EXPECT_GT(shareOf(*shot, *second->starView(), 0xCDCDCD), shareOf(*shot, *first->starView(), 0xCDCDCD));
  EXPECT_EQ(countOf("singlelive/evaluate/loadList"), 1u) << "a short page asks no more";
}

}  // namespace learningrecorde2etest
