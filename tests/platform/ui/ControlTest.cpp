/*
 * Puts controls into a 320 by 480 key window, sets them up through their own setters or through
 * injected touches, and compares frames, state and callback counts with numbers worked out by
 * hand. Where a frame follows from the text, the expected value comes from a label measured in the
 * same test, so no glyph width is written down. A test that checks frames lays the window's tree
 * out after its changes and before it reads them. The zoom test also moves the fixture's clock on,
 * since the end of an animated zoom is told only later.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class ControlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = make<Window>(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
  }
  std::shared_ptr<Window> window;
};

// The fill covers the whole size, so the picture has no undrawn part. The tests use only its size.
Image::Ptr box(Size size) {
  return drawImage(size, false, 1, [&](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blackColor());
    ctx.fillRect(Rect(Point{}, size));
  });
}

// Title and colour fall back separately: a state with a colour but no title of its own shows the
// normal title in its own colour.
TEST_F(ControlTest, ButtonStatesFallBackToNormalAndLayOutByInsets) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame(Rect(0, 0, 200, 40));
  button->setTitle(std::string("Save"), kControlStateNormal);
  button->setTitle(std::string("Saving"), kControlStateDisabled);
  button->setTitleColor(Color::redColor(), kControlStateHighlighted);
  EXPECT_EQ(button->currentTitle(), "Save");
  // No normal colour was set, so white is the default.
  EXPECT_EQ(button->currentTitleColor(), Color::whiteColor());
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitleColor(), Color::redColor());
  EXPECT_EQ(button->currentTitle(), "Save");
  // The highlight is cleared first, so that what follows shows the disabled state alone.
  button->setHighlighted(false);
  button->setEnabled(false);
  EXPECT_EQ(button->currentTitle(), "Saving");
  EXPECT_EQ(button->titleLabel()->text(), "Saving");
  button->setEnabled(true);
  // Selected has no title of its own, so "Save" comes back. The button stays selected to the end
  // of the test, and the dump checked last relies on that.
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "Save");

  // Image 20 by 20 and the title "Save" at its label's fitting size side
  // by side, centred in the 200 by 40 button.
  Label probe;
  // Measuring with the button's own font keeps the expected frames right whatever font and width
  // the title has.
  probe.setFont(button->titleLabel()->font());
  probe.setText("Save");
  const Size title = probe.sizeThatFits({});
  ASSERT_GT(title.width, 0);
  // With a title 32 wide this is (200 - 20 - 32) / 2 = 74, so the image stands at 74 and the title
  // at 94.
  const double left = (200 - 20 - title.width) / 2;
  button->setImage(box({20, 20}), kControlStateNormal);
  window->addSubview(button);
  window->layoutTree();
  EXPECT_EQ(button->imageView()->frame(), Rect(left, 10, 20, 20));
  EXPECT_EQ(button->titleLabel()->frame(), Rect(left + 20, (40 - title.height) / 2, title.width, title.height));
  button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  button->setContentEdgeInsets({0, 10, 0, 0});
  button->setTitleEdgeInsets({0, 5, 0, 0});
  window->layoutTree();
  // The content inset puts the image at 10. The title follows at 10 + 20 + 5 = 35, the 5 being its
  // own left inset.
  EXPECT_EQ(button->imageView()->frame().x(), 10);
  EXPECT_EQ(button->titleLabel()->frame().x(), 35);
  // The fitting width counts the content inset of 10 but not the title's inset of 5. The height is
  // that of the taller piece.
  EXPECT_EQ(button->sizeThatFits({}), (Size{10 + 20 + title.width, std::max(20.0, title.height)}));

  struct Flipped : Button {
    // A subclass can place the image itself: in a content rectangle 100 wide it goes to 100 - 20 =
    // 80, and layout must use that answer.
    Rect imageRectForContentRect(const Rect& r) const override { return Rect(r.maxX() - 20, 0, 20, 20); }
  };
  auto flipped = make<Flipped>();
  flipped->setFrame(Rect(0, 100, 100, 20));
  flipped->setImage(box({20, 20}), kControlStateNormal);
  window->addSubview(flipped);
  window->layoutTree();
  EXPECT_EQ(flipped->imageView()->frame(), Rect(80, 0, 20, 20));
  EXPECT_NE(button->dumpDetails().find("title=\"Save\" image={20, 20} selected"), std::string::npos)
      << button->dumpDetails();
}

// The phone's rules for a button's insets: the content insets cut the
// content rectangle from the bounds; the image and the title are placed
// side by side in it by the alignment, each as if the group stood in the
// content rectangle cut by that piece's own insets. So equal and opposite
// left and right insets move a piece by their amount, and a left inset
// alone moves a centred piece by half of it.
TEST_F(ControlTest, ButtonInsetsMoveTheImageAndTitleByThePhonesRules) {
  // The buttons below set no font, so the expected numbers hold only while a button's default
  // title measures the same as this one.
  Label probe;
  probe.setFont(Font::systemFontOfSize(15));
  probe.setText("Save");
  const double t = probe.sizeThatFits({}).width;
  ASSERT_GT(t, 0);
  const double centred = (200 - 20 - t) / 2;  // the group's left, centred in 200
  struct Case {
    const char* what;
    ContentHorizontalAlignment alignment;
    // In these insets the second number is the left one and the fourth the right one.
    EdgeInsets content, image, title;
    double imageX, titleX;
  };
  using A = ContentHorizontalAlignment;
  // Two rows traced: a left title inset of 10 moves the title by 10 / 2 = 5, from centred + 20 to
  // centred + 25. In the swap the image moves right by the title's width t and the title left by
  // the image's 20, so each takes the other's place.
  const Case cases[] = {
      {"centred", A::Center, {}, {}, {}, centred, centred + 20},
      {"content moved by 12", A::Center, {0, 12, 0, -12}, {}, {}, centred + 12, centred + 32},
      {"a left title inset moves the centred title by half", A::Center, {}, {}, {0, 10, 0, 0}, centred, centred + 25},
      {"image and title swapped", A::Center, {}, {0, t, 0, -t}, {0, -20, 0, 20}, centred + t, centred},
      {"left, shifted, with room before the title", A::Left, {0, 10, 0, -10}, {}, {0, 15, 0, 0}, 10, 45},
      {"left, the title moved back and widened", A::Left, {0, 10, 0, -10}, {}, {0, 7, 0, -8}, 10, 37},
      {"right", A::Right, {0, 0, 0, 10}, {}, {}, 190 - 20 - t, 190 - t},
  };
  // Each case gets a new button, so no inset or alignment carries over from the row before.
  for (const Case& c : cases) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(Rect(0, 0, 200, 40));
    button->setContentHorizontalAlignment(c.alignment);
    button->setTitle(std::string("Save"), kControlStateNormal);
    button->setImage(box({20, 20}), kControlStateNormal);
    button->setContentEdgeInsets(c.content);
    button->setImageEdgeInsets(c.image);
    button->setTitleEdgeInsets(c.title);
    window->addSubview(button);
    window->layoutTree();
    // The expected and the laid out positions may add the same fractions in a different order, so
    // they are compared with a tolerance.
    EXPECT_NEAR(button->imageView()->frame().x(), c.imageX, 1e-9) << c.what;
    EXPECT_NEAR(button->titleLabel()->frame().x(), c.titleX, 1e-9) << c.what;
    // The insets may move the title but must not cut it short, even where they are unequal.
    EXPECT_NEAR(button->titleLabel()->frame().width(), t, 1e-9) << c.what << ": the whole title";
    EXPECT_EQ(button->imageView()->frame().size, (Size{20, 20})) << c.what;
    button->removeFromSuperview();
  }
}

TEST_F(ControlTest, SwitchSegmentsSliderAndPages) {
  TouchInjector touch(*window);
  auto toggle = make<Switch>(Rect(10, 10, 100, 100));
  // The switch keeps its own size and ignores the 100 by 100 it was given.
  EXPECT_EQ(toggle->frame().size, (Size{51, 31}));
  window->addSubview(toggle);
  std::vector<bool> changes;
  toggle->setChangeHandler([&](bool on) { changes.push_back(on); });
  touch.tapView(*toggle);
  touch.tapView(*toggle);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  toggle->setOn(true);
  EXPECT_EQ(changes.size(), 2u) << "a change in code runs no block";

  auto segments = make<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"}, Rect(0, 100, 300, 29));
  window->addSubview(segments);
  int valueChanges = 0;
  segments->addTarget(nullptr, [&](Control&) { ++valueChanges; }, kControlEventValueChanged);
  // Three segments share 300 points, so x = 250 falls in the third, index 2.
  touch.tap({250, 110});
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
  touch.tap({250, 110});
  EXPECT_EQ(valueChanges, 1) << "the selected segment again changes nothing";
  segments->setEnabled(false, 0);
  // x = 20 lies in the segment just disabled, so the tap leaves the selection alone.
  touch.tap({20, 110});
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
  segments->removeSegmentAtIndex(0);
  // Removing a segment before the selected one moves the index from 2 to 1, so "Month" stays
  // selected.
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);

  auto slider = make<Slider>(Rect(0, 200, 228, 30));
  slider->setMaximumValue(10);
  window->addSubview(slider);
  float last = -1;
  slider->addTarget(nullptr, [&](Control& c) { last = static_cast<Slider&>(c).value(); }, kControlEventValueChanged);
  // The thumb (28 wide) runs over 200 points: the middle is value 5.
  touch.drag({14, 215}, {114, 215}, 0.2, 4);
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_FLOAT_EQ(last, 5);
  // A value above the maximum is held at it: 42 becomes 10.
  slider->setValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10);

  auto pages = make<PageControl>(Rect(0, 300, 200, 37));
  pages->setNumberOfPages(3);
  window->addSubview(pages);
  // A tap on the right side goes one page forward. From page 0 three taps give 1, 2 and again 2,
  // as the last page holds.
  touch.tap({150, 310});
  touch.tap({150, 310});
  touch.tap({150, 310});
  EXPECT_EQ(pages->currentPage(), 2);
  // A tap on the left side goes one page back.
  touch.tap({10, 310});
  EXPECT_EQ(pages->currentPage(), 1);
  // Hiding needs both this flag and a count of one, so the control goes only with the next line.
  pages->setHidesForSinglePage(true);
  pages->setNumberOfPages(1);
  EXPECT_TRUE(pages->isHidden());
}

// Where a segment's title is told to be drawn is where its dark pixels
// are: inside that rectangle, and reaching across most of it.
TEST_F(ControlTest, ASegmentTitleIsDrawnInsideItsTitleRectangle) {
  auto segments = make<SegmentedControl>(std::vector<std::string>{"Posts", "Profile"}, Rect(0, 0, 200, 40));
  // White tint and background leave the black titles as the only dark thing in the picture, so the
  // scan finds nothing else.
  segments->setTintColor(Color::whiteColor());
  segments->setTitleColor(Color::blackColor(), kControlStateNormal);
  segments->setBackgroundColor(Color::whiteColor());
  const Rect title = segments->titleRectForSegmentAtIndex(1);
  ASSERT_FALSE(title.isEmpty());
  EXPECT_TRUE(segments->rectForSegmentAtIndex(1).containsRect(title));
  // At scale 1 a pixel is a point, so pixel positions compare directly with the title rectangle.
  const auto picture = snapshotImage(*segments, 1);
  ASSERT_TRUE(picture);
  // Starting values that any dark pixel replaces. If none is found maxX stays -1, and the
  // assertion after the loops stops the test.
  double minX = 1e9, maxX = -1, minY = 1e9, maxY = -1;
  for (int y = 0; y < picture->pixelHeight(); ++y) {
    // The second segment starts at half of 200, so the scan leaves out "Posts".
    for (int x = 100; x < picture->pixelWidth(); ++x) {
      if (picture->pixelAt(x, y).red > 0.5) continue;
      minX = std::min<double>(minX, x);
      // A pixel covers x to x + 1, so the far edge is one more than its index: dark columns 120 to
      // 170 span 120 to 171.
      maxX = std::max<double>(maxX, x + 1);
      minY = std::min<double>(minY, y);
      maxY = std::max<double>(maxY, y + 1);
    }
  }
  ASSERT_GE(maxX, 0) << "no title drawn";
  // The rectangle is grown by a point on each side, to allow for edges that fall between pixels.
  EXPECT_TRUE(title.insetBy(-1, -1).containsRect(Rect(minX, minY, maxX - minX, maxY - minY)))
      << toString(title) << " holds the dark pixels " << minX << "," << minY << " to " << maxX << "," << maxY;
  // Guards against a title squeezed or cut inside its rectangle, which the containment check alone
  // would pass.
  EXPECT_GT(maxX - minX, title.width() * 0.8);
  // An index past the last segment gives an empty rectangle.
  EXPECT_TRUE(segments->titleRectForSegmentAtIndex(5).isEmpty());
}

TEST_F(ControlTest, ToolbarItemsSpinnerScrollAndContentModes) {
  auto bar = make<Toolbar>(Rect(0, 436, 320, 44));
  window->addSubview(bar);
  int done = 0;
  auto cancel = BarButtonItem::itemWithTitle("Cancel", BarButtonItemStyle::Plain, nullptr);
  auto space = BarButtonItem::itemWithSystemItem(BarButtonSystemItem::FlexibleSpace, nullptr);
  auto doneItem = BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++done; });
  bar->setItems({cancel, space, doneItem});
  window->layoutTree();
  auto doneView = bar->viewForItem(*doneItem);
  ASSERT_TRUE(doneView);
  // The flexible space takes up the free width and pushes the last item against the right edge,
  // less a margin of 12.
  EXPECT_NEAR(doneView->frame().maxX(), 320 - 12, 1e-9);
  TouchInjector touch(*window);
  ASSERT_TRUE(touch.tapView(*doneView));
  EXPECT_EQ(done, 1);
  doneItem->setEnabled(false);
  // A disabled item does nothing even when performed from code, not only when tapped.
  doneItem->perform();
  EXPECT_EQ(done, 1);

  auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
  // The spinner is hidden whenever it is not animating, from its creation on.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());

  auto scroll = make<ScrollView>(Rect(0, 0, 100, 100));
  scroll->setContentSize({100, 300});
  window->addSubview(scroll);
  auto inside = make<View>(Rect(0, 250, 10, 10));
  scroll->addSubview(inside);
  // The finger moves up by 80, so the content scrolls by 80 and the view at 250 appears at 170 in
  // the window.
  touch.pan({50, 90}, {50, 10});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 80);
  EXPECT_DOUBLE_EQ(inside->convertPointToView({0, 0}, nullptr).y, 170);
  // Scrolls only as far as needed: the rectangle ends at 260 and 100 points are visible, so the
  // offset is 160.
  scroll->scrollRectToVisible(Rect(0, 250, 10, 10), false);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 160);
  // A drag of 390 down from offset 160 would reach -230.
  touch.pan({50, 10}, {50, 400});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << "held at the top";

  struct Mode {
    ContentMode mode;
    Rect expected;
  } modes[] = {
      {ContentMode::ScaleToFill, Rect(0, 0, 100, 50)},
      {ContentMode::ScaleAspectFit, Rect(43.75, 0, 12.5, 50)},
      {ContentMode::ScaleAspectFill, Rect(0, -175, 100, 400)},
      {ContentMode::Center, Rect(45, 5, 10, 40)},
      {ContentMode::TopLeft, Rect(0, 0, 10, 40)},
      {ContentMode::BottomRight, Rect(90, 10, 10, 40)},
  };
  // The picture is 10 by 40 in a box of 100 by 50. Fit takes the smaller ratio, 50 / 40 = 1.25,
  // giving 12.5 by 50 at x = (100 - 12.5) / 2 = 43.75. Fill takes the larger, 100 / 10 = 10,
  // giving 100 by 400 at y = (50 - 400) / 2 = -175.
  for (const Mode& m : modes) {
    EXPECT_EQ(ImageView::imageRect(m.mode, {10, 40}, Rect(0, 0, 100, 50)), m.expected);
  }
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(ControlTest, ScrollViewZoomsItsDelegatesView) {
  // Counts each zoom step and keeps the scale told at each end. The view to zoom can be swapped
  // while the test runs.
  struct Zoomer : ScrollViewDelegate {
    std::shared_ptr<View> view;
    int zooms = 0;
    std::vector<double> ends;
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return view; }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override { ends.push_back(scale); }
  };
  auto scroll = make<ScrollView>(Rect(0, 0, 100, 200));
  auto picture = make<View>(Rect(0, 0, 100, 200));
  scroll->addSubview(picture);
  auto zoomer = std::make_shared<Zoomer>();
  zoomer->view = picture;
  scroll->setDelegate(zoomer);
  scroll->setMaximumZoomScale(2);
  // 3 is held at the maximum of 2, and the content size and the view's frame grow with it. Without
  // animation the end is told at once.
  scroll->setZoomScale(3);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentSize(), (Size{200, 400}));
  EXPECT_EQ(picture->frame(), Rect(0, 0, 200, 400));
  EXPECT_EQ(zoomer->ends, (std::vector<double>{2}));
  // A double tap's zoom: the rectangle of half the size round a point.
  scroll->setZoomScale(1);
  // A rectangle of 50 by 100 fills the 100 by 200 view at scale 2, and its origin (25, 100)
  // becomes the offset (50, 200).
  scroll->zoomToRect(Rect(50 - 25, 150 - 50, 50, 100), true);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (Point{50, 200}));
  // An animated zoom has its final scale and offset at once, but its end is told only when the
  // animation is over, so the count is still 2 here.
  EXPECT_EQ(zoomer->ends.size(), 2u);
  advance(0.31);
  EXPECT_EQ(zoomer->ends.size(), 3u);
  // One for each real change of scale: 1 to 2, 2 to 1 and 1 to 2.
  EXPECT_EQ(zoomer->zooms, 3);
  // Asked for the scale it has, it neither zooms nor tells the delegate.
  scroll->setZoomScale(2, true);
  // 5 is first held at the maximum of 2, which is the present scale, so this too is no change.
  scroll->setZoomScale(5);
  advance(0.31);
  EXPECT_EQ(zoomer->ends.size(), 3u);
  EXPECT_EQ(zoomer->zooms, 3);
  // Without a zooming view nothing changes.
  zoomer->view = nullptr;
  scroll->setZoomScale(1);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
}

}  // namespace
}  // namespace plat::ui
