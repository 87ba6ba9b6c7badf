// Switch: an on/off control with an on-colour; a tap turns it over, sends
// value-changed and runs its change block with the new state. Always 51
// by 31 points. Main thread.
#pragma once

#include <functional>

#include "platform/ui/Control.h"

namespace plat::ui {

class Switch : public Control {
 public:
  explicit Switch(const Rect& frame = Rect());

  bool isOn() const { return on_; }
  // In code: neither the event nor the block.
  void setOn(bool on, bool animated = false);
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& c) { onTint_ = c; setNeedsDisplay(); }
  Color thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const Color& c) { thumbTint_ = c; setNeedsDisplay(); }
  // Runs after each change the user makes.
  void setChangeHandler(std::function<void(bool on)> handler) { handler_ = std::move(handler); }

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void endTracking(const Touch& touch, bool inside) override;

 private:
  bool on_ = false;
  Color onTint_ = Color::fromBytes(76, 217, 100);
  Color thumbTint_ = Color::whiteColor();
  std::function<void(bool)> handler_;
};

}  // namespace plat::ui
