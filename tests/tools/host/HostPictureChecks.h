// What the host's pictures of the application show, for its tests.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace hostpictures
