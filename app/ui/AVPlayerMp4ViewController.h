// AVPlayerMp4ViewController: the full-screen player of one mp4 address,
// presented modally by feature screens: a play/pause button, a seek slider
// in whole seconds, the elapsed time, a close button and, for a live
// course, a menu button. The video surface is sized to the video and
// centred; the player pauses in the background and plays on return.
// `parentView` (a view of the presenting screen) is hidden while the player
// is up. Held by std::shared_ptr like every screen; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/Geometry.h"

class LiveModel;
class PlayerView;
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
class View;
}  // namespace plat::ui

class AVPlayerMp4ViewController : public BaseViewController {
 public:
  static constexpr double kHideParentDelay = 0.5;
  static constexpr double kTimeObserverInterval = 1;
  static constexpr float kSliderInitialMaximum = 200;
  static constexpr const char* kCloseImage = "Exit2";
  static constexpr const char* kThumbImage = "play20160407";
  static constexpr const char* kPlayImage = "play201604071";
  static constexpr const char* kPauseImage = "suspend20160407";
  static constexpr const char* kMenuImage = "Menu";

  AVPlayerMp4ViewController();
  ~AVPlayerMp4ViewController() override;
  static std::shared_ptr<AVPlayerMp4ViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);

  bool bAutoPlay() const { return autoPlay_; }
  void setBAutoPlay(bool on) { autoPlay_ = on; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  const std::shared_ptr<plat::ui::View>& parentView() const { return parentView_; }
  void setParentView(std::shared_ptr<plat::ui::View> view) { parentView_ = std::move(view); }

  bool needTitleBar() override { return false; }
  void viewDidLoad() override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  // ---- Control actions ----
  void btnDidTouch(plat::ui::Button* sender);
  void sliderValueChanged(plat::ui::Slider* sender);
  void doneDidTouch(plat::ui::Button* sender);
  void btnShowRightMenu(plat::ui::Button* sender);

  void monitoringPlayback(const std::shared_ptr<plat::net::MediaPlayerItem>& item);
  // "HH:mm:ss" of `seconds`, whatever the device's time zone.
  std::string convertTime(int64_t seconds);
  // Seconds up to the end of the first loaded range; 0 when none.
  double availableDuration() const;
  void WillEnterForeground();
  void didEnterBackground();
  void hideParent();
  void registerNoti();
  void initViews();
  void initRightButton();
  void dealloc1();

  // The surface's size for a picture of `video` on a screen of `screen`.
  static plat::ui::Size surfaceSizeFor(plat::ui::Size video, plat::ui::Size screen);

  const std::shared_ptr<plat::net::MediaPlayer>& player() const { return player_; }
  const std::shared_ptr<plat::net::MediaPlayerItem>& playerItem() const { return playerItem_; }
  const std::shared_ptr<PlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<plat::ui::Slider>& mySlider() const { return mySlider_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<plat::ui::Button>& playBtn() const { return playBtn_; }
  const std::shared_ptr<plat::ui::Button>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<plat::ui::Button>& menuBtn() const { return menuBtn_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  bool hasTimeObserver() const { return playbackTimeObserver_ != 0; }

 private:
  void statusChanged();
  void timeTick();

  bool autoPlay_ = false;
  std::string mediaURL_;
  std::shared_ptr<plat::ui::View> parentView_;
  std::shared_ptr<LiveModel> liveModel_;
  std::shared_ptr<plat::net::MediaPlayer> player_;
  std::shared_ptr<plat::net::MediaPlayerItem> playerItem_;
  uint64_t statusObserver_ = 0;
  uint64_t playbackTimeObserver_ = 0;
  std::shared_ptr<PlayerView> playerView_;
  std::shared_ptr<plat::ui::Slider> mySlider_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<plat::ui::Button> playBtn_;
  std::shared_ptr<plat::ui::Button> closeBtn_;
  std::shared_ptr<plat::ui::Button> menuBtn_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  std::unique_ptr<plat::DateFormatter> dateFormatter_;
  plat::Timer hideParentTimer_;
};
