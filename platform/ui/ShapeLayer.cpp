/*
 * Paints a shape over what the base layer draws, taking the visible part of the stroke from the
 * two stroke key paths it answers for.
 */
#include "platform/ui/ShapeLayer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/LayerAnimation.h"

namespace plat::ui {

std::shared_ptr<ShapeLayer> ShapeLayer::layer() { return std::make_shared<ShapeLayer>(); }

double ShapeLayer::modelValue(const std::string& keyPath) const {
  if (keyPath == kKeyPathStrokeEnd) return strokeEnd_;
  if (keyPath == kKeyPathStrokeStart) return strokeStart_;
  return Layer::modelValue(keyPath);
}

void ShapeLayer::drawInContext(GraphicsContext& ctx) {
  Layer::drawInContext(ctx);
  if (path_.isEmpty()) return;
  if (fill_ && !fill_->isClear()) ctx.fill(path_, *fill_);
  if (stroke_ && !stroke_->isClear() && lineWidth_ > 0) {
    // Asks presentationValue instead of reading the fields, which hold the model values. With
    // start 0 and end 0.25 only the first quarter of the outline is stroked; the full range skips
    // the trimming.
    const double start = presentationValue(kKeyPathStrokeStart);
    const double end = presentationValue(kKeyPathStrokeEnd);
    BezierPath outline = (start <= 0 && end >= 1) ? path_ : path_.trimmed(start, end);
    outline.setLineWidth(lineWidth_);
    outline.setLineCapStyle(lineCap_);
    ctx.stroke(outline, *stroke_);
  }
}

}  // namespace plat::ui
