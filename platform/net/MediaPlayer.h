// MediaPlayer and MediaPlayerItem: the movie player of the interface. An
// item is made from an address: a file ("file://" followed by an absolute
// path, or the path itself) or an http(s) address, which is fetched whole
// into the temporary folder first. The item is read as an MP4 movie
// (MovieAsset): its status turns ready, with its duration and picture size,
// or failed, always later on the main loop. A player plays one item at a
// time: play, pause, mute, seeking with a completion, a periodic time
// observer on the main loop; while it plays the item's time advances on
// plat::Clock and, at the item's end, playback stops there and
// kMediaPlayerItemDidPlayToEndTimeNotification is posted with the item as
// sender.
//
// An item with a picture stream decodes its pictures on a thread of its
// own (MoviePictureDecoder) and turns ready once its first picture is
// decoded (failed when none can be); PlayerLayer shows the picture for the
// item's current time. This machine has no speaker: the sound is not
// decoded. Items and players are held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/MovieAsset.h"

namespace plat::net {

class HttpRequest;
class MoviePictureDecoder;

// Posted when an item played to its end; the sender is the item.
extern const char* const kMediaPlayerItemDidPlayToEndTimeNotification;

enum class MediaPlayerItemStatus { Unknown, ReadyToPlay, Failed };

// Seconds of a movie from `start`, `duration` long.
struct MediaTimeRange {
  double start = 0;
  double duration = 0;
};

class MediaPlayerItem : public std::enable_shared_from_this<MediaPlayerItem> {
 public:
  using Ptr = std::shared_ptr<MediaPlayerItem>;
  using StatusObserver = std::function<void(MediaPlayerItemStatus)>;
  // Time values of the item's current time: milliseconds.
  static constexpr int32_t kTimeScale = 1000;

  // Starts reading (or fetching) the movie at `url`.
  static Ptr itemWithURL(const std::string& url);
  ~MediaPlayerItem();
  MediaPlayerItem(const MediaPlayerItem&) = delete;
  MediaPlayerItem& operator=(const MediaPlayerItem&) = delete;

  const std::string& url() const { return url_; }
  MediaPlayerItemStatus status() const { return status_; }
  // Why the item failed; empty otherwise.
  const std::string& error() const { return error_; }
  // Invalid (time scale 0) until the item is ready.
  ui::MovieTime duration() const;
  // The picture size; zero until ready or without a picture.
  ui::Size presentationSize() const;
  // The loaded part: the whole movie once ready, else none.
  std::vector<MediaTimeRange> loadedTimeRanges() const;
  // The play position (milliseconds over kTimeScale).
  ui::MovieTime currentTime() const;
  double currentSeconds() const;
  // True once the item has a picture to show.
  bool hasPicture() const;
  // The picture for the current time, decoded off the main thread: waits
  // (a short while at most) until the decoding reached the time; null for
  // an item that is not ready or has no pictures.
  ui::Image::Ptr currentPicture() const;

  // Told of every status change on the main loop; removed by the token.
  uint64_t addStatusObserver(StatusObserver observer);
  void removeStatusObserver(uint64_t token);

 private:
  friend class MediaPlayer;
  explicit MediaPlayerItem(std::string url);
  void start();
  void readMovie(const std::string& path);
  void firstPictureDecoded(bool decoded);
  void finish(MediaPlayerItemStatus status, std::string error);
  // The player's wish to play or not; the clock runs only while ready.
  void setRunning(bool running);
  void seekTo(double seconds);
  void scheduleEnd();
  void reachedEnd();
  bool isRunning() const { return running_; }

  std::string url_;
  MediaPlayerItemStatus status_ = MediaPlayerItemStatus::Unknown;
  std::string error_;
  ui::MovieAsset::Ptr asset_;
  std::unique_ptr<MoviePictureDecoder> pictures_;
  std::shared_ptr<HttpRequest> download_;
  std::string downloadPath_;
  std::map<uint64_t, StatusObserver> observers_;
  uint64_t nextObserver_ = 1;
  bool wantsToRun_ = false;
  bool running_ = false;
  // Position when not running; while running, the time the position was 0.
  double position_ = 0;
  MonoTime startedAt_{};
  Timer endTimer_;
  // The player's part in the end: its rate drops before the notice.
  std::function<void()> endHandler_;
};

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
 public:
  using Ptr = std::shared_ptr<MediaPlayer>;
  using TimeBlock = std::function<void(ui::MovieTime)>;

  static Ptr playerWithItem(MediaPlayerItem::Ptr item);
  static Ptr playerWithURL(const std::string& url);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  const MediaPlayerItem::Ptr& currentItem() const { return item_; }
  // The new item starts at its own position, paused; none leaves no item.
  void replaceCurrentItemWithPlayerItem(MediaPlayerItem::Ptr item);

  // 1 while playing, 0 while paused (also after the item's end).
  float rate() const { return rate_; }
  void play();
  void pause();
  bool isMuted() const { return muted_; }
  void setMuted(bool muted) { muted_ = muted; }
  ui::MovieTime currentTime() const;
  // Moves the item to `time` (clamped to the movie); `completion` runs on
  // the main loop: true when the item was ready and moved, false otherwise.
  void seekToTime(ui::MovieTime time, std::function<void(bool finished)> completion = {});

  // Runs `block` with the current time every `intervalSeconds` on the main
  // loop, until the token is removed.
  uint64_t addPeriodicTimeObserverForInterval(double intervalSeconds, TimeBlock block);
  void removeTimeObserver(uint64_t token);
  size_t timeObserverCount() const { return timeObservers_.size(); }

 private:
  MediaPlayer() = default;
  void detachItem();

  MediaPlayerItem::Ptr item_;
  float rate_ = 0;
  bool muted_ = false;
  std::map<uint64_t, Timer> timeObservers_;
  uint64_t nextTimeObserver_ = 1;
};

}  // namespace plat::net
