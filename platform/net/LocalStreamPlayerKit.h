// LocalStreamPlayerKit: the stream player kit's local implementation. Every
// call of every player is recorded (KitRecorder: "makePlayer",
// "setDelegate", "setupVideoWidget" with the content mode, "setBufferTime",
// "setMaxBufferTime", "startPlay" with the address, "stopPlay",
// "getBufferLength", "report" with the code), each with the player's
// number. From a playing event (1102) on, a playing player fills its view
// with kPlayingColor, and gives the view back its own colour when it stops. Left alone it reports event 1102 on a later turn of the main
// loop after a play of a non-empty address, and answers a buffer length that
// grows by one at each reading; a test turns that off (setAutomatic), sets
// the lengths and sends the events it wants (report). Main thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/KitRecorder.h"
#include "platform/net/StreamPlayerKit.h"
#include "platform/ui/Color.h"

namespace plat::net {

class LocalStreamPlayerKit final : public StreamPlayerKit, public std::enable_shared_from_this<LocalStreamPlayerKit> {
 public:
  class Player;
  static const ui::Color kPlayingColor;

  std::shared_ptr<StreamPlayer> makePlayer() override;

  // Off: no event of its own and a buffer length that stays as set.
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
    Player(std::weak_ptr<LocalStreamPlayerKit> kit, int number) : kit_(std::move(kit)), number_(number) {}
    void setDelegate(std::weak_ptr<StreamPlayerDelegate> delegate) override { delegate_ = std::move(delegate); record("setDelegate"); }
    void setupVideoWidget(const std::shared_ptr<ui::View>& view, ui::ContentMode mode) override;
    void setBufferTime(int64_t bufferTime) override;
    void setMaxBufferTime(int64_t maxBufferTime) override;
    int startPlay(const std::string& url) override;
    void stopPlay() override;
    int64_t getBufferLength() override;

    // Sends the event to the delegate now.
    void report(int code, const std::string& message = std::string());
    bool isPlaying() const { return playing_; }
    const std::string& url() const { return url_; }
    int64_t bufferTime() const { return bufferTime_; }
    int64_t maxBufferTime() const { return maxBufferTime_; }
    int number() const { return number_; }
    std::shared_ptr<ui::View> view() const { return view_.lock(); }

   private:
    void record(const char* op, Json::Value args = Json::Value(Json::objectValue));
    void paint(bool playing);

    std::weak_ptr<LocalStreamPlayerKit> kit_;
    int number_ = 0;
    std::weak_ptr<StreamPlayerDelegate> delegate_;
    std::weak_ptr<ui::View> view_;
    std::optional<ui::Color> viewColor_;
    std::string url_;
    bool playing_ = false;
    int64_t bufferTime_ = 0;
    int64_t maxBufferTime_ = 0;
    int64_t autoLength_ = 0;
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
