/*
 * Decides whether a touch goes to an open whiteboard's drawing view or to the views registered
 * with the overlay. Constructing an OperatorView makes it the current overlay, which registrations
 * through GlobalVars then reach. GlobalVars holds bare pointers, so an overlay withdraws itself in
 * clearAll or its destructor.
 */
#include "app/whiteboard/GlobalVars.h"

#include <algorithm>

#include "platform/ui/Color.h"

GlobalVars& GlobalVars::shareInstance() {
  static GlobalVars instance;
  return instance;
}

void GlobalVars::registerOperatorView(const std::shared_ptr<plat::ui::View>& view, bool reg) {
  if (!view || !operatorView_) return;
  if (reg) {
    operatorView_->registerView(view);
  } else {
    operatorView_->unregisterView(view.get());
  }
}

void GlobalVars::clearAll() {
  if (operatorView_) operatorView_->clearAll();
}

OperatorView::OperatorView(const plat::ui::Rect& frame) : BaseView(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
  setAlpha(0);
  GlobalVars& vars = GlobalVars::shareInstance();
  // Releases the views the earlier overlay held. Its clearAll also resets the pointer, so the new
  // overlay is set afterwards.
  if (vars.operatorView()) vars.operatorView()->clearAll();
  vars.setOperatorView(this);
}

OperatorView::~OperatorView() {
  GlobalVars& vars = GlobalVars::shareInstance();
  // An older overlay may be destroyed after a newer one took over; the test keeps it from
  // unsetting that one.
  if (vars.operatorView() == this) {
    views_.clear();
    vars.setOperatorView(nullptr);
  }
}

void OperatorView::registerView(const std::shared_ptr<plat::ui::View>& view) {
  if (!view) return;
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
}

void OperatorView::unregisterView(const plat::ui::View* view) {
  views_.erase(std::remove_if(views_.begin(), views_.end(),
                              [view](const std::shared_ptr<plat::ui::View>& v) { return v.get() == view; }),
               views_.end());
}

void OperatorView::clearAll() {
  views_.clear();
  GlobalVars& vars = GlobalVars::shareInstance();
  if (vars.operatorView() == this) vars.setOperatorView(nullptr);
}

plat::ui::View* OperatorView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = BaseView::hitTest(point);
  plat::ui::View* own = hit == this ? nullptr : hit;
  // Window coordinates, since a registered view need not be a child of the overlay.
  const plat::ui::Point inWindow = convertPointToView(point, nullptr);
  for (const std::shared_ptr<plat::ui::View>& view : views_) {
    if (view->convertRectToView(view->bounds(), nullptr).contains(inWindow)) return own;
  }
  if (plat::ui::View* board = GlobalVars::shareInstance().whiteBoardView()) return board;
  return own;
}
