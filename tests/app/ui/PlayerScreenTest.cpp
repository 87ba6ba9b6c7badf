// The full-screen player: the surface sized to the video, the time texts,
// the end of the video, automatic start, the slider under a finger,
// unplayable addresses, the application's state, the live menu and the
// drawn screen under a finger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveWatchRoomRightMenu.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/PlayerView.h"
#include "platform/CalendarTimeZone.h"
#include "platform/NotificationCenter.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/ui/VideoTestSupport.h"

namespace {

namespace pn = plat::net;

// The player screens are presented over a plain root controller, so closing can be checked by
// asking that controller what it still presents.
class PlayerScreenTest : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    host_ = std::make_shared<BaseViewController>();
    window_->setRootViewController(host_);
    // Loads the root's view now, so it can take subviews and present at once.
    host_->view();
  }
  // A movie of `frames` pictures (10 a second) of that size.
  std::string movie(int frames, int width = 64, int height = 48) {
    // The counter gives each movie a file of its own, so a new one does not overwrite a file that
    // an earlier player may still have open.
    const std::string path = plat::AppPaths::documents() + "/m" + std::to_string(++movies_) + ".mp4";
    writeMovie(path, frames, width, height);
    return "file://" + path;
  }
  // The address and the automatic start are set before the screen is presented, because its
  // loading depends on them. A test that needs more, such as a parent view or a live model, passes
  // in a screen it has prepared.
  std::shared_ptr<AVPlayerMp4ViewController> present(const std::string& url, bool autoPlay = false,
                                                     std::shared_ptr<AVPlayerMp4ViewController> screen = nullptr) {
    if (!screen) screen = std::make_shared<AVPlayerMp4ViewController>();
    screen->setMediaURL(url);
    screen->setBAutoPlay(autoPlay);
    host_->presentViewController(screen, true);
    screen->view();
    return screen;
  }
  // Ready means that the item's status is decided, which includes failure; the test of the
  // unplayable address relies on this.
  bool ready(const AVPlayerMp4ViewController& screen) {
    return runUntil([&] {
      return screen.playerItem() && screen.playerItem()->status() != pn::MediaPlayerItemStatus::Unknown;
    });
  }
  // A screen that has no player yet, or has given it up, counts as not playing.
  static bool isPlaying(const AVPlayerMp4ViewController& screen) {
    return screen.player() && screen.player()->rate() == 1;
  }
  std::shared_ptr<BaseViewController> host_;
  int movies_ = 0;
};

TEST_F(PlayerScreenTest, TheSurfaceTakesTheVideosShapeCentredOnTheScreen) {
  const plat::ui::Size screenSize{375, 667};
  // The portrait video takes the full height of 667 and is 667 * 9 / 16 = 375.19 wide, a fraction
  // more than the screen. The landscape one takes the full width of 375 and is 210.94 high.
  EXPECT_EQ(AVPlayerMp4ViewController::surfaceSizeFor({9, 16}, screenSize), (plat::ui::Size{667.0 * 9 / 16, 667}));
  EXPECT_EQ(AVPlayerMp4ViewController::surfaceSizeFor({16, 9}, screenSize), (plat::ui::Size{375, 375.0 * 9 / 16}));
  // The numbers of this test hold only for this screen, so the fixture's size is checked first.
  ASSERT_EQ(plat::ui::Screen::mainScreen().bounds().size, screenSize);
  struct Case {
    int width, height;
    plat::ui::Size surface;
  };
  for (const Case& c : {Case{90, 160, {667.0 * 9 / 16, 667}}, Case{160, 90, {375, 375.0 * 9 / 16}}}) {
    SCOPED_TRACE(c.width);
    auto screen = present(movie(10, c.width, c.height));
    EXPECT_EQ(screen->playerView()->frame().size, screenSize) << "the whole view until ready";
    ASSERT_TRUE(ready(*screen));
    EXPECT_EQ(screen->playerView()->frame().size, c.surface);
    EXPECT_EQ(screen->playerView()->center(), (plat::ui::Point{375.0 / 2, 667.0 / 2}));
    EXPECT_EQ(screen->playerView()->playerLayer()->videoGravity(), pn::kLayerVideoGravityResizeAspectFill);
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    // Ten pictures at ten a second last one second.
    EXPECT_EQ(screen->mySlider()->maximumValue(), 1) << "whole seconds of the duration";
    EXPECT_EQ(screen->availableDuration(), 1);
    EXPECT_TRUE(screen->hasTimeObserver());
    // Leaves the root free to present the next case's screen.
    host_->dismissViewControllerAnimated(false);
  }
}

TEST_F(PlayerScreenTest, ConvertTimeWritesHoursMinutesSecondsInEveryTimeZone) {
  AVPlayerMp4ViewController screen;
  // Several zones lie a half or three quarters of an hour off the full hour, so a time text that
  // went through local time would be wrong in its minutes as well as its hours. 3725 seconds are 1
  // h, 2 min and 5 s.
  for (const char* zone : {"Asia/Shanghai", "America/New_York", "Pacific/Chatham", "Asia/Kolkata", "UTC"}) {
    SCOPED_TRACE(zone);
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named(zone));
    EXPECT_EQ(screen.convertTime(3725), "01:02:05");
    EXPECT_EQ(screen.convertTime(75), "00:01:15");
    EXPECT_EQ(screen.convertTime(0), "00:00:00");
  }
}

TEST_F(PlayerScreenTest, AtTheEndThePlayButtonShowsPlayWithTheSliderAtTheEndAndPlayRestartsFromZero) {
  auto screen = present(movie(30));
  ASSERT_TRUE(ready(*screen));
  EXPECT_EQ(screen->mySlider()->maximumValue(), 3);
  EXPECT_EQ(screen->timeLabel()->text(), "00:00:00");
  screen->btnDidTouch(screen->playBtn().get());
  EXPECT_TRUE(screen->playBtn()->isSelected());
  EXPECT_EQ(screen->playBtn()->currentImage()->name(), AVPlayerMp4ViewController::kPauseImage);
  // One second of the test's clock brings one tick of the time observer, which moves the slider
  // and writes the label.
  pass(1);
  EXPECT_EQ(screen->mySlider()->value(), 1);
  EXPECT_EQ(screen->timeLabel()->text(), "00:00:01");
  // Together with the second before, this reaches the end of the 30 pictures, which last three
  // seconds.
  pass(2);
  EXPECT_FALSE(screen->playBtn()->isSelected());
  EXPECT_EQ(screen->playBtn()->currentImage()->name(), AVPlayerMp4ViewController::kPlayImage);
  EXPECT_EQ(screen->mySlider()->value(), screen->mySlider()->maximumValue());
  EXPECT_FALSE(isPlaying(*screen));
  pass(2);
  EXPECT_EQ(screen->mySlider()->value(), 3) << "it stays at the end";

  screen->btnDidTouch(screen->playBtn().get());
  // The slider goes back at once, while the seek itself takes a moment and shows the indicator;
  // playing is therefore checked after the wait below.
  EXPECT_EQ(screen->mySlider()->value(), 0);
  ASSERT_TRUE(runUntil([&] { return !screen->activityIndicator()->isAnimating(); }));
  EXPECT_TRUE(isPlaying(*screen));
  EXPECT_EQ(screen->player()->currentTime().value, 0);
  pass(1);
  EXPECT_EQ(screen->mySlider()->value(), 1);
}

TEST_F(PlayerScreenTest, AutomaticStartComesHalfASecondAfterLoadingAndOtherwiseWaitsForATap) {
  for (const bool autoPlay : {true, false}) {
    SCOPED_TRACE(autoPlay);
    auto parent = std::make_shared<plat::ui::View>();
    host_->view()->addSubview(parent);
    auto screen = std::make_shared<AVPlayerMp4ViewController>();
    // The view given here is hidden once the player has come up and shown again when it closes.
    screen->setParentView(parent);
    present(movie(30), autoPlay, screen);
    ASSERT_TRUE(ready(*screen));
    // Stops just short of the half second, and the next step completes it, so both sides of the
    // limit are seen. The parent is hidden at that moment with or without automatic start.
    pass(0.49);
    EXPECT_FALSE(isPlaying(*screen));
    EXPECT_FALSE(parent->isHidden());
    pass(0.01);
    EXPECT_TRUE(parent->isHidden());
    EXPECT_EQ(isPlaying(*screen), autoPlay);
    pass(1);
    if (!autoPlay) {
      // A second has passed and the time is still 0, so the movie really waits.
      EXPECT_EQ(screen->player()->currentTime().value, 0);
      // A touch outside the controls plays.
      finger_->tap({100, 300});
      EXPECT_TRUE(isPlaying(*screen));
    }
    screen->doneDidTouch(screen->closeBtn().get());
    EXPECT_FALSE(parent->isHidden()) << "shown again on closing";
    // Lets the closing finish before the next round presents a new screen on the same root.
    pass(1);
  }
}

TEST_F(PlayerScreenTest, TheSliderDoesNotJumpWhileHeldAndSeeksOnRelease) {
  auto screen = present(movie(50));
  ASSERT_TRUE(ready(*screen));
  screen->btnDidTouch(screen->playBtn().get());
  pass(1);
  EXPECT_EQ(screen->mySlider()->value(), 1);
  // Converted to window coordinates, since the finger works in those.
  const plat::ui::Rect slider = screen->mySlider()->convertRectToView(screen->mySlider()->bounds(), nullptr);
  const double y = slider.midY();
  auto touch = finger_->down({slider.origin.x + slider.size.width * 0.2, y});
  const float held = screen->mySlider()->value();
  // The movie plays on under the held slider, from second 1 to second 3.
  pass(2);
  EXPECT_EQ(screen->mySlider()->value(), held) << "the ticks leave a held slider alone";
  finger_->move(touch, {slider.origin.x + slider.size.width * 0.6, y});
  // The time is in thousandths: one second before the touch and two during it make 3000. The move
  // to 60 percent has not changed it.
  EXPECT_EQ(screen->player()->currentTime().value, 3000) << "no seek while moving";
  finger_->up(touch);
  const float released = screen->mySlider()->value();
  EXPECT_GT(released, 2);
  ASSERT_TRUE(runUntil([&] { return !screen->activityIndicator()->isAnimating(); }));
  // The seek goes to whole seconds: a slider let go at 2.9 would lead to 2000. Playing goes on
  // afterwards without another tap.
  EXPECT_NEAR(screen->player()->currentTime().value, static_cast<int64_t>(released) * 1000, 1);
  EXPECT_TRUE(isPlaying(*screen));
}

TEST_F(PlayerScreenTest, AnUnplayableAddressShowsTheAlertAndCloseStillCloses) {
  auto parent = std::make_shared<plat::ui::View>();
  host_->view()->addSubview(parent);
  auto screen = std::make_shared<AVPlayerMp4ViewController>();
  screen->setParentView(parent);
  // The file does not exist, so the item ends up failed and ready() still returns true.
  present("file:///nowhere/gone.mp4", false, screen);
  ASSERT_TRUE(ready(*screen));
  const auto dialogs = plat::ui::DialogView::visibleDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->message(), LangUtil::langForKey("palyFail", "tobrek"));
  // A slider change on a failed item must not start a seek, whose end would hide the indicator.
  screen->sliderValueChanged(screen->mySlider().get());
  EXPECT_FALSE(screen->activityIndicator()->isHidden()) << "still busy: no seek before ready";
  // The parent is hidden after the half second even when nothing can be played, so closing has to
  // bring it back here as well.
  pass(0.5);
  EXPECT_TRUE(parent->isHidden());
  screen->doneDidTouch(screen->closeBtn().get());
  EXPECT_FALSE(parent->isHidden());
  pass(1);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
  // Closing gives up the player and its item and takes the surface off the screen, with no player
  // left on it.
  EXPECT_FALSE(screen->player());
  EXPECT_FALSE(screen->playerItem());
  EXPECT_FALSE(screen->playerView()->superview());
  EXPECT_FALSE(screen->playerView()->player());
}

TEST_F(PlayerScreenTest, LeavingTheApplicationPausesAndComingBackPlays) {
  auto screen = present(movie(50));
  ASSERT_TRUE(ready(*screen));
  auto& center = plat::NotificationCenter::defaultCenter();
  // The movie has not been started here, yet the return to the foreground starts it.
  center.postNotificationName(plat::ui::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(isPlaying(*screen)) << "plays whatever it did before";
  center.postNotificationName(plat::ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(isPlaying(*screen));
  center.postNotificationName(plat::ui::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(isPlaying(*screen));
}

TEST_F(PlayerScreenTest, TheMenuButtonComesOnlyWithALiveCourseAndShowsTheRoomMenu) {
  auto plain = present(movie(10));
  EXPECT_FALSE(plain->menuBtn());
  host_->dismissViewControllerAnimated(false);
  pass(1);
  auto model = std::make_shared<LiveModel>();
  // The live model is what makes the menu button appear; the screen built without one above has
  // none.
  auto screen = present(movie(10), false, AVPlayerMp4ViewController::initWithLiveModel(model));
  ASSERT_TRUE(screen->menuBtn());
  const plat::ui::Size image = plat::ui::Image::imageNamed("Menu")->size();
  // The button takes the size of its image and ends 35 points from the right edge.
  EXPECT_EQ(screen->menuBtn()->frame(), plat::ui::Rect(375 - image.width - 35, 70, image.width, image.height));
  ASSERT_TRUE(finger_->tapView(*screen->menuBtn()));
  // The menu opens in its own key window, not in the screen.
  std::shared_ptr<LiveWatchRoomRightMenu> menu;
  for (const auto& v : screen->view()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(v));
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  ASSERT_NE(key, nullptr);
  for (const auto& v : key->subviews()) {
    if (auto m = std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(v)) menu = m;
  }
  ASSERT_TRUE(menu);
  // Lets the menu finish fading in, so its alpha has reached 1.
  pass(0.3);
  EXPECT_EQ(menu->model(), model);
  EXPECT_DOUBLE_EQ(menu->alpha(), 1);
  // The menu sits in a window and not in the player, so closing the player would not remove it.
  menu->cancle();
  pass(0.3);
}

TEST_F(PlayerScreenTest, TheScreenIsDrawnAndAFingerPlaysPausesAndClosesIt) {
  auto screen = present(movie(50));
  // Lets the presentation come to rest, so frames and taps meet the final positions.
  pass(1);
  ASSERT_TRUE(ready(*screen));
  EXPECT_EQ(screen->closeBtn()->currentImage()->name(), AVPlayerMp4ViewController::kCloseImage);
  EXPECT_EQ(screen->closeBtn()->frame(), plat::ui::Rect(375 - 60, 36, 60, 40));
  // Across the screen the play button ends at 52, the slider runs from 55 to 300 and the time
  // label from 307 to 375, so none of them overlap.
  EXPECT_EQ(screen->mySlider()->frame(), plat::ui::Rect(55, 20, 375 - 130, 23));
  // The time label is one line of the 15-point font high.
  EXPECT_EQ(screen->timeLabel()->frame(),
            plat::ui::Rect(375 - 68, 23, 68, plat::ui::Font::systemFontOfSize(15).lineHeight()));
  EXPECT_EQ(screen->playBtn()->frame(), plat::ui::Rect(0, 5, 52, 52));
  auto picture = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), window_->bounds().size);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/video_player_screen.png"));
  }
  ASSERT_TRUE(finger_->tapView(*screen->playBtn()));
  EXPECT_TRUE(isPlaying(*screen));
  // The tap lands on the button and not on the area around it, so one tap changes the state
  // exactly once.
  ASSERT_TRUE(finger_->tapView(*screen->playBtn()));
  EXPECT_FALSE(isPlaying(*screen));
  ASSERT_TRUE(finger_->tapView(*screen->closeBtn()));
  pass(1);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
  // An observer left behind would go on ticking for a closed screen.
  EXPECT_FALSE(screen->hasTimeObserver());
}

}  // namespace
