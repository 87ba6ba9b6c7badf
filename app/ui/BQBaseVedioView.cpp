/*
 * Offers the first touch of a begin or move to the drag, and passes the event to the plain View
 * when the drag declines it or the list is empty; an accepted move is reported to the delegate.
 */
#include "app/ui/BQBaseVedioView.h"

void BQBaseVedioView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                   const plat::ui::Event& event) {
  if (touches.empty() || !drag_.began(*this, *touches.front())) View::touchesBegan(touches, event);
}

void BQBaseVedioView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                   const plat::ui::Event& event) {
  if (touches.empty() || !drag_.moved(*this, *touches.front())) {
    View::touchesMoved(touches, event);
    return;
  }
  // The delegate is held weakly, so an owner that is gone is simply skipped.
  if (auto d = delegate()) d->moveChange();
}

void BQBaseVedioView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                   const plat::ui::Event& event) {
  if (touches.empty()) return;
  if (drag_.dragEnable()) {
    View::touchesEnded(touches, event);
    return;
  }
  if (drag_.ended(*this, *touches.front())) {
    if (auto d = delegate()) d->moveChange();
  }
}
