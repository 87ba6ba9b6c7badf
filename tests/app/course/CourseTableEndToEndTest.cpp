// End to end: the project's local content and the live-course seed on the
// loopback server, its seeded student signed in; a table of course cells
// filled from the reservation list as the server answers it is drawn and
// its pixels checked; a tap on the row's "cancelYuyue" cancels the
// reservation, which the next list no longer holds, and a tap on "yuyue"
// reserves the course again.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/CourseTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/ManagerTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace coursetabletest {

namespace ui = plat::ui;

constexpr const char* kSeededStudent = "100001";
constexpr const char* kSeededToken = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
constexpr const char* kReservedCourse = "300001";

// The reservation list's rows in course cells.
class ReservationSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::shared_ptr<CourseModel>> rows;
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(rows.size()); }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override {
    auto cell = std::dynamic_pointer_cast<CourseTableViewCell>(
        table.dequeueReusableCellWithIdentifier(CourseTableViewCell::kReuseIdentifier));
    if (!cell) cell = CourseTableViewCell::initWithReuseIdentifier(CourseTableViewCell::kReuseIdentifier);
    cell->updateWithCourseModel(rows[static_cast<size_t>(path.row)]);
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return CourseTableViewCell::kHeight;
  }
};

class CourseTableEndToEndTest : public apptest::WindowedTest<apptest::ManagerTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage("en");
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    ASSERT_TRUE(live_.install(&error)) << error;
    ASSERT_TRUE(live_.seedFromFile(testnet::LocalContent::defaultFolder() + "/seed/live.json", &error)) << error;
    apptest::signIn(kSeededStudent, kSeededToken);
  }
  // The reservation list's first page as CourseModel rows.
  std::vector<std::shared_ptr<CourseModel>> reservations() {
    bool answered = false;
    std::vector<std::shared_ptr<CourseModel>> rows;
    CourseMgr::sharedInstance().loadMyReservationCourseList(
        0, 0,
        [&](const Json::Value& content) {
          for (const Json::Value& dic : content) {
            rows.push_back(CourseModel::initWithCourseForType(kCourseForReservation, false, true, true, dic));
          }
          answered = true;
        },
        nullptr);
    EXPECT_TRUE(runUntil([&] { return answered; }));
    return rows;
  }
  static std::string text(const char* key) { return LangUtil::langForKey(key); }
  static std::string title(CourseTableViewCell& cell) {
    return cell.btn1()->titleForState(ui::kControlStateNormal).value_or("");
  }

  testnet::LocalContent content_;
  testnet::LiveCourseService live_{server_};
};

bool near(const ui::Color& a, const ui::Color& b) {
  return std::fabs(a.red - b.red) < 0.03 && std::fabs(a.green - b.green) < 0.03 && std::fabs(a.blue - b.blue) < 0.03;
}

// The share of the pixels of `area` (in the picture's points) near `colour`.
double shareOf(const ui::Image& picture, const ui::Rect& area, const ui::Color& colour) {
  int total = 0;
  int found = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      ++total;
      if (near(picture.pixelAt(x, y), colour)) ++found;
    }
  }
  return total ? static_cast<double>(found) / total : 0;
}

TEST_F(CourseTableEndToEndTest, TheReservationTableIsDrawnAndItsButtonCancelsAndReserves) {
  auto source = std::make_shared<ReservationSource>();
  source->rows = reservations();
  ASSERT_EQ(source->rows.size(), 1u);
  const std::shared_ptr<CourseModel> row = source->rows[0];
  EXPECT_EQ(row->record_id, kReservedCourse);
  EXPECT_TRUE(row->isReserved());
  EXPECT_EQ(row->title, "Small talk that works");

  auto table = std::make_shared<ui::TableView>(window_->bounds());
  table->setBackgroundColor(ui::Color::whiteColor());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setDataSource(source);
  table->setDelegate(source);
  window_->addSubview(table);
  table->reloadData();
  window_->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CourseTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(title(*cell), text("cancelYuyue"));
  EXPECT_EQ(row->courseOpt, kCourseOptCancel);
  // The course's picture comes from the local content's files.
  const auto placeholder = cell->avatar()->image();
  ASSERT_TRUE(runUntil([&] { return cell->avatar()->image() && cell->avatar()->image() != placeholder; }));

  apptest::drawn(*table, "course-reservation-table");
  // Checked at one pixel a point.
  const auto picture = ui::snapshotImage(*table, 1);
  ASSERT_TRUE(picture);
  const auto inTable = [&](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), table.get()); };
  // Not begun: the green accent bar, the grey ring, the orange button.
  EXPECT_GT(shareOf(*picture, inTable(cell->line1()), ui::Color::fromBytes(0, 184, 126)), 0.9);
  EXPECT_GT(shareOf(*picture, inTable(cell->ring()), ui::Color::fromBytes(205, 205, 205)), 0.1);
  EXPECT_GT(shareOf(*picture, inTable(cell->btn1()), ui::Color::fromBytes(242, 173, 46)), 0.4);
  // The picture is drawn, not the white of the cell.
  EXPECT_LT(shareOf(*picture, inTable(cell->avatar()), ui::Color::whiteColor()), 0.5);
  // Below the only row the table is empty.
  EXPECT_GT(shareOf(*picture, ui::Rect({0, CourseTableViewCell::kHeight + 20}, {table->bounds().width(), 40}),
                    ui::Color::whiteColor()),
            0.99);

  // The tap cancels the reservation of the row's course.
  ASSERT_TRUE(finger_->tapView(*cell->btn1()));
  ASSERT_TRUE(runUntil([&] { return !row->isReserved(); }));
  const auto cancels = requestsTo("/liveapi/" + std::string(kCancelReservationApi));
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].field("course_id").value_or(""), kReservedCourse);
  EXPECT_EQ(title(*cell), text("yuyue"));
  EXPECT_EQ(row->courseOpt, kCourseOptReserve);
  apptest::drawn(*table, "course-reservation-table-cancelled");
  const auto redrawn = ui::snapshotImage(*table, 1);
  EXPECT_GT(shareOf(*redrawn, inTable(cell->btn1()), ui::Color::fromBytes(242, 173, 46)), 0.4);
  EXPECT_TRUE(reservations().empty()) << "the next list no longer holds the course";

  // A tap on "yuyue" reserves it again.
  ASSERT_TRUE(finger_->tapView(*cell->btn1()));
  ASSERT_TRUE(runUntil([&] { return row->isReserved(); }));
  EXPECT_EQ(requestsTo("/liveapi/" + std::string(kReserveCourseApi)).size(), 1u);
  EXPECT_EQ(title(*cell), text("cancelYuyue"));
  const auto again = reservations();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]->record_id, kReservedCourse);
  EXPECT_TRUE(again[0]->isReserved());
}

}  // namespace coursetabletest
