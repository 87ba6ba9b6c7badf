/*
 * Plays movies against a clock. An item fetches a web address into a temporary file or takes a
 * local path, reads the movie, waits for the first decoded picture if there are any, and then
 * settles its status in finish. Its position is not counted up but worked out from the monotonic
 * clock, with a timer set for the end. The player holds the rate and passes its wish to run to the
 * item, which remembers it until it is ready. Decoder results are posted to the main loop, where
 * the item's state is changed.
 */
#include "platform/net/MediaPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/AppPaths.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MoviePictureDecoder.h"

namespace plat::net {

const char* const kMediaPlayerItemDidPlayToEndTimeNotification = "MediaPlayerItemDidPlayToEndTimeNotification";

namespace mediaplayer {
constexpr const char* kFileScheme = "file://";
constexpr int kStatusOk = 200;
// How long a picture may hold up the drawing that asked for it.
constexpr std::chrono::milliseconds kPictureWait{5000};

bool hasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The comparison is case-sensitive; whatever does not match is treated as a file address.
bool isWebAddress(const std::string& url) {
  return hasPrefix(url, "http://") || hasPrefix(url, "https://");
}
}  // namespace mediaplayer

MediaPlayerItem::Ptr MediaPlayerItem::itemWithURL(const std::string& url) {
  // The item must be owned by a shared_ptr before start runs, because start takes weak_from_this,
  // which is still empty inside the constructor.
  Ptr item(new MediaPlayerItem(url));
  item->start();
  return item;
}

MediaPlayerItem::MediaPlayerItem(std::string url) : url_(std::move(url)) {}

MediaPlayerItem::~MediaPlayerItem() {
  // The decoder goes first: its destructor joins the thread that reads the file, so the reading is
  // over before the file is removed.
  pictures_.reset();
  if (download_) download_->cancel();
  if (!downloadPath_.empty() && FileManager::fileExists(downloadPath_)) FileManager::removeItem(downloadPath_);
}

void MediaPlayerItem::start() {
  std::weak_ptr<MediaPlayerItem> weak = weak_from_this();
  if (mediaplayer::isWebAddress(url_)) {
    FileManager::createDirectory(AppPaths::temporary(), true);
    // The unique name keeps two items made from the same address from writing to one file.
    downloadPath_ = AppPaths::temporary() + "/movie-" + Crypto::uuidString() + ".mp4";
    download_ = HttpRequest::requestWithURL(url_);
    download_->setDownloadDestinationPath(downloadPath_);
    download_->setCompletionBlock([weak](HttpRequest& answer) {
      auto self = weak.lock();
      if (!self) return;
      self->download_.reset();
      // An answer with another status also arrives here, as a completed request: a 404 ends as
      // Failed with "The server answered 404." and its body is never read as a movie.
      if (answer.responseStatusCode() != mediaplayer::kStatusOk) {
        self->finish(MediaPlayerItemStatus::Failed,
                     "The server answered " + std::to_string(answer.responseStatusCode()) + ".");
        return;
      }
      self->readMovie(self->downloadPath_);
    });
    download_->setFailedBlock([weak](HttpRequest& answer) {
      auto self = weak.lock();
      if (!self) return;
      self->download_.reset();
      self->finish(MediaPlayerItemStatus::Failed,
                   answer.error() ? answer.error()->description : std::string("The download failed."));
    });
    download_->startAsynchronous();
    return;
  }
  std::string path = url_;
  if (mediaplayer::hasPrefix(url_, mediaplayer::kFileScheme)) path = url_.substr(std::string(mediaplayer::kFileScheme).size());
  // Read on the main loop, after the caller had the time to observe.
  MainLoop::main().post([weak, path] {
    if (auto self = weak.lock()) self->readMovie(path);
  });
}

void MediaPlayerItem::readMovie(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    finish(MediaPlayerItemStatus::Failed, "The address \"" + url_ + "\" names no file.");
    return;
  }
  auto asset = ui::MovieAsset::assetWithPath(path);
  // Refusing an invalid duration here lets later code divide by the time scale once the item is
  // ready.
  if (!asset->isReadable() || !asset->duration().isValid()) {
    finish(MediaPlayerItemStatus::Failed, "The file at \"" + url_ + "\" is not a movie.");
    return;
  }
  const ui::Size size = asset->naturalSize();
  asset_ = std::move(asset);
  if (size.width <= 0 || size.height <= 0) {
    // Sound only: nothing to decode here.
    finish(MediaPlayerItemStatus::ReadyToPlay, {});
    return;
  }
  std::weak_ptr<MediaPlayerItem> weak = weak_from_this();
  // The block is called on the decoder's thread, so it only posts. Handling a failure there
  // directly would destroy the decoder from its own thread, which would then try to join itself.
  pictures_ = std::make_unique<MoviePictureDecoder>(path, [weak](bool decoded) {
    MainLoop::main().post([weak, decoded] {
      if (auto self = weak.lock()) self->firstPictureDecoded(decoded);
    });
  });
}

void MediaPlayerItem::firstPictureDecoded(bool decoded) {
  if (status_ != MediaPlayerItemStatus::Unknown) return;
  if (decoded) {
    finish(MediaPlayerItemStatus::ReadyToPlay, {});
    return;
  }
  pictures_.reset();
  asset_.reset();
  finish(MediaPlayerItemStatus::Failed, "The pictures of \"" + url_ + "\" cannot be decoded.");
}

bool MediaPlayerItem::hasPicture() const {
  return status_ == MediaPlayerItemStatus::ReadyToPlay && pictures_ && pictures_->hasPicture();
}

ui::Image::Ptr MediaPlayerItem::currentPicture() const {
  if (status_ != MediaPlayerItemStatus::ReadyToPlay || !pictures_) return nullptr;
  // Blocks the caller until the decoder reaches the position or the wait runs out; in the latter
  // case the picture last shown is returned.
  return pictures_->pictureAt(currentSeconds(), mediaplayer::kPictureWait);
}

void MediaPlayerItem::finish(MediaPlayerItemStatus status, std::string error) {
  status_ = status;
  error_ = std::move(error);
  // A play asked for before the item was ready takes effect here. The status must be set already,
  // since setRunning checks it, and observers then find the clock running.
  if (status_ == MediaPlayerItemStatus::ReadyToPlay && wantsToRun_) setRunning(true);
  // Observers may remove themselves, or drop the item, while they are told.
  auto keep = shared_from_this();
  // The tokens are copied because observers may change the map. One removed by an earlier observer
  // is skipped, one added meanwhile is not told, and each is called through a copy so that it can
  // remove itself while running.
  std::vector<uint64_t> tokens;
  for (const auto& entry : observers_) tokens.push_back(entry.first);
  for (uint64_t token : tokens) {
    auto found = observers_.find(token);
    if (found == observers_.end()) continue;
    StatusObserver observer = found->second;
    observer(status_);
  }
}

// The asset is read before the first picture is decoded; the item tells
// of it once ready.
ui::MovieTime MediaPlayerItem::duration() const {
  return asset_ && status_ == MediaPlayerItemStatus::ReadyToPlay ? asset_->duration() : ui::MovieTime{};
}

ui::Size MediaPlayerItem::presentationSize() const {
  return asset_ && status_ == MediaPlayerItemStatus::ReadyToPlay ? asset_->naturalSize() : ui::Size{};
}

std::vector<MediaTimeRange> MediaPlayerItem::loadedTimeRanges() const {
  if (!asset_ || status_ != MediaPlayerItemStatus::ReadyToPlay) return {};
  const ui::MovieTime d = asset_->duration();
  return {MediaTimeRange{0, static_cast<double>(d.value) / d.timescale}};
}

double MediaPlayerItem::currentSeconds() const {
  if (!running_) return position_;
  const double elapsed = toSeconds(Clock::current().monotonicNow() - startedAt_);
  const ui::MovieTime d = duration();
  // The end timer may fire late, so the position is capped at the movie's length.
  return d.isValid() ? std::min(elapsed, static_cast<double>(d.value) / d.timescale) : elapsed;
}

ui::MovieTime MediaPlayerItem::currentTime() const {
  // The small addition absorbs rounding: a product of 289.9999999999 reads as 290 rather than 289,
  // while 290.7 still reads as 290.
  return {static_cast<int64_t>(std::floor(currentSeconds() * kTimeScale + 1e-6)), kTimeScale};
}

// Only later changes are told; an observer added once the item is ready must read status() itself.
uint64_t MediaPlayerItem::addStatusObserver(StatusObserver observer) {
  const uint64_t token = nextObserver_++;
  observers_[token] = std::move(observer);
  return token;
}

void MediaPlayerItem::removeStatusObserver(uint64_t token) { observers_.erase(token); }

void MediaPlayerItem::setRunning(bool running) {
  wantsToRun_ = running;
  const bool run = running && status_ == MediaPlayerItemStatus::ReadyToPlay;
  if (run == running_) return;
  // Asked to play at the end, the item reaches its end again at once.
  if (run) {
    running_ = true;
    // The start is set back by the position: resuming at 3 s puts it 3 s before now, so the
    // elapsed time reads 3 at once.
    startedAt_ = Clock::current().monotonicNow() - std::chrono::duration_cast<Duration>(seconds(position_));
    scheduleEnd();
  } else {
    // Must come before running_ is cleared, since currentSeconds returns the old position_ for an
    // item that is not running.
    position_ = currentSeconds();
    running_ = false;
    endTimer_.invalidate();
  }
}

// Call only for a ready item: otherwise the duration has time scale 0 and the length is no number.
// In a 10 s movie a target of 12 becomes 10.
void MediaPlayerItem::seekTo(double to) {
  const ui::MovieTime d = duration();
  const double length = static_cast<double>(d.value) / d.timescale;
  to = std::clamp(to, 0.0, length);
  position_ = to;
  if (running_) {
    startedAt_ = Clock::current().monotonicNow() - std::chrono::duration_cast<Duration>(seconds(position_));
    scheduleEnd();
  }
}

void MediaPlayerItem::scheduleEnd() {
  const ui::MovieTime d = duration();
  // Needs running_ and startedAt_ set already, as currentSeconds depends on them. At 7.5 s of a 10
  // s movie, 2.5 s are left.
  const double left = std::max(0.0, static_cast<double>(d.value) / d.timescale - currentSeconds());
  std::weak_ptr<MediaPlayerItem> weak = weak_from_this();
  endTimer_ = Timer(seconds(left), false, [weak] {
    if (auto self = weak.lock()) self->reachedEnd();
  });
}

void MediaPlayerItem::reachedEnd() {
  if (!running_) return;
  position_ = currentSeconds();
  running_ = false;
  wantsToRun_ = false;
  endTimer_.invalidate();
  auto keep = shared_from_this();
  // The handler sets the player's rate to 0 before the notification goes out. In the other order,
  // a listener that calls play() to loop the movie would have its rate of 1 overwritten.
  if (endHandler_) endHandler_();
  NotificationCenter::defaultCenter().postNotificationName(kMediaPlayerItemDidPlayToEndTimeNotification,
                                                           NotificationObject(keep));
}

MediaPlayer::Ptr MediaPlayer::playerWithItem(MediaPlayerItem::Ptr item) {
  Ptr player(new MediaPlayer());
  player->replaceCurrentItemWithPlayerItem(std::move(item));
  return player;
}

MediaPlayer::Ptr MediaPlayer::playerWithURL(const std::string& url) {
  return playerWithItem(MediaPlayerItem::itemWithURL(url));
}

MediaPlayer::~MediaPlayer() { detachItem(); }

void MediaPlayer::detachItem() {
  if (!item_) return;
  // The item may be held elsewhere and live on, so its clock is stopped and its position kept.
  item_->setRunning(false);
  item_->endHandler_ = nullptr;
  item_.reset();
}

void MediaPlayer::replaceCurrentItemWithPlayerItem(MediaPlayerItem::Ptr item) {
  detachItem();
  item_ = std::move(item);
  if (!item_) return;
  std::weak_ptr<MediaPlayer> weak = weak_from_this();
  // The item holds this block and the player holds the item; a strong capture would make a cycle
  // that keeps both alive.
  item_->endHandler_ = [weak] {
    if (auto self = weak.lock()) self->rate_ = 0;
  };
  // The rate survives the change: at rate 1 the new item runs as soon as it is ready.
  item_->setRunning(rate_ != 0);
}

void MediaPlayer::play() {
  // The rate turns 1 even with no item or one not yet ready.
  rate_ = 1;
  if (item_) item_->setRunning(true);
}

void MediaPlayer::pause() {
  rate_ = 0;
  if (item_) item_->setRunning(false);
}

ui::MovieTime MediaPlayer::currentTime() const {
  return item_ ? item_->currentTime() : ui::MovieTime{0, MediaPlayerItem::kTimeScale};
}

void MediaPlayer::seekToTime(ui::MovieTime time, std::function<void(bool finished)> completion) {
  const bool ready = item_ && item_->status() == MediaPlayerItemStatus::ReadyToPlay && time.isValid();
  // A time of 2500 over 1000 moves to 2.5 s. A seek before the item is ready is dropped, not
  // remembered.
  if (ready) item_->seekTo(static_cast<double>(time.value) / time.timescale);
  if (completion) {
    MainLoop::main().post([completion = std::move(completion), ready] { completion(ready); });
  }
}

uint64_t MediaPlayer::addPeriodicTimeObserverForInterval(double intervalSeconds, TimeBlock block) {
  const uint64_t token = nextTimeObserver_++;
  std::weak_ptr<MediaPlayer> weak = weak_from_this();
  // The timer sits in the player's own map, so it holds the player weakly. It does not look at the
  // rate, so the block is also called while paused.
  timeObservers_.emplace(token, Timer(seconds(intervalSeconds), true, [weak, block = std::move(block)] {
                           auto self = weak.lock();
                           if (self && block) block(self->currentTime());
                         }));
  return token;
}

void MediaPlayer::removeTimeObserver(uint64_t token) { timeObservers_.erase(token); }

}  // namespace plat::net
