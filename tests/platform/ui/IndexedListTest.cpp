// Indexed lists: the letter collation's titles and sections, its stable
// order, and the table's side index (titles beside the rows, a touch on a
// title showing its section).
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/LocalizedIndexedCollation.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

// The letters take sections 0 to 25 and "#" takes 26, which is why 27 titles are expected. Both
// languages must give the same list, so a Chinese interface still gets Latin letters.
TEST(LocalizedIndexedCollationTest, TitlesAreTheLettersAndHash) {
  for (const char* language : {"en", "zh-Hans"}) {
    LocalizedIndexedCollation collation(language);
    const auto& titles = collation.sectionTitles();
    ASSERT_EQ(titles.size(), 27u) << language;
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles[25], "Z");
    EXPECT_EQ(titles.back(), "#");
    EXPECT_EQ(collation.sectionIndexTitles(), titles);
    EXPECT_EQ(collation.sectionForSectionIndexTitleAtIndex(3), 3);
    // An index past the last title is brought down to the last section: 99 gives 26, the "#"
    // section.
    EXPECT_EQ(collation.sectionForSectionIndexTitleAtIndex(99), 26);
  }
}

TEST(LocalizedIndexedCollationTest, AKeyFallsInItsFirstLettersSection) {
  LocalizedIndexedCollation collation("en");
  // Case is ignored, so "China" and "canada" both land in 2 (A is 0, B is 1, C is 2). Whatever
  // doesn't begin with a plain Latin letter goes to 26: an accented letter isn't folded to its
  // base, the empty key has no first letter, and the leading space of " Chad" isn't skipped.
  struct Case {
    const char* key;
    int section;
  } cases[] = {{"China", 2}, {"canada", 2}, {"z", 25}, {"Zambia", 25}, {"Åland Islands", 26},
               {"", 26},     {"#", 26},     {"9 ways", 26}, {" Chad", 26}, {"中国", 26}};
  for (const auto& c : cases) EXPECT_EQ(collation.sectionForKey(c.key), c.section) << '"' << c.key << '"';
}

TEST(LocalizedIndexedCollationTest, SortingKeepsEqualKeysInTheirOrder) {
  LocalizedIndexedCollation collation("en");
  // The origin records the input position, the one way to tell equal keys apart once they are
  // sorted.
  struct Item {
    std::string key;
    int origin;
  };
  const std::vector<Item> items{{"#", 0}, {"b", 1}, {"#", 2}, {"A", 3}, {"a", 4}, {"#", 5}};
  const auto sorted = collation.sortedArrayFromArray<Item>(items, [](const Item& i) { return i.key; });
  std::vector<int> order;
  for (const auto& i : sorted) order.push_back(i.origin);
  // "A" and "a" are equal keys; every "#" sorts after the letters.
  EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 0, 2, 5}));
}

// Serves as data source and delegate at once, from vectors a test can change between calls.
// Section 1 is empty on purpose, so that titles and sections still match by number when a section
// has no rows.
class IndexedSource : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> titles{"A", "B", "C", "D"};
  std::vector<int> rows{5, 0, 6, 2};
  // Title i shows section map[i] when set.
  std::vector<int> map;
  // The count comes from the rows and not from the titles, so clearing the titles leaves the
  // sections as they were.
  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[static_cast<size_t>(s)]; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override {
    return std::make_shared<TableViewCell>();
  }
  std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
  int tableViewSectionForSectionIndexTitle(TableView&, const std::string&, int index) override {
    // With no map, title i leads to section i. A map that is set needs an entry for every title
    // that gets touched, since it is indexed directly.
    return map.empty() ? index : map[static_cast<size_t>(index)];
  }
};

// Puts a 200-point-high table 40 points down in a 320 by 480 window; the expected frames and
// offsets below are derived from these sizes.
class SideIndexTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    source_ = std::make_shared<IndexedSource>();
    table_ = std::make_shared<TableView>(Rect{{0, 40}, {320, 200}});
    // The source is connected in both roles before the reload, which is when the table has to find
    // its titles and rows.
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    window_->addSubview(table_);
    table_->reloadData();
  }
  // The label's centre is looked up at the time of the touch and in window coordinates, so the
  // helper also works once the table has scrolled. The index view must exist and i must be a valid
  // title position.
  void touchTitle(int i) {
    TouchInjector finger(*window_);
    finger.tap(TouchInjector::centerInWindow(*table_->sectionIndexView()->titleLabels()[static_cast<size_t>(i)]));
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<IndexedSource> source_;
  std::shared_ptr<TableView> table_;
};

TEST_F(SideIndexTest, TitlesStandBesideTheRowsAndFollowTheOffset) {
  auto index = table_->sectionIndexView();
  ASSERT_TRUE(index);
  EXPECT_EQ(table_->sectionIndexTitles(), source_->titles);
  ASSERT_EQ(index->titleLabels().size(), 4u);
  EXPECT_EQ(index->titleLabels()[2]->text(), "C");
  // The column lies against the right edge, 320 - 15 = 305, and is as high as the table.
  EXPECT_EQ(index->frame(), (Rect{{305, 0}, {15, 200}}));
  // The column is centred in the table's height.
  EXPECT_EQ(index->titleLabels()[0]->frame().minY(), 100 - 2 * TableIndexView::kTitleHeight);
  table_->setContentOffset({0, 120});
  // The frame is in the scrolled content's coordinates, so its y has to equal the offset for the
  // column to stand still on the screen.
  EXPECT_EQ(index->frame(), (Rect{{305, 120}, {15, 200}}));
  table_->setSectionIndexBackgroundColor(Color::clearColor());
  EXPECT_TRUE(index->backgroundColor().isClear());
}

TEST_F(SideIndexTest, ATouchOnTitleIShowsSectionIAtTheTop) {
  touchTitle(2);
  EXPECT_EQ(table_->contentOffset().y, table_->rectForSection(2).minY());
  touchTitle(0);
  EXPECT_EQ(table_->contentOffset().y, 0);
  // The last section is near the end: the offset stops at the content's end.
  touchTitle(3);
  // 200 is the table's height. Section 3 has just two rows below its top, too few to fill the
  // table, so its top can't reach the table's top.
  EXPECT_EQ(table_->contentOffset().y, table_->contentSize().height - 200);
  // The data source may send a title to another section.
  source_->map = {0, 0, 0, 2};
  // The same title now goes through map[3] = 2, and the table has to move back up from the
  // content's end.
  touchTitle(3);
  EXPECT_EQ(table_->contentOffset().y, table_->rectForSection(2).minY());
}

TEST_F(SideIndexTest, WithoutTitlesThereIsNoIndex) {
  source_->titles.clear();
  // The emptied titles are picked up by the reload, which must drop the existing index view as
  // well.
  table_->reloadData();
  EXPECT_FALSE(table_->sectionIndexView());
  EXPECT_TRUE(table_->sectionIndexTitles().empty());
}

}  // namespace
}  // namespace plat::ui
