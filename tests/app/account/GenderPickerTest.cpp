// The gender picker and the generic editor's gender choice: the check on
// the current value, a touch that delivers and returns, delegates that do
// not listen, and the rows' heights and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/EditTableViewCell.h"
#include "app/account/EditTableViewController.h"
#include "app/account/GenderTableViewCell.h"
#include "app/account/SelectGenderViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace genderpickertest {

using plat::ui::IndexPath;

// Collects the values in the order delivered, "1" for male and "0" for female, so that one
// recorder can follow several pickers.
class GenderRecorder : public SelectGenderViewControllerDelegate {
 public:
  void selectGenderDidFinish(const std::string& gender) override { heard.push_back(gender); }
  std::vector<std::string> heard;
};

// Answers nothing of the picker's protocol.
class DeafGenderDelegate : public SelectGenderViewControllerDelegate {};

// Counts the calls, since editSuccess carries no value; what was saved is read from the editor's
// value().
class EditRecorder : public EditControllerDelegate {
 public:
  void editSuccess() override { ++saved; }
  int saved = 0;
};

class GenderPickerTest : public accounttest::AccountScreenTest {
 protected:
  // The content is set before the push, so the rows already have their check when first shown.
  // Each call builds a fresh picker and replaces nav_, which lets a test loop over values.
  std::shared_ptr<SelectGenderViewController> showPicker(const std::string& content,
                                                         std::weak_ptr<SelectGenderViewControllerDelegate> d) {
    auto picker = std::make_shared<SelectGenderViewController>();
    picker->setContent(content);
    picker->setDelegate(std::move(d));
    nav_ = pushed(picker);
    return picker;
  }
  // Compares the cell's accessory with the picker's own view by identity. The picker has a single
  // such view, so the check is that very view and not merely some accessory. A row that is not
  // shown counts as unchecked.
  bool checked(SelectGenderViewController& picker, int row) {
    auto cell = picker.tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    return cell && cell->accessoryView() && cell->accessoryView() == picker.accessoryView();
  }
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST_F(GenderPickerTest, TheCurrentValueChecksItsRow) {
  struct Case {
    const char* content;
    // An empty value is neither gender and leaves both rows unchecked; it must not be read as "0",
    // which is female.
    bool male, female;
  } cases[] = {{"1", true, false}, {"0", false, true}, {"", false, false}};
  for (const auto& c : cases) {
    auto picker = showPicker(c.content, {});
    EXPECT_EQ(checked(*picker, 0), c.male) << '"' << c.content << '"';
    EXPECT_EQ(checked(*picker, 1), c.female) << '"' << c.content << '"';
  }
  auto picker = showPicker("1", {});
  ASSERT_TRUE(picker->accessoryView()->image());
  EXPECT_EQ(picker->accessoryView()->image()->name(), "check");
  auto male = picker->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  auto female = picker->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  EXPECT_EQ(male->textLabel()->text(), "Male");
  EXPECT_EQ(female->textLabel()->text(), "Female");
  EXPECT_EQ(male->textLabel()->textColor(), plat::ui::Color::fromBytes(90, 90, 90));
  EXPECT_EQ(picker->tableView()->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).height(), 50);
  EXPECT_EQ(picker->tableView()->frame().minY(), 64);
  EXPECT_EQ(picker->tableView()->backgroundColor(), plat::ui::Color::fromBytes(242, 242, 242));
}

TEST_F(GenderPickerTest, TouchingFemaleDeliversZeroAndReturns) {
  auto recorder = std::make_shared<GenderRecorder>();
  auto picker = showPicker("1", recorder);
  // The plain root and the picker. The count falls to 1 when the picker returns.
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  auto female = picker->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  ASSERT_TRUE(female);
  ASSERT_TRUE(finger_->tapView(*female));
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"0"}));
  // The touch also replaces the picker's own content, so it no longer holds the "1" it was opened
  // with.
  EXPECT_EQ(picker->content(), "0");
  pass();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);

  // Male delivers "1".
  picker = showPicker("0", recorder);
  ASSERT_TRUE(finger_->tapView(*picker->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  // The same recorder served both pickers, so the "0" of the first is still there, and each touch
  // added exactly one value.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"0", "1"}));
}

TEST_F(GenderPickerTest, ADelegateThatDoesNotListenGetsNothingAndTheScreenStillReturns) {
  // This delegate overrides nothing, so the call ends in the protocol's default body. Returning
  // must not depend on the delegate's reaction.
  auto deaf = std::make_shared<DeafGenderDelegate>();
  auto picker = showPicker("", deaf);
  ASSERT_TRUE(finger_->tapView(*picker->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  pass();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);

  // `done` hands on the value as it stands, and returns too.
  auto recorder = std::make_shared<GenderRecorder>();
  picker = showPicker("0", recorder);
  // No row is touched here: the "0" given at the start is what gets delivered, and the picker
  // leaves the stack as after a touch.
  picker->done();
  pass();
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"0"}));
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

// Shows the generic editor, whose type selects between the two gender rows and a single text row.
// The stack that pushed() returns is not kept, as these tests never look at it.
class EditorTest : public accounttest::AccountScreenTest {
 protected:
  std::shared_ptr<EditTableViewController> showEditor(int32_t type, const std::string& value,
                                                      std::weak_ptr<EditControllerDelegate> d = {}) {
    auto editor = std::make_shared<EditTableViewController>();
    editor->setNavTitle("Gender");
    editor->setEditType(type);
    editor->setValue(value);
    editor->setDelegate(std::move(d));
    pushed(editor);
    return editor;
  }
  // A row counts as checked when its image is the one named "genderselect"; no image or another
  // one counts as unchecked.
  static bool shows(const GenderTableViewCell& cell) {
    auto image = cell.selectImageView()->image();
    return image && image->name() == "genderselect";
  }
};

TEST_F(EditorTest, TheGenderChoiceChecksTheRowLabelledWithTheValue) {
  struct Case {
    const char* value;
    // The editor compares its value with the row labels 男 and 女. The picker's "1" is no label, so
    // it checks nothing here, just like an empty value.
    bool male, female;
  } cases[] = {{"男", true, false}, {"女", false, true}, {"1", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    auto editor = showEditor(kEditTypeGender, c.value);
    auto table = editor->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto male = editor->genderCell(0);
    auto female = editor->genderCell(1);
    ASSERT_TRUE(male && female);
    EXPECT_EQ(male->genderLabel()->text(), "男");
    EXPECT_EQ(female->genderLabel()->text(), "女");
    EXPECT_EQ(shows(*male), c.male) << c.value;
    EXPECT_EQ(shows(*female), c.female) << c.value;
    for (int row = 0; row < 2; ++row) EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height(), 44);
  }
}

TEST_F(EditorTest, TouchingARowMovesTheCheckAndSaveKeepsIt) {
  auto recorder = std::make_shared<EditRecorder>();
  auto editor = showEditor(kEditTypeGender, "男", recorder);
  EXPECT_EQ(editor->title(), "Gender");
  ASSERT_TRUE(finger_->tapView(*editor->genderCell(1)));
  // Both rows are read again after the touch: the old check has to go as well as the new one
  // appear, or two genders would be marked.
  EXPECT_FALSE(shows(*editor->genderCell(0)));
  EXPECT_TRUE(shows(*editor->genderCell(1)));
  auto save = editor->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->title(), "保存");
  // Calls the method directly and does not touch the bar button, whose presence and title were
  // checked above. The chosen label becomes the value and the delegate hears of it once.
  editor->save();
  EXPECT_EQ(editor->value(), "女");
  EXPECT_EQ(recorder->saved, 1);
}

TEST_F(EditorTest, TheTextEditorShowsTheValueInOneRow) {
  // Type 0 gives the text form of the editor, with one row holding a text field in place of the
  // gender rows.
  auto editor = showEditor(0, "Teacher of English");
  auto table = editor->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 1);
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 44);
  auto cell = editor->editCell();
  ASSERT_TRUE(cell);
  auto field = cell->editTextField();
  EXPECT_EQ(field->text(), "Teacher of English");
  EXPECT_EQ(table->backgroundColor(), plat::ui::Color::fromBytes(243, 243, 243));

  // The keyboard's bar: as wide as the screen, 40 high, its red button
  // 55 points from the right edge; it closes the keyboard.
  ASSERT_TRUE(field->becomeFirstResponder());
  auto bar = field->inputAccessoryView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->frame().size, (plat::ui::Size{375, 40}));
  EXPECT_EQ(bar->backgroundColor(), plat::ui::Color::fromBytes(238, 238, 238));
  auto done = cell->doneButton();
  // On the 375-point bar, 55 points from the right edge puts x at 320. With a width of 50 this
  // leaves 5 points at the right, and the height of 30 leaves 5 above and below.
  EXPECT_EQ(done->frame(), (plat::ui::Rect{{320, 5}, {50, 30}}));
  EXPECT_EQ(done->backgroundColor(), plat::ui::Color::fromBytes(232, 43, 72));
  EXPECT_EQ(done->currentTitle(), "完成");
  done->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_FALSE(field->isFirstResponder());

  // The new text is put only into the field; save() has to fetch it from there for value() to
  // change.
  field->setText("Teacher of maths");
  editor->save();
  EXPECT_EQ(editor->value(), "Teacher of maths");
}

}  // namespace genderpickertest
