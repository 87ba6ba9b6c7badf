// One page of the big-picture viewer: the big picture from the cache or
// the loopback resource server, the small picture that stands in and grows
// into it, the loading ring, double-tap zoom, the spring back of a pinch,
// a failed download, and the taps handed to the owner.
#include "app/ui/PicImgScrollView.h"

#include <gtest/gtest.h>

#include "app/ui/PercentView.h"
#include "platform/ui/ImageView.h"
#include "tests/app/ui/PictureViewerTestSupport.h"

namespace {

namespace pvt = pictureviewertest;

class ZoomablePageTest : public pvt::PictureViewerTest {
 protected:
  // A screen-sized page in the window, set up for the two addresses.
  std::shared_ptr<PicImgScrollView> page(const std::string& big, const std::string& small) {
    auto p = PicImgScrollView::initWithFrame(plat::ui::Rect(0, 0, pvt::kScreenWidth, pvt::kScreenHeight));
    p->setContentSize({pvt::kScreenWidth, pvt::kScreenHeight});
    window_->addSubview(p);
    p->initWithBigImgUrl(big, small, 3);
    return p;
  }
  bool arrived(const PicImgScrollView& p) {
    return runUntil([&] { return p.bigImgView()->image() != nullptr && p.loadingView() == nullptr; });
  }
  // The centre of the screen, where the pictures sit.
  static plat::ui::Point screenCentre() { return {pvt::kScreenWidth / 2, pvt::kScreenHeight / 2}; }
};

TEST_F(ZoomablePageTest, ACachedBigPictureShowsAtOnceWithoutTheSmallOne) {
  const std::string big = servePicture("big.png", 1000, 500, pvt::kRed);
  const std::string small = servePicture("small.png", 100, 50, pvt::kBlue);
  ASSERT_TRUE(cache(big));
  ASSERT_TRUE(cache(small));
  const size_t animationsBefore = plat::ui::View::pendingAnimationCount();
  auto p = page(big, small);
  EXPECT_FALSE(p->smallView());
  EXPECT_EQ(p->bigImgView()->tag(), 3);
  ASSERT_TRUE(p->bigImgView()->image());
  EXPECT_EQ(p->bigImgView()->image()->pixelWidth(), 1000);
  EXPECT_FALSE(p->bigImgView()->isHidden());
  EXPECT_FALSE(p->isAnimate());
  EXPECT_FALSE(p->loadingView());
  EXPECT_EQ(plat::ui::View::pendingAnimationCount(), animationsBefore);
  // Only the downloads that filled the cache reached the server.
  EXPECT_EQ(pictureRequests("big.png"), 1u);
  // 1000 x 500 on a 320-point screen: 320 x 160, centred on the screen.
  EXPECT_EQ(p->bigImgView()->bounds().size, (plat::ui::Size{320, 160}));
  EXPECT_EQ(p->bigImgView()->center(), screenCentre());
  EXPECT_EQ(p->contentSize(), (plat::ui::Size{320, 160}));
}

TEST_F(ZoomablePageTest, ACachedSmallPictureStandsInAndGrowsIntoTheBigOneIn03Seconds) {
  servePicture("big.png", 1000, 500, pvt::kRed);
  const std::string small = servePicture("small.png", 200, 100, pvt::kBlue);
  ASSERT_TRUE(cache(small));
  startServer(true);  // a new server, whose answers wait
  auto p = page(pictureAddress("big.png"), small);
  ASSERT_TRUE(p->smallView());
  ASSERT_TRUE(runUntil([&] { return p->smallView()->bounds().size.width == 160; }));
  // Half the screen's width, the picture's shape, centred on the screen.
  EXPECT_EQ(p->smallView()->bounds().size, (plat::ui::Size{160, 80}));
  EXPECT_EQ(p->smallView()->center(), screenCentre());
  // Loading: the ring spins in a 100-point box and double taps do nothing.
  ASSERT_TRUE(p->loadingView());
  EXPECT_EQ(p->loadingView()->frame(), plat::ui::Rect(110, 234, 100, 100));
  ASSERT_EQ(p->loadingView()->subviews().size(), 1u);
  EXPECT_TRUE(dynamic_cast<PercentView*>(p->loadingView()->subviews()[0].get()));
  EXPECT_TRUE(p->isAnimate());
  finger_->tap(screenCentre(), 2);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1);

  server_.releaseAnswers();
  ASSERT_TRUE(runUntil([&] { return p->bigImgView()->isHidden(); }));
  // Growing: the small view takes the big picture and the big view's frame.
  EXPECT_FALSE(p->loadingView());
  EXPECT_EQ(p->smallView()->image(), p->bigImgView()->image());
  EXPECT_EQ(p->smallView()->frame(), p->bigImgView()->frame());
  EXPECT_EQ(p->bigImgView()->frame(), plat::ui::Rect(0, 204, 320, 160));
  finger_->tap(screenCentre(), 2);
  advance(0.29);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1);
  EXPECT_TRUE(p->smallView());
  EXPECT_TRUE(p->isAnimate());
  advance(0.02);
  EXPECT_FALSE(p->smallView());
  EXPECT_FALSE(p->bigImgView()->isHidden());
  EXPECT_FALSE(p->isAnimate());
  EXPECT_EQ(p->subviews().size(), 1u);
}

TEST_F(ZoomablePageTest, WithoutAnyCachedPictureNoSmallViewIsMade) {
  const std::string big = servePicture("big.png", 1000, 500, pvt::kRed);
  const std::string small = servePicture("small.png", 200, 100, pvt::kBlue);
  auto p = page(big, small);
  EXPECT_FALSE(p->smallView());
  ASSERT_TRUE(arrived(*p));
  EXPECT_FALSE(p->isAnimate());
  EXPECT_FALSE(p->bigImgView()->isHidden());
  EXPECT_EQ(pictureRequests("small.png"), 0u);
}

TEST_F(ZoomablePageTest, DoubleTapsZoomToTwoAroundThePointAndBack) {
  auto p = page(servePicture("big.png", 1000, 500, pvt::kRed), "");
  ASSERT_TRUE(arrived(*p));
  p->setIsDoubleClickZoom(false);
  const plat::ui::Point tap{100, 300};
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 2);
  EXPECT_TRUE(p->isDoubleClickZoom());
  // The tapped column comes to the middle of the screen.
  EXPECT_DOUBLE_EQ(p->contentOffset().x, 2 * tap.x - pvt::kScreenWidth / 2);
  // Zoomed, the picture stays centred in the larger of content and frame.
  EXPECT_EQ(p->bigImgView()->center(), (plat::ui::Point{320, 284}));
  advance(0.4);
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1);
  EXPECT_EQ(p->bigImgView()->center(), screenCentre());
  // The zoom settles: no end-of-zoom keeps asking for scale 1.
  advance(1);
  plat::MonoTime due;
  EXPECT_FALSE(plat::MainLoop::main().nextDue(&due));
}

TEST_F(ZoomablePageTest, APinchBelowItsSizeSpringsBackToOne) {
  auto p = page(servePicture("big.png", 1000, 500, pvt::kRed), "");
  ASSERT_TRUE(arrived(*p));
  struct Case {
    double factor;
    double after;
  };
  for (const Case& c : {Case{0.5, 1}, Case{0.01, 1}, Case{1.5, 1.5}, Case{4, 2}}) {
    SCOPED_TRACE(c.factor);
    p->resetZoom();
    p->pinch(c.factor);
    EXPECT_DOUBLE_EQ(p->zoomScale(), c.after);
    advance(0.31);
    EXPECT_DOUBLE_EQ(p->zoomScale(), c.after);
  }
  p->resetZoom();
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1);
}

TEST_F(ZoomablePageTest, AFailedDownloadLeavesThePageEmptyWithoutTheRing) {
  auto p = page(pictureAddress("missing.png"), "");
  ASSERT_TRUE(runUntil([&] { return !p->loadingView(); }));
  EXPECT_FALSE(p->bigImgView()->image());
  EXPECT_FALSE(p->isAnimate());
  EXPECT_FALSE(p->loadProgressView());
  EXPECT_EQ(p->bigImgView()->frame(), plat::ui::Rect(0, 134, 320, 300));
  // Double taps are taken again, though there is nothing to see.
  finger_->tap({160, 284}, 2);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 2);
}

TEST_F(ZoomablePageTest, SingleTapsAndLongPressesReachTheOwnerWithTheBigPicture) {
  auto p = page(servePicture("big.png", 100, 100, pvt::kRed), "");
  ASSERT_TRUE(arrived(*p));
  std::vector<std::string> heard;
  p->setSingleTapClick([&](const std::shared_ptr<plat::ui::ImageView>& v) {
    heard.push_back(v == p->bigImgView() ? "single" : "other");
  });
  p->setLongTapClick([&](const std::shared_ptr<plat::ui::ImageView>& v) {
    heard.push_back(v == p->bigImgView() ? "long" : "other");
  });
  finger_->tap({50, 50});
  EXPECT_TRUE(heard.empty());  // a double tap may still come
  advance(0.4);
  finger_->longPress({50, 50}, 1.2);
  advance(0.4);
  EXPECT_EQ(heard, (std::vector<std::string>{"single", "long"}));
  EXPECT_EQ(PicImgScrollView::frameWithW(10, 20, {5, 5}), plat::ui::Rect(0, -5, 10, 20));
}

}  // namespace
