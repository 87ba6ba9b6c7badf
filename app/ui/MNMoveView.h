// MNMoveView: a view the user can drag with a finger and that can snap
// back inside the screen when released; MoveDrag is that behaviour on its
// own. Subclasses hear every move and snap (moveChanged; the stream video
// views tell their delegate). Note the flag's sense: dragEnable YES blocks dragging,
// NO lets the user drag. The screen is the reference frame: these views
// live in superviews that fill it. Owned by their superview; main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Touch;
}

class MoveDrag {
 public:
  bool dragEnable() const { return dragEnable_; }
  void setDragEnable(bool on) { dragEnable_ = on; }
  bool isLockBound() const { return isLockBound_; }
  void setIsLockBound(bool on) { isLockBound_ = on; }
  plat::ui::EdgeInsets insets() const { return insets_; }
  void setInsets(const plat::ui::EdgeInsets& insets) { insets_ = insets; }

  // Each answers whether it acted (false while dragging is blocked); moved
  // and ended answer true only when they moved the view.
  bool began(plat::ui::View& view, const plat::ui::Touch& touch);
  bool moved(plat::ui::View& view, const plat::ui::Touch& touch);
  bool ended(plat::ui::View& view, const plat::ui::Touch& touch);

 private:
  bool dragEnable_ = false;
  bool isLockBound_ = false;
  plat::ui::EdgeInsets insets_;
  plat::ui::Point beginPoint_;
};

class MNMoveView : public plat::ui::View {
 public:
  using plat::ui::View::View;

  bool dragEnable() const { return drag_.dragEnable(); }
  void setDragEnable(bool on) { drag_.setDragEnable(on); }
  bool isLockBound() const { return drag_.isLockBound(); }
  void setIsLockBound(bool on) { drag_.setIsLockBound(on); }
  plat::ui::EdgeInsets insets() const { return drag_.insets(); }
  void setInsets(const plat::ui::EdgeInsets& insets) { drag_.setInsets(insets); }

  // While dragging is blocked the touches go on up the responder chain.
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 protected:
  // The view followed the finger or snapped back inside the screen.
  virtual void moveChanged() {}

 private:
  MoveDrag drag_;
};
