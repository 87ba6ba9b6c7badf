// Drawing: the authoring tools' small shapes on the platform layer's
// GraphicsContext (tools/icons draws every picture with them, and the
// movie tools the scenes they share with it): circles, lines, arcs and
// round-ended strokes, filled rectangles and one line of words. Header
// only: the tools are single sources.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace tooldrawing {

namespace ui = plat::ui;

constexpr double kPi = 3.14159265358979323846;
inline double degrees(double d) { return d * kPi / 180; }

inline ui::BezierPath circle(ui::Point c, double r) {
  return ui::BezierPath::pathWithOvalInRect(ui::Rect(c.x - r, c.y - r, 2 * r, 2 * r));
}

inline ui::BezierPath polyline(std::initializer_list<ui::Point> points) {
  ui::BezierPath path;
  bool first = true;
  for (ui::Point p : points) {
    if (first) path.moveToPoint(p);
    else path.addLineToPoint(p);
    first = false;
  }
  return path;
}

inline ui::BezierPath polygon(std::initializer_list<ui::Point> points) {
  ui::BezierPath path = polyline(points);
  path.closePath();
  return path;
}

inline ui::BezierPath arc(ui::Point c, double r, double fromDegrees, double toDegrees) {
  return ui::BezierPath::pathWithArcCenter(c, r, degrees(fromDegrees), degrees(toDegrees), true);
}

// A stroke with round ends and joins.
inline void strokeRound(ui::GraphicsContext& ctx, ui::BezierPath path, double width, const ui::Color& colour) {
  path.setLineWidth(width);
  path.setLineCapStyle(ui::LineCap::Round);
  path.setLineJoinStyle(ui::LineJoin::Round);
  ctx.stroke(path, colour);
}

inline void fillRect(ui::GraphicsContext& ctx, const ui::Rect& rect, const ui::Color& colour) {
  ctx.fill(ui::BezierPath::pathWithRect(rect), colour);
}

// One line of words laid into `rect` with the alignment given.
inline void drawWords(ui::GraphicsContext& ctx, const std::string& text, const ui::Rect& rect, const ui::Font& font,
                      const ui::Color& colour, ui::TextAlignment alignment = ui::TextAlignment::Left) {
  ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = colour;
  ui::ParagraphStyle style;
  style.alignment = alignment;
  attributes.paragraphStyle = style;
  ctx.drawText(text, rect, attributes);
}

}  // namespace tooldrawing
