/*
 * Makes, finds, disables and folds the buttons of the room menus. It keeps no state of its own:
 * buttons are known by their tags, and the blocks that run later carry the pointers they need.
 */
#include "app/live/LiveMenuButtons.h"

#include <cmath>
#include <vector>

#include "app/core/TimeUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

std::shared_ptr<plat::ui::Button> LiveMenuButtons::addImageButton(plat::ui::View& menu, int tag,
                                                                  const plat::ui::Rect& frame, const char* image) {
  auto b = std::make_shared<plat::ui::Button>(frame);
  b->setTag(tag);
  b->setImage(plat::ui::Image::imageNamed(image), plat::ui::kControlStateNormal);
  menu.addSubview(b);
  return b;
}

void LiveMenuButtons::rest(plat::ui::Button& button, double seconds) {
  button.setEnabled(false);
  std::weak_ptr<plat::ui::View> weak = button.shared();
  TimeUtil::delayCall(static_cast<float>(seconds), [weak] {
    if (auto b = std::dynamic_pointer_cast<plat::ui::Button>(weak.lock())) b->setEnabled(true);
  });
}

std::shared_ptr<plat::ui::Button> LiveMenuButtons::buttonWithTag(plat::ui::View& menu, int tag) {
  plat::ui::View* v = menu.viewWithTag(tag);
  // A view that has the tag but is not a Button also gives null.
  return v ? std::dynamic_pointer_cast<plat::ui::Button>(v->shared()) : nullptr;
}

void LiveMenuButtons::toggleButtons(std::initializer_list<std::shared_ptr<plat::ui::Button>> given, bool hide) {
  namespace ui = plat::ui;
  // Copied into a vector because the blocks run after this call, when the array behind the
  // initializer_list may be gone.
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
          // Hidden only when the animation ends; hiding at the start would cut the fade off.
          for (const auto& b : buttons) b->setHidden(true);
        });
    return;
  }
  // Shown but transparent before the animation starts, so that the alpha has a 0 to rise from.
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
