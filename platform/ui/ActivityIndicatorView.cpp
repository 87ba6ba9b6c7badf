/*
 * Draws a ring of twelve fading spokes whose size and colour come from the style. Starting and
 * stopping flip one flag and the view's hidden state, and hidesWhenStopped_ decides whether a
 * stopped spinner stays in view. The drawing scales with the bounds, so a custom frame changes the
 * spokes as well.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace plat::ui {

namespace {
double sideOf(ActivityIndicatorViewStyle s) { return s == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }
Color colorOf(ActivityIndicatorViewStyle s) {
  return s == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(0, 0, sideOf(style), sideOf(style))), style_(style), color_(colorOf(style)) {
  setUserInteractionEnabled(false);
  // Matches the starting state: not animating, with hidesWhenStopped_ true.
  setHidden(true);
  setOpaque(false);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White), color_(Color::whiteColor()) {
  setUserInteractionEnabled(false);
  setHidden(true);
  setOpaque(false);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  // This replaces a colour given through setColor, so a custom colour must be set after the style.
  color_ = colorOf(style);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // Applies to an already stopped spinner at once: passing false brings it into view. A running
  // one stays visible either way.
  if (!animating_) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size size) const {
  (void)size;
  return {sideOf(style_), sideOf(style_)};
}

void ActivityIndicatorView::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  // Twelve spokes fading round the centre.
  const Rect b = bounds();
  const double r = std::min(b.width(), b.height()) / 2;
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    BezierPath spoke;
    spoke.moveToPoint({b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5});
    spoke.addLineToPoint({b.midX() + std::cos(a) * r * 0.95, b.midY() + std::sin(a) * r * 0.95});
    spoke.setLineWidth(std::max(1.0, r * 0.16));
    spoke.setLineCapStyle(LineCap::Round);
    // Opacity climbs evenly from a quarter at spoke 0 to full at spoke 11, multiplied by the
    // colour's own alpha; spoke 5 gets about 0.59.
    ctx.stroke(spoke, color_.withAlpha(color_.alpha * (0.25 + 0.75 * i / 11.0)));
  }
}

std::string ActivityIndicatorView::dumpDetails() const { return animating_ ? "animating" : "stopped"; }

}  // namespace plat::ui
