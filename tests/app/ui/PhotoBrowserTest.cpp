// The photo browser over an album list: the item label, paging by swipes,
// the request for more items at the end and the album's answer, video items
// and their player, the full pictures from the item or the loopback
// resource server, closing in any state, and the drawn browser. Also the
// album item's addresses.
#include "app/ui/PhotoBrowserView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/NotificationUtil.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/ui/PictureViewerTestSupport.h"

namespace {

namespace pvt = pictureviewertest;

// An album item of the resource server with the given type and pictures.
std::shared_ptr<DownloadPhoto> albumItem(const std::string& type, const std::string& uri,
                                         plat::ui::Image::Ptr thumbnail, plat::ui::Image::Ptr image = nullptr) {
  auto item = std::make_shared<DownloadPhoto>();
  item->set_Type(type);
  item->setURI(uri);
  item->setThumbnail(std::move(thumbnail));
  item->setImage(std::move(image));
  return item;
}

class PhotoBrowserTest : public pvt::PictureViewerTest {
 protected:
  void SetUp() override {
    PictureViewerTest::SetUp();
    host_ = std::make_shared<BaseViewController>();
    window_->setRootViewController(host_);
    host_->view();
    moreRequests_ = NotificationUtil::registerNotification(
        this, [this](const plat::Notification& n) { askedBy_.push_back(n.object.get()); },
        PhotoBrowserView::kMoreRequestNotification);
  }
  // `count` photo items whose full pictures the item holds already.
  void fill(int count) {
    for (int i = 0; i < count; ++i) {
      photos_->push_back(std::make_shared<AssetPhoto>(pvt::solidPicture(8, 8, pvt::kGreen),
                                                      pvt::solidPicture(80, 80, pvt::kBlue)));
    }
  }
  std::shared_ptr<PhotoBrowserView> open(int32_t index) {
    auto browser = PhotoBrowserView::initWithPhotoArray(photos_, index, from_, host_);
    if (browser) window_->addSubview(browser);
    advance(0.5);
    return browser;
  }
  void swipeLeft() {
    finger_->swipe({260, 300}, {100, 300});
    advance(0.6);
  }
  void swipeRight() {
    finger_->swipe({60, 300}, {220, 300});
    advance(0.6);
  }
  static void newLoad() { NotificationUtil::postNotification(PhotoBrowserView::kNewLoadNotification); }

  const plat::ui::Rect from_{40, 120, 80, 80};
  std::shared_ptr<PhotoArray> photos_ = std::make_shared<PhotoArray>();
  std::shared_ptr<BaseViewController> host_;
  plat::ObserverToken moreRequests_;
  std::vector<const void*> askedBy_;
};

TEST_F(PhotoBrowserTest, TheLabelCountsTheItemAndSwipesPage) {
  fill(12);
  auto browser = open(2);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->labelProgress()->text(), "3/12");
  EXPECT_EQ(browser->labelProgress()->frame(), plat::ui::Rect(8, 532, 300, 30));
  EXPECT_EQ(browser->imageView()->image(), (*photos_)[2]->image());
  swipeLeft();
  EXPECT_EQ(browser->currentPhotoIndex(), 3);
  EXPECT_EQ(browser->currentPhoto(), (*photos_)[3]);
  EXPECT_EQ(browser->labelProgress()->text(), "4/12");
  swipeRight();
  swipeRight();
  swipeRight();
  EXPECT_EQ(browser->labelProgress()->text(), "1/12");
  swipeRight();  // nothing before the first
  EXPECT_EQ(browser->currentPhotoIndex(), 0);
  EXPECT_TRUE(askedBy_.empty());
  EXPECT_FALSE(PhotoBrowserView::initWithPhotoArray(photos_, 12, from_, host_));
  EXPECT_FALSE(PhotoBrowserView::initWithPhotoArray(photos_, -1, from_, host_));
}

TEST_F(PhotoBrowserTest, SwipingPastTheLastAsksForMoreAndWaitsForTheAlbum) {
  fill(3);
  auto browser = open(2);
  ASSERT_TRUE(browser);
  swipeLeft();
  ASSERT_EQ(askedBy_.size(), 1u);
  EXPECT_EQ(askedBy_[0], browser.get());
  EXPECT_TRUE(browser->bWaitingNewDataNotify());
  EXPECT_FALSE(browser->activityIndicator()->isHidden());
  // While waiting: swipes, double taps and long presses do nothing.
  swipeRight();
  swipeLeft();
  finger_->tap({160, 284}, 2);
  advance(0.4);
  finger_->longPress({160, 284}, 1.2);
  advance(0.4);
  EXPECT_EQ(browser->currentPhotoIndex(), 2);
  EXPECT_EQ(askedBy_.size(), 1u);
  EXPECT_DOUBLE_EQ(browser->scrollView()->zoomScale(), 1);
  EXPECT_FALSE(plat::ui::DialogView::topmost<plat::ui::ActionSheet>());
  // The album found nothing more: the last item stays.
  newLoad();
  EXPECT_FALSE(browser->bWaitingNewDataNotify());
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  EXPECT_EQ(browser->currentPhotoIndex(), 2);
  EXPECT_EQ(browser->labelProgress()->text(), "3/3");
  // Again, and this time the album brings two more: on to the next.
  swipeLeft();
  ASSERT_EQ(askedBy_.size(), 2u);
  fill(2);
  newLoad();
  advance(0.5);
  EXPECT_EQ(browser->currentPhotoIndex(), 3);
  EXPECT_EQ(browser->labelProgress()->text(), "4/5");
  EXPECT_EQ(browser->imageView()->image(), (*photos_)[3]->image());
}

TEST_F(PhotoBrowserTest, AVideoShowsThePlayButtonAndPlaysInThePlayerScreen) {
  serveVideo("2026/03/14/9-7.mp4");
  photos_->push_back(albumItem("2", "2026/03/14/9-7-s.jpg", pvt::solidPicture(8, 8, pvt::kRed)));
  auto browser = open(0);
  ASSERT_TRUE(browser);
  EXPECT_FALSE(browser->playButton()->isHidden());
  EXPECT_EQ(browser->playButton()->frame(), plat::ui::Rect(130, 254, 60, 60));
  EXPECT_EQ(browser->imageView()->image(), (*photos_)[0]->thumbnail());
  settle();
  EXPECT_EQ(pictureRequests("2026/03/14/9-7.jpg"), 0u);
  EXPECT_TRUE(server_.recordedRequests().empty());
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  ASSERT_TRUE(finger_->tapView(*browser->playButton()));
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(host_->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->isVisible());  // on screen at once: no transition
  EXPECT_EQ(player->mediaURL(), AppServerMgr::sharedInstance().getResUrl() + "user/video/2026/03/14/9-7.mp4");
  EXPECT_TRUE(player->bAutoPlay());
  EXPECT_EQ(player->parentView(), browser);
  // The player holds the browser, which holds the presenting screen: closing
  // the player lets them all go.
  ASSERT_TRUE(runUntil([&] { return videoRequests("2026/03/14/9-7.mp4") == 1; }));
  host_->dismissViewControllerAnimated(false);
  advance(1);
  std::weak_ptr<AVPlayerMp4ViewController> gone = player;
  player.reset();
  EXPECT_TRUE(gone.expired());
}

TEST_F(PhotoBrowserTest, APhotoShowsItsFullPictureOrDownloadsIt) {
  const std::string served = servePicture("2026/03/14/9-1.jpg", 90, 60, pvt::kRed);
  photos_->push_back(albumItem("1", "2026/03/14/9-1-s.jpg", pvt::solidPicture(9, 6, pvt::kGreen)));
  photos_->push_back(albumItem("1", "2026/03/14/9-2-s.jpg", pvt::solidPicture(9, 6, pvt::kGreen)));
  photos_->push_back(std::make_shared<Photo>());  // no pictures, no address
  auto browser = open(0);
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->playButton()->isHidden());
  EXPECT_EQ((*photos_)[0]->getOriginURL(), served);
  ASSERT_TRUE(runUntil([&] { return browser->imageView()->image()->pixelWidth() == 90; }));
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  // A failed download leaves the thumbnail.
  swipeLeft();
  ASSERT_TRUE(runUntil([&] { return pictureRequests("2026/03/14/9-2.jpg") == 1; }));
  settle();
  EXPECT_EQ(browser->imageView()->image(), (*photos_)[1]->thumbnail());
  EXPECT_TRUE(browser->activityIndicator()->isHidden());
  // An item without pictures or address shows nothing and asks nothing.
  const size_t requests = server_.recordedRequests().size();
  swipeLeft();
  settle();
  EXPECT_FALSE(browser->imageView()->image());
  EXPECT_EQ(server_.recordedRequests().size(), requests);
}

TEST_F(PhotoBrowserTest, ASingleTapClosesIn05SecondsInAnyState) {
  fill(2);
  for (bool waiting : {false, true}) {
    SCOPED_TRACE(waiting);
    auto browser = open(static_cast<int32_t>(photos_->size()) - 1);
    ASSERT_TRUE(browser);
    if (waiting) swipeLeft();
    EXPECT_EQ(browser->bWaitingNewDataNotify(), waiting);
    browser->scrollView()->setContentOffset({0, 30});
    finger_->tap({160, 284});
    advance(0.36);
    EXPECT_EQ(browser->imageView()->convertRectToView(browser->imageView()->bounds(), nullptr), from_);
    EXPECT_DOUBLE_EQ(browser->alpha(), 0);
    EXPECT_TRUE(browser->isObserving());
    advance(0.5);
    EXPECT_FALSE(browser->superview());
    EXPECT_FALSE(browser->isObserving());
    // Closed, it no longer hears the album.
    const int32_t index = browser->currentPhotoIndex();
    fill(1);
    newLoad();
    EXPECT_EQ(browser->currentPhotoIndex(), index);
  }
}

TEST_F(PhotoBrowserTest, ALongPressOffersTheSaveSheetAndADoubleTapZooms) {
  fill(1);
  auto browser = open(0);
  ASSERT_TRUE(browser);
  finger_->longPress({160, 284}, 1.2);
  advance(0.4);
  auto sheet = plat::ui::DialogView::topmost<plat::ui::ActionSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  EXPECT_TRUE(sheet->clickButtonWithTitle("保存"));
  settle();
  EXPECT_TRUE(plat::ui::LocalSavedPhotosAlbum::photoPaths().empty());
  EXPECT_EQ(browser->superview(), window_.get());
  const plat::ui::Point tap{100, 400};
  finger_->tap(tap, 2);
  EXPECT_DOUBLE_EQ(browser->scrollView()->zoomScale(), 2);
  EXPECT_EQ(browser->scrollView()->contentOffset(),
            (plat::ui::Point{2 * tap.x - pvt::kScreenWidth / 2, 2 * tap.y - pvt::kScreenHeight / 2}));
}

TEST_F(PhotoBrowserTest, TheBrowserIsDrawnWithTheDownloadedPictureAndItsLabel) {
  servePicture("2026/03/14/9-5.jpg", 320, 240, pvt::kRed);
  photos_->push_back(albumItem("1", "2026/03/14/9-5-s.jpg", pvt::solidPicture(8, 6, pvt::kGreen)));
  photos_->push_back(albumItem("1", "2026/03/14/9-6-s.jpg", pvt::solidPicture(8, 6, pvt::kGreen)));
  auto browser = open(0);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(runUntil([&] { return browser->imageView()->image()->pixelWidth() == 320; }));
  auto picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  // The picture fills the width, centred; black above it; the label in white.
  EXPECT_EQ(pvt::argbAt(*picture, 160, 284), pvt::kRed);
  EXPECT_EQ(pvt::argbAt(*picture, 160, 100), 0xFF000000u);
  bool white = false;
  for (int x = 8; x < 60 && !white; ++x) {
    for (int y = 532; y < 562 && !white; ++y) white = pvt::argbAt(*picture, x, y) == 0xFFFFFFFFu;
  }
  EXPECT_TRUE(white);
  EXPECT_EQ(browser->labelProgress()->text(), "1/2");
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/photo-browser.png"));
  }
}

TEST(PhotoItemTest, TheOriginAddressFollowsTheType) {
  const std::string base = AppServerMgr::sharedInstance().getResUrl();
  struct Case {
    std::string type, uri, address;
  };
  for (const Case& c : {Case{"2", "2026/03/14/9-7-s.jpg", base + "user/video/2026/03/14/9-7.mp4"},
                        Case{"1", "2026/03/14/9-7-s.jpg", base + "user/image/2026/03/14/9-7.jpg"},
                        Case{"", "a-s.jpg", base + "user/image/a.jpg"},
                        Case{"2", "", ""}}) {
    SCOPED_TRACE(c.type + " " + c.uri);
    Photo item;
    item.set_Type(c.type);
    item.setURI(c.uri);
    EXPECT_EQ(item.getOriginURL(), c.address);
    EXPECT_EQ(item.isVideo(), c.type == "2");
    EXPECT_FALSE(item.thumbnail());
    EXPECT_FALSE(item.image());
  }
}

}  // namespace
