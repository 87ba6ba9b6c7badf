/*
 * Compares the rectangle in which a label draws its text with what measureText gives for the same
 * string and font, so no expected value depends on a particular font's metrics. One short line is
 * tried in each alignment, then a long sentence is cut, clipped and wrapped, and last comes a
 * label without text.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

class LabelTest : public testing::UiTest {};

// Where a label draws its text, from the text measure: one line aligned
// in its width and centred in its height, wrapped lines one under the
// other, a cut line within the width, an uncut one past it.
TEST_F(LabelTest, TheDrawnTextRectangleFollowsTheMeasureAlignmentAndCut) {
  const Font font = Font::systemFontOfSize(14);
  // Unbounded in both directions, the measure gives the natural size of a single line, the
  // reference for the positions below.
  const Size one = measureText("Hello", font, {kUnboundedWidth, kUnboundedWidth});
  ASSERT_GT(one.width, 0);
  ASSERT_GT(one.height, 0);
  struct Case {
    const char* name;
    TextAlignment alignment;
    double x;
  };
  for (const Case& c : {Case{"left", TextAlignment::Left, 0}, Case{"centre", TextAlignment::Center, (200 - one.width) / 2},
                        Case{"right", TextAlignment::Right, 200 - one.width}}) {
    SCOPED_TRACE(c.name);
    Label label(Rect(10, 20, 200, 40));
    label.setFont(font);
    label.setText("Hello");
    label.setTextAlignment(c.alignment);
    // The rectangle is in the label's own coordinates: the label stands at (10, 20), yet
    // left-aligned text starts at x = 0.
    const Rect r = label.drawnTextRect();
    EXPECT_NEAR(r.x(), c.x, 0.01);
    EXPECT_NEAR(r.y(), (40 - one.height) / 2, 0.01);
    EXPECT_NEAR(r.width(), one.width, 0.01);
    EXPECT_NEAR(r.height(), one.height, 0.01);
  }

  const std::string longText = "A sentence that is far too long for the label it is shown in";
  const Size whole = measureText(longText, font, {kUnboundedWidth, kUnboundedWidth});
  // Were the sentence to fit in 120, the cut and the clipped case would look the same.
  ASSERT_GT(whole.width, 120);
  Label cut(Rect(0, 0, 120, 20));
  cut.setFont(font);
  cut.setText(longText);
  EXPECT_LE(cut.drawnTextRect().width(), 120) << "cut with an ellipsis";
  cut.setLineBreakMode(LineBreakMode::Clipping);
  EXPECT_NEAR(cut.drawnTextRect().width(), whole.width, 0.01) << "uncut, it runs past the label";

  Label wrapped(Rect(0, 0, 120, 200));
  wrapped.setFont(font);
  // Zero means no limit on the number of lines.
  wrapped.setNumberOfLines(0);
  wrapped.setText(longText);
  const Size tall = measureText(longText, font, {120, kUnboundedWidth});
  const Rect r = wrapped.drawnTextRect();
  // Makes sure the text really wrapped, or the height check would pass with one line.
  EXPECT_GT(tall.height, one.height);
  EXPECT_NEAR(r.height(), tall.height, 0.01);
  EXPECT_NEAR(r.y(), (200 - tall.height) / 2, 0.01);
  EXPECT_LE(r.maxX(), 120.01);

  Label empty(Rect(0, 0, 100, 20));
  EXPECT_TRUE(empty.drawnTextRect().isEmpty());
}

}  // namespace
}  // namespace plat::ui
