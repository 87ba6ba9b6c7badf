/*
 * Plays a recorded lesson made of several video files one after another, and feeds the recorded
 * whiteboard and chat events in step with the video's clock. viewDidLoad picks the starting file,
 * builds the views and registers for notifications, then either waits for the event files or loads
 * the video at once. Each load makes a fresh item, player and player view; the item's status and a
 * periodic observer then drive the slider, the saved position, the paid limit and the move to the
 * next file. The selected state of playBtn_ is the shared record of whether the video should be
 * running. Leaving goes through exitVc and then dealloc1.
 */
#include "app/live/LivePlaybackViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ObjectUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/shareView.h"
#include "app/course/CourseExtModel.h"
#include "app/live/BaseRecord.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LivePlayBackMenu.h"
#include "app/live/LivePlaybackEvents.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveTipsView.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/PlayerView.h"
#include "app/ui/ReportUtil.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/WBClassRoom.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AudioSession.h"
#include "platform/CalendarTimeZone.h"
#include "platform/DateFormat.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace playback {
// The playback's own texts; the failure and gift texts are the live table's.
constexpr const char* kTable = "halvet";
constexpr const char* kLiveTable = "demvo";
constexpr const char* kLoadingKey = "Loading...";
constexpr const char* kTitleKey = "live_tips_title";
constexpr const char* kPlayErrorKey = "live_playback_playerr";
constexpr const char* kWorkingKey = "正在处理中...";
constexpr const char* kWelcomeKey = "youlookingliving_pb";
constexpr const char* kShareKey = "live_playback_share";
constexpr const char* kReportedKey = "report_success";
constexpr const char* kNoMoneyKey = "noMoney";
constexpr const char* kConfirmExitKey = "pb_confirm_exit";
constexpr const char* kExitKey = "pb_exit";
constexpr const char* kCancelKey = "pb_cancel";
constexpr const char* kPlayEndKey = "pb_play_end";
constexpr const char* kReplayKey = "pb_replay";
constexpr const char* kResumeKey = "pb_resume";
constexpr const char* kBuyRestKey = "pb_buy_rest";
constexpr const char* kBuyKey = "pb_buy";
constexpr const char* kNoThanksKey = "pb_no_thanks";
constexpr const char* kFundsKey = "pb_funds_buy";
constexpr const char* kPayKey = "pb_pay";
constexpr const char* kFreeKey = "pb_free";
constexpr const char* kPriceKey = "pb_price";
constexpr const char* kPriceMinutesKey = "pb_price_minutes";
constexpr const char* kSuperFreeKey = "pb_super_free";
constexpr const char* kCallStatus = "SYSTEM_CALL_STATUS";
constexpr const char* kCallIncoming = "CTCallStateIncoming";
constexpr const char* kCallDisconnected = "CTCallStateDisconnected";
constexpr const char* kClearBackground = "CLEAR_WB_BACKGROUND";
constexpr const char* kWbClear = "Wb_Clear";
constexpr const char* kWbBackground = "Wb_doBackgroundImgUrl";
constexpr const char* kTimeFormat = "HH:mm:ss";
constexpr const char* kTimeZone = "UTC";
constexpr const char* kZeroTime = "00:00:00";
constexpr const char* kMinimumTrack = "f2ad2e";
constexpr const char* kMaximumTrack = "5a5a5a";
constexpr int kAlertType = 2;
constexpr int kWhiteboardShowType = 2;
constexpr int32_t kChatFromMember = 2;
constexpr int64_t kReportKindCourse = 2;
constexpr double kCloseWidth = 60;
constexpr double kCloseHeight = 40;
constexpr double kCloseTop = 10;
constexpr double kCloseFont = 18;
constexpr double kBarHeight = 60;
constexpr double kPlayX = 8;
constexpr double kPlayY = 11;
constexpr double kPlaySide = 40;
constexpr double kTimeWidth = 68;
constexpr double kCurrentTimeX = 48;
constexpr double kTimeY = 23;
constexpr double kTimeFont = 10;
constexpr double kSliderX = 102;
constexpr double kSliderY = 20;
// The slider starts at kSliderX, 102, and gives up 180 of the bar's width. On a bar 375 wide it
// spans 102 to 297, and the total time label starts at 375 - 68 = 307, which leaves a gap of 10.
constexpr double kSliderSpare = 180;
constexpr double kSliderHeight = 23;
constexpr double kBusySide = 30;
constexpr double kAnchorWidth = 320;
constexpr double kAnchorHeight = 100;
constexpr double kCoverBlurRadius = 10;
constexpr double kPlayerInsetTop = 10;
constexpr double kPlayerInsetLeft = 10;
constexpr double kPlayerInsetBottom = 20;
constexpr double kPlayerInsetRight = 20;
constexpr double kSmallWindowMargin = 10;

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
std::string liveText(const char* key) { return LangUtil::langForKey(key, kLiveTable); }
std::string signedInUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
// Cuts a movie time down to whole seconds, so 1500 at a timescale of 600 gives 2. An invalid time
// gives 0 and its timescale is not used as a divisor.
int64_t wholeSeconds(plat::ui::MovieTime time) { return time.isValid() ? time.value / time.timescale : 0; }
std::shared_ptr<plat::ui::View> keyWindowView() {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  return key ? std::static_pointer_cast<plat::ui::View>(key->shared_from_this()) : nullptr;
}
}  // namespace playback
}  // namespace

LivePlaybackViewController::LivePlaybackViewController(std::shared_ptr<LiveModel> model) : livemodel_(std::move(model)) {
  // The model is shared with the caller, so the caller sees this text emptied too. setInfoComplete
  // reads the same field and finds only what was put there afterwards.
  if (livemodel_) livemodel_->course_ext.clear();
}

LivePlaybackViewController::~LivePlaybackViewController() {
  // Nothing here may call self(): no shared owner is left at this point and shared_from_this would
  // throw. If dealloc1 has already run, the item and player are null and the two lines below do
  // nothing.
  NotificationUtil::removeObserver(this);
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
}

std::shared_ptr<LivePlaybackViewController> LivePlaybackViewController::initWithLiveModel(
    std::shared_ptr<LiveModel> model) {
  return std::make_shared<LivePlaybackViewController>(std::move(model));
}

std::shared_ptr<LivePlaybackViewController> LivePlaybackViewController::self() {
  // Works only while a shared_ptr owns the controller, so it cannot be used from the constructor.
  // The set-up that needs it runs from viewDidLoad.
  return std::static_pointer_cast<LivePlaybackViewController>(shared_from_this());
}

std::shared_ptr<BQCustomAlertViewDelegate> LivePlaybackViewController::asAlertDelegate() {
  auto me = self();
  // The returned pointer shares ownership of the controller but points at its alert delegate base.
  return std::shared_ptr<BQCustomAlertViewDelegate>(me, static_cast<BQCustomAlertViewDelegate*>(me.get()));
}

// ---- Start-up ----

void LivePlaybackViewController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace pb = playback;
  BaseViewController::viewDidLoad();
  // An empty model takes the place of a missing one, because most later code reads livemodel_
  // without a null check.
  if (!livemodel_) livemodel_ = std::make_shared<LiveModel>();
  isInPageFirstPlay_ = true;
  isOwner_ = livemodel_->teacher_uid == plat::text::integerValue(pb::signedInUid());
  // File indexes in this class count positions in this ordered list, not in the model's
  // playback_url, so the order must be fixed before a start index is chosen.
  videos_ = LivePlaybackEvents::playOrder(livemodel_->playback_url);
  realVideoTotalTime_ = LivePlaybackEvents::totalSeconds(videos_);

  // The saved position is read once and kept. videoEnd starts overwriting the stored one as soon
  // as the video ticks, while statusChanged still needs the old value for its resume seek.
  stored_ = getCurPlayTime();
  const LivePlaybackStart start = LivePlaybackEvents::startFor(videos_, stored_ ? &*stored_ : nullptr);
  currentVedioFileIndex_ = start.fileIndex;
  isSeek_ = start.resume;
  // With an empty list no index is in range, and mediaURL_ is left as it was.
  if (currentVedioFileIndex_ < static_cast<int64_t>(videos_.size())) {
    mediaURL_ = videos_[static_cast<size_t>(currentVedioFileIndex_)]->play_url;
  }

  view()->setBackgroundColor(ui::Color::blackColor());
  plat::AudioSession::sharedInstance().setCategory(plat::kAudioSessionCategoryPlayback);
  plat::AudioSession::sharedInstance().setActive(true);

  // Needs isOwner_ and realVideoTotalTime_ from above. It must also come before playRecord, since
  // the player callbacks use the slider, the labels and the spinner without null checks.
  initViews();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  // Registers a handler that reaches the screen through a weak pointer, so a notification that
  // arrives after the screen is gone does nothing.
  auto on = [this, weak](const char* name, void (*f)(LivePlaybackViewController&, const plat::Notification&)) {
    NotificationUtil::registerNotification(
        this, [weak, f](const plat::Notification& n) { if (auto screen = weak.lock()) f(*screen, n); }, name);
  };
  on(kNotificationMoneyUpdateBalance, [](LivePlaybackViewController& s, const plat::Notification&) { s.blanceUpdate(); });
  on(kNotificationDownloadFirstFileSucc,
     [](LivePlaybackViewController& s, const plat::Notification&) { s.downloadEventRecordFilesSucc(); });
  on(kNotificationDownloadFirstFileErr,
     [](LivePlaybackViewController& s, const plat::Notification&) { s.downloadEventRecordFilesErr(); });
  on(ui::kApplicationWillEnterForegroundNotification,
     [](LivePlaybackViewController& s, const plat::Notification&) { s.WillEnterForeground(); });
  on(ui::kApplicationDidEnterBackgroundNotification,
     [](LivePlaybackViewController& s, const plat::Notification&) { s.didEnterBackground(); });
  on(kNotificationHeadsetOutAudioStop,
     [](LivePlaybackViewController& s, const plat::Notification&) { s.headset_out_audio_stop(); });
  on(pb::kCallStatus,
     [](LivePlaybackViewController& s, const plat::Notification& n) { s.handlerPlaybackCallStatus(n); });
  // Comes after the registrations because the outcome of the event file download arrives as a
  // notification. Were it posted before the handlers were in place, startPlay would not be called.
  playRecord();
  initChat();

  // Needs viewBox_, which initViews has made.
  putUpCover();
  view()->bringSubviewToFront(closeBtn_.get());
  tipsView_ = LiveTipsView::showWithStr(pb::text(pb::kLoadingKey), nullptr, kTipSeconds, true);
  LiveMgr::sharedInstance().recordJoinInPlayback(livemodel_->course_id, nullptr);
}

std::optional<CurrenPlayTime> LivePlaybackViewController::getCurPlayTime() const {
  return livemodel_ ? CurrenPlayTime::storedForCourse(livemodel_->course_id) : std::nullopt;
}

void LivePlaybackViewController::savePrvLookTime(const CurrenPlayTime& position) const {
  if (livemodel_) position.saveForCourse(livemodel_->course_id);
}

void LivePlaybackViewController::putUpCover() {
  namespace ui = plat::ui;
  std::string path;
  // The cover path is the string under "image" in the course content, as in {"image": "a/b.jpg"}.
  // Text that does not parse, is not an object or has no such string leaves the path empty, and
  // the blurred placeholder is used.
  const auto content = plat::json::parse(livemodel_->course_content);
  if (content && content->isObject()) {
    const Json::Value* image = plat::json::find(*content, "image");
    if (image && image->isString()) path = image->asString();
  }
  layerImg_ = std::make_shared<ui::ImageView>(ui::Screen::mainScreen().bounds());
  layerImg_->setContentMode(ui::ContentMode::ScaleAspectFill);
  layerImg_->setClipsToBounds(true);
  auto placeholder = ui::Image::imageNamed(kCoverPlaceholder);
  if (path.empty()) {
    layerImg_->setImage(placeholder ? placeholder->gaussianBlur(playback::kCoverBlurRadius) : nullptr);
  } else {
    // The weak pointer lets a late answer pass by when the cover is gone. The plain placeholder is
    // handed over for the time of loading; the callback then puts the blurred picture in place,
    // and leaves the view alone when no image came.
    std::weak_ptr<ui::ImageView> weakCover = layerImg_;
    plat::net::setImageWithURL(*layerImg_, UserUtil::getImageFullPathWithPath(path), placeholder, 0, {},
                               [weakCover](ui::Image::Ptr image, const plat::net::ImageResult&) {
                                 auto cover = weakCover.lock();
                                 if (cover && image) cover->setImage(image->gaussianBlur(playback::kCoverBlurRadius));
                               });
  }
  // The cover is the lowest view inside viewBox_, but viewBox_ itself lies above the video, which
  // is sent to the back of the main view. The cover therefore hides the video until statusChanged
  // hides the cover.
  viewBox_->addSubview(layerImg_);
  viewBox_->sendSubviewToBack(layerImg_.get());
}

void LivePlaybackViewController::initViews() {
  namespace ui = plat::ui;
  namespace pb = playback;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  // The controls go into this one box rather than straight into the main view, so that bringing
  // the box forward lifts them together above the whiteboard.
  viewBox_ = std::make_shared<LiveViewBox>(screen);
  view()->addSubview(viewBox_);

  closeBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  closeBtn_->setImage(ui::Image::imageNamed(kCloseImage), ui::kControlStateNormal);
  closeBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(pb::kCloseFont));
  closeBtn_->setFrame(ui::Rect(screen.width() - pb::kCloseWidth, pb::kCloseTop, pb::kCloseWidth, pb::kCloseHeight));
  // The handler holds the controller weakly. The controller owns the button, so a strong pointer
  // here would form a cycle and the destructor would not run.
  closeBtn_->addTarget(
      this, [weak](ui::Control&) { if (auto s = weak.lock()) s->alertExit(); }, ui::kControlEventTouchUpInside);
  viewBox_->addSubview(closeBtn_);

  auto bar = std::make_shared<ui::View>(ui::Rect(0, screen.height() - pb::kBarHeight, screen.width(), pb::kBarHeight));
  viewBox_->addSubview(bar);
  const double barWidth = bar->bounds().width();
  playBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  playBtn_->setFrame(ui::Rect(pb::kPlayX, pb::kPlayY, pb::kPlaySide, pb::kPlaySide));
  // Normal shows the play image and selected shows the pause image, so a selected button means the
  // video is meant to be running. video_play, video_pause and the end of a slider seek all test
  // this state.
  playBtn_->setImage(ui::Image::imageNamed(kPlayImage), ui::kControlStateNormal);
  playBtn_->setImage(ui::Image::imageNamed(kPauseImage), ui::kControlStateSelected);
  playBtn_->addTarget(
      this,
      [weak](ui::Control& sender) { if (auto s = weak.lock()) s->btnDidTouch(dynamic_cast<ui::Button*>(&sender)); },
      ui::kControlEventTouchUpInside);
  bar->addSubview(playBtn_);

  const double labelHeight = ui::Font::systemFontOfSize(pb::kTimeFont).lineHeight();
  auto timeText = [&](double x) {
    auto label = std::make_shared<ui::Label>(ui::Rect(x, pb::kTimeY, pb::kTimeWidth, labelHeight));
    label->setText(pb::kZeroTime);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::systemFontOfSize(pb::kTimeFont));
    label->setShadowColor(ui::Color::blackColor());
    label->setShadowOffset({1, 1});
    bar->addSubview(label);
    return label;
  };
  currentTimeLab_ = timeText(pb::kCurrentTimeX);
  timeLabel_ = timeText(barWidth - pb::kTimeWidth);
  // This label covers the whole recording while the slider covers the current file. With files of
  // 600 and 900 seconds it reads 00:25:00, and the slider's maximum is 600 during the first file.
  timeLabel_->setText(convertTime(realVideoTotalTime_));

  mySlider_ = std::make_shared<ui::Slider>(ui::Rect(pb::kSliderX, pb::kSliderY, barWidth - pb::kSliderSpare, pb::kSliderHeight));
  mySlider_->setMinimumValue(0);
  // Holds until statusChanged sets the length of the loaded file. btnDidTouch takes a value at or
  // above the maximum as the end of the file, so a maximum of 0 here would make an untouched
  // slider look finished.
  mySlider_->setMaximumValue(kSliderInitialMaximum);
  mySlider_->setMinimumTrackTintColor(ImageUtil::colorWithStr(pb::kMinimumTrack));
  mySlider_->setMaximumTrackTintColor(ImageUtil::colorWithStr(pb::kMaximumTrack));
  mySlider_->setThumbImage(ui::Image::imageNamed(kThumbImage), ui::kControlStateNormal);
  // The value change is reported once the finger lets go, so one drag gives one seek rather than a
  // seek for each movement on the way.
  mySlider_->setContinuous(false);
  mySlider_->addTarget(
      this,
      [weak](ui::Control& sender) { if (auto s = weak.lock()) s->sliderValueChanged(dynamic_cast<ui::Slider*>(&sender)); },
      ui::kControlEventValueChanged);
  bar->addSubview(mySlider_);

  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>();
  activityIndicator_->setFrame(ui::Rect(0, 0, pb::kBusySide, pb::kBusySide));
  activityIndicator_->setCenter({screen.width() / 2, screen.height() / 2});
  viewBox_->addSubview(activityIndicator_);
  // Spins from the start. statusChanged stops it when the item is ready; a slider seek starts it
  // again until the seek completes.
  activityIndicator_->startAnimating();

  menuView_ = LivePlayBackMenu::loadFromInterfaceFile();
  if (menuView_) {
    menuView_->setIsOwner(isOwner_);
    // The callbacks go by position: gift, chat, share, report, clear. The first four share one
    // type, so swapping two of them would still compile.
    menuView_->showWithGift(
        [weak] { if (auto s = weak.lock()) s->menuBlockGift(); },
        [weak] { if (auto s = weak.lock()) s->goChat(); },
        [weak] { if (auto s = weak.lock()) s->menuBlockShare(); },
        [weak] { if (auto s = weak.lock()) s->menuBlockReport(); },
        [weak](ui::Button& button) { if (auto s = weak.lock()) s->menuBlockClear(button); });
    viewBox_->addSubview(menuView_);
  }

  anchorView_ = LiveAnchorView::loadFromInterfaceFile();
  if (anchorView_) {
    anchorView_->setFrame(ui::Rect(0, 0, pb::kAnchorWidth, pb::kAnchorHeight));
    auto me = self();
    anchorView_->setDelegate(std::shared_ptr<LiveAnchorViewDelegate>(me, static_cast<LiveAnchorViewDelegate*>(me.get())));
    anchorView_->setData(livemodel_->teacher_uid);
    anchorView_->setNum(livemodel_->watch_number);
    viewBox_->addSubview(anchorView_);
  }
}

void LivePlaybackViewController::setInfoComplete() {
  const auto ext = CourseExtModel::fromJsonText(livemodel_ ? livemodel_->course_ext : std::string());
  // The anchor panel is hidden when the course's extra data reports a whiteboard status above 0.
  // When there is no model or no usable data, the panel is shown.
  if (anchorView_) anchorView_->setHidden(ext && ext->wb_status > 0);
}

void LivePlaybackViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The playback hid the status bar: whatever screen comes next has it
  // back.
  giveStatusBarBack();
}

void LivePlaybackViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Set by recharge before the payment screen opens. If the balance notification arrives first,
  // blanceUpdate clears it and this second check is skipped.
  if (isGoingPay_) {
    isGoingPay_ = false;
    // Only a payment for minutes leads to a new balance check here; after one for a gift the flag
    // is just cleared.
    if (currentPayType_ == kPlaybackPayMinutes) {
      if (closeBtn_) closeBtn_->setEnabled(false);
      plat::ui::Toast::tip(playback::text(playback::kWorkingKey));
      auto me = self();
      // The close button stays disabled during the wait and is enabled in the same delayed call,
      // so the two must stay together. The call holds the controller strongly and keeps it alive
      // until then.
      TimeUtil::delayCall(static_cast<float>(kRecheckSeconds), [me] {
        me->blanceUpdate();
        if (me->closeBtn_) me->closeBtn_->setEnabled(true);
      });
    }
  }
  // goChat paused the video before leaving, so coming back starts it. video_play does nothing when
  // the button is already selected.
  if (isGoingChat_) video_play();
}

// ---- The player ----

void LivePlaybackViewController::startPlay() {
  // The teacher's own viewing skips loadSectionRecordList, so no paid limit is worked out for it.
  // Other viewers reach play() by way of handlerSectionRecord, which sets the limits first.
  if (isOwner_) {
    loadPlayerItemWithVideoUrl(mediaURL_, true);
    return;
  }
  loadSectionRecordList();
}

void LivePlaybackViewController::play() {
  if (currentVedioFileIndex_ < 0 || currentVedioFileIndex_ >= static_cast<int64_t>(videos_.size())) {
    // No file to play: the failure alert, whose button leaves.
    loadPlayerItemWithVideoUrl(std::string(), true);
    return;
  }
  loadPlayerItemWithVideoUrl(videos_[static_cast<size_t>(currentVedioFileIndex_)]->play_url, true);
}

void LivePlaybackViewController::stopObservingItem() {
  // Clearing the handle marks that nothing is observed, so a second call has no effect. The call
  // must come while playerItem_ is still the item that gave out the handle.
  if (playerItem_ && statusObserver_) playerItem_->removeStatusObserver(statusObserver_);
  statusObserver_ = 0;
}

void LivePlaybackViewController::removeTimeObserver() {
  // The token belongs to the current player, so this must run before player_ is replaced or reset.
  // Setting it to 0 also matters for the next file: monitoringPlayback refuses to add an observer
  // while a token is held.
  if (player_ && playbackTimeObserver_) player_->removeTimeObserver(playbackTimeObserver_);
  playbackTimeObserver_ = 0;
}

void LivePlaybackViewController::loadPlayerItemWithVideoUrl(const std::string& url, bool isAuto) {
  namespace ui = plat::ui;
  namespace pb = playback;
  // Both observers must leave the old item and the old player before the members are overwritten
  // further down, since the handles mean nothing to their successors.
  stopObservingItem();
  removeTimeObserver();
  // The old view is detached and taken out of the main view; otherwise each file would leave one
  // more player view behind.
  if (playerView_) {
    playerView_->setPlayer(nullptr);
    playerView_->removeFromSuperview();
    playerView_.reset();
  }
  if (player_) player_->pause();
  // Kept in a member because hideParent reads it later, when the timer fires.
  bAutoPlay_ = isAuto;
  std::weak_ptr<LivePlaybackViewController> weak = self();
  playerItem_ = plat::net::MediaPlayerItem::itemWithURL(url);
  statusObserver_ = playerItem_->addStatusObserver([weak](plat::net::MediaPlayerItemStatus) {
    if (auto s = weak.lock()) s->statusChanged();
  });
  player_ = plat::net::MediaPlayer::playerWithItem(playerItem_);
  playerView_ = std::make_shared<PlayerView>(view()->bounds());
  playerView_->setDragEnable(true);
  playerView_->setIsLockBound(true);
  playerView_->setInsets(ui::EdgeInsets{pb::kPlayerInsetTop, pb::kPlayerInsetLeft, pb::kPlayerInsetBottom,
                                        pb::kPlayerInsetRight});
  view()->addSubview(playerView_);
  if (isInSk_) {
    // A file that follows while the sketchpad shows takes the small window
    // in front of the whiteboard, as the sketchpad placed the one before.
    playerView_->setDragEnable(false);
    const ui::Size small = LiveUtil::sharedInstance().getPreviewSize();
    playerView_->setFrame(ui::Rect(pb::kSmallWindowMargin, pb::kSmallWindowMargin, small.width, small.height));
    bringSketchpadToFront();
  } else {
    // In the normal layout the video is the lowest view, with the cover and the controls in
    // viewBox_ above it.
    view()->sendSubviewToBack(playerView_.get());
  }
  playerView_->setPlayer(player_);
  // Played the URL of a file whose button shows play: one toggle starts it.
  auto me = self();
  // Assigning the member replaces the timer of the previous file. The callback holds the
  // controller strongly until it fires, and exitVc invalidates the timer so that a closing screen
  // is not started again.
  hideParentTimer_ = plat::Timer(plat::seconds(kHideParentSeconds), false, [me] { me->hideParent(); });
}

void LivePlaybackViewController::hideParent() {
  // The view of the screen behind is hidden during playback; exitVc shows it again.
  if (parentView_) parentView_->setHidden(true);
  // This is a toggle, not a start. It relies on playBtn_ being unselected, which videoEnd sees to
  // at the end of a file before the next one is loaded; with a selected button this call would
  // pause the video.
  if (bAutoPlay_) btnDidTouch(playBtn_.get());
}

void LivePlaybackViewController::statusChanged() {
  namespace ui = plat::ui;
  namespace pb = playback;
  if (!playerItem_) return;
  switch (playerItem_->status()) {
    case plat::net::MediaPlayerItemStatus::ReadyToPlay: {
      activityIndicator_->stopAnimating();
      // The maximum is cut to whole seconds just as videoEnd cuts the current time. A file of
      // 754.6 seconds gets the maximum 754, which the clock can reach; against 754.6 a value of
      // 754 would stay short of it and the end would go unnoticed.
      mySlider_->setMaximumValue(static_cast<float>(pb::wholeSeconds(playerItem_->duration())));
      monitoringPlayback(playerItem_);
      const ui::Size screen = ui::Screen::mainScreen().bounds().size;
      const ui::Size video = playerItem_->presentationSize();
      // In the sketchpad layout the video keeps its small window, so this sizing is skipped.
      if (video.width > 0 && video.height > 0 && !isInSk_) {
        // Fills the screen's height and lets the width follow the video's proportions. A 1280 by
        // 720 video on a 375 by 667 screen becomes about 1186 wide, and centring it cuts off about
        // 405 on each side.
        const double width = screen.height * video.width / video.height;
        playerView_->setFrame(ui::Rect(0, 0, width, screen.height));
        playerView_->setCenter({screen.width / 2, screen.height / 2});
      }
      // Lets the event timer go on; playRecordTimeProc takes no records while this flag is set.
      isLoadingNext_ = false;
      if (layerImg_) layerImg_->setHidden(true);
      if (tipsView_) tipsView_->removeFromSuperview();
      tipsView_.reset();
      // Runs for the first file that gets ready and not for those that follow, so the resume seek
      // and the welcome message happen once per visit.
      if (isInPageFirstPlay_) {
        DeviceMgr::sharedInstance().setIsBusy(true);
        // A saved position is resumed only when no unpaid minutes remain or the course has no
        // price. notbuyTime_ is in seconds and was set by handlerSectionRecord before the load.
        const bool nothingToBuy = notbuyTime_ < 1 || livemodel_->course_unit_price <= 0;
        if (stored_ && stored_->curTime >= 1 && nothingToBuy && isSeek_) {
          plat::ui::Toast::tip(pb::text(pb::kResumeKey));
          auto me = self();
          // The position is copied now, since the seek runs after a delay. It counts seconds
          // within the starting file, not within the whole recording.
          const auto at = static_cast<float>(stored_->curTime);
          TimeUtil::delayCall(static_cast<float>(kResumeSeekSeconds), [me, at] { me->seekTime(at); });
        }
        addStartPlayMsg();
        isInPageFirstPlay_ = false;
      }
      break;
    }
    case plat::net::MediaPlayerItemStatus::Failed:
      // Tag 0 matches none of the alert cases in clickedButtonAtIndexView, so its single button
      // falls to the default branch there.
      putUpAlert(pb::text(pb::kTitleKey), pb::liveText(pb::kPlayErrorKey), pb::text(pb::kExitKey), std::nullopt, 0,
                 true);
      break;
    case plat::net::MediaPlayerItemStatus::Unknown:
      break;
  }
}

void LivePlaybackViewController::btnDidTouch(plat::ui::Button* sender) {
  if (!sender) return;
  // The state flips first and the code then acts on the new state: selected now means start.
  sender->setSelected(!sender->isSelected());
  if (sender->isSelected()) {
    if (mySlider_->value() >= mySlider_->maximumValue()) {
      // The file has ended: back to its start, the seek after a while.
      mySlider_->setValue(0);
      std::weak_ptr<LivePlaybackViewController> weak = self();
      std::weak_ptr<plat::ui::Slider> slider = mySlider_;
      // sliderValueChanged reads the slider when the delay is over, not now, so the seek goes to
      // whatever value the slider has by then.
      TimeUtil::delayCall(static_cast<float>(kRewindSeekSeconds), [weak, slider] {
        auto s = weak.lock();
        auto bar = slider.lock();
        if (s && bar) s->sliderValueChanged(bar.get());
      });
    }
    if (player_) player_->play();
    // The recorder starts and stops along with the player. playRecordTimeProc asks it whether it
    // is playing, so a paused video also holds back the chat and whiteboard events.
    LiveRecorder::sharedInstance().play();
  } else {
    if (player_) player_->pause();
    LiveRecorder::sharedInstance().endPlay();
  }
}

void LivePlaybackViewController::video_play() {
  // video_play and video_pause go through the button toggle but test its state first, so repeated
  // calls from alerts, phone calls and app switches do not flip the video the wrong way.
  if (player_ && playBtn_ && !playBtn_->isSelected()) btnDidTouch(playBtn_.get());
}

void LivePlaybackViewController::video_pause() {
  if (player_ && playBtn_ && playBtn_->isSelected()) btnDidTouch(playBtn_.get());
}

void LivePlaybackViewController::monitoringPlayback(const std::shared_ptr<plat::net::MediaPlayerItem>& item) {
  // A held token means the player is already observed, so a second ready report for the same item
  // adds no second observer.
  if (!player_ || playbackTimeObserver_) return;
  std::weak_ptr<LivePlaybackViewController> weak = self();
  std::weak_ptr<plat::net::MediaPlayerItem> weakItem = item;
  playbackTimeObserver_ = player_->addPeriodicTimeObserverForInterval(kTimeObserverSeconds, [weak, weakItem](plat::ui::MovieTime) {
    auto s = weak.lock();
    auto i = weakItem.lock();
    if (s && i) s->videoEnd(i);
  });
}

void LivePlaybackViewController::videoEnd(const std::shared_ptr<plat::net::MediaPlayerItem>& item) {
  // The user holds the slider: the finger, not the clock, moves it.
  if (mySlider_->state() != plat::ui::kControlStateNormal) return;
  // Runs on each tick of the periodic observer, not just at the end of a file.
  const int64_t now = playback::wholeSeconds(item->currentTime());
  mySlider_->setValue(static_cast<float>(now), true);
  // This is the clock for the events too: eventClockMs is computed from it, so the event timer
  // keeps no time of its own.
  videoCurSecon_ = now;
  currentTimeLab_->setText(getCurrentLabTimeStrWithIsDesc(false, now));
  // Second 0 also passes this test, so a newly started file is saved at once with its index. The
  // observer may tick more than once within a second; the later save then writes the same position
  // again.
  if (now % kSaveEverySeconds == 0) {
    CurrenPlayTime position;
    position.fileIndex = currentVedioFileIndex_;
    position.curTime = now;
    savePrvLookTime(position);
  }
  // End of the file. The button is cleared directly rather than through btnDidTouch, which leaves
  // LiveRecorder running, and the time observer is removed so that further ticks do not schedule
  // checkNext again.
  if (mySlider_->value() >= mySlider_->maximumValue()) {
    playBtn_->setSelected(false);
    if (player_) player_->pause();
    removeTimeObserver();
    auto me = self();
    checkNextTimer_ = plat::Timer(plat::seconds(kCheckNextSeconds), false, [me] { me->checkNext(); });
  } else {
    isLoadingNext_ = false;
  }
  // Must follow the update of videoCurSecon_, from which the limit check takes its position.
  checkLookLimit();
}

void LivePlaybackViewController::sliderValueChanged(plat::ui::Slider* sender) {
  if (!sender || !player_) return;
  activityIndicator_->startAnimating();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  // The fraction is dropped, so 42.7 seeks to second 42. The same whole second goes to seekEvent,
  // which keeps video and events on one target.
  const auto second = static_cast<int64_t>(sender->value());
  player_->seekToTime({second, 1}, [weak, second](bool) {
    auto s = weak.lock();
    if (!s) return;
    s->activityIndicator_->stopAnimating();
    // The button decides whether the video runs on after the seek, so seeking while paused stays
    // paused.
    if (s->playBtn_->isSelected() && s->player_) s->player_->play();
    s->seekEvent(second);
  });
}

void LivePlaybackViewController::seekTime(float seconds) {
  if (!player_) return;
  const int32_t scale = plat::net::MediaPlayerItem::kTimeScale;
  std::weak_ptr<LivePlaybackViewController> weak = self();
  // A movie time is value divided by timescale, so the fraction survives in the video's seek.
  // seekEvent gets whole seconds: 12.5 becomes 12 for the events.
  player_->seekToTime({static_cast<int64_t>(seconds * static_cast<float>(scale)), scale}, [weak, seconds](bool) {
    if (auto s = weak.lock()) s->seekEvent(static_cast<int64_t>(seconds));
  });
}

void LivePlaybackViewController::checkNext() {
  // The size is made signed before 1 is taken off. For an empty list this compares with -1 and
  // counts as the end, whereas an unsigned size would wrap to a huge number.
  if (currentVedioFileIndex_ >= static_cast<int64_t>(videos_.size()) - 1) {
    // showEndAlert may refuse because another alert, such as the offer to buy, is up. The flag
    // remembers the end so that handleBuyAnswer can show it after the purchase.
    isWantToShowEnd_ = true;
    showEndAlert();
    return;
  }
  // Stops a second call from skipping a file while the next one is still loading; statusChanged
  // clears the flag when the item is ready.
  if (isLoadingNext_) return;
  isLoadingNext_ = true;
  ++currentVedioFileIndex_;
  loadPlayerItemWithVideoUrl(videos_[static_cast<size_t>(currentVedioFileIndex_)]->play_url, true);
  // The index has already moved on, so a stale second would be counted on top of the finished
  // file. After a 600 second file the overall position would read 1200 instead of 600.
  videoCurSecon_ = 0;
  auto me = self();
  TimeUtil::delayCall(static_cast<float>(kNextVideoSeconds), [me] { LiveRecorder::sharedInstance().nextVideo(); });
  // The drawings belong to the finished file, so an existing board is emptied before the next
  // file's events reach it.
  if (wbVc_) clearWbInfo();
}

void LivePlaybackViewController::showEndAlert() {
  namespace pb = playback;
  // One alert at a time, and none while the screen is leaving or a further file is on its way.
  if (isShowAlert_ || isWillDisappear() || isLoadingNext_) return;
  putUpAlert(pb::text(pb::kTitleKey), pb::text(pb::kPlayEndKey), pb::text(pb::kReplayKey), pb::text(pb::kExitKey),
             kPlaybackAlertEnd, true);
  LiveRecorder::sharedInstance().endPlay();
  auto me = self();
  TimeUtil::delayCall(static_cast<float>(kEndPauseSeconds), [me] { me->video_pause(); });
}

void LivePlaybackViewController::replay() {
  if (player_) player_->pause();
  if (wbVc_) wbVc_->view()->removeFromSuperview();
  wbVc_.reset();
  // Cleared before play(), because loadPlayerItemWithVideoUrl would otherwise give the new video
  // the small window in front of a whiteboard that has just been dropped.
  isInSk_ = false;
  currentVedioFileIndex_ = 0;
  clearWbInfo();
  if (commonChatView_) commonChatView_->clearList();
  startPlayEventTimer();
  LiveRecorder::sharedInstance().replayRecord();
  play();
  // The slider may still stand at the end of the last file, and btnDidTouch then schedules a seek
  // to 0. The flag makes seekEvent ignore one call, since the chat, the board and the recorder
  // have just been reset here.
  isReplayNoSeek_ = true;
}

void LivePlaybackViewController::alertExit() {
  namespace pb = playback;
  if (isShowAlert_) return;
  // Paused while the question is up. Cancelling goes to clickedButtonAtIndexView, which starts the
  // video again or moves on if the file was at its end.
  video_pause();
  putUpAlert("", pb::text(pb::kConfirmExitKey), pb::text(pb::kExitKey), pb::text(pb::kCancelKey), kPlaybackAlertExit,
             true);
}

void LivePlaybackViewController::exitVc() {
  DeviceMgr::sharedInstance().setIsBusy(false);
  if (parentView_) parentView_->setHidden(false);
  // Both timers hold the controller strongly and would otherwise start a video or raise an alert
  // on a screen that is leaving.
  hideParentTimer_.invalidate();
  checkNextTimer_.invalidate();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  // The teardown waits until the dismissal is done, so the views keep their content during the
  // animation.
  auto done = [weak] {
    if (auto s = weak.lock()) s->dealloc1();
  };
  // Presented inside a navigation controller of its own: that one leaves.
  if (plat::ui::ViewController* nav = navigationController()) {
    nav->dismissViewControllerAnimated(true, done);
  } else {
    dismissViewControllerAnimated(true, done);
  }
}

void LivePlaybackViewController::dealloc1() {
  if (tornDown_) return;
  // Makes the teardown run once. The delayed sketchpad calls also read this flag and give up when
  // it is set.
  tornDown_ = true;
  // Both removals need the item and the player, so they come before the resets below.
  stopObservingItem();
  removeTimeObserver();
  if (player_) {
    player_->pause();
    player_->replaceCurrentItemWithPlayerItem(nullptr);
  }
  player_.reset();
  playerItem_.reset();
  if (playerView_) {
    playerView_->setPlayer(nullptr);
    playerView_->removeFromSuperview();
  }
  playerView_.reset();
  NotificationUtil::removeObserver(this);
  clearWb();
  commonChatView_.reset();
  if (tipsView_) tipsView_->removeFromSuperview();
  tipsView_.reset();
}

void LivePlaybackViewController::clearWb() {
  // The recorder and GlobalVars are shared objects that outlive this screen, so their playback and
  // whiteboard state is ended here rather than left to destructors.
  LiveRecorder::sharedInstance().endPlay();
  LiveRecorder::sharedInstance().close();
  playTimer_.invalidate();
  GlobalVars::shareInstance().reNilWriteBoard();
  GlobalVars::shareInstance().clearAll();
  wbVc_.reset();
}

void LivePlaybackViewController::putUpAlert(const std::string& title, const std::string& message,
                                            const std::optional<std::string>& done,
                                            const std::optional<std::string>& cancel, int64_t tag, bool marksUp) {
  // At most one alert of this class is kept: a new one closes the one before it.
  if (lastAlert_) lastAlert_->close(false);
  lastAlert_ = BQCustomAlertView::create(title, message, asAlertDelegate(), done, cancel, playback::kAlertType);
  lastAlert_->setTag(tag);
  lastAlert_->show();
  // isShowAlert_ blocks the exit, end, buy and funds alerts while it is set. An alert put up with
  // marksUp false leaves them free to appear over it.
  if (marksUp) isShowAlert_ = true;
}

void LivePlaybackViewController::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
  // Freed before the answer is handled, because checkNext, and later handleBuyAnswer, may put up
  // another alert and would be refused while the flag is set.
  isShowAlert_ = false;
  const bool done = buttonIndex == kCustomAlertDoneIndex;
  switch (alert.tag()) {
    case kPlaybackAlertExit:
      if (done) {
        exitVc();
      } else if (mySlider_->value() + 1 >= mySlider_->maximumValue()) {
        checkNext();
      } else {
        video_play();
      }
      break;
    case kPlaybackAlertEnd:
      if (done) {
        replay();
      } else {
        exitVc();
      }
      break;
    case kPlaybackAlertBuy:
      if (done) {
        buy();
      } else {
        // Declining to buy leaves the screen. The position is past the paid part, so resuming
        // would bring the same alert back on the next tick.
        exitVc();
      }
      break;
    case kPlaybackAlertFunds:
      if (done) {
        recharge(kPlaybackPayMinutes);
      } else {
        exitVc();
      }
      break;
    case kPlaybackAlertGiftFunds:
      // Cancelling the gift alert just closes it; the video was not stopped for it.
      if (done) recharge(kPlaybackPayGift);
      break;
    default:
      // The playback failure: its one button leaves.
      exitVc();
      break;
  }
}

void LivePlaybackViewController::recharge(int64_t reason) {
  // Both values are set before the payment screen opens, since viewWillAppear reads them on the
  // way back to decide whether to check the balance.
  isGoingPay_ = true;
  currentPayType_ = reason;
  MoneyUtil::goInAppPay(self(), false);
}

std::string LivePlaybackViewController::convertTime(int64_t seconds) {
  if (!dateFormatter_) {
    // Built on first use and kept. The zone must be UTC because the seconds are formatted as a
    // time of day counted from the epoch: 3725 gives 01:02:05, and another zone would add its
    // offset.
    dateFormatter_ = std::make_unique<plat::DateFormatter>(playback::kTimeFormat);
    dateFormatter_->setTimeZone(plat::TimeZone::named(playback::kTimeZone).value_or(plat::TimeZone::gmt()));
  }
  // Lengths of a day and more wrap, as the clock face does.
  constexpr int64_t kDay = 86400;
  // The second remainder brings negative input into range: 90000 becomes 3600 and reads 01:00:00,
  // while -5 becomes 86395 and reads 23:59:55.
  const int64_t wrapped = ((seconds % kDay) + kDay) % kDay;
  return dateFormatter_->stringFromDate(plat::WallTime(std::chrono::seconds(wrapped)));
}

std::string LivePlaybackViewController::getCurrentLabTimeStrWithIsDesc(bool, int64_t time) {
  // The label shows the position in the whole recording. Second 30 of the second file, after a
  // first one of 600 seconds, gives 630 and reads 00:10:30.
  return convertTime(overallSeconds(time));
}

int64_t LivePlaybackViewController::overallSeconds(int64_t second) const {
  // Adds the lengths of the files before the current one. The sum is taken unsigned so that
  // extreme values wrap instead of running into undefined signed overflow.
  return static_cast<int64_t>(static_cast<uint64_t>(LivePlaybackEvents::secondsBefore(videos_, currentVedioFileIndex_)) +
                              static_cast<uint64_t>(second));
}

// ---- Notifications ----

void LivePlaybackViewController::WillEnterForeground() {
  video_play();
  auto me = self();
  TimeUtil::delayCall(static_cast<float>(kForegroundSeconds), [me] {
    if (!me->isInSk_) return;
    // showSketchpad returns at once while the flag is set, so it is cleared first. The call then
    // lays out the board and the small video window afresh.
    me->isInSk_ = false;
    me->showSketchpad();
  });
}

void LivePlaybackViewController::didEnterBackground() { video_pause(); }

void LivePlaybackViewController::headset_out_audio_stop() {
  if (player_) player_->play();
}

void LivePlaybackViewController::handlerPlaybackCallStatus(const plat::Notification& notification) {
  // A payload that is not a string becomes an empty status, which matches neither state below and
  // leaves the video alone.
  const auto state = notification.object.as<std::string>();
  callStatus_ = state ? *state : std::string();
  if (callStatus_ == playback::kCallIncoming) video_pause();
  if (callStatus_ == playback::kCallDisconnected) video_play();
}

void LivePlaybackViewController::downloadEventRecordFilesSucc() {
  // The event timer starts only on this path. After a failed download the video starts all the
  // same, without chat and whiteboard events.
  startPlayEventTimer();
  startPlay();
}

void LivePlaybackViewController::downloadEventRecordFilesErr() { startPlay(); }

// ---- Events ----

void LivePlaybackViewController::playRecord() {
  // With event files the video waits for the download notification, whichever way it ends, and
  // playback starts from those two handlers.
  if (!livemodel_->event_files.empty()) {
    LiveRecorder::sharedInstance().downloadRecordEventFiles(livemodel_->event_files);
    return;
  }
  startPlay();
}

void LivePlaybackViewController::startPlayEventTimer() {
  // seekEvent and replay also come through here, so the running timer is ended first; two at once
  // would take records at double the rate.
  playTimer_.invalidate();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  playTimer_ = plat::Timer(plat::seconds(kEventTickSeconds), true, [weak] {
    if (auto s = weak.lock()) s->playRecordTimeProc();
  });
}

double LivePlaybackViewController::eventClockMs() const {
  return LivePlaybackEvents::eventClockMs(videos_, currentVedioFileIndex_, videoCurSecon_);
}

void LivePlaybackViewController::playRecordTimeProc() {
  LiveRecorder& recorder = LiveRecorder::sharedInstance();
  // While the next file loads, the index has moved on but the video has not started, so its clock
  // is not used. A tick takes at most one record, the one the recorder gives for the current event
  // time.
  if (isLoadingNext_ || !recorder.isPlaying()) return;
  takeRecord(recorder.next(eventClockMs()));
}

void LivePlaybackViewController::takeRecord(const std::shared_ptr<BaseRecord>& record) {
  if (!record) return;
  switch (record->type()) {
    case kLiveRecordOpenSketchpad:
      showSketchpad();
      break;
    case kLiveRecordCloseSketchpad:
      closeSketchpad();
      break;
    case kLiveRecordWhiteBoard:
      // Whiteboard frames travel by notification, so this method needs no board to exist.
      // seekEvent sends its frames under the same name.
      NotificationUtil::postNotification(kNotificationPlaybackWhiteBoardMsg,
                                         plat::NotificationObject::make(LivePlaybackEvents::frameOf(*record)));
      break;
    case kLiveRecordChat:
      if (auto msg = LivePlaybackEvents::chatOf(*record)) showChatWithSender(*msg);
      break;
    default:
      break;
  }
}

void LivePlaybackViewController::showChatWithSender(const LiveMsgObj& msg) {
  const std::string sender = msg.sender.value_or(std::string());
  // A known sender's message is shown at once; for an unknown one the user is fetched first. The
  // message is copied into the callback, because the reference may be gone by then, and it is
  // shown whatever user came back.
  if (UserMgr::sharedInstance().getUserInfoById(sender)) {
    handlerLiveMsg(msg);
    return;
  }
  std::weak_ptr<LivePlaybackViewController> weak = self();
  UserMgr::sharedInstance().getUserWithUid(sender, [weak, msg](const std::shared_ptr<UserModel>&) {
    if (auto s = weak.lock()) s->handlerLiveMsg(msg);
  });
}

void LivePlaybackViewController::handlerLiveMsg(const LiveMsgObj& msg) {
  // The clear-screen flag goes into the decision, so the effect of a message can differ while the
  // viewer has the tools hidden.
  switch (LivePlaybackEvents::chatEffect(msg.type, isClearScreem_)) {
    case LivePlaybackChatEffect::kList:
      if (commonChatView_) commonChatView_->addMsgObj(msg);
      break;
    case LivePlaybackChatEffect::kPraise:
      LiveUtil::showPraiseWithViewBox(*view());
      break;
    case LivePlaybackChatEffect::kNone:
      break;
  }
}

void LivePlaybackViewController::seekEvent(int64_t seconds) {
  // Used up by the first seek after replay, so later seeks rebuild the events as usual.
  if (isReplayNoSeek_) {
    isReplayNoSeek_ = false;
    return;
  }
  // Background, chat and drawings are wiped before the walk, since it sends frames and messages
  // again and the old ones would be left standing beside them.
  NotificationUtil::postNotification(playback::kClearBackground);
  if (commonChatView_) commonChatView_->clearList();
  clearWbInfo();
  // The target on the timer's clock, so that a seek in a later file
  // rebuilds the state the timer would have reached there.
  const double target = LivePlaybackEvents::eventClockMs(videos_, currentVedioFileIndex_, seconds);
  LiveRecorder& recorder = LiveRecorder::sharedInstance();
  std::weak_ptr<LivePlaybackViewController> weak = self();
  const LivePlaybackSeek seek = LivePlaybackEvents::seekWalk(
      recorder, target,
      [](const std::vector<uint8_t>& frame) {
        NotificationUtil::postNotification(kNotificationPlaybackWhiteBoardMsg, plat::NotificationObject::make(frame));
      },
      [weak](const LiveMsgObj& msg) {
        if (auto s = weak.lock()) s->showChatWithSender(msg);
      });
  // The timer goes on with the record after the last one walked: walked 41 continues at 42, so no
  // record is taken twice.
  recorder.replayRecordWithPlayIndex(seek.walked + 1);
  // The walk reports just the final state of the sketchpad, which is applied once here instead of
  // opening and closing it for each record passed.
  if (seek.sketchpadOpen) {
    showSketchpad();
  } else {
    closeSketchpad();
  }
  auto me = self();
  const std::optional<std::string> background = seek.backgroundUrl;
  // showSketchpad creates a missing board in a delayed call of its own, so a background posted
  // right here could come before that board exists. The URL is copied for the later call.
  TimeUtil::delayCall(static_cast<float>(kSeekTimerSeconds), [me, background] {
    me->startPlayEventTimer();
    if (!background) return;
    Json::Value info(Json::objectValue);
    info["backgroundImgUrl"] = *background;
    info["must_ch"] = "1";
    NotificationUtil::postNotification(playback::kWbBackground, {}, info);
  });
}

void LivePlaybackViewController::showSketchpad() {
  if (isInSk_) return;
  if (anchorView_) anchorView_->setHidden(true);
  if (playerView_) playerView_->setDragEnable(false);
  // Set before the delay, so a further request to open in the meantime returns at the top.
  isInSk_ = true;
  auto me = self();
  TimeUtil::delayCall(static_cast<float>(kSketchpadDelaySeconds), [me] {
    namespace ui = plat::ui;
    // During the delay closeSketchpad or replay may have cleared the flag, or the screen may have
    // been torn down; the board then stays as it is.
    if (!me->isInSk_ || me->tornDown_) return;
    // The board is made on first need and reused, as closing merely hides it. replay and clearWb
    // drop it, after which the next opening builds a new one.
    if (!me->wbVc_) {
      me->wbVc_ = WBViewController::initWithShowType(playback::kWhiteboardShowType);
      me->wbVc_->setIds(me->livemodel_->im_room_id, std::nullopt, std::nullopt);
      me->wbVc_->setTitle(me->livemodel_->course_title);
      me->wbVc_->setLiveinfo(me->livemodel_);
      me->view()->addSubview(me->wbVc_->view());
    }
    const auto& board = me->wbVc_->view();
    // Made fully transparent before it is unhidden, so the animation can fade it in without a
    // flash.
    board->setAlpha(0);
    board->setHidden(false);
    if (auto nav = me->wbVc_->getNavBackgroudView()) nav->setHidden(true);
    me->bringSketchpadToFront();
    const ui::Size small = LiveUtil::sharedInstance().getPreviewSize();
    // Held weakly because the load of a following file replaces the player view; the animation
    // then leaves the old one alone.
    std::weak_ptr<PlayerView> video = me->playerView_;
    ui::View::animateWithDuration(kSketchpadSeconds, [board, video, small] {
      board->setAlpha(1);
      if (auto v = video.lock()) {
        v->setFrame(ui::Rect(playback::kSmallWindowMargin, playback::kSmallWindowMargin, small.width, small.height));
      }
    });
  });
}

void LivePlaybackViewController::bringSketchpadToFront() {
  // The order sets the stacking: each call goes above the one before, which gives the board at the
  // bottom, the controls over it and the small video on top.
  if (wbVc_) view()->bringSubviewToFront(wbVc_->view().get());
  if (viewBox_) view()->bringSubviewToFront(viewBox_.get());
  if (playerView_) view()->bringSubviewToFront(playerView_.get());
}

void LivePlaybackViewController::closeSketchpad() {
  if (!wbVc_) return;
  if (anchorView_) anchorView_->setHidden(false);
  if (playerView_) playerView_->setDragEnable(true);
  if (!isInSk_) return;
  // Cleared before the delay, so a request to open that follows at once is not turned away as
  // already open.
  isInSk_ = false;
  auto me = self();
  TimeUtil::delayCall(static_cast<float>(kSketchpadDelaySeconds), [me] {
    namespace ui = plat::ui;
    if (!me->wbVc_ || me->tornDown_) return;
    // A shared copy, so the fade still has its view if wbVc_ is dropped while the animation runs.
    const auto board = me->wbVc_->view();
    std::weak_ptr<PlayerView> video = me->playerView_;
    const ui::Rect bounds = me->view()->bounds();
    ui::View::animateWithDuration(
        kSketchpadSeconds,
        [board, video, bounds] {
          board->setAlpha(0);
          if (auto v = video.lock()) v->setFrame(bounds);
        },
        [me, board, video](bool) {
          // Done after the fade. Sending the video to the back earlier would put it behind a board
          // that is still visible. The two lines below restore the normal stacking, with the video
          // lowest and the controls on top.
          board->setHidden(true);
          if (auto v = video.lock()) me->view()->sendSubviewToBack(v.get());
          if (me->viewBox_) me->view()->bringSubviewToFront(me->viewBox_.get());
        });
  });
}

void LivePlaybackViewController::clearWbInfo() {
  if (wbVc_) wbVc_->deleteNoteImageUrl();
  // The notification carries a weak pointer to the board, or an empty object when there is none,
  // so it does not lengthen the board's life and a receiver has to lock it.
  NotificationUtil::postNotification(
      playback::kWbClear, wbVc_ ? plat::NotificationObject::make(std::weak_ptr<WBViewController>(wbVc_)) : plat::NotificationObject());
}

void LivePlaybackViewController::initChat() {
  namespace ui = plat::ui;
  LiveCommonChatObj info;
  info.tmp_id = livemodel_->course_id;
  info.title = livemodel_->course_title;
  info.owner_id = plat::text::format("%ld", static_cast<long>(livemodel_->teacher_uid));
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  // The chat gets whole points, so 375.5 becomes 375, and its frame is aligned with the bottom
  // edge of the view.
  const double width = std::trunc(screen.width);
  const double height = std::trunc(screen.height);
  commonChatView_ = LiveCommonChatView::create(ui::Rect(0, view()->bounds().height() - height, width, height),
                                               viewBox_.get(), info);
  commonChatView_->setShowType(3);
  commonChatView_->show();
}

std::string LivePlaybackViewController::startPlayText() const {
  namespace pb = playback;
  const std::string w = pb::text(pb::kWelcomeKey);
  const std::string t = livemodel_->course_title;
  // The price is kept in fen and shown in whole yuan: 300 fen gives "3".
  const std::string p = std::to_string(static_cast<int64_t>(MoneyMgr::converseMoneyFenToYuan(livemodel_->course_unit_price)));
  const bool superStudent = livemodel_->is_thisTeacher_superstudent > 0;
  const std::string s = pb::text(pb::kSuperFreeKey);
  if (isOwner_) return LangUtil::fill("%@：%@", {w, t});
  if (livemodel_->course_unit_price == 0) return LangUtil::fill("%@：%@，%@", {w, t, pb::text(pb::kFreeKey)});
  // Cutting to whole minutes makes 0 out of anything between -1 and 1, so a rest of half a minute
  // takes the last branch below.
  const auto r = static_cast<int64_t>(livemodel_->remain_buy_time);
  const std::string perMinute = LangUtil::fill(pb::text(pb::kPriceKey), {p});
  if (r >= 1) {
    // Of a 60 minute lesson with 20 minutes still unbought, the text names 40. For a super student
    // the part with the minutes is replaced by the price per minute and the free note.
    const int64_t bought = plat::text::integerValue(livemodel_->duration) - r;
    std::string part = LangUtil::fill(pb::text(pb::kPriceMinutesKey), {p, std::to_string(bought)});
    if (superStudent) part = LangUtil::fill("%@，%@", {perMinute, s});
    return LangUtil::fill("%@：%@，%@", {w, t, part});
  }
  if (r <= -1) {
    std::string part = perMinute;
    if (superStudent) part = LangUtil::fill("%@，%@", {part, s});
    return LangUtil::fill("%@：%@，%@", {w, t, part});
  }
  // Reached with r equal to 0. The price is then mentioned only to a super student, together with
  // the free note.
  std::string message = LangUtil::fill("%@：%@", {w, t});
  if (superStudent) {
    message = LangUtil::fill("%@,%@", {message, perMinute});
    message = LangUtil::fill("%@，%@", {message, s});
  }
  return message;
}

void LivePlaybackViewController::addStartPlayMsg() {
  if (!commonChatView_) return;
  LiveSystemMsgModel notice;
  notice.msgType = 0;
  notice.content = startPlayText();
  notice.fromuid = playback::signedInUid();
  // The notice is packed as a system message and goes straight into the chat list of this screen,
  // without passing through handlerLiveMsg.
  commonChatView_->addMsgObj(LiveMsgObj::initWithType(kLiveMsgSystem, notice.getJsonStr(), playback::signedInUid()));
}

// ---- Paid minutes ----

void LivePlaybackViewController::loadSectionRecordList() { handlerSectionRecord(); }

void LivePlaybackViewController::handlerSectionRecord() {
  // remain_buy_time is in minutes, the limits are in seconds. A 60 minute lesson with 20 unbought
  // gives notbuyTime_ 1200 and lookTime_ 3600 - 1200 = 2400. Both are set before play(), so the
  // first tick already finds them.
  notbuyTime_ = static_cast<int64_t>(livemodel_->remain_buy_time * 60);
  lookTime_ = static_cast<int64_t>(static_cast<double>(plat::text::integerValue(livemodel_->duration) * 60) -
                                   livemodel_->remain_buy_time * 60);
  play();
}

void LivePlaybackViewController::checkLookLimit() {
  if (notbuyTime_ <= 0 || livemodel_->course_unit_price <= 0) return;
  // The position counts across the files, as lookTime_ does. With a limit of 2400, second 2400
  // still plays and 2401 stops the video.
  if (overallSeconds(videoCurSecon_) > lookTime_) {
    video_pause();
    showBuyAlert(true);
  }
}

void LivePlaybackViewController::showBuyAlert(bool) {
  namespace pb = playback;
  if (isShowAlert_ || isWillDisappear()) return;
  // The whole rest is bought in one go: 20 minutes at 50 fen cost 1000 fen, which is 10 yuan.
  const std::string cost =
      MoneyMgr::stringConverseMoneyFenToYuan(livemodel_->course_unit_price * livemodel_->remain_buy_time);
  const std::string message = LangUtil::fill(pb::text(pb::kBuyRestKey), {std::to_string(notbuyTime_ / 60), cost});
  putUpAlert(pb::text(pb::kTitleKey), message, pb::text(pb::kBuyKey), pb::text(pb::kNoThanksKey), kPlaybackAlertBuy,
             true);
}

void LivePlaybackViewController::buy() {
  std::weak_ptr<LivePlaybackViewController> weak = self();
  LiveMgr::sharedInstance().asyncRecordBuyPlayBackWithCourseID(
      livemodel_->course_id,
      [weak](const Json::Value& answer) {
        if (auto s = weak.lock()) s->handleBuyAnswer(answer);
      },
      nullptr);
}

void LivePlaybackViewController::handleBuyAnswer(const Json::Value& answer) {
  const Json::Value* code = plat::json::find(answer, "code");
  // An answer without a code changes nothing.
  if (!code) return;
  const int64_t value = plat::json::integerValue(*code);
  if (value == kLiveCodeNotEnoughCoins) {
    alertFunds();
  } else if (value == 0) {
    // Must come before video_play. With the old limit in place the next tick would pause the video
    // and offer the minutes again.
    resetLookInfo();
    // If the video had already reached its end, the end alert that may have been refused earlier
    // is shown instead of resuming.
    if (isWantToShowEnd_) {
      showEndAlert();
    } else {
      video_play();
    }
  }
}

void LivePlaybackViewController::alertFunds() {
  namespace pb = playback;
  if (isShowAlert_) return;
  putUpAlert(pb::text(pb::kTitleKey), pb::text(pb::kFundsKey), pb::text(pb::kPayKey), pb::text(pb::kExitKey),
             kPlaybackAlertFunds, true);
}

void LivePlaybackViewController::resetLookInfo() {
  // This writes to the model shared with the caller, so its other holders see the rest as bought
  // too. With notbuyTime_ at 0, checkLookLimit returns early from now on.
  livemodel_->remain_buy_time = 0;
  notbuyTime_ = 0;
}

void LivePlaybackViewController::blanceUpdate() {
  // Clears the flag so that viewWillAppear does not start a second check when the balance
  // notification came first.
  isGoingPay_ = false;
  std::weak_ptr<LivePlaybackViewController> weak = self();
  MoneyMgr::sharedInstance().getBalance(
      [weak](const Json::Value& answer) {
        auto s = weak.lock();
        if (!s) return;
        const Json::Value* code = plat::json::find(answer, "code");
        // An answer without a code, or with one other than 0, ends the check here with neither a
        // purchase nor an alert. A missing amount further down counts as 0.
        if (!code || plat::json::integerValue(*code) != 0) return;
        const Json::Value* content = plat::json::find(answer, "content");
        const Json::Value* money = content ? plat::json::find(*content, "available_money") : nullptr;
        const int64_t balance = money ? plat::json::integerValue(*money) : 0;
        // An exact match is enough: with a cost of 50 * 20 = 1000, a balance of 1000 buys and one
        // of 999 leads to the funds alert.
        if (static_cast<double>(balance) >= s->livemodel_->course_unit_price * s->livemodel_->remain_buy_time) {
          s->buy();
        } else {
          s->alertFunds();
        }
      },
      nullptr);
}

// ---- Menu ----

void LivePlaybackViewController::menuBlockGift() {
  const auto& gifts = GiftMgr::sharedInstance().getGiftList();
  if (!gifts || gifts->empty()) return;
  // The menu gives the first gift in the list, one at a time. The price is compared with the known
  // balance first, so a shortage is reported without a request.
  const std::shared_ptr<GiftModel> gift = gifts->front();
  if (static_cast<double>(gift->gift_price) > MoneyMgr::sharedInstance().available_money()) {
    giveFileByNoTEnough();
    return;
  }
  std::weak_ptr<LivePlaybackViewController> weak = self();
  const int64_t price = gift->gift_price;
  GiftMgr::sharedInstance().asyncPlaybackGiftPresentGiftId(
      gift->gift_id, livemodel_->course_id, playback::signedInUid(), 1,
      [weak, price](const Json::Value&) {
        if (auto s = weak.lock()) s->giveSucc(price);
      },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

void LivePlaybackViewController::giveFileByNoTEnough() {
  namespace pb = playback;
  // Unlike the other alerts it does not hold the alert slot.
  putUpAlert("", pb::liveText(pb::kNoMoneyKey), pb::text(pb::kPayKey), pb::text(pb::kCancelKey),
             kPlaybackAlertGiftFunds, false);
}

void LivePlaybackViewController::giveSucc(int64_t amount) {
  const auto& gifts = GiftMgr::sharedInstance().getGiftList();
  if (!gifts || gifts->empty()) return;
  // A reference into GiftMgr's shared list, so the number written here stays there for later
  // readers as well.
  GiftModel& gift = *gifts->front();
  gift.gift_numbber = amount;
  if (!commonChatView_) return;
  const std::string uid = playback::signedInUid();
  const std::string json = ObjectUtil::getJSON(gift, plat::json::Style::kPretty).value_or(std::string());
  commonChatView_->addMsgObj(LiveMsgObj::initWithType(kLiveMsgGift, json, uid), uid);
}

void LivePlaybackViewController::goChat() {
  // Paused before leaving; the flag set below tells viewWillAppear to start the video on return.
  video_pause();
  LiveUtil::sharedInstance().goChatWithVc(this, plat::text::format("%ld", static_cast<long>(livemodel_->teacher_uid)),
                                          playback::kChatFromMember);
  isGoingChat_ = true;
}

void LivePlaybackViewController::menuBlockShare() {
  // One share request at a time. Both the success and the failure callback clear the flag; if
  // either did not, the share button would stay dead after that outcome.
  if (isShareLoad_) return;
  isShareLoad_ = true;
  std::weak_ptr<LivePlaybackViewController> weak = self();
  LiveMgr::sharedInstance().shareLiveWithCourseID(
      livemodel_->course_id,
      [weak](const std::string& url) {
        auto s = weak.lock();
        if (!s) return;
        s->isShareLoad_ = false;
        s->share(url);
      },
      [weak](const std::string&) {
        if (auto s = weak.lock()) s->isShareLoad_ = false;
      });
}

void LivePlaybackViewController::share(const std::string& url) {
  const std::string text = LangUtil::fill(playback::text(playback::kShareKey), {livemodel_->nickname});
  // The cover view is hidden once the video is ready but still holds its image, so that picture
  // can be shared during playback.
  shareView::sharedInstance()->showsharealvanhidewithimage(layerImg_ ? layerImg_->image() : nullptr, text, url,
                                                           livemodel_->nickname, playback::keyWindowView());
}

void LivePlaybackViewController::menuBlockReport() {
  ReportUtil::sharedInstance().showalvwithtype(
      playback::kReportKindCourse, false, livemodel_->course_id,
      plat::text::format("%ld", static_cast<long>(livemodel_->teacher_uid)), viewBox_.get(),
      [](const Json::Value&) { plat::ui::Toast::tip(playback::text(playback::kReportedKey)); },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

void LivePlaybackViewController::menuBlockClear(plat::ui::Button& button) { toggleTools(button.isSelected()); }

void LivePlaybackViewController::toggleTools(bool hide) {
  // Remembered for handlerLiveMsg, which takes it into account for messages that arrive while the
  // tools are hidden.
  isClearScreem_ = hide;
  if (menuView_) menuView_->toggleAnima(hide);
  if (commonChatView_) commonChatView_->toggleAnima(hide);
}
