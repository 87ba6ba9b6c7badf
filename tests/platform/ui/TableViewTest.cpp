// Table views: layout of sections, visible cells for the offset, reuse,
// selection by taps, editing (with the multiple-selection marks) and swipe
// actions, the copy menu.
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCellEditControl.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

// Stands in for an app's data source and delegate at once. Its answers come from plain fields that
// a test changes, and what the table reports back is appended to vectors in the order it arrives,
// so a test can compare whole histories. Changing a field tells the table nothing: the test must
// follow it with a reload, insert or delete call.
class Source : public TableViewDataSource, public TableViewDelegate {
 public:
  // One entry per section, holding its row count: three sections, 15 rows in all. The offsets
  // worked out in the tests below rest on these numbers.
  std::vector<int> rows{4, 5, 6};
  // Counts cells built because the reuse pool had none to give. It never goes down, so it tells
  // reuse from fresh creation.
  int made = 0;
  std::vector<IndexPath> selected, deselected, committed;
  std::map<int, double> rowHeights;  // by section
  std::vector<TableViewRowAction> actions;
  std::vector<std::pair<std::string, IndexPath>> performed;
  std::map<IndexPath, TableViewCellEditingStyle> styles;  // the rest: Delete

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[static_cast<size_t>(s)]; }
  // Asks the pool first and builds a cell only when that yields null. The text is set on both
  // paths, because a reused cell still carries the label of the row it served before.
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      ++made;
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
    }
    cell->textLabel()->setText(p.toString());
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
    return "Section " + std::to_string(s);
  }
  // A section without an entry returns nullopt, which leaves the row at the table's own height, 44
  // points in the plain style.
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    auto it = rowHeights.find(p.section);
    if (it == rowHeights.end()) return std::nullopt;
    return it->second;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
  void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& p) override { deselected.push_back(p); }
  void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath& p) override {
    committed.push_back(p);
  }
  // While `actions` is empty the table falls back to its single "Delete" button; once filled, the
  // list supplies the buttons in its own order.
  std::vector<TableViewRowAction> tableViewEditActionsForRowAtIndexPath(TableView&, const IndexPath&) override {
    return actions;
  }
  // Rows missing from `styles` count as Delete, so a test names only the rows that should differ.
  TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath& p) override {
    auto it = styles.find(p);
    return it == styles.end() ? TableViewCellEditingStyle::Delete : it->second;
  }
  // Limits the copy menu to section 0, which lets a test see a refusal on a visible row of section
  // 1.
  bool tableViewShouldShowMenuForRowAtIndexPath(TableView&, const IndexPath& p) override { return p.section == 0; }
  bool tableViewCanPerformAction(TableView&, const std::string& a, const IndexPath&) override {
    return a == kMenuActionCopy;
  }
  void tableViewPerformAction(TableView&, const std::string& a, const IndexPath& p) override {
    performed.emplace_back(a, p);
  }
};

// Puts a 320 by 200 table at the top of a 320 by 480 window, with one Source as both data source
// and delegate. The 200-point height decides which rows are visible, so changing it shifts the
// expected rows and offsets in nearly all the tests.
class TableViewTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    source_ = std::make_shared<Source>();
    table_ = std::make_shared<TableView>(Rect{{0, 0}, {320, 200}});
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    window_->addSubview(table_);
    // Loads only after the source is in both roles and the table has its window, so a test body
    // starts with rows already laid out at offset 0.
    table_->reloadData();
  }
  std::vector<IndexPath> visible() const { return table_->indexPathsForVisibleRows(); }
  std::shared_ptr<Window> window_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<TableView> table_;
};

TEST_F(TableViewTest, LaysOutSectionsWithTitledHeaders) {
  // Plain: a 22-point header per titled section, 44-point rows.
  EXPECT_EQ(table_->numberOfSections(), 3);
  // Section 0 takes 22 + 4 * 44 = 198 points, so header 1 covers 198 to 220 and row 1:0 starts at
  // 220.
  EXPECT_EQ(table_->rectForHeaderInSection(1), (Rect{{0, 22 + 4 * 44}, {320, 22}}));
  EXPECT_EQ(table_->rectForRowAtIndexPath(IndexPath::forRow(0, 1)), (Rect{{0, 22 + 4 * 44 + 22}, {320, 44}}));
  // 66 points of headers and 660 of rows make 726; with a 200-point view the largest offset is
  // therefore 526.
  EXPECT_EQ(table_->contentSize().height, 3 * 22 + 15 * 44);
  // The point is at y 270, 50 points below the start of section 1's rows; 50 / 44 rounds down to
  // 1, hence row 1:1 (264 to 308).
  EXPECT_EQ(table_->indexPathForRowAtPoint({10, 22 + 4 * 44 + 22 + 50}), IndexPath::forRow(1, 1));
  EXPECT_EQ(table_->indexPathForRowAtPoint({10, 5}), std::nullopt);  // the header
  ASSERT_TRUE(table_->headerViewForSection(0));
}

TEST_F(TableViewTest, VisibleCellsFollowTheOffset) {
  // 0..200: header 0 (0-22), rows 0:0..0:3 (22-198), and 198-220 header 1.
  EXPECT_EQ(visible(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  // One cell per visible row. Row 1:0 starts at 220, below the 200-point edge, so no cell is made
  // for it ahead of time.
  EXPECT_EQ(source_->made, 4);
  // 300..500: rows 1:1 (264-308) .. 1:4 (396-440), header 2 (440-462), 2:0 (462-506).
  table_->setContentOffset({0, 300});
  EXPECT_EQ(visible(), (std::vector<IndexPath>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}}));
  // Cells that left went back to the pool and were used again.
  EXPECT_EQ(source_->made, 5);
  // Five rows are on screen and five cells exist, so none can be left waiting.
  EXPECT_EQ(table_->reusableCellCount("row"), 0u);
  for (auto& cell : table_->visibleCells()) {
    // Checks the lookup in both directions: cell to path here, then path to text and frame. A
    // reused cell that kept its old label or place would fail below.
    auto p = table_->indexPathForCell(*cell);
    ASSERT_TRUE(p);
    EXPECT_EQ(cell->textLabel()->text(), p->toString());
    EXPECT_EQ(cell->frame(), table_->rectForRowAtIndexPath(*p));
  }
  // Back at the top: the five cells are enough, one waits in the pool.
  table_->setContentOffset({0, 0});
  EXPECT_EQ(visible().size(), 4u);
  EXPECT_EQ(source_->made, 5);
  EXPECT_EQ(table_->reusableCellCount("row"), 1u);
  // The end of the content.
  table_->setContentOffset(table_->maximumContentOffset());
  // Offset 526 shows 526 to 726, and row 2:5 spans 682 to 726, so it ends exactly at the lower
  // edge.
  EXPECT_EQ(visible().back(), IndexPath::forRow(5, 2));
}

TEST_F(TableViewTest, DelegateHeightsAndReloadOfOneSection) {
  source_->rowHeights[0] = 100;
  table_->reloadData();
  // Rows of 100 points span 22 to 122 and 122 to 222; the second is cut off at 200 but still
  // counts as visible.
  EXPECT_EQ(visible(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
  source_->rowHeights[0] = 20;
  // The new count has to be in place before the reload, since the table reads it from the source
  // then.
  source_->rows[0] = 2;
  table_->reloadSections({0}, TableViewRowAnimation::None);
  EXPECT_EQ(table_->numberOfRowsInSection(0), 2);
  // Two rows of 20 points follow the 22-point header, so section 1 moves up to 62 although only
  // section 0 was reloaded.
  EXPECT_EQ(table_->rectForHeaderInSection(1).minY(), 22 + 40);
}

// A table reloaded while it had no delegate (its screen covered, its
// delegate cleared) lays itself out again, at its next layout, with the
// delegate it gets back: that delegate's heights and header views.
TEST_F(TableViewTest, ALoadedTableLaysItselfOutAgainForANewDelegateOrDataSource) {
  // Uses 70 and 25 points, unlike the table's own 44 and 22, so a frame shows at once whose
  // geometry produced it. The tag identifies a header view by its section.
  struct Geometry : TableViewDelegate {
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) override { return 70; }
    std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) override { return 25; }
    std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int s) override {
      auto header = std::make_shared<View>();
      header->setTag(100 + s);
      return header;
    }
  };
  auto geometry = std::make_shared<Geometry>();
  table_->setDelegate({});
  table_->reloadData();
  ASSERT_EQ(table_->rectForRowAtIndexPath({0, 0}), (Rect{{0, 22}, {320, 44}})) << "the table's own geometry";

  table_->setDelegate(geometry);
  // Setting the delegate does not by itself promise new frames; the layout pass is what brings
  // them up to date, so it must come before the checks.
  window_->layoutIfNeeded();
  EXPECT_EQ(table_->rectForHeaderInSection(0), (Rect{{0, 0}, {320, 25}}));
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 0}), (Rect{{0, 25}, {320, 70}}));
  // Four rows of 70 after a 25-point header put header 1 at 305, and the whole content is 75 +
  // 1050 = 1125 points high.
  EXPECT_EQ(table_->rectForHeaderInSection(1), (Rect{{0, 25 + 4 * 70}, {320, 25}}));
  EXPECT_EQ(table_->contentSize().height, 3 * 25 + 15 * 70);
  auto cell = table_->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->frame(), table_->rectForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(table_->headerViewForSection(0));
  EXPECT_EQ(table_->headerViewForSection(0)->tag(), 100);
  // Rows span 25 to 95, 95 to 165 and 165 to 235, so the third is the last to reach into the 200
  // visible points.
  EXPECT_EQ(visible(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));

  // The same delegate again changes nothing: the cells stay.
  table_->setDelegate(geometry);
  window_->layoutIfNeeded();
  // Compares the pointers, not the contents: a needless reload could put a different cell object
  // in this row.
  EXPECT_EQ(table_->cellForRowAtIndexPath({0, 0}), cell);

  // Another data source: its sections and rows.
  auto other = std::make_shared<Source>();
  other->rows = {2};
  table_->setDataSource(other);
  window_->layoutIfNeeded();
  EXPECT_EQ(table_->numberOfSections(), 1);
  EXPECT_EQ(table_->numberOfRowsInSection(0), 2);
  // Rows come from the new source while heights still come from the Geometry delegate: 25 + 2 * 70
  // = 165.
  EXPECT_EQ(table_->contentSize().height, 25 + 2 * 70);
}

TEST_F(TableViewTest, TapOnVisibleRowReachesDidSelect) {
  // Scrolls first so that the tap has to be mapped through the offset: row 1:2 lies at 308 to 352
  // in the content, which is 8 to 52 on screen.
  table_->setContentOffset({0, 300});
  window_->layoutTree();
  auto cell = table_->cellForRowAtIndexPath(IndexPath::forRow(2, 1));
  ASSERT_TRUE(cell);
  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*cell));
  EXPECT_EQ(source_->selected, (std::vector<IndexPath>{IndexPath::forRow(2, 1)}));
  EXPECT_EQ(table_->indexPathForSelectedRow(), IndexPath::forRow(2, 1));
  EXPECT_TRUE(cell->isSelected());
  // Another row: the first is deselected and the delegate hears it.
  ASSERT_TRUE(touch.tapView(*table_->cellForRowAtIndexPath(IndexPath::forRow(3, 1))));
  // The path recorded is the row that lost its selection, not the one just tapped.
  EXPECT_EQ(source_->deselected, (std::vector<IndexPath>{IndexPath::forRow(2, 1)}));
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{IndexPath::forRow(3, 1)}));
  // A drag over rows selects nothing.
  touch.drag({100, 150}, {100, 60}, 0.3, 6);
  // Still the two entries from the taps above; the finger travelled 60 points, which the table
  // takes as scrolling.
  EXPECT_EQ(source_->selected.size(), 2u);
  // Without selection taps do nothing.
  table_->setAllowsSelection(false);
  touch.tapView(*table_->visibleCells().front());
  EXPECT_EQ(source_->selected.size(), 2u);
}

// A selection belongs to a row's data, so its index path must shift when rows before it come or
// go. In each step the source's count changes first, to match what the table will find when the
// update is made.
TEST_F(TableViewTest, InsertAndDeleteKeepSelectionOnItsRow) {
  table_->selectRowAtIndexPath(IndexPath::forRow(2, 0), false, TableViewScrollPosition::None);
  source_->rows[0] = 5;
  table_->insertRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::Automatic);
  // One row inserted at the front moves the selected row from 0:2 to 0:3.
  EXPECT_EQ(table_->indexPathForSelectedRow(), IndexPath::forRow(3, 0));
  source_->rows[0] = 3;
  table_->deleteRowsAtIndexPaths({IndexPath::forRow(0, 0), IndexPath::forRow(1, 0)}, TableViewRowAnimation::Fade);
  // Both paths name rows as they stood before the deletion. Two rows ahead of 0:3 disappear,
  // leaving it at 0:1.
  EXPECT_EQ(table_->indexPathForSelectedRow(), IndexPath::forRow(1, 0));
  source_->rows[0] = 2;
  table_->deleteRowsAtIndexPaths({IndexPath::forRow(1, 0)}, TableViewRowAnimation::Fade);
  // This time the selected row itself is deleted, and the selection goes with it instead of
  // passing to a neighbour.
  EXPECT_EQ(table_->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, SwipeActionsAndDefaultDelete) {
  // No actions of its own: the delete button commits the delete style.
  ASSERT_TRUE(table_->showEditActionsForRowAtIndexPath(IndexPath::forRow(1, 0)));
  auto cell = table_->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  ASSERT_EQ(cell->actionButtons().size(), 1u);
  EXPECT_EQ(cell->actionButtons()[0]->titleForState(kControlStateNormal), "Delete");
  // The revealed button needs its frame before a touch can be aimed at its centre.
  window_->layoutTree();
  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*cell->actionButtons()[0]));
  // The commit only reports the path. Source keeps its row count, so the same row and cell can be
  // used for the second half of the test.
  EXPECT_EQ(source_->committed, (std::vector<IndexPath>{IndexPath::forRow(1, 0)}));
  EXPECT_EQ(table_->revealedActionsIndexPath(), std::nullopt);

  std::vector<std::string> ran;
  // The handlers write into `ran` by reference, so its contents show which action ran and how
  // often.
  source_->actions = {
      {TableViewRowActionStyle::Normal, "Top", Color::blueColor(), [&](auto& a, auto&) { ran.push_back(a.title); }},
      {TableViewRowActionStyle::Destructive, "Remove", std::nullopt, [&](auto& a, auto&) { ran.push_back(a.title); }},
  };
  // A swipe to the left reveals them.
  const Point c = TouchInjector::centerInWindow(*cell);
  // The finger moves 160 points to the left at a constant height, from x 260 to x 100 for a cell
  // centred at 160, so it reads as a swipe along the row and not as a scroll.
  touch.swipe({c.x + 100, c.y}, {c.x - 60, c.y});
  ASSERT_EQ(table_->revealedActionsIndexPath(), IndexPath::forRow(1, 0));
  ASSERT_EQ(cell->actionButtons().size(), 2u);
  // Buttons keep the order of the action list: index 0 is "Top" with its own colour, index 1 is
  // "Remove", which names none.
  EXPECT_EQ(cell->actionButtons()[0]->backgroundColor(), Color::blueColor());
  window_->layoutTree();
  ASSERT_TRUE(touch.tapView(*cell->actionButtons()[1]));
  EXPECT_EQ(ran, (std::vector<std::string>{"Remove"}));
}

// `styles` is empty here, so the rows have the Delete style and selection while editing depends on
// the table's two flags alone.
TEST_F(TableViewTest, EditingModeSelectsOnlyWhenAllowed) {
  table_->setEditing(true, false);
  for (auto& cell : table_->visibleCells()) EXPECT_TRUE(cell->isEditing());
  window_->layoutTree();
  TouchInjector touch(*window_);
  touch.tapView(*table_->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  // The tap's result is not asserted; what matters is that the delegate heard of no selection.
  EXPECT_TRUE(source_->selected.empty());
  table_->setAllowsSelectionDuringEditing(true);
  table_->setAllowsMultipleSelectionDuringEditing(true);
  touch.tapView(*table_->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  touch.tapView(*table_->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  EXPECT_EQ(table_->indexPathsForSelectedRows().size(), 2u);
  // A second tap deselects in multiple selection.
  touch.tapView(*table_->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  EXPECT_EQ(source_->deselected, (std::vector<IndexPath>{IndexPath::forRow(0, 0)}));
  // Leaving editing drops the selection.
  table_->setEditing(false, false);
  EXPECT_TRUE(table_->indexPathsForSelectedRows().empty());
  EXPECT_FALSE(table_->visibleCells().front()->isEditing());
}

// Follows the marks from the style through taps, drawing, reuse and the end of editing. Rows 0 to
// 2 get the multiple-selection style, while row 3 falls back to Delete and serves as the contrast.
TEST_F(TableViewTest, TheMultipleSelectionStyleMarksRowsThatTapsPickAndDrop) {
  for (int row = 0; row < 3; ++row) {
    source_->styles[IndexPath::forRow(row, 0)] = TableViewCellEditingStyle::MultipleSelection;
  }
  // No flag allows selection while editing: the style alone does.
  table_->setEditing(true, false);
  window_->layoutTree();
  // Looks the cell up anew on each call, since scrolling can hand a row a different cell object.
  const auto cellAt = [&](int row) { return table_->cellForRowAtIndexPath(IndexPath::forRow(row, 0)); };
  // Returns null when there is no control, no subview or no image view in first place, so a
  // missing mark fails a comparison instead of crashing.
  const auto markOf = [&](int row) -> Image::Ptr {
    auto control = cellAt(row)->editControl();
    if (!control || control->subviews().empty()) return nullptr;
    auto mark = std::dynamic_pointer_cast<ImageView>(control->subviews().front());
    return mark ? mark->image() : nullptr;
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = cellAt(row);
    ASSERT_TRUE(cell && cell->editControl());
    EXPECT_EQ(cell->editControl()->superview(), cell.get()) << "a direct subview of the cell";
    EXPECT_EQ(cell->editControl()->className(), "UITableViewCellEditControl");
    EXPECT_EQ(cell->editControl()->frame(), (Rect{{0, 0}, {38, 44}})) << "in the editing indent";
    // The content starts at x 38, exactly where the 38-point control ends, so the two do not
    // overlap.
    EXPECT_EQ(cell->contentView()->frame().origin.x, 38);
    EXPECT_EQ(markOf(row), TableViewCellEditControl::ringPicture());
  }
  EXPECT_FALSE(cellAt(3)->editControl()) << "the delete style shows no mark";

  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*cellAt(0)));
  ASSERT_TRUE(touch.tapView(*cellAt(2)));
  touch.tapView(*cellAt(3));
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{IndexPath::forRow(0, 0), IndexPath::forRow(2, 0)}))
      << "several rows at once; the row without a mark takes no tap";
  EXPECT_EQ(source_->selected, (std::vector<IndexPath>{IndexPath::forRow(0, 0), IndexPath::forRow(2, 0)}));
  EXPECT_EQ(markOf(0), TableViewCellEditControl::tickPicture());
  EXPECT_EQ(markOf(1), TableViewCellEditControl::ringPicture());
  // Drawn: a picked row's mark is filled blue, an unpicked one's only
  // ringed (its inside shows the white row).
  window_->layoutTree();
  // At scale 1 and offset 0, a point in the table's coordinates is also the pixel of that number
  // in the picture, which `insideMark` relies on.
  const auto picture = snapshotImage(*table_, 1);
  ASSERT_TRUE(picture);
  const auto insideMark = [&](int row) {
    const Rect mark = cellAt(row)->editControl()->markView()->convertRectToView(
        cellAt(row)->editControl()->markView()->bounds(), table_.get());
    // Six points in from the corner falls inside the mark's circle, clear of its outline.
    return picture->pixelAt(static_cast<int>(mark.minX() + 6), static_cast<int>(mark.minY() + 6));
  };
  const Color picked = insideMark(0);
  EXPECT_LT(picked.red, 0.2);
  EXPECT_GT(picked.blue, 0.8);
  const Color unpicked = insideMark(1);
  // White and blue both have a high blue part, so red and green are what tell an empty ring from a
  // filled mark.
  EXPECT_GT(unpicked.red, 0.9);
  EXPECT_GT(unpicked.green, 0.9);
  // A picked row shows its multiple-selection background while marked.
  auto ground = std::make_shared<View>();
  cellAt(2)->setMultipleSelectionBackgroundView(ground);
  EXPECT_EQ(ground->superview(), cellAt(2).get());

  // A second tap drops a row.
  ASSERT_TRUE(touch.tapView(*cellAt(0)));
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{IndexPath::forRow(2, 0)}));
  EXPECT_EQ(source_->deselected, (std::vector<IndexPath>{IndexPath::forRow(0, 0)}));
  EXPECT_EQ(markOf(0), TableViewCellEditControl::ringPicture());
  // Cells that scroll away and come back carry their rows' marks.
  table_->setContentOffset({0, 300});
  table_->setContentOffset({0, 0});
  window_->layoutTree();
  EXPECT_EQ(markOf(0), TableViewCellEditControl::ringPicture());
  EXPECT_EQ(markOf(2), TableViewCellEditControl::tickPicture());

  // Leaving editing takes the marks and the selection away.
  table_->setEditing(false, false);
  window_->layoutTree();
  EXPECT_TRUE(table_->indexPathsForSelectedRows().empty());
  for (const auto& cell : table_->visibleCells()) {
    EXPECT_FALSE(cell->editControl());
    // Looks through the subviews too, because a control that the cell has forgotten could still be
    // attached and visible.
    for (const auto& sub : cell->subviews()) EXPECT_NE(sub->className(), kTableViewCellEditControlClassName);
    EXPECT_EQ(cell->contentView()->frame().origin.x, 0);
  }
}

TEST_F(TableViewTest, LongPressShowsCopyMenu) {
  window_->layoutTree();
  TouchInjector touch(*window_);
  auto cell = table_->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  touch.longPress(TouchInjector::centerInWindow(*cell), 1.0);
  ASSERT_EQ(table_->menuIndexPath(), IndexPath::forRow(0, 0));
  EXPECT_EQ(table_->menuActions(), (std::vector<std::string>{kMenuActionCopy}));
  // Source permits only the copy action, so this one is turned down and never reaches `performed`,
  // which holds a single entry afterwards.
  EXPECT_FALSE(table_->performMenuAction("paste:"));
  EXPECT_TRUE(table_->performMenuAction(kMenuActionCopy));
  EXPECT_EQ(source_->performed.size(), 1u);
  table_->setContentOffset({0, 300});
  // Row 1:1 (264 to 308) is partly visible at this offset, so the refusal comes from the
  // delegate's section rule and not from a missing cell.
  EXPECT_FALSE(table_->showMenuForRowAtIndexPath(IndexPath::forRow(1, 1)));
}

TEST_F(TableViewTest, RegisteredClassesAndInterfaceFilesMakeCells) {
  table_->registerClassForCellReuseIdentifier<TableViewCell>("plain");
  auto a = table_->dequeueReusableCellWithIdentifier("plain", IndexPath::forRow(0, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->reuseIdentifier(), "plain");
  // An identifier that was never registered yields null even in the form that takes an index path.
  EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("unknown", IndexPath::forRow(0, 0)), nullptr);

  // The file yields a plain view before the cell, so the table must pick out the cell by its type
  // and not take the first object. The cell is built without an identifier and gets "note" from
  // the registration.
  InterfaceFiles::shared().registerFile("NoteCell", [](InterfaceFileLoad&) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1);
    cell->detailTextLabel()->setText("from file");
    return std::vector<std::shared_ptr<View>>{std::make_shared<View>(), cell};
  });
  table_->registerNibForCellReuseIdentifier("NoteCell", "note");
  auto b = table_->dequeueReusableCellWithIdentifier("note");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->detailTextLabel()->text(), "from file");
  EXPECT_EQ(b->reuseIdentifier(), "note");
  // The registry is shared by the whole process, so the name is taken out again to keep it from
  // other tests.
  InterfaceFiles::shared().unregisterFile("NoteCell");
}

TEST_F(TableViewTest, ScrollToRowPositions) {
  const Rect r = table_->rectForRowAtIndexPath(IndexPath::forRow(0, 1));
  table_->scrollToRowAtIndexPath(IndexPath::forRow(0, 1), TableViewScrollPosition::Top, false);
  EXPECT_EQ(table_->contentOffset().y, r.minY());
  table_->scrollToRowAtIndexPath(IndexPath::forRow(5, 2), TableViewScrollPosition::Top, false);
  // Row 2:5 starts at 682, but the content allows at most 526, so the row cannot reach the top.
  EXPECT_EQ(table_->contentOffset(), table_->maximumContentOffset());
  table_->scrollToRowAtIndexPath(IndexPath::forRow(2, 1), TableViewScrollPosition::Bottom, false);
  // Row 1:2 ends at 352; less the 200-point height that gives an offset of 152.
  EXPECT_EQ(table_->contentOffset().y, table_->rectForRowAtIndexPath(IndexPath::forRow(2, 1)).maxY() - 200);
  table_->scrollToRowAtIndexPath(IndexPath::forRow(0, 0), TableViewScrollPosition::Middle, false);
  // Centring row 0:0, whose middle is at 44, would need an offset of 44 - 100 = -56.
  EXPECT_EQ(table_->contentOffset().y, 0);  // clamped at the top
  EXPECT_NE(table_->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);
}

TEST_F(TableViewTest, GroupedStyleHeights) {
  // This table has a data source but no delegate and is in no window, so its geometry is the
  // grouped style's own.
  auto grouped = std::make_shared<TableView>(Rect{{0, 0}, {320, 480}}, TableViewStyle::Grouped);
  grouped->setDataSource(source_);
  grouped->reloadData();
  // Titled headers 38, untitled footers 18.
  EXPECT_EQ(grouped->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).minY(), 38);
  // 38 + 176 + 18 = 232: the footer takes its space even though the source gives it no title.
  EXPECT_EQ(grouped->rectForHeaderInSection(1).minY(), 38 + 4 * 44 + 18);
}

}  // namespace
}  // namespace plat::ui
