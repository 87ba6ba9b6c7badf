// Geometry: points, sizes, rectangles, edge insets and affine transforms of
// the headless view tree, in points with the origin at the top left and y
// growing downwards, as the phone's screens are laid out. Plain values;
// owned by whoever holds them.
#pragma once

#include <string>

namespace plat::ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const;
  double minY() const;
  double maxX() const;
  double maxY() const;
  double midX() const;
  double midY() const;
  Point center() const { return {midX(), midY()}; }
  // A rectangle of zero width or height (after standardising).
  bool isEmpty() const;
  // Negative sizes turned into positive ones with the origin moved.
  Rect standardized() const;
  // Points on the right and bottom edges are outside, as on the phone.
  bool contains(Point p) const;
  bool containsRect(const Rect& r) const;
  bool intersects(const Rect& r) const;
  // The common part; an empty rectangle at (0, 0) when they do not meet.
  Rect intersection(const Rect& r) const;
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect unionWith(const Rect& r) const;
  // Grown (negative) or shrunk (positive) by dx on the left and right and
  // dy on the top and bottom.
  Rect insetBy(double dx, double dy) const;
  Rect offsetBy(double dx, double dy) const;
  // Origin down and size up to whole numbers.
  Rect integral() const;
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// The rectangle with the insets taken off its edges.
Rect insetRect(const Rect& r, const EdgeInsets& insets);

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform makeScale(double sx, double sy);
  static AffineTransform makeRotation(double radians);
  static AffineTransform makeTranslation(double tx, double ty);

  bool isIdentity() const;
  // This transform followed by `t`.
  AffineTransform concat(const AffineTransform& t) const;
  // Scaled, rotated or translated before this transform is applied.
  AffineTransform scaled(double sx, double sy) const;
  AffineTransform rotated(double radians) const;
  AffineTransform translated(double tx, double ty) const;
  // The inverse; the transform itself when it cannot be inverted.
  AffineTransform inverted() const;
  bool isInvertible() const;

  Point apply(Point p) const;
  Size applyToSize(Size s) const;
  // The bounding box of the transformed rectangle.
  Rect applyToRect(const Rect& r) const;
  bool operator==(const AffineTransform&) const = default;
};

std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

}  // namespace plat::ui
