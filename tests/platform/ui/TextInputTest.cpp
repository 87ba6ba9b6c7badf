/*
 * Drives text fields and text views through the calls a keyboard or input method makes, then
 * checks the text, the events sent out and the measured size. Typed text passes the delegate
 * first, where a field has one, and an accepted edit is then announced by a control event or a
 * notification. The layout tests compare a view's content size with line counts worked out from
 * the font. The last test follows the shared keyboard, whose notifications depend on simulated
 * time moved on by `advance`. Notification centre and keyboard outlive a single test, so observers
 * are removed after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class TextInputTest : public UiTest {
 protected:
  // The observers registered below capture locals of their test by reference. They go before the
  // base class tears down, so that nothing posted then or in a later test can reach variables that
  // no longer exist.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeAllObserversForTesting();
    UiTest::TearDown();
  }
};

// A length rule as screens write it: on each text change, unless an input
// method is composing, cut the text to `limit` UTF-16 units.
struct LengthRule {
  size_t limit;
  int cuts = 0;
  int skippedWhileComposing = 0;
  // Meant to be called from the change notification. Marked text makes it return before measuring,
  // because cutting then would break up a composition the user has not finished. Text of exactly
  // `limit` units stays as it is.
  void apply(TextView& view) {
    if (view.markedTextRange()) {
      ++skippedWhileComposing;
      return;
    }
    if (text::utf16Length(view.text()) > limit) {
      view.setText(text::substringToIndex(view.text(), limit));
      ++cuts;
    }
  }
};

TEST_F(TextInputTest, LengthRuleNeverCutsWhileAnInputMethodComposes) {
  auto view = make<TextView>(Rect(0, 0, 200, 100));
  LengthRule rule{5};
  int changes = 0;
  // Listens to this view alone. The handler changes the view's text while the notification is
  // still being delivered, so the count below also shows whether that sets off another one.
  NotificationCenter::defaultCenter().addObserverForName(
      kTextViewTextDidChangeNotification, NotificationObject(view), [&](const Notification&) {
        ++changes;
        rule.apply(*view);
      });
  ASSERT_TRUE(view->becomeFirstResponder());
  view->insertText("abcd");
  EXPECT_EQ(changes, 1);
  // Pinyin being composed runs past the limit: nothing is cut.
  view->setMarkedText("ni", {2, 0});
  // Marked text is replaced as a whole: "ni" gives way to "nihao", making 4 + 5 = 9 units against
  // a limit of 5.
  view->setMarkedText("nihao", {5, 0});
  EXPECT_EQ(view->text(), "abcdnihao");
  ASSERT_TRUE(view->markedTextRange().has_value());
  // The range is a start and a length: the composed part begins after "abcd" and is 5 units long.
  EXPECT_EQ(*view->markedTextRange(), (text::Range{4, 5}));
  EXPECT_EQ(rule.cuts, 0);
  EXPECT_EQ(rule.skippedWhileComposing, 2);
  // The candidate replaces the composed text, then the rule cuts.
  view->setMarkedText("你好", {2, 0});
  view->unmarkText();
  EXPECT_FALSE(view->markedTextRange().has_value());
  // Once unmarked, "abcd你好" has 6 units, so the rule keeps the first 5 and drops the last
  // character.
  EXPECT_EQ(view->text(), "abcd你");
  EXPECT_EQ(rule.cuts, 1);
  // One for "abcd", three for the marked texts and one for unmarking. The rule's own `setText`
  // adds none; if it did, the handler would be called again from within itself.
  EXPECT_EQ(changes, 5);
}

TEST_F(TextInputTest, FieldAsksItsDelegateAndTellsOfChanges) {
  struct Limit : TextFieldDelegate {
    size_t max = 3;
    int returns = 0;
    // An empty string is a deletion and is let through, so a field at its limit can still be
    // shortened.
    bool textFieldShouldChangeCharactersInRange(TextField& f, text::Range, const std::string& s) override {
      return s.empty() || text::utf16Length(f.text()) + text::utf16Length(s) <= max;
    }
    // Gives up first responder from inside the callback, which is what ends editing when Return is
    // typed.
    bool textFieldShouldReturn(TextField& f) override {
      ++returns;
      f.resignFirstResponder();
      return true;
    }
  };
  auto window = make<Window>(Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto field = make<TextField>(Rect(10, 10, 200, 30));
  window->addSubview(field);
  auto delegate = std::make_shared<Limit>();
  field->setDelegate(delegate);
  int changed = 0, began = 0, ended = 0;
  field->addTarget(this, [&](Control&) { ++changed; }, kControlEventEditingChanged);
  field->addTarget(this, [&](Control&) { ++began; }, kControlEventEditingDidBegin);
  field->addTarget(this, [&](Control&) { ++ended; }, kControlEventEditingDidEnd);
  // A tap starts editing.
  TouchInjector touch(*window);
  ASSERT_TRUE(touch.tapView(*field));
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(began, 1);
  field->insertText("ab");
  field->insertText("cd");  // refused whole: 2 + 2 > 3
  EXPECT_EQ(field->text(), "ab");
  field->insertText("😀");  // two UTF-16 units: refused
  EXPECT_EQ(field->text(), "ab");
  // 2 + 1 = 3 just fits the limit; the deletion after it is allowed because its replacement is
  // empty.
  field->insertText("c");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "ab");
  // "ab", "c" and the deletion count; the two refused inserts send no event.
  EXPECT_EQ(changed, 3);
  // Return ends editing and inserts nothing.
  field->insertText("\n");
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(field->text(), "ab");
  // Backspace removes a whole composed character.
  field->setText("a👍🏽");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "a");
}

TEST_F(TextInputTest, ViewsEndEditingAndContentGrowsWithTheText) {
  auto root = make<View>(Rect(0, 0, 320, 480));
  auto view = make<TextView>(Rect(0, 0, 110, 40));
  view->setFont(Font::systemFontOfSize(10));
  root->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  // Called on the parent, which has to find the first responder among its subviews.
  EXPECT_TRUE(root->endEditing(true));
  EXPECT_FALSE(view->isFirstResponder());
  // 100 points of line after insets and padding: as many letters a line
  // as fit, lines of the font's height under 16 points of insets.
  view->setText(std::string(50, 'a'));
  const Font& font = view->font();
  const int perLine = static_cast<int>(100 / font.widthOfText("a"));
  // Guards the estimate above: a shaped run need not be as wide as the sum of its letters, and a
  // wider one would wrap earlier than assumed.
  ASSERT_LE(font.widthOfText(std::string(perLine, 'a')), 100);
  // Division rounded up: with 18 letters to a line, for instance, (50 + 17) / 18 gives 3 lines.
  const int lines = (50 + perLine - 1) / perLine;
  EXPECT_DOUBLE_EQ(view->contentSize().height, std::ceil(lines * font.lineHeight() + 16));
  // It scrolls its text under a finger.
  auto window = make<Window>(Rect(0, 0, 320, 480));
  window->addSubview(root);
  TouchInjector(*window).pan({50, 35}, {50, 5});
  EXPECT_GT(view->contentOffset().y, 0);
  view->setEditable(false);
  EXPECT_FALSE(view->becomeFirstResponder());
  // A view that is not editable ignores typed text as well as refusing focus.
  view->insertText("x");
  EXPECT_EQ(view->text(), std::string(50, 'a'));
}

TEST_F(TextInputTest, ATextViewsFitFollowsItsWidthTextFontAndInsetsButNotItsHeight) {
  auto view = make<TextView>(Rect(0, 0, 110, 40));
  view->setFont(Font::systemFontOfSize(10));
  view->setText(std::string(50, 'a'));
  // The text box is the width less twice the padding (5 points, then 55);
  // a line takes as many letters as fit it at the font's shaped width, and
  // the height is the lines at the font's line height plus the insets
  // (8 + 8, then 2 + 2), rounded up.
  const Font small = Font::systemFontOfSize(10);
  const Font large = Font::systemFontOfSize(20);
  const auto linesOf = [](size_t letters, const Font& font, double box) {
    const auto perLine = static_cast<size_t>(box / font.widthOfText("a"));
    return (letters + perLine - 1) / perLine;
  };
  const auto tall = [](size_t lines, const Font& font, double insets) {
    return std::ceil(static_cast<double>(lines) * font.lineHeight() + insets);
  };
  const size_t narrow = linesOf(50, small, 100);
  const size_t wide = linesOf(50, small, 200);
  const size_t big = linesOf(50, large, 100);
  const size_t typed = linesOf(60, large, 100);
  // If both widths gave the same number of lines, the "wider" step could pass without any new
  // layout.
  ASSERT_LT(wide, narrow);
  // One change and the line count and height expected after it. The steps share a single view and
  // build on each other, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
    size_t lines;
    double height;
  };
  // The box goes from 100 points to 200 when the view widens, then back to 100 with the larger
  // padding (210 - 2 * 55). Steps that change only the height expect the numbers of the step
  // before. Empty text has no lines but keeps the height of one, leaving room for the caret.
  const std::vector<Step> steps = {
      {"as set", [] {}, narrow, tall(narrow, small, 16)},
      {"taller only", [&] { view->setFrame(Rect(0, 0, 110, 300)); }, narrow, tall(narrow, small, 16)},
      {"wider", [&] { view->setFrame(Rect(0, 0, 210, 300)); }, wide, tall(wide, small, 16)},
      {"more padding", [&] { view->setLineFragmentPadding(55); }, narrow, tall(narrow, small, 16)},
      {"thinner insets", [&] { view->setTextContainerInset({2, 0, 2, 0}); }, narrow, tall(narrow, small, 4)},
      {"a larger font", [&] { view->setFont(Font::systemFontOfSize(20)); }, big, tall(big, large, 4)},
      {"typed", [&] {
         // Puts the caret behind the 50 letters, so the 10 typed ones are appended and make 60.
         view->setSelectedRange({50, 0});
         view->insertText(std::string(10, 'a'));
       }, typed, tall(typed, large, 4)},
      {"shorter again", [&] { view->setFrame(Rect(0, 0, 210, 20)); }, typed, tall(typed, large, 4)},
      {"no text", [&] { view->setText(""); }, 0, tall(1, large, 4)},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(view->laidOutLineCount(), step.lines) << step.what;
    EXPECT_DOUBLE_EQ(view->contentSize().height, step.height) << step.what;
    // At its own width the fit must equal the content size; the 1000 points offered are not
    // filled.
    EXPECT_EQ(view->sizeThatFits({view->bounds().width(), 1000}), (Size{view->bounds().width(), step.height}))
        << step.what;
    // Where the text is drawn: its lines in the text box, from the box's top.
    const Rect drawn = view->drawnTextRect();
    if (step.lines == 0) {
      EXPECT_TRUE(drawn.isEmpty()) << step.what;
    } else {
      const Rect box = view->textRectForBounds(view->bounds());
      EXPECT_NEAR(drawn.y(), box.y(), 0.5) << step.what;
      EXPECT_GE(drawn.x(), box.x()) << step.what;
      EXPECT_LE(drawn.maxX(), box.maxX() + 0.5) << step.what;
      EXPECT_NEAR(drawn.maxY(), box.y() + static_cast<double>(step.lines) * view->font().lineHeight(), 1)
          << step.what;
    }
    // At another width the fit is worked out afresh.
    auto probe = make<TextView>(Rect(0, 0, 420, 10));
    probe->setFont(view->font());
    probe->setTextContainerInset(view->textContainerInset());
    probe->setLineFragmentPadding(view->lineFragmentPadding());
    probe->setText(view->text());
    EXPECT_EQ(view->sizeThatFits({420, 1000}), (Size{420, probe->contentSize().height})) << step.what;
  }
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(TextInputTest, KeyboardComesUpWithEditingAndStaysWhileMovingBetweenFields) {
  std::vector<std::string> seen;
  Json::Value lastEnd;
  for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                           kKeyboardWillHideNotification, kKeyboardDidHideNotification}) {
    // The empty object takes notifications from any sender. `name` is captured by value because
    // the loop variable is gone by the time the handler runs.
    NotificationCenter::defaultCenter().addObserverForName(name, {}, [&, name](const Notification& n) {
      seen.push_back(name);
      lastEnd = n.userInfo[kKeyboardFrameEndUserInfoKey];
    });
  }
  const Rect screen = Screen::mainScreen().bounds();
  auto first = make<TextField>(Rect(0, 0, 100, 30));
  auto second = make<TextView>(Rect(0, 40, 100, 60));
  auto bar = make<View>(Rect(0, 0, 320, 44));
  first->setInputAccessoryView(bar);
  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::shared().isVisible());
  // The "will" notification arrives within the call itself, the "did" one only after time has
  // moved on.
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyboardWillShowNotification}));
  EXPECT_DOUBLE_EQ(lastEnd["height"].asDouble(), Keyboard::kKeysHeight + 44);
  // The accessory bar sits on top of the keys, so the keyboard's frame grows by its 44 points and
  // starts that much higher.
  EXPECT_DOUBLE_EQ(lastEnd["y"].asDouble(), screen.height() - Keyboard::kKeysHeight - 44);
  ASSERT_TRUE(Keyboard::shared().window());
  EXPECT_EQ(bar->window(), Keyboard::shared().window());
  EXPECT_DOUBLE_EQ(bar->frame().y(), screen.height() - Keyboard::kKeysHeight - 44);
  advance(0.3);
  EXPECT_EQ(seen.back(), kKeyboardDidShowNotification);

  // To the next input: the keyboard stays up, its accessory goes.
  seen.clear();
  ASSERT_TRUE(second->becomeFirstResponder());
  advance(0.3);
  // The first field gives up focus during this change, yet no hide is posted. The show pair comes
  // again because the frame has lost the accessory's height.
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
  EXPECT_EQ(bar->superview(), nullptr);
  EXPECT_DOUBLE_EQ(Keyboard::shared().frame().height(), Keyboard::kKeysHeight);

  seen.clear();
  second->resignFirstResponder();
  // Hiding waits for a later turn, which is what lets a next input take over without the keyboard
  // going down in between.
  EXPECT_TRUE(seen.empty()) << "hidden on the next turn";
  advance(0.3);
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::shared().isVisible());
  // The final frame starts at the screen's lower edge, so the keyboard is wholly out of view.
  EXPECT_DOUBLE_EQ(lastEnd["y"].asDouble(), screen.height());
}

}  // namespace
}  // namespace plat::ui
