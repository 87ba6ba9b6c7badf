// LiveMenuToggle: how the room menus fold their button column away and
// bring it back. Folding turns each button half a turn while it fades and
// hides it at the end; coming back shows it transparent and turns it back
// while it appears. Main thread.
#pragma once

#include <initializer_list>
#include <memory>

namespace plat::ui {
class Button;
}

class LiveMenuToggle {
 public:
  // The menus' fold and return time.
  static constexpr double kToggleSeconds = 0.5;

  // Folds (`hide`) or brings back the buttons given; missing ones are
  // skipped.
  static void toggleButtons(std::initializer_list<std::shared_ptr<plat::ui::Button>> buttons, bool hide);
};
