// BezierPath: a drawable outline made of moves, lines, arcs, curves and
// closes, with the oval, rectangle, rounded-rectangle and arc shapes that
// views and shape layers draw. A plain value; angles in radians, measured
// from the positive x axis, clockwise on screen.
#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

class BezierPath {
 public:
  enum class Op { Move, Line, Curve, Close };
  struct Element {
    Op op = Op::Move;
    Point points[3];  // Move/Line: [0]; Curve: control 1, control 2, end
  };

  static BezierPath pathWithRect(const Rect& rect);
  static BezierPath pathWithOvalInRect(const Rect& rect);
  static BezierPath pathWithRoundedRect(const Rect& rect, double cornerRadius);
  static BezierPath pathWithArcCenter(Point center, double radius, double startAngle,
                                      double endAngle, bool clockwise);

  void moveToPoint(Point p);
  void addLineToPoint(Point p);
  void addCurveToPoint(Point end, Point control1, Point control2);
  void addArcWithCenter(Point center, double radius, double startAngle, double endAngle,
                        bool clockwise);
  void closePath();
  void appendPath(const BezierPath& other);
  void applyTransform(const AffineTransform& t);
  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // The bounding box of the points and control points.
  Rect bounds() const;
  // The outline as straight segments (curves flattened), one polygon per
  // sub-path; used for lengths and stroke ends.
  std::vector<std::vector<Point>> flattened() const;
  // Total length of the flattened outline.
  double length() const;
  // The part of the outline from fraction `start` to fraction `end` of its
  // length (both 0 to 1), as a path of lines.
  BezierPath trimmed(double start, double end) const;

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  LineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(LineCap cap) { lineCap_ = cap; }
  LineJoin lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(LineJoin join) { lineJoin_ = join; }

 private:
  std::vector<Element> elements_;
  Point current_;
  Point subpathStart_;
  bool hasCurrent_ = false;
  double lineWidth_ = 1;
  LineCap lineCap_ = LineCap::Butt;
  LineJoin lineJoin_ = LineJoin::Miter;
};

}  // namespace plat::ui
