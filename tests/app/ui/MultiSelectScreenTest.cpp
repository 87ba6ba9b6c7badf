#include "app/ui/BQLMultiSelectViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace multiselecttest {

class RecordingMultiDelegate : public BQLMultiSelectDelegate {
 public:
  void returnArray(const std::vector<std::string>& texts) override {
    order.push_back("texts");
    this->texts = texts;
  }
  void returnMutableArray(const std::vector<Json::Value>& dictionaries) override {
    order.push_back("dictionaries");
    this->dictionaries = dictionaries;
  }
  std::vector<std::string> order;
  std::vector<std::string> texts;
  std::vector<Json::Value> dictionaries;
};

const std::vector<std::string> kTags = {"口语", "听力", "阅读", "写作", "语法", "词汇"};

class MultiSelectScreenTest : public choosingtest::ChoosingTest {
 protected:
  std::shared_ptr<BQLMultiSelectViewController> pushed(int32_t maxCount = 0) {
    screen_ = std::make_shared<BQLMultiSelectViewController>();
    screen_->setArray(kTags);
    if (maxCount > 0) screen_->setMaxCount(maxCount);
    screen_->setDelegate(delegate_);
    push(screen_);
    return screen_;
  }
  std::shared_ptr<BQLMultiSelectCell> cell(int row) {
    screen_->table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQLMultiSelectCell>(
        screen_->table()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0)));
  }
  void tick(int row) {
    auto c = cell(row);
    ASSERT_TRUE(c) << row;
    ASSERT_TRUE(finger_->tapView(*c)) << row;
    settle(0.5);
  }
  std::vector<int> ticked() {
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(kTags.size()); ++row) {
      auto c = cell(row);
      if (c && c->multiView()->isSelected()) rows.push_back(row);
    }
    return rows;
  }
  void pressDone() {
    screen_->navigationItem()->rightBarButtonItem()->perform();
    settle();
  }
  std::shared_ptr<BQLMultiSelectViewController> screen_;
  std::shared_ptr<RecordingMultiDelegate> delegate_ = std::make_shared<RecordingMultiDelegate>();
};

TEST_F(MultiSelectScreenTest, TheLimitRefusesATickWithTheToastAndUntickingFreesASlot) {
  pushed(2);
  EXPECT_EQ(screen_->maxCount(), 2);
  tick(0);
  tick(3);
  EXPECT_EQ(plat::ui::Toast::current(), nullptr);
  tick(5);
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), "You can choose at most 2");
  EXPECT_EQ(ticked(), (std::vector<int>{0, 3}));
  // At the limit a ticked row still unticks, and then another may be ticked.
  tick(3);
  EXPECT_EQ(ticked(), (std::vector<int>{0}));
  tick(5);
  EXPECT_EQ(ticked(), (std::vector<int>{0, 5}));
  EXPECT_EQ(screen_->selArray(), (std::vector<std::string>{"1", "0", "0", "0", "0", "1"}));
}

TEST_F(MultiSelectScreenTest, DoneWithNothingTickedStaysAndSaysNothing) {
  bool called = false;
  pushed();
  EXPECT_EQ(screen_->maxCount(), BQLMultiSelectViewController::kDefaultMaxCount);
  screen_->setRetArray([&](const std::vector<std::string>&) { called = true; });
  pressDone();
  EXPECT_TRUE(onTop(screen_));
  EXPECT_FALSE(called);
  EXPECT_TRUE(delegate_->order.empty());
}

TEST_F(MultiSelectScreenTest, WithOnlyTextsDoneHandsBackTextsIndicesAndNoDictionariesThenPops) {
  std::vector<std::string> blockTexts;
  std::vector<int64_t> blockIndices;
  std::vector<std::string> order;
  pushed();
  screen_->setRetArray([&](const std::vector<std::string>& t) {
    order.push_back("retArray");
    blockTexts = t;
  });
  screen_->setIndexArray([&](const std::vector<int64_t>& i) {
    order.push_back("indexArray");
    blockIndices = i;
  });
  tick(4);
  tick(1);
  pressDone();
  EXPECT_EQ(delegate_->texts, (std::vector<std::string>{"听力", "语法"}));
  EXPECT_TRUE(delegate_->dictionaries.empty());
  EXPECT_EQ(delegate_->order, (std::vector<std::string>{"texts", "dictionaries"}));
  EXPECT_EQ(blockTexts, (std::vector<std::string>{"听力", "语法"}));
  EXPECT_EQ(blockIndices, (std::vector<int64_t>{1, 4}));
  EXPECT_EQ(order, (std::vector<std::string>{"retArray", "indexArray"}));
  EXPECT_FALSE(onTop(screen_));
  EXPECT_TRUE(onTop(root_));
}

TEST_F(MultiSelectScreenTest, DictionariesShowTheirNamesAndComeBackInRowOrder) {
  screen_ = std::make_shared<BQLMultiSelectViewController>();
  std::vector<Json::Value> rows;
  for (const char* name : {"Math", "Art", "Music"}) {
    Json::Value d;
    d["name"] = name;
    d["id"] = static_cast<int>(rows.size()) + 10;
    rows.push_back(d);
  }
  screen_->setArray({"ignored"});
  screen_->setMutableArray(rows);
  screen_->setDelegate(delegate_);
  push(screen_);
  EXPECT_EQ(screen_->array(), (std::vector<std::string>{"Math", "Art", "Music"}));
  EXPECT_EQ(cell(1)->textLabel()->text(), "Art");
  tick(2);
  tick(0);
  pressDone();
  ASSERT_EQ(delegate_->dictionaries.size(), 2u);
  EXPECT_EQ(delegate_->dictionaries[0]["id"].asInt(), 10);
  EXPECT_EQ(delegate_->dictionaries[1]["id"].asInt(), 12);
  EXPECT_EQ(delegate_->texts, (std::vector<std::string>{"Math", "Music"}));
  EXPECT_TRUE(onTop(root_));
}

TEST_F(MultiSelectScreenTest, LinesSitAboveEveryRowButTheFirstAndTheMarksAreTheCheckPictures) {
  pushed();
  for (int row = 0; row < static_cast<int>(kTags.size()); ++row) {
    auto c = cell(row);
    ASSERT_TRUE(c) << row;
    EXPECT_EQ(c->textLabel()->text(), kTags[static_cast<size_t>(row)]);
    plat::ui::View* line = c->contentView()->viewWithTag(BQLMultiSelectViewController::kLineTag);
    ASSERT_NE(line, nullptr) << row;
    EXPECT_EQ(line->isHidden(), row == 0) << row;
    EXPECT_EQ(line->frame().origin.y, 0);
    EXPECT_EQ(line->frame().size.height, 0.5);
    EXPECT_EQ(line->backgroundColor(), plat::ui::Color::fromBytes(242, 242, 242));
  }
  auto mark = cell(0)->multiView();
  ASSERT_TRUE(mark->imageForState(plat::ui::kControlStateNormal));
  ASSERT_TRUE(mark->imageForState(plat::ui::kControlStateSelected));
  EXPECT_EQ(mark->imageForState(plat::ui::kControlStateNormal)->name(), "check2");
  EXPECT_EQ(mark->imageForState(plat::ui::kControlStateSelected)->name(), "check");
  EXPECT_FALSE(mark->isUserInteractionEnabled());
  EXPECT_EQ(mark->frame().size.width, mark->frame().size.height);
  EXPECT_EQ(mark->frame().origin.x + mark->frame().size.width, cell(0)->frame().size.width - 10);
  // The table starts below the navigation bar.
  EXPECT_EQ(screen_->table()->frame().origin.y, screen_->viewTop());
  EXPECT_GT(screen_->viewTop(), 0);
}

}  // namespace multiselecttest
