// LivePlaybackViewController: the playback of an ended live class. It
// plays the course's recorded files one after another (the `playback_url`
// list reversed) over the blurred cover until the first is ready, replays
// the class's recorded events in step with the video on a half-second
// event clock (whiteboard frames, the sketchpad layout, the read-only
// chat), rebuilds the events' state after a seek, holds a viewer who is
// not the teacher to the minutes he has paid for and offers the rest, and
// remembers the position (CurrenPlayTime) every 5 s of playback. Its
// menu (LivePlayBackMenu) presents a gift, opens the private chat, shares,
// reports and switches the clear-screen mode. Alerts: exit 200005, end
// 200003, buy 200002, balance too low 200004, gift beyond the balance
// 30001, playback failure (untagged); one of its own at a time. Presented
// modally inside a navigation controller; it leaves by dismissing itself
// and tears down when the dismissal completes. Held by std::shared_ptr;
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/live/CurrenPlayTime.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveRewardView.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/MainLoop.h"

class LiveCommonChatView;
class LiveModel;
class LiveMsgObj;
class LivePlayBackMenu;
class LiveTipsView;
class LiveViewBox;
class PlayerView;
class TAvVideoModel;
class WBViewController;
class BaseRecord;
namespace plat {
class DateFormatter;
struct Notification;
}  // namespace plat
namespace plat::net {
class MediaPlayer;
class MediaPlayerItem;
}  // namespace plat::net
namespace plat::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class Slider;
}  // namespace plat::ui

inline constexpr int64_t kPlaybackAlertBuy = 200002;
inline constexpr int64_t kPlaybackAlertEnd = 200003;
inline constexpr int64_t kPlaybackAlertFunds = 200004;
inline constexpr int64_t kPlaybackAlertExit = 200005;
inline constexpr int64_t kPlaybackAlertGiftFunds = 30001;
// Why the recharge screen was opened.
inline constexpr int64_t kPlaybackPayMinutes = 1;
inline constexpr int64_t kPlaybackPayGift = 2;

class LivePlaybackViewController : public BaseViewController,
                                   public BQCustomAlertViewDelegate,
                                   public LiveRewardViewDelegate,
                                   public LiveAnchorViewDelegate {
 public:
  static constexpr double kEventTickSeconds = 0.5;
  static constexpr double kTimeObserverSeconds = 1;
  static constexpr double kHideParentSeconds = 1;
  static constexpr double kCheckNextSeconds = 1;
  static constexpr double kNextVideoSeconds = 0.5;
  static constexpr double kRewindSeekSeconds = 2;
  static constexpr double kResumeSeekSeconds = 2;
  static constexpr double kEndPauseSeconds = 2;
  static constexpr double kSeekTimerSeconds = 1;
  static constexpr double kForegroundSeconds = 1;
  static constexpr double kRecheckSeconds = 3;
  static constexpr double kSketchpadDelaySeconds = 0.01;
  static constexpr double kSketchpadSeconds = 0.2;
  static constexpr double kTipSeconds = 3600;
  static constexpr int64_t kSaveEverySeconds = 5;
  static constexpr float kSliderInitialMaximum = 200;
  static constexpr const char* kCloseImage = "Exit2";
  static constexpr const char* kPlayImage = "play201604071";
  static constexpr const char* kPauseImage = "suspend20160407";
  static constexpr const char* kThumbImage = "play20160407";
  static constexpr const char* kCoverPlaceholder = "default_head.jpg";

  explicit LivePlaybackViewController(std::shared_ptr<LiveModel> model = nullptr);
  ~LivePlaybackViewController() override;
  static std::shared_ptr<LivePlaybackViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);

  const std::shared_ptr<LiveModel>& liveModel() const { return livemodel_; }
  bool bAutoPlay() const { return bAutoPlay_; }
  void setBAutoPlay(bool on) { bAutoPlay_ = on; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  const std::shared_ptr<plat::ui::View>& parentView() const { return parentView_; }
  void setParentView(std::shared_ptr<plat::ui::View> view) { parentView_ = std::move(view); }

  bool needTitleBar() override { return false; }
  bool needStatusBar() override { return false; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Start-up and the player ----
  std::optional<CurrenPlayTime> getCurPlayTime() const;
  void savePrvLookTime(const CurrenPlayTime& position) const;
  void initViews();
  void startPlay();
  void play();
  void loadPlayerItemWithVideoUrl(const std::string& url, bool isAuto);
  void hideParent();
  void btnDidTouch(plat::ui::Button* sender);
  void video_play();
  void video_pause();
  void monitoringPlayback(const std::shared_ptr<plat::net::MediaPlayerItem>& item);
  void videoEnd(const std::shared_ptr<plat::net::MediaPlayerItem>& item);
  void sliderValueChanged(plat::ui::Slider* sender);
  void seekTime(float seconds);
  void checkNext();
  void showEndAlert();
  void replay();
  void alertExit();
  void exitVc();
  void dealloc1();
  std::string convertTime(int64_t seconds);
  std::string getCurrentLabTimeStrWithIsDesc(bool isDesc, int64_t time);
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;
  void setInfoComplete() override;
  void onNotice() override {}
  // ---- Notifications ----
  void WillEnterForeground();
  void didEnterBackground();
  void headset_out_audio_stop();
  void handlerPlaybackCallStatus(const plat::Notification& notification);
  void downloadEventRecordFilesSucc();
  void downloadEventRecordFilesErr();

  // ---- Events ----
  void playRecord();
  void startPlayEventTimer();
  void playRecordTimeProc();
  // The event clock (ms) at the current second of the current file.
  double eventClockMs() const;
  void seekEvent(int64_t seconds);
  void showSketchpad();
  void closeSketchpad();
  void clearWbInfo();
  void handlerLiveMsg(const LiveMsgObj& msg);
  void initChat();
  void addStartPlayMsg();
  // The welcome line's text.
  std::string startPlayText() const;

  // ---- Paid minutes ----
  void loadSectionRecordList();
  void handlerSectionRecord();
  void checkLookLimit();
  void showBuyAlert(bool show);
  void buy();
  void handleBuyAnswer(const Json::Value& answer);
  void alertFunds();
  void resetLookInfo();
  void blanceUpdate();

  // ---- Menu ----
  void menuBlockGift();
  // Also the reward popup's answers.
  void giveFileByNoTEnough() override;
  void giveSucc(int64_t amount) override;
  void goChat();
  void menuBlockShare();
  void share(const std::string& url);
  void menuBlockReport();
  void menuBlockClear(plat::ui::Button& button);
  void toggleTools(bool hide);

  // ---- What tests look at ----
  const std::vector<std::shared_ptr<TAvVideoModel>>& videos() const { return videos_; }
  int64_t realVideoTotalTime() const { return realVideoTotalTime_; }
  int64_t lookTime() const { return lookTime_; }
  int64_t notbuyTime() const { return notbuyTime_; }
  bool isOwner() const { return isOwner_; }
  int64_t currentVedioFileIndex() const { return currentVedioFileIndex_; }
  int64_t videoCurSecon() const { return videoCurSecon_; }
  bool isShowAlert() const { return isShowAlert_; }
  bool isLoadingNext() const { return isLoadingNext_; }
  bool isGoingPay() const { return isGoingPay_; }
  bool isGoingChat() const { return isGoingChat_; }
  bool isShareLoad() const { return isShareLoad_; }
  int64_t currentPayType() const { return currentPayType_; }
  bool isSeek() const { return isSeek_; }
  bool isInSk() const { return isInSk_; }
  bool isInPageFirstPlay() const { return isInPageFirstPlay_; }
  bool isReplayNoSeek() const { return isReplayNoSeek_; }
  bool isClearScreem() const { return isClearScreem_; }
  bool isWantToShowEnd() const { return isWantToShowEnd_; }
  const std::string& callStatus() const { return callStatus_; }
  bool hasEventTimer() const { return playTimer_.isValid(); }
  bool hasTimeObserver() const { return playbackTimeObserver_ != 0; }
  bool tornDown() const { return tornDown_; }
  const std::shared_ptr<BQCustomAlertView>& lastAlert() const { return lastAlert_; }
  const std::shared_ptr<plat::net::MediaPlayer>& player() const { return player_; }
  const std::shared_ptr<plat::net::MediaPlayerItem>& playerItem() const { return playerItem_; }
  const std::shared_ptr<PlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<plat::ui::Slider>& mySlider() const { return mySlider_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<plat::ui::Label>& currentTimeLab() const { return currentTimeLab_; }
  const std::shared_ptr<plat::ui::Button>& playBtn() const { return playBtn_; }
  const std::shared_ptr<plat::ui::Button>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<plat::ui::ImageView>& layerImg() const { return layerImg_; }
  const std::shared_ptr<LiveViewBox>& viewBox() const { return viewBox_; }
  const std::shared_ptr<LiveTipsView>& tipsView() const { return tipsView_; }
  const std::shared_ptr<LiveAnchorView>& anchorView() const { return anchorView_; }
  const std::shared_ptr<LivePlayBackMenu>& menuView() const { return menuView_; }
  const std::shared_ptr<LiveCommonChatView>& commonChatView() const { return commonChatView_; }
  const std::shared_ptr<WBViewController>& wbVc() const { return wbVc_; }

 private:
  std::shared_ptr<LivePlaybackViewController> self();
  std::shared_ptr<BQCustomAlertViewDelegate> asAlertDelegate();
  // Replaces the alert shown last by a new one with `tag` (0: none).
  void putUpAlert(const std::string& title, const std::string& message, const std::optional<std::string>& done,
                  const std::optional<std::string>& cancel, int64_t tag, bool marksUp);
  void statusChanged();
  void stopObservingItem();
  void removeTimeObserver();
  void putUpCover();
  void takeRecord(const std::shared_ptr<BaseRecord>& record);
  // Shows the chat message once its sender's profile is at hand.
  void showChatWithSender(const LiveMsgObj& msg);
  void recharge(int64_t reason);
  // The sketchpad's order of views: the whiteboard, the controls over it
  // and the video in front of everything.
  void bringSketchpadToFront();
  void clearWb();
  int64_t overallSeconds(int64_t second) const;

  std::shared_ptr<LiveModel> livemodel_;
  std::unique_ptr<plat::DateFormatter> dateFormatter_;
  int64_t lookTime_ = 0;
  int64_t notbuyTime_ = 0;
  int64_t realVideoTotalTime_ = 0;
  std::vector<std::shared_ptr<TAvVideoModel>> videos_;
  bool isOwner_ = false;
  int64_t currentVedioFileIndex_ = 0;
  std::shared_ptr<LiveAnchorView> anchorView_;
  bool isShowAlert_ = false;
  plat::Timer playTimer_;
  std::shared_ptr<WBViewController> wbVc_;
  std::shared_ptr<LiveCommonChatView> commonChatView_;
  bool isLoadingNext_ = false;
  int64_t videoCurSecon_ = 0;
  bool isGoingPay_ = false;
  bool isShareLoad_ = false;
  bool isGoingChat_ = false;
  std::shared_ptr<LivePlayBackMenu> menuView_;
  std::shared_ptr<LiveViewBox> viewBox_;
  int64_t currentPayType_ = 0;
  std::shared_ptr<plat::ui::ImageView> layerImg_;
  bool isSeek_ = false;
  bool isInSk_ = false;
  bool isInPageFirstPlay_ = false;
  std::string callStatus_;
  bool isReplayNoSeek_ = false;
  bool isClearScreem_ = false;
  std::shared_ptr<LiveTipsView> tipsView_;
  std::shared_ptr<BQCustomAlertView> lastAlert_;
  bool isWantToShowEnd_ = false;
  bool bAutoPlay_ = false;
  std::string mediaURL_;
  std::shared_ptr<plat::ui::View> parentView_;
  std::shared_ptr<plat::net::MediaPlayer> player_;
  std::shared_ptr<plat::net::MediaPlayerItem> playerItem_;
  std::shared_ptr<PlayerView> playerView_;
  uint64_t playbackTimeObserver_ = 0;
  uint64_t statusObserver_ = 0;
  std::shared_ptr<plat::ui::Slider> mySlider_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<plat::ui::Label> currentTimeLab_;
  std::shared_ptr<plat::ui::Button> playBtn_;
  std::shared_ptr<plat::ui::Button> closeBtn_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  // The position read at start-up.
  std::optional<CurrenPlayTime> stored_;
  // The delayed calls that leaving cancels.
  plat::Timer hideParentTimer_;
  plat::Timer checkNextTimer_;
  bool tornDown_ = false;
};
