/*
 * Turns a hit on the table itself into no hit, and copies each began, moved and ended touch that
 * reaches the table to a weakly held delegate after the table's own handling.
 */
#include "app/ui/BQHitTableView.h"

plat::ui::View* BQHitTableView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = plat::ui::TableView::hitTest(point);
  // Only the table's own pointer is turned into null; a hit on a subview is returned as the base
  // class found it.
  return hit == this ? nullptr : hit;
}

void BQHitTableView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                  const plat::ui::Event& event) {
  plat::ui::TableView::touchesBegan(touches, event);
  // The lock keeps the delegate alive during the call. When it is gone or was never set, the touch
  // gets the table's handling alone.
  if (auto d = delegate_.lock()) d->touchesBegan(touches, event);
}

void BQHitTableView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                  const plat::ui::Event& event) {
  plat::ui::TableView::touchesMoved(touches, event);
  if (auto d = delegate_.lock()) d->touchesMoved(touches, event);
}

void BQHitTableView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                  const plat::ui::Event& event) {
  plat::ui::TableView::touchesEnded(touches, event);
  if (auto d = delegate_.lock()) d->touchesEnded(touches, event);
}
