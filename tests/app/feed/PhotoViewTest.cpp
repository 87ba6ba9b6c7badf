// One page of the paging picture viewer on a 320 × 480 screen, its
// pictures from the loopback resource server or the bundle: the fitted
// size and the zoom limits as a table, the double tap's zoom around the
// tap, loading once and the loads that fail, the opening out of the
// tapped rectangle, the closing onto it after zoom and scroll, and saving
// with the watermark at twice its size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/QDPhotoView.h"
#include "app/feed/QDUtil.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "tests/app/ui/PictureViewerTestSupport.h"

namespace photoviewtest {

namespace pvt = pictureviewertest;
namespace ui = plat::ui;

// The tests set only this side of the screen. The 320 in the expected sizes is the width the
// screen already has.
constexpr double kHeight = 480;

void expectNear(ui::Size actual, ui::Size expected) {
  EXPECT_NEAR(actual.width, expected.width, 1e-9);
  EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

class PhotoViewTest : public pvt::PictureViewerTest {
 protected:
  // The height has to be overridden before the window is made, because the window takes its bounds
  // from the main screen at that moment.
  void SetUp() override {
    PictureViewerTest::SetUp();
    plat::BuildSettings::shared().overrideForTesting("device.screenHeight", kHeight);
    // The injector is built on a reference to its window, so it is let go before window_ is
    // replaced and made again on the new one.
    finger_.reset();
    window_ = ui::make<ui::Window>(ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<ui::TouchInjector>(*window_);
  }
  // A page in the window for the two addresses (or bundle names), its
  // loading started.
  std::shared_ptr<QDPhotoView> page(const std::string& thumbnail, const std::string& big, bool opening = false) {
    auto model = std::make_shared<BQImageArrayModel>();
    model->setImageId("1");
    model->setThumbnail(thumbnail);
    model->setBigIma(big);
    auto p = QDPhotoView::initWithModel(model, from_);
    // The flag and the place in the window must be set before loadBigIma. Bundle pictures are laid
    // out within that call, so anything set afterwards would come too late for them.
    p->setFristLoadBigIma(opening);
    window_->addSubview(p);
    p->loadBigIma();
    return p;
  }
  // The big picture (or what stands for it) is laid out.
  bool laidOut(const QDPhotoView& p) {
    // The hidden spinner is the signal for a finished layout. It also hides when the big picture
    // failed and the thumbnail was laid out in its place, so a test that cares which one is
    // showing has to check the pixel width as well.
    return runUntil([&] { return p.activityIndicator()->isHidden(); });
  }
  // The empty thumbnail address sends the page straight to the big picture. On return the layout
  // is done and the sizes and zoom limits can be read.
  std::shared_ptr<QDPhotoView> shown(const std::string& name, int width, int height, uint32_t argb = pvt::kRed) {
    auto p = page("", servePicture(name, width, height, argb));
    EXPECT_TRUE(laidOut(*p));
    return p;
  }
  // A null target converts to the window's coordinates, so the result includes the page's zoom and
  // scroll offset, which the view's frame alone does not.
  static ui::Rect onScreen(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

  // The rectangle the page opens out of and closes onto, in the window's coordinates.
  const ui::Rect from_{40, 100, 80, 60};
};

TEST_F(PhotoViewTest, APictureIsFittedToTheScreenAndZoomsByItsShape) {
  struct Case {
    const char* what;
    int width;
    int height;
    ui::Size fitted;
    double maximum;
  };
  // The largest zoom is the greater of 480 over the fitted height and 640 over the fitted width,
  // at most 20. The first row fits to 320 by 160, so 480 / 160 = 3 beats 640 / 320 = 2. The tall
  // one fits to 48 by 480, where 640 / 48, about 13.3, beats 1.
  const Case cases[] = {
      {"smaller than the screen: enlarged to its width", 100, 50, {320, 160}, 3},
      {"fitted 320 × 240: the larger of 480 / 240 and 640 / 320", 640, 480, {320, 240}, 2},
      {"fitted 320 × 10: 48 is capped at 20", 3200, 100, {320, 10}, 20},
      {"tall: fitted to the height", 100, 1000, {48, 480}, 640.0 / 48},
      {"a square larger than the screen", 1000, 1000, {320, 320}, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a file name of its own, so no row can be shown the picture of an earlier one.
    auto p = shown("p" + std::to_string(n++) + ".png", c.width, c.height);
    expectNear(p->minSize(), c.fitted);
    expectNear(p->imageView()->bounds().size, c.fitted);
    expectNear(p->scrollView()->contentSize(), c.fitted);
    // Smaller than the page: in its middle.
    EXPECT_EQ(p->imageView()->center(), (ui::Point{160, 240}));
    EXPECT_DOUBLE_EQ(p->scrollView()->minimumZoomScale(), 1);
    EXPECT_DOUBLE_EQ(p->scrollView()->maximumZoomScale(), c.maximum);
    EXPECT_FALSE(p->activityIndicator()->isAnimating());
    // Zoomed, still in the middle where the page is larger.
    p->scrollView()->setZoomScale(c.maximum);
    const ui::Size zoomed{c.fitted.width * c.maximum, c.fitted.height * c.maximum};
    // Each axis is centred on the larger of page and picture. The first row zoomed by 3 is 960 by
    // 480, so its centre is at 480, 240. The flat one zoomed by 20 is 6400 by 200, which is still
    // lower than the page, so its centre stays at y 240.
    EXPECT_NEAR(p->imageView()->center().x, std::max(320.0, zoomed.width) / 2, 1e-9);
    EXPECT_NEAR(p->imageView()->center().y, std::max(kHeight, zoomed.height) / 2, 1e-9);
    p->removeFromSuperview();
  }
}

TEST_F(PhotoViewTest, FittingKeepsThePicturesShapeAtAnyScale) {
  struct Case {
    int pixelWidth;
    int pixelHeight;
    double scale;
    ui::Size box;
    ui::Size fitted;
  };
  // Only the ratio of the sides counts, not the scale: 200 by 100 pixels at scale 2 is 100 by 50
  // points and still fills 320 by 160. The tighter side decides, so a square in a box of 50 by 80
  // becomes 50 by 50. An empty box gives an empty size.
  const Case cases[] = {
      {200, 100, 1, {320, 480}, {320, 160}},
      {200, 100, 2, {320, 480}, {320, 160}},
      {100, 300, 3, {320, 480}, {160, 480}},
      {4000, 4000, 1, {50, 80}, {50, 50}},
      {10, 10, 1, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight) + "@" + std::to_string(c.scale));
    const auto picture = pvt::solidPicture(c.pixelWidth, c.pixelHeight, pvt::kRed, c.scale);
    EXPECT_EQ(QDUtil::sizeThatFits(*picture, c.box), c.fitted);
    ui::ImageView view(ui::Rect({0, 0}, c.box));
    view.setImage(picture);
    // contentSize takes the box from the view and the shape from its picture, and must agree with
    // sizeThatFits given the same two.
    EXPECT_EQ(QDUtil::contentSize(view), c.fitted);
  }
  // Without a picture there is no ratio to work with, and the answer is a zero size.
  ui::ImageView empty(ui::Rect(0, 0, 320, 480));
  EXPECT_EQ(QDUtil::contentSize(empty), (ui::Size{0, 0}));
}

TEST_F(PhotoViewTest, ADoubleTapFillsTheViewWithThe50PointsAroundItAndAnotherZoomsBack) {
  // Fitted 320 × 20: the zoom may reach 20.
  auto p = shown("strip.png", 3200, 200);
  // 480 over the fitted height of 20 would be 24, so the cap applies. What matters here is that
  // the limit lies above the 6.4 the double tap asks for; a lower limit would cut that zoom short.
  ASSERT_DOUBLE_EQ(p->scrollView()->maximumZoomScale(), 20);
  const ui::Point tap{200, 240};
  // Converted before the tap, because the zoom changes which point of the picture lies under the
  // finger. The strip's top is at 230, so the tap at 240 is 10 points down, in the strip's middle.
  const ui::Point inPicture = p->imageView()->convertPointFromView(tap, nullptr);
  finger_->tap(tap, 2);
  // 50 points fill the 320-point width.
  EXPECT_DOUBLE_EQ(p->scrollView()->zoomScale(), 320.0 / 50);
  // The 50-point square reaches from 15 above the strip to 15 below it, so it cannot be filled by
  // picture alone. The zoomed strip is 128 high and stays centred on the page, which keeps the
  // square's middle at 240.
  const ui::Rect area = p->imageView()->convertRectToView(
      ui::Rect(inPicture.x - 25, inPicture.y - 25, 50, 50), nullptr);
  EXPECT_NEAR(area.minX(), 0, 1e-6);
  EXPECT_NEAR(area.maxX(), 320, 1e-6);
  EXPECT_NEAR(area.midY(), 240, 1e-6);
  // Leaves time between the two pairs of taps, so that the second pair counts as a double tap of
  // its own.
  advance(0.4);
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(p->scrollView()->zoomScale(), 1);
  EXPECT_EQ(onScreen(*p->imageView()), ui::Rect(0, 230, 320, 20));
  EXPECT_EQ(p->superview(), window_.get()) << "a double tap does not close";
}

TEST_F(PhotoViewTest, LoadingHappensOnceAndStopsWhereAPictureFails) {
  // Thumbnail, then the big picture; a second call changes nothing.
  const std::string thumbnail = servePicture("a-s.png", 64, 48, pvt::kBlue);
  const std::string big = servePicture("a.png", 640, 480, pvt::kRed);
  auto p = page(thumbnail, big, true);
  p->loadBigIma();
  // Already true here, before the wait for the layout: the flag says that loading has begun, not
  // that the picture has arrived.
  EXPECT_TRUE(p->isBigLoaded());
  ASSERT_TRUE(laidOut(*p));
  ASSERT_TRUE(p->imageView()->image());
  EXPECT_EQ(p->imageView()->image()->pixelWidth(), 640);
  // Taken after the layout of an opening page. A repeated load that laid the picture out again
  // would start another animation and raise this count.
  const size_t animations = ui::View::pendingAnimationCount();
  const ui::Rect laid = p->imageView()->frame();
  p->loadBigIma();
  // Gives a stray request time to reach the server. Without the wait the counts below could pass
  // too early.
  settle();
  EXPECT_EQ(pictureRequests("a-s.png"), 1u);
  EXPECT_EQ(pictureRequests("a.png"), 1u);
  EXPECT_EQ(ui::View::pendingAnimationCount(), animations);
  EXPECT_EQ(p->imageView()->frame(), laid);

  // A thumbnail address that gives nothing: no big picture, still spinning.
  servePicture("b.png", 640, 480, pvt::kRed);
  auto stuck = page(pictureAddress("missing-s.png"), pictureAddress("b.png"));
  // Waits until the server has seen the thumbnail request. Otherwise the zero count for the big
  // picture could merely mean that nothing had started. That picture is being served, so only the
  // page itself can be holding it back.
  ASSERT_TRUE(runUntil([&] { return pictureRequests("missing-s.png") == 1; }));
  settle();
  EXPECT_EQ(pictureRequests("b.png"), 0u);
  EXPECT_TRUE(stuck->activityIndicator()->isAnimating());
  EXPECT_FALSE(stuck->activityIndicator()->isHidden());
  EXPECT_EQ(stuck->minSize(), (ui::Size{0, 0}));

  // A big picture that fails: the spinner ends and the thumbnail is laid out.
  const std::string small = servePicture("c-s.png", 100, 50, pvt::kBlue);
  auto thumbOnly = page(small, pictureAddress("missing.png"));
  ASSERT_TRUE(laidOut(*thumbOnly));
  EXPECT_FALSE(thumbOnly->activityIndicator()->isAnimating());
  ASSERT_TRUE(thumbOnly->imageView()->image());
  // 100 pixels is the thumbnail's width, which tells it from a big picture. It is fitted like any
  // other: 100 by 50 becomes 320 by 160.
  EXPECT_EQ(thumbOnly->imageView()->image()->pixelWidth(), 100);
  EXPECT_EQ(thumbOnly->minSize(), (ui::Size{320, 160}));

  // Bundle names: no request; a name the bundle lacks leaves nothing to fit.
  const size_t before = server_.recordedRequests().size();
  auto bundled = page("head", "head");
  // Checked with no wait, since a bundle picture is fetched and laid out before loadBigIma
  // returns.
  EXPECT_TRUE(bundled->activityIndicator()->isHidden());
  EXPECT_EQ(bundled->imageView()->image(), ui::Image::imageNamed("head"));
  auto none = page("head", "no such picture");
  // A missing bundle name clears the picture, although the thumbnail "head" exists. A failed
  // request, as above, leaves the thumbnail standing.
  EXPECT_FALSE(none->imageView()->image());
  EXPECT_EQ(none->minSize(), (ui::Size{0, 0}));
  // The fitted size is zero, so both ratios divide by zero and only the cap keeps the limit
  // finite.
  EXPECT_DOUBLE_EQ(none->scrollView()->maximumZoomScale(), 20) << "endless ratios, capped";
  EXPECT_DOUBLE_EQ(none->scrollView()->minimumZoomScale(), 1);
  settle();
  EXPECT_EQ(server_.recordedRequests().size(), before);
}

TEST_F(PhotoViewTest, TheOpeningPageGrowsItsPictureOutOfTheTappedRectangle) {
  const std::string big = servePicture("open.png", 640, 480, pvt::kRed);
  auto opening = page("", big, true);
  ASSERT_TRUE(laidOut(*opening));
  EXPECT_FALSE(opening->fristLoadBigIma()) << "the layout clears it";
  // The picture moves to its place in 0.3 s; the content takes its size at the end.
  EXPECT_EQ(opening->imageView()->frame(), ui::Rect(0, 120, 320, 240));
  EXPECT_EQ(opening->scrollView()->contentSize(), (ui::Size{320, kHeight}));
  // 0.25 s lies inside the 0.3 s animation, and the further 0.1 s takes it past the end.
  advance(0.25);
  EXPECT_EQ(opening->scrollView()->contentSize(), (ui::Size{320, kHeight}));
  advance(0.1);
  EXPECT_EQ(opening->scrollView()->contentSize(), (ui::Size{320, 240}));
  EXPECT_EQ(opening->imageView()->center(), (ui::Point{160, 240}));

  // Another page has no opening.
  const size_t animations = ui::View::pendingAnimationCount();
  auto other = page("", big, false);
  ASSERT_TRUE(laidOut(*other));
  EXPECT_EQ(ui::View::pendingAnimationCount(), animations);
  EXPECT_EQ(other->scrollView()->contentSize(), (ui::Size{320, 240}));
}

TEST_F(PhotoViewTest, ClosingShrinksThePictureOntoTheRectangleAfterZoomAndScroll) {
  auto p = shown("square.png", 1000, 1000);
  int closed = 0;
  p->setCloseBlock([&] { ++closed; });
  p->scrollView()->setZoomScale(2);
  p->scrollView()->setContentOffset({120, 80});
  // At zoom 2 the square is 640 by 640, so the offset may go up to 320 across and 160 down. This
  // makes sure 120, 80 was taken as given; an offset forced back to zero would leave the closing
  // nothing to correct.
  ASSERT_EQ(p->scrollView()->contentOffset(), (ui::Point{120, 80}));
  p->removeFromSuperviewAnimation();
  // The picture has to undo both the zoom and the scroll offset to land here. Frame and alpha are
  // read at their end values, right after the animation is started.
  EXPECT_EQ(onScreen(*p->imageView()), from_);
  EXPECT_DOUBLE_EQ(p->alpha(), 0.5);
  advance(0.25);
  // The block runs when the 0.3 s shrinking ends, not when it begins. Whoever sets the block has
  // to take the page away, since the page stays in the window.
  EXPECT_EQ(closed, 0);
  advance(0.1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(p->superview(), window_.get()) << "the page does not remove itself";

  // A finger's single tap closes too, once the double tap has failed.
  auto tapped = shown("square2.png", 1000, 1000);
  int tappedClosed = 0;
  tapped->setCloseBlock([&] { ++tappedClosed; });
  finger_->tap({160, 240});
  EXPECT_DOUBLE_EQ(tapped->alpha(), 1) << "not before the double tap failed";
  // The tap is acted on only when no second one has followed, so this wait covers that delay and
  // the next one covers the 0.3 s animation.
  advance(0.4);
  EXPECT_DOUBLE_EQ(tapped->alpha(), 0.5);
  advance(0.35);
  EXPECT_EQ(tappedClosed, 1);
}

TEST_F(PhotoViewTest, ALongPressSavesThePictureWithTheMarkAtTwiceItsSize) {
  auto p = shown("save.png", 1000, 800);
  finger_->longPress({160, 240}, 1.2);
  // Long enough for a delayed single tap to fire, so an unchanged alpha shows that the press was
  // not also taken for a tap.
  advance(0.4);
  EXPECT_DOUBLE_EQ(p->alpha(), 1) << "the press was no tap";
  auto sheet = pvt::shownSheet(*window_);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->otherTitles(), (std::vector<std::string>{LangUtil::langForKey("save", "tobrek")}));
  EXPECT_EQ(pvt::sheetRow(*sheet, 1)->currentTitle(), LangUtil::langForKey("cancel", "tobrek"));
  // Row 0 is the save row and row 1 is cancel.
  const auto photos = saveWithMark(40, 20, [&] { ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 0))); });
  ASSERT_EQ(photos.size(), 1u);
  ASSERT_TRUE(photos[0]);
  EXPECT_EQ(photos[0]->pixelWidth(), 1000);
  EXPECT_EQ(photos[0]->pixelHeight(), 800);
  // The 40 by 20 mark is drawn 80 by 40, in the picture's own pixels. It ends at 980 across and
  // 780 down, which leaves 20 pixels to the right and bottom edges.
  pvt::expectMarkAt(*photos[0], ui::Rect(900, 740, 80, 40), pvt::kBlue, pvt::kRed);
  EXPECT_EQ(overlayText(), LangUtil::langForKey("saveSuccess", "tobrek"));
  // The notice belongs to the page and not to the window, so it goes when the page goes.
  EXPECT_EQ(ui::ProgressHUD::visibleHUDs().back()->superview(), p.get());
  EXPECT_FALSE(ui::ProgressHUD::visibleHUDs().back()->isUserInteractionEnabled()) << "touches pass through";
  EXPECT_DOUBLE_EQ(ui::ProgressHUD::visibleHUDs().back()->margin(), 10);
  advance(1.9);
  EXPECT_EQ(overlayText(), LangUtil::langForKey("saveSuccess", "tobrek"));
  advance(1);
  EXPECT_EQ(overlayText(), "") << "gone after 2 s";

  // Cancel saves nothing; a refused write says so.
  finger_->longPress({160, 240}, 1.2);
  advance(0.4);
  sheet = pvt::shownSheet(*window_);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 1)));
  // Gives a save time to happen before the album is counted, and the next wait lets the sheet
  // leave the window.
  settle();
  advance(0.5);
  // Still the one photo from the first save. The count runs on through the test, so neither the
  // cancel nor the refused write may raise it.
  EXPECT_EQ(ui::LocalSavedPhotosAlbum::photoPaths().size(), 1u);
  EXPECT_FALSE(pvt::shownSheet(*window_));
  album_->setFailure(std::string("the album is full"));
  finger_->longPress({160, 240}, 1.2);
  advance(0.4);
  sheet = pvt::shownSheet(*window_);
  ASSERT_TRUE(sheet);
  saveWithMark(40, 20, [&] { ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 0))); });
  EXPECT_EQ(overlayText(), LangUtil::langForKey("saveFail", "tobrek"));
  // A lookup that gave back its own key would satisfy the comparison above, so this makes sure a
  // real text stands behind the key.
  EXPECT_NE(overlayText(), "saveFail");
  EXPECT_EQ(ui::LocalSavedPhotosAlbum::photoPaths().size(), 1u);
}

}  // namespace photoviewtest
