// The local content's movies show their teacher as his avatar shows him:
// the seeded live class's stream and the recorded class are Oliver
// Hayes's (200003), so the teacher at the board has his avatar's hair,
// short, and his avatar's skin under it; Daniel Brooks's (200001)
// introduction video is Daniel, from the still his page shows before it
// plays. The movies are read picture by picture as the players read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/MovieReader.h"
#include "testnet/localcontent/LocalContent.h"

namespace localcontentmovies {

namespace ui = plat::ui;

std::string filesFolder() { return testnet::LocalContent::defaultFolder() + "/files/"; }

bool near(const ui::Color& a, const ui::Color& b, double tolerance) {
  return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
         std::fabs(a.blue - b.blue) <= tolerance;
}

// The pixels' bounding box of the largest 4-connected patch of pixels
// within `tolerance` of `colour`, and how many it holds.
struct Patch {
  int pixels = 0;
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  int width() const { return maxX - minX + 1; }
  int height() const { return maxY - minY + 1; }
};

Patch largestPatch(const ui::Image& picture, const ui::Color& colour, double tolerance) {
  const int w = picture.pixelWidth();
  const int h = picture.pixelHeight();
  std::vector<char> in(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) in[static_cast<size_t>(y) * w + x] = near(picture.pixelAt(x, y), colour, tolerance);
  }
  Patch best;
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (!in[start]) continue;
    Patch patch{0, w, h, -1, -1};
    in[start] = 0;
    stack.assign(1, start);
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % w;
      const int y = at / w;
      ++patch.pixels;
      patch.minX = std::min(patch.minX, x);
      patch.maxX = std::max(patch.maxX, x);
      patch.minY = std::min(patch.minY, y);
      patch.maxY = std::max(patch.maxY, y);
      for (const int next : {x > 0 ? at - 1 : -1, x + 1 < w ? at + 1 : -1, y > 0 ? at - w : -1, y + 1 < h ? at + w : -1}) {
        if (next >= 0 && in[next]) {
          in[next] = 0;
          stack.push_back(next);
        }
      }
    }
    if (patch.pixels > best.pixels) best = patch;
  }
  return best;
}

// The avatar's colours (drawn on a 120-point square): the hair's cap over
// the forehead and the forehead under it.
struct Looks {
  ui::Color hair;
  ui::Color skin;
};

Looks avatarLooks(const std::string& file) {
  const auto avatar = ui::Image::imageWithContentsOfFile(filesFolder() + file);
  EXPECT_TRUE(avatar) << file;
  if (!avatar) return {};
  const double scale = avatar->pixelWidth() / 120.0;
  const auto at = [&](double x, double y) {
    return avatar->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  return {at(60, 25), at(60, 45)};
}

// Every picture of a movie, with the second each is shown at.
struct Movie {
  std::vector<ui::Image::Ptr> pictures;
  double lastSeconds = 0;
};

Movie readMovie(const std::string& file) {
  Movie movie;
  ui::MovieReader reader;
  EXPECT_TRUE(reader.open(filesFolder() + file)) << file;
  ui::Image::Ptr picture;
  double seconds = 0;
  while (reader.readPicture(&picture, &seconds)) {
    movie.pictures.push_back(picture);
    movie.lastSeconds = seconds;
  }
  return movie;
}

TEST(LocalContentMoviesTest, TheClassMoviesTeacherLooksAsHisAvatar) {
  const Looks oliver = avatarLooks("user/image/local/avatar/200003.jpg");
  // The avatar's own colours are far apart: a dark short cut over brown
  // skin.
  ASSERT_FALSE(near(oliver.hair, oliver.skin, 0.2));
  for (const char* movie : {"user/video/local/live/class-stream.mp4", "user/video/local/live/300005_1.mp4",
                            "user/video/local/live/300005_2.mp4"}) {
    const std::vector<ui::Image::Ptr> pictures = readMovie(movie).pictures;
    ASSERT_GT(pictures.size(), 2u) << movie;
    for (const size_t index : {size_t{0}, pictures.size() / 2, pictures.size() - 1}) {
      SCOPED_TRACE(std::string(movie) + " picture " + std::to_string(index));
      const ui::Image& frame = *pictures[index];
      // The hair: the largest patch of the avatar's hair colour, a cap
      // wider than high (a bob would come down beside the face).
      const Patch hair = largestPatch(frame, oliver.hair, 0.07);
      ASSERT_GT(hair.pixels, 300) << "no hair of the avatar's colour";
      EXPECT_LT(hair.height(), hair.width() * 0.7) << "short hair, not down beside the face";
      // Under the cap, between the eyes: the avatar's skin.
      const int middle = (hair.minX + hair.maxX) / 2;
      int skin = 0;
      for (int y = hair.maxY + 6; y <= hair.maxY + 18; ++y) skin += near(frame.pixelAt(middle, y), oliver.skin, 0.08);
      EXPECT_GE(skin, 10) << "the face under the hair has the avatar's skin";
    }
  }
}

// Daniel's introduction video starts on the still his page shows in its
// introduction row, and goes on showing him as his avatar does; he moves
// as he speaks. It lasts the 10 s that the application asks of a
// teacher's introduction video at the least.
TEST(LocalContentMoviesTest, TheTeachersIntroductionShowsHimFromHisStillOn) {
  const Looks daniel = avatarLooks("user/image/local/avatar/200001.jpg");
  ASSERT_FALSE(near(daniel.hair, daniel.skin, 0.2));
  const auto still = ui::Image::imageWithContentsOfFile(filesFolder() + "user/image/local/video/intro.jpg");
  ASSERT_TRUE(still);
  const Movie movie = readMovie("user/video/local/video/intro.mp4");
  ASSERT_GT(movie.pictures.size(), 2u);
  EXPECT_GE(movie.lastSeconds, 9.8) << "an introduction of 10 s";

  // The first picture is the still, but for what coding the two changes.
  const ui::Image& first = *movie.pictures.front();
  EXPECT_EQ(first.pixelWidth(), still->pixelWidth());
  EXPECT_EQ(first.pixelHeight(), still->pixelHeight());
  double apart = 0;
  int samples = 0;
  for (int y = 0; y < std::min(first.pixelHeight(), still->pixelHeight()); y += 4) {
    for (int x = 0; x < std::min(first.pixelWidth(), still->pixelWidth()); x += 4) {
      const ui::Color a = first.pixelAt(x, y);
      const ui::Color b = still->pixelAt(x, y);
      apart += (std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue)) / 3;
      ++samples;
    }
  }
  ASSERT_GT(samples, 0);
  EXPECT_LT(apart / samples, 0.02) << "the first picture is the still";

  Patch firstFace;
  bool moved = false;
  for (const size_t index : {size_t{0}, movie.pictures.size() / 4, movie.pictures.size() / 2, movie.pictures.size() - 1}) {
    SCOPED_TRACE("picture " + std::to_string(index));
    const ui::Image& frame = *movie.pictures[index];
    // His short hair over his face.
    const Patch hair = largestPatch(frame, daniel.hair, 0.07);
    ASSERT_GT(hair.pixels, 1000) << "no hair of the avatar's colour";
    EXPECT_LT(hair.height(), hair.width() * 0.7) << "short hair, not down beside the face";
    const int middle = (hair.minX + hair.maxX) / 2;
    int skin = 0;
    for (int y = hair.maxY + 6; y <= hair.maxY + 30; ++y) skin += near(frame.pixelAt(middle, y), daniel.skin, 0.08);
    EXPECT_GE(skin, 20) << "the face under the hair has the avatar's skin";
    if (index == 0) {
      firstFace = hair;
      continue;
    }
    // Below his hair, down to his chin: his eyes and mouth as he speaks.
    int changed = 0;
    for (int y = firstFace.maxY; y < firstFace.maxY + firstFace.width(); ++y) {
      for (int x = firstFace.minX; x <= firstFace.maxX; ++x) changed += !near(frame.pixelAt(x, y), first.pixelAt(x, y), 0.25);
    }
    moved = moved || changed > 30;
  }
  EXPECT_TRUE(moved) << "his face moves: a movie, not the still over again";
}

}  // namespace localcontentmovies
