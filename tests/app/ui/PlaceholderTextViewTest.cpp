/*
 * Types into an input that sends its text on return, and checks its placeholder label, its limit
 * of 2000 UTF-16 units and its delegate calls. The fixture sets the properties, has resetView()
 * build the parts and gives the input the focus. The tests then type through textfiled() and read
 * the outcome from the input, the label or the recorder. The placeholder decides more than the
 * label: without one there is no limit either.
 */
#include "app/ui/freestyleTextfiled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/TextField.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace placeholdertest {

class RecordingSendDelegate : public textfileddelegate {
 public:
  void sendtext(const std::string& text) override { sent.push_back(text); }
  std::vector<std::string> sent;
};

class PlaceholderTextViewTest : public choosingtest::ChoosingTest {
 protected:
  // The properties must be set before resetView(), which builds label and input from them. The
  // recorder is shared by all views built in a test.
  std::shared_ptr<freestyleTextfiled> built(std::optional<std::string> placeholder) {
    auto view = plat::ui::make<freestyleTextfiled>(plat::ui::Rect(0, 500, 300, 40));
    view->setStrplaceholder(std::move(placeholder));
    view->setPlaccolor(plat::ui::Color::fromBytes(180, 180, 180));
    view->setThetextcolor(plat::ui::Color::fromBytes(20, 20, 20));
    view->setDelegate(delegate_);
    view->resetView();
    window_->addSubview(view);
    view->textfiled()->becomeFirstResponder();
    return view;
  }
  std::shared_ptr<RecordingSendDelegate> delegate_ = std::make_shared<RecordingSendDelegate>();
};

TEST_F(PlaceholderTextViewTest, TypingHidesThePlaceholderAndDeletingTheLastCharacterShowsIt) {
  auto view = built(std::string("说点什么"));
  ASSERT_TRUE(view->textplaceholer());
  EXPECT_FALSE(view->textplaceholer()->isHidden());
  // In the 300 x 40 view the label is inset by 5 on each side, giving 290 x 30.
  EXPECT_EQ(view->textplaceholer()->frame(), (plat::ui::Rect(5, 5, 290, 30)));
  // The label lies over the input, so touches have to pass through it.
  EXPECT_FALSE(view->textplaceholer()->isUserInteractionEnabled());
  EXPECT_EQ(view->textfiled()->frame(), (plat::ui::Rect(5, 0, 290, 40)));
  EXPECT_EQ(view->textfiled()->returnKeyType(), plat::ui::ReturnKeyType::Send);
  view->textfiled()->insertText("h");
  EXPECT_TRUE(view->textplaceholer()->isHidden());
  view->textfiled()->insertText("i");
  view->textfiled()->deleteBackward();
  EXPECT_TRUE(view->textplaceholer()->isHidden());
  view->textfiled()->deleteBackward();
  EXPECT_EQ(view->textfiled()->text(), "");
  EXPECT_FALSE(view->textplaceholer()->isHidden());
}

TEST_F(PlaceholderTextViewTest, LongPastesAreCutToTheLimitAtWholeCharacters) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // The cut does not split a character: 1999 letters and a two-unit emoji are kept as 2001, while
  // an emoji that starts at 2000 is dropped.
  const struct {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(2500, 'a'), 2000},
      {std::string(1999, 'a') + emoji + std::string(500, 'b'), 2001},  // across 2000: whole
      {std::string(2000, 'a') + emoji + "b", 2000},                    // starts at 2000: dropped
      {std::string(1998, 'a') + emoji + std::string(500, 'b'), 2000},  // ends at 2000
      {std::string(2000, 'a'), 2000},
  };
  for (const auto& c : cases) {
    auto view = built(std::string("说点什么"));
    view->textfiled()->insertText(c.text);
    const std::string& now = view->textfiled()->text();
    EXPECT_EQ(plat::text::utf16Length(now), c.kept) << plat::text::utf16Length(c.text);
    EXPECT_EQ(now, c.text.substr(0, now.size()));
    view->removenotific();
  }
}

TEST_F(PlaceholderTextViewTest, NothingIsCutWhileComposingAndTheLimitAppliesOnceCommitted) {
  auto view = built(std::string("说点什么"));
  view->textfiled()->insertText(std::string(1999, 'a'));
  // 1999 letters and six composed ones make 2005, which stay while the marked text is open. The c
  // typed after committing starts the cut to 2000.
  view->textfiled()->setMarkedText("ni hao", {6, 0});
  EXPECT_EQ(plat::text::utf16Length(view->textfiled()->text()), 2005u);
  EXPECT_TRUE(view->textfiled()->markedTextRange());
  view->textfiled()->unmarkText();
  // Committing is a change of its own: the text is then cut.
  view->textfiled()->insertText("c");
  EXPECT_EQ(plat::text::utf16Length(view->textfiled()->text()), 2000u);
}

TEST_F(PlaceholderTextViewTest, ReturnSendsTheTextAlsoWhenEmptyAndEmptiesTheInput) {
  auto view = built(std::string("说点什么"));
  view->textfiled()->insertText("hello");
  view->textfiled()->insertText("\n");
  // The first return has emptied the input, so this one sends an empty text.
  view->textfiled()->insertText("\n");
  EXPECT_EQ(delegate_->sent, (std::vector<std::string>{"hello", ""}));
  EXPECT_EQ(view->textfiled()->text(), "");
  EXPECT_FALSE(view->textplaceholer()->isHidden());
  EXPECT_FALSE(view->textfiled()->isFirstResponder());
}

TEST_F(PlaceholderTextViewTest, WithoutAPlaceholderThereIsNoFieldAndNoLimit) {
  for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto view = built(none);
    EXPECT_EQ(view->textplaceholer(), nullptr);
    view->textfiled()->insertText(std::string(2500, 'x'));
    EXPECT_EQ(view->textfiled()->text().size(), 2500u);
    view->textfiled()->insertText("\n");
    ASSERT_FALSE(delegate_->sent.empty());
    // The recorder keeps the texts of both rounds, so the last one is looked at.
    EXPECT_EQ(delegate_->sent.back().size(), 2500u);
  }
}

}  // namespace placeholdertest
