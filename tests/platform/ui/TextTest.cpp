#include <gtest/gtest.h>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextAttachment.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class TextTest : public UiTest {};

TEST_F(TextTest, MeasureFollowsTheMetricsModel) {
  // Size 10: narrow characters 5 wide, wide ones 10, spaces 2.5, lines 12.
  const Font f = Font::systemFontOfSize(10);
  struct Case {
    const char* text;
    double width;
    double lineSpacing;
    int lines;
    Size expected;
  } cases[] = {
      {"", 100, 0, 0, {0, 0}},
      {"abcd", 100, 0, 0, {20, 12}},
      {"ab cd", 100, 0, 0, {22.5, 12}},
      // "ab cd" does not fit 20: it breaks after the space.
      {"ab cd", 20, 0, 0, {10, 24}},
      {"ab cd", 20, 4, 0, {10, 28}},
      // A word longer than the line breaks between characters.
      {"abcdefgh", 20, 0, 0, {20, 24}},
      // Wide characters break anywhere.
      {"你好世界", 25, 0, 0, {20, 24}},
      {"a\nb", 100, 0, 0, {5, 24}},
      {"ab cd ef", 20, 0, 2, {10, 24}},
  };
  for (const Case& c : cases) {
    const Size s = measureText(c.text, f, {c.width, 1000}, c.lineSpacing, c.lines);
    EXPECT_DOUBLE_EQ(s.width, c.expected.width) << c.text << " in " << c.width;
    EXPECT_DOUBLE_EQ(s.height, c.expected.height) << c.text << " in " << c.width;
  }
  // Bold is wider, a height limit keeps only the lines that fit.
  EXPECT_DOUBLE_EQ(measureText("ab", Font::boldSystemFontOfSize(10), {100, 100}).width, 11);
  EXPECT_DOUBLE_EQ(measureText("a b c d", f, {6, 30}).height, 24);
  EXPECT_TRUE(Font::fontWithName("Helvetica-Bold", 12).isBold());
  EXPECT_FALSE(Font::fontWithName("HelveticaNeue-Medium", 12).isBold());
}

TEST_F(TextTest, SameTextFontAndWidthGiveTheSameHeightEveryTime) {
  const std::string text = "Teachers from everywhere 老师们 show their lessons, every day of the week 🙂";
  const Font f = Font::systemFontOfSize(14);
  const Size first = measureText(text, f, {200, 10000});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(measureText(text, f, {200, 10000}), first);
  EXPECT_DOUBLE_EQ(first.height, 14 * 1.2 * 3);
}

TEST_F(TextTest, LabelSizesToFitAndTruncatesItsLastLine) {
  auto label = make<Label>(Rect(0, 0, 40, 100));
  label->setFont(Font::systemFontOfSize(10));
  label->setText("abcdefghijkl");
  label->sizeToFit();
  // One line by default: the whole text's width, whole points.
  EXPECT_EQ(label->frame().size, (Size{60, 12}));
  label->setNumberOfLines(0);
  label->setFrame(Rect(0, 0, 40, 100));
  EXPECT_EQ(label->sizeThatFits({40, 100}), (Size{40, 24}));

  TextLayoutOptions options;
  options.font = Font::systemFontOfSize(10);
  options.width = 30;
  options.numberOfLines = 1;
  options.lineBreakMode = LineBreakMode::TruncatingTail;
  const auto layout = layoutText(std::string("abcdefghijkl"), options);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.truncated);
  // Five letters and the ellipsis fill the 30 points exactly.
  EXPECT_EQ(layout.lines[0].text, "abcde\xE2\x80\xA6");
}

TEST_F(TextTest, AttributedRangesAndAttachmentBounds) {
  struct Recording : TextAttachment {
    Point position;
    Rect attachmentBounds(const Rect&, Point glyph, size_t) override {
      position = glyph;
      return Rect(0, 0, 30, 40);
    }
  };
  TextAttributes big;
  big.font = Font::systemFontOfSize(20);
  AttributedString text("ab", {});
  text.addAttributes(big, {1, 1});
  auto attachment = std::make_shared<Recording>();
  text.append(AttributedString::withAttachment(attachment));
  text.append(AttributedString("c"));
  EXPECT_EQ(text.length(), 4u);
  text::Range effective;
  EXPECT_EQ(text.attributesAtIndex(1, &effective).font, big.font);
  EXPECT_EQ(effective, (text::Range{1, 1}));
  EXPECT_FALSE(text.attributesAtIndex(0).font.has_value());
  ASSERT_EQ(text.attachments().size(), 1u);
  EXPECT_EQ(text.attachments()[0].first, 2u);

  TextLayoutOptions options;
  options.font = Font::systemFontOfSize(10);
  const auto layout = layoutText(text, options);
  ASSERT_EQ(layout.lines.size(), 1u);
  // a (5) + b at 20 points (10) puts the attachment at x 15.
  EXPECT_DOUBLE_EQ(attachment->position.x, 15);
  EXPECT_DOUBLE_EQ(layout.size.width, 15 + 30 + 5);
  // The attachment stands on the baseline: 40 high plus the 20-point
  // font's descent.
  EXPECT_DOUBLE_EQ(layout.size.height, 40 + 5);
  EXPECT_EQ(text.attributedSubstring({1, 2}).string(), "b\xEF\xBF\xBC");
  text.replaceCharacters({0, 1}, "xyz");
  EXPECT_EQ(text.string(), "xyzb\xEF\xBF\xBC" "c");
}

TEST_F(TextTest, AStruckRunDrawsItsLineThroughItsGlyphsOnly) {
  TextAttributes strike;
  strike.strikethroughStyle = 1;
  strike.strikethroughColor = Color::redColor();
  strike.foregroundColor = Color::blackColor();
  strike.font = Font::systemFontOfSize(20);
  TextAttributes plain;
  plain.font = Font::systemFontOfSize(20);
  AttributedString text("MMMM", strike);
  text.append(AttributedString("    MMMM", plain));
  TextLayoutOptions options;
  const auto layout = layoutText(text, options);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 12u);
  EXPECT_EQ(layout.lines[0].glyphs[0].strikethrough, std::optional<Color>(Color::redColor()));
  EXPECT_FALSE(layout.lines[0].glyphs[11].strikethrough.has_value());
  // Without a colour of its own the line takes the text's.
  TextAttributes grey = strike;
  grey.strikethroughColor.reset();
  grey.foregroundColor = Color::grayColor();
  EXPECT_EQ(layoutText(AttributedString("M", grey), options).lines[0].glyphs[0].strikethrough,
            std::optional<Color>(Color::grayColor()));

  auto window = std::make_shared<Window>(Rect(0, 0, 300, 40));
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto label = std::make_shared<Label>(Rect(0, 0, 300, 40));
  label->setAttributedText(text);
  window->addSubview(label);
  const auto picture = snapshotImage(*window, 1);
  ASSERT_TRUE(picture);
  auto redIn = [&](double from, double to) {
    int red = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x) {
        const Color c = picture->pixelAt(x, y);
        if (c.red - c.green > 0.3 && c.red - c.blue > 0.3) ++red;
      }
    }
    return red;
  };
  const double struckEnd = layout.lines[0].glyphs[3].advance * 4;
  EXPECT_GT(redIn(0, struckEnd), 20);
  EXPECT_EQ(redIn(struckEnd + 2, 300), 0);
}

}  // namespace
}  // namespace plat::ui
