// TitleButton: a button with white 14-point titles (normal and selected)
// that never shows a highlighted look. Owned by its superview; main thread.
#pragma once

#include "platform/ui/Button.h"

class TitleButton : public plat::ui::Button {
 public:
  explicit TitleButton(const plat::ui::Rect& frame = plat::ui::Rect());
  void setHighlighted(bool highlighted) override;
};
