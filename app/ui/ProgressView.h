// ProgressView: a pie-style progress disc drawn in code: a background
// disc, the wedge done from the top clockwise, a centre disc that leaves a
// ring, and the percentage ("50.00%", "100%") in the middle. Owned by its
// superview; main thread.
#pragma once

#include <optional>
#include <string>

#include "app/core/BaseView.h"
#include "platform/ui/Color.h"

class ProgressView : public BaseView {
 public:
  explicit ProgressView(const plat::ui::Rect& frame = plat::ui::Rect());

  float percent() const { return percent_; }
  void setPercent(float percent);
  // The ring's thickness; 0 draws 5.
  float width() const { return width_; }
  void setWidth(float width) { width_ = width; setNeedsDisplay(); }
  // None: the default (white, light grey, green, blue).
  void setCenterColor(std::optional<plat::ui::Color> c) { centerColor_ = c; setNeedsDisplay(); }
  void setArcBackColor(std::optional<plat::ui::Color> c) { arcBackColor_ = c; setNeedsDisplay(); }
  void setArcFinishColor(std::optional<plat::ui::Color> c) { arcFinishColor_ = c; setNeedsDisplay(); }
  void setArcUnfinishColor(std::optional<plat::ui::Color> c) { arcUnfinishColor_ = c; setNeedsDisplay(); }
  plat::ui::Color centerColor() const { return centerColor_.value_or(plat::ui::Color::whiteColor()); }
  plat::ui::Color arcBackColor() const { return arcBackColor_.value_or(plat::ui::Color::lightGrayColor()); }
  plat::ui::Color arcFinishColor() const { return arcFinishColor_.value_or(plat::ui::Color::greenColor()); }
  plat::ui::Color arcUnfinishColor() const { return arcUnfinishColor_.value_or(plat::ui::Color::blueColor()); }

  // The text drawn in the middle: "100%" at 1, "%0.2f%%" from 0 up to 1,
  // empty otherwise.
  std::string labelText() const;
  void drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;

 private:
  float percent_ = 0;
  float width_ = 0;
  std::optional<plat::ui::Color> centerColor_;
  std::optional<plat::ui::Color> arcBackColor_;
  std::optional<plat::ui::Color> arcFinishColor_;
  std::optional<plat::ui::Color> arcUnfinishColor_;
};
