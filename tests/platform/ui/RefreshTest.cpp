// Pull-to-refresh headers and footers driven by drags of a table.
#include "UiTestSupport.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

// Drags a table in a window and watches a refresh header or footer change state, move the table's
// insets and run its action. RefreshRows feeds the table a row count that a test can change, and
// pull() leaves the finger down so that a test can look at the state before the release. The
// counters captured by the callbacks show that one pull starts one load.
class RefreshRows : public TableViewDataSource {
 public:
  // A new count shows only after the table's reloadData().
  int rows = 20;
  int tableViewNumberOfRowsInSection(TableView&, int) override { return rows; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath&) override {
    auto cell = t.dequeueReusableCellWithIdentifier("r");
    return cell ? cell : std::make_shared<TableViewCell>(TableViewCellStyle::Default, "r");
  }
};

class RefreshTest : public testing::UiTest {
 protected:
  // The header stores its last update time in the user defaults. They are reset before and after
  // each test, or a time left behind would replace "No record".
  void SetUp() override {
    UiTest::SetUp();
    UserDefaults::resetForTesting();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    rows_ = std::make_shared<RefreshRows>();
    table_ = std::make_shared<TableView>(Rect{{0, 0}, {320, 400}});
    table_->setDataSource(rows_);
    window_->addSubview(table_);
    table_->reloadData();
  }
  void TearDown() override {
    UserDefaults::resetForTesting();
    UiTest::TearDown();
  }
  // A finger down at `from`, moved by `dy` in steps; the caller lifts it.
  std::shared_ptr<Touch> pull(TouchInjector& touch, Point from, double dy) {
    // Ten moves 0.02 apart: a dy of 200 goes 20 points a step. Each position is worked out from
    // `from`, so no rounding adds up and the last one lands on from.y + dy.
    auto t = touch.down(from);
    for (int i = 1; i <= 10; ++i) {
      advance(0.02);
      touch.move(t, {from.x, from.y + dy * i / 10});
    }
    return t;
  }
  // As a member it is built before SetUp and destroyed after TearDown, so both resets of the
  // defaults run while it exists.
  ScopedTestHome home_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<RefreshRows> rows_;
  std::shared_ptr<TableView> table_;
};

TEST_F(RefreshTest, PullPastHeaderMovesThroughPullingToRefreshingOnce) {
  int actions = 0;
  auto header = RefreshComponent::create<RefreshNormalHeader>([&] { ++actions; });
  header->installIn(*table_);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(header->stateLabel()->text(), "Pull down to refresh");
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "Last updated: No record");

  TouchInjector touch(*window_);
  // A short pull stays idle and springs back.
  auto t = pull(touch, {160, 100}, 60);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  touch.up(t);
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(table_->contentOffset().y, 0);

  t = pull(touch, {160, 100}, 200);
  // Pulling down makes the offset negative. Pulling is expected once the offset has passed the
  // header's full height, which the 60-point drag above did not bring about.
  EXPECT_LT(table_->contentOffset().y, -kRefreshHeaderHeight);
  EXPECT_EQ(header->state(), RefreshState::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), "Release to refresh");
  touch.up(t);
  EXPECT_EQ(header->state(), RefreshState::Refreshing);
  EXPECT_EQ(actions, 1);
  // The inset holds the header open during the refresh: the table rests at minus the header's
  // height instead of springing back to 0.
  EXPECT_EQ(table_->contentInset().top, kRefreshHeaderHeight);
  EXPECT_EQ(table_->contentOffset().y, -kRefreshHeaderHeight);
  // Scrolling while it refreshes starts nothing more.
  advance(1);
  t = pull(touch, {160, 100}, 200);
  touch.up(t);
  EXPECT_EQ(actions, 1);

  header->endRefreshing();
  EXPECT_EQ(header->state(), RefreshState::Idle);
  EXPECT_EQ(table_->contentInset().top, 0);
  EXPECT_TRUE(UserDefaults::standardUserDefaults().dateForKey(RefreshNormalHeader::kDefaultLastUpdatedTimeKey));
  // Only the start is compared, as the rest is the time of the run.
  EXPECT_EQ(header->lastUpdatedTimeLabel()->text().rfind("Last updated: Today ", 0), 0u);
}

TEST_F(RefreshTest, HeaderTitlesAndBeginInCode) {
  int actions = 0;
  auto header = RefreshComponent::create<RefreshNormalHeader>([&] { ++actions; });
  header->setTitle("Loading now", RefreshState::Refreshing);
  // Begun before it is installed: it starts once it is.
  header->beginRefreshing();
  EXPECT_EQ(actions, 0);
  header->installIn(*table_);
  EXPECT_EQ(header->state(), RefreshState::Refreshing);
  EXPECT_EQ(header->stateLabel()->text(), "Loading now");
  EXPECT_EQ(actions, 1);
  // Beginning again during a refresh does not run the action a second time.
  header->beginRefreshing();
  EXPECT_EQ(actions, 1);
}

TEST_F(RefreshTest, BackFooterPulledPastTheEndLoadsAndEndsWithNoMoreData) {
  int loads = 0;
  auto footer = RefreshComponent::create<RefreshBackFooter>([&] { ++loads; });
  footer->installIn(*table_);
  // 20 rows of 44 points put the footer's top at 880, right after the last row.
  EXPECT_EQ(footer->frame().minY(), 20 * 44);
  // Starting at the very end makes the whole upward drag count as a pull past it.
  table_->setContentOffset(table_->maximumContentOffset());
  TouchInjector touch(*window_);
  auto t = pull(touch, {160, 300}, -200);
  EXPECT_EQ(footer->state(), RefreshState::Pulling);
  touch.up(t);
  EXPECT_EQ(footer->state(), RefreshState::Refreshing);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(table_->contentInset().bottom, kRefreshFooterHeight);

  footer->endRefreshingWithNoMoreData();
  // Compared as a number, so this also fixes the enum's value: reordering RefreshState would fail
  // here.
  EXPECT_EQ(static_cast<int>(footer->state()), 5);
  EXPECT_EQ(footer->stateLabel()->text(), "No more data");
  EXPECT_EQ(table_->contentInset().bottom, 0);
  // No more data: pulling again loads nothing.
  advance(1);
  t = pull(touch, {160, 300}, -200);
  touch.up(t);
  EXPECT_EQ(loads, 1);
  // The no-more-data state lasts until it is reset; the pull above did not clear it.
  footer->resetNoMoreData();
  EXPECT_EQ(footer->state(), RefreshState::Idle);
}

TEST_F(RefreshTest, AutoFooterStartsWhenScrolledIntoView) {
  int loads = 0;
  auto footer = RefreshComponent::create<RefreshAutoFooter>([&] { ++loads; });
  footer->installIn(*table_);
  // The room for this footer is there from its installation, whereas the back footer's inset is
  // checked only once it refreshes.
  EXPECT_EQ(table_->contentInset().bottom, kRefreshFooterHeight);
  // The table is 400 high, so at offset 200 it shows the content down to 600, well short of the
  // footer at 880.
  table_->setContentOffset({0, 200});
  EXPECT_EQ(loads, 0);
  table_->setContentOffset(table_->maximumContentOffset());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->state(), RefreshState::Refreshing);
  // A small move near the end while the load is still running must not start another.
  table_->setContentOffset({0, table_->maximumContentOffset().y - 1});
  EXPECT_EQ(loads, 1);
  footer->endRefreshing();
  // More rows came: the footer follows the content.
  rows_->rows = 30;
  table_->reloadData();
  // 30 rows of 44 points move the footer from 880 to 1320.
  EXPECT_EQ(footer->frame().minY(), 30 * 44);
  footer->endRefreshingWithNoMoreData();
  // Reaching the end again loads nothing in the no-more-data state, so the count stays at 1.
  table_->setContentOffset(table_->maximumContentOffset());
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace plat::ui
