// Animated pictures: GIF files written byte by byte (GifTestFiles.h) read
// into whole pictures with their delays (partial pictures, disposal,
// transparency, the short-delay rule), refused or cut where they are no
// GIF, damaged or too big, and played by an image view on the manual
// clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/AnimatedImage.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/ui/GifTestFiles.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using giftest::Disposal;
using giftest::filled;
using giftest::gifFile;
using testing::UiTest;

class AnimatedImageTest : public UiTest {};

// The pixel as "#rrggbbaa", clear as "clear".
std::string pixel(const Image& image, int x, int y) {
  const Color c = image.pixelAt(x, y);
  if (c.alpha == 0) return "clear";
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", Color::toByte(c.red), Color::toByte(c.green),
                Color::toByte(c.blue), Color::toByte(c.alpha));
  return text;
}

const char* const kRed = "#ff0000ff";
const char* const kGreen = "#00ff00ff";
const char* const kBlue = "#0000ffff";

// Three whole pictures, one colour each, shown 0.1, 0.2 and 0.3 s.
std::vector<uint8_t> threeColours() {
  return gifFile(3, 2, {filled(3, 2, giftest::kRed, 10), filled(3, 2, giftest::kGreen, 20),
                        filled(3, 2, giftest::kBlue, 30)});
}

TEST_F(AnimatedImageTest, ReadsEachPictureWithItsDelay) {
  const auto gif = threeColours();
  EXPECT_TRUE(AnimatedImage::isGif(gif));
  const auto animation = AnimatedImage::animatedImageWithGIFData(gif);
  ASSERT_TRUE(animation);
  ASSERT_EQ(animation->images().size(), 3u);
  EXPECT_EQ(animation->size(), (Size{3, 2}));
  EXPECT_EQ(animation->delays(), (std::vector<Duration>{millis(100), millis(200), millis(300)}));
  EXPECT_EQ(animation->duration(), millis(600));
  const char* const colours[] = {kRed, kGreen, kBlue};
  for (size_t i = 0; i < 3; ++i) {
    const Image& picture = *animation->images()[i];
    EXPECT_EQ(picture.pixelWidth(), 3);
    EXPECT_EQ(picture.pixelHeight(), 2);
    EXPECT_EQ(picture.scale(), 1);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(picture, x, y), colours[i]) << "picture " << i;
    }
  }
}

TEST_F(AnimatedImageTest, PartialPicturesLieOverWhatTheOnesBeforeLeave) {
  // 1: red everywhere, kept. 2: blue at (1, 1) only, cleared afterwards.
  // 3: green at (0, 0) with a clear pixel at (1, 0), over what 2 left.
  const giftest::Frame blueCorner =
      giftest::part(1, 1, 1, 1, {giftest::kBlue}, Disposal::Background, giftest::kBlack);
  const giftest::Frame greenRow =
      giftest::part(0, 0, 2, 1, {giftest::kGreen, giftest::kBlack}, Disposal::Keep, giftest::kBlack);
  const auto animation =
      AnimatedImage::animatedImageWithGIFData(gifFile(2, 2, {filled(2, 2, giftest::kRed, 10), blueCorner, greenRow}));
  ASSERT_TRUE(animation);
  ASSERT_EQ(animation->images().size(), 3u);
  const Image& first = *animation->images()[0];
  const Image& second = *animation->images()[1];
  const Image& third = *animation->images()[2];
  EXPECT_EQ(pixel(first, 1, 1), kRed);
  EXPECT_EQ(pixel(second, 0, 0), kRed);
  EXPECT_EQ(pixel(second, 1, 1), kBlue);
  EXPECT_EQ(pixel(third, 0, 0), kGreen);
  EXPECT_EQ(pixel(third, 1, 0), kRed) << "a clear pixel shows what lies under it";
  EXPECT_EQ(pixel(third, 0, 1), kRed);
  EXPECT_EQ(pixel(third, 1, 1), "clear") << "the blue corner was to be cleared after it showed";
}

TEST_F(AnimatedImageTest, ADelayUnderTwoHundredthsShowsForATenth) {
  const struct {
    uint16_t hundredths;
    Duration shown;
  } cases[] = {{0, millis(100)}, {1, millis(100)}, {2, millis(20)}, {7, millis(70)}, {250, millis(2500)}};
  for (const auto& c : cases) {
    const auto animation = AnimatedImage::animatedImageWithGIFData(
        gifFile(1, 1, {filled(1, 1, giftest::kRed, c.hundredths), filled(1, 1, giftest::kBlue, 10)}));
    ASSERT_TRUE(animation) << c.hundredths;
    ASSERT_EQ(animation->delays().size(), 2u);
    EXPECT_EQ(animation->delays()[0], c.shown) << c.hundredths;
  }
}

TEST_F(AnimatedImageTest, RefusesWhatIsNoGifOrTooBigAndCutsADamagedTail) {
  const auto gif = threeColours();
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData({}));
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData({'G', 'I', 'F', '8', '9', 'a'}));
  auto png = gif;
  png[0] = 0x89;
  EXPECT_FALSE(AnimatedImage::isGif(png));
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData(png));
  // The header and palette only.
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData(std::vector<uint8_t>(gif.begin(), gif.begin() + 25)));

  // Cut inside the third picture: the first two stay.
  const size_t third = gif.size() - 1 - 12;
  const auto cut = AnimatedImage::animatedImageWithGIFData(std::vector<uint8_t>(gif.begin(), gif.begin() + third));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->images().size(), 2u);
  EXPECT_EQ(cut->duration(), millis(300));

  // A canvas over the decoder's limit is refused from its header; so is a
  // file whose pictures together are.
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData(gifFile(30000, 1400, {filled(1, 1, giftest::kRed, 10)})));
  giftest::Frame dot = filled(1, 1, giftest::kRed, 10);
  const auto oneUnder = AnimatedImage::animatedImageWithGIFData(gifFile(4500, 4400, {dot, dot}));
  ASSERT_TRUE(oneUnder) << "39.6 million pixels";
  EXPECT_EQ(oneUnder->images().size(), 2u);
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData(gifFile(4500, 4500, {dot, dot}))) << "40.5 million pixels";
  // So is one of more pictures than the reader keeps, however small.
  std::vector<giftest::Frame> many(AnimatedImage::kMaxPictures, dot);
  const auto most = AnimatedImage::animatedImageWithGIFData(gifFile(1, 1, many));
  ASSERT_TRUE(most);
  EXPECT_EQ(most->images().size(), AnimatedImage::kMaxPictures);
  many.push_back(dot);
  EXPECT_FALSE(AnimatedImage::animatedImageWithGIFData(gifFile(1, 1, many)));
}

TEST_F(AnimatedImageTest, ThePictureOfAMomentRepeatsWithThePasses) {
  const auto animation = AnimatedImage::animatedImageWithGIFData(threeColours());
  ASSERT_TRUE(animation);
  const struct {
    Duration elapsed;
    size_t index;
  } cases[] = {{millis(0), 0},   {millis(99), 0},  {millis(100), 1}, {millis(299), 1},
               {millis(300), 2}, {millis(599), 2}, {millis(600), 0}, {millis(6 * 600 + 150), 1}};
  for (const auto& c : cases) EXPECT_EQ(animation->indexAt(c.elapsed), c.index) << c.elapsed.count();
}

TEST_F(AnimatedImageTest, AnImageViewPlaysTheAnimationOnTheClock) {
  const auto animation = AnimatedImage::animatedImageWithGIFData(threeColours());
  ASSERT_TRUE(animation);
  advance(7.25);  // the view's own start counts, not the clock's
  auto view = std::make_shared<ImageView>(Rect(0, 0, 30, 20));
  view->setAnimatedImage(animation);
  EXPECT_EQ(view->animatedImage(), animation);
  EXPECT_EQ(view->image(), animation->images()[0]);
  EXPECT_EQ(view->displayedImage(), animation->images()[0]);
  EXPECT_NE(view->dumpDetails().find("animating"), std::string::npos) << view->dumpDetails();
  clock_->advance(millis(99));
  EXPECT_EQ(view->displayedImage(), animation->images()[0]);
  clock_->advance(millis(1));
  EXPECT_EQ(view->displayedImage(), animation->images()[1]);
  clock_->advance(millis(200));
  EXPECT_EQ(view->displayedImage(), animation->images()[2]);
  clock_->advance(millis(300));
  EXPECT_EQ(view->displayedImage(), animation->images()[0]) << "the second pass";
  clock_->advance(millis(150));
  EXPECT_EQ(view->displayedImage(), animation->images()[1]);
  // Set again, it starts over.
  view->setAnimatedImage(animation);
  EXPECT_EQ(view->displayedImage(), animation->images()[0]);

  // A still picture ends it.
  const auto still = std::make_shared<Image>(2, 2, 1);
  view->setImage(still);
  EXPECT_EQ(view->animatedImage(), nullptr);
  clock_->advance(millis(100));
  EXPECT_EQ(view->displayedImage(), still);
  EXPECT_EQ(view->dumpDetails().find("animating"), std::string::npos) << view->dumpDetails();
  view->setAnimatedImage(nullptr);
  EXPECT_EQ(view->displayedImage(), nullptr);
}

}  // namespace
}  // namespace plat::ui
