// Heights and widths of an image's thumbnail (limit 198) and large variant
// (limit 720): the shorter side is capped, the longer scaled and rounded up.
#include "imkit/imcore/src/pbgen/ImageSizes.h"

#include "msg.pb.h"

#include <gtest/gtest.h>

namespace {

using imcore::ImageSize;

struct SizeCase {
  const char* name;
  ImageSize source;  // height, width
  ImageSize thumb;
  ImageSize large;
};

const SizeCase kSizeCases[] = {
    {"Portrait1000x500", {1000, 500}, {396, 198}, {1000, 500}},
    {"Landscape1080x1920", {1080, 1920}, {198, 352}, {720, 1280}},
    {"CeilingOf396Point396", {1001, 500}, {397, 198}, {1001, 500}},
    {"ShortSideWithinBothLimits", {150, 400}, {150, 400}, {150, 400}},
    {"Square300", {300, 300}, {198, 198}, {300, 300}},
    {"Square1000", {1000, 1000}, {198, 198}, {720, 720}},
    {"Landscape3000x4000", {3000, 4000}, {198, 264}, {720, 960}},
    {"Portrait4000x3000", {4000, 3000}, {264, 198}, {960, 720}},
    {"CeilingOf1278Point22", {721, 1280}, {198, 352}, {720, 1279}},
    {"CeilingOf497Point49", {199, 500}, {198, 498}, {199, 500}},
    {"SmallPictureKeepsItsSize", {50, 100}, {50, 100}, {50, 100}},
};

class DerivedSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DerivedSizes, OfTheVariants) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(imcore::limitedImageSize(c.source, imcore::kThumbImageLimit), c.thumb);
  EXPECT_EQ(imcore::limitedImageSize(c.source, imcore::kLargeImageLimit), c.large);

  imcore::pb::Msg_ImageElem image;
  imcore::setImageSourceSize(image, c.source);
  EXPECT_EQ(image.source_height(), static_cast<int32_t>(c.source.height));
  EXPECT_EQ(image.source_width(), static_cast<int32_t>(c.source.width));
  EXPECT_EQ(image.thumb_height(), static_cast<int32_t>(c.thumb.height));
  EXPECT_EQ(image.thumb_width(), static_cast<int32_t>(c.thumb.width));
  EXPECT_EQ(image.large_height(), static_cast<int32_t>(c.large.height));
  EXPECT_EQ(image.large_width(), static_cast<int32_t>(c.large.width));
}

INSTANTIATE_TEST_SUITE_P(Improto, DerivedSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DerivedSizes, ZeroHeightOrWidthLeavesEverySizeAbsent) {
  for (ImageSize source : {ImageSize{0, 500}, ImageSize{500, 0}, ImageSize{0, 0}}) {
    imcore::pb::Msg_ImageElem image;
    image.set_source_url("http://img/1");
    image.set_source_size(1234);
    imcore::setImageSourceSize(image, source);
    EXPECT_FALSE(image.has_source_height());
    EXPECT_FALSE(image.has_source_width());
    EXPECT_FALSE(image.has_thumb_height());
    EXPECT_FALSE(image.has_thumb_width());
    EXPECT_FALSE(image.has_large_height());
    EXPECT_FALSE(image.has_large_width());
    EXPECT_EQ(image.source_size(), 1234);
    EXPECT_EQ(image.source_url(), "http://img/1");
  }
}

}  // namespace
