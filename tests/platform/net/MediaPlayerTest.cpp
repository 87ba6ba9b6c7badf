// The movie player: items from files and from a loopback resource server,
// status changes, the clock-driven play position, the end notice, seeking,
// the periodic observer, and the pictures its layer shows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace {

namespace pn = plat::net;

// Loading runs on the main loop and is waited for with runUntil, while playing runs on a manual
// clock moved by advance. Play positions can therefore be compared exactly, whatever the speed of
// the machine.
class MediaPlayerTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // Gives AppPaths a home for the test; the movies are written to its documents folder.
    home_ = std::make_unique<plat::ScopedTestHome>();
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    // The center is shared by the whole process, so observers left by earlier tests are dropped
    // before this one counts notices.
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
  }
  void TearDown() override {
    // Observers added by a test hold references to its local variables, which are gone by now, so
    // they are removed before anything else is taken down.
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    scoped_.reset();
    home_.reset();
    LoopbackTest::TearDown();
  }
  // A 2.5 s movie of 10 pictures a second.
  std::string movie(const std::string& name, int width = 64, int height = 48) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    // 25 pictures at 10 a second make the 2.5 s. This is an EXPECT because the fatal ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(movietest::writeMovie(path, 25, 10, width, height));
    return path;
  }
  pn::MediaPlayerItem::Ptr readyItem(const std::string& url) {
    auto item = pn::MediaPlayerItem::itemWithURL(url);
    // Waits only until the status leaves Unknown. The item may just as well have failed, so
    // callers check the status where it matters.
    EXPECT_TRUE(runUntil([&] { return item->status() != pn::MediaPlayerItemStatus::Unknown; }));
    return item;
  }
  // The end notice and the periodic ticks that fall due are delivered during this call; the tests
  // look at them right after it without running the main loop.
  void advance(double seconds) { clock_->advance(plat::seconds(seconds)); }

  std::unique_ptr<plat::ScopedTestHome> home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(MediaPlayerTest, AFileItemTurnsReadyLaterWithItsDurationSizeAndLoadedRange) {
  // An upright size, so that swapped width and height would show.
  const std::string path = movie("a.mp4", 90, 160);
  auto item = pn::MediaPlayerItem::itemWithURL("file://" + path);
  std::vector<pn::MediaPlayerItemStatus> heard;
  item->addStatusObserver([&](pn::MediaPlayerItemStatus s) { heard.push_back(s); });
  EXPECT_EQ(item->status(), pn::MediaPlayerItemStatus::Unknown) << "never at once";
  EXPECT_TRUE(item->loadedTimeRanges().empty());
  // Until the item is ready its duration is not even valid, so it must not be divided by its
  // timescale.
  EXPECT_FALSE(item->duration().isValid());
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
  // Comparing the whole list also proves that the status changed only once.
  ASSERT_EQ(heard, std::vector<pn::MediaPlayerItemStatus>{pn::MediaPlayerItemStatus::ReadyToPlay});
  EXPECT_NEAR(static_cast<double>(item->duration().value) / item->duration().timescale, 2.5, 0.01);
  EXPECT_EQ(item->presentationSize(), (plat::ui::Size{90, 160}));
  // A file counts as loaded from the start: one range from 0 over the full 2.5 s.
  ASSERT_EQ(item->loadedTimeRanges().size(), 1u);
  EXPECT_EQ(item->loadedTimeRanges()[0].start, 0);
  EXPECT_NEAR(item->loadedTimeRanges()[0].duration, 2.5, 0.01);
  // A plain path names a file as well.
  EXPECT_EQ(readyItem(path)->status(), pn::MediaPlayerItemStatus::ReadyToPlay);
}

TEST_F(MediaPlayerTest, WhatIsNoMovieFails) {
  const std::string text = plat::AppPaths::documents() + "/note.mp4";
  ASSERT_TRUE(plat::FileManager::writeAtomically(text, std::string(4000, 'p')));
  // In turn: a file that is no movie despite its name, a file that does not exist, a path without
  // a root, a scheme the player does not take, and an empty address.
  for (const std::string& url : {"file://" + text, std::string("file:///nowhere/gone.mp4"), std::string("relative.mp4"),
                                std::string("ftp://127.0.0.1/a.mp4"), std::string()}) {
    SCOPED_TRACE(url);
    // A failure also arrives as a status change, so the same wait serves for items that never
    // become ready.
    auto item = readyItem(url);
    EXPECT_EQ(item->status(), pn::MediaPlayerItemStatus::Failed);
    EXPECT_FALSE(item->error().empty());
    EXPECT_TRUE(item->loadedTimeRanges().empty());
  }
}

TEST_F(MediaPlayerTest, AWebItemIsFetchedWholeAndAMissingOneFails) {
  const std::string path = movie("b.mp4", 160, 90);
  auto bytes = plat::FileManager::contentsOfFile(path);
  ASSERT_TRUE(bytes);
  // Puts the movie's bytes where the server finds them, so the item has to come over HTTP and not
  // from the documents folder.
  nettest::writeFile(folder_ / "res" / "clip.mp4", *bytes);
  auto item = readyItem(url("/live-res/clip.mp4"));
  ASSERT_EQ(item->status(), pn::MediaPlayerItemStatus::ReadyToPlay) << item->error();
  EXPECT_EQ(item->presentationSize(), (plat::ui::Size{160, 90}));
  auto missing = readyItem(url("/live-res/none.mp4"));
  EXPECT_EQ(missing->status(), pn::MediaPlayerItemStatus::Failed);
  // The fetched copies go with their items.
  item.reset();
  missing.reset();
  // Holds only after both items are released, since a fetched copy lives as long as its item. A
  // temporary folder that cannot be listed counts as empty.
  EXPECT_TRUE(plat::FileManager::contentsOfDirectory(plat::AppPaths::temporary()).value_or(
                  std::vector<std::string>{}).empty());
}

TEST_F(MediaPlayerTest, AWebItemPlaysBelowADataFolderNamedRelatively) {
  const std::string path = movie("c.mp4");
  auto bytes = plat::FileManager::contentsOfFile(path);
  ASSERT_TRUE(bytes);
  nettest::writeFile(folder_ / "res" / "clip.mp4", *bytes);
  // As the host names the folder it was given: relative to its working
  // directory.
  const std::string inside = plat::AppPaths::home() + "/again";
  // The home moves only after the movie has been written and read, as movie() uses the home of the
  // moment. The fetched copy then lands below a relative path and must still open.
  ASSERT_TRUE(plat::AppPaths::setHome(std::filesystem::relative(inside, std::filesystem::current_path()).string()));
  auto item = readyItem(url("/live-res/clip.mp4"));
  EXPECT_EQ(item->status(), pn::MediaPlayerItemStatus::ReadyToPlay) << item->error();
}

TEST_F(MediaPlayerTest, TimeRunsOnTheClockOnlyWhilePlayingAndStopsAtTheEndWithOneNotice) {
  auto item = readyItem("file://" + movie("c.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(item);
  int ends = 0;
  // Registered for this item alone, so end notices of other items would not be counted.
  plat::NotificationCenter::defaultCenter().addObserver(
      this, pn::kMediaPlayerItemDidPlayToEndTimeNotification, [&](const plat::Notification&) { ++ends; },
      plat::NotificationObject(item));
  // The clock moves but the player has not been started, so the position must stay at 0.
  advance(1);
  EXPECT_EQ(player->currentTime().value, 0) << "paused at first";
  player->play();
  EXPECT_EQ(player->rate(), 1);
  advance(1.2);
  // Positions come in thousandths of a second, so 1.2 s reads as 1200.
  EXPECT_EQ(player->currentTime().value, 1200);
  player->pause();
  advance(5);
  EXPECT_EQ(player->currentTime().value, 1200);
  player->play();
  // Played time is now 1.2 + 1.2 = 2.4 s, just short of the end at 2.5 s; the 5 s spent paused do
  // not count.
  advance(1.2);
  EXPECT_EQ(ends, 0);
  // This would lead to 2.6 s. The position stops at 2500 instead, and the rate drops to 0.
  advance(0.2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player->rate(), 0) << "stopped at the end";
  EXPECT_EQ(player->currentTime().value, 2500);
  advance(3);
  EXPECT_EQ(ends, 1);
  // Seeking back and playing runs to the end again.
  bool moved = false;
  // A time is a value over a timescale, so {1, 1} is one second and reads back as 1000.
  player->seekToTime({1, 1}, [&](bool finished) { moved = finished; });
  EXPECT_FALSE(moved) << "the completion comes later, on the main loop";
  ASSERT_TRUE(runUntil([&] { return moved; }));
  EXPECT_EQ(player->currentTime().value, 1000);
  player->play();
  // 1 s + 1.5 s lands exactly on the end, which is enough for a second notice.
  advance(1.5);
  EXPECT_EQ(ends, 2);
}

TEST_F(MediaPlayerTest, PlayBeforeReadyStartsWhenReadyAndSeekBeforeReadyDoesNothing) {
  auto item = pn::MediaPlayerItem::itemWithURL("file://" + movie("d.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(item);
  // Starts as true so that the false checked below can only have been written by the completion.
  bool finished = true;
  bool called = false;
  player->seekToTime({2, 1}, [&](bool f) {
    finished = f;
    called = true;
  });
  // Asked for while the item is still loading; the player keeps the wish and starts once the item
  // is ready.
  player->play();
  ASSERT_TRUE(runUntil([&] { return called && item->status() == pn::MediaPlayerItemStatus::ReadyToPlay; }));
  EXPECT_FALSE(finished);
  // The refused seek to 2 s left no trace, and waiting for the item took no play time because the
  // manual clock stood still.
  EXPECT_EQ(player->currentTime().value, 0);
  advance(0.5);
  EXPECT_EQ(player->currentTime().value, 500);
  // Seeking clamps to the movie.
  player->seekToTime({99, 1});
  EXPECT_EQ(player->currentTime().value, 2500);
}

TEST_F(MediaPlayerTest, ThePeriodicObserverTicksOnTheMainLoopUntilRemoved) {
  auto player = pn::MediaPlayer::playerWithItem(readyItem("file://" + movie("e.mp4")));
  std::vector<int64_t> ticks;
  // The interval is in seconds. The integer division turns each reported time into whole seconds.
  const uint64_t token = player->addPeriodicTimeObserverForInterval(1, [&](plat::ui::MovieTime t) {
    ticks.push_back(t.value / t.timescale);
  });
  player->play();
  // 2.2 s pass the marks at 1 s and 2 s, so two ticks are expected from a single advance.
  advance(2.2);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1, 2}));
  // The token returned when the observer was added is what removes it.
  player->removeTimeObserver(token);
  EXPECT_EQ(player->timeObserverCount(), 0u);
  advance(3);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(MediaPlayerTest, ReplacingTheItemPausesTheOldOneAndMuteIsKept) {
  auto first = readyItem("file://" + movie("f.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(first);
  player->setMuted(true);
  player->play();
  advance(0.5);
  // A null item is allowed and leaves the player empty.
  player->replaceCurrentItemWithPlayerItem(nullptr);
  EXPECT_EQ(player->currentItem(), nullptr);
  advance(1);
  // Asked of the item itself, since the player no longer has one. It keeps the 0.5 s it had
  // played.
  EXPECT_EQ(first->currentTime().value, 500) << "the old item stands still";
  EXPECT_TRUE(player->isMuted());
  auto layer = pn::PlayerLayer::playerLayer();
  // The gravity a new layer has before one is set.
  EXPECT_EQ(layer->videoGravity(), pn::kLayerVideoGravityResizeAspect);
  layer->setPlayer(player);
  EXPECT_EQ(layer->player(), player);
}

// ---- The pictures ----

// Frames of known pictures: frame i is the grey level greyOf(i) with a red
// stripe down its left eighth.
constexpr int kStripeDivisor = 8;
// Neighbouring frames are 9 levels apart, so a value that encoding shifts by up to 4 still finds
// its frame. The last one, 16 + 9 * 24 = 232, fits in a byte.
uint8_t greyOf(int index) { return static_cast<uint8_t>(16 + 9 * index); }

// Plays movies whose pictures carry their own number as a grey level, so that a drawn pixel tells
// which frame the layer showed.
class PlayerPicturesTest : public MediaPlayerTest {
 protected:
  // 2.5 s at 10 pictures a second: picture i shows from i / 10 s on.
  std::string knownPictures(const std::string& name, int width = 64, int height = 48) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    EXPECT_TRUE(movietest::writePaintedMovie(path, 25, 10, width, height, [](AVFrame* frame, int index) {
      const uint8_t grey = greyOf(index);
      movietest::fillFrame(frame, {grey, grey, grey});
      // Painted after the grey, which would otherwise cover it. A width of 64 gives a stripe of 8
      // columns.
      movietest::fillColumns(frame, {255, 0, 0}, 0, frame->width / kStripeDivisor);
    }));
    return path;
  }
  // The layer drawn alone, one pixel a point, over a blue background.
  pn::PlayerLayer::Ptr layerFor(const pn::MediaPlayer::Ptr& player, plat::ui::Size size) {
    auto layer = pn::PlayerLayer::playerLayer();
    layer->setFrame({{0, 0}, size});
    // Blue occurs in none of the frames, so a blue pixel means that no picture was drawn there.
    layer->setBackgroundColor(plat::ui::Color::blueColor());
    layer->setPlayer(player);
    return layer;
  }
  static plat::ui::Image::Ptr draw(pn::PlayerLayer& layer) {
    return plat::ui::drawImage(layer.bounds().size, false, 1,
                               [&](plat::ui::GraphicsContext& ctx) { layer.renderInContext(ctx); });
  }
  // The frame whose grey is nearest the pixel; -1 when it is no grey.
  static int frameAt(const plat::ui::Image& picture, int x, int y) {
    const plat::ui::Color c = picture.pixelAt(x, y);
    // The stripe and the background have channels far apart and are turned away here; the margin
    // leaves room for small colour shifts.
    if (std::abs(c.red - c.green) > 0.05 || std::abs(c.green - c.blue) > 0.05) return -1;
    int best = -1;
    // Larger than any difference that can occur, so a grey pixel always gets some frame.
    double distance = 1;
    for (int i = 0; i < 25; ++i) {
      const double d = std::abs(c.green - greyOf(i) / 255.0);
      if (d < distance) {
        distance = d;
        best = i;
      }
    }
    return best;
  }
  // Reads the centre, away from the stripe at the left. -2 means that nothing was drawn at all, as
  // against -1 for a pixel that is not grey.
  static int shownFrame(pn::PlayerLayer& layer) {
    const auto picture = draw(layer);
    return picture ? frameAt(*picture, picture->pixelWidth() / 2, picture->pixelHeight() / 2) : -2;
  }
  static bool isBlue(const plat::ui::Color& c) { return c.blue > 0.9 && c.red < 0.1 && c.green < 0.1; }
  // Looser than the test for blue: the red comes out of an encoded movie, while the background is
  // painted directly.
  static bool isRed(const plat::ui::Color& c) { return c.red > 0.8 && c.green < 0.2 && c.blue < 0.2; }
};

TEST_F(PlayerPicturesTest, TheLayerShowsThePictureOfThePlayersTimeAndAPausedPlayerKeepsIt) {
  auto item = pn::MediaPlayerItem::itemWithURL("file://" + knownPictures("known.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(item);
  auto layer = layerFor(player, {64, 48});
  // Nothing to show yet: the background.
  EXPECT_FALSE(layer->isReadyForDisplay());
  EXPECT_TRUE(isBlue(draw(*layer)->pixelAt(32, 24)));
  ASSERT_TRUE(runUntil([&] { return item->status() == pn::MediaPlayerItemStatus::ReadyToPlay; }));
  EXPECT_TRUE(layer->isReadyForDisplay()) << "ready once its first picture is decoded";
  EXPECT_EQ(shownFrame(*layer), 0) << "a player that has not started shows the first picture";

  player->play();
  // Picture 5 shows from 0.5 s up to 0.6 s, so 0.55 s falls in its middle.
  advance(0.55);
  EXPECT_EQ(shownFrame(*layer), 5);
  // 0.55 + 0.68 = 1.23 s, which lies in picture 12.
  advance(0.68);
  EXPECT_EQ(player->currentTime().value, 1230);
  EXPECT_EQ(shownFrame(*layer), 12);
  player->pause();
  advance(1);
  EXPECT_EQ(shownFrame(*layer), 12) << "paused: the picture stays";
  // Drawing again with no change in time must not step on to the next picture.
  EXPECT_EQ(shownFrame(*layer), 12);

  // Back, then far ahead: the decoding seeks both ways.
  player->seekToTime({300, 1000});
  EXPECT_EQ(shownFrame(*layer), 3);
  player->seekToTime({2200, 1000});
  EXPECT_EQ(shownFrame(*layer), 22);
  // At the end the last picture stays.
  player->play();
  // 2.2 s + 1 s runs past the end, so the player stops by itself on picture 24, the last of the
  // 25.
  advance(1);
  EXPECT_EQ(player->rate(), 0);
  EXPECT_EQ(shownFrame(*layer), 24);
}

struct GravityCase {
  const char* gravity;
  // Where the whole picture lies in the layer's coordinates; it may reach beyond the layer's
  // edges.
  plat::ui::Rect videoRect;
  bool stripeShows;      // the picture's left edge is inside the layer
  bool bandsAboveBelow;  // the background shows above and below
};

// Fitting scales by 100 / 64 to 100 x 75, which leaves bands of 12.5 above and below. Filling
// scales by 100 / 48 to 133.3 x 100, so 16.7 is cut off at each side. Stretching takes the layer's
// bounds as they are.
TEST_F(PlayerPicturesTest, TheGravityFitsFillsOrStretchesThePicture) {
  // 64 x 48 pictures in a 100 x 100 layer.
  const GravityCase cases[] = {
      {pn::kLayerVideoGravityResizeAspect, {0, 12.5, 100, 75}, true, true},
      {pn::kLayerVideoGravityResizeAspectFill, {-100.0 / 6, 0, 400.0 / 3, 100}, false, false},
      {pn::kLayerVideoGravityResize, {0, 0, 100, 100}, true, false},
  };
  auto item = readyItem("file://" + knownPictures("gravity.mp4"));
  ASSERT_EQ(item->status(), pn::MediaPlayerItemStatus::ReadyToPlay);
  auto player = pn::MediaPlayer::playerWithItem(item);
  for (const GravityCase& c : cases) {
    SCOPED_TRACE(c.gravity);
    // A new layer for each case on the same player, which never starts, so every case shows frame
    // 0.
    auto layer = layerFor(player, {100, 100});
    layer->setVideoGravity(c.gravity);
    const plat::ui::Rect rect = layer->videoRect();
    EXPECT_NEAR(rect.origin.x, c.videoRect.origin.x, 1e-9);
    EXPECT_NEAR(rect.origin.y, c.videoRect.origin.y, 1e-9);
    EXPECT_NEAR(rect.size.width, c.videoRect.size.width, 1e-9);
    EXPECT_NEAR(rect.size.height, c.videoRect.size.height, 1e-9);
    const auto picture = draw(*layer);
    ASSERT_TRUE(picture);
    EXPECT_EQ(frameAt(*picture, 50, 50), 0);
    // Fitted or stretched, the stripe covers x from 0 to 12.5, so x = 4 is red. Filled, it is
    // 133.3 / 8 = 16.7 wide and lies wholly in the part cut off at the left.
    EXPECT_EQ(isRed(picture->pixelAt(4, 50)), c.stripeShows);
    // The bands cover y from 0 to 12.5 and from 87.5 to 100, so 5 and 95 fall inside them when
    // there are any.
    EXPECT_EQ(isBlue(picture->pixelAt(50, 5)), c.bandsAboveBelow);
    EXPECT_EQ(isBlue(picture->pixelAt(50, 95)), c.bandsAboveBelow);
    // Without bands the same point near the top must belong to the picture.
    if (!c.bandsAboveBelow) { EXPECT_EQ(frameAt(*picture, 50, 5), 0); }
  }
}

TEST_F(PlayerPicturesTest, AMovieWhosePicturesCannotBeDecodedFailsAndTheLayerKeepsItsBackground) {
  // A good movie whose pictures are said to be of a kind no decoder knows
  // (the sample entry and its decoder description renamed): the header
  // still reads, with the picture size.
  const std::string path = knownPictures("unknown-kind.mp4");
  auto bytes = plat::FileManager::contentsOfFile(path);
  ASSERT_TRUE(bytes);
  for (const char* box : {"mp4v", "esds"}) {
    const size_t at = bytes->find(box);
    ASSERT_NE(at, std::string::npos) << box;
    // Four letters replace four, so the sizes and offsets stored in the movie stay right and only
    // the kind of the pictures is unknown.
    bytes->replace(at, 4, "zzzz");
  }
  ASSERT_TRUE(plat::FileManager::writeAtomically(path, *bytes));
  EXPECT_EQ(plat::ui::MovieAsset::assetWithPath(path)->naturalSize(), (plat::ui::Size{64, 48}));
  ASSERT_TRUE(plat::ui::MovieAsset::assetWithPath(path)->duration().isValid()) << "the header reads";
  // A readable header is not enough: the item fails because its pictures cannot be decoded.
  auto item = readyItem("file://" + path);
  EXPECT_EQ(item->status(), pn::MediaPlayerItemStatus::Failed);
  EXPECT_FALSE(item->error().empty());
  auto player = pn::MediaPlayer::playerWithItem(item);
  auto layer = layerFor(player, {64, 48});
  // Playing a failed item is allowed and must not make a picture appear.
  player->play();
  advance(1);
  EXPECT_FALSE(layer->isReadyForDisplay());
  EXPECT_EQ(layer->videoRect().size.width, 0);
  const auto picture = draw(*layer);
  EXPECT_TRUE(isBlue(picture->pixelAt(32, 24)));
  // This point would lie in the red stripe if any picture had been drawn.
  EXPECT_TRUE(isBlue(picture->pixelAt(2, 2)));
}

}  // namespace
