// SGNUIView: the root view of the kit's screens. A tap that lands on
// anything but a text field or text view ends editing (the keyboard goes
// away); refreshKeyboardState nudges the system's text-effects window
// when the keyboard shows or hides.
#pragma once

#include "platform/NotificationCenter.h"
#include "platform/ui/View.h"

class SGNUIView : public plat::ui::View {
 public:
  explicit SGNUIView(const plat::ui::Rect& frame = plat::ui::Rect());
  plat::ui::View* hitTest(plat::ui::Point point) override;
  void refreshKeyboardState(const plat::Notification& notification);
  // Zero from the start; kept for subclasses that track the keyboard.
  const plat::ui::Rect& keyboardRect() const { return keyboardRect_; }

 private:
  plat::ui::Rect keyboardRect_;
};
