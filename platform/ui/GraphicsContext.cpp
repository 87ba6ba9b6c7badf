/*
 * Draws shapes, images and text into a 32-bit cairo image surface, taking coordinates in points
 * with y growing downwards. Callers' settings go to two places: transform, clip and line style
 * into cairo, colours, alpha, blend and text mode into a stack of DrawState; saveState and
 * restoreState move both stacks together. Fills and strokes pass through Impl::source, which turns
 * the top DrawState into cairo's source and operator just before painting. Images go through
 * paintPart and text through drawLaidOutText, which hands the glyphs to the text engine on the
 * same cairo context. A separate stack of contexts gives current() its answer.
 */
#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextAttachment.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/TextLayout.h"

namespace plat::ui {

namespace {

cairo_operator_t toOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    // In cairo IN and DEST_IN are unbounded: they also clear the destination outside the drawn
    // shape, as far as the clip reaches. A fill with one of them therefore changes more than its
    // own path unless a clip confines it.
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
  }
  // Reached only by a value outside the listed modes, which then draws as Normal.
  return CAIRO_OPERATOR_OVER;
}

cairo_line_cap_t toCap(LineCap cap) {
  switch (cap) {
    case LineCap::Butt: return CAIRO_LINE_CAP_BUTT;
    case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t toJoin(LineJoin join) {
  switch (join) {
    case LineJoin::Miter: return CAIRO_LINE_JOIN_MITER;
    case LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// Where a bitmap's unit square lands in the shown picture's unit square:
// x = a*u + c*v + e, y = b*u + d*v + f.
struct UnitMap {
  // Applied to corners: {0, 1, -1, 0, 1, 0} gives x = 1 - v and y = u, so the bitmap's top left
  // (0, 0) lands at the top right (1, 0) and its top right (1, 0) at the bottom right (1, 1).
  double a, b, c, d, e, f;
};

// Each row maps the unit square onto itself, so paintPart can scale the result straight to the
// destination. The offsets e and f bring axes that a negative factor turned back into the range 0
// to 1.
UnitMap orientationMap(ImageOrientation o) {
  switch (o) {
    case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
    case ImageOrientation::Down: return {-1, 0, 0, -1, 1, 1};
    case ImageOrientation::Left: return {0, -1, 1, 0, 0, 1};
    case ImageOrientation::Right: return {0, 1, -1, 0, 1, 0};
    case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, 1, 0};
    case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, 1};
    case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
    case ImageOrientation::RightMirrored: return {0, -1, -1, 0, 1, 1};
  }
  return {1, 0, 0, 1, 0, 0};
}

// Wraps the image's pixels without copying them, so the image has to outlive the surface, and the
// caller destroys the surface. The const_cast is there because cairo takes a writable pointer;
// drawImage uses the surface only as a source.
cairo_surface_t* surfaceOf(const Image& image) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixelData())),
      CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
}

// Owns its contexts through plain pointers: beginImageContext allocates them and endImageContext
// deletes them. The vector is built on first use and has no lock.
std::vector<GraphicsContext*>& contextStack() {
  static std::vector<GraphicsContext*> stack;
  return stack;
}

}  // namespace

// Named rather than anonymous: the context's record, a class with external
// linkage, holds it.
namespace drawing {
// The settings cairo's own state does not hold in this form. Fill and stroke colours are separate
// here while cairo has a single source, so they are kept aside until a paint picks one.
struct DrawState {
  Color fill = Color::blackColor();
  Color stroke = Color::blackColor();
  double alpha = 1;
  BlendMode blend = BlendMode::Normal;
  TextDrawingMode textMode = TextDrawingMode::Fill;
};
}  // namespace drawing

struct GraphicsContext::Impl {
  using DrawState = drawing::DrawState;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Starts with one entry and restoreState never removes the last, so state() can take back()
  // without a check.
  std::vector<DrawState> states{DrawState()};
  DrawState& state() { return states.back(); }
  // Has to run right before each paint, since changing a colour, alpha or blend mode only writes
  // to DrawState. The two alphas multiply: a colour at 0.5 under a context alpha of 0.5 paints at
  // 0.25. The operator stays set on the cairo context afterwards.
  void source(const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * state().alpha);
    cairo_set_operator(cr, toOperator(state().blend));
  }
};

// Rounds up so that a partly covered last pixel still exists: 10.2 points at scale 3 are 30.6,
// hence 31 pixels. The 1e-9 absorbs floating-point noise, so 100.0000000001 gives 100 and not 101.
// A zero or negative size still yields one pixel. Callers providing their own memory must size it
// with this same function.
GraphicsContext::PixelSize GraphicsContext::pixelSizeOf(Size size, double scale) {
  return {std::max(1, static_cast<int>(std::ceil(size.width * scale - 1e-9))),
          std::max(1, static_cast<int>(std::ceil(size.height * scale - 1e-9)))};
}

GraphicsContext::GraphicsContext(Size size, bool opaque, double scale) : impl_(std::make_unique<Impl>()) {
  // Settled before anything else uses it, as the pixel size and the base transform both depend on
  // the scale.
  if (scale <= 0) scale = Screen::mainScreen().scale();
  size_ = size;
  scale_ = scale;
  const PixelSize pixels = pixelSizeOf(size, scale);
  // Cairo clears a surface it allocates itself, so without `opaque` the bitmap begins fully
  // transparent.
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
  impl_->cr = cairo_create(impl_->surface);
  if (opaque) {
    cairo_set_source_rgb(impl_->cr, 0, 0, 0);
    cairo_paint(impl_->cr);
  }
  // The base transform that lets all later calls speak in points. currentTransform divides it out
  // again, so both must use the same scale.
  cairo_scale(impl_->cr, scale, scale);
}

GraphicsContext::GraphicsContext(Size size, double scale, uint32_t* pixels) : impl_(std::make_unique<Impl>()) {
  if (scale <= 0) scale = Screen::mainScreen().scale();
  size_ = size;
  scale_ = scale;
  // These dimensions decide how much of the caller's memory cairo writes to. Nothing is cleared
  // here, so drawing goes over whatever the pixels already hold.
  const PixelSize across = pixelSizeOf(size, scale);
  // Rows of the width exactly, as an image's: 32-bit pixels need no more.
  impl_->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                       across.width, across.height, across.width * 4);
  impl_->cr = cairo_create(impl_->surface);
  cairo_scale(impl_->cr, scale, scale);
}

GraphicsContext::~GraphicsContext() {
  // What is drawn lies in the bitmap (the caller's memory) from here on.
  cairo_surface_flush(impl_->surface);
  // The cairo context holds its own reference to the surface, apart from the one received at
  // creation, so both have to be released.
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void GraphicsContext::beginImageContext(Size size, bool opaque, double scale) {
  // Must be matched by endImageContext, which frees the context. Pointers from current() are good
  // only until then.
  contextStack().push_back(new GraphicsContext(size, opaque, scale));
}

GraphicsContext* GraphicsContext::current() {
  return contextStack().empty() ? nullptr : contextStack().back();
}

std::shared_ptr<Image> GraphicsContext::imageFromCurrentImageContext() {
  GraphicsContext* c = current();
  return c ? c->makeImage() : nullptr;
}

void GraphicsContext::endImageContext() {
  if (contextStack().empty()) return;
  delete contextStack().back();
  contextStack().pop_back();
}

std::shared_ptr<Image> GraphicsContext::makeImage() const {
  // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
  // Drawing inside a transparency layer still open is not in the bitmap yet, as it lies in cairo's
  // group until the layer ends.
  cairo_surface_flush(impl_->surface);
  const int w = cairo_image_surface_get_width(impl_->surface);
  const int h = cairo_image_surface_get_height(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  // Copied row by row into storage that is not cleared first.
  std::vector<uint32_t> px;
  px.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // The stride counts bytes, so the row offset is added to the byte pointer before the cast to
    // 32-bit pixels. The copy makes the image independent of later drawing and of the context's
    // lifetime.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    px.insert(px.end(), row, row + w);
  }
  return std::make_shared<Image>(w, h, scale_, std::move(px));
}

void* GraphicsContext::nativeHandle() const { return impl_->cr; }

// ---- State ----

void GraphicsContext::saveState() {
  cairo_save(impl_->cr);
  // The copy means changes after a save start from the current settings. The argument refers into
  // the same vector, which push_back allows even when it has to reallocate.
  impl_->states.push_back(impl_->state());
}

void GraphicsContext::restoreState() {
  // An extra restore is ignored before cairo is touched, because an unmatched cairo_restore would
  // put the cairo context into an error state that stops all later drawing.
  if (impl_->states.size() <= 1) return;
  cairo_restore(impl_->cr);
  impl_->states.pop_back();
}

void GraphicsContext::translate(double tx, double ty) { cairo_translate(impl_->cr, tx, ty); }
void GraphicsContext::scaleBy(double sx, double sy) {
  // A zero factor would make the matrix singular, which cairo treats as a lasting error, so such a
  // call leaves the transform as it is.
  if (sx != 0 && sy != 0) cairo_scale(impl_->cr, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(impl_->cr, radians); }

void GraphicsContext::concat(const AffineTransform& t) {
  // Like scaleBy with a zero factor, a transform without an inverse is dropped rather than passed
  // to cairo, where it would be an error.
  if (t.isIdentity() || !t.isInvertible()) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // The new transform applies to points first and the existing one after it, so concat works
  // inside the current coordinate system, as translate and rotate do.
  cairo_transform(impl_->cr, &m);
}

// The cairo matrix maps points to pixels. After translate(10, 5) in a context at scale 2 it holds
// the offset (20, 10), and dividing by 2 gives back (10, 5).
AffineTransform GraphicsContext::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr, &m);
  // Points to points: the device scale taken out.
  return {m.xx / scale_, m.yx / scale_, m.xy / scale_, m.yy / scale_, m.x0 / scale_, m.y0 / scale_};
}

void GraphicsContext::setFillColor(const Color& c) { impl_->state().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { impl_->state().stroke = c; }
void GraphicsContext::setLineWidth(double w) { cairo_set_line_width(impl_->cr, w); }
void GraphicsContext::setLineCap(LineCap cap) { cairo_set_line_cap(impl_->cr, toCap(cap)); }
void GraphicsContext::setLineJoin(LineJoin join) { cairo_set_line_join(impl_->cr, toJoin(join)); }
void GraphicsContext::setAlpha(double a) { impl_->state().alpha = std::clamp(a, 0.0, 1.0); }
void GraphicsContext::setBlendMode(BlendMode mode) { impl_->state().blend = mode; }
void GraphicsContext::setTextDrawingMode(TextDrawingMode mode) { impl_->state().textMode = mode; }
TextDrawingMode GraphicsContext::textDrawingMode() const { return impl_->state().textMode; }

void GraphicsContext::beginTransparencyLayer() {
  // Saved first so that settings changed inside the layer vanish when it ends. Saves made inside
  // must be restored before endTransparencyLayer, since cairo cannot pop a group across an open
  // save.
  saveState();
  cairo_push_group(impl_->cr);
}

void GraphicsContext::endTransparencyLayer(double alpha) {
  // The gathered drawing becomes the source pattern, so it has to be painted before anything sets
  // another source.
  cairo_pop_group_to_source(impl_->cr);
  // Set explicitly because Impl::source may have left another blend mode's operator on the context
  // before the layer began.
  cairo_set_operator(impl_->cr, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(impl_->cr, std::clamp(alpha, 0.0, 1.0));
  restoreState();
}

// ---- Paths ----

void GraphicsContext::beginPath() { cairo_new_path(impl_->cr); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(impl_->cr, p.x, p.y); }
void GraphicsContext::lineTo(Point p) {
  if (cairo_has_current_point(impl_->cr)) cairo_line_to(impl_->cr, p.x, p.y);
  else cairo_move_to(impl_->cr, p.x, p.y);
}

// With a current point, cairo first joins it to the arc's start by a straight line. A pie is
// therefore moveTo the centre, addArc, closePath, while a free-standing arc needs beginPath before
// it.
void GraphicsContext::addArc(Point c, double radius, double start, double end, bool clockwise) {
  // Angles grow clockwise on a y-down surface, as cairo's do.
  if (clockwise) cairo_arc(impl_->cr, c.x, c.y, radius, start, end);
  else cairo_arc_negative(impl_->cr, c.x, c.y, radius, start, end);
}

void GraphicsContext::addRect(const Rect& r) {
  cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
}

void GraphicsContext::addEllipseInRect(const Rect& r) { addPath(BezierPath::pathWithOvalInRect(r)); }

// Appends to the current path without clearing it, so several shapes can be filled or clipped as
// one. The elements' points are in cairo's order: for a curve, the two control points and then the
// end.
void GraphicsContext::addPath(const BezierPath& path) {
  for (const auto& e : path.elements()) {
    switch (e.op) {
      case BezierPath::Op::Move: cairo_move_to(impl_->cr, e.points[0].x, e.points[0].y); break;
      case BezierPath::Op::Line: cairo_line_to(impl_->cr, e.points[0].x, e.points[0].y); break;
      case BezierPath::Op::Curve:
        cairo_curve_to(impl_->cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                       e.points[2].x, e.points[2].y);
        break;
      case BezierPath::Op::Close: cairo_close_path(impl_->cr); break;
    }
  }
}

void GraphicsContext::closePath() { cairo_close_path(impl_->cr); }

// Cairo's fill uses up the path, as its stroke does. Filling and stroking the same shape needs the
// path built twice.
void GraphicsContext::fillPath() {
  impl_->source(impl_->state().fill);
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(impl_->cr);
}

// Counts crossings, so one rectangle nested inside another leaves a hole whichever way they run.
void GraphicsContext::eoFillPath() {
  impl_->source(impl_->state().fill);
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(impl_->cr);
  // Put back because fill() paints with whatever rule is set and counts on it being the winding
  // one.
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::strokePath() {
  impl_->source(impl_->state().stroke);
  cairo_stroke(impl_->cr);
}

// Intersects with the clip in force, so clips only ever narrow. Getting a wider area back takes a
// saveState before and a restoreState after.
void GraphicsContext::clip() { cairo_clip(impl_->cr); }

// ---- Shapes ----

void GraphicsContext::fillRect(const Rect& r) {
  beginPath();
  addRect(r);
  fillPath();
}

void GraphicsContext::strokeRect(const Rect& r) {
  beginPath();
  addRect(r);
  strokePath();
}

void GraphicsContext::clearRect(const Rect& r) {
  cairo_save(impl_->cr);
  cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
  cairo_fill(impl_->cr);
  cairo_restore(impl_->cr);
}

void GraphicsContext::fillEllipseInRect(const Rect& r) {
  beginPath();
  addEllipseInRect(r);
  fillPath();
}

void GraphicsContext::strokeEllipseInRect(const Rect& r) {
  beginPath();
  addEllipseInRect(r);
  strokePath();
}

void GraphicsContext::clipToRect(const Rect& r) {
  // Drops any path left over, which would otherwise become part of the clip.
  beginPath();
  addRect(r);
  clip();
}

void GraphicsContext::clipToEllipse(const Rect& r) {
  beginPath();
  addEllipseInRect(r);
  clip();
}

// Leaves the context's fill colour alone but uses its alpha and blend mode through Impl::source.
// The current path is lost, since cairo_save does not cover it.
void GraphicsContext::fill(const BezierPath& path, const Color& color) {
  cairo_save(impl_->cr);
  cairo_new_path(impl_->cr);
  addPath(path);
  impl_->source(color);
  cairo_fill(impl_->cr);
  cairo_restore(impl_->cr);
}

void GraphicsContext::stroke(const BezierPath& path, const Color& color) {
  cairo_save(impl_->cr);
  cairo_new_path(impl_->cr);
  addPath(path);
  impl_->source(color);
  // Width, cap and join come from the path and not from the context; the surrounding save and
  // restore bring the context's own line settings back.
  cairo_set_line_width(impl_->cr, path.lineWidth());
  cairo_set_line_cap(impl_->cr, toCap(path.lineCapStyle()));
  cairo_set_line_join(impl_->cr, toJoin(path.lineJoinStyle()));
  cairo_stroke(impl_->cr);
  cairo_restore(impl_->cr);
}

// ---- Images ----

namespace {
// Paints the bitmap region `src` (pixels) into `dst` (points) through the
// orientation map.
void paintPart(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst,
               const UnitMap& m, double alpha, cairo_operator_t op) {
  // Empty parts are normal here: drawImage passes them for zero caps or a middle squeezed to
  // nothing. Returning early also avoids dividing by a zero source size below.
  if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
  cairo_clip(cr);
  const double w = dst.width(), h = dst.height();
  cairo_matrix_t mat;
  // Takes source pixels to destination points: divide by the source size, apply the unit map, then
  // scale and move to `dst`. A 100 by 50 bitmap with Right orientation into a rectangle 25 by 50
  // at the origin gives x = 25 * (1 - py / 50) and y = px / 2, so pixel (0, 0) lands at (25, 0)
  // and (100, 50) at (0, 50).
  cairo_matrix_init(&mat, w * m.a / src.width(), h * m.b / src.width(), w * m.c / src.height(),
                    h * m.d / src.height(), dst.x() + w * m.e, dst.y() + h * m.f);
  cairo_transform(cr, &mat);
  // The offset puts the region's own top left at the origin of the new coordinates, where the
  // rectangle below expects it.
  cairo_set_source_surface(cr, surface, -src.x(), -src.y());
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Samples past the bitmap's border repeat the edge pixels, so a scaled image does not fade into
  // transparency along its sides. The setting belongs to the pattern just made by
  // cairo_set_source_surface, so it has to follow that call.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, src.width(), src.height());
  cairo_clip(cr);
  // The clips above confine operators that act outside the source too
  // (destination-in, copy) to the destination rectangle.
  cairo_set_operator(cr, op);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}
}  // namespace

void GraphicsContext::drawImage(const Image& image, const Rect& rect, BlendMode mode, double alpha) {
  if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
  cairo_surface_t* surface = surfaceOf(image);
  const double a = alpha * impl_->state().alpha;
  // An explicit mode wins over the context's. Normal counts as no choice, so passing it under a
  // context set to Multiply still multiplies.
  const cairo_operator_t op = toOperator(mode == BlendMode::Normal ? impl_->state().blend : mode);
  const UnitMap unit = orientationMap(image.imageOrientation());
  const EdgeInsets caps = image.capInsets();
  const Size shown = image.size();
  // Only an upright, resizable image with a cap on some side, drawn at another size than its own,
  // is cut up. Other cases need a single part, which also applies the orientation.
  const bool capped = image.isResizable() && image.imageOrientation() == ImageOrientation::Up &&
                      (caps.left > 0 || caps.top > 0 || caps.right > 0 || caps.bottom > 0) &&
                      shown != rect.size;
  if (!capped) {
    paintPart(impl_->cr, surface, Rect(0, 0, image.pixelWidth(), image.pixelHeight()), rect, unit, a, op);
  } else {
    // Nine parts: corners keep their size, edges and middle stretch.
    const double s = image.scale();
    // Caps are in points and the source cuts in pixels. An image 30 pixels wide at scale 2 with
    // caps of 5 left and right is cut at 0, 10, 20 and 30; drawn 100 points wide from x = 0 it
    // goes to 0, 5, 95 and 100.
    const double sx[4] = {0, caps.left * s, image.pixelWidth() - caps.right * s, static_cast<double>(image.pixelWidth())};
    const double sy[4] = {0, caps.top * s, image.pixelHeight() - caps.bottom * s, static_cast<double>(image.pixelHeight())};
    // In a rectangle too small for both caps the left and top ones take their share first. With
    // caps of 5 and 5 in a width of 8, left is 5 and right 3, so the middle has no width and
    // paintPart skips it.
    const double left = std::min(caps.left, rect.width()), right = std::min(caps.right, rect.width() - left);
    const double top = std::min(caps.top, rect.height()), bottom = std::min(caps.bottom, rect.height() - top);
    double dx[4] = {rect.x(), rect.x() + left, rect.maxX() - right, rect.maxX()};
    double dy[4] = {rect.y(), rect.y() + top, rect.maxY() - bottom, rect.maxY()};
    // Where two parts meet inside a device pixel, each would cover part of
    // it and the two together less than the whole: a seam. The inner edges
    // go to whole device pixels (on an unturned drawing).
    cairo_matrix_t ctm;
    cairo_get_matrix(impl_->cr, &ctm);
    if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx != 0 && ctm.yy != 0) {
      for (int k = 1; k <= 2; ++k) {
        // At 1.5 pixels per point an inner edge at 5 points falls on pixel 7.5; it rounds to 8 and
        // returns as 5.333 points. The clamp below keeps rounding from pushing an edge outside the
        // rectangle.
        const double x = std::round(ctm.xx * dx[k] + ctm.x0);
        const double y = std::round(ctm.yy * dy[k] + ctm.y0);
        dx[k] = std::clamp((x - ctm.x0) / ctm.xx, std::min(dx[0], dx[3]), std::max(dx[0], dx[3]));
        dy[k] = std::clamp((y - ctm.y0) / ctm.yy, std::min(dy[0], dy[3]), std::max(dy[0], dy[3]));
      }
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        paintPart(impl_->cr, surface, Rect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]),
                  Rect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]), unit, a, op);
      }
    }
  }
  cairo_surface_destroy(surface);
}

void GraphicsContext::drawImageAtPoint(const Image& image, Point point) {
  drawImage(image, Rect(point, image.size()));
}

// ---- Text ----

// The boxes of bordered runs of a line, behind its glyphs: one box per
// stretch of neighbouring glyphs that carry the same border.
static void drawRunBorders(GraphicsContext& ctx, const LaidOutLine& line, Point origin, double alpha) {
  size_t i = 0;
  while (i < line.glyphs.size()) {
    const std::optional<TextBorder>& border = line.glyphs[i].border;
    size_t j = i + 1;
    while (j < line.glyphs.size() && line.glyphs[j].border == border) ++j;
    // Glyphs without a border form stretches too and are simply passed over.
    if (border) {
      const LaidOutGlyph& first = line.glyphs[i];
      const LaidOutGlyph& last = line.glyphs[j - 1];
      const Rect run(origin.x + line.x + first.x, origin.y + line.top, last.x + last.advance - first.x, line.height);
      const Rect box = insetRect(run, border->insets);
      if (box.width() > 0 && box.height() > 0) {
        // The radius is held to half the height, so a box 20 high with radius 30 gets round ends
        // of radius 10.
        BezierPath path = BezierPath::pathWithRoundedRect(box, std::min(border->cornerRadius, box.height() / 2));
        if (!border->fillColor.isClear()) ctx.fill(path, border->fillColor.withAlpha(border->fillColor.alpha * alpha));
        if (border->strokeWidth > 0) {
          path.setLineWidth(border->strokeWidth);
          ctx.stroke(path, border->strokeColor.withAlpha(border->strokeColor.alpha * alpha));
        }
      }
    }
    i = j;
  }
}

// Run boxes, backgrounds and attachments of the lines, then the engine's
// glyphs (with their underlines and strikes) over them.
static void drawLaidOutText(GraphicsContext& ctx, const TextLayoutResult& layout, Point origin, double clipHeight,
                            double alpha, std::optional<Color> colour) {
  const bool stroke = ctx.textDrawingMode() == TextDrawingMode::Stroke;
  // With a colour given only the glyph shapes are wanted, so boxes, backgrounds and attachments
  // are all left out.
  if (!colour) {
    for (const LaidOutLine& line : layout.lines) {
      // Lines are cut by where they start: with tops at 0, 18, 36 and 54 and a height of 40, three
      // are decorated, the third even where it reaches below. The first line always passes.
      // Stopping here relies on tops that do not decrease.
      if (line.top > clipHeight && &line != &layout.lines.front()) break;
      drawRunBorders(ctx, line, origin, alpha);
      for (const LaidOutGlyph& g : line.glyphs) {
        const double x = origin.x + line.x + g.x;
        if (g.background && !g.background->isClear()) {
          ctx.fill(BezierPath::pathWithRect(Rect(x, origin.y + line.top, g.advance, line.height)), *g.background);
        }
        if (!g.attachment) continue;
        if (auto img = g.attachment->imageForBounds(g.attachmentBounds, g.index)) {
          // Attachment bounds are measured upwards from the baseline, so a negative y hangs below
          // it. With the line at 10, baseline 12, y -4 and height 16, the bottom is at 26 and the
          // image's top at 10.
          const double bottom = origin.y + line.top + line.baseline - g.attachmentBounds.y();
          ctx.drawImage(*img, Rect(x, bottom - g.attachmentBounds.height(), g.attachmentBounds.width(),
                                   g.attachmentBounds.height()));
        }
      }
    }
  }
  // A given colour takes precedence over the context's stroke mode.
  const textengine::Paint paint = colour ? textengine::Paint::Silhouette
                                  : stroke ? textengine::Paint::Stroke
                                           : textengine::Paint::Fill;
  textengine::paintLines(ctx.nativeHandle(), layout, origin, paint, colour, alpha, clipHeight);
}

void GraphicsContext::drawText(const std::string& str, const Rect& rect, const TextAttributes& attributes) {
  TextLayoutOptions options;
  // A width of zero or less means no limit, so nothing wraps for lack of room; drawTextAtPoint
  // relies on this.
  options.width = rect.width() > 0 ? rect.width() : kUnboundedWidth;
  if (attributes.font) options.font = *attributes.font;
  if (attributes.foregroundColor) options.color = *attributes.foregroundColor;
  if (attributes.paragraphStyle) {
    options.alignment = attributes.paragraphStyle->alignment;
    options.lineSpacing = attributes.paragraphStyle->lineSpacing;
    options.lineBreakMode = attributes.paragraphStyle->lineBreakMode;
  }
  drawLaidOutText(*this, layoutText(AttributedString(str, attributes), options), rect.origin, rect.height(),
                  impl_->state().alpha, std::nullopt);
}

void GraphicsContext::drawAttributedText(const AttributedString& text, const Rect& rect) {
  TextLayoutOptions options;
  options.width = rect.width() > 0 ? rect.width() : kUnboundedWidth;
  drawLaidOutText(*this, layoutText(text, options), rect.origin, rect.height(), impl_->state().alpha, std::nullopt);
}

void GraphicsContext::drawTextAtPoint(const std::string& str, Point point, const Font& font, const Color& color) {
  TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  drawText(str, Rect(point.x, point.y, 0, 0), attributes);
}

void GraphicsContext::drawTextLayout(const TextLayoutResult& layout, Point origin, std::optional<Color> colour) {
  // The unbounded height keeps every line, as the layout was measured beforehand and there is no
  // rectangle to cut it.
  drawLaidOutText(*this, layout, origin, kUnboundedWidth, impl_->state().alpha, colour);
}

std::shared_ptr<Image> drawImage(Size size, bool opaque, double scale,
                                 const std::function<void(GraphicsContext&)>& draw) {
  GraphicsContext::beginImageContext(size, opaque, scale);
  GraphicsContext* ctx = GraphicsContext::current();
  // The callback must end any image context it begins, or the next two calls would take and delete
  // the inner one. An empty function gives the untouched bitmap as the image.
  if (draw) draw(*ctx);
  auto image = GraphicsContext::imageFromCurrentImageContext();
  GraphicsContext::endImageContext();
  return image;
}

}  // namespace plat::ui
