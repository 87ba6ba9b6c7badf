// SGNUICommon: the helpers the kit's screens share: the system alert every
// screen shows its messages with, and the one-colour picture behind
// disabled buttons.
#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

class SGNUICommon {
 public:
  // The alert's one button.
  static constexpr const char* kOkButton = "OK";

  // On the main loop, from any thread: a system alert with the title and
  // message, no delegate and the single cancel button "OK".
  static void alert(const std::string& message, const std::string& title);
  // A 1 by 1 point picture filled with the colour.
  static plat::ui::Image::Ptr imageWithColor(const plat::ui::Color& color);
};
