/*
 * Turns bar items into views and places them in one row. Items and views are parallel lists, with
 * a null view where an item has none, so one index serves both. Replacing the items rebuilds the
 * views and asks for layout, which measures first and places second.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"

namespace plat::ui {

namespace {
constexpr double kToolbarHeight = 44;
constexpr double kToolbarEdge = 12;
constexpr double kToolbarItemGap = 8;
}  // namespace

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  (void)animated;
  for (auto& v : itemViews_) {
    if (v) v->removeFromSuperview();
  }
  itemViews_.clear();
  items_ = std::move(items);
  for (const auto& item : items_) {
    std::shared_ptr<View> view = BarButtonItem::makeView(item);
    if (view) addSubview(view);
    // Null is stored too, to keep the indexes in step with items_.
    itemViews_.push_back(view);
  }
  setNeedsLayout();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem& item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return itemViews_[i];
  }
  return nullptr;
}

Size Toolbar::sizeThatFits(Size size) const { return {size.width, kToolbarHeight}; }

// The first pass adds up the fixed widths, the second hands out the rest. With a width of 320 and
// a flexible space between two 50 wide buttons, 320 - 24 - 100 - 16 leaves 180 for the space, and
// the second button ends at 308, 12 from the edge.
void Toolbar::layoutSubviews() {
  const Rect b = bounds();
  double used = 0;
  int flexible = 0;
  std::vector<double> widths(items_.size(), 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
      ++flexible;
      continue;
    }
    if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
      widths[i] = item->width();
    } else if (auto& v = itemViews_[i]) {
      if (auto* button = dynamic_cast<Button*>(v.get())) widths[i] = std::max(item->width(), button->sizeThatFits({}).width);
      else widths[i] = v->frame().width();
    }
    used += widths[i];
  }
  const double gaps = items_.size() > 1 ? (items_.size() - 1) * kToolbarItemGap : 0;
  // Items that overfill the bar leave flexible spaces at zero, never negative.
  const double free = std::max(0.0, b.width() - 2 * kToolbarEdge - used - gaps);
  double x = b.x() + kToolbarEdge;
  for (size_t i = 0; i < items_.size(); ++i) {
    double w = widths[i];
    if (items_[i]->systemItem() == BarButtonSystemItem::FlexibleSpace) w = flexible ? free / flexible : 0;
    if (auto& v = itemViews_[i]) {
      // Buttons fill the bar's height; other views keep theirs and are centred.
      const double h = dynamic_cast<Button*>(v.get()) ? b.height() : v->frame().height();
      v->setFrame(Rect(x, b.y() + (b.height() - h) / 2, w, h));
    }
    x += w + kToolbarItemGap;
  }
}

void Toolbar::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  Color bar = barTint_.value_or(style_ == BarStyle::Black ? Color::white(0.1) : Color::white(0.97));
  if (translucent_) bar = bar.withAlpha(bar.alpha * 0.95);
  ctx.setFillColor(bar);
  ctx.fillRect(bounds());
  ctx.setFillColor(Color::white(0.7));
  ctx.fillRect(Rect(0, 0, bounds().width(), 0.5));
}

}  // namespace plat::ui
