/*
 * Checks a pushed screen that lists choices, marks one row and reports the row tapped. pushed()
 * builds a new screen over three fixed choices, sets the index and delegate before the push, and
 * lays the table out so that its cells can be asked for. The delegate belongs to the fixture and
 * not to the screen, so its records add up when one test pushes several screens. The third choice
 * has no title, which lets the tests see both how it is shown and how it is reported.
 */
#include "app/ui/SelectViewController.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace selecttest {

class RecordingChoiceDelegate : public SelectViewControllerDelegate {
 public:
  void selectDidFinish(const plat::ui::IndexPath& indexPath, const Json::Value& data) override {
    paths.push_back(indexPath);
    datas.push_back(data);
  }
  std::vector<plat::ui::IndexPath> paths;
  std::vector<Json::Value> datas;
};

// A null title leaves the member out altogether, which differs from storing an empty string.
Json::Value choice(const char* title, const char* key) {
  Json::Value d;
  if (title) d["title"] = title;
  d["key"] = key;
  return d;
}

class SelectScreenTest : public choosingtest::ChoosingTest {
 protected:
  // Without an index the setter is not called, so the screen's own default is what gets tested.
  void pushed(std::optional<int64_t> index) {
    screen_ = std::make_shared<SelectViewController>();
    screen_->setDataList({choice("English", "en"), choice("简体中文", "zh-Hans"), choice(nullptr, "blank")});
    if (index) screen_->setSelectedIndex(*index);
    screen_->setDelegate(delegate_);
    push(screen_);
    screen_->tableView()->layoutIfNeeded();
  }
  std::shared_ptr<plat::ui::TableViewCell> cell(int row) {
    return screen_->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0));
  }
  std::vector<int> checkedRows() {
    std::vector<int> rows;
    for (int row = 0; row < 3; ++row) {
      auto c = cell(row);
      // The mark is one view owned by the screen, so a row counts as checked when its accessory is
      // that very object. The middle test keeps rows without an accessory from matching a screen
      // whose own mark is null.
      if (c && c->accessoryView() && c->accessoryView() == screen_->accessoryView()) rows.push_back(row);
    }
    return rows;
  }
  std::shared_ptr<SelectViewController> screen_;
  std::shared_ptr<RecordingChoiceDelegate> delegate_ = std::make_shared<RecordingChoiceDelegate>();
};

TEST_F(SelectScreenTest, TheCheckMarkFollowsTheIndex) {
  const struct {
    std::optional<int64_t> index;
    std::vector<int> checked;
  } cases[] = {{std::nullopt, {0}}, {1, {1}}, {2, {2}}, {3, {}}, {-1, {}}};
  for (const auto& c : cases) {
    pushed(c.index);
    EXPECT_EQ(checkedRows(), c.checked) << (c.index ? *c.index : -99);
  }
  // The screen left over is the one with index -1, so the mark has its picture even when no row
  // shows it.
  ASSERT_TRUE(screen_->accessoryView()->image());
  EXPECT_EQ(screen_->accessoryView()->image()->name(), "check");
}

TEST_F(SelectScreenTest, RowsAreFiftyHighBelowSixtyFourAndAMissingTitleIsBlank) {
  pushed(std::nullopt);
  EXPECT_EQ(screen_->tableView()->frame().origin.y, 64);
  // The table is as large as the whole view although it starts 64 points down.
  EXPECT_EQ(screen_->tableView()->frame().size, screen_->view()->bounds().size);
  EXPECT_EQ(cell(0)->textLabel()->text(), "English");
  EXPECT_EQ(cell(2)->textLabel()->text(), "");
  const plat::ui::Rect first = screen_->tableView()->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0));
  const plat::ui::Rect second = screen_->tableView()->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(1, 0));
  EXPECT_EQ(first.size.height, 50);
  // Row starts are exactly one row height apart, so there is no gap between rows.
  EXPECT_EQ(second.origin.y - first.origin.y, 50);
  EXPECT_EQ(first.origin.y, 10);  // below the 10-point section header
}

TEST_F(SelectScreenTest, ATapReportsItsRowAndDictionaryAndPops) {
  const struct {
    int row;
    const char* key;
  } taps[] = {{0, "en"}, {2, "blank"}, {1, "zh-Hans"}};
  for (const auto& t : taps) {
    // Each round starts at index 0, which lets the last check in the loop show that a tap on row 2
    // or 1 leaves selectedIndex alone.
    pushed(0);
    auto c = cell(t.row);
    ASSERT_TRUE(c);
    ASSERT_TRUE(finger_->tapView(*c)) << t.row;
    settle();
    // back() on an empty vector is undefined, so the test stops here if no report came.
    ASSERT_FALSE(delegate_->paths.empty());
    EXPECT_EQ(delegate_->paths.back().row, t.row);
    EXPECT_EQ(delegate_->datas.back()["key"].asString(), t.key);
    EXPECT_TRUE(onTop(root_)) << t.row;
    EXPECT_EQ(screen_->selectedIndex(), 0);
  }
  EXPECT_EQ(delegate_->paths.size(), 3u);
  // The second tap was on row 2. Its dictionary arrives without a title, so the blank text is a
  // matter of display and is not written into the data.
  EXPECT_FALSE(delegate_->datas[1].isMember("title"));
}

}  // namespace selecttest
