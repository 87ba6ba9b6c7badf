// Screen: the device's main screen: its bounds in points and its scale, as
// the device describes them, and the interface idiom (phone or pad).
#pragma once

#include "platform/ui/Geometry.h"

namespace plat::ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

class Screen {
 public:
  static Screen& mainScreen();
  Rect bounds() const;
  double scale() const;
  UserInterfaceIdiom userInterfaceIdiom() const;
};

}  // namespace plat::ui
