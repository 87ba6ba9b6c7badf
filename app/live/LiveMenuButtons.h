// LiveMenuButtons: what the room menus do alike with their button columns:
// find a button of the interface file by its tag, send its touches to one
// of the menu's actions while the menu lives, and fold the column away and
// bring it back. Folding turns each button half a turn while it fades and
// hides it at the end; coming back shows it transparent and turns it back
// while it appears. Main thread.
#pragma once

#include <initializer_list>
#include <memory>

#include "platform/ui/Button.h"

class LiveMenuButtons {
 public:
  // The menus' fold and return time.
  static constexpr double kToggleSeconds = 0.5;

  // A button showing `image`, tagged `tag`, at `frame` in `menu`.
  static std::shared_ptr<plat::ui::Button> addImageButton(plat::ui::View& menu, int tag, const plat::ui::Rect& frame,
                                                          const char* image);

  // Takes the button out of use for `seconds`, so a quick second touch is
  // not taken; it comes back only if it still lives.
  static void rest(plat::ui::Button& button, double seconds);

  // The button tagged `tag` in `menu`, or null.
  static std::shared_ptr<plat::ui::Button> buttonWithTag(plat::ui::View& menu, int tag);

  // Sends the button's touches up inside to `action` of `menu` while the
  // menu lives (it is held weakly); a missing button is skipped.
  template <class Menu>
  static void onTouch(Menu& menu, const std::shared_ptr<plat::ui::Button>& button,
                      void (Menu::*action)(plat::ui::Button&)) {
    if (!button) return;
    std::weak_ptr<Menu> weak = std::static_pointer_cast<Menu>(menu.shared_from_this());
    button->addTarget(
        &menu,
        [weak, action](plat::ui::Control& sender) {
          auto self = weak.lock();
          auto* pressed = dynamic_cast<plat::ui::Button*>(&sender);
          if (self && pressed) ((*self).*action)(*pressed);
        },
        plat::ui::kControlEventTouchUpInside);
  }

  // Folds (`hide`) or brings back the buttons given; missing ones are
  // skipped.
  static void toggleButtons(std::initializer_list<std::shared_ptr<plat::ui::Button>> buttons, bool hide);
};
