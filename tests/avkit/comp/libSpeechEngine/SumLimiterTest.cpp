/*
 * Mixes blocks of 16-bit sources through a CSumLimiter and checks the samples and envelope levels
 * that come out. A test sets the public fields, calls a preset setup and then hands Process an
 * array of source pointers with a sample count. One source with a gain up to 1 is only scaled,
 * while several are summed and then clipped or held under a curve, according to the mode. Sample
 * rate goes in before the preset, because the release step is worked out from it.
 */
#include "avkit/comp/libSpeechEngine/SumLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sum_limiter_test {

std::vector<int16_t> Sine(double hz, double amplitude, int32_t rate, int32_t n, double phase = 0.0) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate + phase));
  return s;
}

int32_t Peak(const std::vector<int16_t>& s) {
  int32_t p = 0;
  // Widened before abs, since -32768 has the magnitude 32768, which does not fit in 16 bits.
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int32_t>(v)));
  return p;
}

TEST(SumLimiterTest, OneSourceAtAGainOfAtMostOneIsScaledAndTruncatedTowardZero) {
  CSumLimiter lim;
  lim.sampleRate = 16000;
  lim.SetupPresetA();
  lim.sourceCount = 1;
  lim.gains[0] = 0.5f;
  const std::vector<int16_t> in = {-3, 3, 7, -7, 1, -1, 32767, -32768, 0};
  const std::vector<int16_t> expected = {-1, 1, 3, -3, 0, 0, 16383, -16384, 0};
  // Filled with 99, so that a sample Process failed to write cannot pass for an expected 0.
  std::vector<int16_t> out(in.size(), 99);
  const int16_t* sources[] = {in.data()};
  lim.Process(sources, static_cast<int32_t>(in.size()), out.data(), nullptr);
  EXPECT_EQ(out, expected);
  // Gain 1 copies, even full scale (no limiting on that path).
  lim.gains[0] = 1.0f;
  lim.Process(sources, static_cast<int32_t>(in.size()), out.data(), nullptr);
  EXPECT_EQ(out, in);
}

TEST(SumLimiterTest, SaturatingModeClipsTheSumOfTwoFullScaleSources) {
  CSumLimiter lim;
  lim.SetupPresetA();
  lim.sourceCount = 2;
  lim.mode = CSumLimiter::kModeSaturate;
  const std::vector<int16_t> a = {32767, -32768, 20000, 100, -5};
  const std::vector<int16_t> b = {32767, -32768, 20000, -300, 2};
  std::vector<int16_t> out(a.size());
  const int16_t* sources[] = {a.data(), b.data()};
  lim.Process(sources, static_cast<int32_t>(a.size()), out.data(), nullptr);
  // The third pair sums to 40000 and clips to 32767, while 100 - 300 passes as -200. No gains are
  // set, so these sums rely on the default gain being 1.
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -200, -3}));
}

// Twenty loud sources in phase: the sum is twenty times full scale, and
// what comes out stays under the curve's ceiling, keeps the wave's sign
// and is not squashed to nothing.
TEST(SumLimiterTest, TwentyLoudSourcesStayWithinSixteenBitsUnderTheCurve) {
  struct Case {
    bool presetB;
    int32_t alternative;
    float ceilingDb;
  };
  for (const Case& c : {Case{false, 0, -1.2f}, Case{false, 1, -3.3f}, Case{true, 0, -2.0f}, Case{true, 1, -3.3f}}) {
    CSumLimiter lim;
    lim.sampleRate = 48000;
    lim.channels = 1;
    lim.alternativeCurve = c.alternative;
    if (c.presetB) {
      lim.SetupPresetB();
    } else {
      lim.SetupPresetA();
    }
    lim.sourceCount = CSumLimiter::kMaxSources;
    std::vector<std::vector<int16_t>> src;
    std::vector<const int16_t*> ptrs;
    // The phases spread over only 0.19 radians, so the peaks nearly coincide and the sum reaches
    // almost 20 x 30000 = 600000.
    for (int k = 0; k < CSumLimiter::kMaxSources; ++k) src.push_back(Sine(440, 30000, 48000, 960, 0.01 * k));
    for (auto& s : src) ptrs.push_back(s.data());
    std::vector<int16_t> out(960);
    lim.Process(ptrs.data(), 960, out.data(), nullptr);
    // For -1.2 dB this is 0.87096 x 32768, truncated to 28539, plus 1 for rounding, so 28540.
    const int32_t ceiling = static_cast<int32_t>(std::pow(10.0f, c.ceilingDb / 20.0f) * 32768.0f) + 1;
    EXPECT_LE(Peak(out), ceiling) << c.ceilingDb;
    EXPECT_GT(Peak(out), ceiling * 7 / 10) << c.ceilingDb;
    for (size_t i = 0; i < out.size(); ++i) {
      int32_t sum = 0;
      for (auto& s : src) sum += s[i];
      // Close to a zero crossing the limited output may truncate to 0 and has no sign to compare,
      // so small sums are skipped.
      if (std::abs(sum) > 1000) {
        EXPECT_EQ(sum > 0, out[i] > 0) << i;
      }
    }
  }
}

TEST(SumLimiterTest, SumsBelowTheKneePassUnchanged) {
  CSumLimiter lim;
  lim.sampleRate = 16000;
  lim.SetupPresetA();
  lim.sourceCount = 3;
  lim.gains[0] = 1.0f;
  lim.gains[1] = 0.5f;
  lim.gains[2] = 2.0f;
  const std::vector<int16_t> a = {1000, -1000, 5, 7000};
  const std::vector<int16_t> b = {1001, 2000, 5, -3};
  const std::vector<int16_t> c = {10, -10, 1, 100};
  std::vector<int16_t> out(a.size());
  const int16_t* sources[] = {a.data(), b.data(), c.data()};
  lim.Process(sources, 4, out.data(), nullptr);
  // 1000 + 500.5 + 20, -1000 + 1000 - 20, 5 + 2.5 + 2, 7000 - 1.5 + 200, truncated.
  EXPECT_EQ(out, (std::vector<int16_t>{1520, -20, 9, 7198}));
}

// The envelope holds a peak and falls by 80000 / (250 x rate) dB a sample;
// a stereo pair shares one envelope value, of its louder sample.
TEST(SumLimiterTest, TheEnvelopeReleasesByTheStepPerSampleAndPairsShareIt) {
  CSumLimiter lim;
  lim.sampleRate = 16000;
  lim.channels = 2;
  lim.levelOutput = CSumLimiter::kLevelsFromCaller;
  lim.SetupPresetA();
  lim.sourceCount = 2;
  // 80000 / 4000000 = 0.02 dB a step.
  const float step = 80000.0f / (250.0f * 16000.0f);
  EXPECT_FLOAT_EQ(lim.params.releasePerSample, step);
  // Pair 0 peaks at half scale (-6.02 dB) in its right sample; then quiet.
  std::vector<int16_t> a = {100, 8192, 10, 10, 10, 10, 10, 10};
  std::vector<int16_t> b = {100, 8192, 10, 10, 10, 10, 10, 10};
  std::vector<int16_t> out(a.size());
  // Eight interleaved samples are four stereo pairs, with one level for each pair.
  std::vector<float> levels(4);
  const int16_t* sources[] = {a.data(), b.data()};
  lim.Process(sources, 8, out.data(), levels.data());
  const float peak = 20.0f * std::log10(16384.0f / 32768.0f);
  // The quiet pairs lie far below the envelope, so it falls by the fixed step alone: -6.02 dB at
  // pair 0 and -6.08 dB at pair 3.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(levels[static_cast<size_t>(k)], peak - step * k, 1e-3) << k;
  // Below the knee: the sum itself.
  EXPECT_EQ(out[1], 16384);
  EXPECT_EQ(out[3], 20);
}

}  // namespace sum_limiter_test
