// BQNodeVedioView: the stream video view of a running live class. It plays
// its address through the stream player kit (plat::net::StreamPlayerKit),
// scaled to fill it, tells its owner 0.1 s after each event when the
// stream connects or stalls (onConnecting) and when pictures play
// (onPlaying), and tests the player's buffer every 2 s while started and
// not paused: a length unchanged for the fifth test in a row, or an empty
// buffer for 7 s or more, counts as a stall, announced and answered by
// asking the owner for a fresh address, under which the view starts again
// with a new player. Held by std::shared_ptr (its superview and owner);
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/BQBaseVedioView.h"
#include "platform/MainLoop.h"
#include "platform/net/StreamPlayerKit.h"

class BQNodeVedioView : public BQBaseVedioView, public plat::net::StreamPlayerDelegate {
 public:
  static constexpr double kBufferTestSeconds = 2.0;
  static constexpr double kOwnerDelaySeconds = 0.1;
  static constexpr int64_t kSameLengthTests = 4;
  static constexpr int64_t kEmptySeconds = 7;
  static constexpr int64_t kBufferTime = 500;
  static constexpr int64_t kMaxBufferTime = 1000;

  // Sets the audio session to play and record through the speaker, makes
  // it active, and makes it active again whenever the application does.
  static std::shared_ptr<BQNodeVedioView> init(const plat::ui::Rect& frame = plat::ui::Rect());
  explicit BQNodeVedioView(const plat::ui::Rect& frame);
  ~BQNodeVedioView() override;

  void start() override;
  void pasue() override;
  void play() override;
  void clearAll() override;
  double getBufferLength() override;
  void stopVideo();
  void clearTimer();
  void showOnConnecting();
  void initPalyer();
  void pl();
  // Every "rtmp" becomes "http" and ".flv" is appended (HTTP-FLV).
  void convertURL();
  // One buffer test.
  void handlerTestBuffer();

  void onPlayEvent(int code, const std::string& message) override;

  const std::shared_ptr<plat::net::StreamPlayer>& lp() const { return lp_; }
  bool hasBufferTimer() const { return timerTestBuffer_.isValid(); }
  int64_t notdataTime() const { return notdataTime_; }
  int64_t lastBufferLen() const { return lastBufferLen_; }
  int64_t bufferLenSameTiwce() const { return bufferLenSameTiwce_; }

 private:
  void observe();
  // Whether the owner took the request.
  bool askForFreshUrl();

  plat::Timer timerTestBuffer_;
  int64_t notdataTime_ = 0;
  int64_t lastBufferLen_ = 0;
  int64_t bufferLenSameTiwce_ = 0;
  std::shared_ptr<plat::net::StreamPlayer> lp_;
  bool observing_ = false;
};
