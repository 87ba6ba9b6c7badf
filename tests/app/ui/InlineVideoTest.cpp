// The inline video view: stored videos fetched once into the caches folder
// from the loopback resource server, the broken-download size rule, the
// fade, closing, looping and the failure toast.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/ui/BQAVPlayerMp4View.h"
#include "app/ui/PlayerView.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/ImageView.h"
#include "tests/app/ui/VideoTestSupport.h"

namespace {

namespace pn = plat::net;

// The folders in the name matter: they appear both in the request path and below the caches
// folder.
constexpr const char* kStored = "2026/03/14/9-1773453600.mp4";

// Adds what the tests share to the video fixture: a view filling the window, a test for real
// playback and the path of a cached copy.
class InlineVideoTest : public videotest::VideoTest {
 protected:
  std::shared_ptr<BQAVPlayerMp4View> makeView() {
    auto view = BQAVPlayerMp4View::initWithFrame(window_->bounds());
    window_->addSubview(view);
    return view;
  }
  // A player may not exist yet while a download runs, so the pointers are tested before the
  // status. Rate 1 is needed too, since an item can be ready while its player stands still.
  static bool playing(const BQAVPlayerMp4View& view) {
    return view.player() && view.player()->currentItem() &&
           view.player()->currentItem()->status() == pn::MediaPlayerItemStatus::ReadyToPlay &&
           view.player()->rate() == 1;
  }
  static std::string cacheFile(const std::string& name) { return plat::AppPaths::caches() + "/" + name; }
};

// Counts the end reports, so a missing or repeated one shows up in the number.
struct DelegateProbe : BQAVPlayerMp4ViewDelegate {
  int ends = 0;
  void playEnd() override { ++ends; }
};

TEST_F(InlineVideoTest, AStoredVideoIsFetchedIntoTheCachesWithItsFoldersAndASecondViewPlaysTheCopy) {
  serveVideo(kStored);
  auto view = makeView();
  // The loading picture already covers a new view, before a name is given.
  EXPECT_FALSE(view->loadView()->isHidden());
  view->playWithName(kStored);
  EXPECT_DOUBLE_EQ(view->alpha(), 1) << "the fade's end state applies at once";
  EXPECT_TRUE(view->downloadRequest());
  EXPECT_FALSE(view->loadView()->isHidden()) << "spinning while it downloads";
  pass(0.3);
  EXPECT_GT(view->angle(), 0) << "the loading picture turns";
  // Waits for the download and for the item to become ready; the cover must be gone by then.
  ASSERT_TRUE(runUntil([&] { return playing(*view); }));
  EXPECT_TRUE(view->loadView()->isHidden());
  const auto fetched = requestsTo("/live-res/user/video/" + std::string(kStored));
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].status, 200);
  bool isDirectory = true;
  ASSERT_TRUE(plat::FileManager::fileExists(plat::AppPaths::caches() + "/2026/03/14", &isDirectory));
  EXPECT_TRUE(isDirectory);
  // Compares the contents byte for byte, so a cut-off copy would fail even if it played.
  EXPECT_EQ(plat::FileManager::contentsOfFile(cacheFile(kStored)),
            plat::FileManager::contentsOfFile(resources() + "/user/video/" + kStored));
  EXPECT_EQ(view->player()->currentItem()->url(), "file://" + cacheFile(kStored));

  // Drops the first view's request, so that the count at the end belongs to the second view alone.
  server_.clearRecordedRequests();
  auto second = makeView();
  second->playWithName(kStored);
  EXPECT_FALSE(second->downloadRequest());
  ASSERT_TRUE(runUntil([&] { return playing(*second); }));
  EXPECT_EQ(server_.recordedCount(), 0u) << "the cached copy plays without a request";
}

TEST_F(InlineVideoTest, ACachedFileUnder2000BytesIsFetchedAgainAndOneOf2000Plays) {
  serveVideo(kStored);
  // The two sizes sit on either side of the rule: 1999 bytes count as a broken download and are
  // fetched again, 2000 are taken as a video.
  for (const size_t size : {size_t{1999}, size_t{2000}}) {
    SCOPED_TRACE(size);
    server_.clearRecordedRequests();
    ASSERT_TRUE(plat::FileManager::createDirectory(plat::AppPaths::caches() + "/2026/03/14", true));
    // Written before the view is asked to play, since playWithName decides between the copy and a
    // download at that moment.
    ASSERT_TRUE(plat::FileManager::writeAtomically(cacheFile(kStored), std::string(size, 'p')));
    auto view = makeView();
    view->playWithName(kStored);
    if (size < 2000) {
      ASSERT_TRUE(runUntil([&] { return playing(*view); }));
      EXPECT_EQ(videoRequests(kStored), 1u);
      EXPECT_GT(plat::FileManager::attributesOfItem(cacheFile(kStored))->size, 2000u) << "the copy is replaced";
    } else {
      EXPECT_FALSE(view->downloadRequest());
      ASSERT_TRUE(view->player()) << "the file is played as it is";
      EXPECT_EQ(view->player()->currentItem()->url(), "file://" + cacheFile(kStored));
      // The file is nothing but the letter p and can't be expected to play. Leaving Unknown is
      // enough to show that the player has tried the file, and no request may follow.
      ASSERT_TRUE(runUntil([&] { return view->player()->currentItem()->status() != pn::MediaPlayerItemStatus::Unknown; }));
      EXPECT_EQ(videoRequests(kStored), 0u);
    }
    // Takes the view out of the window before the next size is tried.
    view->removeFromSuperview();
  }
}

TEST_F(InlineVideoTest, WithoutTheFadeTheLoadingPictureHidesAtOnceAlsoWhileDownloading) {
  serveVideo(kStored);
  // With true the server holds back its answers until releaseAnswers, so the state during the
  // download can be checked without a race.
  startServer(true);
  auto view = makeView();
  view->setIsAlpha(false);
  // Other animations may be pending already, so the count is compared with this one and not with
  // zero.
  const size_t animations = plat::ui::View::pendingAnimationCount();
  view->playWithName(kStored);
  EXPECT_DOUBLE_EQ(view->alpha(), 1);
  EXPECT_TRUE(view->loadView()->isHidden());
  EXPECT_TRUE(view->downloadRequest());
  EXPECT_EQ(plat::ui::View::pendingAnimationCount(), animations) << "no fade";
  pass(0.1);
  // One step turns the picture by 10 degrees or units of angle(). A spin still running after 0.1
  // seconds would have gone further.
  EXPECT_EQ(view->angle(), 10) << "the spin ended after its running step";
  server_.releaseAnswers();
  ASSERT_TRUE(runUntil([&] { return playing(*view); }));
}

TEST_F(InlineVideoTest, TheFirstNamedPlayFadesInFromHalf) {
  // With a movie already in the caches no download starts, and the one added animation can only be
  // the fade.
  ASSERT_TRUE(plat::FileManager::createDirectory(plat::AppPaths::caches() + "/2026/03/14", true));
  writeMovie(cacheFile(kStored));
  auto view = makeView();
  const size_t animations = plat::ui::View::pendingAnimationCount();
  view->playWithName(kStored);
  EXPECT_EQ(plat::ui::View::pendingAnimationCount(), animations + 1) << "the fade";
  // The animation has set its end state at once.
  EXPECT_DOUBLE_EQ(view->alpha(), 1);
  EXPECT_FALSE(view->isAlpha()) << "only the first play fades";
  pass(0.3);
  EXPECT_DOUBLE_EQ(view->alpha(), 1);
}

TEST_F(InlineVideoTest, ATouchDuringTheDownloadClosesTheViewCancelsItAndNoToastFollows) {
  serveVideo(kStored);
  startServer(true);
  auto view = makeView();
  view->playWithName(kStored);
  // The view lets go of its request when touched. This copy of the pointer keeps it alive, so that
  // its cancelled state can still be read.
  auto request = view->downloadRequest();
  ASSERT_TRUE(request);
  // The request reaches the server, which holds its answer.
  runUntil([] { return false; }, 0.2);
  finger_->tap({100, 100});
  EXPECT_TRUE(request->isCancelled());
  EXPECT_FALSE(view->downloadRequest());
  // The answer is let go after the cancelling on purpose: a late one must neither show a toast nor
  // write the file, which the last two checks look at.
  server_.releaseAnswers();
  pass(0.3);
  EXPECT_FALSE(view->superview());
  runUntil([] { return false; }, 0.3);
  EXPECT_EQ(toastText(), "");
  EXPECT_FALSE(plat::FileManager::fileExists(cacheFile(kStored)));
}

TEST_F(InlineVideoTest, AFailedDownloadShowsTheToastAndLeavesTheCover) {
  auto view = makeView();
  // This name was not put on the server with serveVideo, so the fetch fails.
  view->playWithName("2026/03/14/gone.mp4");
  ASSERT_TRUE(runUntil([&] { return !toastText().empty(); }));
  EXPECT_EQ(toastText(), LangUtil::langForKey("palyFailAgain", "tobrek"));
  EXPECT_TRUE(view->loadView()->isHidden());
  EXPECT_TRUE(view->superview());
  EXPECT_FALSE(view->player());
  // A name leading out of the caches folder is refused without a request.
  auto other = makeView();
  // Clears the first view's requests, so that a resource request found below would come from the
  // refused name.
  server_.clearRecordedRequests();
  other->playWithName("../../Documents/x.mp4");
  EXPECT_FALSE(other->downloadRequest());
  runUntil([] { return false; }, 0.2);
  // The first failure's report may still arrive; no resource is asked for.
  for (const auto& request : server_.recordedRequests()) EXPECT_NE(request.path.rfind("/live-res/", 0), 0u) << request.path;
}

TEST_F(InlineVideoTest, ALoopingVideoPlaysAgainAFifthOfASecondAfterItsEnd) {
  const std::string path = plat::AppPaths::documents() + "/loop.mp4";
  writeMovie(path, 20);
  auto view = makeView();
  view->playWithURL("file://" + path);
  ASSERT_TRUE(runUntil([&] { return playing(*view); }));
  // Runs to the end of the movie. The player then stops and goes back to 0 before it starts again.
  pass(2.0);
  EXPECT_EQ(view->player()->rate(), 0) << "ended";
  EXPECT_EQ(view->player()->currentTime().value, 0) << "back at the start";
  // Half of the 0.2 second pause: the player must still stand. The next 0.1 seconds complete it.
  pass(0.1);
  EXPECT_EQ(view->player()->rate(), 0);
  pass(0.1);
  ASSERT_TRUE(runUntil([&] { return view->player()->rate() == 1; }));
  pass(0.5);
  // Time values count milliseconds here, so 0.5 seconds after the restart give 500.
  EXPECT_EQ(view->player()->currentTime().value, 500);
}

TEST_F(InlineVideoTest, WithoutLoopTheVideoStopsOnItsLastFrameOrTellsTheDelegate) {
  const std::string path = plat::AppPaths::documents() + "/once.mp4";
  writeMovie(path, 20);
  auto probe = std::make_shared<DelegateProbe>();
  // One probe serves both rounds, so the order matters: it must still be at 0 after the round
  // without a delegate and at 1 after the other.
  for (const bool withDelegate : {false, true}) {
    SCOPED_TRACE(withDelegate);
    auto view = makeView();
    view->setIsLoop(false);
    if (withDelegate) view->setDelegate(probe);
    // Set before there is a player; the view has to remember it and pass it on when playWithURL
    // makes one.
    view->setMuted(true);
    view->playWithURL("file://" + path);
    EXPECT_TRUE(view->player()->isMuted());
    ASSERT_TRUE(runUntil([&] { return playing(*view); }));
    pass(2.0);
    // Goes well past the 0.2 second pause of a looping video, so a restart would show in the rate
    // and the time.
    pass(1.0);
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_EQ(view->player()->currentTime().value, 2000) << "on the last frame";
    EXPECT_EQ(probe->ends, withDelegate ? 1 : 0);
    view->removeFromSuperview();
  }
}

TEST_F(InlineVideoTest, CloseFlattensTheSurfaceAndRemovesTheViewAfterTheAnimation) {
  const std::string path = plat::AppPaths::documents() + "/close.mp4";
  writeMovie(path);
  auto view = makeView();
  view->playWithURL("file://" + path);
  ASSERT_TRUE(runUntil([&] { return playing(*view); }));
  view->close();
  // The player stops at once, and the transform and alpha already hold their end values, although
  // the view itself is still in the window.
  EXPECT_EQ(view->player()->rate(), 0);
  EXPECT_EQ(view->playerView()->transform(), plat::ui::AffineTransform::makeScale(1, 0.1));
  EXPECT_DOUBLE_EQ(view->alpha(), 0.2);
  // The removal waits for the end of the animation at 0.3 seconds: 0.29 is just before it and the
  // next 0.01 reaches it.
  pass(0.29);
  EXPECT_TRUE(view->superview());
  pass(0.01);
  EXPECT_FALSE(view->superview());
}

}  // namespace
