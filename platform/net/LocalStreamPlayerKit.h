// LocalStreamPlayerKit: the stream player kit's local implementation. Every
// call of every player is recorded (KitRecorder: "makePlayer",
// "setDelegate", "setupVideoWidget" with the content mode, "setBufferTime",
// "setMaxBufferTime", "startPlay" with the address, "stopPlay",
// "getBufferLength", "report" with the code), each with the player's
// number.
//
// Left alone (automatic, the default) a player plays its address through
// the movie player (MediaPlayer: a file, or a movie fetched over http(s)),
// and shows its pictures in the view it renders into, placed by the
// content mode and following the view's bounds. Once the first picture is
// decoded it reports playing (1102); an address that cannot be played (a
// server that does not answer or answers no movie, a scheme the movie
// player does not read) is reported as a failed stream (1004) and shows
// nothing. A live stream does not end: at the movie's end it plays on from
// the start. The buffer length is the stream taken in since the play
// began, in milliseconds: 0 until the first picture, then the time played
// plus the buffer time, so it grows while pictures flow and stands still
// when they do not. Stopping takes the pictures away.
//
// A test turns that off (setAutomatic): then a player plays nothing and
// reports nothing of its own, the buffer lengths are the ones queued, and
// the test sends the events it wants (report). Main thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/KitRecorder.h"
#include "platform/NotificationCenter.h"
#include "platform/net/StreamPlayerKit.h"

namespace plat::net {

class MediaPlayer;
class MediaPlayerItem;

class LocalStreamPlayerKit final : public StreamPlayerKit, public std::enable_shared_from_this<LocalStreamPlayerKit> {
 public:
  class Player;

  std::shared_ptr<StreamPlayer> makePlayer() override;

  // Off: no playing, no event of its own, and a buffer length that stays
  // as set.
  void setAutomatic(bool on) { automatic_ = on; }
  bool automatic() const { return automatic_; }
  // What the next readings of the buffer length answer (each once; the
  // last one stays).
  void queueBufferLengths(std::vector<int64_t> lengths);
  // The players made, oldest first, and the newest one.
  std::vector<std::shared_ptr<Player>> players() const;
  std::shared_ptr<Player> lastPlayer() const;
  const KitRecorder& recorder() const { return recorder_; }

  class Player final : public StreamPlayer, public std::enable_shared_from_this<Player> {
   public:
    Player(std::weak_ptr<LocalStreamPlayerKit> kit, int number);
    ~Player() override;
    void setDelegate(std::weak_ptr<StreamPlayerDelegate> delegate) override { delegate_ = std::move(delegate); record("setDelegate"); }
    void setupVideoWidget(const std::shared_ptr<ui::View>& view, ui::ContentMode mode) override;
    void setBufferTime(int64_t bufferTime) override;
    void setMaxBufferTime(int64_t maxBufferTime) override;
    int startPlay(const std::string& url) override;
    void stopPlay() override;
    int64_t getBufferLength() override;

    // Sends the event to the delegate now.
    void report(int code, const std::string& message = std::string());
    // Between a play of a non-empty address and the stop.
    bool isPlaying() const { return playing_; }
    // Pictures of the stream are showing.
    bool showsPictures() const;
    const std::string& url() const { return url_; }
    int64_t bufferTime() const { return bufferTime_; }
    int64_t maxBufferTime() const { return maxBufferTime_; }
    int number() const { return number_; }
    std::shared_ptr<ui::View> view() const { return view_.lock(); }
    // The movie player of the stream while one plays (automatic only).
    const std::shared_ptr<MediaPlayer>& mediaPlayer() const { return media_; }

   private:
    class PictureLayer;
    void record(const char* op, Json::Value args = Json::Value(Json::objectValue));
    void open(const std::string& url, uint64_t token);
    void statusChanged(uint64_t token);
    void playOn();
    void close();
    void attachLayer();

    std::weak_ptr<LocalStreamPlayerKit> kit_;
    int number_ = 0;
    std::weak_ptr<StreamPlayerDelegate> delegate_;
    std::weak_ptr<ui::View> view_;
    ui::ContentMode mode_{};
    std::shared_ptr<PictureLayer> layer_;
    std::shared_ptr<MediaPlayer> media_;
    std::shared_ptr<MediaPlayerItem> item_;
    uint64_t statusToken_ = 0;
    ObserverToken endToken_;
    // Seconds of the movie played through before its last restart.
    double playedBefore_ = 0;
    std::string url_;
    bool playing_ = false;
    int64_t bufferTime_ = 0;
    int64_t maxBufferTime_ = 0;
    uint64_t playToken_ = 0;
  };

 private:
  friend class Player;
  std::optional<int64_t> nextBufferLength();

  KitRecorder recorder_;
  std::vector<std::shared_ptr<Player>> players_;
  std::deque<int64_t> lengths_;
  std::optional<int64_t> lastSetLength_;
  bool automatic_ = true;
};

}  // namespace plat::net
