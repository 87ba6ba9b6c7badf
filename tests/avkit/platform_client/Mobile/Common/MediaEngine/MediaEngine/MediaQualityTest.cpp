#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"

#include <gtest/gtest.h>

#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"

namespace mediaquality_test {

TEST(VideoQualityTest, A640x480FrameAtQp30Gives37And36) {
  // g = 44.5 + 21 - 28.08 = 37.42; first trunc(37 x 10 x 0.1) = 37;
  // P = 30, s = -1.27525, second trunc(36.14) = 36.
  EXPECT_EQ(VideoQualityFromQp(3, 0, 30, 5000, 15, 640, 480), 37u | 36u << 8);
  // Frame type and frame rate do not count.
  EXPECT_EQ(VideoQualityFromQp(3, 2, 30, 5000, 5, 640, 480), 37u | 36u << 8);
}

TEST(VideoQualityTest, QuantisersOutsideOneTo51AndTinyFramesGiveNothing) {
  EXPECT_EQ(VideoQualityFromQp(3, 0, 0, 5000, 15, 640, 480), 0u);
  EXPECT_EQ(VideoQualityFromQp(3, 0, 52, 5000, 15, 640, 480), 0u);
  EXPECT_EQ(VideoQualityFromQp(3, 0, 30, 9, 15, 640, 480), 0u);
  EXPECT_NE(VideoQualityFromQp(3, 0, 30, 10, 15, 640, 480), 0u);
}

TEST(VideoQualityTest, HevcQuantisersMapOntoTheH264Scale) {
  EXPECT_EQ(HevcToH264Qp(51), 49);
  EXPECT_EQ(HevcToH264Qp(15), 17);
  EXPECT_EQ(VideoQualityFromQp(kQualityCodecHevc, 0, 51, 5000, 15, 640, 480),
            VideoQualityFromQp(3, 0, 49, 5000, 15, 640, 480));
  // H.265 25 is H.264 26: first scores trunc(41.61) = 41, not 42.
  EXPECT_EQ(VideoQualityFromQp(kQualityCodecHevc, 0, 25, 5000, 15, 640, 480),
            VideoQualityFromQp(3, 0, 26, 5000, 15, 640, 480));
  EXPECT_EQ(QualityFirst(VideoQualityFromQp(kQualityCodecHevc, 0, 25, 5000, 15, 640, 480)), 41u);
  EXPECT_EQ(QualityFirst(VideoQualityFromQp(3, 0, 25, 5000, 15, 640, 480)), 42u);
}

struct SizeCase {
  int width;
  int height;
  uint32_t first;   // trunc(37 x e x 0.1) at QP 30
  uint32_t second;  // trunc(37.42 + s(P))
};

class VideoQualitySizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(VideoQualitySizeTest, TheSizeClassScalesTheFirstScore) {
  const SizeCase c = GetParam();
  const uint32_t pair = VideoQualityFromQp(4, 0, 30, 5000, 15, c.width, c.height);
  EXPECT_EQ(QualityFirst(pair), c.first) << c.width << "x" << c.height;
  if (c.second) {
    EXPECT_EQ(QualitySecond(pair), c.second) << c.width << "x" << c.height;
  }
}

// Second scores: 160 x 120 has P = 1, s = -30.44, trunc(6.98) = 6; above 92.16 the line
// 0.0197 P + 1.5157 applies (1920 x 1080: P = 207, 37.42 + 5.59 = 43.01).
INSTANTIATE_TEST_SUITE_P(Classes, VideoQualitySizeTest,
                         ::testing::Values(SizeCase{160, 120, 22, 6}, SizeCase{192, 144, 24, 0},
                                           SizeCase{256, 192, 25, 0}, SizeCase{320, 240, 29, 0},
                                           SizeCase{480, 360, 33, 0}, SizeCase{640, 480, 37, 36},
                                           SizeCase{960, 540, 40, 0}, SizeCase{1280, 720, 42, 0},
                                           SizeCase{1920, 1080, 37, 43}));

TEST(StallQualityTest, StallsDegradeEachScoreAndShortIntervalsCountAs50) {
  const uint32_t pair = MakeQualityPair(40, 30);
  EXPECT_EQ(StallAdjustedQuality(0, 1000), 0u);
  // 50 ms: k = 10 for both, thresholds 0.
  EXPECT_EQ(StallAdjustedQuality(pair, 50), pair);
  EXPECT_EQ(StallAdjustedQuality(pair, 40), StallAdjustedQuality(pair, 50));
  EXPECT_EQ(StallAdjustedQuality(pair, 0), pair);
  // 200 ms: k = trunc(7.395) = 7 for 40, trunc(8.78) = 8 for 30.
  EXPECT_EQ(StallAdjustedQuality(pair, 200), MakeQualityPair(28, 24));
  // 1300 ms: d = 2; 40 x 3 x 0.1 = 12 is not above the threshold 20 and
  // becomes 5; 30 x 5 x 0.1 - 1 = 14.
  EXPECT_EQ(StallAdjustedQuality(pair, 1300), MakeQualityPair(5, 14));
}

TEST(QualityAverageTest, LowHalfNeedsTwentyFourSamples) {
  std::vector<uint32_t> samples(23, MakeQualityPair(40, 40));
  EXPECT_EQ(LowHalfQualityAverage(samples.data(), samples.size()), 5u | 5u << 8);
  std::vector<uint32_t> zeros(24, 0);
  EXPECT_EQ(LowHalfQualityAverage(zeros.data(), zeros.size()), 0u);
  EXPECT_EQ(LowHalfQualityAverage(zeros.data(), 3), 0u);
  // First scores 1 to 24 (1 to 4 count as 5), second 60 (counts as 50):
  // lower twelve sum to 4 x 5 + 5 + ... + 12 = 88, x 2 / 24 = 7.
  std::vector<uint32_t> ramp;
  for (uint32_t v = 24; v >= 1; --v) ramp.push_back(MakeQualityPair(v, 60));
  EXPECT_EQ(LowHalfQualityAverage(ramp.data(), ramp.size()), MakeQualityPair(7, 50));
}

TEST(QualityAverageTest, WeightedAverageIsCappedAt45) {
  const int32_t weights[] = {1, 3};
  const uint32_t pairs[] = {MakeQualityPair(40, 20), MakeQualityPair(20, 40)};
  bool hasWeight = false;
  EXPECT_EQ(WeightedQualityAverage(2, weights, pairs, &hasWeight), MakeQualityPair(25, 35));
  EXPECT_TRUE(hasWeight);
  const uint32_t high[] = {MakeQualityPair(50, 48), MakeQualityPair(50, 46)};
  EXPECT_EQ(WeightedQualityAverage(2, weights, high, nullptr), MakeQualityPair(45, 45));
  const int32_t none[] = {0, 0};
  EXPECT_EQ(WeightedQualityAverage(2, none, pairs, &hasWeight), 0u);
  EXPECT_FALSE(hasWeight);
}

struct AudioCase {
  int sampleRate;
  int bitrate;
  int loss;
  int second;
  uint32_t first;
  uint32_t secondScore;
};

class AudioQualityTest : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioQualityTest, LossAndBitrateGiveThePair) {
  const AudioCase c = GetParam();
  EXPECT_EQ(AudioQualityEstimate(c.sampleRate, c.bitrate, c.loss, c.second),
            MakeQualityPair(c.first, c.secondScore));
}

// R = 4.330 without loss; 16 kHz: 3.0029 + 0.069 B - 0.000848 B^2 (B = 24:
// 4.170); 8 kHz: the quartic in B (B = 12: 3.259); another rate keeps R;
// a bitrate under 1000 keeps R; heavy loss drives both to 0.
INSTANTIATE_TEST_SUITE_P(Rates, AudioQualityTest,
                         ::testing::Values(AudioCase{16000, 24000, 0, 0, 43, 41},
                                           AudioCase{8000, 12000, 0, 0, 43, 32},
                                           AudioCase{8000, 60000, 0, 0, 43, 34},
                                           AudioCase{16000, 24000, 1, 2, 33, 32},
                                           AudioCase{44100, 64000, 2, 0, 33, 33},
                                           AudioCase{16000, 500, 0, 0, 43, 43},
                                           AudioCase{8000, 16000, 20, 0, 0, 0},
                                           AudioCase{16000, 24000, -5, -5, 43, 41}));

TEST(FluencyMeterTest, OneIntervalHasNoSpreadAndScoresZero) {
  CVideoFluencyMeter meter;
  EXPECT_EQ(meter.lastResult(), -1);
  meter.AddFrameTime(1000);
  EXPECT_EQ(meter.intervalCount(), 0u);
  meter.AddFrameTime(1040);
  EXPECT_EQ(meter.intervalCount(), 1u);
  EXPECT_EQ(meter.Evaluate(), 0);
  EXPECT_EQ(meter.spread(), 0);
}

TEST(FluencyMeterTest, IrregularFramesScoreBySpreadAndRate) {
  CVideoFluencyMeter meter;
  // Intervals 40, 60, 40, 60: mean 50, spread trunc(sqrt(400 / 3) x 10) =
  // 115; r = 20, g = P(20) = 4.647; d = 100 - 57 / 50 = 99; h = 460;
  // y = 19.8, f = P(19.8) = 4.6318, 463.
  for (uint32_t t : {0u, 40u, 100u, 140u, 200u}) meter.AddFrameTime(t);
  EXPECT_EQ(meter.Evaluate(), 460 | 463 << 16);
  EXPECT_EQ(meter.spread(), 115);
  EXPECT_EQ(meter.meanInterval(), 50);
  EXPECT_EQ(meter.lastResult(), 460 | 463 << 16);
  EXPECT_EQ(meter.resultCount(), 1u);

  // A 600 ms stall counts as a long interval; Reset keeps the clock's last
  // time, so the next frame adds its interval from it.
  meter.Reset();
  EXPECT_EQ(meter.lastResult(), -1);
  for (uint32_t t : {240u, 840u, 880u, 920u}) meter.AddFrameTime(t);
  meter.Evaluate();
  EXPECT_EQ(meter.intervalCount(), 4u);
  EXPECT_EQ(meter.longIntervals(), 1u);
  EXPECT_EQ(meter.largestInterval(), 600u);
  EXPECT_EQ(meter.allTimeLargestInterval(), 600u);
  EXPECT_EQ(meter.meanInterval(), 180);
  EXPECT_EQ(meter.spread(), 2800);
  EXPECT_EQ(meter.resultCount(), 2u);

  // Times on the wrapping clock: 0xFFFFFFF0 to 0x10 is 32 ms.
  CVideoFluencyMeter wrap;
  wrap.AddFrameTime(0xFFFFFFF0u);
  wrap.AddFrameTime(0x10u);
  wrap.AddFrameTime(0x50u);
  wrap.Evaluate();
  EXPECT_EQ(wrap.largestInterval(), 64u);
  EXPECT_EQ(wrap.meanInterval(), 48);
}

// The access unit of the header reader's test, with a four-byte start
// code first: SPS, PPS, IDR slice with slice_qp_delta -4.
const std::vector<uint8_t> kAccessUnit = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0xDA,
                                          0x02, 0x80, 0xBF, 0xE5, 0x40, 0x00, 0x00, 0x01, 0x68,
                                          0xCE, 0x3C, 0x80, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84,
                                          0x13};

TEST(FrameQuantiserTest, TheLastSliceOfTheFrameGivesTheQuantiser) {
  H264HeaderReader reader;
  EXPECT_EQ(FrameQuantiser(kAccessUnit.data(), kAccessUnit.size(), &reader), 22);
  // The sets carry over: a frame of the slice alone reads the same.
  const std::vector<uint8_t> slice(kAccessUnit.begin() + 21, kAccessUnit.end());
  EXPECT_EQ(FrameQuantiser(slice.data(), slice.size(), &reader), 22);
  // A fresh reader has no sets: the slice fails and the QP stays 0.
  H264HeaderReader fresh;
  EXPECT_EQ(FrameQuantiser(slice.data(), slice.size(), &fresh), 0);
}

TEST(FrameQuantiserTest, EmptyFramesAndUnitsThatCannotBeReadGiveMinusOne) {
  H264HeaderReader reader;
  EXPECT_EQ(FrameQuantiser(kAccessUnit.data(), 0, &reader), -1);
  const uint8_t noStartCode[] = {0x65, 0x88, 0x84, 0x13};
  EXPECT_EQ(FrameQuantiser(noStartCode, sizeof noStartCode, &reader), -1);
  // Two start codes in a row hold an empty unit.
  const uint8_t emptyUnit[] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x09, 0x10};
  EXPECT_EQ(FrameQuantiser(emptyUnit, sizeof emptyUnit, &reader), -1);
  const uint8_t endsAtStartCode[] = {0x00, 0x00, 0x01};
  EXPECT_EQ(FrameQuantiser(endsAtStartCode, sizeof endsAtStartCode, &reader), -1);
  EXPECT_EQ(FrameQuantiser(nullptr, 4, &reader), -1);
}

}  // namespace mediaquality_test
