// The tag editor: committing typed tags, the tag limit, backspace in the
// empty field, rows that wrap or run out, taps that remove a tag.
#include "app/ui/JHTagEditView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace tageditortest {

class CountingTagDelegate : public JHTagEditViewDelegate {
 public:
  void tagsReachLimit(JHTagEditView&, int64_t count) override { counts.push_back(count); }
  std::vector<int64_t> counts;
};

class TagEditorTest : public choosingtest::ChoosingTest {
 protected:
  std::shared_ptr<JHTagEditView> box(double width, double height, int64_t maxTags = -1) {
    auto view = plat::ui::make<JHTagEditView>(plat::ui::Rect(10, 100, width, height));
    view->setTagFontSize(14);
    view->setMaxTags(maxTags);
    view->setDelegate(delegate_);
    window_->addSubview(view);
    view->begin();
    return view;
  }
  static void type(JHTagEditView& view, const std::string& keys) {
    for (char k : keys) view.inputTextControl()->insertText(std::string(1, k));
  }
  static std::vector<std::string> texts(const JHTagEditView& view) {
    std::vector<std::string> out;
    for (const auto& t : view.tagControls()) out.push_back(t->text());
    return out;
  }
  std::shared_ptr<CountingTagDelegate> delegate_ = std::make_shared<CountingTagDelegate>();
};

TEST_F(TagEditorTest, TwoSpacesOrALineBreakCommitTheTypedText) {
  auto view = box(300, 100);
  EXPECT_EQ(view->tagHeight(), 25);
  EXPECT_FALSE(view->placeholderLable()->isHidden());
  type(*view, "abc");
  EXPECT_TRUE(view->placeholderLable()->isHidden());
  EXPECT_EQ(view->getstring(), "abc");
  type(*view, "  ");
  EXPECT_EQ(texts(*view), (std::vector<std::string>{"abc "}));
  EXPECT_EQ(view->getstring(), "");
  type(*view, "xyz\n");
  EXPECT_EQ(texts(*view), (std::vector<std::string>{"abc ", "xyz"}));
  EXPECT_EQ(delegate_->counts, (std::vector<int64_t>{1, 2}));
  // Blanks alone commit nothing.
  type(*view, "\n");
  type(*view, " \n");
  EXPECT_EQ(view->tagControls().size(), 2u);
  // Tags follow each other on the row, the field after the last.
  const auto& tags = view->tagControls();
  EXPECT_EQ(tags[0]->frame().origin, (plat::ui::Point{5, 5}));
  EXPECT_EQ(tags[1]->frame().x(), tags[0]->frame().maxX() + 3);
  EXPECT_EQ(tags[0]->frame().height(), 16);
  EXPECT_GE(view->inputTextControl()->frame().x(), tags[1]->frame().maxX());
}

TEST_F(TagEditorTest, AtTheLimitLettersAreRefusedAndNothingCommits) {
  auto view = box(300, 100, 7);
  for (const char* word : {"a", "b", "c", "d", "e", "f", "g"}) view->addTag(word);
  EXPECT_TRUE(delegate_->counts.empty());
  ASSERT_EQ(view->tagControls().size(), 7u);
  type(*view, "hi");
  EXPECT_EQ(view->getstring(), "");
  type(*view, "  \n");
  EXPECT_EQ(view->tagControls().size(), 7u);
  view->addTag("h");
  EXPECT_EQ(view->tagControls().size(), 7u);
  EXPECT_EQ(delegate_->counts, (std::vector<int64_t>{7}));
  // settag takes no notice of the limit.
  view->settag("extra");
  EXPECT_EQ(view->tagControls().size(), 8u);
}

TEST_F(TagEditorTest, BackspaceInTheEmptyFieldRemovesTheLastTag) {
  auto view = box(300, 100);
  view->inputTextControl()->deleteBackward();
  EXPECT_EQ(delegate_->counts, (std::vector<int64_t>{0}));
  type(*view, "one\ntwo\n");
  delegate_->counts.clear();
  type(*view, "t");
  view->inputTextControl()->deleteBackward();
  EXPECT_EQ(texts(*view), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(delegate_->counts.empty());
  view->inputTextControl()->deleteBackward();
  EXPECT_EQ(texts(*view), (std::vector<std::string>{"one"}));
  EXPECT_EQ(delegate_->counts, (std::vector<int64_t>{1}));
}

TEST_F(TagEditorTest, ATagThatDoesNotFitItsRowStartsTheNextAndNoneIsAddedWhenNoRowFits) {
  // Rows at y 5 and 33 of a 300-point box with 5-point margins; a third
  // would pass the bottom margin. The field is as wide as its text in the
  // 14-point font (whole points) and its padding; a typed tag may end 286
  // points in (4 short of the right margin).
  auto view = box(300, 70);
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(14);
  const double padding = view->inputTextControl()->lineFragmentPadding();
  const auto fieldWidth = [&](const std::string& text) { return std::ceil(font.widthOfText(text)) + 2 * padding; };
  view->addTag(std::string(30, 'a'));
  const double fieldX = 5 + std::ceil(font.widthOfText(std::string(30, 'a'))) + 10 + 3;
  EXPECT_EQ(view->inputTextControl()->frame().origin, (plat::ui::Point{fieldX, 5}));
  // Nine letters do not fit after the first tag: they start the next row.
  const std::string second(9, 'b');
  ASSERT_GT(fieldX + fieldWidth(second), 286);
  type(*view, second + "\n");
  ASSERT_EQ(view->tagControls().size(), 2u);
  EXPECT_EQ(view->tagControls()[1]->frame().origin, (plat::ui::Point{5, 33}));
  const double rowTwoX = 5 + fieldWidth(second) + 3;
  EXPECT_EQ(view->inputTextControl()->frame().origin, (plat::ui::Point{rowTwoX, 33}));
  // A word that still fits the field's row but not the committing rule
  // would need a third row: nothing is added and the text stays.
  size_t letters = 1;
  while (rowTwoX + fieldWidth(std::string(letters, 'c')) <= 286) ++letters;
  const std::string third(letters, 'c');
  ASSERT_LE(rowTwoX + fieldWidth(third), 295);
  type(*view, third);
  EXPECT_EQ(view->inputTextControl()->frame().y(), 33);
  type(*view, "\n");
  EXPECT_EQ(view->tagControls().size(), 2u);
  EXPECT_EQ(view->getstring(), third);
}

TEST_F(TagEditorTest, GetTagsLeavesOutEmptyTagsAndATapRemovesATag) {
  auto view = box(300, 100);
  view->settag("alpha");
  view->settag("");
  view->settag("gamma");
  EXPECT_EQ(view->tagControls().size(), 3u);
  EXPECT_EQ(view->getTags(), (std::vector<std::string>{"alpha", "gamma"}));
  delegate_->counts.clear();
  auto first = view->tagControls()[0];
  const plat::ui::Rect inWindow = view->convertRectToView(first->frame(), window_.get());
  finger_->tap({inWindow.midX(), inWindow.midY()});
  EXPECT_EQ(view->getTags(), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_TRUE(delegate_->counts.empty());
  // The rest moves up to the start.
  EXPECT_EQ(view->tagControls()[0]->frame().origin, (plat::ui::Point{5, 5}));
}

}  // namespace tageditortest
