// Attributed text views under the keyboard's edits, bordered runs drawn
// behind their glyphs, and the picker's source availability.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextAttachment.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

// Covers three separate things: edits in a text view that holds attributed text, the box drawn
// around a bordered run, and the picker's availability switches. The edit tests place the caret,
// type or delete, then compare the text, its attributes and the ranges put to the delegate.
// AskedRanges records those questions in order and allows each one. The drawing test works out the
// box from font metrics and samples pixels around it.
class AskedRanges : public TextViewDelegate {
 public:
  bool textViewShouldChangeTextInRange(TextView&, text::Range range, const std::string& replacement) override {
    asked.emplace_back(range, replacement);
    return true;
  }
  std::vector<std::pair<text::Range, std::string>> asked;
};

class RichTextEditTest : public UiTest {};

// Gives a colour as text for the failure messages of the pixel checks.
std::string describe(const Color& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

TEST_F(RichTextEditTest, EditsKeepTheAttachmentsAndAttributesAroundThem) {
  auto view = std::make_shared<TextView>(Rect(0, 0, 300, 200));
  auto picture = std::make_shared<TextAttachment>();
  picture->setBounds(Rect(0, 0, 40, 20));
  TextAttributes red;
  red.foregroundColor = Color::redColor();
  AttributedString shown("ab\n", red);
  // The attachment takes one character of the text, U+FFFC, so it has an index and can be deleted
  // like a letter.
  shown.append(AttributedString::withAttachment(picture));
  shown.append(AttributedString("\ncd"));
  view->setAttributedText(shown);
  ASSERT_TRUE(view->becomeFirstResponder());

  view->insertText("XY");  // at the end
  view->setSelectedRange({1, 0});
  view->insertText("z");  // inside the red run
  // Composed input: the second call replaces the marked "ni" with one character, and unmarkText
  // keeps that. The caret stood at 2, after the "z", so the character lands between "z" and "b".
  view->setMarkedText("ni", {2, 0});
  view->setMarkedText("\xE4\xBD\xA0", {1, 0});
  view->unmarkText();
  ASSERT_TRUE(view->attributedText());
  const AttributedString& now = *view->attributedText();
  // The literal is split before the "b" because a hex escape takes in every hex digit that
  // follows, and "b" is one.
  EXPECT_EQ(now.string(), "az\xE4\xBD\xA0" "b\n\xEF\xBF\xBC\ncdXY");
  ASSERT_EQ(now.attachments().size(), 1u);
  // Indexes count characters, not UTF-8 bytes: a, z, the composed character, b and the newline
  // come first, which makes 5. In bytes it would be 7.
  EXPECT_EQ(now.attachments()[0].first, 5u);
  EXPECT_EQ(now.attachments()[0].second, picture);
  EXPECT_EQ(now.attributesAtIndex(1).foregroundColor, Color::redColor());
  EXPECT_EQ(now.attributesAtIndex(2).foregroundColor, Color::redColor());
  // Index 9 is the "X" typed at the end; it must not take on the picture's attachment.
  EXPECT_FALSE(now.attributesAtIndex(9).attachment);

  // A backspace right after the picture takes it away.
  view->setSelectedRange({6, 0});
  // The caret at 6 is just behind the picture at 5. Both newlines around it stay.
  view->deleteBackward();
  EXPECT_TRUE(view->attributedText()->attachments().empty());
  EXPECT_EQ(view->text(), "az\xE4\xBD\xA0" "b\n\ncdXY");
}

TEST_F(RichTextEditTest, TypingIntoAnEmptyAttributedTextTakesTheViewsLook) {
  auto view = std::make_shared<TextView>(Rect(0, 0, 300, 200));
  view->setFont(Font::systemFontOfSize(15));
  view->setTextColor(Color::blueColor());
  // An empty string has no character whose attributes typing could continue, so the font and
  // colour set on the view are used.
  view->setAttributedText(AttributedString());
  view->insertText("hi");
  ASSERT_TRUE(view->attributedText());
  EXPECT_EQ(view->attributedText()->attributesAtIndex(1).font, Font::systemFontOfSize(15));
  EXPECT_EQ(view->attributedText()->attributesAtIndex(1).foregroundColor, Color::blueColor());
}

TEST_F(RichTextEditTest, ABackspaceWithNothingBeforeTheCaretIsStillAsked) {
  auto view = std::make_shared<TextView>(Rect(0, 0, 300, 200));
  auto delegate = std::make_shared<AskedRanges>();
  view->setDelegate(delegate);
  view->deleteBackward();
  ASSERT_EQ(delegate->asked.size(), 1u);
  // An empty range with an empty replacement: nothing would change, yet the delegate hears of the
  // key.
  EXPECT_EQ(delegate->asked[0].first, (text::Range{0, 0}));
  EXPECT_EQ(delegate->asked[0].second, "");
  view->setText("ab");
  view->setSelectedRange({0, 0});
  view->deleteBackward();
  EXPECT_EQ(view->text(), "ab");
  view->setSelectedRange({2, 0});
  view->deleteBackward();
  EXPECT_EQ(view->text(), "a");
  // Location 1, length 1: the "b" before the caret at 2.
  EXPECT_EQ(delegate->asked.back().first, (text::Range{1, 1}));
}

TEST_F(RichTextEditTest, ABorderedRunIsDrawnAsARoundedBoxAroundItsGlyphs) {
  TextAttributes plain;
  plain.font = Font::systemFontOfSize(20);
  // Clear glyphs leave the fill visible, so the sample inside the box cannot hit a letter.
  plain.foregroundColor = Color::clearColor();
  AttributedString text("    word    ", plain);
  TextBorder border;
  border.strokeWidth = 2;
  border.strokeColor = Color::redColor();
  border.fillColor = Color::blueColor();
  // Larger than a box of this size can hold. The edge samples are taken at the box's middle, away
  // from the corners.
  border.cornerRadius = 100;
  // Negative insets push the edges outwards.
  border.insets = {-2, -5, -2, -5};
  TextAttributes bordered;
  bordered.border = border;
  // Location 4, length 4 is "word" without its spaces. `bordered` sets only the border; the font
  // and the clear colour still come from `plain`.
  text.addAttributes(bordered, {4, 4});
  // The run spans from the four spaces' advance to that of the spaces and
  // the word, over the line's height; the box grows 5 to each side and 2
  // up and down.
  const Font& font = *plain.font;
  const double runFrom = font.widthOfText("    "), runTo = font.widthOfText("    word");
  const Rect origin(10, 10, 200, 40);
  const double boxLeft = origin.x() + runFrom - 5, boxRight = origin.x() + runTo + 5;
  // The top edge is at 10 - 2 = 8. A 2-point stroke centred there covers 7 to 9, so pixel row 8
  // lies within it.
  const double boxTop = origin.y() - 2, boxBottom = origin.y() + font.lineHeight() + 2;
  // At scale 1 a point is a pixel, and the white ground shows where nothing was drawn.
  auto image = drawImage({220, 60}, true, 1, [&](GraphicsContext& ctx) {
    ctx.fill(BezierPath::pathWithRect(Rect(0, 0, 220, 60)), Color::whiteColor());
    ctx.drawAttributedText(text, origin);
  });
  ASSERT_TRUE(image);
  // The limits are loose enough for blended edge pixels but still tell the three colours apart.
  auto isRed = [](Color c) { return c.red > 0.8 && c.green < 0.3 && c.blue < 0.3; };
  auto isBlue = [](Color c) { return c.blue > 0.8 && c.red < 0.3 && c.green < 0.3; };
  auto isWhite = [](Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; };
  const int middle = static_cast<int>((boxLeft + boxRight) / 2);
  // The top and bottom edges at the run's middle (a 2-point stroke on the
  // box's outline).
  EXPECT_TRUE(isRed(image->pixelAt(middle, static_cast<int>(boxTop)))) << describe(image->pixelAt(middle, 8));
  EXPECT_TRUE(isRed(image->pixelAt(middle, static_cast<int>(boxBottom))));
  // Inside: the fill.
  const int inside = static_cast<int>((boxTop + boxBottom) / 2);
  EXPECT_TRUE(isBlue(image->pixelAt(middle, inside))) << describe(image->pixelAt(middle, inside));
  // Outside the box on either side and above: nothing drawn.
  EXPECT_TRUE(isWhite(image->pixelAt(static_cast<int>(boxLeft) - 3, inside)));
  // The stroke reaches 1 point beyond the box, so 3 points out is past it.
  EXPECT_TRUE(isWhite(image->pixelAt(static_cast<int>(boxRight) + 3, inside)));
  EXPECT_TRUE(isWhite(image->pixelAt(middle, static_cast<int>(boxTop) - 4)));
}

TEST_F(RichTextEditTest, ThePickersSourcesAreAvailableUnlessSaidOtherwise) {
  using Source = ImagePickerSourceType;
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  ImagePickerController::setSourceTypeAvailable(Source::Camera, false);
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  // The switches are static and outlive the test; without the reset the camera would stay
  // unavailable for later tests in the process.
  ImagePickerController::resetAvailabilityForTesting();
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
}

}  // namespace
}  // namespace plat::ui
