// BQBaseVedioView: the base of the stream video views of the live rooms: a
// view the user can drag (the movable view's rules, see MNMoveView) that
// tells its delegate of every move, a pause flag, and playback hooks that
// do nothing here and that the stream views fill. Owned by the screen that
// adds it; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ui/MNMoveView.h"
#include "platform/ui/View.h"

class BQVedioMiniViewDelegate {
 public:
  virtual ~BQVedioMiniViewDelegate() = default;
  // The view moved under the finger or snapped back inside the screen.
  virtual void moveChange() {}
};

class BQBaseVedioView : public plat::ui::View {
 public:
  using plat::ui::View::View;

  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  std::shared_ptr<BQVedioMiniViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BQVedioMiniViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isPause() const { return isPause_; }
  void setIsPause(bool on) { isPause_ = on; }

  bool dragEnable() const { return drag_.dragEnable(); }
  void setDragEnable(bool on) { drag_.setDragEnable(on); }
  bool isLockBound() const { return drag_.isLockBound(); }
  void setIsLockBound(bool on) { drag_.setIsLockBound(on); }
  plat::ui::EdgeInsets insets() const { return drag_.insets(); }
  void setInsets(const plat::ui::EdgeInsets& insets) { drag_.setInsets(insets); }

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

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  std::string mediaURL_;
  std::weak_ptr<BQVedioMiniViewDelegate> delegate_;
  bool isPause_ = false;
  MoveDrag drag_;
};
