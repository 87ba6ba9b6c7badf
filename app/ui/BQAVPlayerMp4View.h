// BQAVPlayerMp4View: a video laid over a screen (a post's video, the
// recorded video of the publishing screen, the first-run video). It plays
// an address at once (playWithURL) or a stored video by its relative path
// (playWithName): the copy under Library/Caches with the same folders, or,
// when that is missing or under 2000 bytes, the resource server's
// "user/video/" copy fetched whole into it first (the cache file is
// replaced only by a complete answer of status 200). While it waits it
// spins a loading picture over the cover picture; it loops, mutes and
// fades in on request, and any touch closes it: the surface flattens, the
// view fades and goes. Held by std::shared_ptr and owned by its superview;
// main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::net {
class HttpRequest;
class MediaPlayer;
}  // namespace plat::net
namespace plat::ui {
class ImageView;
}
class PlayerMp4View;

class BQAVPlayerMp4ViewDelegate {
 public:
  virtual ~BQAVPlayerMp4ViewDelegate() = default;
  // A video that does not loop played to its end.
  virtual void playEnd() {}
};

class BQAVPlayerMp4View : public plat::ui::View {
 public:
  static constexpr const char* kLoadingImage = "Load_Animation";
  static constexpr const char* kVideoFolder = "user/video/";
  // A cached file below this many bytes is a broken download.
  static constexpr int64_t kMinimumCachedBytes = 2000;
  static constexpr double kFadeFrom = 0.5;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr float kLoopDelay = 0.2f;
  static constexpr double kCloseSeconds = 0.3;
  static constexpr double kClosedScaleY = 0.1;
  static constexpr double kClosedAlpha = 0.2;
  static constexpr double kSpinStepSeconds = 0.03;
  static constexpr double kSpinStepDegrees = 10;

  // Builds the view and starts the loading spin.
  static std::shared_ptr<BQAVPlayerMp4View> initWithFrame(const plat::ui::Rect& frame);
  explicit BQAVPlayerMp4View(const plat::ui::Rect& frame);
  ~BQAVPlayerMp4View() override;

  void playWithURL(const std::string& url);
  void playWithName(const std::string& name);
  void loadVideoWithName(const std::string& name);
  // The end of the current item.
  void playbackFinished();
  void close();
  void startAnimation();
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  // Where the stored video of `name` lives; empty for a name that would
  // lead out of the caches folder.
  static std::string cachePathForName(const std::string& name);

  const std::shared_ptr<plat::net::MediaPlayer>& player() const { return player_; }
  std::shared_ptr<BQAVPlayerMp4ViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BQAVPlayerMp4ViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<PlayerMp4View>& playerView() const { return playerView_; }
  const std::shared_ptr<plat::ui::ImageView>& loadView() const { return loadView_; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  bool isLoop() const { return isLoop_; }
  void setIsLoop(bool on) { isLoop_ = on; }
  bool isMuted() const { return isMuted_; }
  void setMuted(bool on) { isMuted_ = on; }
  bool isAlpha() const { return isAlpha_; }
  void setIsAlpha(bool on) { isAlpha_ = on; }
  // The running download, if any.
  const std::shared_ptr<plat::net::HttpRequest>& downloadRequest() const { return request_; }
  double angle() const { return angle_; }

 private:
  void showLoadFailure();

  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<PlayerMp4View> playerView_;
  std::shared_ptr<plat::ui::ImageView> loadView_;
  std::shared_ptr<plat::net::MediaPlayer> player_;
  std::weak_ptr<BQAVPlayerMp4ViewDelegate> delegate_;
  std::string mediaURL_;
  bool isLoop_ = true;
  bool isMuted_ = false;
  bool isAlpha_ = true;
  bool closed_ = false;
  std::shared_ptr<plat::net::HttpRequest> request_;
  double angle_ = 0;
};
