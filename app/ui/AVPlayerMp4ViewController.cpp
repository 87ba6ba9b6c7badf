/*
 * Plays one movie full screen with a close button, a slider, a clock and a play button laid over
 * the picture. viewDidLoad creates item, player and surface and then the controls; the rest waits
 * until the item reports ReadyToPlay, when the slider gets its range, the surface its size and the
 * periodic clock starts. Taps, autoplay and the end of the movie all pass through btnDidTouch,
 * which flips the play button's selected state and starts or pauses the player to match. Closing
 * pauses at once and releases the player in dealloc1 after the dismissal. mediaURL_ must be set
 * before the view loads.
 */
#include "app/ui/AVPlayerMp4ViewController.h"

#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveWatchRoomRightMenu.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NibUtil.h"
#include "app/ui/PlayerView.h"
#include "platform/CalendarTimeZone.h"
#include "platform/DateFormat.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"

namespace playerscreen {
constexpr const char* kFailKey = "palyFail";
constexpr const char* kFailTable = "tobrek";
constexpr const char* kTimeFormat = "HH:mm:ss";
// The clock formats a number of seconds as a time of day, so it needs a zone without offset for 0
// to read 00:00:00.
constexpr const char* kTimeZone = "UTC";
constexpr const char* kZeroTime = "00:00:00";
constexpr const char* kMinimumTrack = "f2ad2e";
constexpr const char* kMaximumTrack = "5a5a5a";
constexpr double kCloseWidth = 60;
constexpr double kCloseHeight = 40;
constexpr double kCloseY = 36;
constexpr double kCloseFont = 18;
constexpr double kBarHeight = 60;
constexpr double kSliderX = 55;
constexpr double kSliderY = 20;
// Taken off the bar's width for the slider. On a bar 375 wide the slider is 245 wide and runs from
// 55 to 300, clear of the 52 wide play button on its left and of the time label, which starts at
// 307.
constexpr double kSliderSpare = 130;
constexpr double kSliderHeight = 23;
constexpr double kTimeWidth = 68;
constexpr double kTimeY = 23;
constexpr double kTimeFont = 10;
// Sets only the height of the time label; its text is drawn in the smaller kTimeFont.
constexpr double kTimeMeasureFont = 15;
constexpr double kPlayY = 5;
constexpr double kPlaySide = 52;
constexpr double kBusySide = 30;
constexpr double kMenuRightMargin = 35;
constexpr double kMenuY = 70;

// Integer division drops the fraction: value 95 at timescale 10 gives 9. An invalid time gives 0
// without dividing.
int64_t wholeSeconds(plat::ui::MovieTime time) { return time.isValid() ? time.value / time.timescale : 0; }
}  // namespace playerscreen

AVPlayerMp4ViewController::AVPlayerMp4ViewController() = default;

// Covers a page that is freed without dealloc1 having run. After dealloc1 the pointers are null
// and the ids 0, so no observer is removed twice.
AVPlayerMp4ViewController::~AVPlayerMp4ViewController() {
  NotificationUtil::removeObserver(this);
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
}

// Creates the page under a shared_ptr, which viewDidLoad relies on for shared_from_this. A null
// model is allowed and leaves out the menu button.
std::shared_ptr<AVPlayerMp4ViewController> AVPlayerMp4ViewController::initWithLiveModel(
    std::shared_ptr<LiveModel> model) {
  auto screen = std::make_shared<AVPlayerMp4ViewController>();
  screen->liveModel_ = std::move(model);
  return screen;
}

void AVPlayerMp4ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(plat::ui::Color::blackColor());
  // The item, the player, the controls and the timer belong to the page, so their callbacks hold
  // it weakly; strong pointers would keep the page alive through its own members.
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  playerItem_ = plat::net::MediaPlayerItem::itemWithURL(mediaURL_);
  // Registered before the player takes the item, so that a status change caused by loading is not
  // missed.
  statusObserver_ = playerItem_->addStatusObserver([weak](plat::net::MediaPlayerItemStatus) {
    if (auto self = weak.lock()) self->statusChanged();
  });
  player_ = plat::net::MediaPlayer::playerWithItem(playerItem_);
  playerView_ = std::make_shared<PlayerView>(view()->bounds());
  view()->addSubview(playerView_);
  playerView_->setPlayer(player_);
  // Follows the adding of playerView_, so the controls lie above the picture.
  initViews();
  registerNoti();
  // Fires once. Until then the parent view stays visible, and autoplay waits for the same moment.
  hideParentTimer_ = plat::Timer(plat::seconds(kHideParentDelay), false, [weak] {
    if (auto self = weak.lock()) self->hideParent();
  });
}

void AVPlayerMp4ViewController::initViews() {
  namespace ui = plat::ui;
  namespace ps = playerscreen;
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  const ui::Rect bounds = view()->bounds();
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());

  closeBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  closeBtn_->setImage(ui::Image::imageNamed(kCloseImage), ui::kControlStateNormal);
  closeBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(ps::kCloseFont));
  closeBtn_->setFrame(ui::Rect(screen.width - ps::kCloseWidth, ps::kCloseY, ps::kCloseWidth, ps::kCloseHeight));
  closeBtn_->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->doneDidTouch(dynamic_cast<ui::Button*>(&sender));
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(closeBtn_);

  // The bar needs no member: the view hierarchy keeps it, and its children are placed in its own
  // coordinates.
  auto bar = std::make_shared<ui::View>(
      ui::Rect(0, bounds.size.height - ps::kBarHeight, bounds.size.width, ps::kBarHeight));
  view()->addSubview(bar);
  const double barWidth = bar->bounds().size.width;

  mySlider_ = std::make_shared<ui::Slider>(
      ui::Rect(ps::kSliderX, ps::kSliderY, barWidth - ps::kSliderSpare, ps::kSliderHeight));
  mySlider_->setMinimumValue(0);
  // Holds only until the item is ready; statusChanged then puts the movie's length in seconds
  // here.
  mySlider_->setMaximumValue(kSliderInitialMaximum);
  mySlider_->setMinimumTrackTintColor(ImageUtil::colorWithStr(ps::kMinimumTrack));
  mySlider_->setMaximumTrackTintColor(ImageUtil::colorWithStr(ps::kMaximumTrack));
  mySlider_->setThumbImage(ui::Image::imageNamed(kThumbImage), ui::kControlStateNormal);
  // The value is reported when the finger lets go and not during the drag, so one drag causes one
  // seek.
  mySlider_->setContinuous(false);
  mySlider_->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->sliderValueChanged(dynamic_cast<ui::Slider*>(&sender));
      },
      ui::kControlEventValueChanged);
  bar->addSubview(mySlider_);

  timeLabel_ = std::make_shared<ui::Label>(ui::Rect(barWidth - ps::kTimeWidth, ps::kTimeY, ps::kTimeWidth,
                                                    ui::Font::systemFontOfSize(ps::kTimeMeasureFont).lineHeight()));
  // Shown until the first tick writes the real position.
  timeLabel_->setText(ps::kZeroTime);
  timeLabel_->setTextColor(ui::Color::whiteColor());
  timeLabel_->setFont(ui::Font::systemFontOfSize(ps::kTimeFont));
  timeLabel_->setShadowColor(ui::Color::blackColor());
  timeLabel_->setShadowOffset({1, 1});
  bar->addSubview(timeLabel_);

  playBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  playBtn_->setFrame(ui::Rect(0, ps::kPlayY, ps::kPlaySide, ps::kPlaySide));
  playBtn_->setImage(ui::Image::imageNamed(kPlayImage), ui::kControlStateNormal);
  // Selected means playing, so the selected state carries the pause picture.
  playBtn_->setImage(ui::Image::imageNamed(kPauseImage), ui::kControlStateSelected);
  playBtn_->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->btnDidTouch(dynamic_cast<ui::Button*>(&sender));
      },
      ui::kControlEventTouchUpInside);
  bar->addSubview(playBtn_);

  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>();
  activityIndicator_->setFrame(ui::Rect(0, 0, ps::kBusySide, ps::kBusySide));
  activityIndicator_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
  view()->addSubview(activityIndicator_);
  // Turns while the movie loads; statusChanged stops it when the item is ready.
  activityIndicator_->startAnimating();

  // The menu acts on the live model, so without one there is no button for it.
  if (liveModel_) initRightButton();
}

void AVPlayerMp4ViewController::initRightButton() {
  namespace ui = plat::ui;
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  auto image = ui::Image::imageNamed(kMenuImage);
  // A missing image gives a size of zero, and with it a button that takes no room, instead of a
  // null access.
  const ui::Size size = image ? image->size() : ui::Size{};
  menuBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  menuBtn_->setImage(image, ui::kControlStateNormal);
  menuBtn_->setImage(image, ui::kControlStateSelected);
  // Places the button's right edge 35 from the screen's: an image 25 wide on a screen 375 wide
  // starts at x 315.
  menuBtn_->setFrame(ui::Rect(screen.width - size.width - playerscreen::kMenuRightMargin, playerscreen::kMenuY,
                              size.width, size.height));
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  menuBtn_->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->btnShowRightMenu(dynamic_cast<ui::Button*>(&sender));
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(menuBtn_);
}

// Both handlers are registered under this, the same key that dealloc1 and the destructor use to
// remove them together.
void AVPlayerMp4ViewController::registerNoti() {
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto self = weak.lock()) self->WillEnterForeground();
      },
      plat::ui::kApplicationWillEnterForegroundNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto self = weak.lock()) self->didEnterBackground();
      },
      plat::ui::kApplicationDidEnterBackgroundNotification);
}

void AVPlayerMp4ViewController::hideParent() {
  if (parentView_) parentView_->setHidden(true);
  // Goes through the button's own handler, so that the picture on the button changes together with
  // the playback.
  if (autoPlay_) btnDidTouch(playBtn_.get());
}

// Scales the movie in proportion to one side of the screen. On a 400 by 800 screen, a 1600 by 900
// movie becomes 400 by 225, and a 600 by 1200 movie fills the height at 400 by 800. A square movie
// takes the width. A portrait movie can come out wider than the screen: 900 by 1200 gives 600 by
// 800. Neither video side may be zero; the caller checks this.
plat::ui::Size AVPlayerMp4ViewController::surfaceSizeFor(plat::ui::Size video, plat::ui::Size screen) {
  if (video.width < video.height) return {screen.height * video.width / video.height, screen.height};
  return {screen.width, screen.width * video.height / video.width};
}

// Runs on each status report of the item; after dealloc1 has dropped the item, a late report does
// nothing.
void AVPlayerMp4ViewController::statusChanged() {
  if (!playerItem_) return;
  switch (playerItem_->status()) {
    case plat::net::MediaPlayerItemStatus::ReadyToPlay: {
      activityIndicator_->stopAnimating();
      // Set before the clock starts, because timeTick compares the position with this maximum to
      // find the end.
      mySlider_->setMaximumValue(static_cast<float>(playerscreen::wholeSeconds(playerItem_->duration())));
      monitoringPlayback(playerItem_);
      const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
      const plat::ui::Size video = playerItem_->presentationSize();
      // A movie without pictures keeps the full surface.
      if (video.width > 0 && video.height > 0) {
        const plat::ui::Size size = surfaceSizeFor(video, screen);
        playerView_->setFrame(plat::ui::Rect(0, 0, size.width, size.height));
        // The frame was set at the origin, so the surface still has to be moved to the middle of
        // the screen.
        playerView_->setCenter({screen.width / 2, screen.height / 2});
      }
      break;
    }
    case plat::net::MediaPlayerItemStatus::Failed:
      showAlert(LangUtil::langForKey(playerscreen::kFailKey, playerscreen::kFailTable));
      break;
    case plat::net::MediaPlayerItemStatus::Unknown:
      break;
  }
}

void AVPlayerMp4ViewController::monitoringPlayback(const std::shared_ptr<plat::net::MediaPlayerItem>&) {
  // An id other than 0 means the clock is already running, so a second ReadyToPlay does not add
  // another observer.
  if (!player_ || playbackTimeObserver_) return;
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  playbackTimeObserver_ = player_->addPeriodicTimeObserverForInterval(kTimeObserverInterval, [weak](plat::ui::MovieTime) {
    if (auto self = weak.lock()) self->timeTick();
  });
}

void AVPlayerMp4ViewController::timeTick() {
  // The user holds the slider: the finger, not the clock, moves it.
  if (!playerItem_ || mySlider_->state() != plat::ui::kControlStateNormal) return;
  // Position and maximum are both cut to whole seconds: a movie of 9.7 seconds has the maximum 9,
  // and the end is reached when the position reads 9.
  const int64_t now = playerscreen::wholeSeconds(playerItem_->currentTime());
  mySlider_->setValue(static_cast<float>(now), true);
  timeLabel_->setText(convertTime(now));
  if (mySlider_->value() >= mySlider_->maximumValue()) {
    // btnDidTouch flips the state, so it is forced to selected first; the flip then always ends in
    // unselected and paused. A button already unselected would otherwise flip to playing and start
    // the movie over.
    playBtn_->setSelected(true);
    btnDidTouch(playBtn_.get());
  }
}

// Flips the button first and then acts on the new state. A null sender or a released player leaves
// everything as it is.
void AVPlayerMp4ViewController::btnDidTouch(plat::ui::Button* sender) {
  if (!sender || !player_) return;
  sender->setSelected(!sender->isSelected());
  if (sender->isSelected()) {
    // Play at the end means play again. Setting the value moves only the thumb, so the seek to 0
    // is asked for explicitly.
    if (mySlider_->value() >= mySlider_->maximumValue()) {
      mySlider_->setValue(0);
      sliderValueChanged(mySlider_.get());
    }
    player_->play();
  } else {
    player_->pause();
  }
}

void AVPlayerMp4ViewController::sliderValueChanged(plat::ui::Slider* sender) {
  // Seeking waits until the item is ready; before that the slider's range is not yet the movie's.
  if (!sender || !player_ || !playerItem_ ||
      playerItem_->status() != plat::net::MediaPlayerItemStatus::ReadyToPlay) {
    return;
  }
  activityIndicator_->startAnimating();
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  // Timescale 1 makes this whole seconds, so a slider value of 12.7 seeks to 12.
  player_->seekToTime({static_cast<int64_t>(sender->value()), 1}, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    self->activityIndicator_->stopAnimating();
    // Resumes only if the button says playing, so dragging the slider of a paused movie leaves it
    // paused. The player may have been released while the seek was running, hence the second
    // check.
    if (self->playBtn_->isSelected() && self->player_) self->player_->play();
  });
}

void AVPlayerMp4ViewController::btnShowRightMenu(plat::ui::Button*) {
  // Comes before the load, which looks the interface up by the same file name.
  LiveWatchRoomRightMenu::registerInterfaceFile();
  auto menu = std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(
      NibUtil::loadNibViewWithNibName(LiveWatchRoomRightMenu::kInterfaceFile, this));
  // The menu lies in a window of its own.
  if (!menu) return;
  menu->show(liveModel_);
}

// A touch that reaches the page itself works like the play button.
void AVPlayerMp4ViewController::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&,
                                             const plat::ui::Event&) {
  btnDidTouch(playBtn_.get());
}

// Turns seconds into a clock text by reading them as a time on the first day of the epoch: 3725
// gives 01:02:05. Hours wrap after a day, so 86400 reads 00:00:00 again.
std::string AVPlayerMp4ViewController::convertTime(int64_t seconds) {
  // Made on first use and kept, since every tick of the clock asks for a text.
  if (!dateFormatter_) {
    dateFormatter_ = std::make_unique<plat::DateFormatter>(playerscreen::kTimeFormat);
    dateFormatter_->setTimeZone(plat::TimeZone::named(playerscreen::kTimeZone).value_or(plat::TimeZone::gmt()));
  }
  return dateFormatter_->stringFromDate(plat::WallTime(std::chrono::seconds(seconds)));
}

double AVPlayerMp4ViewController::availableDuration() const {
  if (!playerItem_) return 0;
  const auto ranges = playerItem_->loadedTimeRanges();
  if (ranges.empty()) return 0;
  // The end of the first loaded range, in seconds from the start of the movie: a range from 10
  // lasting 5 gives 15. Later ranges are not counted.
  return ranges.front().start + ranges.front().duration;
}

void AVPlayerMp4ViewController::WillEnterForeground() {
  if (player_) player_->play();
}

void AVPlayerMp4ViewController::didEnterBackground() {
  if (player_) player_->pause();
}

void AVPlayerMp4ViewController::doneDidTouch(plat::ui::Button*) {
  // Shown again before the dismissal starts, so that it is there when this page moves away.
  if (parentView_) parentView_->setHidden(false);
  if (player_) player_->pause();
  // Without this, closing before the timer fires would let hideParent hide the parent again and
  // possibly start playback.
  hideParentTimer_.invalidate();
  std::weak_ptr<AVPlayerMp4ViewController> weak =
      std::static_pointer_cast<AVPlayerMp4ViewController>(shared_from_this());
  // The release waits for the end of the animation, so the surface keeps its player while the page
  // is still visible. If the page is freed earlier, the destructor removes the observers.
  dismissViewControllerAnimated(true, [weak] {
    if (auto self = weak.lock()) self->dealloc1();
  });
}

// Observers go first, while item and player still exist to take them back; then the player lets go
// of the item, and both are released. A second call finds null pointers and does no harm.
void AVPlayerMp4ViewController::dealloc1() {
  if (player_) player_->pause();
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  // Cleared so that the destructor does not try to remove the same observer again.
  statusObserver_ = 0;
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
  playbackTimeObserver_ = 0;
  if (player_) player_->replaceCurrentItemWithPlayerItem(nullptr);
  playerItem_.reset();
  player_.reset();
  if (playerView_) {
    // The surface has its own link to the player, which has to be cut as well as the page's.
    playerView_->setPlayer(nullptr);
    playerView_->removeFromSuperview();
  }
  NotificationUtil::removeObserver(this);
}
