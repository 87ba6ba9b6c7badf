// BQBaseVedioView: the base of the stream video views of the live rooms: a
// view the user can drag (the movable view's rules, MNMoveView) that tells
// its delegate of every move, a pause flag, and playback hooks that do
// nothing here and that the stream views fill. Owned by the screen that
// adds it; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/MNMoveView.h"

class BQVedioMiniViewDelegate {
 public:
  virtual ~BQVedioMiniViewDelegate() = default;
  // The view moved under the finger or snapped back inside the screen.
  virtual void moveChange() {}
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
