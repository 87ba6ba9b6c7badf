// The small text classes: the picture text view that opens the viewer on a
// tapped picture, the titled field with its length limit, the inset field,
// the padded text view and the word bubbles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/feed/BQImageArrayView.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/BQTextField.h"
#include "app/ui/BQTextView.h"
#include "app/ui/BQTitleAndTextField.h"
#include "app/ui/MKTextView.h"
#include "app/ui/tipTextview.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace textviewstest {

// Exercises the text classes with taps, typed and composed text and direct rectangle queries. The
// picture test lays out attachments, taps at window coordinates derived from their positions, and
// then searches the window's subviews for the viewer that opened. The field tests go through
// insertText() and through marked text followed by a commit, since the length limit acts
// differently on the two paths. The bubble tests set words and colours first, then reload or size
// the view, and only then read its inner text view.
class TextViewsTest : public choosingtest::ChoosingTest {
 protected:
  std::shared_ptr<BQTextAttachment> picture(const std::string& name, plat::ui::Size size, int32_t index) {
    auto a = std::make_shared<BQTextAttachment>();
    a->setImageName(name);
    a->setImageSize(size);
    a->setIndex(index);
    // The same stock picture is used whatever the name, so the name matters only for the addresses
    // and the size comes from setImageSize().
    a->setImage(plat::ui::Image::imageNamed("head"));
    return a;
  }
  // Returns the first viewer in the window, or nullptr when none is open. The pointer does not own
  // the viewer, so it should not be kept after the viewer is removed.
  BQImageArrayView* viewer() const {
    for (const auto& v : window_->subviews()) {
      if (auto* found = dynamic_cast<BQImageArrayView*>(v.get())) return found;
    }
    return nullptr;
  }
};

TEST_F(TextViewsTest, ATapInAPicturesVerticalBandOpensTheViewerOnThatPicture) {
  auto view = plat::ui::make<BQTextView>(plat::ui::Rect(0, 100, 375, 500));
  EXPECT_FALSE(view->isSelectable());
  auto first = picture("2026/03/14/5001-1.jpg.200x100.jpg", {200, 100}, 0);
  auto second = picture("", {150, 80}, 1);
  // Text above, between and below the pictures gives the taps some bands that belong to no
  // picture.
  plat::ui::AttributedString shown("Intro\n");
  shown.append(plat::ui::AttributedString::withAttachment(first));
  shown.append(plat::ui::AttributedString("\nmiddle line\n"));
  shown.append(plat::ui::AttributedString::withAttachment(second));
  shown.append(plat::ui::AttributedString("\nend"));
  view->setAttributedText(shown);
  view->setAttachments({first, second});
  window_->addSubview(view);
  // The pictures' positions come from the text layout. The second must start below the first's 100
  // points of height, or there would be no line between them to tap.
  ASSERT_GT(second->position().y, first->position().y + 100);

  const std::string base = AppServerMgr::sharedInstance().getResUrl() + "user/image/";
  struct Case {
    const char* name;
    double x, y;  // in the view
    int opened;   // -1: none
  };
  // Only the height decides: x 350 lies well beside the 150-wide second picture and still opens
  // it. The top edge belongs to the picture, while 10 points under the first and 5 points under
  // the second open nothing.
  const Case cases[] = {
      {"inside the first", 50, first->position().y + 50, 0},
      {"beside the second at its height", 350, second->position().y + 40, 1},
      {"the first's top edge", 300, first->position().y, 0},
      {"the line between", 50, first->position().y + 100 + 10, -1},
      {"below every picture", 50, second->position().y + 80 + 5, -1},
  };
  for (const Case& c : cases) {
    for (const auto& v : window_->subviews()) {
      if (dynamic_cast<BQImageArrayView*>(v.get())) v->removeFromSuperview();
    }
    // The view starts at y 100 in the window, so 100 is added to turn a height in the view into a
    // window coordinate; x needs no shift.
    finger_->tap({c.x, 100 + c.y});
    settle();
    auto* opened = viewer();
    if (c.opened < 0) {
      EXPECT_FALSE(opened) << c.name;
      continue;
    }
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(opened->currentPage(), static_cast<size_t>(c.opened)) << c.name;
    ASSERT_EQ(opened->array().size(), 2u);
    EXPECT_EQ(opened->array()[0]->thumbnail(), base + first->imageName());
    EXPECT_EQ(opened->array()[0]->bigIma(), base + first->imageName());
    // A picture without a name asks for "head".
    EXPECT_EQ(opened->array()[1]->bigIma(), base + "head");
    // The identifier is the attachment's index written as text.
    EXPECT_EQ(opened->array()[1]->imageId(), "1");
    auto* shownAt = c.opened == 0 ? first.get() : second.get();
    // The viewer gets the tapped picture's rectangle in window coordinates, so it has to be
    // converted from the view's own.
    EXPECT_EQ(opened->fromRect(), view->convertRectToView(plat::ui::Rect(shownAt->position(), shownAt->imageSize()),
                                                          window_.get()))
        << c.name;
  }
}

TEST_F(TextViewsTest, TheTitledFieldHoldsThirtyUnitsAndReturnEndsEditing) {
  auto row = BQTitleAndTextField::create(plat::ui::Rect(0, 100, 375, 50), "Name", "Your name");
  window_->addSubview(row);
  EXPECT_EQ(row->maxLength(), 30);
  EXPECT_EQ(row->titleLabel()->frame(), plat::ui::Rect(15, 0, 75, 50));
  // The title ends at 15 + 75 = 90, and after a gap of 5 the field takes the rest of the row: 95 +
  // 280 = 375.
  EXPECT_EQ(row->textField()->frame(), plat::ui::Rect(95, 0, 280, 50));
  EXPECT_EQ(row->textField()->placeholder(), "Your name");
  auto& field = *row->textField();
  ASSERT_TRUE(field.becomeFirstResponder());

  field.insertText(std::string(30, 'a'));
  field.insertText("b");
  EXPECT_EQ(field.text(), std::string(30, 'a'));
  // Deleting is always allowed, and a paste that would pass the limit is
  // refused whole.
  field.deleteBackward();
  field.deleteBackward();
  // With 28 letters left, three more would make 31, so none of them goes in, not even the two that
  // would fit. "xy" then reaches exactly 30 and is accepted.
  field.insertText("xyz");
  EXPECT_EQ(field.text(), std::string(28, 'a'));
  field.insertText("xy");
  EXPECT_EQ(field.text(), std::string(28, 'a') + "xy");

  // A composition may run past the limit; once committed it is cut.
  field.setText(std::string(28, 'a'));
  // The marked text stands for an unfinished input method entry: "ni" is replaced by three
  // characters of one UTF-16 unit each, giving 28 + 3 = 31. The limit waits for unmarkText(),
  // which leaves two of the three.
  field.setMarkedText("ni", {2, 0});
  field.setMarkedText("\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", {3, 0});  // three CJK characters
  EXPECT_EQ(plat::text::utf16Length(field.text()), 31u);
  field.unmarkText();
  EXPECT_EQ(field.text(), std::string(28, 'a') + "\xE4\xBD\xA0\xE5\xA5\xBD");

  // Return ends editing and inserts nothing.
  field.insertText("\n");
  EXPECT_FALSE(field.isFirstResponder());
  EXPECT_EQ(plat::text::utf16Length(field.text()), 30u);
}

TEST_F(TextViewsTest, TheCutKeepsWholeComposedCharacters) {
  auto row = BQTitleAndTextField::create(plat::ui::Rect(0, 100, 375, 50), "Name", "");
  row->setMaxLength(4);
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units
  // The limit is 4 units. In the second row the emoji begins at unit 3, inside the limit, and is
  // kept whole, so the text ends up 5 units long: a committed text can exceed maxLength by the
  // rest of its last character. In the third it begins at unit 4 and goes.
  const struct {
    std::string committed;
    std::string kept;
  } cases[] = {
      {"abcde", "abcd"},
      {"abc" + emoji, "abc" + emoji},  // across the limit: whole
      {"abcd" + emoji, "abcd"},        // starts at the limit: dropped
  };
  for (const auto& c : cases) {
    row->textField()->setText("");
    // Goes through marked text because insertText() would refuse an overlong text outright and
    // never reach the cut.
    row->textField()->setMarkedText("a", {1, 0});
    row->textField()->setMarkedText(c.committed, {0, 0});
    row->textField()->unmarkText();
    EXPECT_EQ(row->textField()->text(), c.kept) << c.committed;
  }
}

TEST_F(TextViewsTest, TheInsetFieldAndThePaddedTextView) {
  BQTextField field(plat::ui::Rect(0, 0, 200, 40));
  // 15 points go on each side, 200 - 30 = 170, and the height is untouched. The editing rectangle
  // does the same from its own origin: 10 + 15 = 25 and 100 - 30 = 70.
  EXPECT_EQ(field.textRectForBounds(field.bounds()), plat::ui::Rect(15, 0, 170, 40));
  EXPECT_EQ(field.editingRectForBounds(plat::ui::Rect(10, 5, 100, 30)), plat::ui::Rect(25, 5, 70, 30));

  MKTextView padded(plat::ui::Rect(0, 0, 200, 100));
  const plat::ui::Rect box(0, 0, 200, 100);
  // With the flag off the four amounts have no effect and the bounds come back unchanged.
  padded.setPadding(false, 4, 6, 8, 10);
  EXPECT_EQ(padded.textRectForBounds(box), box);
  padded.setPadding(true, 4, 6, 8, 10);
  EXPECT_EQ(padded.textRectForBounds(box), plat::ui::Rect(10, 4, 194, 92));
  EXPECT_EQ(padded.editingRectForBounds(box), plat::ui::Rect(10, 4, 194, 92));
}

TEST_F(TextViewsTest, WordBubblesTakeTheirBorderColoursOrTheTextColour) {
  const plat::ui::Color red = plat::ui::Color::redColor();
  const plat::ui::Color green = plat::ui::Color::greenColor();
  const plat::ui::Color blue = plat::ui::Color::blueColor();
  const plat::ui::Color ink = plat::ui::Color::fromBytes(20, 40, 60);
  const struct {
    const char* name;
    std::optional<std::vector<plat::ui::Color>> colors;
    std::optional<plat::ui::Color> textColor;
    std::vector<plat::ui::Color> borders;
  } cases[] = {
      {"three words, two colours", std::vector<plat::ui::Color>{red, green}, ink, {ink, ink, ink}},
      {"one colour each", std::vector<plat::ui::Color>{red, green, blue}, ink, {red, green, blue}},
      {"no colours", std::nullopt, ink, {ink, ink, ink}},
      {"nothing set", std::nullopt, std::nullopt,
       {plat::ui::Color::blackColor(), plat::ui::Color::blackColor(), plat::ui::Color::blackColor()}},
  };
  for (const auto& c : cases) {
    auto view = plat::ui::make<tipTextview>(plat::ui::Rect(10, 100, 300, 80));
    window_->addSubview(view);
    view->setTextarray({"Grammar", "口语", "Fun"});
    view->setColorarray(c.colors);
    view->setTextcolor(c.textColor);
    // A reload replaces the inner text view with a new one, so a pointer taken earlier refers to a
    // view that is no longer shown. Callers should fetch it again after each reload.
    auto before = view->thetextView();
    view->reloadtextview();
    auto shown = view->thetextView();
    ASSERT_NE(shown, before) << c.name;
    EXPECT_EQ(before->superview(), nullptr);
    EXPECT_EQ(shown->frame(), plat::ui::Rect(0, 0, 300, 80));
    EXPECT_FALSE(shown->isUserInteractionEnabled());
    EXPECT_EQ(shown->textContainerInset(), (plat::ui::EdgeInsets{20, 10, 10, 10}));
    ASSERT_TRUE(shown->attributedText());
    const plat::ui::AttributedString& text = *shown->attributedText();
    // Each word has three no-break spaces before it and three plain ones after. The literals are
    // split because a hex escape takes in every hex digit that follows, and the F of "Fun" would
    // become part of it.
    EXPECT_EQ(text.string(), "\xC2\xA0\xC2\xA0\xC2\xA0" "Grammar   " "\xC2\xA0\xC2\xA0\xC2\xA0" "口语   " "\xC2\xA0\xC2\xA0\xC2\xA0" "Fun   ");
    std::vector<plat::ui::Color> borders;
    // The runs come in text order, so the collected colours line up with the words; the padding
    // runs have no border and are skipped.
    for (const auto& run : text.runs()) {
      if (!run.attributes.border) continue;
      borders.push_back(run.attributes.border->strokeColor);
      EXPECT_EQ(run.attributes.border->strokeWidth, 1);
      EXPECT_EQ(run.attributes.border->cornerRadius, 100);
      // Negative insets push the border outwards, beyond the word and into the padding around it.
      EXPECT_EQ(run.attributes.border->insets, (plat::ui::EdgeInsets{-2, -5.5, -2, -8}));
      EXPECT_TRUE(run.attributes.border->fillColor.isClear());
      // Only the word itself is bordered.
      const std::string word = plat::text::substringWithRange(text.string(), run.range);
      EXPECT_TRUE(word == "Grammar" || word == "口语" || word == "Fun") << word;
    }
    EXPECT_EQ(borders, c.borders) << c.name;
    EXPECT_EQ(text.attributesAtIndex(0).paragraphStyle->lineSpacing, 10);
  }
}

TEST_F(TextViewsTest, SizingToFitTakesTheTextsHeight) {
  auto view = plat::ui::make<tipTextview>(plat::ui::Rect(0, 100, 120, 40));
  window_->addSubview(view);
  // Six words in a 120-point width need several lines, so the text is taller than the initial 40
  // points and the last check shows that the view grew. No reload is called here before the
  // sizing.
  view->setTextarray({"one", "two", "three", "four", "five", "six"});
  view->textviewsizetofit();
  EXPECT_EQ(view->frame().height(), view->thetextView()->contentSize().height);
  EXPECT_GT(view->frame().height(), 40);
}

}  // namespace textviewstest
