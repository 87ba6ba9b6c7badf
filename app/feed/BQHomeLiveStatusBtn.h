// BQHomeLiveStatusBtn: a rounded, white-edged button on a half-dark
// background that carries a live-state text with the live picture at its
// right edge; a title set on it sizes the button to that title plus a
// margin. Owned by the view that adds it; main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Button.h"

class BQHomeLiveStatusBtn : public plat::ui::Button {
 public:
  // What a title adds to the fitted size.
  static constexpr double kExtraWidth = 20;
  static constexpr double kExtraHeight = 14;

  BQHomeLiveStatusBtn();

  // Sets the title, fits the button to it and adds kExtraWidth × kExtraHeight.
  void setTitle(const std::optional<std::string>& title, unsigned state);

  // The picture 7 points in from the right edge, centred in the height.
  plat::ui::Rect imageRectForContentRect(const plat::ui::Rect& contentRect) const override;
  // The title from x 8 over the width the picture leaves, the whole height.
  plat::ui::Rect titleRectForContentRect(const plat::ui::Rect& contentRect) const override;
};
