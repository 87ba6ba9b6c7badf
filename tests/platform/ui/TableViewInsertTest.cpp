// Rows inserted into a loaded table: the table keeps its layout, asks only
// the new rows' heights, keeps the cells on screen with their rows and
// ends where a table loaded afresh with the same rows would be (positions,
// content size, visible rows, hit testing, selection); insertions that do
// not match the data source, and those inside an update block, are laid
// out again from scratch.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

// Sections of rows, each with a height and a name, and what the table
// asked of them.
class NamedRows : public TableViewDataSource, public TableViewDelegate {
 public:
  struct Row {
    std::string name;
    double height;
  };
  std::vector<std::vector<Row>> sections;
  std::vector<IndexPath> heightsAsked;
  std::vector<IndexPath> cellsAsked;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override {
    return static_cast<int>(sections[static_cast<size_t>(s)].size());
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    cellsAsked.push_back(p);
    auto cell = t.dequeueReusableCellWithIdentifier("named");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "named");
    cell->textLabel()->setText(row(p).name);
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
    return "Section " + std::to_string(s);
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    heightsAsked.push_back(p);
    return row(p).height;
  }
  const Row& row(const IndexPath& p) const {
    return sections[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
  }
  void insert(const IndexPath& p, const std::string& name, double height) {
    auto& rows = sections[static_cast<size_t>(p.section)];
    rows.insert(rows.begin() + p.row, Row{name, height});
  }
  void forget() {
    heightsAsked.clear();
    cellsAsked.clear();
  }
};

class TableViewInsertTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    rows_ = std::make_shared<NamedRows>();
    for (int s = 0; s < 3; ++s) {
      rows_->sections.emplace_back();
      for (int r = 0; r < 6; ++r) {
        // Rows of 30 to 70 points, and one of no height in each section.
        const double height = r == 2 ? 0 : 30 + 10 * ((r + s) % 5);
        rows_->sections.back().push_back({std::to_string(s) + "." + std::to_string(r), height});
      }
    }
    table_ = makeTable();
    table_->reloadData();
    rows_->forget();
  }
  std::shared_ptr<TableView> makeTable() {
    auto table = std::make_shared<TableView>(Rect{{0, 0}, {320, 200}});
    table->setDataSource(rows_);
    table->setDelegate(rows_);
    window_->addSubview(table);
    return table;
  }
  // The table against one loaded afresh from the same rows at its offset.
  void expectAsLoadedAfresh() {
    auto fresh = makeTable();
    if (auto footer = table_->tableFooterView()) fresh->setTableFooterView(std::make_shared<View>(footer->bounds()));
    fresh->reloadData();
    fresh->setContentOffset(table_->contentOffset());
    ASSERT_EQ(table_->numberOfSections(), fresh->numberOfSections());
    EXPECT_EQ(table_->contentSize(), fresh->contentSize());
    for (int s = 0; s < fresh->numberOfSections(); ++s) {
      EXPECT_EQ(table_->rectForHeaderInSection(s), fresh->rectForHeaderInSection(s)) << s;
      EXPECT_EQ(table_->rectForFooterInSection(s), fresh->rectForFooterInSection(s)) << s;
      ASSERT_EQ(table_->numberOfRowsInSection(s), fresh->numberOfRowsInSection(s)) << s;
      for (int r = 0; r < fresh->numberOfRowsInSection(s); ++r) {
        const IndexPath p = IndexPath::forRow(r, s);
        const Rect rect = fresh->rectForRowAtIndexPath(p);
        EXPECT_EQ(table_->rectForRowAtIndexPath(p), rect) << p.toString();
        if (rect.height() > 0) EXPECT_EQ(table_->indexPathForRowAtPoint({10, rect.midY()}), p) << p.toString();
      }
      // A point in a titled header is on no row.
      EXPECT_EQ(table_->indexPathForRowAtPoint({10, fresh->rectForHeaderInSection(s).midY()}), std::nullopt) << s;
    }
    EXPECT_EQ(table_->indexPathsForVisibleRows(), fresh->indexPathsForVisibleRows());
    // Every cell on screen shows its own row, where that row lies.
    for (const auto& p : table_->indexPathsForVisibleRows()) {
      auto cell = table_->cellForRowAtIndexPath(p);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->textLabel()->text(), rows_->row(p).name) << p.toString();
      EXPECT_EQ(cell->frame(), table_->rectForRowAtIndexPath(p)) << p.toString();
    }
    fresh->removeFromSuperview();
    rows_->forget();
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<NamedRows> rows_;
  std::shared_ptr<TableView> table_;
};

TEST_F(TableViewInsertTest, InsertedRowsAloneAreMeasuredAndTheKeptCellsStay) {
  struct Case {
    const char* what;
    double offset;                   // where the table shows before the insertion
    std::vector<IndexPath> paths;    // the new rows' places, in the table after it
    std::vector<double> heights;     // and their heights, in the same order
  };
  const std::vector<Case> cases = {
      {"a row appended to the last section, the list at its bottom", -1, {{2, 6}}, {45}},
      {"two rows at the top of the middle section, shown", 250, {{1, 0}, {1, 1}}, {25, 35}},
      {"rows into two sections, above the shown area and in it", 600, {{2, 3}, {0, 0}}, {50, 20}},
      {"a row of no height between rows", 0, {{0, 1}}, {0}},
      {"rows given out of order within a section", 300, {{1, 4}, {1, 2}}, {33, 44}},
  };
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table_->setContentOffset({0, c.offset < 0 ? table_->maximumContentOffset().y : c.offset});
    std::map<IndexPath, std::shared_ptr<TableViewCell>> before;
    for (const auto& p : table_->indexPathsForVisibleRows()) before[p] = table_->cellForRowAtIndexPath(p);
    // The data source takes the rows in ascending order of their places.
    std::vector<size_t> order(c.paths.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.paths[a] < c.paths[b]; });
    std::vector<IndexPath> sorted;
    for (size_t i : order) {
      rows_->insert(c.paths[i], "new " + std::to_string(added++), c.heights[i]);
      sorted.push_back(c.paths[i]);
    }
    rows_->forget();
    table_->insertRowsAtIndexPaths(c.paths, TableViewRowAnimation::Automatic);
    EXPECT_EQ(rows_->heightsAsked, sorted) << "only the new rows are measured";
    for (const auto& p : rows_->cellsAsked) {
      EXPECT_TRUE(std::count(sorted.begin(), sorted.end(), p)) << p.toString() << " was filled again";
    }
    // The cells that were on screen show the same rows, now maybe lower.
    for (const auto& [p, cell] : before) {
      IndexPath q = p;
      for (const auto& ins : sorted) {
        if (ins.section == q.section && ins.row <= q.row) ++q.row;
      }
      if (auto now = table_->cellForRowAtIndexPath(q)) EXPECT_EQ(now, cell) << p.toString();
    }
    EXPECT_EQ(table_->lastUpdateAnimation(), TableViewRowAnimation::Automatic);
    expectAsLoadedAfresh();
  }
  // Scrolled to the new bottom, only the appended row is filled.
  table_->setContentOffset({0, table_->maximumContentOffset().y - 300});
  rows_->forget();
  const IndexPath last = IndexPath::forRow(table_->numberOfRowsInSection(2), 2);
  rows_->insert(last, "last", 40);
  table_->insertRowsAtIndexPaths({last}, TableViewRowAnimation::None);
  EXPECT_EQ(table_->cellForRowAtIndexPath(last), nullptr) << "below the shown area";
  table_->setContentOffset({0, table_->maximumContentOffset().y});
  EXPECT_EQ(rows_->heightsAsked, (std::vector<IndexPath>{last}));
  EXPECT_EQ(table_->indexPathsForVisibleRows().back(), last);
  EXPECT_EQ(std::count(rows_->cellsAsked.begin(), rows_->cellsAsked.end(), last), 1);
  expectAsLoadedAfresh();
}

TEST_F(TableViewInsertTest, SelectionAndTheFooterMoveWithTheRows) {
  auto footer = std::make_shared<View>(Rect{{0, 0}, {320, 30}});
  table_->setTableFooterView(footer);
  table_->selectRowAtIndexPath(IndexPath::forRow(1, 1), false, TableViewScrollPosition::None);
  table_->setContentOffset({0, table_->rectForRowAtIndexPath({1, 1}).minY() - 10});
  auto selectedCell = table_->cellForRowAtIndexPath({1, 1});
  ASSERT_TRUE(selectedCell);
  ASSERT_TRUE(table_->showEditActionsForRowAtIndexPath({1, 0}));
  rows_->insert({1, 0}, "above", 50);
  table_->insertRowsAtIndexPaths({{1, 0}}, TableViewRowAnimation::Top);
  EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{1, 2}));
  EXPECT_EQ(table_->cellForRowAtIndexPath({1, 2}), selectedCell);
  EXPECT_TRUE(selectedCell->isSelected());
  EXPECT_EQ(table_->revealedActionsIndexPath(), std::nullopt) << "an update puts the actions away, as a reload does";
  EXPECT_EQ(footer->frame(), (Rect{{0, table_->contentSize().height - 30}, {320, 30}}));
  expectAsLoadedAfresh();
}

TEST_F(TableViewInsertTest, InsertionsThatDoNotMatchTheDataSourceOrWaitForTheEndOfUpdatesLayOutAgain) {
  // The data source took two rows, the table is told of one: everything
  // is measured again, as a reload does.
  rows_->insert({0, 0}, "told", 40);
  rows_->insert({2, 6}, "untold", 40);
  table_->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Fade);
  EXPECT_EQ(rows_->heightsAsked.size(), 20u);
  expectAsLoadedAfresh();
  // Places beyond the rows, or given twice, likewise.
  rows_->insert({1, 6}, "end", 40);
  table_->insertRowsAtIndexPaths({{1, 8}}, TableViewRowAnimation::Fade);
  EXPECT_EQ(rows_->heightsAsked.size(), 21u);
  expectAsLoadedAfresh();
  rows_->insert({1, 0}, "twice", 40);
  table_->insertRowsAtIndexPaths({{1, 0}, {1, 0}}, TableViewRowAnimation::Fade);
  EXPECT_EQ(rows_->heightsAsked.size(), 22u);
  expectAsLoadedAfresh();
  // Inside an update block the table lays out once, at its end.
  table_->beginUpdates();
  rows_->insert({2, 0}, "in block", 40);
  table_->insertRowsAtIndexPaths({{2, 0}}, TableViewRowAnimation::Fade);
  EXPECT_TRUE(rows_->heightsAsked.empty());
  EXPECT_EQ(table_->numberOfRowsInSection(2), 7);
  table_->endUpdates();
  EXPECT_EQ(table_->numberOfRowsInSection(2), 8);
  expectAsLoadedAfresh();
}

}  // namespace
}  // namespace plat::ui
