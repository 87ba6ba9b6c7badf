/*
 * Draws small pictures whose pixels can be worked out by hand, passes them through the image
 * operations and compares pixels, sizes and scales. The first group covers encoding and decoding,
 * orientation, tinting, clipping, stretching, cropping, blurring and the sharing of bitmaps
 * between copies. The second looks pictures up by name in a temporary folder that stands in for
 * the bundle's resources. There PNG files are taken apart into chunks, altered and written again,
 * to compare loading by name with decoding at once. The named image cache and the resource path
 * belong to the process, so the second fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/FileManager.h"
#include "platform/Bundle.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class ImageTest : public UiTest {};

// A 4 by 2 picture: left half red, right half blue, top-left pixel green.
Image::Ptr marker() {
  // The green pixel is painted last because it lies on the red half. As no two corners can be
  // confused, the picture shows how it was turned.
  return drawImage({4, 2}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::redColor());
    ctx.fillRect(Rect(0, 0, 2, 2));
    ctx.setFillColor(Color::blueColor());
    ctx.fillRect(Rect(2, 0, 2, 2));
    ctx.setFillColor(Color::greenColor());
    ctx.fillRect(Rect(0, 0, 1, 1));
  });
}

// Compares channels as bytes from 0 to 255. A fully clear pixel counts as 0 in every colour
// channel, whatever colour it still carries, so callers can expect 0, 0, 0, 0 for it.
void expectColor(const Color& c, int r, int g, int b, int a, int tolerance = 0) {
  EXPECT_NEAR(Color::toByte(c.red) * (c.alpha > 0 ? 1 : 0), r, tolerance) << c.hexString();
  EXPECT_NEAR(Color::toByte(c.green) * (c.alpha > 0 ? 1 : 0), g, tolerance) << c.hexString();
  EXPECT_NEAR(Color::toByte(c.blue) * (c.alpha > 0 ? 1 : 0), b, tolerance) << c.hexString();
  EXPECT_NEAR(Color::toByte(c.alpha), a, tolerance) << c.hexString();
}

TEST_F(ImageTest, PngRoundTripKeepsPixelsSizeAndTranslucency) {
  auto image = drawImage({3, 3}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::rgba(1, 0, 0, 0.5));
    ctx.fillRect(Rect(0, 0, 1, 1));
  });
  const auto png = image->pngData();
  // A PNG signature alone is 8 bytes, so the file must hold more than that.
  ASSERT_GT(png.size(), 8u);
  EXPECT_TRUE(codec::isPng(png));
  auto back = Image::imageWithData(png, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 3);
  // The scale comes from the caller, not from the file: 3 pixels at scale 2 are 1.5 points.
  EXPECT_EQ(back->size(), (Size{1.5, 1.5}));
  // An alpha of 0.5 is 127.5 as a byte; the tolerance allows for rounding there and in the colour.
  expectColor(back->pixelAt(0, 0), 255, 0, 0, 128, 2);
  EXPECT_EQ(back->pixelAt(2, 2).alpha, 0);
  EXPECT_EQ(Image::imageWithData({1, 2, 3, 4}), nullptr);
  auto damaged = png;
  // The signature survives the cut, so the refusal comes from the missing rest and not from an
  // unknown format.
  damaged.resize(damaged.size() / 2);
  EXPECT_EQ(Image::imageWithData(damaged), nullptr);
}

// JPEG carries the orientation beside the pixels. The bitmap therefore stays 4 wide in every case,
// while the size shown is swapped to 2 by 4 for the quarter turns and their mirrored forms.
TEST_F(ImageTest, JpegRoundTripKeepsSizeAndOrientation) {
  auto source = marker();
  struct Case {
    ImageOrientation orientation;
    Size shown;
  } cases[] = {
      {ImageOrientation::Up, {4, 2}},       {ImageOrientation::Down, {4, 2}},
      {ImageOrientation::Left, {2, 4}},     {ImageOrientation::Right, {2, 4}},
      {ImageOrientation::UpMirrored, {4, 2}}, {ImageOrientation::DownMirrored, {4, 2}},
      {ImageOrientation::LeftMirrored, {2, 4}}, {ImageOrientation::RightMirrored, {2, 4}},
  };
  for (const Case& c : cases) {
    auto oriented = Image::imageWithImage(source, 1, c.orientation);
    EXPECT_EQ(oriented->size(), c.shown);
    const auto jpeg = oriented->jpegData(0.9);
    ASSERT_TRUE(codec::isJpeg(jpeg));
    auto back = Image::imageWithData(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->imageOrientation(), c.orientation);
    EXPECT_EQ(back->size(), c.shown);
    EXPECT_EQ(back->pixelWidth(), 4);
  }
  // Lower quality, smaller file.
  auto big = drawImage({64, 64}, true, 1, [](GraphicsContext& ctx) {
    // Stripes with hard edges and changing colours give the encoder detail to lose; a plain area
    // could come out much the same at either quality.
    for (int i = 0; i < 64; i += 4) {
      ctx.setFillColor(Color::rgba(i / 64.0, 1 - i / 64.0, 0.5));
      ctx.fillRect(Rect(i, 0, 2, 64));
    }
  });
  EXPECT_LT(big->jpegData(0.1).size(), big->jpegData(1.0).size());
}

TEST_F(ImageTest, PicturesLargerThanTheLimitAreRefused) {
  // One side over the limit, the pixels few: refused whole.
  for (int width : {32768, 32769}) {
    SCOPED_TRACE(width);
    // Two rows keep the pixel count near 65,000, so only the length of the side can cause the
    // refusal. Encoding must succeed at both widths, which leaves the decision to the decoder.
    auto row = std::make_shared<Image>(width, 2, 1);
    const auto png = row->pngData();
    const auto jpeg = row->jpegData(0.5);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(Image::imageWithData(png) != nullptr, width == 32768);
    EXPECT_EQ(Image::imageWithData(jpeg) != nullptr, width == 32768);
  }
  // The pixels of both sides together.
  EXPECT_TRUE(codec::fitsDecodeLimits(8000, 5000));
  // 8000 by 5000 is exactly 40 million pixels and is accepted; one more row makes 40,008,000 and
  // is not. Both sides are far below 32768, so this is the limit on the area.
  EXPECT_FALSE(codec::fitsDecodeLimits(8000, 5001));
  EXPECT_FALSE(codec::fitsDecodeLimits(40000, 40000));
  EXPECT_FALSE(codec::fitsDecodeLimits(0, 10));
}

TEST_F(ImageTest, OrientationIsDrawnInWhenUprightOrEncodedAsPng) {
  // Turned right, the picture stands 2 wide and 4 high; its bitmap's top
  // left (green) lands at the top right.
  auto right = Image::imageWithImage(marker(), 1, ImageOrientation::Right);
  auto upright = right->uprightImage();
  EXPECT_EQ(upright->imageOrientation(), ImageOrientation::Up);
  EXPECT_EQ(upright->pixelWidth(), 2);
  EXPECT_EQ(upright->pixelHeight(), 4);
  expectColor(upright->pixelAt(1, 0), 0, 255, 0, 255);
  // A right turn takes bitmap pixel (x, y) to (1 - y, x). The green one at (0, 0) goes to (1, 0),
  // and the blue one at (3, 1) comes to (0, 3).
  expectColor(upright->pixelAt(0, 3), 0, 0, 255, 255);
  // The PNG comes back already turned: its bitmap is 2 wide, where the JPEG kept the original 4
  // and a separate orientation.
  auto viaPng = Image::imageWithData(right->pngData());
  ASSERT_TRUE(viaPng);
  EXPECT_EQ(viaPng->pixelWidth(), 2);
  expectColor(viaPng->pixelAt(1, 0), 0, 255, 0, 255);
  // Turned left: the green corner goes to the bottom left.
  auto left = Image::imageWithImage(marker(), 1, ImageOrientation::Left)->uprightImage();
  // A left turn takes (x, y) to (y, 3 - x), so (0, 0) goes to (0, 3).
  expectColor(left->pixelAt(0, 3), 0, 255, 0, 255);
}

TEST_F(ImageTest, TintedTemplateKeepsTheShapeInTheTintColour) {
  // An opaque disc on a transparent square.
  auto shape = drawImage({10, 10}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blackColor());
    ctx.fillEllipseInRect(Rect(0, 0, 10, 10));
  });
  auto tinted = shape->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate)
                    ->imageTintedWithColor(Color::fromBytes(242, 173, 46));
  expectColor(tinted->pixelAt(5, 5), 242, 173, 46, 255, 1);
  // The corner pixel lies wholly outside the disc, so tinting must leave it clear and not fill the
  // square.
  EXPECT_EQ(tinted->pixelAt(0, 0).alpha, 0);

  // The same through a context and destination-in, as the tint category
  // draws it.
  auto viaBlend = drawImage({10, 10}, false, 1, [&](GraphicsContext& ctx) {
    ctx.setFillColor(Color::fromBytes(242, 173, 46));
    ctx.fillRect(Rect(0, 0, 10, 10));
    // Destination-in keeps what is already drawn only where the new picture is opaque, so the
    // shape cuts the flat colour and its own black never shows.
    ctx.drawImage(*shape, Rect(0, 0, 10, 10), BlendMode::DestinationIn, 1);
  });
  expectColor(viaBlend->pixelAt(5, 5), 242, 173, 46, 255, 1);
  EXPECT_EQ(viaBlend->pixelAt(0, 0).alpha, 0);
}

TEST_F(ImageTest, EllipseClipShowsThePictureOnlyInsideTheOval) {
  auto square = drawImage({20, 20}, true, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::redColor());
    ctx.fillRect(Rect(0, 0, 20, 20));
  });
  // A ring of 2: a blue disc over the whole square, the picture clipped to
  // the oval at (2, 2).
  auto circled = drawImage({24, 24}, false, 1, [&](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blueColor());
    ctx.fillEllipseInRect(Rect(0, 0, 24, 24));
    // The clip is set between save and restore so that it applies to the picture alone.
    ctx.saveState();
    ctx.clipToEllipse(Rect(2, 2, 20, 20));
    ctx.drawImage(*square, Rect(2, 2, 20, 20));
    ctx.restoreState();
  });
  expectColor(circled->pixelAt(12, 12), 255, 0, 0, 255);
  // The top of the ring lies on the disc's curved edge, where smoothing mixes in some
  // transparency; hence the wide tolerance.
  expectColor(circled->pixelAt(12, 0), 0, 0, 255, 255, 40);
  EXPECT_EQ(circled->pixelAt(0, 0).alpha, 0);
  EXPECT_EQ(circled->pixelAt(23, 23).alpha, 0);
}

TEST_F(ImageTest, ContextScaleOneColourPixelAndPies) {
  auto dot = drawImage({1, 1}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::rgba(0, 1, 0, 0.5));
    ctx.fillRect(Rect(0, 0, 1, 1));
  });
  EXPECT_EQ(dot->pixelWidth(), 1);
  expectColor(dot->pixelAt(0, 0), 0, 255, 0, 128, 1);

  // A quarter pie from the top, clockwise: the upper right is filled.
  auto pie = drawImage({20, 20}, false, 2, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blackColor());
    ctx.beginPath();
    ctx.moveTo({10, 10});
    // With y pointing down, -π/2 is straight up and 0 is to the right, and going clockwise between
    // them covers a quarter.
    ctx.addArc({10, 10}, 10, -M_PI / 2, 0, true);
    ctx.closePath();
    ctx.fillPath();
  });
  EXPECT_EQ(pie->pixelWidth(), 40);
  EXPECT_EQ(pie->scale(), 2);
  // At scale 2 the centre (10, 10) is pixel (20, 20). Pixel (30, 10) is the point (15, 5), about 7
  // from the centre and so inside the radius of 10. The other two pixels mirror it into the upper
  // left and lower right quarters, which stay empty.
  EXPECT_EQ(pie->pixelAt(30, 10).alpha, 1);
  EXPECT_EQ(pie->pixelAt(10, 10).alpha, 0);
  EXPECT_EQ(pie->pixelAt(30, 30).alpha, 0);
}

TEST_F(ImageTest, StretchableCapsKeepTheCornersWhenDrawnLarger) {
  // 30 by 64: caps 15 and 6 from 0.5 and 0.1.
  auto art = drawImage({30, 64}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::whiteColor());
    ctx.fillRect(Rect(0, 0, 30, 64));
    ctx.setFillColor(Color::redColor());
    ctx.fillRect(Rect(0, 0, 3, 3));
  });
  // 64 * 0.1 is 6.4, cut to 6 by the cast.
  auto stretchable = art->stretchableImageWithLeftCapWidth(static_cast<int>(30 * 0.5), static_cast<int>(64 * 0.1));
  EXPECT_EQ(stretchable->leftCapWidth(), 15);
  EXPECT_EQ(stretchable->topCapHeight(), 6);
  // One column is left to stretch between the caps: 30 - 15 - 1 = 14 for the right one.
  EXPECT_EQ(stretchable->capInsets().right, 14);
  EXPECT_EQ(stretchable->size(), art->size());
  auto drawn = drawImage({300, 100}, false, 1, [&](GraphicsContext& ctx) {
    ctx.drawImage(*stretchable, Rect(0, 0, 300, 100));
  });
  // The red corner stays 3 by 3 instead of growing tenfold.
  expectColor(drawn->pixelAt(1, 1), 255, 0, 0, 255);
  expectColor(drawn->pixelAt(10, 10), 255, 255, 255, 255);
}

// A nine-part picture drawn at fractional points (a bubble laid out at
// y 10.3 on a 2x screen) shows no seam where its parts meet: inside it,
// every row and column of a solid picture is solid.
TEST_F(ImageTest, ANinePartPictureAtFractionalPositionsHasNoSeam) {
  auto art = drawImage({20, 20}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blueColor());
    ctx.fillRect(Rect(0, 0, 20, 20));
  });
  auto bubble = art->stretchableImageWithLeftCapWidth(7, 7);
  for (const Rect& at : {Rect(3.3, 10.3, 61.7, 37.45), Rect(0.25, 0.75, 40.5, 20.25)}) {
    auto drawn = drawImage({80, 60}, false, 2, [&](GraphicsContext& ctx) { ctx.drawImage(*bubble, at); });
    int seams = 0;
    // Only pixels wholly inside the rectangle are looked at. For the first one the rows run from
    // 20.6 to 95.5 in pixels, so 21 to 94 are checked; the partly covered rows at the border may
    // rightly be translucent.
    for (int y = static_cast<int>(std::ceil(at.y() * 2)); y < static_cast<int>(std::floor(at.maxY() * 2)); ++y) {
      for (int x = static_cast<int>(std::ceil(at.x() * 2)); x < static_cast<int>(std::floor(at.maxX() * 2)); ++x) {
        // Where two parts each cover a fraction of a pixel, blending them leaves the alpha below
        // 1. The 0.99 allows for rounding only.
        if (drawn->pixelAt(x, y).alpha < 0.99) ++seams;
      }
    }
    EXPECT_EQ(seams, 0) << toString(at);
  }
}

TEST_F(ImageTest, CropClipsToTheBitmapAndBlurKeepsTheSize) {
  auto source = marker();
  auto part = source->croppedToPixelRect(Rect(1, -1, 10, 2));
  // The rectangle is cut to the bitmap first: columns 1 to 10 become 1 to 3, and rows -1 and 0
  // become row 0 alone, which gives 3 by 1. The green pixel at column 0 falls away, so the part
  // starts with red.
  ASSERT_TRUE(part);
  EXPECT_EQ(part->pixelWidth(), 3);
  EXPECT_EQ(part->pixelHeight(), 1);
  expectColor(part->pixelAt(0, 0), 255, 0, 0, 255);
  expectColor(part->pixelAt(2, 0), 0, 0, 255, 255);
  // A rectangle that misses the bitmap altogether gives null, not an empty picture.
  EXPECT_EQ(source->croppedToPixelRect(Rect(10, 10, 2, 2)), nullptr);

  auto blurred = source->gaussianBlur(2);
  EXPECT_EQ(blurred->pixelWidth(), 4);
  EXPECT_EQ(blurred->pixelHeight(), 2);
  // The edge between red and blue softens: both colours meet in the middle.
  const Color mid = blurred->pixelAt(2, 1);
  // This pixel was pure blue and lies just right of the boundary, so any red in it came across
  // with the blur.
  EXPECT_GT(mid.red, 0.2);
  EXPECT_GT(mid.blue, 0.2);
}

// Images made from one another share a bitmap: a change to one copy is its
// own, and a blur made before a change shows the picture as it was.
TEST_F(ImageTest, ACopyChangedLaterLeavesItsSourceAndTheBlurAsTheyWere) {
  auto source = std::make_shared<Image>(*marker());
  const std::vector<uint32_t> before = source->pixels();
  auto blurred = source->gaussianBlur(1);
  // The expected blur is made from a fresh marker, so it cannot be affected by the changes to the
  // source below. The blur under test has its pixels read only after those changes.
  const std::vector<uint32_t> blurredBefore = marker()->gaussianBlur(1)->pixels();
  auto copy = std::make_shared<Image>(*source);
  copy->mutablePixels().assign(copy->pixels().size(), 0xFF000000u);
  // Both sides of the shared bitmap are written to, the copy first and then its source, and
  // neither write may show in the other.
  source->mutablePixels()[0] = 0xFFFFFFFFu;
  EXPECT_EQ(copy->pixels(), std::vector<uint32_t>(before.size(), 0xFF000000u));
  EXPECT_EQ(source->pixels()[0], 0xFFFFFFFFu);
  // Apart from the first pixel, which was set on purpose, the source is as it was before the copy
  // was painted over.
  EXPECT_EQ(std::vector<uint32_t>(source->pixels().begin() + 1, source->pixels().end()),
            std::vector<uint32_t>(before.begin() + 1, before.end()));
  EXPECT_EQ(blurred->pixels(), blurredBefore);
  auto tinted = source->imageTintedWithColor(Color::blueColor());
  EXPECT_EQ(source->pixels()[0], 0xFFFFFFFFu) << "the tint is drawn into a copy";
  EXPECT_NE(tinted->pixels(), source->pixels());
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// A PNG file as its chunks, to damage one and write the file again.
struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
  // False makes pngFile write a checksum that does not match the chunk.
  bool rightCrc = true;
};

// The CRC-32 that PNG uses, worked out bit by bit. It covers the chunk's type and data but not its
// length.
uint32_t pngCrc(const std::string& type, const std::vector<uint8_t>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  const auto add = [&crc](uint8_t byte) {
    crc ^= byte;
    // The bracket is a mask without a branch: 0 - 1 wraps to all ones when the low bit is set, so
    // the polynomial is applied, and 0 - 0 leaves it out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  };
  for (char c : type) add(static_cast<uint8_t>(c));
  for (uint8_t b : data) add(b);
  return ~crc;
}

// Splits a PNG into its chunks and drops the stored checksums, since pngFile works them out again.
// Each length is taken as it stands, so the input must be a whole, well-formed file, as the
// encoder's output is.
std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& png) {
  std::vector<PngChunk> chunks;
  // Starts after the 8-byte signature. Every chunk has 12 bytes around its data: length, type and
  // checksum, 4 each.
  for (size_t pos = 8; pos + 12 <= png.size();) {
    const uint32_t length = (uint32_t{png[pos]} << 24) | (uint32_t{png[pos + 1]} << 16) |
                            (uint32_t{png[pos + 2]} << 8) | png[pos + 3];
    chunks.push_back({std::string(png.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                  png.begin() + static_cast<std::ptrdiff_t>(pos + 8)),
                      std::vector<uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                                           png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length))});
    // A header chunk with its 13 bytes of data starts at 8, so the next chunk starts at 8 + 12 +
    // 13 = 33.
    pos += 12 + length;
  }
  return chunks;
}

// The reverse of pngChunks. Lengths and checksums come from the chunks as they are now, so altered
// data still make a consistent file unless rightCrc is false.
std::vector<uint8_t> pngFile(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto put32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  for (const PngChunk& chunk : chunks) {
    put32(static_cast<uint32_t>(chunk.data.size()));
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    // Flipping one bit of the right checksum is certain to give a wrong one.
    put32(pngCrc(chunk.type, chunk.data) ^ (chunk.rightCrc ? 0u : 1u));
  }
  return out;
}

// Points the main bundle at a new temporary folder for the length of a test, so that names are
// looked up among the files the test itself writes.
class NamedImageTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    folder_ = FileManager::createUniqueFolder("", "tavolen-bundle-");
    ASSERT_FALSE(folder_.empty());
    previous_ = Bundle::main().resourcePath();
    // The old path is saved just above, before it is replaced, as TearDown has to put it back.
    Bundle::main().setResourcePath(folder_);
    // Pictures are cached by name, so one left from another folder could otherwise answer for a
    // file of this test.
    Image::clearNamedCache();
  }
  void TearDown() override {
    Bundle::main().setResourcePath(previous_);
    Image::clearNamedCache();
    std::filesystem::remove_all(folder_);
    UiTest::TearDown();
  }
  // The name includes the extension and any scale mark, as the lookup by name depends on both.
  // Binary mode keeps the bytes unchanged.
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string folder_;
  std::string previous_;
};

TEST_F(NamedImageTest, BundleImagesComeAtTheirScaleAndAreCached) {
  write("head@2x.png", drawImage({4, 4}, false, 1, [](GraphicsContext& ctx) {
                         ctx.setFillColor(Color::redColor());
                         ctx.fillRect(Rect(0, 0, 4, 4));
                       })->pngData());
  // Asked for below as "photo", which shows that JPEG files are also found without their
  // extension.
  write("photo.jpg", drawImage({8, 8}, true, 1, [](GraphicsContext&) {})->jpegData(0.8));
  auto head = Image::imageNamed("head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->scale(), 2);
  EXPECT_EQ(head->size(), (Size{2, 2}));
  EXPECT_EQ(head->name(), "head");
  // With the file gone, only the cache can still supply the picture; once the cache is cleared the
  // same name finds nothing.
  std::filesystem::remove(folder_ + "/head@2x.png");
  EXPECT_EQ(Image::imageNamed("head"), head) << "kept for the process";
  Image::clearNamedCache();
  EXPECT_EQ(Image::imageNamed("head"), nullptr);
  auto photo = Image::imageNamed("photo");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->size(), (Size{8, 8}));
  EXPECT_EQ(Image::imageNamed("missing"), nullptr);
  EXPECT_EQ(Image::imageNamed(""), nullptr);
}

TEST_F(NamedImageTest, ANameWithItsTypeFindsItsScaledFileFirst) {
  // Scaled files are 8 pixels wide and plain ones 6, so the size tells which file was used: 8 at
  // scale 2 is 4 points, 6 at scale 1 is 6.
  const auto square = [](double side) {
    return drawImage({side, side}, false, 1, [](GraphicsContext&) {})->pngData();
  };
  write("close5@2x.png", square(8));
  write("close5.png", square(6));
  write("plain.png", square(6));
  write("only@2x.png", square(8));
  const struct {
    const char* name;
    double scale;
    double side;  // in points
  } cases[] = {
      {"close5.png", 2, 4},     // the 2x file before the plain one
      {"plain.png", 1, 6},      // no scaled file: the name itself
      {"only.png", 2, 4},       // only the scaled file exists
      {"close5@2x.png", 2, 4},  // a scale in the name is taken as it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Image::imageNamed(c.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), c.scale);
    EXPECT_EQ(image->size(), (Size{c.side, c.side}));
  }
}

// A bundle picture is decoded when first drawn: named, it has its size and
// scale from the file's header; drawn, the same pixels as the file decoded
// at once; as PNG, the file itself. A file whose compressed data turn out
// wrong only then (right checksums, wrong contents) keeps its size and
// shows clear.
TEST_F(NamedImageTest, ABundlePictureHasItsSizeAtOnceAndItsPixelsWhenDrawn) {
  const auto png = drawImage({5, 3}, false, 1, [](GraphicsContext& ctx) {
                     ctx.setFillColor(Color::rgba(1, 0, 0, 0.5));
                     ctx.fillRect(Rect(0, 0, 2, 3));
                     ctx.setFillColor(Color::greenColor());
                     ctx.fillRect(Rect(4, 2, 1, 1));
                   })->pngData();
  write("sample@2x.png", png);
  auto named = Image::imageNamed("sample");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->size(), (Size{2.5, 1.5}));
  EXPECT_EQ(named->scale(), 2);
  EXPECT_EQ(named->pixelWidth(), 5);
  auto eager = Image::imageWithData(png, 2);
  ASSERT_TRUE(eager);
  auto view = make<ImageView>(named);
  view->setFrame(Rect(0, 0, 2.5, 1.5));
  // The first snapshot is taken before anything reads the named picture's pixels, so the drawing
  // itself has to bring about the decoding. The frame of 2.5 by 1.5 points at scale 2 gives one
  // pixel of output for each pixel of the file.
  auto shown = snapshotImage(*view, 2);
  view->setImage(eager);
  EXPECT_EQ(shown->pixels(), snapshotImage(*view, 2)->pixels());
  EXPECT_EQ(named->pixels(), eager->pixels());
  expectColor(named->pixelAt(4, 2), 0, 255, 0, 255);
  // Its PNG data are the file's own bytes until its pixels change.
  EXPECT_EQ(named->pngData(), png);
  // The change is made to a copy. The copy must then be encoded anew, while the named picture goes
  // on returning the bytes of its file.
  auto changed = std::make_shared<Image>(*named);
  changed->mutablePixels()[0] = 0xFF0000FFu;
  auto back = Image::imageWithData(changed->pngData());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels()[0], 0xFF0000FFu);
  EXPECT_EQ(std::vector<uint32_t>(back->pixels().begin() + 1, back->pixels().end()),
            std::vector<uint32_t>(eager->pixels().begin() + 1, eager->pixels().end()));
  EXPECT_EQ(named->pngData(), png);

  // Readers on several threads at once find the one decoded bitmap.
  Image::clearNamedCache();
  auto again = Image::imageNamed("sample");
  ASSERT_TRUE(again);
  std::vector<const std::vector<uint32_t>*> seen(4);
  std::vector<std::thread> readers;
  // Each thread writes only its own slot, so the list needs no lock, and each holds the picture
  // through its own pointer. The slots are read only after every thread has been joined.
  for (auto& pixels : seen) readers.emplace_back([&pixels, again] { pixels = &again->pixels(); });
  for (auto& reader : readers) reader.join();
  for (const auto* pixels : seen) EXPECT_EQ(*pixels, eager->pixels());

  auto chunks = pngChunks(png);
  for (PngChunk& chunk : chunks) {
    // The length is kept and pngFile adds a matching checksum, so the damage shows only when the
    // data are decompressed.
    if (chunk.type == "IDAT") chunk.data.assign(chunk.data.size(), 0x55);
  }
  write("garbled.png", pngFile(chunks));
  ASSERT_EQ(Image::imageWithData(pngFile(chunks)), nullptr);
  auto garbled = Image::imageNamed("garbled");
  ASSERT_TRUE(garbled);
  EXPECT_EQ(garbled->size(), (Size{5, 3}));
  // 5 by 3 pixels, all zero: decoding failed after the size had been given out, so the picture
  // stays its size and is clear.
  EXPECT_EQ(garbled->pixels(), std::vector<uint32_t>(15, 0));
}

// A damaged file fails by name exactly when decoding it at once fails: its
// header and its image data chunks are read whole when it is named.
TEST_F(NamedImageTest, ADamagedFileFailsByNameAsItFailsToDecode) {
  const auto png = drawImage({6, 4}, false, 1, [](GraphicsContext& ctx) {
                     ctx.setFillColor(Color::blueColor());
                     ctx.fillRect(Rect(1, 1, 3, 2));
                   })->pngData();
  const auto chunks = pngChunks(png);
  ASSERT_GE(chunks.size(), 3u);
  ASSERT_EQ(chunks.front().type, "IHDR");
  ASSERT_EQ(chunks.back().type, "IEND");
  // Each case alters its own copy of the intact chunks, so no damage carries over to the next.
  const auto changed = [&chunks](const std::function<void(std::vector<PngChunk>&)>& change) {
    auto copy = chunks;
    change(copy);
    return pngFile(copy);
  };
  const auto idat = [](std::vector<PngChunk>& c) -> PngChunk& {
    return *std::find_if(c.begin(), c.end(), [](const PngChunk& k) { return k.type == "IDAT"; });
  };
  // The end chunk has no data and is 12 bytes long. Cutting 12 removes just that, and the picture
  // still decodes; cutting 14 also takes the last two bytes of the image data's checksum, and it
  // fails.
  auto cut = [&png](size_t size) { return std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(size)); };
  // In the header the first four data bytes are the width, highest byte first. Clearing the fourth
  // turns 6 into 0, and 0x7F in the first makes it over two thousand million. In a chunk's type a
  // small first letter marks a chunk that a reader may skip, so a bad "tEXt" does no harm, while
  // the unknown "ABCD" starts with a capital and must be refused.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool fails;
  } cases[] = {
      {"whole", png, false},
      {"empty", {}, true},
      {"signature only", cut(8), true},
      {"cut in half", cut(png.size() / 2), true},
      {"cut in the image data's checksum", cut(png.size() - 14), true},
      {"no end chunk", cut(png.size() - 12), false},
      {"a bad end chunk checksum", changed([](auto& c) { c.back().rightCrc = false; }), false},
      {"a bad image data checksum", changed([&](auto& c) { idat(c).rightCrc = false; }), true},
      {"a bad header checksum", changed([](auto& c) { c.front().rightCrc = false; }), true},
      {"a zero width", changed([](auto& c) { c.front().data[3] = 0; }), true},
      {"too wide to decode", changed([](auto& c) { c.front().data[0] = 0x7F; }), true},
      {"a bad ancillary checksum",
       changed([](auto& c) { c.insert(c.begin() + 1, PngChunk{"tEXt", {'k', 0, 'v'}, false}); }), false},
      {"no image data",
       changed([](auto& c) { c.erase(std::remove_if(c.begin(), c.end(), [](auto& k) { return k.type == "IDAT"; }), c.end()); }),
       true},
      {"an unknown critical chunk",
       changed([](auto& c) { c.insert(c.begin() + 1, PngChunk{"ABCD", {1, 2}, true}); }), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case has a file name of its own, so the cache cannot answer with the picture of an
    // earlier case.
    const std::string name = "damaged" + std::to_string(n++);
    write(name + ".png", c.bytes);
    auto named = Image::imageNamed(name);
    EXPECT_EQ(named == nullptr, c.fails) << "by name";
    auto eager = Image::imageWithData(c.bytes);
    EXPECT_EQ(eager == nullptr, c.fails) << "decoded at once";
    // Pixels are compared only when both ways gave a picture; a disagreement has been reported by
    // the checks above.
    if (named && eager) {
      EXPECT_EQ(named->pixelWidth(), 6);
      EXPECT_EQ(named->pixels(), eager->pixels());
    }
  }
}

// The names that found no picture are kept, each once, in the order first
// asked; a name found is not among them.
TEST_F(NamedImageTest, NamesThatFindNoPictureAreKeptOnceInOrder) {
  write("found.png", drawImage({2, 2}, false, 1, [](GraphicsContext&) {})->pngData());
  // The list belongs to the process and may hold names from earlier tests, so only what is added
  // after this point is compared.
  const std::vector<std::string> before = Image::namesNotFound();
  // The end of the unique folder name makes these names new to the process. A name already on the
  // list would not be added again, and the count below would fall short.
  const std::string first = "no-such-picture-" + folder_.substr(folder_.rfind('-') + 1);
  const std::string second = first + "-either";
  EXPECT_FALSE(Image::imageNamed(first));
  EXPECT_TRUE(Image::imageNamed("found"));
  EXPECT_FALSE(Image::imageNamed(second));
  // Asked a second time, after another name was missed: it must neither be added again nor change
  // its place.
  EXPECT_FALSE(Image::imageNamed(first));
  const std::vector<std::string> after = Image::namesNotFound();
  ASSERT_EQ(after.size(), before.size() + 2);
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
            (std::vector<std::string>{first, second}));
}

TEST_F(NamedImageTest, ImageViewShowsTemplateImagesInItsTint) {
  auto icon = drawImage({4, 4}, false, 1, [](GraphicsContext& ctx) {
    ctx.setFillColor(Color::blackColor());
    ctx.fillRect(Rect(0, 0, 2, 4));
  });
  auto view = make<ImageView>(icon->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
  auto parent = make<View>(Rect(0, 0, 4, 4));
  // The tint is set on the parent only, so the image view has to take it from the view above.
  parent->setTintColor(Color::fromBytes(242, 173, 46));
  parent->addSubview(view);
  auto shown = snapshotImage(*parent, 1);
  expectColor(shown->pixelAt(1, 1), 242, 173, 46, 255, 1);
  // The right half of the icon was never painted; the tint must not fill it.
  EXPECT_EQ(shown->pixelAt(3, 1).alpha, 0);
  // An original image keeps its own colours.
  view->setImage(icon);
  shown = snapshotImage(*parent, 1);
  expectColor(shown->pixelAt(1, 1), 0, 0, 0, 255);
}

}  // namespace
}  // namespace plat::ui
