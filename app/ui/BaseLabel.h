// makeBaseLabel: the plain label that the screen, table and cell bases make
// for their subclasses (createLableWithText).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace plat::ui {
class Label;
}

// A label in the bases' text colour (90, 90, 90), framed first to `bounds`,
// in the system font of `font` points, then sized to fit the text.
std::shared_ptr<plat::ui::Label> makeBaseLabel(const std::string& text, int font, const plat::ui::Rect& bounds);
