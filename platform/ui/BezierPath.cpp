/*
 * Records an outline as a list of moves, lines, cubic curves and closes, and measures or cuts it.
 * The shape builders go through the same add methods as callers, and these keep the current point
 * and the sub-path start that later elements rely on. Arcs are stored as curves. length and
 * trimmed work on the straight segments from flattened, so they are approximate for curves, while
 * bounds reads the stored points directly.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {
// Control-point distance of a quarter circle drawn as a cubic curve.
constexpr double kQuarterArc = 0.5522847498307936;
}

BezierPath BezierPath::pathWithRect(const Rect& r) {
  BezierPath p;
  p.moveToPoint({r.minX(), r.minY()});
  p.addLineToPoint({r.maxX(), r.minY()});
  p.addLineToPoint({r.maxX(), r.maxY()});
  p.addLineToPoint({r.minX(), r.maxY()});
  p.closePath();
  return p;
}

BezierPath BezierPath::pathWithOvalInRect(const Rect& r) {
  BezierPath p;
  const double cx = r.midX(), cy = r.midY();
  const double rx = r.width() / 2, ry = r.height() / 2;
  // The control points lie this far along the tangents from the ends of each quarter: for a 100 by
  // 50 rect, kx is about 27.6 and ky about 13.8.
  const double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
  // Starts at the right and runs clockwise on screen, as the phone's oval.
  p.moveToPoint({cx + rx, cy});
  p.addCurveToPoint({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  p.addCurveToPoint({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  p.addCurveToPoint({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  p.addCurveToPoint({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  p.closePath();
  return p;
}

BezierPath BezierPath::pathWithRoundedRect(const Rect& rect, double radius) {
  // Standardized first so that width and height are not negative, as std::clamp needs an upper
  // limit no smaller than the lower. A radius of 50 on a 100 by 40 rect becomes 20, which makes
  // the short sides half circles.
  const Rect r = rect.standardized();
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) return pathWithRect(r);
  BezierPath p;
  const double pi = M_PI;
  p.moveToPoint({r.minX() + radius, r.minY()});
  p.addLineToPoint({r.maxX() - radius, r.minY()});
  p.addArcWithCenter({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
  p.addLineToPoint({r.maxX(), r.maxY() - radius});
  p.addArcWithCenter({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
  p.addLineToPoint({r.minX() + radius, r.maxY()});
  p.addArcWithCenter({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
  p.addLineToPoint({r.minX(), r.minY() + radius});
  p.addArcWithCenter({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
  p.closePath();
  return p;
}

BezierPath BezierPath::pathWithArcCenter(Point center, double radius, double startAngle,
                                         double endAngle, bool clockwise) {
  BezierPath p;
  p.addArcWithCenter(center, radius, startAngle, endAngle, clockwise);
  return p;
}

void BezierPath::moveToPoint(Point p) {
  elements_.push_back({Op::Move, {p, {}, {}}});
  current_ = subpathStart_ = p;
  hasCurrent_ = true;
}

void BezierPath::addLineToPoint(Point p) {
  if (!hasCurrent_) {
    moveToPoint(p);
    return;
  }
  elements_.push_back({Op::Line, {p, {}, {}}});
  current_ = p;
}

void BezierPath::addCurveToPoint(Point end, Point c1, Point c2) {
  if (!hasCurrent_) moveToPoint(c1);
  elements_.push_back({Op::Curve, {c1, c2, end}});
  current_ = end;
}

void BezierPath::addArcWithCenter(Point c, double radius, double start, double end,
                                  bool clockwise) {
  // Angles grow clockwise on screen (y down). Sweep in the asked direction,
  // a full turn at most.
  const double twoPi = 2 * M_PI;
  // Clockwise sweeps end up within 0 to 2 pi, the others within -2 pi to 0. Going clockwise from 0
  // to -pi / 2, the sweep of -pi / 2 becomes 3 pi / 2, the long way round.
  double sweep = end - start;
  if (clockwise) {
    if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
    if (end - start >= twoPi) sweep = twoPi;
  } else {
    if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
    if (start - end >= twoPi) sweep = -twoPi;
  }
  const Point first{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
  if (hasCurrent_) addLineToPoint(first); else moveToPoint(first);
  // At most a quarter turn per curve, as a cubic fits a circle well only over short arcs. The 1e-9
  // keeps rounding from adding a piece, so a half turn gives 2 and not 3. A zero sweep still gives
  // one.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  const double step = sweep / pieces;
  // For a quarter turn step / 4 is pi / 8, so k is about 0.5523, the same as kQuarterArc. A
  // counterclockwise step makes k negative, which turns the control points the other way along the
  // tangent.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = start;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const Point p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    const Point p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
    const Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
    const Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
    addCurveToPoint(p3, c1, c2);
    a = b;
  }
}

void BezierPath::closePath() {
  if (!hasCurrent_) return;
  // The element carries the sub-path start and the current point returns there, so a line added
  // next without a move begins at that point.
  elements_.push_back({Op::Close, {subpathStart_, {}, {}}});
  current_ = subpathStart_;
}

void BezierPath::appendPath(const BezierPath& other) {
  for (const Element& e : other.elements_) {
    elements_.push_back(e);
  }
  if (other.hasCurrent_) {
    current_ = other.current_;
    subpathStart_ = other.subpathStart_;
    hasCurrent_ = true;
  }
}

void BezierPath::applyTransform(const AffineTransform& t) {
  for (Element& e : elements_) {
    for (Point& p : e.points) p = t.apply(p);
  }
  // The current point moves with the elements; otherwise the next line or close would use a point
  // from before the transform.
  current_ = t.apply(current_);
  subpathStart_ = t.apply(subpathStart_);
}

Rect BezierPath::bounds() const {
  if (elements_.empty()) return Rect();
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Element& e : elements_) {
    // Only a curve fills all three slots; the spare ones of other elements would pull the box
    // towards points that are not in the outline.
    const int n = e.op == Op::Curve ? 3 : 1;
    for (int i = 0; i < n; ++i) {
      x0 = std::min(x0, e.points[i].x);
      y0 = std::min(y0, e.points[i].y);
      x1 = std::max(x1, e.points[i].x);
      y1 = std::max(y1, e.points[i].y);
    }
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<std::vector<Point>> BezierPath::flattened() const {
  std::vector<std::vector<Point>> out;
  Point cur;
  for (const Element& e : elements_) {
    switch (e.op) {
      case Op::Move:
        out.push_back({e.points[0]});
        cur = e.points[0];
        break;
      case Op::Line:
        if (out.empty()) out.push_back({cur});
        out.back().push_back(e.points[0]);
        cur = e.points[0];
        break;
      case Op::Curve: {
        if (out.empty()) out.push_back({cur});
        const Point p0 = cur, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
        constexpr int kSteps = 24;
        for (int i = 1; i <= kSteps; ++i) {
          const double t = static_cast<double>(i) / kSteps, u = 1 - t;
          out.back().push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
        cur = p3;
        break;
      }
      case Op::Close:
        if (!out.empty() && !out.back().empty()) {
          // Adds the closing edge unless the polygon already ends on its start. A rect path gets
          // its fifth point here; an oval already ends where it began and gets none.
          if (out.back().back() != out.back().front()) out.back().push_back(out.back().front());
          cur = out.back().front();
        }
        break;
    }
  }
  return out;
}

double BezierPath::length() const {
  double total = 0;
  for (const auto& poly : flattened()) {
    for (size_t i = 1; i < poly.size(); ++i) {
      total += std::hypot(poly[i].x - poly[i - 1].x, poly[i].y - poly[i - 1].y);
    }
  }
  return total;
}

BezierPath BezierPath::trimmed(double start, double end) const {
  start = std::clamp(start, 0.0, 1.0);
  end = std::clamp(end, 0.0, 1.0);
  BezierPath out;
  out.lineWidth_ = lineWidth_;
  out.lineCap_ = lineCap_;
  out.lineJoin_ = lineJoin_;
  const double total = length();
  if (end <= start || total <= 0) return out;
  const double from = start * total, to = end * total;
  // Runs on across the polygons, so the fractions count the whole outline and gaps between
  // sub-paths add nothing. For a 10 by 10 square at the origin, 0.1 to 0.35 is distance 4 to 14: a
  // move to (4, 0), then lines to (10, 0) and (10, 4).
  double walked = 0;
  for (const auto& poly : flattened()) {
    bool drawing = false;
    for (size_t i = 1; i < poly.size(); ++i) {
      const Point a = poly[i - 1], b = poly[i];
      const double seg = std::hypot(b.x - a.x, b.y - a.y);
      const double s0 = walked, s1 = walked + seg;
      walked = s1;
      // Zero-length segments must be skipped before the lambda below divides by seg.
      if (seg <= 0 || s1 < from || s0 > to) continue;
      auto at = [&](double s) {
        const double f = std::clamp((s - s0) / seg, 0.0, 1.0);
        return Point{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
      };
      if (!drawing) {
        out.moveToPoint(at(std::max(from, s0)));
        drawing = true;
      }
      out.addLineToPoint(at(std::min(to, s1)));
    }
  }
  return out;
}

}  // namespace plat::ui
