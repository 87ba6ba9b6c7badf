// The local stream player: a player plays its address through the movie
// player into the view it renders into, reports playing once the first
// picture is decoded, plays on from the start at the movie's end, answers
// a buffer length that grows while pictures flow, and reports a stream
// that cannot be played as failed; a test's scripted mode plays nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace streamplayerkittest {

namespace pn = plat::net;
namespace ui = plat::ui;

// Picture i: its left half the grey streamGreyOf(i), its right half orange.
constexpr int kFrames = 25;
constexpr int kFps = 10;
uint8_t streamGreyOf(int index) { return static_cast<uint8_t>(16 + 9 * index); }

struct HeardEvents : pn::StreamPlayerDelegate {
  void onPlayEvent(int code, const std::string& message) override { events.emplace_back(code, message); }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.first);
    return out;
  }
  bool heard(int code) const {
    for (const auto& e : events) {
      if (e.first == code) return true;
    }
    return false;
  }
  std::vector<std::pair<int, std::string>> events;
};

// A port of the loopback that nothing listens on: bound, read and closed.
uint16_t closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  uint16_t port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

class StreamPlayerKitTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    home_ = std::make_unique<plat::ScopedTestHome>();
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    kit_ = std::make_shared<pn::LocalStreamPlayerKit>();
    view_ = std::make_shared<ui::View>(ui::Rect(0, 0, 80, 60));
    view_->setBackgroundColor(ui::Color::blackColor());
    heard_ = std::make_shared<HeardEvents>();
  }
  void TearDown() override {
    players_.clear();
    kit_.reset();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    scoped_.reset();
    home_.reset();
    LoopbackTest::TearDown();
  }
  // The movie of known pictures served below the resource base.
  std::string servedMovie(const std::string& name) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    EXPECT_TRUE(movietest::writePaintedMovie(path, kFrames, kFps, 64, 48, [](AVFrame* frame, int index) {
      const uint8_t grey = streamGreyOf(index);
      movietest::fillFrame(frame, {grey, grey, grey});
      movietest::fillColumns(frame, {255, 128, 0}, frame->width / 2, frame->width);
    }));
    auto bytes = plat::FileManager::contentsOfFile(path);
    EXPECT_TRUE(bytes);
    nettest::writeFile(folder_ / "res" / "live" / name, bytes ? *bytes : std::string());
    return url("/live-res/live/" + name);
  }
  std::shared_ptr<pn::LocalStreamPlayerKit::Player> player(const std::shared_ptr<HeardEvents>& delegate) {
    auto made = std::dynamic_pointer_cast<pn::LocalStreamPlayerKit::Player>(kit_->makePlayer());
    EXPECT_TRUE(made);
    made->setDelegate(delegate);
    made->setupVideoWidget(view_, ui::ContentMode::ScaleToFill);
    made->setBufferTime(500);
    made->setMaxBufferTime(1000);
    players_.push_back(made);
    return made;
  }
  // Lets time pass on the manual clock and runs what fell due.
  void advance(double seconds) {
    clock_->advance(plat::seconds(seconds));
    plat::MainLoop::main().runUntilIdle();
  }
  ui::Image::Ptr drawView() {
    const ui::Size size = view_->bounds().size;
    return ui::drawImage(size, true, 1, [&](ui::GraphicsContext& ctx) { view_->renderInContext(ctx); });
  }
  // The picture of the movie nearest the grey of the view's left part; -1
  // when it is no grey of the movie (the view's black shows).
  int shownFrame() {
    const auto picture = drawView();
    if (!picture) return -2;
    const ui::Color c = picture->pixelAt(picture->pixelWidth() / 4, picture->pixelHeight() / 2);
    if (std::abs(c.red - c.green) > 0.05 || std::abs(c.green - c.blue) > 0.05 || c.green < 0.04) return -1;
    int best = -1;
    double distance = 1;
    for (int i = 0; i < kFrames; ++i) {
      const double d = std::abs(c.green - streamGreyOf(i) / 255.0);
      if (d < distance) {
        distance = d;
        best = i;
      }
    }
    return best;
  }
  static bool isOrange(const ui::Color& c) { return c.red > 0.85 && c.green > 0.35 && c.green < 0.65 && c.blue < 0.15; }
  static bool isBlack(const ui::Color& c) { return c.red < 0.05 && c.green < 0.05 && c.blue < 0.05; }
  bool showsOnlyBlack() {
    const auto picture = drawView();
    if (!picture) return false;
    for (int y = 0; y < picture->pixelHeight(); y += 5) {
      for (int x = 0; x < picture->pixelWidth(); x += 5) {
        if (!isBlack(picture->pixelAt(x, y))) return false;
      }
    }
    return true;
  }

  std::unique_ptr<plat::ScopedTestHome> home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  std::shared_ptr<pn::LocalStreamPlayerKit> kit_;
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<HeardEvents> heard_;
  std::vector<std::shared_ptr<pn::LocalStreamPlayerKit::Player>> players_;
};

TEST_F(StreamPlayerKitTest, AServedStreamShowsItsPicturesMovingOnAndPlaysOnPastTheMoviesEnd) {
  const std::string address = servedMovie("class.mp4");
  auto lp = player(heard_);
  ASSERT_EQ(lp->startPlay(address), 0);
  EXPECT_TRUE(heard_->events.empty()) << "never at once";
  EXPECT_EQ(lp->getBufferLength(), 0) << "nothing taken in before the first picture";
  EXPECT_TRUE(showsOnlyBlack());

  ASSERT_TRUE(runUntil([&] { return !heard_->events.empty(); }, 60));
  ASSERT_EQ(heard_->codes(), std::vector<int>{pn::kStreamEventPlaying});
  EXPECT_TRUE(lp->showsPictures());
  // The picture fills the view: the grey half and the orange half.
  auto picture = drawView();
  ASSERT_TRUE(picture);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_TRUE(isOrange(picture->pixelAt(70, 30)));
  const int64_t first = lp->getBufferLength();
  EXPECT_GE(first, 500);
  EXPECT_EQ(lp->getBufferLength(), first) << "no time, no pictures: the length stands still";

  advance(0.55);
  EXPECT_EQ(shownFrame(), 5) << "the pictures move on with the clock";
  const int64_t later = lp->getBufferLength();
  EXPECT_NEAR(static_cast<double>(later - first), 550, 1);

  // Past the movie's end the stream goes on from its start, the length
  // still growing, with no event.
  advance(2.0);
  advance(0.3);
  EXPECT_EQ(shownFrame(), 3);
  EXPECT_GT(lp->getBufferLength(), later);
  EXPECT_EQ(heard_->codes(), std::vector<int>{pn::kStreamEventPlaying});
  EXPECT_EQ(lp->mediaPlayer()->rate(), 1);

  // The pictures follow the view's bounds.
  view_->setFrame(ui::Rect(0, 0, 40, 30));
  picture = drawView();
  ASSERT_TRUE(picture);
  EXPECT_EQ(shownFrame(), 3);
  EXPECT_TRUE(isOrange(picture->pixelAt(35, 15)));

  // Stopped: the view's own look, nothing taken in, nothing more told.
  lp->stopPlay();
  EXPECT_FALSE(lp->isPlaying());
  EXPECT_TRUE(showsOnlyBlack());
  EXPECT_EQ(lp->getBufferLength(), 0);
  advance(1);
  EXPECT_EQ(heard_->events.size(), 1u);
}

TEST_F(StreamPlayerKitTest, AStreamThatCannotBePlayedIsReportedFailedAndShowsNothing) {
  nettest::writeFile(folder_ / "res" / "live" / "note.mp4", std::string(4000, 'p'));
  const uint16_t port = closedPort();
  ASSERT_NE(port, 0);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a file the server does not have", url("/live-res/live/none.mp4")},
      {"a server that is not there", "http://127.0.0.1:" + std::to_string(port) + "/live/1.mp4"},
      {"no movie", url("/live-res/live/note.mp4")},
      {"an RTMP address nobody serves", "rtmp://127.0.0.1/live/300004"},
  };
  for (const auto& [what, address] : cases) {
    SCOPED_TRACE(what);
    auto delegate = std::make_shared<HeardEvents>();
    auto lp = player(delegate);
    ASSERT_EQ(lp->startPlay(address), 0) << "playing began; the failure comes later";
    ASSERT_TRUE(runUntil([&] { return !delegate->events.empty(); }, 60));
    ASSERT_EQ(delegate->codes(), std::vector<int>{pn::kStreamEventStreamFailed});
    EXPECT_FALSE(delegate->events.front().second.empty()) << "the message tells why";
    EXPECT_FALSE(lp->showsPictures());
    EXPECT_TRUE(showsOnlyBlack());
    EXPECT_EQ(lp->getBufferLength(), 0);
    lp->stopPlay();
  }
  // An empty address plays nothing and reports nothing.
  auto lp = player(heard_);
  EXPECT_NE(lp->startPlay(""), 0);
  EXPECT_FALSE(lp->isPlaying());
  EXPECT_EQ(lp->mediaPlayer(), nullptr);
}

TEST_F(StreamPlayerKitTest, APlayStoppedOrReplacedBeforeItsFirstPictureTellsNothingOfIt) {
  const std::string address = servedMovie("class.mp4");
  auto stopped = std::make_shared<HeardEvents>();
  auto first = player(stopped);
  ASSERT_EQ(first->startPlay(address), 0);
  first->stopPlay();
  // The same player started again tells of its new play only.
  auto again = std::make_shared<HeardEvents>();
  auto second = player(again);
  ASSERT_EQ(second->startPlay(url("/live-res/live/none.mp4")), 0);
  ASSERT_EQ(second->startPlay(address), 0);
  // A third player on the same address: once it plays, the others have had
  // their time.
  auto third = player(heard_);
  ASSERT_EQ(third->startPlay(address), 0);
  ASSERT_TRUE(runUntil([&] { return heard_->heard(pn::kStreamEventPlaying) && again->heard(pn::kStreamEventPlaying); }, 60));
  EXPECT_TRUE(stopped->events.empty());
  EXPECT_EQ(again->codes(), std::vector<int>{pn::kStreamEventPlaying}) << "no failure of the replaced address";
  EXPECT_FALSE(first->showsPictures());
}

TEST_F(StreamPlayerKitTest, TheScriptedModePlaysNothingAndAnswersWhatTheTestSets) {
  kit_->setAutomatic(false);
  auto lp = player(heard_);
  ASSERT_EQ(lp->startPlay(servedMovie("class.mp4")), 0);
  EXPECT_TRUE(lp->isPlaying());
  EXPECT_EQ(lp->mediaPlayer(), nullptr);
  EXPECT_EQ(lp->getBufferLength(), 0);
  kit_->queueBufferLengths({3, 7});
  EXPECT_EQ(lp->getBufferLength(), 3);
  EXPECT_EQ(lp->getBufferLength(), 7);
  EXPECT_EQ(lp->getBufferLength(), 7) << "the last one stays";
  lp->report(pn::kStreamEventLoading, "loading");
  ASSERT_EQ(heard_->events.size(), 1u);
  EXPECT_EQ(heard_->events.front(), std::make_pair(pn::kStreamEventLoading, std::string("loading")));
  EXPECT_TRUE(showsOnlyBlack());
  const auto ops = kit_->recorder().ops();
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 6),
            (std::vector<std::string>{"makePlayer", "setDelegate", "setupVideoWidget", "setBufferTime",
                                      "setMaxBufferTime", "startPlay"}));
  EXPECT_EQ(kit_->recorder().callsOf("setupVideoWidget").front().args["contentMode"].asInt(),
            static_cast<int>(ui::ContentMode::ScaleToFill));
}

}  // namespace streamplayerkittest
