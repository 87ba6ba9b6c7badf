// BQBaseVedioView: the base of the stream video views of the live rooms: a
// view the user can drag (the movable view's rules, MNMoveView) that tells
// its delegate of every move, a pause flag, and playback hooks that do
// nothing here and that the stream views fill. Owned by the screen that
// adds it; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/MNMoveView.h"

class BQVedioMiniViewDelegate {
 public:
  virtual ~BQVedioMiniViewDelegate() = default;
  // The view moved under the finger or snapped back inside the screen.
  virtual void moveChange() {}
  // The stream is (re)connecting or stalled.
  virtual void onConnecting() {}
  // Pictures play.
  virtual void onPlaying() {}
  // Each buffer test that passed the stall check, with the length.
  virtual void responeCurrentBufferLen(int64_t) {}
  // The stream stalled: an owner that can fetch a fresh address answers
  // true and calls `block` with it later; the default cannot.
  virtual bool getNewPlayUrlWithBlock(std::function<void(const std::string& url)> block) {
    (void)block;
    return false;
  }
};

class BQBaseVedioView : public MNMoveView {
 public:
  using MNMoveView::MNMoveView;

  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  std::shared_ptr<BQVedioMiniViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BQVedioMiniViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isPause() const { return isPause_; }
  void setIsPause(bool on) { isPause_ = on; }

  // ---- Playback hooks ----
  virtual void start() {}
  virtual void stop() {}
  virtual void clearAll() {}
  virtual void pauseAndStart() {}
  virtual void updateVideoFrame() {}
  virtual void pasue() { isPause_ = true; }
  virtual void play() { isPause_ = false; }
  virtual double getBufferLength() { return 0; }
  virtual bool getIsPlaying() { return true; }

 protected:
  void moveChanged() override {
    if (auto d = delegate()) d->moveChange();
  }

 private:
  std::string mediaURL_;
  std::weak_ptr<BQVedioMiniViewDelegate> delegate_;
  bool isPause_ = false;
};
