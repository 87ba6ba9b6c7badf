// End to end: the project's local content on the loopback server, its
// seeded teacher signed in. The profile editor's tag row opens the
// main-tag screen on the local tree; taps on a category, two labels and
// Done hand the group back to the editor, whose row then shows it. The
// grade page shows the teacher's grade and progress, the price screen the
// grade's limits. Each screen is drawn and its pixels checked.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/EditProfileViewController.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/NetMgr.h"
#include "app/course/LevelCells.h"
#include "app/course/LevelViewController.h"
#include "app/course/MultiSelectViewController.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/course/TagsCell.h"
#include "app/money/SetPriceViewController.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/SimpleCell.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/course/LabelsTestSupport.h"

namespace labelsendtoendtest {

namespace ui = plat::ui;

// Both values must belong to an account that the local content puts on the server, because SetUp
// signs in with them and then loads this user's record.
constexpr const char* kSeededTeacher = "200003";
constexpr const char* kSeededToken = "f2e7a0c5d8b14f69b3c6e9a2d5f8b1c4";

// The share of the pixels of `view` (as drawn in `picture`, a drawing of
// the window) near the colour.
double shareNear(const ui::Image& picture, const ui::View& view, uint32_t rgb, double tolerance = 0.05) {
  // The view's bounds are turned into window points and then multiplied by the picture's scale. At
  // scale 2 a view from y 10 to y 20 covers the pixel rows 20 to 39. The view has to stand where
  // it stood when the picture was drawn, so nothing may scroll between drawing and measuring.
  const ui::Rect area = view.convertRectToView(view.bounds(), nullptr);
  const double scale = picture.scale();
  int total = 0;
  int found = 0;
  for (int y = static_cast<int>(area.minY() * scale); y < static_cast<int>(area.maxY() * scale); ++y) {
    for (int x = static_cast<int>(area.minX() * scale); x < static_cast<int>(area.maxX() * scale); ++x) {
      // Pixels outside the picture are left out of the total as well, so the share is that of the
      // part in the picture.
      if (x < 0 || y < 0 || x >= picture.pixelWidth() || y >= picture.pixelHeight()) continue;
      ++total;
      if (apptest::nearColour(picture.pixelAt(x, y), rgb, tolerance)) ++found;
    }
  }
  // A view with no pixel in the picture gives 0 instead of a division by zero, which fails the
  // checks that ask for more than a minimum.
  return total ? static_cast<double>(found) / total : 0;
}

// The share of the pixels of `view` darker than light grey (drawn text).
double inkOf(const ui::Image& picture, const ui::View& view) {
  const ui::Rect area = view.convertRectToView(view.bounds(), nullptr);
  const double scale = picture.scale();
  int total = 0;
  int dark = 0;
  for (int y = static_cast<int>(area.minY() * scale); y < static_cast<int>(area.maxY() * scale); ++y) {
    for (int x = static_cast<int>(area.minX() * scale); x < static_cast<int>(area.maxX() * scale); ++x) {
      if (x < 0 || y < 0 || x >= picture.pixelWidth() || y >= picture.pixelHeight()) continue;
      ++total;
      const ui::Color c = picture.pixelAt(x, y);
      // All three channels must be below 0.6. A strong colour with one bright channel, such as
      // 0xF2AD2E with its red near 0.95, does not count as ink.
      if (c.red < 0.6 && c.green < 0.6 && c.blue < 0.6) ++dark;
    }
  }
  return total ? static_cast<double>(dark) / total : 0;
}

// A shown button of that title that a finger reaches, tapped.
bool tapButtonTitled(ui::TouchInjector& finger, ui::View& root, const std::string& title) {
  // The search goes depth first, from the last subview to the first, because later subviews lie on
  // top. Children are tried before their parent, and a hidden view is skipped with everything in
  // it.
  const auto& subs = root.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    if (tapButtonTitled(finger, **it, title)) return true;
  }
  auto* button = dynamic_cast<ui::Button*>(&root);
  // A button with the right title that the finger cannot reach gives false, so the search goes on
  // in the other branches instead of ending there.
  return button && button->currentTitle() == title && finger.tapView(*button);
}

class LabelsEndToEndTest : public labelstest::LabelsTest {
 protected:
  void SetUp() override {
    // The base class comes first: it prepares the window, the language and the managers that the
    // steps below build on.
    LabelsTest::SetUp();
    std::string error;
    // The content is read from its folder and then put on the server. Both must succeed before the
    // sign-in, and the error text tells which step failed and why.
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
    pass();
    NetMgr::sharedInstance().resetForTesting();
    signInAs(kSeededTeacher, kSeededToken);
    bool loaded = false;
    // The user is loaded through the server, and teacher_ is then taken from the user cache. The
    // editor is given this same object, so the test can read the editor's changes from it.
    UserMgr::sharedInstance().loadUserInfoWithId(
        kSeededTeacher, [&](const std::shared_ptr<UserModel>&) { loaded = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    teacher_ = UserMgr::sharedInstance().getUserInfoById(kSeededTeacher);
    ASSERT_TRUE(teacher_);
  }
  // Gives null while another kind of screen is on top, so the waits below can use it as their
  // condition for a push or a pop.
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(nav_->topViewController());
  }
  // The cell scrolled into sight in its table, tapped.
  bool tapRow(ui::TableView& table, ui::TableViewCell& cell) {
    // The table shows only the rows in sight: bring the rows into sight
    // one after the other until the cell is one of them.
    for (int section = 0; section < table.numberOfSections() && !cell.isDescendantOfView(&table); ++section) {
      for (int row = 0; row < table.numberOfRowsInSection(section) && !cell.isDescendantOfView(&table); ++row) {
        table.scrollRectToVisible(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, section)), false);
        // Without this layout the rows scrolled to would not be in the table yet, and the loop
        // conditions would test the old state.
        window_->layoutIfNeeded();
      }
    }
    // The cell's frame is of use only now that the cell is in the table. This scroll brings the
    // cell itself into sight, not just the row that the loop stopped at.
    table.scrollRectToVisible(cell.frame(), false);
    window_->layoutIfNeeded();
    return finger_->tapView(cell);
  }
  // The row is scrolled into sight and laid out first, because the table has cells only for the
  // rows it shows.
  std::shared_ptr<ui::TableViewCell> rowOf(ui::TableView& table, int row, int section) {
    const auto path = ui::IndexPath::forRow(row, section);
    table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    window_->layoutIfNeeded();
    return table.cellForRowAtIndexPath(path);
  }

  testnet::LocalContent content_;
  std::shared_ptr<UserModel> teacher_;
};

TEST_F(LabelsEndToEndTest, TheTeacherChoosesLabelsSeesHisGradeAndHisPriceLimits) {
  // The grade page's LV.3 and the price screen's limits further down rest on this seeded grade.
  EXPECT_EQ(teacher_->user_grade, "3");
  auto editor = std::make_shared<EditProfileViewController>();
  editor->setUserModel(teacher_);
  editor->setIsEdit(true);
  editor->setIsSelf(true);
  editor->setIsTeacher(true);
  pushed(editor);
  // The tag list arrives from the server after the push. The editor's info is set up and its table
  // reloaded only once the list is there.
  ASSERT_TRUE(runUntil([&] { return !editor->serviceTagsList().empty(); }));
  editor->setupInfo();
  editor->tableView()->reloadData();
  window_->layoutIfNeeded();

  // ---- The main-tag screen on the local tree ----
  ASSERT_TRUE(tapRow(*editor->tableView(), *editor->teachingCell()));
  // The wait asks for the screen first and then for its data: the screen is on top before its tree
  // has arrived, and rows can be checked only after that.
  ASSERT_TRUE(runUntil([&] { return top<MyMainTagsViewController>() && !top<MyMainTagsViewController>()->dataList().empty(); }));
  pass();
  auto mainTags = top<MyMainTagsViewController>();
  ASSERT_EQ(mainTags->dataList().size(), 2u);
  EXPECT_EQ(mainTags->dataList()[0].label_name, "English");
  EXPECT_EQ(mainTags->dataList()[1].label_name, "Children");
  auto& table = *mainTags->tableView();
  // Each area is a section and each of its categories a row, so English has the two rows Speaking
  // and Exams.
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRowsInSection(0), 2);
  auto speaking = std::dynamic_pointer_cast<TagsCell>(rowOf(table, 0, 0));
  auto exams = std::dynamic_pointer_cast<TagsCell>(rowOf(table, 1, 0));
  ASSERT_TRUE(speaking && exams);
  EXPECT_EQ(speaking->keyLabel()->text(), "Speaking");
  EXPECT_EQ(exams->keyLabel()->text(), "Exams");
  auto englishHeader = table.headerViewForSection(0);
  ASSERT_TRUE(englishHeader);
  // The header and the cells need their final frames before drawing, since the colour checks find
  // them in the picture by those frames.
  window_->layoutIfNeeded();
  const auto tree = drawn(*window_, "labels-main-tags");
  ASSERT_TRUE(tree);
  EXPECT_GT(shareNear(*tree, *englishHeader, 0xF2F2F2), 0.5) << "the area's grey header";
  EXPECT_GT(inkOf(*tree, *speaking->keyLabel()), 0.02) << "the category's name is drawn";
  EXPECT_GT(shareNear(*tree, *speaking, 0xFFFFFF), 0.5) << "on a white row";

  // ---- A category, two labels and Done ----
  ASSERT_TRUE(tapRow(table, *speaking));
  ASSERT_TRUE(runUntil([&] { return top<MultiSelectViewController>() != nullptr; }));
  pass();
  auto choice = top<MultiSelectViewController>();
  EXPECT_EQ(choice->title(), "Speaking");
  auto& list = *choice->tableView();
  // The first two rows are the labels with the ids 111 and 112, which the request to the server
  // must carry in the end. Each tap is worked off before the next one is made.
  for (int row : {0, 1}) {
    auto cell = std::dynamic_pointer_cast<SimpleCell>(rowOf(list, row, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(finger_->tapView(*cell));
    pass();
  }
  EXPECT_EQ(choice->count(), 2);
  const auto labels = drawn(*window_, "labels-choice");
  ASSERT_TRUE(labels);
  auto first = std::dynamic_pointer_cast<SimpleCell>(rowOf(list, 0, 0));
  EXPECT_TRUE(first->checkBtn()->isSelected());
  EXPECT_GT(inkOf(*labels, *first->cellLabel()), 0.02);
  // The search starts at the window, not at the screen's view, so it also finds a button that lies
  // outside that view.
  ASSERT_TRUE(tapButtonTitled(*finger_, *window_, LangUtil::langForKey("done")));
  // The same main-tag screen must come back, not a new one, because it holds the groups chosen so
  // far.
  ASSERT_TRUE(runUntil([&] { return top<MyMainTagsViewController>() == mainTags; }));
  pass();
  // This counts groups, not labels: there are two groups, while the names checked below are four.
  EXPECT_EQ(mainTags->count().size(), 2u) << "his seeded Children labels and the new Speaking ones";
  ASSERT_TRUE(tapButtonTitled(*finger_, *window_, LangUtil::langForKey("done")));
  ASSERT_TRUE(runUntil([&] { return top<EditProfileViewController>() == editor; }));

  // The editor's tag row shows the group, and the ids went to the server.
  const auto& shown = editor->teachingCell()->valueLabel()->attributedText();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->string(), "English-Speaking-#Daily conversation #Pronunciation ") << "the row's first group";
  // The new group's names come first and the seeded ones stay behind them. The record holds names,
  // each with a comma after it, while the request below sends the ids of the same four labels
  // without a last comma.
  EXPECT_EQ(teacher_->labelV3, "Daily conversation,Pronunciation,Phonics,Songs and stories,");
  ASSERT_TRUE(runUntil([&] { return !requestsTo("/liveapi/account/info/modify").empty(); }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/modify").back(), "labelV3"), "111,112,211,212");
  pass();
  editor->tableView()->scrollRectToVisible(editor->teachingCell()->frame(), false);
  window_->layoutIfNeeded();
  const auto profile = drawn(*window_, "labels-profile-editor");
  ASSERT_TRUE(profile);
  EXPECT_GT(inkOf(*profile, *editor->teachingCell()->valueLabel()), 0.01) << "the group's text is drawn";

  // ---- The grade page ----
  auto grade = std::make_shared<LevelViewController>();
  editor->pushViewController(grade, false);
  // The bar's fill gets its width only when the progress is laid out, and the checks below measure
  // that width in points and in pixels.
  ASSERT_TRUE(runUntil([&] { return grade->progressLaidOut(); }));
  pass();
  auto head = grade->headCell();
  EXPECT_EQ(head->selfLevelLabel()->text(), "LV.3");
  EXPECT_EQ(head->approachLevelLabel()->text(), "LV.4");
  EXPECT_EQ(head->countValue()->text(), "450 points");
  EXPECT_FLOAT_EQ(head->progress()->progress(), 0.75f) << "450 of the next grade's 600";
  // The image named "head" does not count as the teacher's avatar, so the wait goes on until
  // another one has taken its place.
  ASSERT_TRUE(runUntil([&] { return head->avatarView()->image() && head->avatarView()->image()->name() != "head"; }));
  window_->layoutIfNeeded();
  const auto page = drawn(*window_, "labels-grade-page");
  ASSERT_TRUE(page);
  EXPECT_GT(shareNear(*page, *head->progress()->fill(), 0xF2AD2E), 0.9) << "the filled part";
  // The progress value alone would not show a fill of the wrong width, so the laid-out widths are
  // compared too, to within one hundredth.
  EXPECT_NEAR(head->progress()->fill()->frame().width() / head->progress()->bounds().width(), 0.75, 0.01);
  EXPECT_GT(shareNear(*page, *head->approachView(), 0xF2AD2E), 0.4) << "the next grade's round view";
  EXPECT_GT(inkOf(*page, *head->countValue()), 0.02);
  // The editor has to be on top again before its price row can be tapped.
  nav_->popViewControllerAnimated(false);
  pass();

  // ---- The price screen ----
  ASSERT_TRUE(tapRow(*editor->tableView(), *editor->priceCell()));
  // The placeholder is empty until the limits are known, so waiting for the screen alone would be
  // too early.
  ASSERT_TRUE(runUntil([&] { return top<SetPriceViewController>() && !top<SetPriceViewController>()->textField()->placeholder().empty(); }));
  pass();
  auto price = top<SetPriceViewController>();
  // The limits are held in fen and shown divided by 100: 200 becomes 2 and 3000 becomes 30.
  EXPECT_EQ(price->textField()->placeholder(), "2-30") << "grade 3's 200 to 3000 fen";
  EXPECT_EQ(price->textField()->text(), "25");
  // Emptied, the field shows the limits.
  price->textField()->setText("");
  window_->layoutIfNeeded();
  const auto limits = drawn(*window_, "labels-price");
  ASSERT_TRUE(limits);
  auto header = price->tableView()->headerViewForSection(0);
  ASSERT_TRUE(header);
  // Thin letters blend with their background at the edges, so the tolerance is wider than
  // elsewhere, and half a percent of the header is enough.
  EXPECT_GT(shareNear(*limits, *header, 0xFF451F, 0.15), 0.005) << "the red tip";
  EXPECT_GT(shareNear(*limits, *price->cellView(), 0xFFFFFF), 0.6) << "the white price row";
  EXPECT_LT(shareNear(*limits, *price->textField(), 0xFFFFFF), 0.99) << "the placeholder is drawn";
}

}  // namespace labelsendtoendtest
