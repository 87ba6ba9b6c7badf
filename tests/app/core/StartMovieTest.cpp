// The first-run movie ("start.mp4") plays by itself and gives way to the
// sign-in screen at its end: nothing in it asks for a tap. Once its words
// have come in, what lies below them is the movie's bare ground (each row
// one colour, the ground darkening downwards), no button-like sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/MovieReader.h"

namespace startmovietest {

TEST(StartMovieTest, BelowItsWordsTheMovieShowsOnlyItsGround) {
  plat::ui::MovieReader reader;
  ASSERT_TRUE(reader.open(plat::Bundle::main().resourcePath() + "/start.mp4"));
  plat::ui::Image::Ptr picture;
  double seconds = 0;
  int looked = 0;
  while (reader.readPicture(&picture, &seconds)) {
    // The words stand from 2.6 s on; the globe has risen past this band
    // long before.
    if (seconds < 2.6) continue;
    SCOPED_TRACE(seconds);
    ++looked;
    const int w = picture->pixelWidth();
    const int h = picture->pixelHeight();
    // The band from three quarters of the height down to near the foot.
    double worst = 0;
    for (int y = h * 3 / 4; y < h * 97 / 100; y += 4) {
      const plat::ui::Color ground = picture->pixelAt(w / 20, y);
      for (int x = 0; x < w; x += 2) {
        const plat::ui::Color c = picture->pixelAt(x, y);
        worst = std::max({worst, std::fabs(c.red - ground.red), std::fabs(c.green - ground.green),
                          std::fabs(c.blue - ground.blue)});
      }
    }
    EXPECT_LT(worst, 0.08) << "a shape below the words";
  }
  EXPECT_GT(looked, 10) << "the movie's last second and more";
}

}  // namespace startmovietest
