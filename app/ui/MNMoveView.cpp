/*
 * Turns touches into moves of a view's centre. The view hands the first touch of each event to its
 * drag helper, which records where the finger went down, follows it, and on release may pull the
 * view back inside the screen. Movement is measured against the point stored at touch-down, so a
 * move relies on an earlier began for the same drag.
 */
#include "app/ui/MNMoveView.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

bool MoveDrag::began(plat::ui::View& view, const plat::ui::Touch& touch) {
  if (dragEnable_) return false;
  beginPoint_ = touch.locationInView(&view);
  return true;
}

bool MoveDrag::moved(plat::ui::View& view, const plat::ui::Touch& touch) {
  if (dragEnable_) return false;
  const plat::ui::Point point = touch.locationInView(&view);
  const plat::ui::Point center = view.center();
  // Both points are in the view's own coordinates, and beginPoint_ stays fixed because the view
  // travels with the finger. Down at x 10, finger now at x 15: the centre goes from 100 to 105,
  // and the finger is again at 10 inside the view.
  view.setCenter({center.x + point.x - beginPoint_.x, center.y + point.y - beginPoint_.y});
  return true;
}

bool MoveDrag::ended(plat::ui::View& view, const plat::ui::Touch& touch) {
  if (dragEnable_ || !isLockBound_) return false;
  const plat::ui::Point point = touch.locationInView(&view);
  const plat::ui::Size size = view.bounds().size;
  const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
  const plat::ui::Point center = view.center();
  // One axis: pulled in from the near edge, else moved by the last offset;
  // then pulled in from the far edge.
  auto axis = [](double c, double offset, double half, double nearInset, double farInset, double extent) {
    // With extent 320, half 30 and no insets, a centre at 20 goes to 30 and one at 310 goes to
    // 290. The far edge is tested last, so it wins when both tests hold.
    double v = c < half + nearInset ? half + nearInset : c + offset;
    if (c > extent - half - farInset) v = extent - half - farInset;
    return v;
  };
  const double x = axis(center.x, point.x - beginPoint_.x, size.width / 2, insets_.left, insets_.right,
                        screen.width);
  const double y = axis(center.y, point.y - beginPoint_.y, size.height / 2, insets_.top, insets_.bottom,
                        screen.height);
  if (x == 0 || y == 0) return false;
  view.setCenter({x, y});
  return true;
}

void MNMoveView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                              const plat::ui::Event& event) {
  if (touches.empty() || !drag_.began(*this, *touches.front())) View::touchesBegan(touches, event);
}

void MNMoveView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                              const plat::ui::Event& event) {
  if (touches.empty() || !drag_.moved(*this, *touches.front())) {
    View::touchesMoved(touches, event);
    return;
  }
  // Called after the centre is set, so an override sees the new position.
  moveChanged();
}

void MNMoveView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                              const plat::ui::Event& event) {
  if (touches.empty()) return;
  // ended also answers false when edge locking is off, so the flag is tested separately: only a
  // blocked drag passes the touch on.
  if (drag_.dragEnable()) {
    View::touchesEnded(touches, event);
    return;
  }
  if (drag_.ended(*this, *touches.front())) moveChanged();
}
