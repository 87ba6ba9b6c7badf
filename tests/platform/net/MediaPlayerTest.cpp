// The movie player: items from files and from a loopback resource server,
// status changes, the clock-driven play position, the end notice, seeking
// and the periodic observer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace {

namespace pn = plat::net;

class MediaPlayerTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    home_ = std::make_unique<plat::ScopedTestHome>();
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
  }
  void TearDown() override {
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    scoped_.reset();
    home_.reset();
    LoopbackTest::TearDown();
  }
  // A 2.5 s movie of 10 pictures a second.
  std::string movie(const std::string& name, int width = 64, int height = 48) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    EXPECT_TRUE(movietest::writeMovie(path, 25, 10, width, height));
    return path;
  }
  pn::MediaPlayerItem::Ptr readyItem(const std::string& url) {
    auto item = pn::MediaPlayerItem::itemWithURL(url);
    EXPECT_TRUE(runUntil([&] { return item->status() != pn::MediaPlayerItemStatus::Unknown; }));
    return item;
  }
  void advance(double seconds) { clock_->advance(plat::seconds(seconds)); }

  std::unique_ptr<plat::ScopedTestHome> home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(MediaPlayerTest, AFileItemTurnsReadyLaterWithItsDurationSizeAndLoadedRange) {
  const std::string path = movie("a.mp4", 90, 160);
  auto item = pn::MediaPlayerItem::itemWithURL("file://" + path);
  std::vector<pn::MediaPlayerItemStatus> heard;
  item->addStatusObserver([&](pn::MediaPlayerItemStatus s) { heard.push_back(s); });
  EXPECT_EQ(item->status(), pn::MediaPlayerItemStatus::Unknown) << "never at once";
  EXPECT_TRUE(item->loadedTimeRanges().empty());
  EXPECT_FALSE(item->duration().isValid());
  ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
  ASSERT_EQ(heard, std::vector<pn::MediaPlayerItemStatus>{pn::MediaPlayerItemStatus::ReadyToPlay});
  EXPECT_NEAR(static_cast<double>(item->duration().value) / item->duration().timescale, 2.5, 0.01);
  EXPECT_EQ(item->presentationSize(), (plat::ui::Size{90, 160}));
  ASSERT_EQ(item->loadedTimeRanges().size(), 1u);
  EXPECT_EQ(item->loadedTimeRanges()[0].start, 0);
  EXPECT_NEAR(item->loadedTimeRanges()[0].duration, 2.5, 0.01);
  // A plain path names a file as well.
  EXPECT_EQ(readyItem(path)->status(), pn::MediaPlayerItemStatus::ReadyToPlay);
}

TEST_F(MediaPlayerTest, WhatIsNoMovieFails) {
  const std::string text = plat::AppPaths::documents() + "/note.mp4";
  ASSERT_TRUE(plat::FileManager::writeAtomically(text, std::string(4000, 'p')));
  for (const std::string& url : {"file://" + text, std::string("file:///nowhere/gone.mp4"), std::string("relative.mp4"),
                                std::string("ftp://127.0.0.1/a.mp4"), std::string()}) {
    SCOPED_TRACE(url);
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
  nettest::writeFile(folder_ / "res" / "clip.mp4", *bytes);
  auto item = readyItem(url("/live-res/clip.mp4"));
  ASSERT_EQ(item->status(), pn::MediaPlayerItemStatus::ReadyToPlay) << item->error();
  EXPECT_EQ(item->presentationSize(), (plat::ui::Size{160, 90}));
  auto missing = readyItem(url("/live-res/none.mp4"));
  EXPECT_EQ(missing->status(), pn::MediaPlayerItemStatus::Failed);
  // The fetched copies go with their items.
  item.reset();
  missing.reset();
  EXPECT_TRUE(plat::FileManager::contentsOfDirectory(plat::AppPaths::temporary()).value_or(
                  std::vector<std::string>{}).empty());
}

TEST_F(MediaPlayerTest, TimeRunsOnTheClockOnlyWhilePlayingAndStopsAtTheEndWithOneNotice) {
  auto item = readyItem("file://" + movie("c.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(item);
  int ends = 0;
  plat::NotificationCenter::defaultCenter().addObserver(
      this, pn::kMediaPlayerItemDidPlayToEndTimeNotification, [&](const plat::Notification&) { ++ends; },
      plat::NotificationObject(item));
  advance(1);
  EXPECT_EQ(player->currentTime().value, 0) << "paused at first";
  player->play();
  EXPECT_EQ(player->rate(), 1);
  advance(1.2);
  EXPECT_EQ(player->currentTime().value, 1200);
  player->pause();
  advance(5);
  EXPECT_EQ(player->currentTime().value, 1200);
  player->play();
  advance(1.2);
  EXPECT_EQ(ends, 0);
  advance(0.2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player->rate(), 0) << "stopped at the end";
  EXPECT_EQ(player->currentTime().value, 2500);
  advance(3);
  EXPECT_EQ(ends, 1);
  // Seeking back and playing runs to the end again.
  bool moved = false;
  player->seekToTime({1, 1}, [&](bool finished) { moved = finished; });
  EXPECT_FALSE(moved) << "the completion comes later, on the main loop";
  ASSERT_TRUE(runUntil([&] { return moved; }));
  EXPECT_EQ(player->currentTime().value, 1000);
  player->play();
  advance(1.5);
  EXPECT_EQ(ends, 2);
}

TEST_F(MediaPlayerTest, PlayBeforeReadyStartsWhenReadyAndSeekBeforeReadyDoesNothing) {
  auto item = pn::MediaPlayerItem::itemWithURL("file://" + movie("d.mp4"));
  auto player = pn::MediaPlayer::playerWithItem(item);
  bool finished = true;
  bool called = false;
  player->seekToTime({2, 1}, [&](bool f) {
    finished = f;
    called = true;
  });
  player->play();
  ASSERT_TRUE(runUntil([&] { return called && item->status() == pn::MediaPlayerItemStatus::ReadyToPlay; }));
  EXPECT_FALSE(finished);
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
  const uint64_t token = player->addPeriodicTimeObserverForInterval(1, [&](plat::ui::MovieTime t) {
    ticks.push_back(t.value / t.timescale);
  });
  player->play();
  advance(2.2);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1, 2}));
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
  player->replaceCurrentItemWithPlayerItem(nullptr);
  EXPECT_EQ(player->currentItem(), nullptr);
  advance(1);
  EXPECT_EQ(first->currentTime().value, 500) << "the old item stands still";
  EXPECT_TRUE(player->isMuted());
  auto layer = pn::PlayerLayer::playerLayer();
  EXPECT_EQ(layer->videoGravity(), pn::kLayerVideoGravityResizeAspect);
  layer->setPlayer(player);
  EXPECT_EQ(layer->player(), player);
}

}  // namespace
