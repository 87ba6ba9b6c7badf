// The label choice screen against the loopback application server: the
// "all" row and the tree's second-level labels in order, the check on the
// label in use, the answer and the pop of a tap, a failed load reported
// with the "all" row left, the tree from the response cache at once, and
// the drawn screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/BugMgr.h"
#include "app/course/TagsMgr.h"
#include "app/home/find/FilterViewController.h"
#include "app/home/follow/FollowCell.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace filterscreentest {

namespace ui = plat::ui;

// Given without its root to answer, lastTo and countOf. The failed-load test sets a raw answer
// instead, so it has to put "/liveapi/" in front itself.
constexpr const char* kTreeApi = "v3/base/label/loadListByGrade";

// Two areas; the second-level labels are "Speaking" (11), "Exams" (12)
// and "Business" (21), each with third-level labels.
constexpr const char* kTree = R"([
  {"label_id": "1", "label_name": "English", "childLabels": [
    {"label_id": "11", "parent_id": "1", "label_name": "Speaking", "label_picture": "label/speak.png",
     "childLabels": [{"label_id": "111", "parent_id": "11", "label_name": "Daily talk"}]},
    {"label_id": "12", "parent_id": "1", "label_name": "Exams", "label_picture": "label/exam.png",
     "childLabels": [{"label_id": "121", "parent_id": "12", "label_name": "IELTS"},
                     {"label_id": "122", "parent_id": "12", "label_name": "TOEFL"}]}]},
  {"label_id": "2", "label_name": "Career", "childLabels": [
    {"label_id": "21", "parent_id": "2", "label_name": "Business", "label_picture": "label/biz.png",
     "childLabels": []}]}
])";

// Keeps the answers in order of arrival instead of the last one only, so a tap that answered twice
// would show up in the compare.
class Chooser : public FilterViewControllerDelegate {
 public:
  void didFinishFilterViewController(const std::string& labelId) override { answers.push_back(labelId); }
  std::vector<std::string> answers;
};

class FilterScreenTest : public hometest::ListScreenTest {
 protected:
  // TagsMgr is shared by the whole process. It is emptied before and after each test, or the
  // labels one test loaded would still be there in the next.
  void SetUp() override {
    ListScreenTest::SetUp();
    TagsMgr::sharedInstance().resetForTesting();
    chooser_ = std::make_shared<Chooser>();
  }
  void TearDown() override {
    TagsMgr::sharedInstance().resetForTesting();
    ListScreenTest::TearDown();
  }
  // The delegate and the selected id are set before the push, so they are in place when the view
  // loads. The wait is for 4 rows, "all" plus the three second-level labels of kTree. A test whose
  // load fails must pass false, since its list stays at one row and the wait would fail.
  std::shared_ptr<FilterViewController> show(const std::string& selected, bool waitForTree = true) {
    auto screen = std::make_shared<FilterViewController>();
    screen->setDelegate(chooser_);
    screen->setSelectedID(selected);
    pushed(screen);
    if (waitForTree) {
      EXPECT_TRUE(runUntil([&] { return screen->dataList().size() == 4u; }));
    }
    return screen;
  }
  // Gives null when the row has no cell or one of another class. checkedRows uses the result
  // unchecked, so it relies on each listed row having a FollowCell.
  std::shared_ptr<FollowCell> cellAt(FilterViewController& screen, int row) {
    return std::dynamic_pointer_cast<FollowCell>(screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  // Walks as many rows as the screen lists, so it serves both the full list of four and the single
  // row left by a failed load. No check at all gives an empty vector.
  std::vector<int> checkedRows(FilterViewController& screen) {
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(screen.dataList().size()); ++row) {
      if (cellAt(screen, row)->checkBtn()->isSelected()) rows.push_back(row);
    }
    return rows;
  }
  std::shared_ptr<Chooser> chooser_;
};

TEST_F(FilterScreenTest, TheRowsAreAllThenTheSecondLevelLabelsInOrder) {
  // The answer is set before the screen exists, because showing the screen is what sends the
  // request.
  answer(kTreeApi, 0, *plat::json::parse(kTree));
  auto screen = show("");
  EXPECT_EQ(screen->title(), LangUtil::langForKey("filter_title", kFollowTextsTable));
  const auto sent = lastTo(kTreeApi);
  EXPECT_EQ(fieldOf(sent, "grade"), "3");
  const std::vector<std::string> ids = {"all", "11", "12", "21"};
  const std::vector<std::string> names = {LangUtil::langForKey("all_categories", kFollowTextsTable), "Speaking",
                                          "Exams", "Business"};
  const auto& sub = TagsMgr::sharedInstance().subTagsModelArray();
  // An ASSERT, because the next line indexes the array. sub[1] is "Exams", whose children are
  // IELTS and TOEFL, hence 2.
  ASSERT_EQ(sub.size(), 3u);
  EXPECT_EQ(sub[1].labels.size(), 2u) << "each with its third-level labels";
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen->dataList()[static_cast<size_t>(row)].label_id, ids[static_cast<size_t>(row)]);
    auto cell = cellAt(*screen, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nicknameLabel()->text(), names[static_cast<size_t>(row)]);
    EXPECT_FALSE(cell->checkBtn()->isHidden());
    EXPECT_TRUE(cell->tipView()->isHidden());
    EXPECT_DOUBLE_EQ(cell->frame().size.height, FilterViewController::kRowHeight);
  }
  // The placeholders while the pictures load (the server has none of them).
  EXPECT_EQ(cellAt(*screen, 0)->avatarView()->image()->name(), ui::Image::imageNamed("world")->name());
  // Row 2 is "Exams". Its label_picture names a file the server lacks, so the placeholder is still
  // there whenever this line runs.
  EXPECT_EQ(cellAt(*screen, 2)->avatarView()->image()->name(), ui::Image::imageNamed("filter_phone")->name());
  // Only the end of the path is compared, which leaves the resource base in front of it free. The
  // request goes out on its own time, so the server's record is polled.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : server_.recordedRequests()) {
      if (plat::text::hasSuffix(r.path, "label/exam.png")) return true;
    }
    return false;
  })) << "the picture under the resource base";
}

TEST_F(FilterScreenTest, TheCheckSitsOnTheSelectedLabel) {
  answer(kTreeApi, 0, *plat::json::parse(kTree));
  struct Case {
    const char* selected;
    std::vector<int> rows;
  };
  // "12" is the third row, so index 2. "99" is nowhere in the tree, and "1" is in it but as a
  // first-level label, which has no row, so neither sets a check.
  for (const Case& c : std::vector<Case>{{"all", {0}}, {"", {}}, {"12", {2}}, {"99", {}}, {"1", {}}}) {
    SCOPED_TRACE(c.selected);
    auto screen = show(c.selected);
    EXPECT_EQ(checkedRows(*screen), c.rows);
  }
}

TEST_F(FilterScreenTest, ATapAnswersTheRowsLabelAndPopsAlsoOnTheMarkedRow) {
  answer(kTreeApi, 0, *plat::json::parse(kTree));
  auto screen = show("21");
  // Row 1 is label "11" while "21" carries the mark, so both the answer and selectedID must come
  // from the tapped row and not from the old choice.
  ASSERT_TRUE(finger_->tapView(*cellAt(*screen, 1)));
  pass();
  EXPECT_EQ(chooser_->answers, std::vector<std::string>{"11"});
  EXPECT_EQ(screen->selectedID(), "11");
  EXPECT_EQ(nav_->topViewController(), root_) << "popped";

  auto again = show("21");
  // Row 3 is "21", the label already in use. Choosing it again still answers and pops, so the user
  // can leave by confirming the choice. The answers add up because both screens share chooser_.
  ASSERT_TRUE(finger_->tapView(*cellAt(*again, 3)));
  pass();
  EXPECT_EQ(chooser_->answers, (std::vector<std::string>{"11", "21"}));
  EXPECT_EQ(nav_->topViewController(), root_);
}

TEST_F(FilterScreenTest, AFailedLoadIsReportedAndLeavesTheAllRow) {
  server_.setAnswer("/liveapi/" + std::string(kTreeApi), testnet::Answer::text(500, "down"));
  auto screen = show("all", false);
  // The request layer reports the failed request too, in either order.
  const std::string prefix = BugMgr::reportText("拉取标签出错： ", FilterViewController::kClassName);
  std::string report;
  // Two reports may arrive, one from the request layer and one from the screen. The loop picks the
  // one with the screen's prefix instead of trusting the order.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      const std::string text = r.field("text").value_or("");
      if (plat::text::hasPrefix(text, prefix)) report = text;
    }
    return !report.empty();
  }));
  EXPECT_GT(report.size(), prefix.size()) << "with the failure text";
  ASSERT_EQ(screen->dataList().size(), 1u);
  EXPECT_EQ(checkedRows(*screen), std::vector<int>{0});
  EXPECT_TRUE(toastText().empty()) << "the user sees no message";
  // The "all" row does not need the tree, so a choice can still be made after the failure.
  ASSERT_TRUE(finger_->tapView(*cellAt(*screen, 0)));
  pass();
  EXPECT_EQ(chooser_->answers, std::vector<std::string>{"all"});
}

TEST_F(FilterScreenTest, WithoutADelegateATapDoesNothing) {
  answer(kTreeApi, 0, *plat::json::parse(kTree));
  auto screen = show("11");
  // Taken away after the screen is up, so the rows are loaded as usual and only the tap meets the
  // empty delegate. The tapped row is "12", yet the selection must stay "11".
  screen->setDelegate({});
  ASSERT_TRUE(finger_->tapView(*cellAt(*screen, 2)));
  pass();
  EXPECT_EQ(screen->selectedID(), "11");
  EXPECT_EQ(nav_->topViewController(), screen);
}

TEST_F(FilterScreenTest, ACachedTreeFillsTheRowsAtOnceAndTheScreenIsDrawn) {
  answer(kTreeApi, 0, *plat::json::parse(kTree));
  // This first screen is there only to load the tree and fill the response cache.
  show("all");
  ASSERT_EQ(countOf(kTreeApi), 1u);
  // 86000 s is 400 s short of a day. An answer of that age must still be taken from the cache.
  clock_->advanceSeconds(86000);
  auto screen = std::make_shared<FilterViewController>();
  screen->setSelectedID("12");
  screen->setDelegate(chooser_);
  // Asking for the view loads it without a push. The rows are checked with no wait in between, so
  // they must be filled during this call.
  screen->view();
  EXPECT_EQ(screen->dataList().size(), 4u) << "at once, from the response cache";
  nav_->pushViewController(screen, false);
  pass();
  // Still the one request of the first screen: neither loading the view nor showing it asked the
  // server again.
  EXPECT_EQ(countOf(kTreeApi), 1u);
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "label-choice");
  ASSERT_TRUE(picture);
  EXPECT_EQ(checkedRows(*screen), std::vector<int>{2});
}

}  // namespace filterscreentest
