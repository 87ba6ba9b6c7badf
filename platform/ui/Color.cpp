/*
 * Converts between byte colours and components from 0 to 1; hexString sends each component through
 * toByte.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plat::ui {

Color Color::fromBytes(int r, int g, int b, double a) {
  return {r / 255.0, g / 255.0, b / 255.0, a};
}

uint8_t Color::toByte(double component) {
  // Clamping first keeps the cast in range: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
  return static_cast<uint8_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

std::string Color::hexString() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(red), toByte(green),
                toByte(blue), toByte(alpha));
  return buffer;
}

}  // namespace plat::ui
