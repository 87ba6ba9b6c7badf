// StreamPlayerKit: the outside player of live RTMP and HTTP-FLV streams. It
// makes players; a player renders into a view with a content mode, keeps a
// buffer time and a maximum buffer time (in the kit's units), plays one
// address at a time, stops, answers its buffer length and tells its
// delegate of its state by event code with a message text. The real kit is
// not on this machine; the local implementation (LocalStreamPlayerKit)
// stands in. Process-wide through shared(); players on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat::ui {
class View;
enum class ContentMode;
}  // namespace plat::ui

namespace plat::net {

// The player's event codes.
inline constexpr int kStreamEventConnecting = 1000;
inline constexpr int kStreamEventConnected = 1001;
inline constexpr int kStreamEventDisconnected = 1002;
inline constexpr int kStreamEventReconnecting = 1003;
inline constexpr int kStreamEventStreamFailed = 1004;
inline constexpr int kStreamEventStreamEnded = 1005;
inline constexpr int kStreamEventPlaying = 1102;
inline constexpr int kStreamEventLoading = 1103;

class StreamPlayerDelegate {
 public:
  virtual ~StreamPlayerDelegate() = default;
  // On the main thread.
  virtual void onPlayEvent(int code, const std::string& message) = 0;
};

class StreamPlayer {
 public:
  virtual ~StreamPlayer() = default;
  virtual void setDelegate(std::weak_ptr<StreamPlayerDelegate> delegate) = 0;
  // The view is held weakly.
  virtual void setupVideoWidget(const std::shared_ptr<ui::View>& view, ui::ContentMode mode) = 0;
  virtual void setBufferTime(int64_t bufferTime) = 0;
  virtual void setMaxBufferTime(int64_t maxBufferTime) = 0;
  // 0 when playing began.
  virtual int startPlay(const std::string& url) = 0;
  virtual void stopPlay() = 0;
  virtual int64_t getBufferLength() = 0;
};

class StreamPlayerKit {
 public:
  virtual ~StreamPlayerKit() = default;
  static StreamPlayerKit& shared();
  // Null goes back to a fresh local kit.
  static void setShared(std::shared_ptr<StreamPlayerKit> kit);

  virtual std::shared_ptr<StreamPlayer> makePlayer() = 0;
};

}  // namespace plat::net
