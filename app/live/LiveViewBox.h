// LiveViewBox: the plain container of the live rooms' menus, lists and
// panels. A touch on the box itself, not on one of its subviews, falls
// through to what lies under it. Main thread.
#pragma once

#include "platform/ui/View.h"

class LiveViewBox : public plat::ui::View {
 public:
  using plat::ui::View::View;

  plat::ui::View* hitTest(plat::ui::Point point) override;
};
