// BQLiveAVGView: the video container of the teacher's own picture, a GL
// video view (AVGLBaseView) a finger can drag while `dragEnable` is NO.
// When the finger lifts with `isLockBound` set, the view is moved back so
// that it lies inside the main screen less `insets` (tested against the
// centre as it stood before the last displacement, and against the
// screen, not the superview). Its delegate hears moveChange after every
// move. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "platform/ui/Geometry.h"

class BQLiveAVGViewDelegate {
 public:
  virtual ~BQLiveAVGViewDelegate() = default;
  virtual void moveChange() {}
};

class BQLiveAVGView : public AVGLBaseView {
 public:
  using AVGLBaseView::AVGLBaseView;

  bool dragEnable() const { return dragEnable_; }
  void setDragEnable(bool on) { dragEnable_ = on; }
  bool isLockBound() const { return isLockBound_; }
  void setIsLockBound(bool on) { isLockBound_ = on; }
  const plat::ui::EdgeInsets& insets() const { return insets_; }
  void setInsets(const plat::ui::EdgeInsets& insets) { insets_ = insets; }
  std::shared_ptr<BQLiveAVGViewDelegate> liveAvgViewDelegate() const { return liveAvgViewDelegate_.lock(); }
  void setLiveAvgViewDelegate(std::weak_ptr<BQLiveAVGViewDelegate> d) { liveAvgViewDelegate_ = std::move(d); }

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;

 private:
  void told();

  plat::ui::Point beginPoint_{};
  bool dragEnable_ = false;
  bool isLockBound_ = false;
  std::weak_ptr<BQLiveAVGViewDelegate> liveAvgViewDelegate_;
  plat::ui::EdgeInsets insets_{};
};
