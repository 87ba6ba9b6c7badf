#include "platform/ui/CircularProgressView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/GraphicsContext.h"

namespace plat::ui {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

CircularProgressView::CircularProgressView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clearColor());
  setOpaque(false);
}

void CircularProgressView::setProgress(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

double CircularProgressView::endAngle() const { return progress_ * 2 * kPi; }

void CircularProgressView::drawRect(GraphicsContext& context, const Rect&) {
  const Rect b = bounds();
  const Point c{b.midX(), b.midY()};
  const double radius = std::max(0.0, std::min(b.width(), b.height()) / 2 - lineWidth_ / 2);
  context.setLineWidth(lineWidth_);
  context.setStrokeColor(track_);
  // Both arcs run clockwise on screen: a counter-clockwise arc from 0 to
  // a full turn would be empty, and the progress would take the long way.
  context.beginPath();
  context.addArc(c, radius, 0, 2 * kPi, true);
  context.strokePath();
  if (progress_ <= 0) return;
  context.setStrokeColor(fill_);
  context.beginPath();
  context.addArc(c, radius, -kPi / 2, -kPi / 2 + endAngle(), true);
  context.strokePath();
}

std::string CircularProgressView::dumpDetails() const {
  char text[32];
  std::snprintf(text, sizeof text, "progress=%.2f", progress_);
  return text;
}

}  // namespace plat::ui
