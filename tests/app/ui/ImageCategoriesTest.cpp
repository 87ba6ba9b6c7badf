/*
 * Checks picture helpers by reading sizes, scales, caps and single pixels of the images they
 * return. The inputs are made in memory: solid colours, a half-transparent bitmap, noise and JPEG
 * pictures from the support header; just one test loads a named picture. The tests share no state
 * and can run in any order. Points and pixels differ where a helper answers at scale 2, so a pixel
 * position has to be halved there to find the point it shows.
 */
#include "app/ui/UIImageUtils.h"

#include <gtest/gtest.h>

#include "app/ui/UIImageCircle.h"
#include "platform/ui/GraphicsContext.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::Color;
using plat::ui::Image;
using plat::ui::Rect;
using plat::ui::Size;

namespace {

// A picture with a transparent left half and an opaque white right half.
Image::Ptr halfOpaque(int w, int h) {
  // At scale 1 a point is a pixel. The left half is not painted and keeps alpha 0, which the tint
  // and blur tests build on.
  return plat::ui::drawImage({static_cast<double>(w), static_cast<double>(h)}, false, 1,
                             [&](plat::ui::GraphicsContext& ctx) {
                               ctx.setFillColor(Color::whiteColor());
                               ctx.fillRect(Rect(w / 2.0, 0, w / 2.0, h));
                             });
}

TEST(ImageCategoriesTest, ColourImagesKeepTheAlphaAndTheSize) {
  const Image::Ptr dot = UIImageUtils::createImageWithColor(Color::redColor().withAlpha(0.5));
  EXPECT_EQ(dot->pixelWidth(), 1);
  EXPECT_EQ(dot->scale(), 1);
  // Half is not a whole number of 255ths (127.5), so the stored alpha may be off by up to one byte
  // step.
  EXPECT_NEAR(dot->pixelAt(0, 0).alpha, 0.5, 1.0 / 255);
  EXPECT_NEAR(dot->pixelAt(0, 0).red, 1, 1.0 / 255);
  const Image::Ptr block = UIImageUtils::imageWithColor(Color::blueColor(), {30, 12});
  EXPECT_EQ(block->pixelWidth(), 30);
  EXPECT_EQ(block->pixelHeight(), 12);
  // (29, 11) is the last pixel of a 30 x 12 bitmap, so the fill has to reach the far corner.
  EXPECT_EQ(block->pixelAt(29, 11), Color::blueColor());
}

TEST(ImageCategoriesTest, StretchableCapsAreWholePartsOfTheProportions) {
  const Image::Ptr image = std::make_shared<Image>(30, 64, 1);
  const Image::Ptr stretchable = UIImageUtils::stretchableWidth(image, 0.5, 0.1);
  // The caps are cut down to whole points: 30 * 0.5 = 15 across, and 64 * 0.1 = 6.4 gives 6 down.
  EXPECT_EQ(stretchable->leftCapWidth(), 15);
  EXPECT_EQ(stretchable->topCapHeight(), 6);
}

TEST(ImageCategoriesTest, TintColoursTheOpaquePartAndKeepsTheRestTransparent) {
  const Image::Ptr tinted = UIImageUtils::imageWithTintColor(halfOpaque(20, 10), Color::redColor());
  EXPECT_EQ(tinted->scale(), 2);
  EXPECT_EQ(tinted->size(), (Size{20, 10}));
  // The result has 40 x 20 pixels for 20 x 10 points. Pixel (5, 5) is point 2.5 across, in the
  // transparent half; pixel (35, 15) is point 17.5, in the opaque one.
  EXPECT_EQ(tinted->pixelAt(5, 5).alpha, 0);
  EXPECT_EQ(tinted->pixelAt(35, 15), Color::redColor());
}

TEST(ImageCategoriesTest, ResizesAndScalesAtTheirScales) {
  const Image::Ptr image = viewkittest::noisePicture(40, 20);
  struct Case {
    const char* name;
    Image::Ptr result;
    int pixelWidth, pixelHeight;
  };
  // The same 10 x 30 request gives 10 x 30 pixels from the first two helpers but 20 x 60 from
  // scaleToSize, which draws two pixels a point. toScale multiplies both sides: 40 * 1.5 = 60 and
  // 20 * 1.5 = 30.
  const Case cases[] = {
      {"reSizeImage", UIImageUtils::reSizeImage(image, {10, 30}), 10, 30},
      {"reSizeto", UIImageUtils::reSizeto(image, {10, 30}), 10, 30},
      {"scaleToSize", UIImageUtils::scaleToSize(image, {10, 30}), 20, 60},
      {"toScale", UIImageUtils::toScale(image, 1.5f), 60, 30},
      {"imageWithImageSimple", UIImageBundle::imageWithImageSimple(image, {8, 8}), 8, 8},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.result) << c.name;
    EXPECT_EQ(c.result->pixelWidth(), c.pixelWidth) << c.name;
    EXPECT_EQ(c.result->pixelHeight(), c.pixelHeight) << c.name;
  }
}

TEST(ImageCategoriesTest, ACutOutPartlyOutsideGivesOnlyThePartInside) {
  const Image::Ptr image = viewkittest::noisePicture(40, 20);
  // The rectangle spans 30 to 50 across and -5 to 5 down. Inside the 40 x 20 picture that leaves
  // columns 30 to 39 and rows 0 to 4, so the first pixel comes from (30, 0).
  const Image::Ptr part = UIImageUtils::getSubImage(image, Rect(30, -5, 20, 10));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->pixelWidth(), 10);
  EXPECT_EQ(part->pixelHeight(), 5);
  EXPECT_EQ(part->pixelAt(0, 0), image->pixelAt(30, 0));
}

TEST(ImageCategoriesTest, TheUploadPairIsTheCappedPictureAndItsThumbnail) {
  const Image::Ptr photo = viewkittest::jpegPicture(900, 600);
  const auto pair = UIImageUtils::getArrayWithScaleSize(photo, 0);
  ASSERT_EQ(pair.size(), 2u);
  const Image::Ptr upload = Image::imageWithData(pair[0]);
  const Image::Ptr thumbnail = Image::imageWithData(pair[1]);
  ASSERT_TRUE(upload && thumbnail);
  EXPECT_EQ(upload->pixelWidth(), 600);
  EXPECT_EQ(thumbnail->pixelWidth(), 160);
  // The thumbnail keeps the aspect of 900 x 600: 600 * 160 / 900 = 106.67, rounded up to 107.
  EXPECT_EQ(thumbnail->pixelHeight(), 107);
}

TEST(ImageCategoriesTest, BlurKeepsTheExtentAndSoftensAnEdge) {
  const Image::Ptr blurred = UIImageUtils::imageWithGaussianBlur(halfOpaque(20, 10));
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->pixelWidth(), 20);
  // The opaque half starts at column 10, so column 9 had alpha 0 before the blur. A value well
  // between 0 and 1 shows that the edge has spread.
  const double edge = blurred->pixelAt(9, 5).alpha;
  EXPECT_GT(edge, 0.05);
  EXPECT_LT(edge, 0.95);
}

TEST(ImageCategoriesTest, BundleImagesByNameAndStretchedAtTheirMiddle) {
  const Image::Ptr icon = UIImageBundle::imageWithName("success");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), (Size{52, 52}));
  const Image::Ptr stretched = UIImageBundle::resizedImageWithName("success");
  // The caps sit at half of the 52 point sides, 26 each way.
  EXPECT_EQ(stretched->leftCapWidth(), 26);
  EXPECT_EQ(stretched->topCapHeight(), 26);
  EXPECT_FALSE(UIImageBundle::imageWithName("no such picture"));
}

TEST(ImageCategoriesTest, FittingIntoASquareCentresTheBitmap) {
  const Image::Ptr wide = viewkittest::noisePicture(200, 100);
  const Image::Ptr fitted = UIImageCircle::scaleToSize(wide, {100, 100});
  EXPECT_EQ(fitted->pixelWidth(), 100);
  EXPECT_EQ(fitted->scale(), 1);
  // 200 x 100 shrinks to 100 x 50 and leaves 25 clear rows above and below. The picture covers
  // rows 25 to 74, so 26 and 73 are just inside and 76 just outside.
  EXPECT_EQ(fitted->pixelAt(50, 10).alpha, 0);
  EXPECT_EQ(fitted->pixelAt(50, 26).alpha, 1);
  EXPECT_EQ(fitted->pixelAt(50, 73).alpha, 1);
  EXPECT_EQ(fitted->pixelAt(50, 76).alpha, 0);
}

TEST(ImageCategoriesTest, ARingedPictureIsADiscOfTheBorderAroundTheClippedPicture) {
  const Image::Ptr red = UIImageUtils::imageWithColor(Color::redColor(), {40, 40});
  const Image::Ptr ringed = UIImageCircle::clipCircleImageWithBorder(red, 2, Color::blueColor());
  // The border adds 2 points on both sides: 40 + 2 + 2 = 44. The bitmap has two pixels a point, so
  // its middle is pixel 44, and pixel row 1 still lies within the 4 pixel ring.
  EXPECT_EQ(ringed->size(), (Size{44, 44}));
  EXPECT_EQ(ringed->pixelAt(0, 0).alpha, 0);       // outside the disc
  EXPECT_EQ(ringed->pixelAt(44, 1), Color::blueColor());  // the ring at the top
  EXPECT_EQ(ringed->pixelAt(44, 44), Color::redColor());  // the middle
}

}  // namespace
