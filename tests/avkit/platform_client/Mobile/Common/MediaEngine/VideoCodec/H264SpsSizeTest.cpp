/*
 * Checks the picture size computed from a sequence parameter set payload against known sets.
 * Payloads are either a hand-assembled constant or built by spsPayload from chosen fields, and
 * sizeOf hands a heap copy of each to H264SpsSize. The cases cover the crop unit of each chroma
 * format, field coding and order count type 0. The last test covers refusals, which must return
 * false and leave the caller's width and height untouched.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264SpsSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264TestBits.h"

namespace h264spssize_test {

// The payload of the 640 x 360 set of the header reader's test (40 x 23
// macroblocks, frame_mbs_only_flag 1, chroma 4:2:0, bottom crop 4).
const std::vector<uint8_t> kSps640x360Payload = {0x42, 0x00, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5, 0x40};

// The payload starts at the profile byte, without the NAL header byte. An empty payload still goes
// in as a real pointer with size 0, which keeps it apart from the null case.
bool sizeOf(const std::vector<uint8_t>& payload, int32_t* w, int32_t* h) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[payload.size() + 1]);
  std::copy(payload.begin(), payload.end(), copy.get());
  return H264SpsSize(copy.get(), payload.size(), w, h);
}

TEST(H264SpsSizeTest, FortyByTwentyThreeMacroblocksCroppedByFourGive640x360) {
  int32_t w = 0;
  int32_t h = 0;
  ASSERT_TRUE(sizeOf(kSps640x360Payload, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
}

struct SpsSizeCase {
  const char* name;
  h264_test::SpsFields fields;
  int32_t width;
  int32_t height;
};

class H264SpsSizeCaseTest : public ::testing::TestWithParam<SpsSizeCase> {};

TEST_P(H264SpsSizeCaseTest, ReadsTheCodedSize) {
  const SpsSizeCase& c = GetParam();
  // Starting at -1 makes an output that was never written fail the comparison.
  int32_t w = -1;
  int32_t h = -1;
  ASSERT_TRUE(sizeOf(h264_test::spsPayload(c.fields), &w, &h)) << c.name;
  EXPECT_EQ(w, c.width) << c.name;
  EXPECT_EQ(h, c.height) << c.name;
}

h264_test::SpsFields fieldsOf(uint32_t profile, uint32_t chroma, bool frameOnly, uint32_t pocType,
                              uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
  h264_test::SpsFields f;
  f.profile = profile;
  f.chromaFormat = chroma;
  f.frameMbsOnly = frameOnly;
  f.pocType = pocType;
  f.widthMbsMinus1 = 19;        // 320
  f.heightMapUnitsMinus1 = 14;  // 240 progressive, 480 interlaced
  // The crop flag follows from the offsets, so an all-zero set writes no offsets at all.
  f.crop = left + right + top + bottom > 0;
  f.cropOffsets[0] = left;
  f.cropOffsets[1] = right;
  f.cropOffsets[2] = top;
  f.cropOffsets[3] = bottom;
  return f;
}

// The cropped case works out as 320 - (1 + 2) x 2 = 314 and 240 - (3 + 4) x 2 = 226; the
// interlaced one as 480 - 2 x 4 = 472.
INSTANTIATE_TEST_SUITE_P(
    Sizes, H264SpsSizeCaseTest,
    ::testing::Values(SpsSizeCase{"baseline", fieldsOf(66, 1, true, 2, 0, 0, 0, 0), 320, 240},
                      SpsSizeCase{"poc type 0", fieldsOf(77, 1, true, 0, 0, 0, 0, 0), 320, 240},
                      // Crop units 2 x 2 for 4:2:0 frames.
                      SpsSizeCase{"cropped", fieldsOf(66, 1, true, 2, 1, 2, 3, 4), 314, 226},
                      // Interlaced: map units are field pairs, crop rows count twice.
                      SpsSizeCase{"fields", fieldsOf(77, 1, false, 2, 0, 0, 0, 2), 320, 472},
                      // 4:2:2 in a high profile: crop units 2 x 1.
                      SpsSizeCase{"high 4:2:2", fieldsOf(122, 2, true, 2, 1, 0, 0, 1), 318, 239},
                      // 4:4:4: crop units 1 x 1.
                      SpsSizeCase{"high 4:4:4", fieldsOf(244, 3, true, 2, 1, 1, 1, 1), 318, 238}));

TEST(H264SpsSizeTest, AUnitThatEndsEarlyOrCropsEverythingGivesNoSize) {
  // The loop stops at 7 bytes because the bottom crop offset ends with the eighth; the ninth holds
  // only the VUI flag and the stop bit.
  for (size_t length = 0; length < kSps640x360Payload.size() - 1; ++length) {
    std::vector<uint8_t> cut(kSps640x360Payload.begin(),
                             kSps640x360Payload.begin() + static_cast<long>(length));
    int32_t w = 7;
    int32_t h = 7;
    EXPECT_FALSE(sizeOf(cut, &w, &h)) << length;
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 7);
  }
  int32_t w = 0;
  int32_t h = 0;
  // Cropping 80 + 80 units of 2 samples removes all 320 columns.
  EXPECT_FALSE(sizeOf(h264_test::spsPayload(fieldsOf(66, 1, true, 2, 80, 80, 0, 0)), &w, &h));
  EXPECT_FALSE(sizeOf(std::vector<uint8_t>(16, 0), &w, &h));
  EXPECT_FALSE(H264SpsSize(nullptr, 4, &w, &h));
}

}  // namespace h264spssize_test
