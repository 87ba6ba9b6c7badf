#include "app/live/LiveMenuButtons.h"

#include <cmath>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

std::shared_ptr<plat::ui::Button> LiveMenuButtons::buttonWithTag(plat::ui::View& menu, int tag) {
  plat::ui::View* v = menu.viewWithTag(tag);
  return v ? std::dynamic_pointer_cast<plat::ui::Button>(v->shared()) : nullptr;
}

void LiveMenuButtons::toggleButtons(std::initializer_list<std::shared_ptr<plat::ui::Button>> given, bool hide) {
  namespace ui = plat::ui;
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (const auto& b : given) {
    if (b) buttons.push_back(b);
  }
  if (hide) {
    ui::View::animateWithDuration(
        kToggleSeconds,
        [buttons] {
          for (const auto& b : buttons) {
            b->setTransform(ui::AffineTransform::makeRotation(-M_PI));
            b->setAlpha(0);
          }
        },
        [buttons](bool) {
          for (const auto& b : buttons) b->setHidden(true);
        });
    return;
  }
  for (const auto& b : buttons) {
    b->setHidden(false);
    b->setAlpha(0);
  }
  ui::View::animateWithDuration(kToggleSeconds, [buttons] {
    for (const auto& b : buttons) {
      b->setTransform(ui::AffineTransform::identity());
      b->setAlpha(1);
    }
  });
}
