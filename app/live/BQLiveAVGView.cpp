/*
 * Moves the view by the finger's offset from where the touch began, and on lifting can pull it
 * back inside the screen, reporting both kinds of move through told().
 */
#include "app/live/BQLiveAVGView.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

void BQLiveAVGView::told() {
  if (auto d = liveAvgViewDelegate()) d->moveChange();
}

void BQLiveAVGView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event&) {
  if (dragEnable_ || touches.empty() || !touches.front()) return;
  beginPoint_ = touches.front()->locationInView(this);
}

void BQLiveAVGView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event&) {
  if (dragEnable_ || touches.empty() || !touches.front()) return;
  const plat::ui::Point at = touches.front()->locationInView(this);
  const plat::ui::Point c = center();
  // The finger's position is measured inside the view that moves, so once the centre has followed
  // the finger the offset is back to zero. That is why beginPoint_ stays as it was set at the
  // start.
  setCenter(plat::ui::Point{c.x + at.x - beginPoint_.x, c.y + at.y - beginPoint_.y});
  told();
}

void BQLiveAVGView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event&) {
  if (dragEnable_ || touches.empty() || !touches.front() || !isLockBound_) return;
  const plat::ui::Point at = touches.front()->locationInView(this);
  const plat::ui::Point c = center();
  const double w = frame().width();
  const double h = frame().height();
  const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
  // Width 100, screen 320 and right inset 10 put the largest centre at 260, so a centre at 300
  // comes back to 260.
  double x = c.x < w / 2 + insets_.left ? w / 2 + insets_.left : c.x + (at.x - beginPoint_.x);
  if (c.x > screen.width - w / 2 - insets_.right) x = screen.width - w / 2 - insets_.right;
  double y = c.y < h / 2 + insets_.top ? h / 2 + insets_.top : c.y + (at.y - beginPoint_.y);
  if (c.y > screen.height - h / 2 - insets_.bottom) y = screen.height - h / 2 - insets_.bottom;
  if (x != 0 && y != 0) {
    setCenter(plat::ui::Point{x, y});
    told();
  }
}
