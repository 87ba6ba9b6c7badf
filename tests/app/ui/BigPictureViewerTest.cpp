// The big-picture viewer over a navigation stack: the page it opens on,
// the reset of zoomed pages when a swipe ends on another page, the top bar
// that a single tap slides in and out, captions with the page label, and
// saving a picture with the watermark to the photo album.
#include "app/ui/LookBigPicViewController.h"

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/ui/PicImgScrollView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/ui/PictureViewerTestSupport.h"

namespace {

namespace pvt = pictureviewertest;
// One page to the next is a screen width plus 20 points. Pages are kScreenWidth wide but placed
// kStep apart, so page i starts at i * kStep and the 20 points show only as a gap while swiping.
constexpr double kStep = pvt::kScreenWidth + 20;

// Each test starts with host_ alone on the navigation stack; open() puts a viewer above it, and
// tests of closing expect host_ or the window to be left as it was.
class BigPictureViewerTest : public pvt::PictureViewerTest {
 protected:
  // The base set-up must come first, because the window it provides takes nav_ as its root here.
  void SetUp() override {
    PictureViewerTest::SetUp();
    host_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(host_);
    window_->setRootViewController(nav_);
    nav_->view();
    advance(1);
  }
  // The viewer over `count` pictures of `size` pixels, opened at `index`
  // from thumbnails on the host screen and pushed on the stack.
  std::shared_ptr<LookBigPicViewController> open(int count, int64_t index, int size = 100,
                                                 const std::vector<std::string>& captions = {}) {
    // The two lists and the thumbnails run in parallel: entry i of each belongs to page i. File
    // names carry the same number, so a test can count requests for one page, such as b2.png.
    std::vector<std::string> big, small;
    std::vector<std::shared_ptr<plat::ui::ImageView>> thumbnails;
    for (int i = 0; i < count; ++i) {
      // Large pictures are red and small ones blue, so a single pixel tells which of the two is in
      // use.
      big.push_back(servePicture("b" + std::to_string(i) + ".png", size, size, pvt::kRed));
      small.push_back(servePicture("s" + std::to_string(i) + ".png", 10, 10, pvt::kBlue));
      // Thumbnails are 30 points wide at steps of 40, so they never overlap; thumbnail 2 starts at
      // x = 90.
      auto thumb = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(10 + 40 * i, 100, 30, 30));
      host_->view()->addSubview(thumb);
      thumbnails.push_back(thumb);
    }
    auto viewer = LookBigPicViewController::init();
    viewer->initWithAllBigUrlArray(big, small, nullptr, index);
    // With no captions the call is left out altogether, so the other tests run the viewer without
    // this part set up.
    if (!captions.empty()) viewer->bigPicDescribe(captions);
    viewer->pushChildViewControllerWithArray(thumbnails);
    nav_->pushViewController(viewer, true);
    // The push is animated; a second of running time lets it end before a test reads frames or
    // touches the screen.
    advance(1);
    return viewer;
  }
  // Waits until every page, also those off the screen, has its large picture and has stopped
  // animating. A wait that runs out gives false, so callers assert on the result before they touch
  // a page.
  bool loaded(const LookBigPicViewController& viewer) {
    return runUntil([&] {
      for (const auto& page : viewer.pages()) {
        if (!page->bigImgView()->image() || page->isAnimate()) return false;
      }
      return true;
    });
  }
  std::shared_ptr<BaseViewController> host_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

// The index counts from 0, so index 2 is the third page and the pager must already stand at 2 *
// kStep, with no swipe made.
TEST_F(BigPictureViewerTest, OpeningAtTheThirdOfFiveShowsItAtOnce) {
  auto viewer = open(5, 2);
  EXPECT_EQ(nav_->topViewController(), viewer);
  EXPECT_DOUBLE_EQ(viewer->view()->alpha(), 1);
  EXPECT_EQ(viewer->pushType(), 1);
  const auto& pager = viewer->bigScr();
  // The pager is one whole step wide, gap included. Paging by its own width therefore lands
  // exactly on page starts.
  EXPECT_EQ(pager->frame(), plat::ui::Rect(0, 0, kStep, pvt::kScreenHeight));
  EXPECT_EQ(pager->contentSize(), (plat::ui::Size{5 * kStep, pvt::kScreenHeight}));
  EXPECT_EQ(pager->contentOffset(), (plat::ui::Point{2 * kStep, 0}));
  EXPECT_EQ(viewer->currentContentOffSet(), (plat::ui::Point{2 * kStep, 0}));
  EXPECT_EQ(viewer->index(), 2);
  const auto pages = viewer->pages();
  ASSERT_EQ(pages.size(), 5u);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i]->frame(), plat::ui::Rect(kStep * i, 0, pvt::kScreenWidth, pvt::kScreenHeight)) << i;
    // The tag of each picture view is its page number, which ties a touched picture to its place
    // in the lists.
    EXPECT_EQ(pages[i]->bigImgView()->tag(), static_cast<int64_t>(i));
  }
  // The third page fills the screen.
  EXPECT_EQ(pages[2]->convertRectToView(pages[2]->bounds(), nullptr),
            plat::ui::Rect(0, 0, pvt::kScreenWidth, pvt::kScreenHeight));
  ASSERT_TRUE(loaded(*viewer));
  // Opening straight at a page must not fetch its picture twice, for instance once for the set-up
  // and once for the scroll.
  EXPECT_EQ(pictureRequests("b2.png"), 1u);
  // The top bar waits above the screen.
  EXPECT_EQ(viewer->topbarview()->frame(), plat::ui::Rect(0, -64, pvt::kScreenWidth, 64));
  // At y = -64 with a height of 64 the bar's lower edge just touches the top of the screen, so
  // none of it shows.
  EXPECT_FALSE(viewer->showtitlebar());
}

// The zoom reset depends on the page where the swipe stops, not on the swipe itself, so the test
// makes one of each kind on the same zoomed page.
TEST_F(BigPictureViewerTest, OnlyASwipeEndingOnAnotherPageResetsTheZoom) {
  auto viewer = open(5, 2);
  ASSERT_TRUE(loaded(*viewer));
  const auto pages = viewer->pages();
  finger_->tap({160, 284}, 2);
  advance(0.4);
  // This has to hold before the drags: at scale 1 the later checks would pass without any reset.
  ASSERT_DOUBLE_EQ(pages[2]->zoomScale(), 2);
  // A short drag settles back on the same page.
  finger_->drag({200, 400}, {160, 400}, 0.2, 4);
  advance(0.4);
  EXPECT_EQ(viewer->bigScr()->contentOffset().x, 2 * kStep);
  EXPECT_DOUBLE_EQ(pages[2]->zoomScale(), 2);
  // A long one ends on the next page: every page is back at 1.
  finger_->drag({300, 400}, {60, 400}, 0.2, 4);
  advance(0.4);
  EXPECT_EQ(viewer->bigScr()->contentOffset().x, 3 * kStep);
  EXPECT_EQ(viewer->currentContentOffSet().x, 3 * kStep);
  EXPECT_EQ(viewer->index(), 3);
  // The loop covers the page that was left as well as the one reached, so coming back to page 2
  // finds it unzoomed too.
  for (const auto& page : pages) EXPECT_DOUBLE_EQ(page->zoomScale(), 1);
}

// A single tap acts only once a second tap can no longer follow, and the slide then takes its own
// time. The waits place the checks inside the slide (0.36 s) and after it (0.66 s).
TEST_F(BigPictureViewerTest, ASingleTapSlidesTheTopBarInAndOutAndIgnoresTapsAndBackMeanwhile) {
  auto viewer = open(3, 0);
  ASSERT_TRUE(loaded(*viewer));
  auto& app = plat::ui::Application::sharedApplication();
  const auto page = viewer->pages()[0];
  finger_->tap({160, 300});
  advance(0.36);  // the double tap has failed: the bar moves
  EXPECT_TRUE(viewer->showtitlebar());
  EXPECT_FALSE(viewer->finsh());
  EXPECT_FALSE(app.isStatusBarHidden());
  // The frame already reads as its end position while the bar is still moving, so finsh() and the
  // interaction flag are what tell a running slide from a finished one.
  EXPECT_EQ(viewer->topbarview()->frame(), plat::ui::Rect(0, 0, pvt::kScreenWidth, 64));
  EXPECT_FALSE(viewer->topbarview()->isUserInteractionEnabled());
  // While it moves, another tap and back are ignored.
  page->singleTapClick()(page->bigImgView());
  viewer->back();
  EXPECT_TRUE(viewer->showtitlebar());
  EXPECT_EQ(nav_->topViewController(), viewer);
  advance(0.3);
  // finsh() turns true again only when the slide is done, which is when taps and back count once
  // more.
  EXPECT_TRUE(viewer->finsh());
  EXPECT_TRUE(viewer->topbarview()->isUserInteractionEnabled());
  // A double tap zooms the page and leaves the bar alone.
  finger_->tap({160, 300}, 2);
  advance(0.4);
  EXPECT_TRUE(viewer->showtitlebar());
  EXPECT_DOUBLE_EQ(page->zoomScale(), 2);
  finger_->tap({160, 300}, 2);
  // The pause also keeps the next single tap from being counted together with this pair.
  advance(0.4);
  // Out again, and in, then the back button leaves the screen.
  finger_->tap({160, 300});
  // 0.7 s covers both the wait for a second tap and the slide, so the bar is at rest when it is
  // checked.
  advance(0.7);
  EXPECT_FALSE(viewer->showtitlebar());
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_EQ(viewer->topbarview()->frame(), plat::ui::Rect(0, -64, pvt::kScreenWidth, 64));
  finger_->tap({160, 300});
  advance(0.7);
  EXPECT_TRUE(viewer->showtitlebar());
  // The wide back area lies over the return picture; both go back.
  ASSERT_EQ(viewer->topbarview()->subviews().size(), 2u);
  // The last subview lies on top and gets the touch first. The bar owns it, and the plain pointer
  // is not used after the tap that closes the viewer.
  auto* backArea = viewer->topbarview()->subviews().back().get();
  ASSERT_TRUE(finger_->tapView(*backArea));
  advance(1);
  EXPECT_EQ(nav_->topViewController(), host_);
}

TEST_F(BigPictureViewerTest, CaptionsShowUnderTheirPagesWithThePageLabel) {
  auto viewer = open(5, 2, 100, {"one", "two", "three", "four", "five"});
  ASSERT_TRUE(viewer->pageLable());
  // The label counts from 1, so index 2 of 5 pictures reads "3/5".
  EXPECT_EQ(viewer->pageLable()->text(), "3/5");
  EXPECT_EQ(viewer->pageLable()->center(), (plat::ui::Point{160, 548}));
  // The label belongs to the viewer's own view and not to the pager, so it stays in place while
  // the pages move under it.
  EXPECT_EQ(viewer->pageLable()->superview(), viewer->view().get());
  std::vector<std::string> captions;
  for (const auto& v : viewer->bigScr()->subviews()) {
    // Captions share the pager with the pages; the cast picks out the labels and skips everything
    // else.
    auto* label = dynamic_cast<plat::ui::Label*>(v.get());
    if (!label) continue;
    captions.push_back(label->text());
    // The text is stored just before, so size() - 1 is this label's page: the third label sees
    // size 3 and must start at 2 * kStep. This also requires the labels to stand in page order.
    EXPECT_EQ(label->frame(), plat::ui::Rect(kStep * (captions.size() - 1), 448, pvt::kScreenWidth, 40));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"one", "two", "three", "four", "five"}));
  finger_->drag({300, 300}, {60, 300}, 0.2, 4);
  advance(0.4);
  EXPECT_EQ(viewer->pageLable()->text(), "4/5");
}

// The picture is 1000 pixels wide, larger than it is shown, so a photo taken from the screen
// instead of the picture would come out at another size.
TEST_F(BigPictureViewerTest, ALongPressSavesThePictureWithTheMarkAtItsOwnSize) {
  auto viewer = open(1, 0, 1000);
  ASSERT_TRUE(loaded(*viewer));
  const std::string saved = LangUtil::langForKey("saveSuccess", "tobrek");
  const std::string failed = LangUtil::langForKey("saveFail", "tobrek");
  // A text equal to its key would mean the lookup found nothing, and the comparisons below would
  // then prove little.
  ASSERT_NE(saved, "saveSuccess");
  struct Case {
    int markWidth, markHeight;
    bool albumFails;
    // The total in the album after this round, not the number added by it.
    size_t photos;
    std::string text;
  };
  // The rounds share one album, so the totals run 1, 2, 2: a marked picture, one saved without a
  // mark, and a refused save that adds nothing.
  for (const Case& c : {Case{60, 30, false, 1, saved}, Case{0, 0, false, 2, saved}, Case{60, 30, true, 2, failed}}) {
    SCOPED_TRACE(c.markWidth);
    // The failure is set or cleared in every round, so none inherits it from the one before. The
    // album's reason, "full", is not shown; the user sees the general saveFail text.
    album_->setFailure(c.albumFails ? std::optional<std::string>("full") : std::nullopt);
    finger_->longPress({160, 300}, 1.2);
    advance(0.4);
    auto sheet = pvt::shownSheet(*window_);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->otherTitles(), (std::vector<std::string>{LangUtil::langForKey("save", "tobrek")}));
    ASSERT_TRUE(pvt::sheetRow(*sheet, 1));
    EXPECT_EQ(pvt::sheetRow(*sheet, 1)->currentTitle(), LangUtil::langForKey("cancel", "tobrek"));
    EXPECT_FALSE(viewer->showtitlebar());  // the press was no tap
    // An ASSERT inside the lambda leaves only the lambda, so the album total is asserted again
    // below before a photo is used.
    const auto photos =
        saveWithMark(c.markWidth, c.markHeight, [&] { ASSERT_TRUE(finger_->tapView(*pvt::sheetRow(*sheet, 0))); });
    ASSERT_EQ(photos.size(), c.photos);
    EXPECT_EQ(overlayText(), c.text);
    EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs().back()->superview(), viewer->view().get());
    if (!c.albumFails) {
      const auto& photo = *photos.back();
      ASSERT_EQ(photo.pixelWidth(), 1000);
      if (c.markWidth > 0) {
        // The mark keeps 20 pixels from the right and bottom edges: 1000 - 60 - 20 = 920 and 1000
        // - 30 - 20 = 950.
        pvt::expectMarkAt(photo, plat::ui::Rect(920, 950, 60, 30), pvt::kBlue, pvt::kRed);
      } else {
        // This pixel lies inside the area a 60 by 30 mark would cover, so red here shows that
        // nothing was drawn.
        EXPECT_EQ(pvt::argbAt(photo, 950, 960), pvt::kRed);
      }
    }
    // The message is still up after 1.99 s and gone by 2.39 s. Waiting it out also leaves the
    // window clear for the next round's press.
    advance(1.99);
    EXPECT_FALSE(plat::ui::ProgressHUD::visibleHUDs().empty());
    advance(0.4);
    EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  }
}

TEST_F(BigPictureViewerTest, AScreenOpenedByFadingGoesAwayByFading) {
  auto viewer = LookBigPicViewController::init();
  viewer->initWithAllImageUrlArray({servePicture("one.png", 10, 10, pvt::kRed)}, nullptr, 0);
  // Given a single list, the viewer uses it for both the small and the large pictures.
  EXPECT_EQ(viewer->smallImgArr(), viewer->bigImgArr());
  viewer->pushChildViewControllerFromCenter();
  EXPECT_EQ(viewer->view()->superview(), window_.get());
  // This way in makes the viewer a child of the navigation controller and puts its view straight
  // on the window; it does not become a page of the stack.
  EXPECT_EQ(viewer->parentViewController(), nav_.get());
  EXPECT_DOUBLE_EQ(viewer->view()->alpha(), 1);
  viewer->popChildViewControllerWithImage(nullptr);
  // Checked at 0.29 s and 0.31 s, just before and just after the end of the fade: the view must
  // stay for the whole fade and leave right after it.
  advance(0.29);
  EXPECT_EQ(viewer->view()->superview(), window_.get());
  advance(0.02);
  EXPECT_FALSE(viewer->view()->superview());
  EXPECT_FALSE(viewer->parentViewController());
}

TEST_F(BigPictureViewerTest, WithBothPicturesCachedTheScreenZoomsBackOntoTheThumbnail) {
  const std::string big = servePicture("b.png", 200, 100, pvt::kRed);
  const std::string small = servePicture("s.png", 20, 10, pvt::kBlue);
  // Both pictures have to be in the cache before the viewer is prepared, since this way of opening
  // and closing is the one for cached pictures.
  ASSERT_TRUE(cache(big));
  ASSERT_TRUE(cache(small));
  auto thumb = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(50, 120, 40, 20));
  host_->view()->addSubview(thumb);
  // The moving picture is placed on the window, so the thumbnail's frame must be turned into
  // window coordinates before the two can be compared.
  const plat::ui::Rect thumbInWindow = thumb->convertRectToView(thumb->bounds(), nullptr);
  auto viewer = LookBigPicViewController::init();
  viewer->initWithAllBigUrlArray({big}, {small}, nullptr, 0);
  viewer->pushChildViewControllerWithArray({thumb});
  // Prepared over the thumbnail with the small picture; nothing shows yet.
  EXPECT_EQ(viewer->pushType(), 1);
  EXPECT_EQ(viewer->parentViewController(), nav_.get());
  EXPECT_EQ(viewer->view()->frame(), plat::ui::Rect(0, 0, pvt::kScreenWidth, pvt::kScreenHeight));
  EXPECT_FALSE(viewer->view()->superview());
  EXPECT_EQ(viewer->snapShotView()->frame(), thumbInWindow);
  ASSERT_TRUE(viewer->snapShotView()->image());
  // A width of 20 identifies the small picture; the large one is 200 pixels wide.
  EXPECT_EQ(viewer->snapShotView()->image()->pixelWidth(), 20);
  EXPECT_FALSE(viewer->snapShotView()->superview());
  // Closing zooms the page's picture back onto the thumbnail under a fading veil.
  const auto page = viewer->pages().front();
  // Preparing has not put the view on the window, so the test does it here to give the closing
  // step something to remove.
  window_->addSubview(viewer->view());
  viewer->popChildViewControllerWithImage(page->bigImgView());
  EXPECT_EQ(viewer->snapShotView()->superview(), window_.get());
  EXPECT_EQ(viewer->zhezhaoView()->superview(), window_.get());
  // Unlike the fading close, the viewer's view goes at once; only the moving picture and the veil
  // remain for the animation.
  EXPECT_FALSE(viewer->view()->superview());
  EXPECT_EQ(viewer->snapShotView()->image(), page->bigImgView()->image());
  // Frame and alpha read as their end values as soon as the animation starts, so both can be
  // checked without waiting.
  EXPECT_EQ(viewer->snapShotView()->frame(), thumbInWindow);
  EXPECT_DOUBLE_EQ(viewer->zhezhaoView()->alpha(), 0);
  advance(0.31);
  EXPECT_FALSE(viewer->snapShotView()->superview());
  EXPECT_FALSE(viewer->zhezhaoView()->superview());
  // Only at the end of the animation is the viewer released from the navigation controller,
  // together with the two helper views.
  EXPECT_FALSE(viewer->parentViewController());
}

}  // namespace
