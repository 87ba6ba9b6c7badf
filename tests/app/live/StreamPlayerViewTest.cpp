// The stream player view on the manual clock with the local stream player
// kit (no events or lengths of its own): the player it sets up, the stall
// rules of the buffer test (a frozen length, an empty buffer, a pause), the
// owner's delayed calls for the kit's events, the restart under a fresh
// address and the view's end; and the local kit left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/TimeUtil.h"
#include "app/live/BQNodeVedioView.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/MainLoop.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/WorkQueue.h"
#include "tests/app/live/LiveTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace streamviewtest {

class Owner : public BQVedioMiniViewDelegate {
 public:
  void onConnecting() override { calls.push_back("connecting"); }
  void onPlaying() override { calls.push_back("playing"); }
  void responeCurrentBufferLen(int64_t length) override { lengths.push_back(length); }
  bool getNewPlayUrlWithBlock(std::function<void(const std::string&)> block) override {
    if (!supplies) return false;
    calls.push_back("fresh url");
    pending = std::move(block);
    return true;
  }
  std::vector<std::string> calls;
  std::vector<int64_t> lengths;
  std::function<void(const std::string&)> pending;
  bool supplies = true;
};

class StreamPlayerViewTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
    owner_ = std::make_shared<Owner>();
  }
  void TearDown() override {
    if (view_) view_->clearAll();
    pass(1);
    view_.reset();
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveTest::TearDown();
  }
  // A started full-window view on `url`, its first connecting call heard.
  void startView(const std::string& url = "rtmp://live.local/live/300004") {
    view_ = BQNodeVedioView::init(window_->bounds());
    window_->addSubview(view_);
    view_->setDelegate(owner_);
    view_->setMediaURL(url);
    view_->start();
    pass(0.1);
    owner_->calls.clear();
  }
  size_t countOf(const char* op) const { return kit_->recorder().callsOf(op).size(); }

  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<Owner> owner_;
  std::shared_ptr<BQNodeVedioView> view_;
};

TEST_F(StreamPlayerViewTest, StartMakesAFillingPlayerWithItsBufferSettings) {
  startView();
  auto player = kit_->lastPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->url(), "rtmp://live.local/live/300004");
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->bufferTime(), 500);
  EXPECT_EQ(player->maxBufferTime(), 1000);
  EXPECT_EQ(player->view(), view_);
  const auto widget = kit_->recorder().callsOf("setupVideoWidget");
  ASSERT_EQ(widget.size(), 1u);
  EXPECT_EQ(widget[0].args["contentMode"].asInt(), static_cast<int>(plat::ui::ContentMode::ScaleAspectFill));
  EXPECT_EQ(plat::AudioSession::sharedInstance().category(), plat::kAudioSessionCategoryPlayAndRecord);
  // convertURL makes the HTTP-FLV address.
  view_->convertURL();
  EXPECT_EQ(view_->mediaURL(), "http://live.local/live/300004.flv");
}

TEST_F(StreamPlayerViewTest, AFrozenBufferAsksForAFreshUrlOnTheFifthTest) {
  startView();
  kit_->queueBufferLengths({3});
  // The first test finds 3 (a change); the next four find it unchanged and
  // do nothing.
  pass(2);
  pass(2 * 4);
  EXPECT_EQ(std::count(owner_->calls.begin(), owner_->calls.end(), "fresh url"), 0);
  EXPECT_EQ(view_->bufferLenSameTiwce(), 4);
  EXPECT_EQ(owner_->lengths, (std::vector<int64_t>(5, 3)));
  // The fifth unchanged test: connecting, then the owner is asked.
  pass(2);
  pass(0.1);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"fresh url", "connecting"}));
  EXPECT_EQ(view_->bufferLenSameTiwce(), 0);
  // The fresh address restarts the view on a new player.
  const size_t players = kit_->players().size();
  owner_->pending("rtmp://live.local/live/300004?fresh");
  EXPECT_EQ(kit_->players().size(), players + 1);
  EXPECT_EQ(kit_->lastPlayer()->url(), "rtmp://live.local/live/300004?fresh");
  EXPECT_TRUE(view_->hasBufferTimer());
}

TEST_F(StreamPlayerViewTest, AnOwnerWithoutUrlsHearsConnectingAtEveryFrozenTest) {
  owner_->supplies = false;
  startView();
  kit_->queueBufferLengths({5});
  pass(2 * 5);
  EXPECT_EQ(view_->bufferLenSameTiwce(), 4);
  for (int test = 1; test <= 3; ++test) {
    pass(2);
    pass(0.1);
    EXPECT_EQ(view_->bufferLenSameTiwce(), 4 + test);
    EXPECT_EQ(std::count(owner_->calls.begin(), owner_->calls.end(), "connecting"), test);
  }
}

TEST_F(StreamPlayerViewTest, AnEmptyBufferAsksAtTheFirstTestSevenSecondsOn) {
  startView();
  // Data first, then an empty buffer from the second test (t = 4 s).
  kit_->queueBufferLengths({5, 0});
  pass(4);
  EXPECT_EQ(view_->notdataTime() > 0, true);
  const int64_t firstEmpty = view_->notdataTime();
  // Tests at 6, 8 and 10 s: 2, 4 and 6 s of an empty buffer ask nothing.
  pass(6);
  EXPECT_EQ(std::count(owner_->calls.begin(), owner_->calls.end(), "fresh url"), 0);
  EXPECT_EQ(view_->notdataTime(), firstEmpty);
  // At 12 s, 8 s after the first empty reading, the owner is asked.
  pass(2);
  EXPECT_EQ(std::count(owner_->calls.begin(), owner_->calls.end(), "fresh url"), 1);
  EXPECT_EQ(view_->notdataTime(), 0);
  EXPECT_EQ(owner_->lengths.front(), 5);
}

TEST_F(StreamPlayerViewTest, APausedViewRunsNoTest) {
  startView();
  kit_->queueBufferLengths({0});
  view_->pasue();
  EXPECT_FALSE(kit_->lastPlayer()->isPlaying());
  const size_t readings = countOf("getBufferLength");
  pass(2 * 10);
  EXPECT_EQ(countOf("getBufferLength"), readings);
  EXPECT_TRUE(owner_->calls.empty());
  EXPECT_TRUE(owner_->lengths.empty());
  // play starts the same player on the address again.
  const size_t players = kit_->players().size();
  view_->play();
  EXPECT_EQ(kit_->players().size(), players);
  EXPECT_TRUE(kit_->lastPlayer()->isPlaying());
}

TEST_F(StreamPlayerViewTest, EventsReachTheOwnerATenthOfASecondLater) {
  startView();
  auto player = kit_->lastPlayer();
  player->report(plat::net::kStreamEventPlaying);
  player->report(plat::net::kStreamEventConnecting);
  EXPECT_TRUE(owner_->calls.empty());
  pass(0.05);
  EXPECT_TRUE(owner_->calls.empty());
  pass(0.06);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"playing", "connecting"}));
  struct Case {
    int code;
    bool connecting;
  };
  const std::vector<Case> cases = {{1001, false}, {1002, true}, {1003, true}, {1004, true},
                                   {1005, true},  {1103, true}, {1101, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    owner_->calls.clear();
    player->report(c.code);
    pass(0.2);
    EXPECT_EQ(owner_->calls.size(), c.connecting ? 1u : 0u);
  }
}

TEST_F(StreamPlayerViewTest, ClearAllEndsTimerAndPlayer) {
  startView();
  auto player = kit_->lastPlayer();
  player->report(plat::net::kStreamEventPlaying);
  view_->clearAll();
  EXPECT_FALSE(view_->hasBufferTimer());
  pass(0.1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(view_->lp(), nullptr);
}

// The kit left alone plays a movie file into the view: the owner hears of
// pictures, the view shows the movie's colours and the buffer grows as
// the clock moves; an address nobody serves ends as a failed stream, which
// the owner hears as connecting.
TEST_F(StreamPlayerViewTest, TheLocalKitLeftAlonePlaysAMovieIntoTheViewAndFailsAnAddressNobodyServes) {
  kit_->setAutomatic(true);
  const std::string movie = plat::AppPaths::documents() + "/stream.mp4";
  ASSERT_TRUE(movietest::writeMovie(movie, 20, 2, 64, 48, {255, 0, 0}, {0, 0, 255}));
  auto open = [&](const std::string& url) {
    if (view_) view_->clearAll();
    owner_->calls.clear();
    view_ = BQNodeVedioView::init(window_->bounds());
    window_->addSubview(view_);
    view_->setDelegate(owner_);
    view_->setMediaURL(url);
    view_->start();
    return kit_->lastPlayer();
  };
  auto reported = [&](int code) {
    const auto reports = kit_->recorder().callsOf("report");
    return !reports.empty() && reports.back().args["code"].asInt() == code;
  };
  auto player = open("file://" + movie);
  ASSERT_TRUE(runUntil([&] { return reported(plat::net::kStreamEventPlaying); }));
  pass(0.2);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"connecting", "playing"}));
  EXPECT_TRUE(player->showsPictures());
  auto picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  const plat::ui::Color first = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
  EXPECT_GT(first.red, 0.8) << "the movie's first picture fills the view";
  EXPECT_LT(first.blue, 0.2);
  const int64_t before = player->getBufferLength();
  EXPECT_GT(before, 0);
  pass(1);
  EXPECT_GT(player->getBufferLength(), before);
  picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  const plat::ui::Color later = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
  EXPECT_GT(later.blue, 0.8) << "then the pictures after it";
  EXPECT_LT(later.red, 0.2);

  auto failing = open("rtmp://live.local/live/300004");
  ASSERT_NE(failing, player);
  ASSERT_TRUE(runUntil([&] { return reported(plat::net::kStreamEventStreamFailed); }));
  pass(0.2);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"connecting", "connecting"})) << "its start's and the failure's";
  EXPECT_FALSE(failing->showsPictures());
  EXPECT_EQ(failing->getBufferLength(), 0);
  EXPECT_FALSE(player->isPlaying()) << "the first view's player was stopped with it";
}

}  // namespace streamviewtest
