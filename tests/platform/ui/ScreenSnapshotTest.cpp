// A picture of a tab-bar controller showing a navigation bar over a table,
// as the host's --snapshot writes it: the bars, the rows and their texts
// land where a person reads them.
#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

class Inbox : public ViewController, public TableViewDataSource {
 public:
  std::shared_ptr<TableView> table;
  void loadView() override {
    table = std::make_shared<TableView>(Screen::mainScreen().bounds(), TableViewStyle::Grouped);
    setView(table);
  }
  void viewDidLoad() override {
    table->setDataSource(std::static_pointer_cast<Inbox>(shared_from_this()));
    table->setContentInset({kStatusBarHeight + kNavigationBarHeight, 0, kTabBarHeight, 0});
    table->setContentOffset({0, -(kStatusBarHeight + kNavigationBarHeight)});
  }
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return s == 0 ? 3 : 4; }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
    return s == 0 ? "TODAY" : "EARLIER";
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("msg");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "msg");
    cell->textLabel()->setText("Lesson " + std::to_string(p.section * 3 + p.row + 1));
    cell->detailTextLabel()->setText(p.row % 2 ? "read" : "new");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
};

class ScreenSnapshotTest : public testing::UiTest {};

TEST_F(ScreenSnapshotTest, TabBarNavigationBarAndTableArePainted) {
  auto window = std::make_shared<Window>(Screen::mainScreen().bounds());
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto inbox = std::make_shared<Inbox>();
  inbox->setTitle("Messages");
  auto nav = NavigationController::withRootViewController(inbox);
  auto other = std::make_shared<ViewController>();
  other->setTitle("Me");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav, NavigationController::withRootViewController(other)});
  inbox->tabBarItem()->setBadgeValue("3");
  window->setRootViewController(tabs);
  window->layoutTree();

  // The rows under the bars are there to be seen.
  ASSERT_GE(inbox->table->visibleCells().size(), 7u);
  auto picture = snapshotImage(*window, 1);
  ASSERT_TRUE(picture);
  const Rect s = Screen::mainScreen().bounds();
  ASSERT_EQ(picture->pixelWidth(), static_cast<int>(s.width()));
  // Navigation bar: light, with a dark title at its middle.
  auto darkIn = [&](const Rect& r) {
    int dark = 0;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        const Color c = picture->pixelAt(x, y);
        dark += c.alpha > 0.5 && c.red + c.green + c.blue < 1.2;
      }
    }
    return dark;
  };
  EXPECT_GT(picture->pixelAt(10, 40).red, 0.9);
  EXPECT_GT(darkIn({{s.midX() - 50, 25}, {100, 34}}), 20) << "the title";
  // The first row's text, in the table below the bar.
  const Rect firstRow = inbox->table->convertRectToView(
      inbox->table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);
  EXPECT_GE(firstRow.minY(), kStatusBarHeight + kNavigationBarHeight);
  EXPECT_GT(darkIn({{15, firstRow.minY() + 8}, {100, 28}}), 20) << "Lesson 1";
  // The tab bar at the bottom, with the selected tab's title in the tint.
  const Rect bar = tabs->tabBar()->frame();
  EXPECT_EQ(bar.maxY(), s.height());
  EXPECT_GT(picture->pixelAt(static_cast<int>(s.width() * 3 / 4), static_cast<int>(bar.minY() + 2)).red, 0.9);

  // Kept for a person to look at when asked.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(writeSnapshot(*window, (std::filesystem::path(dir) / "tabs-navigation-table.png").string(), 2));
  }
}

}  // namespace
}  // namespace plat::ui
