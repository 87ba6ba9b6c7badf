// AVLivePlayerMp4ViewController: the full-screen player of a recorded live
// class: it plays the course's video files one after another with a
// slider, a play/pause button, the elapsed time, a close button and the
// players' menu. The course's teacher plays from the first file at once.
// Anyone else is held to what he has paid for: his watched sections give
// his join point (the slider gives way to a thin progress bar from there)
// and his watch limit (minutes watched × 60 s); with minutes left to buy he
// is offered to buy them (alerts 200001 and 200002), a low balance leads to
// the recharge page (alert 200004) and the balance is checked again when
// it changes. The end of the last file shows alert 200003. The course's
// chat history is read and kept in step with the slider, not shown.
// Presented modally by LiveUtil; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/live/LiveMsgObj.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/MainLoop.h"
#include "platform/ui/Geometry.h"

class LiveModel;
class PlayerView;
class TAvVideoModel;
class ZELConversation;
namespace plat {
class DateFormatter;
}
namespace plat::net {
class MediaPlayer;
class MediaPlayerItem;
}  // namespace plat::net
namespace plat::ui {
class ActivityIndicatorView;
class Slider;
}  // namespace plat::ui

class AVLivePlayerMp4ViewController : public BaseViewController, public BQCustomAlertViewDelegate {
 public:
  // What a viewer's watched sections tell: minutes watched, when he first
  // joined (s since 1970), that point in the class (s), the seconds left
  // to buy, and the file his join point lies in (0 with fewer than two).
  struct WatchInfo {
    int64_t lookTime = 0;
    int64_t joinTime = 0;
    int64_t skepTime = 0;
    int64_t notbuyTime = 0;
    int64_t fileIndex = 0;
  };
  static WatchInfo watchInfoOf(const Json::Value& sections, const std::string& beginTime, double remainBuyTime,
                               const std::vector<int64_t>& fileDurations);

  static constexpr int64_t kTagBuyRest = 200001;
  static constexpr int64_t kTagBuyClass = 200002;
  static constexpr int64_t kTagEnd = 200003;
  static constexpr int64_t kTagFunds = 200004;
  static constexpr float kSliderInitialMaximum = 200;
  static constexpr double kBarHeight = 80;
  static constexpr double kProgressHeight = 5;
  static constexpr int kHistoryCount = 1000;
  static constexpr const char* kMenuImage = "Menu";
  static constexpr const char* kThumbImage = "main_badge";
  static constexpr const char* kEndText = "视频播放结束";
  static constexpr const char* kFundsText = "您的余额不足以购买该课程!";

  AVLivePlayerMp4ViewController();
  ~AVLivePlayerMp4ViewController() override;
  static std::shared_ptr<AVLivePlayerMp4ViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);

  bool needTitleBar() override { return false; }
  void viewDidLoad() override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;

  void handlerSectionRecord(const Json::Value& list);
  void loadPlayerItemWithVideoUrl(const std::string& url, bool isAuto);
  void btnDidTouch(plat::ui::Button* sender);
  void sliderValueChanged(plat::ui::Slider* sender);
  void doneDidTouch(plat::ui::Button* sender);
  void btnShowRightMenu();
  void updateProgress(double seconds);
  void checkNext();
  void check();
  void play();
  void buy();
  void resetLookInfo();
  void showBuyAlert();
  void alertFunds();
  void blanceUpdate();
  void hideParent();
  void initRecordEvents();
  void handlerTask();
  // "HH:mm:ss" of `seconds` in UTC.
  std::string convertTime(int64_t seconds);

  // ---- State (tests, dumps) ----
  const std::shared_ptr<LiveModel>& livemodel() const { return livemodel_; }
  const std::shared_ptr<LiveModel>& liveModel() const { return livemodel_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setBAutoPlay(bool on) { bAutoPlay_ = on; }
  bool bAutoPlay() const { return bAutoPlay_; }
  const std::shared_ptr<plat::ui::View>& parentView() const { return parentView_; }
  void setParentView(std::shared_ptr<plat::ui::View> view) { parentView_ = std::move(view); }
  int64_t skepTime() const { return skepTime_; }
  int64_t joinTime() const { return joinTime_; }
  int64_t lookTime() const { return lookTime_; }
  int64_t notbuyTime() const { return notbuyTime_; }
  bool isOwner() const { return isOwner_; }
  bool isShowAlert() const { return isShowAlert_; }
  int64_t currentVedioFileIndex() const { return currentVedioFileIndex_; }
  const std::vector<std::shared_ptr<TAvVideoModel>>& videos() const { return videos_; }
  const std::vector<LiveIMMsgModel>& messageList() const { return messageList_; }
  bool hasWatchLimitObserver() const { return playbackObserver_ != 0; }
  const std::shared_ptr<plat::ui::View>& progressBox() const { return progressBox_; }
  const std::shared_ptr<plat::ui::View>& progressChild() const { return progressChild_; }
  const std::shared_ptr<plat::net::MediaPlayer>& player() const { return player_; }
  const std::shared_ptr<plat::net::MediaPlayerItem>& playerItem() const { return playerItem_; }
  const std::shared_ptr<PlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<plat::ui::Slider>& mySlider() const { return mySlider_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<plat::ui::Button>& playBtn() const { return playBtn_; }
  const std::shared_ptr<plat::ui::Button>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<plat::ui::Button>& menuBtn() const { return menuBtn_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

 private:
  std::shared_ptr<AVLivePlayerMp4ViewController> self();
  void initViews();
  void statusChanged();
  void monitoringPlayback();
  void videoEnd();
  // The first file, its index the current one.
  void loadFirstFile(bool isAuto);
  void showAlertWithTag(int64_t tag, const std::string& message, const std::optional<std::string>& cancel);
  void seekInFile(double seconds);
  double durationsBeforeCurrent() const;
  void tearDown();

  std::shared_ptr<LiveModel> livemodel_;
  std::unique_ptr<plat::DateFormatter> dateFormatter_;
  int64_t skepTime_ = 0;
  int64_t joinTime_ = 0;
  int64_t lookTime_ = 0;
  int64_t notbuyTime_ = 0;
  std::vector<std::shared_ptr<TAvVideoModel>> videos_;
  bool isOwner_ = false;
  int64_t currentVedioFileIndex_ = 0;
  std::shared_ptr<plat::ui::View> bar_;
  std::shared_ptr<plat::ui::View> progressBox_;
  std::shared_ptr<plat::ui::View> progressChild_;
  uint64_t playbackObserver_ = 0;
  bool isShowAlert_ = false;
  std::shared_ptr<ZELConversation> conversation_;
  std::vector<LiveIMMsgModel> messageList_;
  plat::Timer recordEventTimer_;
  bool bAutoPlay_ = false;
  std::string mediaURL_;
  std::shared_ptr<plat::ui::View> parentView_;
  std::shared_ptr<plat::net::MediaPlayer> player_;
  std::shared_ptr<plat::net::MediaPlayerItem> playerItem_;
  uint64_t statusObserver_ = 0;
  std::shared_ptr<PlayerView> playerView_;
  uint64_t playbackTimeObserver_ = 0;
  std::shared_ptr<plat::ui::Slider> mySlider_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<plat::ui::Button> playBtn_;
  std::shared_ptr<plat::ui::Button> closeBtn_;
  std::shared_ptr<plat::ui::Button> menuBtn_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  plat::Timer hideParentTimer_;
  plat::Timer checkNextTimer_;
  plat::Timer playCheckTimer_;
  plat::Timer rewindTimer_;
  // A join point asked for before the file was ready.
  std::optional<double> pendingSeek_;
  bool observesBalance_ = false;
};
