/*
 * Checks a row of four titled segments with a thin indicator picture that slides under the chosen
 * one. Each test builds a view, puts it in the fixture's window where layout, touch or drawing
 * matters, and then selects by code or by a finger tap. A recording delegate notes the calls it
 * hears, which shows that a tap is reported and a selection by code is not. Indicator positions
 * are read after settle(), once the slide has had time to end. The last test reads pixels from a
 * snapshot to compare title colours.
 */
#include "app/ui/SegmentView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace segmentviewtest {

// Each call adds one entry to both lists, so the same position in each describes the same call.
// The indicator's x is taken inside the callback because a later reading could not show whether
// the move came before the report.
class RecordingSegmentDelegate : public SegmentViewDelegate {
 public:
  void segmentViewSelectIndex(SegmentView& view, int64_t index) override {
    indices.push_back(index);
    indicatorXAtCall.push_back(view.indicatorView().frame().origin.x);
  }
  std::vector<int64_t> indices;
  std::vector<double> indicatorXAtCall;
};

// The tests count on four titles: a 320-point view gives segments 80 points wide.
const std::vector<std::string> kTitles = {"全部", "英语", "日语", "韩语"};

class SegmentViewTest : public choosingtest::ChoosingTest {
 protected:
  void tapSegment(SegmentView& view, size_t index) {
    // The rectangle is in the control's coordinates but is converted from the view's, which relies
    // on the control starting at the view's origin. The null target asks for window coordinates,
    // which the finger taps in.
    const plat::ui::Rect r = view.segmentControl().rectForSegmentAtIndex(index);
    const plat::ui::Point p = view.convertPointToView({r.midX(), r.midY()}, nullptr);
    finger_->tap(p);
  }
  std::shared_ptr<RecordingSegmentDelegate> delegate_ = std::make_shared<RecordingSegmentDelegate>();
};

TEST_F(SegmentViewTest, TheIndicatorIsOneSegmentWideAndMovesUnderTheChosenTab) {
  auto view = SegmentView::initWithFrame(plat::ui::Rect(0, 100, 320, 40), kTitles, 14, false);
  window_->addSubview(view);
  // 320 / 4 = 80 wide, and 3 high at the bottom edge: 40 - 3 = 37.
  EXPECT_EQ(view->indicatorView().frame(), (plat::ui::Rect(0, 37, 80, 3)));
  EXPECT_EQ(view->getSelectIndex(), 0);
  ASSERT_TRUE(view->indicatorView().image());
  EXPECT_EQ(view->indicatorView().image()->name(), SegmentView::kIndicatorImage);
  view->setDelegate(delegate_);
  view->setSelectIndex(2);
  EXPECT_TRUE(delegate_->indices.empty());
  settle(0.2);
  EXPECT_EQ(view->indicatorView().frame().origin.x, 160);
  EXPECT_EQ(view->getSelectIndex(), 2);
  // Being the last subview, the indicator is drawn over its siblings.
  EXPECT_EQ(view->subviews().back().get(), &view->indicatorView());
}

TEST_F(SegmentViewTest, AFixedWidthCentresTheIndicatorOnTheScreensSegments) {
  auto view = SegmentView::initWithFrame(plat::ui::Rect(0, 0, 320, 40), kTitles, 14, false, 40);
  window_->addSubview(view);
  const double screen = plat::ui::Screen::mainScreen().bounds().size.width;
  // With a fixed width the segment is measured from the screen, not the view's frame. On a
  // 320-point screen it is 80, so the indicator starts at (80 - 40) / 2 = 20 and moves to 20 + 2 *
  // 80 = 180. The cast drops fractions: a 375-point screen gives 26.875, which becomes 26.
  const double segment = screen / 4;
  EXPECT_EQ(view->indicatorView().frame().size.width, 40);
  EXPECT_EQ(view->indicatorView().frame().origin.x, static_cast<int>((segment - 40) / 2));
  view->setSelectIndex(2);
  settle(0.2);
  EXPECT_EQ(view->indicatorView().frame().origin.x, static_cast<int>((segment - 40) / 2 + 2 * segment));
  if (screen == 320) {
    EXPECT_EQ(view->indicatorView().frame().origin.x, 180);
  }
}

TEST_F(SegmentViewTest, ATapMovesTheIndicatorThenTellsTheDelegateOnce) {
  auto view = SegmentView::initWithFrame(plat::ui::Rect(0, 100, 320, 40), kTitles, 14, true);
  window_->addSubview(view);
  view->setDelegate(delegate_);
  tapSegment(*view, 3);
  // The assertion stops the test here if nothing was recorded, so the [0] below has an entry to
  // read.
  ASSERT_EQ(delegate_->indices, (std::vector<int64_t>{3}));
  // The slide had been started (its end state applied) when the delegate heard.
  EXPECT_EQ(delegate_->indicatorXAtCall[0], 240);
  settle(0.2);
  EXPECT_EQ(view->indicatorView().frame().origin.x, 240);
  // The count is checked again after the slide, so a second report at its end would show.
  EXPECT_EQ(delegate_->indices.size(), 1u);
}

TEST_F(SegmentViewTest, TitleColoursAndTheOptionalBottomLine) {
  auto plain = SegmentView::initWithFrame(plat::ui::Rect(0, 0, 320, 40), kTitles, 14, false);
  EXPECT_EQ(plain->borderLine(), nullptr);
  for (const auto& child : plain->subviews()) {
    EXPECT_NE(child->backgroundColor(), plat::ui::Color::fromBytes(237, 237, 237));
  }
  auto bordered = SegmentView::initWithFrame(plat::ui::Rect(0, 0, 320, 40), kTitles, 14, true);
  ASSERT_NE(bordered->borderLine(), nullptr);
  EXPECT_EQ(bordered->borderLine()->frame(), (plat::ui::Rect(0, 39, 320, 1)));
  EXPECT_EQ(bordered->borderLine()->backgroundColor(), plat::ui::Color::fromBytes(237, 237, 237));

  // Drawn: the selected title darker than the others.
  window_->addSubview(bordered);
  // At scale 1 a pixel is a point, so the coordinates below are those of the view.
  auto picture = plat::ui::snapshotImage(*bordered, 1);
  ASSERT_TRUE(picture);
  // Finds the smallest red value in a segment's middle, columns x0 + 5 to x0 + 74 and rows 5 to
  // 33. That stays above the indicator, which starts at row 37, and off the neighbouring segments.
  auto darkest = [&](double x0) {
    double best = 1;
    for (int x = static_cast<int>(x0) + 5; x < static_cast<int>(x0) + 75; ++x) {
      for (int y = 5; y < 34; ++y) best = std::min(best, picture->pixelAt(x, y).red);
    }
    return best;
  };
  EXPECT_NEAR(darkest(0), 90.0 / 255, 0.05);
  EXPECT_NEAR(darkest(80), 205.0 / 255, 0.05);
  // Column 100 lies in the second segment, past the indicator's 0 to 80, so row 39 shows the
  // bottom line itself.
  EXPECT_NEAR(picture->pixelAt(100, 39).red, 237.0 / 255, 0.02);
}

}  // namespace segmentviewtest
