// The image browser: the pop-up viewer that grows a tapped thumbnail to
// full screen and downloads the big picture from the loopback resource
// server over it, double-tap zoom, the close back onto the tapped place,
// saving with the watermark at twice its size, and the plain preview.
#include "app/ui/BQImageBrowserView.h"

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "tests/app/ui/PictureViewerTestSupport.h"

namespace {

namespace pvt = pictureviewertest;

class ImageBrowserTest : public pvt::PictureViewerTest {
 protected:
  // Nothing has to start the growing: it runs from the moment the browser is put in the window, so
  // a test times its steps from this call.
  std::shared_ptr<BQImageBrowserView> popUp(const std::string& address) {
    auto browser = BQImageBrowserView::initWithThumbnail(thumbnail_, address, from_);
    window_->addSubview(browser);
    return browser;
  }
  // The place of the tapped thumbnail in the window. The picture grows out of it and must land on
  // it again when the browser closes.
  const plat::ui::Rect from_{30, 300, 60, 40};
  plat::ui::Image::Ptr thumbnail_ = pvt::solidPicture(60, 40, pvt::kGreen);
};

TEST_F(ImageBrowserTest, TheThumbnailGrowsIn05SecondsThenTheBigPictureReplacesIt) {
  const std::string address = servePicture("big.png", 300, 200, pvt::kRed);
  auto browser = popUp(address);
  EXPECT_EQ(browser->frame(), window_->bounds());
  EXPECT_EQ(browser->imageView()->image(), thumbnail_);
  // The frame already reads full size although the growing has just begun, so it can't tell
  // whether the animation is over; the timing is checked through the requests instead.
  EXPECT_EQ(browser->imageView()->frame(), browser->bounds());
  EXPECT_EQ(browser->scrollView()->maximumZoomScale(), 2);
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  // The two steps lie on either side of the half second, at 0.49 and 0.51. The settle() between
  // them gives an early request the chance to reach the server, so that the count of 0 means
  // something.
  advance(0.49);
  settle();
  EXPECT_EQ(pictureRequests("big.png"), 0u);  // not before the growing ends
  advance(0.02);
  ASSERT_TRUE(runUntil([&] { return browser->imageView()->image() != thumbnail_; }));
  EXPECT_EQ(browser->imageView()->image()->pixelWidth(), 300);
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  EXPECT_EQ(pictureRequests("big.png"), 1u);
}

TEST_F(ImageBrowserTest, AFailedDownloadKeepsTheThumbnailAndNoAddressDownloadsNothing) {
  for (const std::string& address : {pictureAddress("missing.png"), std::string()}) {
    SCOPED_TRACE(address);
    auto browser = popUp(address);
    advance(0.5);
    if (!address.empty()) {
      // Without this wait the checks below could pass merely because the download had not been
      // tried yet.
      ASSERT_TRUE(runUntil([&] { return pictureRequests("missing.png") == 1; }));
    }
    settle();
    EXPECT_EQ(browser->imageView()->image(), thumbnail_);
    EXPECT_TRUE(browser->activityIndicator()->isHidden());
    EXPECT_EQ(browser->imageView()->frame(), browser->bounds());
    browser->removeFromSuperview();
  }
  // The total covers both rounds: one request for the address that fails and none for the empty
  // one.
  EXPECT_EQ(server_.recordedRequests().size(), 1u);
}

TEST_F(ImageBrowserTest, DoubleTapsZoomToTwoCentredOnThePointAndBack) {
  auto browser = popUp("");
  advance(0.5);
  const plat::ui::Point tap{200, 300};
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(browser->scrollView()->zoomScale(), 2);
  // The tapped point comes to the middle of the screen.
  EXPECT_EQ(browser->scrollView()->contentOffset(),
            (plat::ui::Point{2 * tap.x - pvt::kScreenWidth / 2, 2 * tap.y - pvt::kScreenHeight / 2}));
  EXPECT_EQ(browser->imageView()->center(), (plat::ui::Point{pvt::kScreenWidth, pvt::kScreenHeight}));
  advance(0.4);
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(browser->scrollView()->zoomScale(), 1);
  advance(0.4);
  // Still in the window after the wait, so neither tap of a pair was taken for the single tap that
  // closes.
  EXPECT_EQ(browser->superview(), window_.get());
}

TEST_F(ImageBrowserTest, ClosingWhileZoomedAndScrolledLandsOnTheTappedPlace) {
  auto browser = popUp("");
  advance(0.5);
  finger_->tap({100, 100}, 2);
  advance(0.4);
  browser->scrollView()->setContentOffset({150, 210});
  finger_->tap({160, 284});
  advance(0.36);  // the double tap has failed: closing
  // Converting to window coordinates takes in the zoom of 2 and the scroll of (150, 210), so the
  // close must make up for both to land on from_. The end values can be read while the animation
  // still runs; the view leaves the window only afterwards.
  EXPECT_EQ(browser->imageView()->convertRectToView(browser->imageView()->bounds(), nullptr), from_);
  EXPECT_DOUBLE_EQ(browser->alpha(), 0);
  EXPECT_EQ(browser->superview(), window_.get());
  advance(0.5);
  EXPECT_FALSE(browser->superview());
}

TEST_F(ImageBrowserTest, ALongPressSavesThePictureWithTheMarkAtTwiceItsSize) {
  auto browser = popUp(servePicture("big.png", 1000, 1000, pvt::kRed));
  advance(0.5);
  ASSERT_TRUE(runUntil([&] { return browser->imageView()->image() != thumbnail_; }));
  finger_->longPress({160, 284}, 1.2);
  advance(0.4);
  EXPECT_EQ(browser->superview(), window_.get());  // the press was no tap
  auto sheet = pvt::shownSheet(*window_);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->otherTitles(), (std::vector<std::string>{LangUtil::langForKey("save", "tobrek")}));
  EXPECT_EQ(pvt::sheetRow(*sheet, 1)->currentTitle(), LangUtil::langForKey("cancel", "tobrek"));
  // An ASSERT inside the lambda leaves only the lambda, so the photo count after it also guards
  // against a tap that failed.
  const auto photos = saveWithMark(60, 30, [&] { ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 0))); });
  ASSERT_EQ(photos.size(), 1u);
  // The 60 by 30 mark is drawn 120 by 60 and keeps 20 pixels from the right and bottom edges: 1000
  // - 120 - 20 = 860 and 1000 - 60 - 20 = 920.
  pvt::expectMarkAt(*photos[0], plat::ui::Rect(860, 920, 120, 60), pvt::kBlue, pvt::kRed);
  EXPECT_EQ(overlayText(), LangUtil::langForKey("saveSuccess", "tobrek"));
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs().back()->superview(), browser.get());
  // Cancel saves nothing.
  advance(2.5);
  finger_->longPress({160, 284}, 1.2);
  advance(0.4);
  sheet = pvt::shownSheet(*window_);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 1)));
  settle();
  // The one photo is the first save; the cancelled sheet added none.
  EXPECT_EQ(plat::ui::LocalSavedPhotosAlbum::photoPaths().size(), 1u);
}

TEST_F(ImageBrowserTest, ThePlainPreviewTakesDoubleTapsOnly) {
  auto browser = BQImageBrowserView::initWithImage(thumbnail_);
  window_->addSubview(browser);
  EXPECT_EQ(browser->imageView()->frame(), browser->bounds());
  EXPECT_EQ(browser->imageView()->image(), thumbnail_);
  EXPECT_TRUE(browser->pathBig().empty());
  ASSERT_EQ(browser->gestureRecognizers().size(), 1u);
  finger_->tap({160, 284});
  // Longer than the 0.36 seconds after which a single tap starts closing the pop-up, so a close
  // would show in the checks below, in the alpha too.
  advance(0.6);
  finger_->longPress({160, 284}, 1.2);
  advance(0.6);
  EXPECT_EQ(browser->superview(), window_.get());
  EXPECT_FALSE(pvt::shownSheet(*window_));
  EXPECT_DOUBLE_EQ(browser->alpha(), 1);
  finger_->tap({160, 284}, 2);
  EXPECT_DOUBLE_EQ(browser->scrollView()->zoomScale(), 2);
}

}  // namespace
