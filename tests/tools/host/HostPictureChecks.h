// What the host's pictures of the application show, for its tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Image.h"

namespace hostpictures {

// A picture of the home tab: the tab bar's dark ground along the bottom
// edge and, beside the cards halfway down, the tab's blue-grey ground (not
// the first-run view's white).
inline void expectHomeTab(const plat::ui::Image& picture) {
  const int w = picture.pixelWidth();
  const int h = picture.pixelHeight();
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  const auto bar = picture.pixelAt(10, h - 10);
  EXPECT_LT(bar.red + bar.green + bar.blue, 1.2) << "no tab bar at the bottom";
  const auto margin = picture.pixelAt(w / 50, h / 2);
  EXPECT_NEAR(margin.red, 224.0 / 255, 0.02);
  EXPECT_NEAR(margin.green, 233.0 / 255, 0.02);
  EXPECT_NEAR(margin.blue, 233.0 / 255, 0.02);
}

// The local server set's class stream (its live course's picture): the
// chalkboard's deep green, and how many points of a grid over the band
// [fromY, toY) of a picture (fractions of its height, 5 % steps across the
// middle 80 % of its width) show it.
inline bool nearClassBoard(const plat::ui::Color& c) {
  return std::abs(c.red - 0x2f / 255.0) < 0.08 && std::abs(c.green - 0x5d / 255.0) < 0.08 &&
         std::abs(c.blue - 0x46 / 255.0) < 0.08;
}
inline int classBoardPoints(const plat::ui::Image& picture, double fromY, double toY) {
  int points = 0;
  for (double fy = fromY; fy < toY; fy += 0.025) {
    for (double fx = 0.1; fx <= 0.9; fx += 0.05) {
      const auto c = picture.pixelAt(static_cast<int>(picture.pixelWidth() * fx),
                                     static_cast<int>(picture.pixelHeight() * fy));
      points += nearClassBoard(c) ? 1 : 0;
    }
  }
  return points;
}

}  // namespace hostpictures
