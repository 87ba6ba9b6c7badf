/*
 * Exercises colour parsing, the upload size cap, bitmap geometry and the two on-screen picture
 * viewers. The colour and bitmap tests call static helpers and compare pixels or sizes, while the
 * viewer tests use a fixture with a window, a finger and a clock they advance by hand. The cap
 * tests first encode or scale the picture themselves, then use that result both to choose the
 * budget and to tell which branch produced the answer. A viewer is found as the last subview of
 * the window, so it has to be looked up right after the call that opens it.
 */
#include "app/ui/ImageUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/StringUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQImageArrayView.h"
#include "platform/ui/ImageView.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::Color;
using plat::ui::Image;
using plat::ui::Rect;
using plat::ui::Size;

namespace {

// Supplies window_, finger_ and advance() to the viewer tests; the plain TEST cases do without
// them.
class ImageUtilTest : public viewkittest::ViewKitTest {};

// ---- Colours from hex texts ----

TEST(ImageUtilColorTest, AcceptedFormsGiveOneOrangeAndOthersTheClearColour) {
  const Color orange = ImageUtil::colorWithStr("#ff8800");
  // The digit pairs are read as bytes: ff is 255, 88 is 8 * 16 + 8 = 136, and 00 is 0.
  EXPECT_EQ(Color::toByte(orange.red), 255);
  EXPECT_EQ(Color::toByte(orange.green), 136);
  EXPECT_EQ(Color::toByte(orange.blue), 0);
  EXPECT_EQ(orange.alpha, 1);
  // Outer white space is dropped, letter case is ignored, and a 0x prefix may be followed by a
  // hash sign.
  for (const char* text : {"0xFF8800", " FF8800 ", "0X#FF8800", "\t#FF8800\n"}) {
    EXPECT_EQ(ImageUtil::colorWithStr(text), orange) << text;
  }
  // Exactly six digits must remain once the prefixes are gone. "0x#FF880" leaves five, and
  // "##FF8800" loses one hash sign and leaves seven characters.
  for (const char* text : {"#FFF", "12345", "#FF88001", "", "0x#FF880", "##FF8800"}) {
    EXPECT_EQ(ImageUtil::colorWithStr(text), Color::clearColor()) << text;
  }
  // Components are 32-bit values.
  EXPECT_EQ(orange.green, static_cast<double>(136.0f / 255.0f));
}

// A negative r marks the whole case as a failure; g and b are then ignored.
struct ReaderCase {
  const char* text;
  int r, g, b;  // -1: the reader fails
};

TEST(ImageUtilColorTest, TheToolObjectAnswersNoneWhereTheStringReaderAnswersClear) {
  // The digits themselves are not checked: in "#GG1234" the pair GG reads as 0, while 12 and 34
  // still give 18 and 52. The length is checked, so three, five or eight digits fail.
  const ReaderCase cases[] = {
      {"#F2F2F2", 242, 242, 242}, {" f2ad2e ", 242, 173, 46}, {"#GG1234", 0, 18, 52},
      {"0xFF8800", -1, 0, 0},     {"#FFF", -1, 0, 0},         {"F2AD2", -1, 0, 0},
      {"#F2AD2E00", -1, 0, 0},
  };
  for (const ReaderCase& c : cases) {
    const std::optional<Color> tool = ToolObject::colorWithHexString(c.text);
    if (c.r < 0) {
      EXPECT_FALSE(tool.has_value()) << c.text;
      // There is no colour to compare after a failure, and the checks below dereference the
      // optional.
      continue;
    }
    ASSERT_TRUE(tool.has_value()) << c.text;
    EXPECT_EQ(*tool, Color::rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1)) << c.text;
  }
  // The same failures, told the other way by the string reader.
  EXPECT_EQ(StringUtil::colorWithHexString("#FFF"), Color::clearColor());
  // Callers have to test for an empty optional here, whereas the string reader's failure is itself
  // a usable colour.
  EXPECT_FALSE(ToolObject::colorWithHexString("#FFF").has_value());
  // "0X" is the string reader's and the image utility's, not the tool object's.
  EXPECT_EQ(StringUtil::colorWithHexString("0xFF8800"), Color::fromBytes(255, 136, 0));
}

TEST(ImageUtilColorTest, OnePixelImagesOfAColourText) {
  const Image::Ptr image = ImageUtil::getImageWithColorStr("#F2AD2E");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 1);
  EXPECT_EQ(image->pixelHeight(), 1);
  EXPECT_EQ(image->scale(), 1);
  const Color c = image->pixelAt(0, 0);
  EXPECT_EQ(Color::toByte(c.red), 242);
  EXPECT_EQ(Color::toByte(c.green), 173);
  EXPECT_EQ(Color::toByte(c.blue), 46);
  // An unreadable text gives a clear pixel.
  EXPECT_EQ(ImageUtil::getImageWithColorStr("#FFF")->pixelAt(0, 0).alpha, 0);
}

// ---- The upload size cap ----

TEST(ImageUtilCapTest, WithinTheBudgetComesBackReencodedAtFullQuality) {
  const Image::Ptr picture = viewkittest::jpegPicture(300, 200);
  const std::vector<uint8_t> full = picture->jpegData(1.0);
  // Rounds up to whole kilobytes, so that the budget is not below the encoding: 2500 bytes give
  // (2500 + 1023) / 1024 = 3.
  const int64_t kb = static_cast<int64_t>((full.size() + 1023) / 1024);
  const Image::Ptr capped = ImageUtil::fixImageWithMaxSize(kb, 300, picture);
  ASSERT_TRUE(capped);
  // Even a picture that fits is encoded and decoded again, so callers get a new object and not
  // their own one.
  EXPECT_NE(capped.get(), picture.get());
  EXPECT_TRUE(viewkittest::samePixels(*capped, *Image::imageWithData(full)));
  // Shows that the two qualities give different pixels for this picture. Without that, the check
  // above could not tell which one was used.
  EXPECT_FALSE(viewkittest::samePixels(*capped, *Image::imageWithData(picture->jpegData(0.6))));
}

TEST(ImageUtilCapTest, AnEncodingOfExactlyTheBudgetStillFits) {
  // Pictures are tried until one encodes to a whole number of kilobytes.
  for (int height = 8; height < 400; ++height) {
    const Image::Ptr picture = viewkittest::jpegPicture(64, height, 11);
    const std::vector<uint8_t> full = picture->jpegData(1.0);
    if (full.size() % 1024 != 0) continue;
    // The maximum width of 10 is far below the picture's 64. If an encoding equal to the budget
    // counted as too big, the picture would be scaled down and the width check would fail.
    const Image::Ptr capped =
        ImageUtil::fixImageWithMaxSize(static_cast<int64_t>(full.size() / 1024), 10, picture);
    EXPECT_TRUE(viewkittest::samePixels(*capped, *Image::imageWithData(full)));
    EXPECT_EQ(capped->pixelWidth(), 64);
    return;
  }
  // Which sizes come out depends on the encoder, so finding no exact multiple of 1024 is a skip
  // and not a failure.
  GTEST_SKIP() << "no picture of a whole number of kilobytes";
}

TEST(ImageUtilCapTest, TooBigButAsWideAsTheLimitIsReencodedAtPointSixUnscaled) {
  const Image::Ptr picture = viewkittest::jpegPicture(320, 240);
  // One kilobyte is too little, which leads past the first branch, but a width equal to the limit
  // is not scaled. The answer is the 0.6 encoding at the old size.
  const Image::Ptr capped = ImageUtil::fixImageWithMaxSize(1, 320, picture);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->pixelWidth(), 320);
  EXPECT_EQ(capped->pixelHeight(), 240);
  EXPECT_TRUE(viewkittest::samePixels(*capped, *Image::imageWithData(picture->jpegData(0.6))));
}

TEST(ImageUtilCapTest, AWiderPictureWhoseScaledFormFitsIsTheScaledBitmapAtTheMaximumWidth) {
  const Image::Ptr picture = viewkittest::jpegPicture(800, 400);
  // The factor is divided as floats, 600 / 800 = 0.75, which takes 800 x 400 to 600 x 300. The
  // budget is then taken from this scaled form.
  const Image::Ptr scaled = ImageUtil::scaleImage(picture, 600.0f / 800.0f);
  const size_t scaledBytes = scaled->jpegData(1.0).size();
  const int64_t kb = static_cast<int64_t>((scaledBytes + 1023) / 1024);
  // Makes sure the unscaled picture is over the budget. Otherwise the cap would stop at its first
  // branch and the test would not reach the scaled one.
  ASSERT_GT(picture->jpegData(1.0).size(), static_cast<size_t>(kb * 1024));
  const Image::Ptr capped = ImageUtil::fixImageWithMaxSize(kb, 600, picture);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->pixelWidth(), 600);
  EXPECT_EQ(capped->pixelHeight(), 300);
  EXPECT_EQ(capped->scale(), 1);
  // The scaled bitmap itself, not a decoded JPEG of it.
  EXPECT_TRUE(viewkittest::samePixels(*capped, *scaled));
}

TEST(ImageUtilCapTest, AScaledFormStillTooBigIsReencodedAndStaysExactlyTheMaximumWidth) {
  // 600 / 1000 is not exact in binary; the width still comes out 600.
  const Image::Ptr picture = viewkittest::jpegPicture(1000, 300);
  const Image::Ptr capped = ImageUtil::fixImageWithMaxSize(2, 600, picture);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->pixelWidth(), 600);
  // The height follows the same factor: 300 * 0.6 = 180.
  EXPECT_EQ(capped->pixelHeight(), 180);
  const Image::Ptr scaled = ImageUtil::scaleImage(picture, 600.0f / 1000.0f);
  EXPECT_FALSE(viewkittest::samePixels(*capped, *scaled));
  // Both have the same pixel size, so the smaller encoding comes from detail lost in the extra
  // compression.
  EXPECT_LT(capped->jpegData(1.0).size(), scaled->jpegData(1.0).size());
}

// ---- Resizes, crops and the upright redraw ----

TEST(ImageUtilResizeTest, FitKeepsTheAspectAtTheScreenScale) {
  const Image::Ptr picture = viewkittest::noisePicture(400, 200);
  const Image::Ptr fitted = ImageUtil::resizeImage(picture, 100, 100);
  // The smaller of the two factors wins: 100 / 400 = 0.25 against 100 / 200 = 0.5, which gives 100
  // x 50 points.
  EXPECT_EQ(fitted->size(), (Size{100, 50}));
  EXPECT_EQ(fitted->scale(), plat::ui::Screen::mainScreen().scale());
  const Image::Ptr tall = ImageUtil::resizeImage(viewkittest::noisePicture(100, 300), 100, 100);
  // Here the height decides: 100 / 300 leaves a width of 33.3 points. The tolerance of half a
  // point leaves room for rounding to whole pixels.
  EXPECT_NEAR(tall->size().width, 100.0 / 3, 0.5);
  EXPECT_EQ(tall->size().height, 100);
}

TEST(ImageUtilResizeTest, CropsTakeOnlyWhatIsInsideAndCentreCutsTheMiddle) {
  const Image::Ptr picture = viewkittest::noisePicture(200, 100);
  const Image::Ptr part = ImageUtil::getSubImage(Rect(150, 50, 100, 100), picture);
  ASSERT_TRUE(part);
  // The request runs from (150, 50) to (250, 150), but the picture ends at (200, 100), so a 50 x
  // 50 corner remains. A rectangle with no overlap gives null, as checked below.
  EXPECT_EQ(part->pixelWidth(), 50);
  EXPECT_EQ(part->pixelHeight(), 50);
  EXPECT_EQ(part->pixelAt(0, 0), picture->pixelAt(150, 50));
  EXPECT_FALSE(ImageUtil::getSubImage(Rect(300, 300, 10, 10), picture));

  const Image::Ptr middle = ImageUtil::getSubImageInCenter({40, 20}, picture);
  // The centred cut starts at half of what is left over: (200 - 40) / 2 = 80 and (100 - 20) / 2 =
  // 40.
  EXPECT_EQ(middle->pixelAt(0, 0), picture->pixelAt(80, 40));

  // 200 x 100 filled into 50 x 50: scaled by one half, then its centre.
  const Image::Ptr filled = ImageUtil::getCenterScaleImageWithSize({50, 50}, picture);
  EXPECT_EQ(filled->pixelWidth(), 50);
  EXPECT_EQ(filled->pixelHeight(), 50);
}

TEST(ImageUtilOrientationTest, UprightStaysTheSameObjectAndARightPictureStandsUp) {
  const Image::Ptr up = viewkittest::noisePicture(30, 20);
  // Compares pointers: a picture that is already upright is handed back without a redraw.
  EXPECT_EQ(UIImageFixOrientation::fixOrientation(up).get(), up.get());

  // A camera bitmap 400 x 300 shown rotated: 300 wide and 400 high. Its
  // first stored pixels are red.
  auto bitmap = std::make_shared<Image>(400, 300, 1);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      // Pixels are stored row by row, with alpha in the highest byte and then red, green and blue.
      bitmap->mutablePixels()[static_cast<size_t>(y) * 400 + x] =
          (x < 40 && y < 40) ? 0xFFFF0000u : 0xFF0000FFu;
    }
  }
  const Image::Ptr right = Image::imageWithImage(bitmap, 1, plat::ui::ImageOrientation::Right);
  // The orientation swaps the sides that size() reports; the stored pixels stay 400 x 300.
  ASSERT_EQ(right->size(), (Size{300, 400}));
  const Image::Ptr fixed = UIImageFixOrientation::fixOrientation(right);
  EXPECT_EQ(fixed->imageOrientation(), plat::ui::ImageOrientation::Up);
  EXPECT_EQ(fixed->pixelWidth(), 300);
  EXPECT_EQ(fixed->pixelHeight(), 400);
  EXPECT_EQ(fixed->scale(), 1);
  // Turned a quarter clockwise, the stored top left is now the top right.
  EXPECT_EQ(fixed->pixelAt(290, 10), Color::redColor());
  EXPECT_EQ(fixed->pixelAt(10, 10), Color::blueColor());
  EXPECT_EQ(fixed->pixelAt(290, 390), Color::blueColor());
}

// ---- The quick viewer and the paging viewer ----

TEST_F(ImageUtilTest, QuickViewerGrowsFromTheSourceAndATapShrinksItBackAndRemovesIt) {
  // The holder is 40 points down the window, so the source at y = 60 inside it has to be reported
  // at y = 100. This catches a viewer that uses the source's own frame without converting it.
  auto holder = plat::ui::make<plat::ui::View>(Rect(0, 40, 375, 300));
  window_->addSubview(holder);
  auto source = plat::ui::make<plat::ui::ImageView>(viewkittest::noisePicture(200, 100));
  source->setFrame(Rect(20, 60, 100, 50));
  holder->addSubview(source);

  ImageUtil::showImage(source);
  ASSERT_EQ(window_->subviews().size(), 2u);
  plat::ui::View* backdrop = window_->subviews().back().get();
  plat::ui::View* shown = backdrop->viewWithTag(1);
  ASSERT_TRUE(shown);
  EXPECT_EQ(ImageUtil::quickViewerRect(), Rect(20, 100, 100, 50));
  // The growing has ended by now, so the frames below are the final ones.
  advance(0.3);
  EXPECT_EQ(backdrop->alpha(), 1);
  EXPECT_EQ(backdrop->frame(), Rect(0, 0, 375, 667));
  // Full width, aspect kept, vertically centred.
  EXPECT_EQ(shown->frame(), Rect(0, (667 - 187.5) / 2, 375, 187.5));

  // The picture ends at y = 427.25, so this tap hits the backdrop below it. The frame takes its
  // end value at once, but the backdrop stays in the window until the animation is over.
  finger_->tap({180, 600});
  EXPECT_EQ(shown->frame(), Rect(20, 100, 100, 50));
  EXPECT_EQ(window_->subviews().size(), 2u);
  advance(0.31);
  EXPECT_EQ(window_->subviews().size(), 1u);
}

TEST_F(ImageUtilTest, OneStoredPictureOpensThePagingViewerWithItsAddresses) {
  auto source = plat::ui::make<plat::ui::View>(Rect(10, 200, 80, 80));
  window_->addSubview(source);
  ImageUtil::showImage("", *source);
  auto* viewer = dynamic_cast<BQImageArrayView*>(window_->subviews().back().get());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->tag(), 1);
  ASSERT_EQ(viewer->array().size(), 1u);
  EXPECT_EQ(viewer->array()[0]->thumbnail(), "head");
  EXPECT_EQ(viewer->array()[0]->bigIma(), "head");
  // The viewer gets the source's place in the window, which equals its frame here because it is a
  // direct subview.
  EXPECT_EQ(viewer->fromRect(), Rect(10, 200, 80, 80));

  ImageUtil::showImage("2026/03/14/9-17734536001234.jpg", *source);
  // The first viewer is still open, so the new one is the last subview.
  auto* named = dynamic_cast<BQImageArrayView*>(window_->subviews().back().get());
  ASSERT_TRUE(named);
  const std::string base = ImageUtil::getFullPath("");
  EXPECT_EQ(base.substr(base.size() - 11), "user/image/");
  EXPECT_EQ(named->array()[0]->bigIma(), base + "2026/03/14/9-17734536001234.jpg");
  // The thumbnail's address is the big picture's with "-s" put before the extension.
  EXPECT_EQ(named->array()[0]->thumbnail(), base + "2026/03/14/9-17734536001234-s.jpg");
}

TEST_F(ImageUtilTest, AnArrayOpensOnThePictureWithTheKey) {
  std::vector<std::shared_ptr<BQImageArrayModel>> pictures;
  for (const char* id : {"a", "b", "c"}) {
    pictures.push_back(std::make_shared<BQImageArrayModel>());
    pictures.back()->setImageId(id);
  }
  ImageUtil::showAttImages(pictures, "b");
  auto* viewer = dynamic_cast<BQImageArrayView*>(window_->subviews().back().get());
  ASSERT_TRUE(viewer);
  // Pages count from 0, so "b" is page 1. A key that matches no picture opens page 0, as checked
  // below.
  EXPECT_EQ(viewer->currentPage(), 1u);
  // No source view is passed, so the viewer starts from the whole window.
  EXPECT_EQ(viewer->fromRect(), window_->frame());
  ImageUtil::showAttImages(pictures, "none of them");
  EXPECT_EQ(dynamic_cast<BQImageArrayView*>(window_->subviews().back().get())->currentPage(), 0u);
}

TEST_F(ImageUtilTest, SnapshotsAndScalesAreBitmapsOfTheRightSize) {
  auto view = plat::ui::make<plat::ui::View>(Rect(0, 0, 30, 20));
  view->setBackgroundColor(Color::redColor());
  const Image::Ptr shot = ImageUtil::createImageFromView(*view);
  EXPECT_EQ(shot->size(), (Size{30, 20}));
  EXPECT_EQ(shot->scale(), 2);
  EXPECT_EQ(shot->pixelAt(5, 5), Color::redColor());
  const Image::Ptr half = ImageUtil::scaleImage(shot, 0.5f);
  // The factor applies to the 30 point width and not to the 60 pixels of the snapshot: 30 * 0.5 =
  // 15, at one pixel a point.
  EXPECT_EQ(half->pixelWidth(), 15);
  EXPECT_EQ(half->scale(), 1);
  EXPECT_FALSE(ImageUtil::getByteWithImage(shot).empty());
  EXPECT_TRUE(plat::ui::codec::isJpeg(ImageUtil::getByteWithImage(shot)));
}

}  // namespace
