/*
 * Drives playback of a class's recorded files through one loading routine,
 * loadPlayerItemWithVideoUrl, which replaces the player, its item and their observers. The item's
 * status change then sets the slider's range and starts a one-second tick, and that tick moves the
 * slider and leads on to the next file. For viewers, the section records decide whether a file
 * loads at once or a purchase alert comes first; the alert's buttons lead back to loading, buying
 * or closing. currentVedioFileIndex_, skepTime_, lookTime_ and notbuyTime_ tie these paths
 * together and must be set before a load. Callbacks hold the screen weakly, so a late answer finds
 * it gone and does nothing.
 */
#include "app/live/AVLivePlayerMp4ViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/account/LoginMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveStuSectionRecordModel.h"
#include "app/live/LiveWatchRoomRightMenu.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NibUtil.h"
#include "app/ui/PlayerView.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/CalendarTimeZone.h"
#include "platform/DateFormat.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"

namespace recordedplayer {
namespace ui = plat::ui;

constexpr double kCloseX = 20;
constexpr double kCloseY = 36;
constexpr double kCloseWidth = 60;
constexpr double kCloseHeight = 40;
constexpr double kSliderHeight = 23;
constexpr double kTimeX = 10;
constexpr double kTimeGap = 10;
constexpr double kTimeWidth = 200;
constexpr double kPlayWidth = 50;
constexpr double kBusySide = 30;
constexpr double kMenuRightMargin = 35;
constexpr double kMenuY = 70;
// Delays and ticks are in seconds, while kHistoryWindowMs is in milliseconds, like the message
// offsets it is compared with.
constexpr double kTeacherDelay = 1;
constexpr double kViewerDelay = 0.5;
constexpr double kPlayCheckDelay = 0.5;
constexpr double kRewindDelay = 2;
constexpr double kNextDelay = 1;
constexpr double kTick = 1;
constexpr double kHistoryTick = 0.5;
constexpr double kHistoryWindowMs = 1000;
constexpr const char* kCloseTitle = "关闭";
constexpr const char* kPlayTitle = "播放";
constexpr const char* kPauseTitle = "暂停";
constexpr const char* kZeroTime = "00:00:00";
constexpr const char* kFailText = "播放失败";
// The Chinese texts named as keys are looked up through LangUtil before they are shown; the button
// titles above go on the buttons as they stand.
constexpr const char* kTitleKey = "温馨提示";
constexpr const char* kExitKey = "退出";
constexpr const char* kBuyKey = "购买";
constexpr const char* kRechargeKey = "充值";
constexpr const char* kWatchedKey = "观看已购买";
constexpr const char* kNoThanksKey = "不了,谢谢";
constexpr const char* kBuyRestKey = "该视频您还有%d分钟没有购买\n需要花费%@学习币,现在购买？";
constexpr const char* kBuyClassKey = "该视频时长%d分钟\n需要花费%@学习币, 现在购买?";

// The division drops the fraction, so 125.6 s gives 125. An invalid time counts as 0 and its
// timescale is not used as a divisor.
int64_t wholeSeconds(ui::MovieTime time) { return time.isValid() ? time.value / time.timescale : 0; }

// Figures from the server stay within what a double counts exactly, so
// that no sum or difference of them overflows.
constexpr double kLargestFigure = 9007199254740992.0;  // 2^53
int64_t wholeFigure(double value) {
  // NaN is the one value that differs from itself. It has to go before the cast, because
  // std::clamp would let it through and converting it to an integer is undefined.
  if (!(value == value)) return 0;  // NaN
  return static_cast<int64_t>(std::clamp(value, -kLargestFigure, kLargestFigure));
}
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // An addition can only overflow when both numbers have the same sign, so the sign of b alone
  // tells which end of the range to return.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
}  // namespace recordedplayer

AVLivePlayerMp4ViewController::AVLivePlayerMp4ViewController() = default;

// The handles are 0 when nothing is registered, and tearDown zeroes those it has removed, so an
// observer is not taken off twice. This also covers a screen that goes away without having been
// closed through doneDidTouch.
AVLivePlayerMp4ViewController::~AVLivePlayerMp4ViewController() {
  NotificationUtil::removeObserver(this);
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  if (player_ && playbackObserver_) player_->removeTimeObserver(playbackObserver_);
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
}

std::shared_ptr<AVLivePlayerMp4ViewController> AVLivePlayerMp4ViewController::initWithLiveModel(
    std::shared_ptr<LiveModel> model) {
  // The model may be null here; viewDidLoad puts an empty one in its place before anything reads
  // it.
  auto screen = std::make_shared<AVLivePlayerMp4ViewController>();
  screen->livemodel_ = std::move(model);
  return screen;
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<AVLivePlayerMp4ViewController> AVLivePlayerMp4ViewController::self() {
  return std::static_pointer_cast<AVLivePlayerMp4ViewController>(shared_from_this());
}

void AVLivePlayerMp4ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (!livemodel_) livemodel_ = std::make_shared<LiveModel>();
  // Ownership is settled before any load, because it decides the autoplay, the delay before the
  // parent view is hidden and whether the watch limit is observed.
  isOwner_ = livemodel_->teacher_uid ==
             plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  videos_ = livemodel_->playbackVideos();
  if (!videos_.empty()) mediaURL_ = videos_.front()->play_url;
  view()->setBackgroundColor(plat::ui::Color::blackColor());
  // The controls must exist before a file is loaded or the records are asked for: the handlers of
  // both use the slider, the play button and the busy indicator without testing them for null.
  initViews();
  if (isOwner_) {
    loadPlayerItemWithVideoUrl(mediaURL_, true);
  } else {
    std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
    LiveMgr::sharedInstance().recordSectionRecordList(
        livemodel_->course_id,
        [weak](const Json::Value& list) {
          if (auto s = weak.lock()) s->handlerSectionRecord(list);
        },
        [](const std::string&) {});
  }
  initRecordEvents();
}

void AVLivePlayerMp4ViewController::initViews() {
  namespace ui = plat::ui;
  namespace rp = recordedplayer;
  const ui::Rect bounds = view()->bounds();
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();

  closeBtn_ = ui::Button::buttonWithType(ui::ButtonType::System);
  closeBtn_->setTitle(rp::kCloseTitle, ui::kControlStateNormal);
  closeBtn_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  closeBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(18));
  closeBtn_->layer().setBackgroundColor(ui::Color::rgba(0.5, 0.7, 0.9, 0.5));
  closeBtn_->layer().setCornerRadius(6);
  closeBtn_->layer().setBorderWidth(2);
  closeBtn_->layer().setBorderColor(ui::Color::rgba(1, 1, 1, 0.5));
  closeBtn_->setFrame({{rp::kCloseX, rp::kCloseY}, {rp::kCloseWidth, rp::kCloseHeight}});
  closeBtn_->addTarget(
      this, [weak](ui::Control& c) { if (auto s = weak.lock()) s->doneDidTouch(dynamic_cast<ui::Button*>(&c)); },
      ui::kControlEventTouchUpInside);
  view()->addSubview(closeBtn_);

  bar_ = std::make_shared<ui::View>(ui::Rect{{0, bounds.size.height - kBarHeight}, {bounds.size.width, kBarHeight}});
  view()->addSubview(bar_);
  const double barWidth = bar_->bounds().size.width;
  mySlider_ = std::make_shared<ui::Slider>(ui::Rect{{0, 0}, {barWidth, rp::kSliderHeight}});
  mySlider_->setMinimumValue(0);
  // A stand-by range until the file's length is known. With a maximum of 0 the slider at 0 would
  // count as finished, and btnDidTouch would start a rewind on the first play.
  mySlider_->setMaximumValue(kSliderInitialMaximum);
  mySlider_->setContinuous(false);
  mySlider_->setThumbImage(ui::Image::imageNamed(kThumbImage), ui::kControlStateNormal);
  mySlider_->addTarget(
      this, [weak](ui::Control& c) { if (auto s = weak.lock()) s->sliderValueChanged(dynamic_cast<ui::Slider*>(&c)); },
      ui::kControlEventValueChanged);
  bar_->addSubview(mySlider_);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(ui::Font::systemFontOfSize(12));
  timeLabel_->setTextColor(ui::Color::whiteColor());
  // The text is set before sizeToFit because only the height it yields is kept; the width is then
  // fixed so that the label need not be resized as the time changes.
  timeLabel_->setText(rp::kZeroTime);
  timeLabel_->sizeToFit();
  timeLabel_->setFrame({{rp::kTimeX, mySlider_->frame().maxY() + rp::kTimeGap},
                        {rp::kTimeWidth, timeLabel_->frame().size.height}});
  bar_->addSubview(timeLabel_);

  playBtn_ = ui::Button::buttonWithType(ui::ButtonType::System);
  playBtn_->setTitle(rp::kPlayTitle, ui::kControlStateNormal);
  playBtn_->setTitle(rp::kPauseTitle, ui::kControlStateSelected);
  playBtn_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  // Leaves a slider's height free above and below: 80 - 2 × 23 = 34, so the centred button covers
  // y 23 to 57 and just clears the slider at the top.
  const double playHeight = kBarHeight - 2 * rp::kSliderHeight;
  playBtn_->setFrame({{0, 0}, {rp::kPlayWidth, playHeight}});
  playBtn_->setCenter({barWidth / 2, kBarHeight / 2});
  playBtn_->addTarget(
      this, [weak](ui::Control& c) { if (auto s = weak.lock()) s->btnDidTouch(dynamic_cast<ui::Button*>(&c)); },
      ui::kControlEventTouchUpInside);
  bar_->addSubview(playBtn_);

  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>();
  activityIndicator_->setFrame({{0, 0}, {rp::kBusySide, rp::kBusySide}});
  activityIndicator_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
  view()->addSubview(activityIndicator_);
  activityIndicator_->startAnimating();

  auto image = ui::Image::imageNamed(kMenuImage);
  // A missing image gives an empty size, so the button is still placed but has no area.
  const ui::Size size = image ? image->size() : ui::Size{};
  menuBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  menuBtn_->setImage(image, ui::kControlStateNormal);
  menuBtn_->setFrame({{screen.width - size.width - rp::kMenuRightMargin, rp::kMenuY}, size});
  menuBtn_->addTarget(
      this, [weak](ui::Control&) { if (auto s = weak.lock()) s->btnShowRightMenu(); }, ui::kControlEventTouchUpInside);
  view()->addSubview(menuBtn_);
}

// Keeps to its arguments, without touching the screen's state. The times arrive as texts in
// milliseconds and the remaining purchase in minutes; the results are in seconds, except lookTime,
// which updateProgress takes as minutes.
AVLivePlayerMp4ViewController::WatchInfo AVLivePlayerMp4ViewController::watchInfoOf(
    const Json::Value& list, const std::string& beginTime, double remainBuyTime,
    const std::vector<int64_t>& fileDurations) {
  WatchInfo info;
  const auto sections = LiveStuSectionRecordModel::listWithArray(list);
  namespace rp = recordedplayer;
  for (const auto& section : sections) info.lookTime = rp::saturatingAdd(info.lookTime, section->duration);
  // The first section in the list is taken as the first visit, so the result depends on the list's
  // order. Without sections the join time is 0, which makes skepTime negative for a real begin
  // time, and check() then seeks nowhere.
  info.joinTime = sections.empty() ? 0 : rp::wholeFigure(plat::text::doubleValue(sections.front()->join_time) / 1000);
  // With a join at 1700000 ms and a begin at 1000000 ms this is 1700 - 1000 = 700 s. Both sides
  // are limited to 2^53, so the subtraction cannot overflow.
  info.skepTime = info.joinTime - rp::wholeFigure(plat::text::doubleValue(beginTime) / 1000);
  info.notbuyTime = rp::wholeFigure(remainBuyTime * 60);
  if (fileDurations.size() >= 2) {
    int64_t sum = 0;
    for (size_t i = 0; i < fileDurations.size(); ++i) {
      sum = rp::saturatingAdd(sum, fileDurations[i]);
      // The first file whose end lies beyond the join point is the one. For files of 600 and 900 s
      // and a point at 700 s, 600 fails and 1500 passes, giving index 1. A point exactly at 600
      // also belongs to the second file. A point beyond all the files leaves the index at 0.
      if (sum > info.skepTime) {
        info.fileIndex = static_cast<int64_t>(i);
        break;
      }
    }
  }
  return info;
}

void AVLivePlayerMp4ViewController::handlerSectionRecord(const Json::Value& list) {
  std::vector<int64_t> durations;
  for (const auto& video : videos_) durations.push_back(video->duration);
  const WatchInfo info = watchInfoOf(list, livemodel_->begin_time, livemodel_->remain_buy_time, durations);
  lookTime_ = info.lookTime;
  joinTime_ = info.joinTime;
  skepTime_ = info.skepTime;
  notbuyTime_ = info.notbuyTime;
  currentVedioFileIndex_ = info.fileIndex;
  // With less than one second left to buy, the first file loads, without autoplay for a viewer.
  // Otherwise nothing is loaded until the alert is answered, and the file index found above waits
  // for play().
  if (notbuyTime_ < 1) {
    loadFirstFile(isOwner_);
  } else {
    showBuyAlert();
  }
}

void AVLivePlayerMp4ViewController::loadFirstFile(bool isAuto) {
  // The watch limit and the next file count from the file that plays.
  currentVedioFileIndex_ = 0;
  loadPlayerItemWithVideoUrl(videos_.empty() ? mediaURL_ : videos_.front()->play_url, isAuto);
}

// The single place where a player is set up. Everything tied to the old item and player is
// detached first, while the pointers still lead to them; afterwards the handles could no longer be
// removed from the objects that issued them.
void AVLivePlayerMp4ViewController::loadPlayerItemWithVideoUrl(const std::string& url, bool isAuto) {
  namespace rp = recordedplayer;
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  statusObserver_ = 0;
  if (playerView_) playerView_->removeFromSuperview();
  if (player_ && playbackObserver_) player_->removeTimeObserver(playbackObserver_);
  playbackObserver_ = 0;
  // The slider's observer belongs to the old player.
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
  playbackTimeObserver_ = 0;
  if (player_) player_->pause();
  // A waiting seek was meant for the previous file, so play() has to load first and call check()
  // afterwards.
  pendingSeek_.reset();

  bAutoPlay_ = isAuto;
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  playerItem_ = plat::net::MediaPlayerItem::itemWithURL(url);
  statusObserver_ = playerItem_->addStatusObserver([weak](plat::net::MediaPlayerItemStatus) {
    if (auto s = weak.lock()) s->statusChanged();
  });
  player_ = plat::net::MediaPlayer::playerWithItem(playerItem_);
  playerView_ = std::make_shared<PlayerView>(view()->bounds());
  // Index 0 puts the picture behind the bar, the buttons and the busy indicator.
  view()->insertSubviewAtIndex(playerView_, 0);
  playerView_->setPlayer(player_);
  // The limit is decided once per load from notbuyTime_. A purchase must therefore clear that
  // field before loading, as buy() does through resetLookInfo, or the new file would be observed
  // too.
  if (!isOwner_ && notbuyTime_ > 0) {
    playbackObserver_ = player_->addPeriodicTimeObserverForInterval(rp::kTick, [weak](plat::ui::MovieTime time) {
      auto s = weak.lock();
      if (s && time.isValid()) s->updateProgress(static_cast<double>(time.value) / time.timescale);
    });
  }
  hideParentTimer_ = plat::Timer(plat::seconds(isOwner_ ? rp::kTeacherDelay : rp::kViewerDelay), false, [weak] {
    if (auto s = weak.lock()) s->hideParent();
  });
}

void AVLivePlayerMp4ViewController::hideParent() {
  if (parentView_) parentView_->setHidden(true);
  // Autoplay goes through the button so that its title, the close button and the player stay in
  // step. Since this is a toggle, the button must be unselected at this point; videoEnd and
  // updateProgress see to that before they lead to another load.
  if (bAutoPlay_) btnDidTouch(playBtn_.get());
}

void AVLivePlayerMp4ViewController::statusChanged() {
  namespace ui = plat::ui;
  if (!playerItem_) return;
  switch (playerItem_->status()) {
    case plat::net::MediaPlayerItemStatus::ReadyToPlay: {
      activityIndicator_->stopAnimating();
      // The length is cut to whole seconds just like the position in videoEnd, so that the two can
      // meet.
      mySlider_->setMaximumValue(static_cast<float>(recordedplayer::wholeSeconds(playerItem_->duration())));
      monitoringPlayback();
      const ui::Size screen = ui::Screen::mainScreen().bounds().size;
      const ui::Size video = playerItem_->presentationSize();
      if (video.width > 0 && video.height > 0) {
        // Fills the screen's height and lets the width follow the video's proportions: 1280 × 720
        // on a 812 × 375 screen becomes about 667 × 375. The test above avoids dividing by zero
        // while the size is unknown.
        playerView_->setFrame({{0, 0}, {screen.height * video.width / video.height, screen.height}});
        playerView_->setCenter({screen.width / 2, screen.height / 2});
      }
      if (pendingSeek_) {
        const double at = *pendingSeek_;
        // Cleared before the seek, since seekInFile may store a value there again, and clearing
        // afterwards would lose it.
        pendingSeek_.reset();
        seekInFile(at);
      }
      break;
    }
    case plat::net::MediaPlayerItemStatus::Failed:
      BaseViewController::showAlert(recordedplayer::kFailText);
      break;
    case plat::net::MediaPlayerItemStatus::Unknown:
      break;
  }
}

void AVLivePlayerMp4ViewController::monitoringPlayback() {
  // One observer per player: the ready status may be reported again, and a second observer would
  // run videoEnd twice per tick.
  if (!player_ || playbackTimeObserver_) return;
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  playbackTimeObserver_ = player_->addPeriodicTimeObserverForInterval(recordedplayer::kTick, [weak](plat::ui::MovieTime) {
    if (auto s = weak.lock()) s->videoEnd();
  });
}

// Runs on every tick, not only at the end; the lines after the comparison with the maximum are the
// end handling. For a file of 125.6 s the maximum is 125, so a tick at 125.1 s already counts as
// the end.
void AVLivePlayerMp4ViewController::videoEnd() {
  // A finger on the slider moves it, not the clock.
  if (!playerItem_ || mySlider_->state() != plat::ui::kControlStateNormal) return;
  const int64_t now = recordedplayer::wholeSeconds(playerItem_->currentTime());
  mySlider_->setValue(static_cast<float>(now), true);
  timeLabel_->setText(convertTime(now));
  if (mySlider_->value() < mySlider_->maximumValue()) return;
  // Unselected here so that the toggle in hideParent starts the next file instead of pausing it.
  playBtn_->setSelected(false);
  closeBtn_->setHidden(false);
  player_->pause();
  // Without this, a further tick during the delay before checkNext could run the end handling
  // again and restart the timer.
  if (playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
  playbackTimeObserver_ = 0;
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  checkNextTimer_ = plat::Timer(plat::seconds(recordedplayer::kNextDelay), false, [weak] {
    if (auto s = weak.lock()) s->checkNext();
  });
}

void AVLivePlayerMp4ViewController::checkNext() {
  // With three files, indexes 0 and 1 move on and index 2 falls through to the end alert. The
  // index is raised before the load because durationsBeforeCurrent relies on it.
  if (currentVedioFileIndex_ + 1 < static_cast<int64_t>(videos_.size())) {
    ++currentVedioFileIndex_;
    loadPlayerItemWithVideoUrl(videos_[static_cast<size_t>(currentVedioFileIndex_)]->play_url, true);
    return;
  }
  if (isShowAlert_) return;
  showAlertWithTag(kTagEnd, kEndText, std::nullopt);
}

// The button's selected state is the record of "playing": each call flips it and then brings the
// player and the close button in line. The close button can be seen only while paused.
void AVLivePlayerMp4ViewController::btnDidTouch(plat::ui::Button* sender) {
  if (!sender || !player_) return;
  sender->setSelected(!sender->isSelected());
  if (sender->isSelected()) {
    if (mySlider_->value() >= mySlider_->maximumValue()) {
      mySlider_->setValue(0);
      std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
      // At the end of a file the slider jumps to 0 at once, but the player is moved only after two
      // seconds, by a seek to whatever value the slider has then.
      rewindTimer_ = plat::Timer(plat::seconds(recordedplayer::kRewindDelay), false, [weak] {
        if (auto s = weak.lock()) s->sliderValueChanged(s->mySlider_.get());
      });
    }
    player_->play();
    closeBtn_->setHidden(true);
  } else {
    player_->pause();
    closeBtn_->setHidden(false);
  }
}

void AVLivePlayerMp4ViewController::sliderValueChanged(plat::ui::Slider* sender) {
  if (!sender || !player_) return;
  activityIndicator_->startAnimating();
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  // The value counts whole seconds within the current file, not within the class.
  player_->seekToTime({static_cast<int64_t>(sender->value()), 1}, [weak](bool) {
    auto s = weak.lock();
    if (!s) return;
    s->activityIndicator_->stopAnimating();
    // Playback goes on only if the button says so, so a seek made while paused leaves the video
    // paused.
    if (s->playBtn_->isSelected() && s->player_) s->player_->play();
  });
}

// Turns a position in the current file into one in the whole class: with files of 600 and 900 s
// and index 1 it returns 600.
double AVLivePlayerMp4ViewController::durationsBeforeCurrent() const {
  double before = 0;
  for (int64_t i = 0; i < currentVedioFileIndex_ && i < static_cast<int64_t>(videos_.size()); ++i) {
    before += static_cast<double>(videos_[static_cast<size_t>(i)]->duration);
  }
  return before;
}

// Measures how far the viewer has come since his join point. With 600 s of earlier files, 130 s
// into the current one and a join point of 700 s, the position is 30 s; with 10 minutes watched
// the limit is 600 s.
void AVLivePlayerMp4ViewController::updateProgress(double seconds) {
  const double position = durationsBeforeCurrent() + seconds - static_cast<double>(skepTime_);
  const double limit = static_cast<double>(lookTime_) * 60;
  if (limit < position && notbuyTime_ > 0) {
    // Paused for the purchase: the button shows "play" again.
    if (playBtn_->isSelected()) btnDidTouch(playBtn_.get());
    // Needed as well as the toggle above, which is skipped when the button is already unselected.
    if (player_) player_->pause();
    // The observer keeps ticking, but isShowAlert_ stops further ticks from stacking alerts while
    // this one is open.
    showBuyAlert();
    return;
  }
  if (!progressChild_ || !progressBox_) return;
  // A position of 30 s in a limit of 600 s on a box 375 wide gives 18.75, rounded down to 18. A
  // position before the join point is negative and is raised to 0 below.
  const double width = limit > 0 ? std::floor(position / limit * progressBox_->frame().size.width) : 0;
  plat::ui::Rect f = progressChild_->frame();
  f.size.width = std::max(0.0, width);
  progressChild_->setFrame(f);
}

void AVLivePlayerMp4ViewController::seekInFile(double seconds) {
  if (!player_) return;
  // Until the item is ready the target is only remembered, a later one replacing it; statusChanged
  // carries it out.
  if (!playerItem_ || playerItem_->status() != plat::net::MediaPlayerItemStatus::ReadyToPlay) {
    pendingSeek_ = seconds;
    return;
  }
  // A timescale of 1000 keeps milliseconds, so 100.25 s is passed as 100250/1000.
  player_->seekToTime({static_cast<int64_t>(seconds * 1000), 1000});
}

void AVLivePlayerMp4ViewController::check() {
  namespace ui = plat::ui;
  mySlider_->setHidden(false);
  // Without a join point after the beginning the slider stays usable and no progress bar is made.
  if (skepTime_ <= 0) return;
  // The join point lies in the current file, after the files before it.
  seekInFile(std::max(0.0, static_cast<double>(skepTime_) - durationsBeforeCurrent()));
  mySlider_->setHidden(true);
  // Removes the bar of an earlier call, so that repeated calls do not lay bars over each other.
  if (progressBox_) progressBox_->removeFromSuperview();
  progressBox_ = std::make_shared<ui::View>(
      ui::Rect{{0, kBarHeight - kProgressHeight}, {bar_->bounds().size.width, kProgressHeight}});
  progressBox_->setBackgroundColor(ui::Color::rgba(1, 1, 1, 0.5));
  progressChild_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {0, kProgressHeight}});
  progressChild_->setBackgroundColor(ui::Color::greenColor());
  progressBox_->addSubview(progressChild_);
  bar_->addSubview(progressBox_);
}

// Plays the part already paid for, starting with the file that holds the join point. For a viewer
// the load does not autoplay, so the timer below makes the only toggle; check() follows it to seek
// and swap the slider for the bar.
void AVLivePlayerMp4ViewController::play() {
  const size_t index = static_cast<size_t>(currentVedioFileIndex_);
  loadPlayerItemWithVideoUrl(index < videos_.size() ? videos_[index]->play_url : mediaURL_, isOwner_);
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  playCheckTimer_ = plat::Timer(plat::seconds(recordedplayer::kPlayCheckDelay), false, [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->btnDidTouch(s->playBtn_.get());
    s->check();
  });
}

void AVLivePlayerMp4ViewController::showAlertWithTag(int64_t tag, const std::string& message,
                                                     const std::optional<std::string>& cancel) {
  namespace rp = recordedplayer;
  // The tag chooses the label of the confirming button and later the action in
  // clickedButtonAtIndexView, so a new tag needs an entry in both places.
  std::optional<std::string> done;
  if (tag == kTagEnd) done = LangUtil::langForKey(rp::kExitKey);
  if (tag == kTagBuyRest || tag == kTagBuyClass) done = LangUtil::langForKey(rp::kBuyKey);
  if (tag == kTagFunds) done = LangUtil::langForKey(rp::kRechargeKey);
  auto alert = BQCustomAlertView::create(LangUtil::langForKey(rp::kTitleKey), message,
                                         std::static_pointer_cast<BQCustomAlertViewDelegate>(self()), done, cancel, 0);
  alert->setTag(tag);
  isShowAlert_ = true;
  alert->show();
}

void AVLivePlayerMp4ViewController::showBuyAlert() {
  namespace rp = recordedplayer;
  if (isShowAlert_) return;
  const std::string price =
      MoneyMgr::stringConverseMoneyFenToYuan(livemodel_->course_unit_price * livemodel_->remain_buy_time);
  const std::string minutes = plat::text::format("%d", static_cast<int>(notbuyTime_ / 60));
  // With at least a minute watched, the second button leads to play(); otherwise there is nothing
  // to show yet and it closes the screen.
  if (lookTime_ >= 1) {
    showAlertWithTag(kTagBuyRest, LangUtil::fill(LangUtil::langForKey(rp::kBuyRestKey), {minutes, price}),
                     LangUtil::langForKey(rp::kWatchedKey));
  } else {
    showAlertWithTag(kTagBuyClass, LangUtil::fill(LangUtil::langForKey(rp::kBuyClassKey), {minutes, price}),
                     LangUtil::langForKey(rp::kNoThanksKey));
  }
}

void AVLivePlayerMp4ViewController::alertFunds() {
  if (isShowAlert_) return;
  showAlertWithTag(kTagFunds, kFundsText, LangUtil::langForKey(recordedplayer::kExitKey));
}

void AVLivePlayerMp4ViewController::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  // Cleared first, because the actions below can lead to another alert, which the flag would
  // suppress.
  isShowAlert_ = false;
  const bool done = buttonIndex == kCustomAlertDoneIndex;
  switch (alert.tag()) {
    case kTagBuyRest:
      done ? buy() : play();
      break;
    case kTagBuyClass:
      done ? buy() : doneDidTouch(nullptr);
      break;
    case kTagEnd:
      doneDidTouch(nullptr);
      break;
    case kTagFunds:
      if (!done) {
        doneDidTouch(nullptr);
        break;
      }
      // Registers only once, however often the recharge page is opened; otherwise one balance
      // change would run blanceUpdate several times.
      if (!observesBalance_) {
        observesBalance_ = true;
        std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
        NotificationUtil::registerNotification(
            this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->blanceUpdate(); },
            kNotificationMoneyUpdateBalance);
      }
      // Presented on its own, the player has no stack to push the page on.
      MoneyUtil::goRechargePageWithVc(self(), navigationController() != nullptr);
      break;
    default:
      break;
  }
}

void AVLivePlayerMp4ViewController::buy() {
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  LiveMgr::sharedInstance().asyncRecordBuyPlayBackWithCourseID(
      livemodel_->course_id,
      [weak](const Json::Value& answer) {
        auto s = weak.lock();
        if (!s) return;
        const Json::Value* code = plat::json::find(answer, "code");
        // textForm lets the code be read whether it came as a number or as text. A missing code
        // becomes -1 and so does not pass for success.
        const int64_t value = code ? plat::text::integerValue(plat::json::textForm(*code)) : -1;
        if (value == 0) {
          // Must come before the load, which reads notbuyTime_ to decide on the watch limit.
          s->resetLookInfo();
          s->loadFirstFile(true);
        } else if (value == kLiveCodeNotEnoughCoins) {
          s->alertFunds();
        }
      },
      [](const std::string&) {});
}

void AVLivePlayerMp4ViewController::resetLookInfo() {
  // The model is cleared too, because the prices in showBuyAlert and blanceUpdate are worked out
  // from it.
  livemodel_->remain_buy_time = 0;
  notbuyTime_ = 0;
  skepTime_ = 0;
}

void AVLivePlayerMp4ViewController::blanceUpdate() {
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& answer) {
        auto s = weak.lock();
        if (!s) return;
        const Json::Value* content = plat::json::find(answer, "content");
        const Json::Value* money = content && content->isObject() ? plat::json::find(*content, "available_money") : nullptr;
        const int64_t available = money ? plat::text::integerValue(plat::json::textForm(*money)) : 0;
        const Json::Value* code = plat::json::find(answer, "code");
        const bool accepted = code && plat::text::integerValue(plat::json::textForm(*code)) == 0;
        if (accepted && static_cast<double>(available) > s->livemodel_->course_unit_price * s->livemodel_->remain_buy_time) {
          // Nothing is bought here and notbuyTime_ stays as it is, so the file is loaded with the
          // watch limit still observed, and passing that limit brings up the purchase alert.
          s->loadFirstFile(true);
        } else {
          s->alertFunds();
        }
      },
      [weak](const Json::Value&) {
        if (auto s = weak.lock()) s->alertFunds();
      });
}

void AVLivePlayerMp4ViewController::initRecordEvents() {
  if (livemodel_->im_room_id.empty()) return;
  conversation_ = ZELManager::sharedInstance().getConversation(kIMConversationGroup, livemodel_->im_room_id);
  const double begin = plat::text::doubleValue(livemodel_->begin_time);
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  if (conversation_) {
    conversation_->getMessage(
        kHistoryCount, nullptr,
        [weak, begin](const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
          auto s = weak.lock();
          if (!s) return;
          // Each message is stored with the class's begin time, from which its offset is taken;
          // messages keep the order in which they were delivered.
          for (const auto& msg : msgs) s->messageList_.push_back(LiveIMMsgModel::withBeginTime(msg, begin));
        },
        [](int, const std::string&) {});
  }
  recordEventTimer_ = plat::Timer(plat::seconds(recordedplayer::kHistoryTick), true, [weak] {
    if (auto s = weak.lock()) s->handlerTask();
  });
}

// Looks only at the front message, so at most one leaves the list per tick. With the slider at 12
// s and an offset of 12700, the difference is 700 ms, within the window, and the message is
// removed.
void AVLivePlayerMp4ViewController::handlerTask() {
  if (messageList_.empty()) return;
  const double at = static_cast<double>(mySlider_->value()) * 1000;
  if (std::fabs(at - messageList_.front().offsetTime) <= recordedplayer::kHistoryWindowMs) {
    messageList_.erase(messageList_.begin());
  }
}

void AVLivePlayerMp4ViewController::btnShowRightMenu() {
  // The interface file is registered before it is asked for by name. If what is loaded is not this
  // menu type, the cast gives null and nothing is shown.
  LiveWatchRoomRightMenu::registerInterfaceFile();
  auto menu = std::dynamic_pointer_cast<LiveWatchRoomRightMenu>(
      NibUtil::loadNibViewWithNibName(LiveWatchRoomRightMenu::kInterfaceFile, this));
  if (menu) menu->show(livemodel_);
}

void AVLivePlayerMp4ViewController::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&,
                                                 const plat::ui::Event&) {
  // A touch on the screen itself works like the play button, and pausing this way also brings back
  // the close button.
  btnDidTouch(playBtn_.get());
}

std::string AVLivePlayerMp4ViewController::convertTime(int64_t seconds) {
  if (!dateFormatter_) {
    dateFormatter_ = std::make_unique<plat::DateFormatter>("HH:mm:ss");
    // UTC keeps a plain count of seconds from being shifted by the local zone: 3725 reads
    // "01:02:05". A count of 24 hours starts again at "00:00:00".
    dateFormatter_->setTimeZone(plat::TimeZone::named("UTC").value_or(plat::TimeZone::gmt()));
  }
  return dateFormatter_->stringFromDate(plat::WallTime(std::chrono::seconds(seconds)));
}

// The sender is not used, so the alert actions pass null. The one-shot timers stop before the
// dismissal, or one of them could load a file or resume playback while the screen is leaving; the
// rest is released once it has gone.
void AVLivePlayerMp4ViewController::doneDidTouch(plat::ui::Button*) {
  if (parentView_) parentView_->setHidden(false);
  hideParentTimer_.invalidate();
  checkNextTimer_.invalidate();
  playCheckTimer_.invalidate();
  rewindTimer_.invalidate();
  std::weak_ptr<AVLivePlayerMp4ViewController> weak = self();
  dismissViewControllerAnimated(true, [weak] {
    if (auto s = weak.lock()) s->tearDown();
  });
}

void AVLivePlayerMp4ViewController::tearDown() {
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  statusObserver_ = 0;
  NotificationUtil::removeObserver(this);
  observesBalance_ = false;
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
  playbackTimeObserver_ = 0;
  if (player_) {
    player_->pause();
    // Detaches the item from the player after the pause, so that a player kept by this object no
    // longer holds the video.
    player_->replaceCurrentItemWithPlayerItem(nullptr);
  }
  if (playerView_) {
    playerView_->setPlayer(nullptr);
    playerView_->removeFromSuperview();
  }
  recordEventTimer_.invalidate();
}
