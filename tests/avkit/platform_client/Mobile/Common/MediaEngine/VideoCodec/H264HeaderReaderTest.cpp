#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264TestBits.h"

namespace h264headerreader_test {

using h264_test::nalUnit;

// Unescapes a unit and runs the parser of its type; false for a unit the
// reader refused or another type.
bool feed(H264HeaderReader& reader, const std::vector<uint8_t>& unit) {
  // An exact heap copy, so that a read past the unit is a read past the
  // allocation.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[unit.size()]);
  std::copy(unit.begin(), unit.end(), copy.get());
  if (reader.Unescape(copy.get(), unit.size()) != 0) return false;
  switch (reader.nalUnitType()) {
    case 7: return reader.ParseSps(reader.payloadBits());
    case 8: return reader.ParsePps(reader.payloadBits());
    case 1: case 5: return reader.ParseSliceHeader(reader.payloadBits());
    default: return false;
  }
}

// Hand-assembled units (bit by bit in the comments).
// SPS: profile 66, constraints 0, level 30; id ue(0) "1",
// log2_max_frame_num_minus4 "1", poc type ue(2) "011", refs ue(1) "010",
// gaps "0", width ue(39) "00000101000", height ue(22) "000010111",
// frame_mbs_only "1", direct_8x8 "1", cropping "1", offsets "1" "1" "1"
// ue(4) "00101", vui "0", stop "1".
const std::vector<uint8_t> kSps640x360 = {0x67, 0x42, 0x00, 0x1E, 0xDA, 0x02,
                                          0x80, 0xBF, 0xE5, 0x40};
// PPS: ids "1" "1", entropy "0", bottom "0", slice groups "1", refs "1"
// "1", weighted "0" "00", pic_init_qp_minus26 se(0) "1", qs "1", chroma
// "1", deblocking "1", constrained "0", redundant "0", stop.
const std::vector<uint8_t> kPps = {0x68, 0xCE, 0x3C, 0x80};
// IDR slice (nal_ref_idc 3): first_mb "1", slice_type ue(7) "0001000",
// pps "1", frame_num "0000", idr_pic_id "1", marking "0" "0",
// slice_qp_delta se(-4) = ue(8) "0001001", stop.
const std::vector<uint8_t> kIdrSliceQpDeltaMinus4 = {0x65, 0x88, 0x84, 0x13};

TEST(H264HeaderReaderTest, AnIdrSliceAfterItsParameterSetsGivesQp22) {
  H264HeaderReader reader;
  EXPECT_EQ(reader.lastSliceQp(), 0);
  ASSERT_TRUE(feed(reader, kSps640x360));
  ASSERT_NE(reader.sps(0), nullptr);
  EXPECT_EQ(reader.sps(0)->log2MaxFrameNum, 4u);
  EXPECT_EQ(reader.sps(0)->picOrderCntType, 2u);
  EXPECT_EQ(reader.sps(0)->lumaBitDepth, 8u);
  ASSERT_TRUE(feed(reader, kPps));
  ASSERT_NE(reader.pps(0), nullptr);
  EXPECT_EQ(reader.pps(0)->picInitQp, 26);
  ASSERT_TRUE(feed(reader, kIdrSliceQpDeltaMinus4));
  EXPECT_EQ(reader.nalRefIdc(), 3u);
  EXPECT_EQ(reader.nalUnitType(), 5u);
  EXPECT_EQ(reader.lastSliceQp(), 22);
}

TEST(H264HeaderReaderTest, ASliceWithoutItsPictureSetLeavesTheQp) {
  H264HeaderReader reader;
  ASSERT_TRUE(feed(reader, kSps640x360));
  ASSERT_TRUE(feed(reader, kPps));
  ASSERT_TRUE(feed(reader, kIdrSliceQpDeltaMinus4));
  // The same slice naming picture set 5, which was never seen.
  EXPECT_FALSE(feed(reader, nalUnit(0x65, h264_test::idrSlicePayload(5, 10))));
  EXPECT_EQ(reader.lastSliceQp(), 22);
  // A picture set over a sequence set that was never seen is refused too.
  EXPECT_FALSE(feed(reader, nalUnit(0x68, h264_test::ppsPayload(5, 3, 0))));
  EXPECT_EQ(reader.pps(5), nullptr);
  // After Reset the tables are empty and the slice is refused.
  reader.Reset();
  EXPECT_EQ(reader.lastSliceQp(), 0);
  EXPECT_FALSE(feed(reader, kIdrSliceQpDeltaMinus4));
  EXPECT_EQ(reader.lastSliceQp(), 0);
}

TEST(H264HeaderReaderTest, SequenceSetIdsAbove31AreIgnored) {
  H264HeaderReader reader;
  h264_test::SpsFields fields;
  fields.id = 31;
  fields.log2MaxFrameNumMinus4 = 2;
  EXPECT_TRUE(feed(reader, nalUnit(0x67, h264_test::spsPayload(fields))));
  ASSERT_NE(reader.sps(31), nullptr);
  fields.id = 32;
  fields.log2MaxFrameNumMinus4 = 5;
  EXPECT_FALSE(feed(reader, nalUnit(0x67, h264_test::spsPayload(fields))));
  EXPECT_EQ(reader.sps(31)->log2MaxFrameNum, 6u);
  EXPECT_EQ(reader.sps(32), nullptr);
}

TEST(H264HeaderReaderTest, ANewerSetReplacesTheStoredOne) {
  H264HeaderReader reader;
  ASSERT_TRUE(feed(reader, kSps640x360));
  ASSERT_TRUE(feed(reader, kPps));
  ASSERT_TRUE(feed(reader, nalUnit(0x68, h264_test::ppsPayload(0, 0, 4))));
  ASSERT_TRUE(feed(reader, kIdrSliceQpDeltaMinus4));
  EXPECT_EQ(reader.lastSliceQp(), 26);
}

// The highest slice QP is 6 x bit depth + 3: 51 for 8 bits, 63 for 10.
struct QpLimitCase {
  uint32_t profile;
  uint32_t depthMinus8;
  int32_t qpDelta;
  bool accepted;
};

class H264SliceQpLimitTest : public ::testing::TestWithParam<QpLimitCase> {};

TEST_P(H264SliceQpLimitTest, QpAboveTheBitDepthsLimitIsIgnored) {
  const QpLimitCase& c = GetParam();
  H264HeaderReader reader;
  h264_test::SpsFields fields;
  fields.profile = c.profile;
  fields.lumaDepthMinus8 = c.depthMinus8;
  ASSERT_TRUE(feed(reader, nalUnit(0x67, h264_test::spsPayload(fields))));
  ASSERT_TRUE(feed(reader, kPps));
  ASSERT_TRUE(feed(reader, kIdrSliceQpDeltaMinus4));
  ASSERT_EQ(reader.lastSliceQp(), 22);
  EXPECT_EQ(feed(reader, nalUnit(0x65, h264_test::idrSlicePayload(0, c.qpDelta))), c.accepted);
  EXPECT_EQ(reader.lastSliceQp(), c.accepted ? 26 + c.qpDelta : 22);
}

INSTANTIATE_TEST_SUITE_P(Depths, H264SliceQpLimitTest,
                         ::testing::Values(QpLimitCase{66, 0, 25, true},
                                           QpLimitCase{66, 0, 26, false},
                                           QpLimitCase{110, 2, 26, true},
                                           QpLimitCase{110, 2, 37, true},
                                           QpLimitCase{110, 2, 38, false}));

TEST(H264HeaderReaderTest, UnescapeDropsPreventionBytesAndStopsAtAStartCode) {
  H264HeaderReader reader;
  EXPECT_EQ(reader.Unescape(nullptr, 3), -1);
  const uint8_t empty[1] = {0x67};
  EXPECT_EQ(reader.Unescape(empty, 0), -1);
  const uint8_t unit[] = {0x41, 0x11, 0x00, 0x00, 0x03, 0x01, 0x22, 0x00, 0x00, 0x01, 0x33};
  ASSERT_EQ(reader.Unescape(unit, sizeof unit), 0);
  EXPECT_EQ(reader.nalRefIdc(), 2u);
  EXPECT_EQ(reader.nalUnitType(), 1u);
  const std::vector<uint8_t> payload(reader.payload(), reader.payload() + reader.payloadSize());
  EXPECT_EQ(payload, (std::vector<uint8_t>{0x11, 0x00, 0x00, 0x01, 0x22, 0x00, 0x00}));
  // Trailing zero bytes and the stop bit are not payload bits: 0x22 ends
  // in "10", so 5 x 8 - 2 bits.
  EXPECT_EQ(reader.payloadBits(), 38u);
}

TEST(H264HeaderReaderTest, TruncatedZeroAndRandomUnitsReadNothingPastThem) {
  H264HeaderReader reader;
  ASSERT_TRUE(feed(reader, kSps640x360));
  ASSERT_TRUE(feed(reader, kPps));
  ASSERT_TRUE(feed(reader, kIdrSliceQpDeltaMinus4));
  // Cut copies: the fields past the cut (and the cut's own last set bit,
  // taken as its stop bit) read as zero bits. Cuts inside the fields the
  // reader needs are refused and change nothing, since no Exp-Golomb
  // code is all zeros; a picture set cut after its QP fields reads its
  // last flags as 0.
  H264HeaderReader fresh;
  struct Cut {
    const std::vector<uint8_t>* unit;
    size_t maxRefused;  // every length 1 to this is refused
  };
  for (const Cut& cut : {Cut{&kSps640x360, 7}, Cut{&kPps, 2}, Cut{&kIdrSliceQpDeltaMinus4, 3}}) {
    for (size_t length = 1; length <= cut.maxRefused; ++length) {
      std::vector<uint8_t> part(cut.unit->begin(), cut.unit->begin() + static_cast<long>(length));
      EXPECT_FALSE(feed(fresh, part)) << "unit " << int((*cut.unit)[0]) << " cut to " << length;
      EXPECT_FALSE(feed(reader, part)) << "unit " << int((*cut.unit)[0]) << " cut to " << length;
    }
  }
  EXPECT_EQ(fresh.sps(0), nullptr);
  EXPECT_EQ(reader.lastSliceQp(), 22);
  ASSERT_TRUE(reader.pps(0)->deblockingFilterControlPresent);
  ASSERT_TRUE(feed(reader, std::vector<uint8_t>(kPps.begin(), kPps.begin() + 3)));
  EXPECT_FALSE(reader.pps(0)->deblockingFilterControlPresent);
  // Zero-filled units of every parsed type.
  for (uint8_t header : {0x67, 0x68, 0x65, 0x41}) {
    for (size_t length : {2u, 5u, 64u}) {
      std::vector<uint8_t> zeros(length, 0);
      zeros[0] = header;
      EXPECT_FALSE(feed(fresh, zeros));
    }
  }
  // Random units: whatever they parse to, the copy stays inside the unit
  // and the tables only hold ids in range.
  std::mt19937 random(126);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> unit(1 + random() % 24);
    for (auto& b : unit) b = static_cast<uint8_t>(random());
    unit[0] = static_cast<uint8_t>((unit[0] & 0x60) | std::vector<uint8_t>{1, 5, 7, 8}[round % 4]);
    feed(reader, unit);
    EXPECT_LE(reader.payloadSize(), unit.size() - 1);
    EXPECT_LE(reader.payloadBits(), reader.payloadSize() * 8);
    EXPECT_LE(reader.lastSliceQp(), 63);
  }
}

}  // namespace h264headerreader_test
