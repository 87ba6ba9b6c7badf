// CircularProgressView: a ring that fills clockwise from the top as the
// progress goes from 0 to 1, over a track ring. Colours and line width
// are settable. Main thread.
#pragma once

#include "platform/ui/View.h"

namespace plat::ui {

class CircularProgressView : public View {
 public:
  explicit CircularProgressView(const Rect& frame = Rect());

  double progress() const { return progress_; }
  // Kept within 0 and 1.
  void setProgress(double progress);
  Color trackTintColor() const { return track_; }
  void setTrackTintColor(const Color& c) { track_ = c; setNeedsDisplay(); }
  Color progressTintColor() const { return fill_; }
  void setProgressTintColor(const Color& c) { fill_ = c; setNeedsDisplay(); }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; setNeedsDisplay(); }
  // The angle the ring ends at, in radians, clockwise from the top.
  double endAngle() const;

  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 private:
  double progress_ = 0;
  Color track_ = Color::white(0.85);
  Color fill_ = Color::fromBytes(242, 173, 46);
  double lineWidth_ = 4;
};

}  // namespace plat::ui
