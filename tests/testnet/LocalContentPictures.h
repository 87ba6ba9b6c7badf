// The pictures of the local content's files, for tests that check where the
// application shows them: the colour at a picture's middle (its drawing
// keeps the middle clear of words and edges, so a view that centres the
// picture shows that colour at its own middle at any scale).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ui/Image.h"
#include "testnet/localcontent/LocalContent.h"

namespace localcontentpictures {

// The colour at the middle of a file below the content's "files/"
// ("user/image/local/post/400001.jpg"), as 0xRRGGBB.
inline uint32_t centreRgb(const std::string& path) {
  const auto picture =
      plat::ui::Image::imageWithContentsOfFile(testnet::LocalContent::defaultFolder() + "/files/" + path);
  EXPECT_TRUE(picture) << path;
  if (!picture) return 0;
  const plat::ui::Color c = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
  const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  return byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

}  // namespace localcontentpictures
