/*
 * Flips a stored state when a touch ends inside and draws it as a pill with a round knob at one
 * end.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/GraphicsContext.h"

namespace plat::ui {

namespace {
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;
}

// Takes only the origin from frame; the size given there is ignored.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{kSwitchWidth, kSwitchHeight})) { setOpaque(false); }

void Switch::setOn(bool on, bool animated) {
  (void)animated;
  on_ = on;
  setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch, bool inside) {
  (void)touch;
  if (!inside) return;
  // Keeps the switch alive while the event and the block run, as either may drop the last outside
  // reference. The state is flipped before both, so isOn() already gives the new value there.
  auto keep = shared();
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventValueChanged);
  if (handler_) handler_(on_);
}

Size Switch::sizeThatFits(Size size) const {
  (void)size;
  return {kSwitchWidth, kSwitchHeight};
}

void Switch::drawRect(GraphicsContext& ctx, const Rect& rect) {
  (void)rect;
  const Rect b = bounds();
  const BezierPath track = BezierPath::pathWithRoundedRect(b, b.height() / 2);
  if (on_) {
    ctx.fill(track, onTint_);
  } else {
    ctx.fill(track, Color::white(0.9));
  }
  // At 31 points high the knob is 27 across with a margin of 2: its x is 51 - 27 - 2 = 22 when on
  // and 2 when off.
  const double d = b.height() - 4;
  const Rect knob(on_ ? b.maxX() - d - 2 : b.x() + 2, b.y() + 2, d, d);
  ctx.fill(BezierPath::pathWithOvalInRect(knob), thumbTint_);
}

std::string Switch::dumpDetails() const { return on_ ? "on" : "off"; }

}  // namespace plat::ui
