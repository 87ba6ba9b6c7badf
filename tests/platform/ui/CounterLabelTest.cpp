// The counter label on a manual clock: it counts the milliseconds that
// pass while it runs, keeps its value when stopped, goes on from it when
// started again, and returns to 0 on reset, running or not; its text is
// "mm:ss.cc" with the two fonts.
#include <gtest/gtest.h>

#include "platform/ui/CounterLabel.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace counterlabeltest {

using plat::ui::CounterLabel;

class CounterLabelTest : public plat::ui::testing::UiTest {};

TEST_F(CounterLabelTest, CountsWhileRunningAndKeepsItsValueWhenStopped) {
  CounterLabel label;
  EXPECT_EQ(label.currentValue(), 0);
  EXPECT_EQ(label.attributedText()->string(), "00:00.00");
  label.start();
  advance(1.25);
  EXPECT_EQ(label.currentValue(), 1250);
  EXPECT_EQ(label.attributedText()->string(), "00:01.25");
  label.stop();
  advance(2);
  EXPECT_EQ(label.currentValue(), 1250) << "nothing counted while stopped";
  label.start();
  advance(0.5);
  EXPECT_EQ(label.currentValue(), 1750);
  label.reset();
  EXPECT_EQ(label.currentValue(), 0);
  advance(0.3);
  EXPECT_EQ(label.currentValue(), 300) << "a reset count runs on from 0";
  label.stop();
  label.reset();
  EXPECT_EQ(label.currentValue(), 0);
  EXPECT_FALSE(label.isRunning());
  EXPECT_EQ(label.attributedText()->string(), "00:00.00");
}

TEST_F(CounterLabelTest, TextOfACount) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00.00"}, {9, "00:00.00"}, {10, "00:00.01"}, {59990, "00:59.99"}, {61230, "01:01.23"}, {-5, "00:00.00"}};
  for (const auto& [millis, text] : cases) EXPECT_EQ(CounterLabel::textOf(millis), text) << millis;
  CounterLabel label;
  label.setBoldFont(plat::ui::Font::boldSystemFontOfSize(55));
  label.setRegularFont(plat::ui::Font::systemFontOfSize(25));
  const auto& shown = *label.attributedText();
  EXPECT_EQ(shown.string(), "00:00.00");
  EXPECT_DOUBLE_EQ(shown.attributesAtIndex(0).font->pointSize(), 55) << "minutes and seconds in the bold font";
  EXPECT_DOUBLE_EQ(shown.attributesAtIndex(5).font->pointSize(), 25) << "hundredths in the regular font";
}

}  // namespace counterlabeltest
