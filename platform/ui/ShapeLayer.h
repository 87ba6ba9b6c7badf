// ShapeLayer: a layer that draws a path: filled, stroked, or both, with a
// line width, caps and the part of the stroke between stroke start and
// stroke end (0 to 1 of the outline's length), as rings and progress arcs
// are drawn. Held by std::shared_ptr; main thread.
#pragma once

#include <optional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

namespace plat::ui {

class ShapeLayer : public Layer {
 public:
  static std::shared_ptr<ShapeLayer> layer();

  const BezierPath& path() const { return path_; }
  void setPath(const BezierPath& path) {
    path_ = path;
    DrawnChanges::note(this);
  }
  // Nothing fills (or strokes) when unset; fill is black by default.
  std::optional<Color> fillColor() const { return fill_; }
  void setFillColor(std::optional<Color> c) { DrawnChanges::assign(fill_, c, this); }
  std::optional<Color> strokeColor() const { return stroke_; }
  void setStrokeColor(std::optional<Color> c) { DrawnChanges::assign(stroke_, c, this); }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { DrawnChanges::assign(lineWidth_, w, this); }
  LineCap lineCap() const { return lineCap_; }
  void setLineCap(LineCap cap) { DrawnChanges::assign(lineCap_, cap, this); }
  double strokeStart() const { return strokeStart_; }
  void setStrokeStart(double s) { DrawnChanges::assign(strokeStart_, s, this); }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double e) { DrawnChanges::assign(strokeEnd_, e, this); }

  double modelValue(const std::string& keyPath) const override;
  void drawInContext(GraphicsContext& context) override;

 private:
  BezierPath path_;
  std::optional<Color> fill_ = Color::blackColor();
  std::optional<Color> stroke_;
  double lineWidth_ = 1;
  LineCap lineCap_ = LineCap::Butt;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
};

}  // namespace plat::ui
