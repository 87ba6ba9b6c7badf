/*
 * Reads and moves views through their frames and centres, and walks the superview chain for
 * positions and owners. The edge setters are built on each other: right and bottom turn into left
 * and top using the current size, so a size change has to come before them. The chain walks
 * compute afresh on each call, so a result holds only until a view on the way moves or scrolls.
 */
#include "app/ui/UIViewMorlin.h"

#include "platform/ui/ScreenController.h"
#include "platform/ui/ScrollView.h"

using plat::ui::Point;
using plat::ui::Rect;
using plat::ui::Size;
using plat::ui::View;

namespace {
Rect withOrigin(const View& v, Point origin) { return Rect(origin, v.frame().size); }
Rect withSize(const View& v, Size size) { return Rect(v.frame().origin, size); }

// Sums of origins up the chain, less scroll offsets when asked.
Point chainSum(const View& v, bool lessScrollOffsets) {
  Point sum;
  // The walk starts at the view itself and ends at the one without a superview. A view at y 300 in
  // a scroll view at y 64, scrolled by 100, gives 364, or 264 with offsets taken off.
  for (const View* at = &v; at; at = at->superview()) {
    sum.x += at->frame().origin.x;
    sum.y += at->frame().origin.y;
    if (lessScrollOffsets) {
      if (auto* scroll = dynamic_cast<const plat::ui::ScrollView*>(at)) {
        sum.x -= scroll->contentOffset().x;
        sum.y -= scroll->contentOffset().y;
      }
    }
  }
  return sum;
}
}  // namespace

void UIViewMorlin::setLeft(View& v, double x) { v.setFrame(withOrigin(v, {x, top(v)})); }
void UIViewMorlin::setTop(View& v, double y) { v.setFrame(withOrigin(v, {left(v), y})); }
double UIViewMorlin::right(const View& v) { return left(v) + width(v); }
// Moves the view without resizing it: width 50 and r 200 put the left edge at 150.
void UIViewMorlin::setRight(View& v, double r) { setLeft(v, r - width(v)); }
double UIViewMorlin::bottom(const View& v) { return top(v) + height(v); }
void UIViewMorlin::setBottom(View& v, double b) { setTop(v, b - height(v)); }
void UIViewMorlin::setCenterX(View& v, double x) { v.setCenter({x, v.center().y}); }
void UIViewMorlin::setCenterY(View& v, double y) { v.setCenter({v.center().x, y}); }
// The origin stays, so the right edge moves with the new width.
void UIViewMorlin::setWidth(View& v, double w) { v.setFrame(withSize(v, {w, height(v)})); }
void UIViewMorlin::setHeight(View& v, double h) { v.setFrame(withSize(v, {width(v), h})); }
void UIViewMorlin::setOrigin(View& v, Point origin) { v.setFrame(withOrigin(v, origin)); }
void UIViewMorlin::setSize(View& v, Size size) { v.setFrame(withSize(v, size)); }

double UIViewMorlin::screenX(const View& v) { return chainSum(v, false).x; }
double UIViewMorlin::screenY(const View& v) { return chainSum(v, false).y; }
double UIViewMorlin::screenViewX(const View& v) { return chainSum(v, true).x; }
double UIViewMorlin::screenViewY(const View& v) { return chainSum(v, true).y; }

Rect UIViewMorlin::screenFrame(const View& v) {
  const Point at = chainSum(v, true);
  return Rect(at, v.frame().size);
}

Point UIViewMorlin::offsetFromView(const View& v, const View* ancestor) {
  Point sum;
  // Scroll offsets are not taken off here, so the result is a distance between frames and does not
  // change with scrolling.
  for (const View* at = &v; at && at != ancestor; at = at->superview()) {
    sum.x += at->frame().origin.x;
    sum.y += at->frame().origin.y;
  }
  return sum;
}

void UIViewMorlin::removeAllSubviews(View& v) {
  while (!v.subviews().empty()) {
    // Holds its own pointer, so the view outlives its removal from the parent's list. The list is
    // read again on each pass because the removal changes it.
    const View::Ptr last = v.subviews().back();
    last->removeFromSuperview();
  }
}

plat::ui::ScreenController* UIViewMorlin::viewController(const View& v) {
  for (const View* at = v.superview(); at; at = at->superview()) {
    if (auto* screen = dynamic_cast<plat::ui::ScreenController*>(at->owningResponder())) return screen;
  }
  return nullptr;
}

void UIViewMorlin::addSubviews(View& v, const std::vector<View::Ptr>& views) {
  for (const View::Ptr& child : views) v.addSubview(child);
}
