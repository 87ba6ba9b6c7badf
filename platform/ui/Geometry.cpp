/*
 * Does the arithmetic of rectangles and affine transforms. Rectangles may carry negative sizes, so
 * most tests and combinations go through minX() to maxY(), which put the edges in order.
 * Transforms are built from plain scale, rotation and translation matrices joined by concat(),
 * whose order of operands decides which step acts first.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"

namespace plat::ui {

// With a negative width the origin is the right edge: x 10 and width -4 span 6 to 10.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::midY() const { return origin.y + size.height / 2; }

bool Rect::isEmpty() const { return size.width == 0 || size.height == 0; }

Rect Rect::standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }

// Leaving out the right and bottom edges means a point on the border of two adjoining rectangles
// belongs to one of them only.
bool Rect::contains(Point p) const {
  return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

// Unlike contains(), shared edges count as inside here, so a rectangle contains itself.
bool Rect::containsRect(const Rect& r) const {
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

Rect Rect::intersection(const Rect& r) const {
  const double x0 = std::max(minX(), r.minX());
  const double y0 = std::max(minY(), r.minY());
  const double x1 = std::min(maxX(), r.maxX());
  const double y1 = std::min(maxY(), r.maxY());
  // Rectangles that merely touch end here too, so intersects() is false for them.
  if (x1 <= x0 || y1 <= y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& r) const {
  // Empty operands are skipped, or a default rectangle would stretch the union to (0, 0).
  if (isEmpty()) return r.standardized();
  if (r.isEmpty()) return standardized();
  const double x0 = std::min(minX(), r.minX());
  const double y0 = std::min(minY(), r.minY());
  return Rect(x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
  Rect s = standardized();
  return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
}

Rect Rect::offsetBy(double dx, double dy) const {
  return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

// Rounds the edges, not the size: x 1.5 and width 2 reach 3.5, so the result runs from 1 to 4,
// width 3.
Rect Rect::integral() const {
  Rect s = standardized();
  const double x0 = std::floor(s.minX());
  const double y0 = std::floor(s.minY());
  return Rect(x0, y0, std::ceil(s.maxX()) - x0, std::ceil(s.maxY()) - y0);
}

Rect insetRect(const Rect& r, const EdgeInsets& i) {
  return Rect(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
              r.size.height - i.top - i.bottom);
}

AffineTransform AffineTransform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

// As y grows downwards, a positive angle turns clockwise on screen: a quarter turn takes (1, 0) to
// (0, 1).
AffineTransform AffineTransform::makeRotation(double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

// Compares exactly, so a rotation by a full turn may miss by a rounding error.
bool AffineTransform::isIdentity() const { return *this == AffineTransform(); }

// Order matters: scaling by 2 and then moving by 10 takes x 3 to 16, while moving first gives 26.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
          c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::scaled(double sx, double sy) const {
  return makeScale(sx, sy).concat(*this);
}
AffineTransform AffineTransform::rotated(double radians) const {
  return makeRotation(radians).concat(*this);
}
// The move goes in front of this transform and is therefore subject to it: on a scale of 2,
// translated(10, 0) shifts the result by 20.
AffineTransform AffineTransform::translated(double dx, double dy) const {
  return makeTranslation(dx, dy).concat(*this);
}

bool AffineTransform::isInvertible() const { return a * d - b * c != 0; }

AffineTransform AffineTransform::inverted() const {
  const double det = a * d - b * c;
  if (det == 0) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point AffineTransform::apply(Point p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

// A size has no position, so tx and ty stay out.
Size AffineTransform::applyToSize(Size s) const {
  return {a * s.width + c * s.height, b * s.width + d * s.height};
}

// A rotation can make any corner the outermost one, so all four are transformed before the bounds
// are taken.
Rect AffineTransform::applyToRect(const Rect& r) const {
  const Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                      apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::string toString(const Point& p) {
  return "{" + text::textFromDouble(p.x) + ", " + text::textFromDouble(p.y) + "}";
}
std::string toString(const Size& s) {
  return "{" + text::textFromDouble(s.width) + ", " + text::textFromDouble(s.height) + "}";
}
std::string toString(const Rect& r) {
  return "{" + toString(r.origin) + ", " + toString(r.size) + "}";
}

}  // namespace plat::ui
