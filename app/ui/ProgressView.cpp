/*
 * Paints the whole control anew from stored values: the setters only store and ask for a redraw,
 * and drawRect reads everything back. The discs and the wedge are laid over one another, so their
 * order decides what stays visible. An empty label ends the drawing early.
 */
#include "app/ui/ProgressView.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"

namespace {
constexpr double kDefaultRing = 5;
constexpr double kFinishedFont = 14;
constexpr double kRunningFont = 13;
}  // namespace

ProgressView::ProgressView(const plat::ui::Rect& frame) : BaseView(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
}

void ProgressView::setPercent(float percent) {
  percent_ = percent;
  setNeedsDisplay();
}

std::string ProgressView::labelText() const {
  // Only exactly 1 counts as finished. A value of 0.99999 still counts as running and rounds to
  // "100.00%", while values below 0 or above 1 get neither wedge nor text.
  if (percent_ == 1) return "100%";
  if (percent_ >= 0 && percent_ < 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f%%", static_cast<double>(percent_) * 100);
    return text;
  }
  return "";
}

void ProgressView::drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect&) {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const plat::ui::Point centre{w / 2, h / 2};
  const double radius = w / 2;
  context.setFillColor(arcBackColor());
  context.fillEllipseInRect({{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}});
  if (percent_ == 1) {
    context.setFillColor(arcFinishColor());
    context.fillEllipseInRect({{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}});
  } else if (percent_ > 0 && percent_ < 1) {
    context.setFillColor(arcUnfinishColor());
    context.beginPath();
    context.moveTo(centre);
    // Angle 0 points right, so a quarter turn is subtracted to start at the top. At 0.25 the end
    // angle is 0, which fills the upper right quarter.
    context.addArc(centre, radius, -M_PI / 2, percent_ * 2 * M_PI - M_PI / 2, true);
    context.closePath();
    context.fillPath();
  }
  // With a width of 100 and no ring width set, the radius is 50 and the centre disc's radius 45.
  const double inner = radius - (width_ == 0 ? kDefaultRing : width_);
  context.setFillColor(centerColor());
  context.fillEllipseInRect({{centre.x - inner, centre.y - inner}, {2 * inner, 2 * inner}});
  const std::string text = labelText();
  if (text.empty()) return;
  const double size = percent_ == 1 ? kFinishedFont : kRunningFont;
  plat::ui::TextAttributes attributes;
  attributes.font = plat::ui::Font::boldSystemFontOfSize(size);
  attributes.foregroundColor = percent_ == 1 ? arcFinishColor() : arcUnfinishColor();
  plat::ui::ParagraphStyle paragraph;
  paragraph.alignment = plat::ui::TextAlignment::Center;
  attributes.paragraphStyle = paragraph;
  // The text box is as high as the font size, which centres the line vertically: at height 100 and
  // size 13 it starts at 43.5.
  context.drawText(text, {{5, (h - size) / 2}, {w - 10, size}}, attributes);
}
