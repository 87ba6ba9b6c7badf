// PercentView: the 40-point spinning ring with a percent text that sits
// over a picture while it loads. The half ring turns once every 5/3 s
// without end, and again after the application returns to the foreground.
// setPercent and the animation are posted to the main loop, so they may
// be called from any thread. Owned by its superview.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/NotificationCenter.h"
#include "platform/ui/View.h"

namespace plat::ui {
class BasicAnimation;
class ShapeLayer;
}  // namespace plat::ui

class PercentView : public plat::ui::View {
 public:
  static constexpr double kSide = 40;
  static constexpr const char* kSpinAnimationKey = "spinAnimation";

  // The rectangle's origin, always 40 x 40.
  static std::shared_ptr<PercentView> initWithFrame(const plat::ui::Rect& frame);
  // Centred in the view's bounds.
  static std::shared_ptr<PercentView> initInView(const plat::ui::View& view);
  explicit PercentView(const plat::ui::Rect& frame);
  ~PercentView() override;

  // Adds the endless rotation to the spinning layer (on the main loop).
  void spinAnimation();
  void setPercent(int64_t percent);
  int64_t percent() const { return percent_; }
  // "%d%" for a non-zero percent, empty otherwise.
  std::string percentText() const;
  std::shared_ptr<plat::ui::ShapeLayer> spinLayer() const { return spinLayer_; }

  void drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;

 private:
  void start();

  std::shared_ptr<plat::ui::ShapeLayer> spinLayer_;
  std::shared_ptr<plat::ui::BasicAnimation> spinAnimation_;
  int64_t percent_ = 0;
  plat::ObserverToken foreground_;
};
