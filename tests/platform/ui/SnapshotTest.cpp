/*
 * Draws views, layers and attributed text into images and checks single pixels, and checks the
 * text that dumpWindow writes for a window. The pixel tests build a small scene from fixed
 * rectangles, render it at scale 1 so that points and pixels agree, and probe spots chosen to lie
 * clearly inside or outside a shape. Colours are mostly compared through a helper with a small
 * tolerance, so rounding does not matter. The dump test uses two small screen types whose class
 * names must appear in the output.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class SnapshotTest : public UiTest {};

// A picture of one colour. A 1 by 1 picture is enough for a button's background, which is
// stretched over the whole button.
Image::Ptr filled(Size size, const Color& color) {
  return drawImage(size, false, 1, [&](GraphicsContext& ctx) {
    ctx.setFillColor(color);
    ctx.fillRect(Rect(Point{}, size));
  });
}

// Compares in byte steps, channel by channel, alpha included, and allows a difference of 3. For a
// wanted 128, anything from 125 to 131 passes, so a half blend of 127.5 matches whichever way it
// is rounded.
bool near(const Color& c, const Color& want) {
  const auto d = [](double a, double b) { return std::abs(Color::toByte(a) - Color::toByte(b)) <= 3; };
  return d(c.red, want.red) && d(c.green, want.green) && d(c.blue, want.blue) && d(c.alpha, want.alpha);
}

// A minimal screen: it hands out one view made with it, and reports as lying on top whatever a
// test puts into above. The dump prints the class name, so renaming it breaks the dump test.
struct Screen1 : ScreenController {
  std::shared_ptr<View> view = make<View>();
  std::vector<std::shared_ptr<ScreenController>> above;
  std::shared_ptr<View> screenView() override { return view; }
  std::vector<std::shared_ptr<ScreenController>> screensOnTop() const override { return above; }
};
// Differs from its base in name alone, so that the dump can tell the two screens apart.
struct Pushed : Screen1 {};

TEST_F(SnapshotTest, WindowWithLabelImageAndColouredButtonGivesTheExpectedPixels) {
  auto window = make<Window>(Rect(0, 0, 100, 100));
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto label = make<Label>(Rect(0, 0, 100, 30));
  label->setFont(Font::boldSystemFontOfSize(24));
  label->setText("WWWWWW");
  window->addSubview(label);
  auto image = make<ImageView>(filled({20, 20}, Color::redColor()));
  image->setFrame(Rect(0, 40, 20, 20));
  window->addSubview(image);
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->setFrame(Rect(50, 50, 40, 30));
  button->setBackgroundImage(filled({1, 1}, Color::greenColor()), kControlStateNormal);
  button->setTitle(std::string("Go"), kControlStateNormal);
  button->layer().setCornerRadius(3);
  button->setClipsToBounds(true);
  window->addSubview(button);

  const auto png = snapshot(*window, 1);
  // Stops the test here if the data is no PNG, since everything below depends on decoding it.
  ASSERT_TRUE(codec::isPng(png));
  auto picture = Image::imageWithData(png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 100);
  EXPECT_EQ(picture->pixelHeight(), 100);
  EXPECT_TRUE(near(picture->pixelAt(10, 50), Color::redColor()));
  // The button covers x 50 to 90 and y 50 to 80. This point is near its lower left, clear of both
  // the title and the rounded corner.
  EXPECT_TRUE(near(picture->pixelAt(52, 77), Color::greenColor()));
  // The corner radius cuts the button's very corner.
  EXPECT_GT(picture->pixelAt(50, 50).red, 0.5) << picture->pixelAt(50, 50).hexString();
  EXPECT_TRUE(near(picture->pixelAt(95, 95), Color::whiteColor()));
  EXPECT_TRUE(near(picture->pixelAt(30, 50), Color::whiteColor()));
  // The label's text is drawn: some dark pixels in its rows.
  int dark = 0;
  // Counts over the label's whole area, 3000 pixels. The low bound of 50 keeps the test from
  // depending on the exact shapes of the letters.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (picture->pixelAt(x, y).red < 0.3) ++dark;
    }
  }
  EXPECT_GT(dark, 50);
  // A hidden view leaves no trace; a half-transparent one blends.
  image->setHidden(true);
  auto again = snapshotImage(*window, 1);
  EXPECT_TRUE(near(again->pixelAt(10, 50), Color::whiteColor()));
  image->setHidden(false);
  image->setAlpha(0.5);
  again = snapshotImage(*window, 1);
  // Red at half strength over white keeps red at 255 and leaves green and blue at half, about 128.
  EXPECT_TRUE(near(again->pixelAt(10, 50), Color::fromBytes(255, 128, 128)));
}

TEST_F(SnapshotTest, ShapeLayerStrokesOnlyUpToItsStrokeEnd) {
  auto view = make<View>(Rect(0, 0, 62, 62));
  auto ring = ShapeLayer::layer();
  ring->setFrame(Rect(0, 0, 62, 62));
  ring->setPath(BezierPath::pathWithOvalInRect(Rect(0, 0, 62, 62).insetBy(5, 5)));
  ring->setFillColor(std::nullopt);
  ring->setStrokeColor(Color::blueColor());
  ring->setLineWidth(5);
  ring->setStrokeEnd(0.25);
  view->layer().addSublayer(ring);
  auto picture = snapshotImage(*view, 1);
  // The oval starts at the right and runs clockwise: a quarter reaches the
  // bottom, not the left.
  EXPECT_TRUE(near(picture->pixelAt(55, 31), Color::blueColor()));
  // About 27 from the centre and some 57 degrees clockwise from the start, so inside the drawn
  // quarter.
  EXPECT_TRUE(near(picture->pixelAt(45, 53), Color::blueColor()));
  // On the ring too, but half a turn from the start, beyond the stroke's end.
  EXPECT_EQ(picture->pixelAt(6, 31).alpha, 0);
  // The centre stays transparent because the fill colour was taken away.
  EXPECT_EQ(picture->pixelAt(31, 31).alpha, 0);
}

TEST_F(SnapshotTest, TreeDumpNamesScreensViewsTextsAndImages) {
  auto window = make<Window>(Rect(0, 0, 320, 480));
  auto root = std::make_shared<Screen1>();
  auto pushed = std::make_shared<Pushed>();
  // The screen on top is added before the window gets its root, and shows up in the dump through
  // screensOnTop().
  root->above.push_back(pushed);
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // The view was made without a frame; becoming the window's root gave it the window's size.
  EXPECT_EQ(root->view->frame(), window->bounds());
  EXPECT_EQ(root->view->nextResponder(), root.get());
  auto label = make<Label>(Rect(10, 20, 100, 20));
  label->setText("Hello \"you\"");
  root->view->addSubview(label);
  auto hidden = make<ImageView>(filled({4, 4}, Color::redColor()));
  hidden->setHidden(true);
  root->view->addSubview(hidden);
  // A scrolled view names where its bounds start; one at rest does not.
  auto scrolled = make<ScrollView>(Rect(0, 100, 320, 200));
  // The top inset of 64 makes an offset of -64 a proper resting place, and the dump shows that
  // offset as the origin of the bounds.
  scrolled->setContentInset({64, 0, 0, 0});
  scrolled->setContentOffset({0, -64});
  root->view->addSubview(scrolled);
  auto resting = make<ScrollView>(Rect(0, 300, 320, 100));
  root->view->addSubview(resting);
  const std::string dump = dumpWindow(*window);
  EXPECT_NE(dump.find("ScrollView {{0, 100}, {320, 200}} bounds={0, -64}"), std::string::npos) << dump;
  // The line break straight after the frame is the point of this check: it proves that no bounds
  // were written for the resting view.
  EXPECT_NE(dump.find("ScrollView {{0, 300}, {320, 100}}\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("window {{0, 0}, {320, 480}} key"), std::string::npos) << dump;
  EXPECT_NE(dump.find("root screen Screen1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("screen Pushed"), std::string::npos) << dump;
  EXPECT_NE(dump.find("top screen Pushed"), std::string::npos) << dump;
  // The leading spaces check that the label is indented under its screen, and the backslashes that
  // quotes inside the text are escaped.
  EXPECT_NE(dump.find("    Label {{10, 20}, {100, 20}} text=\"Hello \\\"you\\\"\""), std::string::npos) << dump;
  // No frame was set, so the view took the size of its picture. A hidden view is still listed,
  // though a snapshot leaves it out.
  EXPECT_NE(dump.find("ImageView {{0, 0}, {4, 4}} hidden image={4, 4}"), std::string::npos) << dump;
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(SnapshotTest, AttributedRunsDrawTheirBackgroundsAndUnderlines) {
  TextAttributes plain;
  plain.font = Font::systemFontOfSize(20);
  plain.foregroundColor = Color::blackColor();
  // The two trailing spaces carry the marks. A space has no ink of its own, so whatever shows
  // there comes from the background or the underline.
  AttributedString text("ab  ", plain);
  TextAttributes marked;
  marked.backgroundColor = Color::yellowColor();
  // The range is a start and a length: {2, 1} is the first space and {3, 1} below is the second.
  text.addAttributes(marked, {2, 1});
  TextAttributes under;
  under.underlineStyle = 1;
  text.addAttributes(under, {3, 1});
  auto picture = drawImage({60, 30}, false, 1, [&](GraphicsContext& ctx) {
    ctx.drawAttributedText(text, Rect(0, 0, 60, 30));
  });
  // The marked space follows "ab", the underlined one follows it.
  const Font& font = *plain.font;
  // The middle of the space, as the mean of the text widths before and after it, so the probe
  // follows the font's real measures.
  const int markedAt = static_cast<int>((font.widthOfText("ab") + font.widthOfText("ab ")) / 2);
  const int underlinedAt = static_cast<int>((font.widthOfText("ab ") + font.widthOfText("ab  ")) / 2);
  EXPECT_TRUE(near(picture->pixelAt(markedAt, 12), Color::yellowColor()));
  // Well above the underline nothing is drawn, which also shows that the yellow does not spill
  // into the next run.
  EXPECT_EQ(picture->pixelAt(underlinedAt, 5).alpha, 0);
  // The underline runs under the last space, a little below the baseline.
  bool underlined = false;
  const int baseline = static_cast<int>(font.ascender());
  // Looks through five rows from the baseline down, as the exact depth of the line is not fixed.
  // The text starts at y 0, so the ascender gives the baseline directly.
  for (int y = baseline; y < baseline + 5; ++y) underlined = underlined || picture->pixelAt(underlinedAt, y).alpha > 0.5;
  EXPECT_TRUE(underlined);
}

}  // namespace
}  // namespace plat::ui
