// BQTextField: a text field whose text stands 15 points in from each side.
// Main thread.
#pragma once

#include "platform/ui/TextField.h"

class BQTextField : public plat::ui::TextField {
 public:
  static constexpr double kSideInset = 15;
  using TextField::TextField;

  plat::ui::Rect textRectForBounds(const plat::ui::Rect& bounds) const override;
  plat::ui::Rect editingRectForBounds(const plat::ui::Rect& bounds) const override;
};
