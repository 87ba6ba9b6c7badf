// GraphicsContext: a bitmap drawing context (cairo underneath) in points,
// origin at the top left: fills and strokes of rectangles and paths (arcs,
// pies, ellipses), clips, transforms, images drawn into rectangles, text
// drawn into rectangles with attributes, blend modes, and the image made
// from the bitmap. Image contexts nest as on the phone: begin pushes a
// context that current() answers, end pops it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {

class AttributedString;
struct TextAttributes;
struct TextLayoutResult;

enum class BlendMode { Normal, Multiply, Clear, Copy, SourceIn, SourceAtop, DestinationIn, DestinationOut };

// How text is laid down: its glyphs filled, or only their outlines stroked
// (the line width and join of the context, in the text's colour).
enum class TextDrawingMode { Fill, Stroke };

class GraphicsContext {
 public:
  // A bitmap of `size` points at `scale` (0: the main screen's scale),
  // transparent unless `opaque` (then black, as the phone starts them).
  GraphicsContext(Size size, bool opaque, double scale);
  // The pixels across and down of a bitmap of `size` points at `scale`.
  struct PixelSize {
    int width = 0;
    int height = 0;
  };
  static PixelSize pixelSizeOf(Size size, double scale);
  // A context drawing into `pixels`, memory of the caller's that holds
  // pixelSizeOf(size, scale) of them (premultiplied ARGB, rows of the
  // width, as Image keeps them) and outlives the context, starting from
  // what they hold: what is drawn lies there once the context is gone.
  GraphicsContext(Size size, double scale, uint32_t* pixels);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // ---- The phone's image-context stack ----
  static void beginImageContext(Size size, bool opaque, double scale);
  static GraphicsContext* current();
  // The image of the current context; null without one.
  static std::shared_ptr<Image> imageFromCurrentImageContext();
  static void endImageContext();

  Size size() const { return size_; }
  double scale() const { return scale_; }
  // The bitmap as an image (at the context's scale, orientation up).
  std::shared_ptr<Image> makeImage() const;

  // ---- State ----
  void saveState();
  void restoreState();
  void translate(double tx, double ty);
  void scaleBy(double sx, double sy);
  void rotate(double radians);
  void concat(const AffineTransform& t);
  // The user-space transform (points to points).
  AffineTransform currentTransform() const;
  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(double width);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setAlpha(double alpha);
  void setBlendMode(BlendMode mode);
  void setTextDrawingMode(TextDrawingMode mode);
  TextDrawingMode textDrawingMode() const;
  // Drawing between these is gathered and laid down at `alpha` as one.
  void beginTransparencyLayer();
  void endTransparencyLayer(double alpha);

  // ---- Paths ----
  void beginPath();
  void moveTo(Point p);
  void lineTo(Point p);
  // Clockwise on screen when `clockwise`.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& rect);
  void addEllipseInRect(const Rect& rect);
  void addPath(const BezierPath& path);
  void closePath();
  void fillPath();
  void eoFillPath();
  void strokePath();
  // Uses the current path as the clip (and clears it).
  void clip();

  // ---- Shapes ----
  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  void clearRect(const Rect& rect);
  void fillEllipseInRect(const Rect& rect);
  void strokeEllipseInRect(const Rect& rect);
  void clipToRect(const Rect& rect);
  void clipToEllipse(const Rect& rect);
  void fill(const BezierPath& path, const Color& color);
  void stroke(const BezierPath& path, const Color& color);

  // ---- Images ----
  // Draws the picture (its orientation applied; caps kept when it is
  // stretchable or resizable: the middle stretches) into `rect`, at the
  // context's alpha and blend mode times `alpha`.
  void drawImage(const Image& image, const Rect& rect, BlendMode mode = BlendMode::Normal,
                 double alpha = 1);
  // The same at its own size with the top left at `point`.
  void drawImageAtPoint(const Image& image, Point point);

  // ---- Text ----
  // Lays the text out for the rectangle's width (the text measure,
  // TextLayout.h) and draws each line that starts within its height; the
  // attributes give font, colour, alignment.
  void drawText(const std::string& text, const Rect& rect, const TextAttributes& attributes);
  void drawAttributedText(const AttributedString& text, const Rect& rect);
  // One line at `point` (its top left), nothing wrapped.
  void drawTextAtPoint(const std::string& text, Point point, const Font& font, const Color& color);
  // A text laid out already (layoutText), its top left at `origin`: the
  // very lines and glyph positions measured. With `colour`, only its
  // glyphs, all in that colour (a shadow).
  void drawTextLayout(const TextLayoutResult& layout, Point origin, std::optional<Color> colour = std::nullopt);

  // The cairo context, for the platform's own drawing code only.
  void* nativeHandle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Size size_;
  double scale_ = 1;
};

// Draws a picture and gives back the image: begin, draw, image, end.
std::shared_ptr<Image> drawImage(Size size, bool opaque, double scale,
                                 const std::function<void(GraphicsContext&)>& draw);

}  // namespace plat::ui
