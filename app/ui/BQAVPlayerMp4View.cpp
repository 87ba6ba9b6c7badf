/*
 * Plays a video over a screen, either straight from an address or by name through the cache
 * folder. playWithName ends in playWithURL when the file is there and in loadVideoWithName when it
 * isn't; a finished download comes back to playWithName. The spin runs as a chain of short
 * animations that ends once loadView_ is hidden or closed_ is set. Network and notification
 * callbacks hold the view weakly, while animations hold it strongly until they complete.
 */
#include "app/ui/BQAVPlayerMp4View.h"

#include <cmath>

#include "app/core/AppServerMgr.h"
#include "app/core/FileHelper.h"
#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/PlayerView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"

namespace inlinevideo {
constexpr const char* kFailKey = "palyFailAgain";
constexpr const char* kFailTable = "tobrek";
constexpr double kPi = 3.14159265358979323846;
}  // namespace inlinevideo

// The spin starts here and not in the constructor, because startAnimation needs shared(), which
// works only once a shared_ptr owns the view.
std::shared_ptr<BQAVPlayerMp4View> BQAVPlayerMp4View::initWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<BQAVPlayerMp4View>(frame);
  view->startAnimation();
  return view;
}

// Subviews are stacked in the order they are added: cover picture, then video surface, then the
// loading picture on top.
BQAVPlayerMp4View::BQAVPlayerMp4View(const plat::ui::Rect& frame) : View(frame) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::blackColor());
  imageView_ = std::make_shared<ui::ImageView>(bounds());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
  playerView_ = std::make_shared<PlayerMp4View>(bounds());
  addSubview(playerView_);
  loadView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kLoadingImage));
  loadView_->setCenter({bounds().size.width / 2, bounds().size.height / 2});
  addSubview(loadView_);
}

// The observer is registered under this address, so it has to be removed before the address
// becomes invalid. The download is cancelled because nobody is left to play it.
BQAVPlayerMp4View::~BQAVPlayerMp4View() {
  NotificationUtil::removeObserver(this);
  if (request_) HttpHelper::sharedInstance().cancelRequest(request_);
}

std::string BQAVPlayerMp4View::cachePathForName(const std::string& name) {
  return FileHelper::pathInFolder(plat::AppPaths::caches(), name);
}

// Replaces whatever is playing. The earlier end-of-item observer goes first, so the old item can
// no longer trigger playbackFinished, and hiding the loading picture lets the spin run out.
void BQAVPlayerMp4View::playWithURL(const std::string& url) {
  loadView_->setHidden(true);
  NotificationUtil::removeObserver(this);
  if (player_) player_->pause();
  auto item = plat::net::MediaPlayerItem::itemWithURL(url);
  player_ = plat::net::MediaPlayer::playerWithItem(item);
  // The mute flag is read only here, so a change made during playback takes effect at the next
  // playWithURL.
  player_->setMuted(isMuted_);
  playerView_->setPlayer(player_);
  player_->play();
  std::weak_ptr<BQAVPlayerMp4View> weak = std::static_pointer_cast<BQAVPlayerMp4View>(shared());
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto self = weak.lock()) self->playbackFinished();
      },
      plat::net::kMediaPlayerItemDidPlayToEndTimeNotification, plat::NotificationObject(item));
}

// With isAlpha_ set, the call fades the view in and also checks the size of the cached file.
// Without it, the file only has to exist and not be a directory.
void BQAVPlayerMp4View::playWithName(const std::string& name) {
  const std::string path = cachePathForName(name);
  if (path.empty()) {
    showLoadFailure();
    return;
  }
  if (isAlpha_) {
    // Cleared before any download starts, so the call made after the download skips the size
    // check. A server file of 1500 bytes is thus fetched once and then played, instead of being
    // fetched again and again.
    isAlpha_ = false;
    setAlpha(kFadeFrom);
    auto self = std::static_pointer_cast<BQAVPlayerMp4View>(shared());
    View::animateWithDuration(
        kFadeSeconds, [self] { self->setAlpha(1.0); }, [self](bool) { self->setAlpha(1.0); });
    const auto attributes = plat::FileManager::attributesOfItem(path);
    if (!attributes || attributes->isDirectory ||
        attributes->size < static_cast<uint64_t>(kMinimumCachedBytes)) {
      loadVideoWithName(name);
      return;
    }
  } else {
    loadView_->setHidden(true);
  }
  bool isDirectory = false;
  if (plat::FileManager::fileExists(path, &isDirectory) && !isDirectory) {
    playWithURL("file://" + path);
  } else {
    loadVideoWithName(name);
  }
}

// Fetches the file into the same path that playWithName looks up. A request still running is
// cancelled first, so the view has one download at a time.
void BQAVPlayerMp4View::loadVideoWithName(const std::string& name) {
  const std::string path = cachePathForName(name);
  if (path.empty()) {
    showLoadFailure();
    return;
  }
  const std::string url = AppServerMgr::sharedInstance().getResUrl() + kVideoFolder + name;
  if (request_) HttpHelper::sharedInstance().cancelRequest(request_);
  // A name may contain folders: for "a/b.mp4" the part up to the last slash, ending in "a", must
  // exist before the file can be written.
  plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true);
  std::weak_ptr<BQAVPlayerMp4View> weak = std::static_pointer_cast<BQAVPlayerMp4View>(shared());
  request_ = HttpHelper::sharedInstance().downloadFileWithUrl(
      url, path,
      [weak, name](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Reset before playWithName, which may start a new download and store it in request_; a
        // later reset would lose that one.
        self->request_.reset();
        self->playWithName(name);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->request_.reset();
        self->showLoadFailure();
      });
}

void BQAVPlayerMp4View::showLoadFailure() {
  loadView_->setHidden(true);
  plat::ui::Toast::tip(LangUtil::langForKey(inlinevideo::kFailKey, inlinevideo::kFailTable));
}

// A looping video rewinds and starts again after kLoopDelay. Otherwise the delegate is told and
// the view stays up until something closes it.
void BQAVPlayerMp4View::playbackFinished() {
  if (isLoop_) {
    if (!player_) return;
    player_->seekToTime({0, 1});
    // The delayed call must not prolong the player's life; if the player is gone by then, nothing
    // happens.
    std::weak_ptr<plat::net::MediaPlayer> weakPlayer = player_;
    TimeUtil::delayCall(kLoopDelay, [weakPlayer] {
      if (auto player = weakPlayer.lock()) player->play();
    });
    return;
  }
  if (auto d = delegate()) d->playEnd();
}

// Playback and download stop at once, but the view leaves its superview only when the animation
// completes. Cancelling the download keeps its completion from starting a video in a closing view.
void BQAVPlayerMp4View::close() {
  closed_ = true;
  if (player_) player_->pause();
  if (request_) {
    HttpHelper::sharedInstance().cancelRequest(request_);
    request_.reset();
  }
  auto self = std::static_pointer_cast<BQAVPlayerMp4View>(shared());
  View::animateWithDuration(
      kCloseSeconds,
      [self] {
        self->playerView_->setTransform(plat::ui::AffineTransform::makeScale(1, kClosedScaleY));
        self->setAlpha(kClosedAlpha);
      },
      [self](bool) { self->removeFromSuperview(); });
}

void BQAVPlayerMp4View::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&,
                                     const plat::ui::Event&) {
  close();
}

void BQAVPlayerMp4View::startAnimation() {
  auto self = std::static_pointer_cast<BQAVPlayerMp4View>(shared());
  if (!self) return;
  // Computed before the angle advances, so the first step turns to 0. An angle_ of 90 gives about
  // 1.571 radians.
  const double radians = angle_ * inlinevideo::kPi / 180;
  View::animateWithDuration(
      kSpinStepSeconds, 0, plat::ui::kAnimationOptionCurveLinear,
      [self, radians] { self->loadView_->setTransform(plat::ui::AffineTransform::makeRotation(radians)); },
      [self](bool) {
        self->angle_ += kSpinStepDegrees;
        // A closed view spins no more: it is on its way out.
        if (!self->loadView_->isHidden() && !self->closed_) self->startAnimation();
      });
}
